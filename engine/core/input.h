#pragma once
// Input state for one frame: keys, the primary pointer and touch fingers.
//
// Platforms (and tests) queue raw events at any time; the frame's first step turns them into
// this frame's state and fires the finger events:
//   fingerDown    once when a finger touches down (its start position is where it touched)
//   fingerUpdate  every frame for every finger on the screen, including its first and last frame
//   fingerUp      once when it lifts, after that frame's update
// Screen positions are pixels with x to the right and y up, origin at the bottom left.
// On a machine without a touch screen the mouse's left button is finger 0.
//
// No press is lost: a finger (or the mouse) that goes down and up between two frames still gets
// its down, one update and its up in the next frame, so a quick tap clicks. Should the same
// finger go down once more before that frame, the events from that second press on wait for
// the frame after, so two quick taps are two taps.
//
// A control under a finger that goes down (a button) claims it from its fingerDown listener;
// every later event of that finger carries `claimed`, and what steers by fingers (the player's
// joystick) leaves claimed fingers alone.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "engine/math/vector2.h"

namespace engine {

enum class Key : int {
  None = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Enter,
  Escape,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

// The key's name as content writes it ("Space", "Q", "F8"); Key::None for an unknown name.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

// Content writes keys by name: "activationKey": "Space". Unknown names are load errors.
template <>
struct FieldCodec<Key> : PlainCopy<Key> {
  static void Load(const Json& j, Key& out, LoadContext& ctx);
};

struct Finger {
  int index = 0;                // 0 for the mouse
  Vector2 screenPosition;       // now
  Vector2 startScreenPosition;  // where it touched down
  Vector2 lastScreenPosition;   // a frame ago
  float age = 0;                // seconds on the screen
  bool down = true;             // false in its last update, the frame it lifts
  bool claimed = false;         // a screen control (a button) took it as it went down
};

class Input {
 public:
  // ---- the frame's state (static shortcuts read the current world's input) ----
  static bool GetKey(Key key);      // held
  static bool GetKeyDown(Key key);  // went down this frame
  static bool GetKeyUp(Key key);    // went up this frame
  static Vector2 PointerPosition();
  static bool PointerHeld();
  static bool PointerWentDown();
  static bool PointerWentUp();
  static const std::vector<Finger>& Fingers();
  // Turns pixel distances into resolution-independent units: the screen's height counts as
  // 1080 units, whatever its pixel count.
  static float ScalingFactor();
  static Vector2 ScreenSize();

  Event<const Finger&> fingerDown;
  Event<const Finger&> fingerUpdate;
  Event<const Finger&> fingerUp;

  // ---- raw events from a platform or a test ----
  // One event as it was queued: what a recording keeps and a replay queues again.
  struct RawEvent {
    enum Kind : uint8_t { KeyEvent, PointerEvent, TouchEvent };
    Kind kind = KeyEvent;
    Key key = Key::None;  // KeyEvent
    int id = 0;           // TouchEvent: the finger
    Vector2 position;     // PointerEvent, TouchEvent
    bool down = false;
  };
  void Queue(const RawEvent& event);  // the same as the matching Queue… call below
  void QueueKey(Key key, bool down);
  void QueuePointer(Vector2 position, bool buttonDown);  // mouse: also drives finger 0
  void QueueTouch(int id, Vector2 position, bool down);  // down=false lifts the finger
  void SetScreenSize(Vector2 pixels) { screenSize_ = pixels; }
  // Marks a finger that is on the screen as taken by a control until it lifts.
  void Claim(int fingerIndex);

  // The frame's first step.
  void BeginFrame(float frameTime);

  // Called with every event as it is queued, before it waits for the next frame (a recorder
  // listens here). It must not queue events itself. None by default.
  std::function<void(const RawEvent&)> onQueued;

  bool key(Key k) const { return held_[static_cast<int>(k)]; }
  bool keyDown(Key k) const { return wentDown_[static_cast<int>(k)]; }
  bool keyUp(Key k) const { return wentUp_[static_cast<int>(k)]; }
  Vector2 pointerPosition() const { return pointer_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerWentDown() const { return pointerDown_; }
  bool pointerWentUp() const { return pointerUp_; }
  const std::vector<Finger>& fingers() const { return fingers_; }
  float scalingFactor() const { return screenSize_.y > 0 ? 1080.0f / screenSize_.y : 1.0f; }
  Vector2 screenSize() const { return screenSize_; }

 private:
  void ApplyTouch(int id, Vector2 position, bool down, std::vector<int>& lifted);

  std::vector<RawEvent> queue_;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{}, wentDown_{}, wentUp_{};
  Vector2 pointer_;
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  bool touchSeen_ = false;  // once real touches arrive, the mouse stops being finger 0
  std::vector<Finger> fingers_;
  std::vector<Finger> newFingers_;
  Vector2 screenSize_{1280, 720};
};

// The device's vibration motor, where there is one: the platform installs what drives it (the
// web page asks the browser, which vibrates phones that can); elsewhere a request does nothing.
// Program-wide, main thread only.
class Vibration {
 public:
  static void Request(int milliseconds);  // one buzz of that length; ignored when 0 or less
  static void SetHandler(std::function<void(int)> handler);  // none: requests do nothing
};

}  // namespace engine
