#pragma once
// Off-screen render targets: a colour buffer with a 24-bit depth buffer that frames can be
// drawn into and read back from. Needs a current GL context (Graphics::Ready()).
//
// With samples above 1 the target is multisampled (edges and thin lines come out smooth, as
// on the desktop window and in the browser); reading it back first resolves the samples into
// a plain buffer. A driver that offers fewer samples gets its most; one that refuses
// multisampling gets a plain target.

#include "engine/render/image.h"

namespace engine {

class RenderTarget {
 public:
  static constexpr int DEFAULT_SAMPLES = 4;
  RenderTarget(int width, int height, int samples = DEFAULT_SAMPLES);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool valid() const { return fbo_ != 0; }
  int samples() const { return samples_; }  // 0: not multisampled

  void Bind() const;         // draws go here until another target (or the screen) is bound
  static void BindScreen();  // the window's own framebuffer (the default one)
  // The target's pixels, top row first, in RGB or RGBA.
  Image ReadPixels(PixelFormat format = PixelFormat::RGB24) const;

 private:
  bool Make(int samples);
  void Release();
  int width_, height_, samples_ = 0;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  unsigned resolveFbo_ = 0, resolveColor_ = 0;  // multisampled targets only
};

}  // namespace engine
