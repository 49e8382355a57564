#pragma once
// The game's event records on the channel. All are small values; the three without fields
// carry no data, their listeners read the state they need themselves.

#include "engine/math/vector2.h"
#include "foundation/events/event_bus.h"

namespace Kavel::Events {

// The joystick deflection in screen axes (x right, y up), as the player input sends it on every
// finger update once the finger has left the dead zone; the zero vector when the finger lifts.
struct InputEvent : IEvent {
  engine::Vector2 input;
};

struct CoinCollected : IEvent {};  // a coin reached the player and was banked
struct CoinUsed : IEvent {};       // one coin was taken from the count to pay a price tag
struct PlayerKilled : IEvent {};   // the player fell below height -2

}  // namespace Kavel::Events
