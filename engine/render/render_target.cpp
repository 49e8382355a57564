#include "engine/render/render_target.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"

namespace engine {

namespace {
bool ready = false;
}

bool Graphics::Ready() { return ready; }
void Graphics::SetReady(bool r) { ready = r; }
const char* Graphics::DriverName() {
  if (!ready) return "";
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "";
}

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height) {
  if (!Graphics::Ready() || width <= 0 || height <= 0) {
    Log::Error("a render target of " + std::to_string(width) + "x" + std::to_string(height) +
               " cannot be made: " + (Graphics::Ready() ? "the size must be positive" : "no GL context is current"));
    return;
  }
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("the GL driver refuses a render target of " + std::to_string(width) + "x" + std::to_string(height));
    glDeleteFramebuffers(1, &fbo_);
    fbo_ = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget::~RenderTarget() {
  if (!Graphics::Ready()) return;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
void RenderTarget::BindScreen() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

Image RenderTarget::ReadPixels(PixelFormat format) const {
  Image rgba(width_, height_, PixelFormat::RGBA32);
  if (!fbo_) return rgba.Converted(format);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> raw(rgba.pixels.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL's rows start at the bottom; images start at the top.
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y) std::memcpy(&rgba.pixels[y * row], &raw[(height_ - 1 - y) * row], row);
  return rgba.Converted(format);
}

}  // namespace engine
