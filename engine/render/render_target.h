#pragma once
// Off-screen render targets: a colour buffer with a 24-bit depth buffer that frames can be
// drawn into and read back from. Needs a current GL context (Graphics::Ready()).

#include "engine/render/image.h"

namespace engine {

class RenderTarget {
 public:
  RenderTarget(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool valid() const { return fbo_ != 0; }

  void Bind() const;           // draws go here until another target (or the screen) is bound
  static void BindScreen();    // the window's own framebuffer (the default one)
  // The target's pixels, top row first, in RGB or RGBA.
  Image ReadPixels(PixelFormat format = PixelFormat::RGB24) const;

 private:
  int width_, height_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
};

}  // namespace engine
