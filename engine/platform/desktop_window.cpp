/*
 * Runs the GLFW window from opening to closing and carries its events into a World. Open creates
 * the window and context and registers callbacks that mostly just record into a heap-allocated
 * Pending, reached through the window's user pointer. PollEvents pumps GLFW, then replays that
 * record into the world's input and empties it. Present swaps buffers and paces the loop. A null
 * window_ means closed, and the per-frame methods and queries then do nothing or return an empty
 * result.
 */
#include "engine/platform/desktop_window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/platform/frame_pacing.h"
#include "engine/platform/window_coordinates.h"
#include "engine/render/graphics.h"

namespace engine {
namespace {

// Events gathered by GLFW's callbacks between two polls.
struct Pending {
  std::vector<std::pair<Key, bool>> keys;
  bool pointerMoved = false;
  bool button = false;
  // Latest cursor position in window coordinates, y down; converted only when polled.
  double x = 0, y = 0;
  // Every press and release since the last poll, in order, where it happened: a click that
  // goes down and up between two frames is two events, not a state that never changed.
  struct Press {
    double x, y;
    bool down;
  };
  std::vector<Press> presses;
  int iconify = -1;  // -1 nothing, 1 iconified, 0 restored
};

// Valid only between the allocation in Open and the delete in Close.
Pending& PendingOf(GLFWwindow* w) {
  return *static_cast<Pending*>(glfwGetWindowUserPointer(w));
}

// Letters, digits and function keys map by offset, so Key must keep each of these runs contiguous
// and in GLFW's order: GLFW_KEY_C is 2 past GLFW_KEY_A and becomes Key::A + 2. Unlisted keys give
// Key::None, which the key callback drops.
Key KeyFromGlfw(int k) {
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
  if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9)
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - GLFW_KEY_0));
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
  switch (k) {
    case GLFW_KEY_SPACE:
      return Key::Space;
    case GLFW_KEY_ENTER:
      return Key::Enter;
    case GLFW_KEY_ESCAPE:
      return Key::Escape;
    case GLFW_KEY_TAB:
      return Key::Tab;
    case GLFW_KEY_BACKSPACE:
      return Key::Backspace;
    case GLFW_KEY_LEFT:
      return Key::Left;
    case GLFW_KEY_RIGHT:
      return Key::Right;
    case GLFW_KEY_UP:
      return Key::Up;
    case GLFW_KEY_DOWN:
      return Key::Down;
    case GLFW_KEY_LEFT_SHIFT:
      return Key::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT:
      return Key::RightShift;
    case GLFW_KEY_LEFT_CONTROL:
      return Key::LeftControl;
    case GLFW_KEY_RIGHT_CONTROL:
      return Key::RightControl;
    case GLFW_KEY_LEFT_ALT:
      return Key::LeftAlt;
    case GLFW_KEY_RIGHT_ALT:
      return Key::RightAlt;
    default:
      return Key::None;
  }
}

}  // namespace

DesktopWindow::~DesktopWindow() {
  Close();
}

bool DesktopWindow::Open(const WindowSettings& settings) {
  glfwSetErrorCallback(nullptr);
  if (!glfwInit()) {
    const char* why = nullptr;
    glfwGetError(&why);
    error_ = std::string("no window can be opened: ") + (why ? why : "GLFW cannot start") +
             " (without a display, run with --headless, or under xvfb-run)";
    return false;
  }
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // Multisampled where the display offers it (smooth edges and lines); else a plain window.
  glfwWindowHint(GLFW_SAMPLES, 4);
  GLFWwindow* w =
      glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
  // Hints persist between calls, so the second attempt changes only the sample count.
  if (!w) {
    glfwWindowHint(GLFW_SAMPLES, 0);
    w = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
  }
  if (!w) {
    const char* why = nullptr;
    glfwGetError(&why);
    error_ = std::string("the game window cannot be made: ") + (why ? why : "no GLES 3.0 context");
    // window_ is still null here, so Close would return early; GLFW has to be shut down on this
    // path.
    glfwTerminate();
    return false;
  }
  window_ = w;
  // Must be in place before any callback is registered, since they dereference it unchecked.
  glfwSetWindowUserPointer(w, new Pending());
  glfwMakeContextCurrent(w);
  vsync_ = settings.vsync;
  glfwSwapInterval(vsync_ ? 1 : 0);
  Graphics::SetReady(true);

  glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int) {
    if (action == GLFW_REPEAT) return;
    Key k = KeyFromGlfw(key);
    if (k != Key::None) PendingOf(win).keys.emplace_back(k, action == GLFW_PRESS);
  });
  glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
    auto& p = PendingOf(win);
    p.x = x;
    p.y = y;
    p.pointerMoved = true;
  });
  glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    auto& p = PendingOf(win);
    // Asks for the position at the click itself, so a press does not depend on an earlier move
    // event.
    glfwGetCursorPos(win, &p.x, &p.y);
    p.button = action == GLFW_PRESS;
    p.presses.push_back({p.x, p.y, p.button});
  });
  glfwSetWindowIconifyCallback(
      w, [](GLFWwindow* win, int iconified) { PendingOf(win).iconify = iconified ? 1 : 0; });
  glfwSetWindowCloseCallback(w, [](GLFWwindow*) { Application::Quit(); });
  nextFrameTime_ = glfwGetTime();
  return true;
}

