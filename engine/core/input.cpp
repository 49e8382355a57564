/*
 * Collects raw key, mouse and touch events in a queue and turns them into one frame's state when
 * BeginFrame runs. The static getters read that state from the current world's input. BeginFrame
 * first ages the old state, then applies the queue in order, and fires the finger events only
 * after that, so listeners see the finished frame. Lifted fingers stay listed until their last
 * events have fired.
 */
#include "engine/core/input.h"

#include <algorithm>
#include <cstring>

#include "engine/core/reflection_json.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Indexed by Key's value, so the order must follow the enum: Digit0 is 27 and finds "0". The
// assert below catches a missing entry but not two swapped ones.
const char* const kKeyNames[] = {
    "None",    "A",         "B",          "C",           "D",
    "E",       "F",         "G",          "H",           "I",
    "J",       "K",         "L",          "M",           "N",
    "O",       "P",         "Q",          "R",           "S",
    "T",       "U",         "V",          "W",           "X",
    "Y",       "Z",         "0",          "1",           "2",
    "3",       "4",         "5",          "6",           "7",
    "8",       "9",         "Space",      "Enter",       "Escape",
    "Tab",     "Backspace", "Left",       "Right",       "Up",
    "Down",    "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt",  "F1",         "F2",          "F3",
    "F4",      "F5",        "F6",         "F7",          "F8",
    "F9",      "F10",       "F11",        "F12"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));

Input& I() {
  return World::Get().input();
}

std::function<void(int)>& VibrationHandler() {
  static std::function<void(int)> handler;
  return handler;
}

}  // namespace

void Vibration::Request(int milliseconds) {
  if (milliseconds > 0 && VibrationHandler()) VibrationHandler()(milliseconds);
}

void Vibration::SetHandler(std::function<void(int)> handler) {
  VibrationHandler() = std::move(handler);
}

// Matches exactly, including case. The search starts at 1, so "None" and an unknown name both give
// Key::None, and the codec below has to tell them apart.
Key KeyFromName(std::string_view name) {
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return Key::None;
}

void FieldCodec<Key>::Load(const Json& j, Key& out, LoadContext& ctx) {
  if (!j.is_string())
    ctx.Fail("expected a key name such as \"Space\" or \"F8\", got " + JsonKind(j));
  Key k = KeyFromName(j.get<std::string>());
  if (k == Key::None && j.get<std::string>() != "None")
    ctx.Fail("unknown key \"" + j.get<std::string>() +
             "\"; keys are named A–Z, Digit0–Digit9, F1–F12, Space, Enter, …");
  out = k;
}

const char* KeyName(Key key) {
  // A negative value becomes huge as size_t, so this one test covers both ends of the range.
  auto i = static_cast<size_t>(key);
  return i < static_cast<size_t>(Key::Count) ? kKeyNames[i] : "None";
}

bool Input::GetKey(Key key) {
  return I().key(key);
}
bool Input::GetKeyDown(Key key) {
  return I().keyDown(key);
}
bool Input::GetKeyUp(Key key) {
  return I().keyUp(key);
}
Vector2 Input::PointerPosition() {
  return I().pointerPosition();
}
bool Input::PointerHeld() {
  return I().pointerHeld();
}
bool Input::PointerWentDown() {
  return I().pointerWentDown();
}
bool Input::PointerWentUp() {
  return I().pointerWentUp();
}
const std::vector<Finger>& Input::Fingers() {
  return I().fingers();
}
float Input::ScalingFactor() {
  return I().scalingFactor();
}
Vector2 Input::ScreenSize() {
  return I().screenSize();
}

void Input::Queue(const RawEvent& event) {
  // Events that BeginFrame postpones go back into queue_ directly, so this hook sees them only
  // once.
  if (onQueued) onQueued(event);
  queue_.push_back(event);
}
void Input::QueueKey(Key key, bool down) {
  Queue({RawEvent::KeyEvent, key, 0, {}, down});
}
void Input::QueuePointer(Vector2 position, bool buttonDown) {
  Queue({RawEvent::PointerEvent, Key::None, 0, position, buttonDown});
}
void Input::QueueTouch(int id, Vector2 position, bool down) {
  Queue({RawEvent::TouchEvent, Key::None, id, position, down});
}

void Input::Claim(int fingerIndex) {
  for (auto& f : fingers_)
    if (f.index == fingerIndex) f.claimed = true;
}

