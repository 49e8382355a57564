#pragma once
// The range sensor: which objects are within `radius` of the sensor (its object's position plus
// `center`, in world units), on the layers of `layerMask`. An object counts once, however many
// of its colliders are inside; a collider that belongs to a body counts as the body's object.
// Results are nearest first (ties in the order the colliders joined the world).
//
// The answer is refreshed at most once per frame and physics step, on the first question after
// the world changed time, so asking often costs one sphere overlap per frame.

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/physics/physics_types.h"

namespace engine {

class RangeSensor : public Behaviour {
  ENGINE_TYPE(RangeSensor, Behaviour)
 public:
  static void Describe(TypeBuilder<RangeSensor>& t) {
    t.Field("radius", &RangeSensor::radius)
        .Range(0, 1e5)
        .Field("center", &RangeSensor::center)
        .Field("layerMask", &RangeSensor::layerMask)
        .Field("detectTriggers", &RangeSensor::detectTriggers);
  }

  float radius = 1.0f;
  Vector3 center;                   // offset from the object's position, in world axes
  uint32_t layerMask = ALL_LAYERS;  // bit n: layer n
  bool detectTriggers = false;

  // The objects inside now. A disabled sensor detects nothing.
  const std::vector<SceneObject*>& DetectedObjects();
  bool HasDetections() { return !DetectedObjects().empty(); }
  // Clears `out`, then adds the first T of every detected object that has one, in order.
  template <class T>
  void GetDetectedComponents(std::vector<T*>& out) {
    out.clear();
    for (SceneObject* o : DetectedObjects())
      if (T* t = o->GetComponent<T>()) out.push_back(t);
  }
  // Drops the cached answer: the next question queries again.
  void Refresh() { stamp_ = -1; }

 protected:
  void OnDisable() override { Refresh(); }

 private:
  std::vector<SceneObject*> detected_;
  double stamp_ = -1;
  uint64_t frame_ = 0;
};

}  // namespace engine
