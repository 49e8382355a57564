/*
 * Keeps the flag that says whether GL may be used, and an off-screen framebuffer that can be drawn
 * into and read back as an image. A target is built in its constructor, with multisampling if
 * asked for and a plain buffer as the fallback. Drawing goes through Bind, and ReadPixels then
 * averages the samples where needed and turns the rows the right way up. GL calls here expect the
 * context that the flag vouches for to be current on the calling thread.
 */
#include "engine/render/render_target.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/render/detail/gl.h"
#include "engine/render/graphics.h"

namespace engine {

namespace {
// One flag for the whole process, set by the platform through SetReady; nothing here checks it
// against GL.
bool ready = false;
}

bool Graphics::Ready() {
  return ready;
}
void Graphics::SetReady(bool r) {
  ready = r;
}
const char* Graphics::DriverName() {
  if (!ready) return "";
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Failure is logged, not thrown, so callers must check the target. Asking for 8 samples where the
// driver allows 4 tries 4, then a plain buffer; 0 or 1 goes straight to plain.
RenderTarget::RenderTarget(int width, int height, int samples) : width_(width), height_(height) {
  if (!Graphics::Ready() || width <= 0 || height <= 0) {
    Log::Error("a render target of " + std::to_string(width) + "x" + std::to_string(height) +
               " cannot be made: " +
               (Graphics::Ready() ? "the size must be positive" : "no GL context is current"));
    return;
  }
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  int wanted = samples > 1 ? std::min(samples, static_cast<int>(most)) : 0;
  if (wanted > 1 && Make(wanted)) return;
  if (!Make(0))
    Log::Error("the GL driver refuses a render target of " + std::to_string(width) + "x" +
               std::to_string(height));
}

// Starts from Release, so a second try never leaks the objects of the first.
bool RenderTarget::Make(int samples) {
  Release();
  auto storage = [&](GLenum format) {
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width_, height_);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, width_, height_);
  };
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  storage(GL_RGBA8);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  storage(GL_DEPTH_COMPONENT24);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // glReadPixels cannot read a multisampled framebuffer, so a second, single-sample one receives
  // the averaged colour.
  if (ok && samples > 1) {
    glGenFramebuffers(1, &resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Drains the errors a refused size or sample count may have raised, so later checks do not trip
  // over them; completeness alone decides success.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!ok) {
    Release();
    return false;
  }
  samples_ = samples > 1 ? samples : 0;
  return true;
}

// The names are zeroed after deletion, so calling this again is harmless.
void RenderTarget::Release() {
  if (!Graphics::Ready()) return;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
  if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
  fbo_ = color_ = depth_ = resolveFbo_ = resolveColor_ = 0;
  samples_ = 0;
}

RenderTarget::~RenderTarget() {
  Release();
}

void RenderTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}
void RenderTarget::BindScreen() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Without a framebuffer the result is an image of the full size with nothing read into it.
// Otherwise the framebuffer that was read stays bound, and the caller must restore its own.
Image RenderTarget::ReadPixels(PixelFormat format) const {
  Image rgba(width_, height_, PixelFormat::RGBA32);
  if (!fbo_) return rgba.Converted(format);
  if (resolveFbo_) {  // the samples averaged into the plain buffer, which is what is read
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(rgba.pixels.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL's rows start at the bottom; images start at the top.
  const size_t row = static_cast<size_t>(width_) * 4;
  // With a height of 3, image row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&rgba.pixels[y * row], &raw[(height_ - 1 - y) * row], row);
  return rgba.Converted(format);
}

}  // namespace engine
