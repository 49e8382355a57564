#include "game/flow/fallen_item_return.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween.h"
#include "foundation/base/math/layers.h"
#include "game/economy/coin.h"
#include "game/player/player.h"
#include "game/structures/brick.h"

namespace {

// Solid ground under (x, z): a static, upward-facing surface that is the first thing a ray
// from high above meets (a building or a pile standing there is not a place to drop onto).
bool GroundAt(float x, float z, float& height) {
  engine::PhysicsHit hit;
  uint32_t mask = engine::ALL_LAYERS &
                  ~((1u << Kavel::Base::Layers::Brick) | (1u << Kavel::Base::Layers::Coin) |
                    (1u << Kavel::Base::Layers::Player));
  if (!engine::PhysicsWorld::Current().Raycast({x, 60, z}, {0, -1, 0}, hit, 120, mask,
                                               engine::QueryTriggers::Ignore))
    return false;
  if (hit.body() || hit.normal.y < 0.7f) return false;
  height = hit.point.y;
  return true;
}

}  // namespace

bool FallenItemReturn::SafeSpot(engine::Vector3 lost, engine::Vector3 home, engine::Vector3& spot) {
  engine::Vector3 flat{home.x - lost.x, 0, home.z - lost.z};
  float length = flat.Magnitude();
  if (!std::isfinite(length) || !std::isfinite(lost.x) || !std::isfinite(lost.z)) return false;
  length = std::min(length, MAX_SEARCH);
  engine::Vector3 dir = length > 1e-4f ? flat / flat.Magnitude() : engine::Vector3::Zero();
  for (int step = 0;; ++step) {
    float t = std::min(step * SEARCH_STEP, length);
    engine::Vector3 at = lost + dir * t;
    float y = 0;
    if (GroundAt(at.x, at.z, y)) {
      // In from the rim, where a bounce does not take it straight over again.
      float in = std::min(t + MARGIN, length);
      engine::Vector3 inner = lost + dir * in;
      float innerY = 0;
      if (GroundAt(inner.x, inner.z, innerY)) {
        at = inner;
        y = innerY;
      }
      spot = {at.x, y + DROP_HEIGHT, at.z};
      return true;
    }
    if (t >= length) return false;
  }
}

void FallenItemReturn::Update() {
  engine::SceneObject& root = sceneObject();
  // The list may not change under the walk: returning only moves items.
  for (const auto& child : root.children()) {
    if (!child->activeSelf() || child->transform().position().y >= RETURN_HEIGHT) continue;
    engine::RigidBody* body = child->GetComponent<engine::RigidBody>();
    if (!body || body->isKinematic()) continue;  // only what physics carried off
    if (!child->GetComponent<Brick>() && !child->GetComponent<Coin>()) continue;
    Return(*child);
  }
}

void FallenItemReturn::Return(engine::SceneObject& item) {
  engine::Vector3 home = transform().position();
  Player* player = GetComponentInChildren<Player>();
  if (player && player->isAlive()) home = player->transform().position();
  engine::Vector3 spot;
  engine::RigidBody* body = item.GetComponent<engine::RigidBody>();
  if (!SafeSpot(item.transform().position(), home, spot)) {
    // No ground anywhere between: park it where it cannot fall further and say so once.
    engine::Log::Warning("\"" + item.name() +
                         "\" fell off the level and no ground was found to put it back on");
    body->SetKinematic(true);
    return;
  }
  body->SetVelocity(engine::Vector3::Zero());
  body->SetAngularVelocity(engine::Vector3::Zero());
  body->MovePosition(spot);
  item.transform().SetPosition(spot);
  engine::tween::PunchScale(item.transform(), item.transform().localScale() * 0.5f, 0.35f, 6, 0.5f);
  ++returned_;
}
