#pragma once
// The desktop backend: a GLFW window with a GLES 3.0 context (through EGL, the same dialect as
// headless and the web), its input turned into the world's input, and its events into the
// application's: iconify pauses, restore resumes, closing asks the program to quit.
//
// The mouse is the primary pointer and, with its left button, finger 0. Window pixels are
// turned into framebuffer pixels with y up, the engine's screen convention.

#include <functional>
#include <string>

#include "engine/math/vector2.h"

namespace engine {

class World;

struct WindowSettings {
  int width = 1280;
  int height = 720;
  std::string title = "Bricktown";
  bool vsync = true;  // used while the target frame rate is the platform default (-1)
};

class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Opens the window and makes its context current; false with the reason in error() (no
  // display, no GLES 3 driver).
  bool Open(const WindowSettings& settings);
  void Close();
  const std::string& error() const { return error_; }

  // Feeds this window's events of the moment into `world`: keys, pointer, screen size, pause
  // and resume. Call once per frame before World::Step.
  void PollEvents(World& world);
  // Shows the drawn frame; waits for the display (vsync) or to the target frame rate.
  void Present(int targetFrameRate);
  bool closeRequested() const;
  Vector2 framebufferSize() const;

  // Called by PollEvents right before it sends the world a pause (true) or a resume (false):
  // a recorder keeps them. None by default.
  std::function<void(bool paused)> onApplicationPause;

 private:
  void* window_ = nullptr;
  std::string error_;
  bool vsync_ = true;
  double nextFrameTime_ = 0;
};

}  // namespace engine
