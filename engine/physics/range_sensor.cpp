/*
 * Runs one sphere overlap, folds the colliders found into one entry per object, sorts the entries
 * by distance and keeps the result in detected_ until the clock moves on. Callers get a reference
 * to that member, so a later call can change the list while they iterate.
 */
#include "engine/physics/range_sensor.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

const std::vector<SceneObject*>& RangeSensor::DetectedObjects() {
  World& world = World::Get();
  const Clock& clock = world.clock();
  if (stamp_ == clock.physicsTime && frame_ == clock.frameCount) {
    // Same moment: the cached answer, minus anything destroyed since.
    // (Destruction waits for the frame's end, so the pointers are still good within it.)
    bool stale = false;
    for (SceneObject* o : detected_)
      if (o->IsMarkedForDestruction()) stale = true;
    if (!stale) return detected_;
  }
  stamp_ = clock.physicsTime;
  frame_ = clock.frameCount;
  detected_.clear();
  if (!IsLive()) return detected_;
  Vector3 origin = transform().position() + center;
  auto found = PhysicsWorld::Of(world).OverlapSphere(
      origin, radius, layerMask, detectTriggers ? QueryTriggers::Include : QueryTriggers::Ignore);
  struct Entry {
    SceneObject* object;
    float distance;
  };
  std::vector<Entry> entries;
  for (Collider* c : found) {
    RigidBody* body = c->attachedBody();
    SceneObject* o = body ? &body->sceneObject() : &c->sceneObject();
    if (o->IsMarkedForDestruction()) continue;
    // Squared distance to the collider's centre, not its surface: with radius 2, a wide box
    // centred 5 away can overlap and enters with 25.
    float d = (c->WorldCenter() - origin).SqrMagnitude();
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.object == o; });
    // Colliders of one object at 9 and then 4 leave a single entry ranked by 4.
    if (it == entries.end())
      entries.push_back({o, d});
    else
      it->distance = std::min(it->distance, d);
  }
  // Stability keeps equal distances in the order the overlap returned them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
  for (auto& e : entries) detected_.push_back(e.object);
  return detected_;
}

}  // namespace engine
