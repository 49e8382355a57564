#pragma once
// The position, rotation and scale of a scene object, relative to its parent. World values are
// derived from the parent chain and cached until something above changes.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

enum class Space { World, Local };

class Transform;

// Hears which of the transforms it watches were changed: a watched transform joins `changed`
// once, with its tag, the first time it changes after it was last taken (TakeChange). What
// changed is told by the bits: its own local pose or scale (LOCAL), its world pose through
// what is above it (ABOVE: a parent moved, it was reparented, or its fields were written
// directly), its object's layer (OBJECT). A transform that no one writes costs its watcher
// nothing.
struct TransformWatch {
  enum : uint8_t { LOCAL = 1, ABOVE = 2, OBJECT = 4 };
  struct Change {
    Transform* transform;
    void* tag;
  };
  std::vector<Change> changed;  // entries of transforms that stopped being watched are null
};

// Aligned so that what a pose write reads and writes (the local pose, the dirty and watch state)
// shares one cache line: a simulation writing back thousands of bodies a step waits for one
// line per transform.
class alignas(64) Transform final : public Component {
  ENGINE_TYPE(Transform, Component)
 public:
  static void Describe(TypeBuilder<Transform>& t);

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion r);
  void SetLocalScale(Vector3 s);
  void SetLocalPositionAndRotation(Vector3 p, Quaternion r);
  // The same write made by a watcher itself (a body's pose coming back from the simulation):
  // told to the watchers of what is below, not back to `writer`.
  void SetLocalPositionAndRotation(Vector3 p, Quaternion r, const TransformWatch& writer);

  Vector3 position() const;     // world position
  Quaternion rotation() const;  // world rotation
  Vector3 lossyScale() const;   // world scale, exact only without skew from rotated parents
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  void SetPositionAndRotation(Vector3 p, Quaternion r);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }

  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }

  const Matrix4x4& localToWorld() const;
  Matrix4x4 worldToLocal() const { return localToWorld().Inverse(); }
  Vector3 TransformPoint(Vector3 local) const { return localToWorld().MultiplyPoint3x4(local); }
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const;
  Vector3 TransformVector(Vector3 local) const { return localToWorld().MultiplyVector(local); }

  void Translate(Vector3 delta, Space space = Space::Local);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Local);
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

  // Hierarchy shortcuts over the scene object.
  Transform* parent() const;
  size_t childCount() const;
  Transform* child(size_t index) const;
  void SetParent(Transform* parent, bool keepWorldPose = true);

  // Starts telling `watch` of this transform's changes (nullptr stops it). One watcher at a time.
  void SetWatch(TransformWatch* watch, void* tag);
  // What changed since the last take (TransformWatch bits); the transform is told again from now.
  uint8_t TakeChange();

  // Asks for the memory a pose write touches, ahead of the write: for loops writing many
  // transforms, so that their waits for memory overlap. Only a hint.
  // (Its object link sits in the line before the pose.)
  static void PrefetchPose(const Transform& t) {
    __builtin_prefetch(&t);
    __builtin_prefetch(&t.localPosition_);
  }

  ~Transform() override;

 private:
  friend class SceneObject;
  friend class Scene;
  friend class World;
  // The world pose may have changed for this transform and all below it.
  void MarkDirty() { Changed(TransformWatch::ABOVE, nullptr); }
  // `self` is what changed here (LOCAL or ABOVE); what is below changed through it (ABOVE).
  void Changed(uint8_t self, const TransformWatch* writer);
  void Tell(uint8_t bits);
  void ObjectChanged() {
    if (watch_) Tell(TransformWatch::OBJECT);
  }
  // What a pose write touches comes first, together.
  Vector3 localPosition_;
  Quaternion localRotation_;
  mutable bool dirty_ = true;
  // Set while every watched transform below this one has ABOVE pending: a change here then has
  // nothing to tell below (as a clean world pose below a dirty one needs no clearing).
  bool toldBelow_ = true;
  // Set when a transform below worked out its world pose from this one's (so it may be clean):
  // while it is clear, everything below is dirty already, and a change here need not look at the
  // children at all (a leaf written every step never reads its object's child list).
  mutable bool cleanBelow_ = false;
  uint8_t pending_ = 0;  // TransformWatch bits waiting to be taken
  TransformWatch* watch_ = nullptr;
  void* watchTag_ = nullptr;
  Vector3 localScale_{1, 1, 1};
  mutable Matrix4x4 localToWorld_ = Matrix4x4::Identity();
};

}  // namespace engine