// A lifted finger is only noted in `lifted` and stays in fingers_, so this frame's events can
// still report it. Lifting an unknown id does nothing.
void Input::ApplyTouch(int id, Vector2 position, bool down, std::vector<int>& lifted) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.index == id; });
  if (down) {
    if (it == fingers_.end()) {
      Finger f;
      f.index = id;
      f.screenPosition = f.startScreenPosition = f.lastScreenPosition = position;
      fingers_.push_back(f);
      newFingers_.push_back(f);
    } else {
      it->screenPosition = position;
    }
  } else if (it != fingers_.end()) {
    it->screenPosition = position;
    if (std::find(lifted.begin(), lifted.end(), id) == lifted.end()) lifted.push_back(id);
  }
}

void Input::BeginFrame(float frameTime) {
  wentDown_.fill(false);
  wentUp_.fill(false);
  pointerDown_ = pointerUp_ = false;
  // Must run before the queue is applied, while screenPosition still holds the previous frame's
  // value. A finger added later in this frame starts with age 0 and no movement.
  for (auto& f : fingers_) {
    f.lastScreenPosition = f.screenPosition;
    f.age += frameTime;
  }

  std::vector<int> lifted;
  std::vector<RawEvent> events;
  // Leaves queue_ empty, so whatever listeners queue during this call waits for the next frame.
  events.swap(queue_);
  for (size_t n = 0; n < events.size(); ++n) {
    const RawEvent& e = events[n];
    // A finger pressed again after lifting in this frame: that press and all that follows it
    // belong to the next frame, or the first tap would be lost.
    int again = e.kind == RawEvent::TouchEvent                    ? e.id
                : e.kind == RawEvent::PointerEvent && !touchSeen_ ? 0
                                                                  : -1;
    if (again >= 0 && e.down && std::find(lifted.begin(), lifted.end(), again) != lifted.end()) {
      // With down, up, down, up queued for finger 0, the first pair is applied now and the second
      // goes back. Key events behind the second press wait too, which keeps the order.
      queue_.insert(queue_.begin(), events.begin() + static_cast<std::ptrdiff_t>(n), events.end());
      break;
    }
    switch (e.kind) {
      case RawEvent::KeyEvent: {
        auto i = static_cast<size_t>(e.key);
        if (i == 0 || i >= held_.size()) break;
        // Compared with held_, so a repeated down is no new press. A down and up in one frame set
        // both flags and leave the key not held.
        if (e.down && !held_[i]) wentDown_[i] = true;
        if (!e.down && held_[i]) wentUp_[i] = true;
        held_[i] = e.down;
        break;
      }
      case RawEvent::PointerEvent:
        pointer_ = e.position;
        if (e.down && !pointerHeld_) pointerDown_ = true;
        if (!e.down && pointerHeld_) pointerUp_ = true;
        pointerHeld_ = e.down;
        if (!touchSeen_ && (e.down || std::any_of(fingers_.begin(), fingers_.end(),
                                                  [](const Finger& f) { return f.index == 0; })))
          ApplyTouch(0, e.position, e.down, lifted);
        break;
      case RawEvent::TouchEvent:
        touchSeen_ = true;
        pointer_ = e.position;
        ApplyTouch(e.id, e.position, e.down, lifted);
        break;
    }
  }

  auto newFingers = std::move(newFingers_);
  newFingers_.clear();
  for (auto& f : newFingers) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& g) { return g.index == f.index; });
    // Passes the finger in fingers_ itself, so a Claim made by a listener shows in this frame's
    // update and up events. `down` is still true here, even for a finger that has already lifted.
    if (it != fingers_.end()) fingerDown.Invoke(*it);
  }
  for (auto& f : fingers_)
    f.down = std::find(lifted.begin(), lifted.end(), f.index) == lifted.end();
  // Listeners get a copy, so a Claim made during fingerUpdate changes fingers_ but not the finger
  // passed to this frame's remaining events.
  auto current = fingers_;
  for (auto& f : current) fingerUpdate.Invoke(f);
  for (auto& f : current)
    if (!f.down) fingerUp.Invoke(f);
  // Erased last, so Fingers() still lists a lifted finger while its fingerUp listeners run.
  std::erase_if(fingers_, [](const Finger& f) { return !f.down; });
}

}  // namespace engine
