#pragma once
// A GL context without a window or a display: EGL on Mesa's surfaceless platform with a GLES
// 3.0 context, current on the calling thread. Frames are drawn into off-screen render targets.
//
//   engine::HeadlessGraphics gl;
//   if (!gl.Start()) { report(gl.error()); }

#include <string>

namespace engine {

class HeadlessGraphics {
 public:
  HeadlessGraphics() = default;
  ~HeadlessGraphics();  // releases the context (and tells the renderer it is gone)
  HeadlessGraphics(const HeadlessGraphics&) = delete;
  HeadlessGraphics& operator=(const HeadlessGraphics&) = delete;

  // Makes the context current; false with the reason in error() when EGL cannot start one.
  bool Start();
  void Stop();
  bool running() const { return context_ != nullptr; }
  const std::string& error() const { return error_; }

  // One context for the whole process, started on first use (tests and tools share it).
  static HeadlessGraphics& Shared();

 private:
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::string error_;
};

}  // namespace engine
