#pragma once
// Asks the camera system to switch to a named virtual camera. Nothing raises it by itself; the
// camera system's StartTransition takes it as its argument.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/reflection.h"
#include "foundation/events/event_bus.h"

namespace Kavel::Events {

struct CameraTransitionEvent : IEvent {
  enum class Transition : int32_t {
    Blend = 0,  // blend smoothly to the named camera
    Cut = 1,    // switch to it at once
  };

  std::string camera;  // name of the target virtual camera's object
  Transition transition = Transition::Blend;

  static void Describe(engine::StructBuilder<CameraTransitionEvent>& s) {
    s.Field("camera", &CameraTransitionEvent::camera)
        .Field("transition", &CameraTransitionEvent::transition);
  }
};

}  // namespace Kavel::Events

template <>
struct engine::EnumNames<Kavel::Events::CameraTransitionEvent::Transition> {
  using T = Kavel::Events::CameraTransitionEvent::Transition;
  static constexpr std::pair<const char*, T> entries[] = {{"Blend", T::Blend}, {"Cut", T::Cut}};
};
