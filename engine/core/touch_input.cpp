/*
 * Subscribes to the current world's finger events while enabled, relaying each to the matching
 * authored event. OnDisable removes the same three object and method pairs OnEnable added.
 */
#include "engine/core/touch_input.h"

#include "engine/core/world.h"

namespace engine {

void TouchInput::OnEnable() {
  Input& in = World::Get().input();
  in.fingerDown.AddListener(this, &TouchInput::Down);
  in.fingerUpdate.AddListener(this, &TouchInput::Updated);
  in.fingerUp.AddListener(this, &TouchInput::Up);
}

void TouchInput::OnDisable() {
  Input& in = World::Get().input();
  in.fingerDown.RemoveListener(this, &TouchInput::Down);
  in.fingerUpdate.RemoveListener(this, &TouchInput::Updated);
  in.fingerUp.RemoveListener(this, &TouchInput::Up);
}

}  // namespace engine