// Safe to repeat: the second call finds window_ null. The renderer is told first, while the
// context still exists, and Pending is freed before the window that holds its pointer.
void DesktopWindow::Close() {
  if (!window_) return;
  auto* w = static_cast<GLFWwindow*>(window_);
  Graphics::SetReady(false);
  delete &PendingOf(w);
  glfwDestroyWindow(w);
  glfwTerminate();
  window_ = nullptr;
}

void DesktopWindow::PollEvents(World& world) {
  if (!window_) return;
  auto* w = static_cast<GLFWwindow*>(window_);
  glfwPollEvents();
  Pending& p = PendingOf(w);
  Input& input = world.input();
  Vector2 size = framebufferSize();
  // An iconified window has no drawing area (0 x 0): the game goes on with the last one, the
  // size it has again when the window comes back.
  if (size.x >= 1 && size.y >= 1)
    input.SetScreenSize(size);
  else
    size = input.screenSize();
  // Queued after the screen size is set, in the order they arrived.
  for (auto& [key, down] : p.keys) input.QueueKey(key, down);
  p.keys.clear();
  if (p.pointerMoved || !p.presses.empty()) {
    int ww = 1, wh = 1;
    glfwGetWindowSize(w, &ww, &wh);
    Vector2 window{static_cast<float>(ww), static_cast<float>(wh)};
    // With a 1280x720 window over a 2560x1440 framebuffer, a press at (100, 50) lands at (200,
    // 1340).
    for (const auto& press : p.presses)
      input.QueuePointer(WindowToScreen(press.x, press.y, window, size), press.down);
    // The move goes last, with the newest position and button state, so the pointer ends the frame
    // where it really is.
    if (p.pointerMoved) input.QueuePointer(WindowToScreen(p.x, p.y, window, size), p.button);
    p.presses.clear();
    p.pointerMoved = false;
  }
  if (p.iconify >= 0) {
    if (onApplicationPause) onApplicationPause(p.iconify == 1);
    world.SendApplicationPause(p.iconify == 1);
    p.iconify = -1;
  }
}

void DesktopWindow::Present(int targetFrameRate) {
  if (!window_) return;
  auto* w = static_cast<GLFWwindow*>(window_);
  bool wantVsync = targetFrameRate <= 0 && vsync_;
  // Set every frame because the target may change; with a target, the sleep below does the pacing
  // instead of the display.
  glfwSwapInterval(wantVsync ? 1 : 0);
  glfwSwapBuffers(w);
  if (targetFrameRate > 0) {
    double now = glfwGetTime();
    // At 50 fps, a deadline of 10.00 and a clock at 10.005 give 10.02, a sleep of 15 ms. At 11.0
    // the lag exceeds 0.25 s, so the deadline becomes now and there is no sleep.
    nextFrameTime_ = NextFrameDeadline(nextFrameTime_, now, targetFrameRate);
    if (nextFrameTime_ > now)
      std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameTime_ - now));
  }
}

bool DesktopWindow::closeRequested() const {
  return window_ && glfwWindowShouldClose(static_cast<GLFWwindow*>(window_));
}

Vector2 DesktopWindow::framebufferSize() const {
  if (!window_) return {};
  int w = 0, h = 0;
  // Pixels, not window coordinates; the two differ on high-density screens.
  glfwGetFramebufferSize(static_cast<GLFWwindow*>(window_), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
