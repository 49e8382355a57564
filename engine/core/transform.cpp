/*
 * Stores a local pose and derives the world matrix only when asked. Setters write the local fields
 * and then call Changed, which marks the cached matrices here and below stale and tells the
 * watchers. localToWorld rebuilds a stale matrix from its parent's, and TakeChange lets a watcher
 * collect the bits and be told again.
 */
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

namespace engine {

// These names bind to the local fields directly. A write through them bypasses Changed, so
// MarkDirty has to follow it.
void Transform::Describe(TypeBuilder<Transform>& t) {
  t.Field("position", &Transform::localPosition_);
  t.Field("rotation", &Transform::localRotation_);
  t.Field("scale", &Transform::localScale_);
}

Transform::~Transform() {
  SetWatch(nullptr, nullptr);
}

// Children are called without a writer, so a simulation writing this pose still hears of its other
// watched transforms below.
void Transform::Changed(uint8_t self, const TransformWatch* writer) {
  // A dirty transform has dirty descendants; when every watched one of them has been told too,
  // a change here has nothing more to reach below. (ABOVE says more than LOCAL: the watcher
  // compares the whole world pose.)
  const bool selfTold = !watch_ || watch_ == writer || (pending_ & (self | TransformWatch::ABOVE));
  if (dirty_ && toldBelow_ && selfTold) return;
  dirty_ = true;
  if (!selfTold) Tell(self);
  if (!cleanBelow_ && toldBelow_) return;
  for (auto& child : sceneObject().children())
    child->transform().Changed(TransformWatch::ABOVE, nullptr);
  cleanBelow_ = false;
  toldBelow_ = true;
}

void Transform::Tell(uint8_t bits) {
  // Only the first pending bit adds an entry: LOCAL (1) followed by ABOVE (2) leaves one entry and
  // pending_ at 3.
  if (pending_ == 0) watch_->changed.push_back({this, watchTag_});
  pending_ |= bits;
}

// Leaves the entry in `changed` for the watcher to drop. The walk up ends at the first ancestor
// whose flag is already clear.
uint8_t Transform::TakeChange() {
  uint8_t bits = pending_;
  pending_ = 0;
  // A change above must come down to this transform again.
  for (Transform* t = parent(); t && t->toldBelow_; t = t->parent()) t->toldBelow_ = false;
  return bits;
}

void Transform::SetWatch(TransformWatch* watch, void* tag) {
  // Entries are nulled rather than erased, so the list keeps its size and no pointer to a
  // destroyed transform stays in it.
  if (watch_ && pending_) {
    for (auto& c : watch_->changed)
      if (c.transform == this) c.transform = nullptr;
  }
  watch_ = watch;
  watchTag_ = tag;
  pending_ = 0;
  // Nothing is pending here; the call is for clearing toldBelow_ above, without which a parent's
  // next change could stop short of the new watcher.
  if (watch) TakeChange();
}

const Matrix4x4& Transform::localToWorld() const {
  if (dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (SceneObject* p = sceneObject().parent()) {
      const Transform& above = p->transform();
      localToWorld_ = above.localToWorld() * local;
      // Without this flag, Changed on the parent could skip its children and leave this matrix
      // stale.
      above.cleanBelow_ = true;
    } else {
      localToWorld_ = local;
    }
    dirty_ = false;
  }
  return localToWorld_;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  Changed(TransformWatch::LOCAL, nullptr);
}
void Transform::SetLocalRotation(Quaternion r) {
  localRotation_ = r;
  Changed(TransformWatch::LOCAL, nullptr);
}
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  Changed(TransformWatch::LOCAL, nullptr);
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion r) {
  localPosition_ = p;
  localRotation_ = r;
  Changed(TransformWatch::LOCAL, nullptr);
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion r, const TransformWatch& writer) {
  localPosition_ = p;
  localRotation_ = r;
  Changed(TransformWatch::LOCAL, &writer);
}

Vector3 Transform::position() const {
  return localToWorld().GetPosition();
}

// Multiplies the local rotations up the chain on each call, so scale never enters and the cost
// grows with depth.
Quaternion Transform::rotation() const {
  Quaternion r = localRotation_;
  for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
    r = p->transform().localRotation_ * r;
  return r;
}

Vector3 Transform::lossyScale() const {
  return localToWorld().GetLossyScale();
}

void Transform::SetPosition(Vector3 p) {
  SceneObject* parent = sceneObject().parent();
  // With an unrotated parent at (10,0,0) scaled by 2, a world x of 14 is stored as local x 2.
  localPosition_ = parent ? parent->transform().InverseTransformPoint(p) : p;
  Changed(TransformWatch::LOCAL, nullptr);
}

void Transform::SetRotation(Quaternion r) {
  SceneObject* parent = sceneObject().parent();
  // Undoes the parent's turn first: under a parent turned 90 degrees about Y, a world turn of 120
  // is stored as 30.
  localRotation_ = parent ? Quaternion::Inverse(parent->transform().rotation()) * r : r;
  Changed(TransformWatch::LOCAL, nullptr);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
  SceneObject* parent = sceneObject().parent();
  if (parent) {
    localPosition_ = parent->transform().InverseTransformPoint(p);
    localRotation_ = Quaternion::Inverse(parent->transform().rotation()) * r;
  } else {
    localPosition_ = p;
    localRotation_ = r;
  }
  Changed(TransformWatch::LOCAL, nullptr);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return localToWorld().Inverse().MultiplyPoint3x4(world);
}

// Applies rotation only, ignoring position and scale, unlike InverseTransformPoint.
Vector3 Transform::InverseTransformDirection(Vector3 world) const {
  return Quaternion::Inverse(rotation()) * world;
}

void Transform::Translate(Vector3 delta, Space space) {
  if (space == Space::World) {
    SetPosition(position() + delta);
  } else {
    // The delta is turned by the world rotation but not scaled, so its length is in world units
    // even under a scaled parent.
    SetPosition(position() + TransformDirection(delta));
  }
}

void Transform::Rotate(Vector3 eulerDegrees, Space space) {
  Quaternion q = Quaternion::Euler(eulerDegrees);
  if (space == Space::Local) {
    // Multiplying on the right turns about the transform's own axes; on the left, as below, about
    // the world's.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().parent();
  return p ? &p->transform() : nullptr;
}

size_t Transform::childCount() const {
  return sceneObject().childCount();
}

Transform* Transform::child(size_t index) const {
  return &sceneObject().child(index)->transform();
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  sceneObject().SetParent(parent ? &parent->sceneObject() : nullptr, keepWorldPose);
}

Transform& Component::transform() const {
  return owner_->transform();
}

}  // namespace engine
