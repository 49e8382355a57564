#include "engine/platform/headless_graphics.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include "engine/render/graphics.h"

namespace engine {
namespace {

std::string EglError(const char* what) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s failed (EGL error 0x%04x)", what, eglGetError());
  return buffer;
}

}  // namespace

// Present when a leak checker runs in the process (a sanitizer build, or its runtime preloaded).
extern "C" [[gnu::weak]] void __lsan_do_leak_check();

namespace {

// Terminating the display unloads Mesa's driver, and with it the libraries the driver loaded;
// what they still held at that point (a few hundred bytes of their start-up state) is then
// unreachable, and a leak checker blames it on us. Under a leak checker the display is left
// initialised, so the driver stays loaded until the process ends and its state stays reachable.
bool KeepDriverLoaded() {
  return &__lsan_do_leak_check != nullptr;
}

}  // namespace

HeadlessGraphics::~HeadlessGraphics() {
  Stop();
}

bool HeadlessGraphics::Start() {
  if (context_) return true;
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay display = EGL_NO_DISPLAY;
  if (getPlatformDisplay)
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    error_ =
        "EGL has no surfaceless platform here (Mesa's libegl-mesa0 provides it; scripts/setup.sh "
        "installs it)";
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    error_ = EglError("eglInitialize") + "; is a Mesa GL driver (libgl1-mesa-dri) installed?";
    return false;
  }
  // Surfaceless displays list their configs only under the pbuffer surface bit.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES3_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    error_ = "EGL offers no GLES 3 configuration on this machine";
    eglTerminate(display);
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    error_ = EglError("eglBindAPI(GLES)");
    eglTerminate(display);
    return false;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    error_ = EglError("eglCreateContext(GLES 3.0)");
    eglTerminate(display);
    return false;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error_ = EglError("eglMakeCurrent without a surface");
    eglDestroyContext(display, context);
    eglTerminate(display);
    return false;
  }
  display_ = display;
  context_ = context;
  Graphics::SetReady(true);
  return true;
}

void HeadlessGraphics::Stop() {
  if (!context_) return;
  Graphics::SetReady(false);
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
  if (!KeepDriverLoaded()) eglTerminate(display_);
  context_ = display_ = nullptr;
}

HeadlessGraphics& HeadlessGraphics::Shared() {
  static HeadlessGraphics* shared = new HeadlessGraphics();  // lives to the process's end
  shared->Start();
  return *shared;
}

}  // namespace engine
