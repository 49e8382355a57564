#include "game/flow/fallen_item_return.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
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
  // Only what is down there can be lost: the physics world finds it, so a frame costs the same
  // however many items stand on the level. An item's colliders reach below the height as soon as
  // it does; what they find is narrowed to the level's own items as they hang under its root.
  engine::SceneObject& root = sceneObject();
  const engine::Vector3 at = transform().position();
  const std::vector<engine::Collider*> below = engine::PhysicsWorld::Current().OverlapBox(
      {at.x, RETURN_HEIGHT - LOOK_DEPTH, at.z}, {LOOK_REACH, LOOK_DEPTH, LOOK_REACH},
      engine::Quaternion::Identity(), engine::ALL_LAYERS, engine::QueryTriggers::Include);
  std::vector<engine::SceneObject*> lost;
  for (engine::Collider* c : below) {
    engine::SceneObject* item = &c->sceneObject();
    while (item && item->parent() != &root) item = item->parent();
    if (!item || std::find(lost.begin(), lost.end(), item) != lost.end()) continue;
    if (!item->activeSelf() || item->transform().position().y >= RETURN_HEIGHT) continue;
    engine::RigidBody* body = item->GetComponent<engine::RigidBody>();
    if (!body || body->isKinematic()) continue;  // only what physics carried off
    if (!item->GetComponent<Brick>() && !item->GetComponent<Coin>()) continue;
    lost.push_back(item);
  }
  // In the level's order, as they hang under it.
  std::sort(lost.begin(), lost.end(),
            [](const engine::SceneObject* a, const engine::SceneObject* b) {
              return a->siblingIndex() < b->siblingIndex();
            });
  for (engine::SceneObject* item : lost) Return(*item);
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
