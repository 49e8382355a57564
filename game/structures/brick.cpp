/*
 * Moves a brick between its states, built in, loose and carried, by switching owner, layer,
 * collider and body together. OnCreate looks up the components and captures the material colour
 * once; the later setters work on those references and skip any that are unset. CanBePickedUp
 * reads what the setters left behind. Type comparison uses the current mesh and the captured
 * colour, and BrickComparer wraps that test with a hash that agrees with it.
 */
#include "game/structures/brick.h"

#include <functional>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/vector4.h"
#include "engine/render/particle_system.h"
#include "foundation/base/math/layers.h"
#include "foundation/base/math/scene_extensions.h"
#include "game/shared/level_root.h"
#include "game/structures/structure.h"

using engine::Vector3;
using Kavel::Base::Layers;
using Kavel::Base::TransformExtensions;

void Brick::OnCreate() {
  body_ = GetComponent<engine::RigidBody>();
  collider_ = GetComponentInChildren<engine::Collider>(true);
  meshFilter_ = GetComponentInChildren<engine::MeshFilter>(true);
  meshRenderer_ = meshFilter_ ? meshFilter_->GetComponent<engine::MeshRenderer>() : nullptr;
  if (meshRenderer_ && meshRenderer_->sharedMaterial) color = meshRenderer_->sharedMaterial->color;
  belongsTo_ = nullptr;
  // Far enough back that a brick that was never freed is not held up by the pickup delay: at game
  // time 0 the test is 0 > -100 + 1.
  freedTime_ = -100.0f;
}

Structure* Brick::BelongsTo() const {
  return belongsTo_.Get();
}

engine::Mesh* Brick::SharedMesh() const {
  return meshFilter_ ? meshFilter_->sharedMesh() : nullptr;
}

void Brick::SetInStructure(Structure* structure) {
  belongsTo_ = structure;
  if (body_) body_->SetKinematic(true);
  // Undoes PickedUp and AddedToInventory, which leave a carried brick's collider off.
  if (collider_) collider_->SetEnabled(true);
  TransformExtensions::SetLayerRecursive(transform(), Layers::Structure);
}

void Brick::SetChoppedFree(Vector3 structurePosition) {
  belongsTo_ = nullptr;
  if (destroyOnChop) {
    if (auto* particle = GetComponentInChildren<BrickDestroyParticle>(true)) {
      // The effect outlives the brick: it moves to the level before the brick goes.
      particle->sceneObject().SetParent(FindLevelRoot(sceneObject()), true);
      particle->Play();
    }
    engine::Destroy(&sceneObject());
    return;
  }
  TransformExtensions::SetLayerRecursive(transform(), Layers::Brick);
  // Layer and time are set before the body check, so a brick without a rigid body still becomes
  // loose; it is just not launched.
  freedTime_ = engine::Time::GameTime();
  if (!body_) return;
  body_->SetKinematic(false);
  Vector3 centre = body_->worldCenterOfMass() - structurePosition;
  Vector3 d = Vector3{centre.x, 0, centre.z}.Normalized();
  // Catches a centre of mass straight above or below the structure's position, which has no
  // horizontal direction to normalize; a random one gives the turn below a starting point.
  if (d.SqrMagnitude() < 0.2f) {
    Vector3 r = engine::Random::InsideUnitSphere();
    d = Vector3{r.x, 0, r.z}.Normalized();
  }
  // A horizontal direction turned 90 degrees towards up is up itself: every freed brick leaves
  // straight upwards, wherever it sat.
  const float angle = engine::Random::Range(90.0f, 90.0f) * 0.017453292f;
  d = Vector3::RotateTowards(d, Vector3::Up(), angle, 0.0f);
  body_->AddForce(d * CHOP_LAUNCH_SPEED, engine::ForceMode::VelocityChange);
  Vector3 spinAxis = engine::Random::OnUnitSphere();
  body_->AddTorque(spinAxis * engine::Random::Range(10.0f, 50.0f),
                   engine::ForceMode::VelocityChange);
}

bool Brick::CanBePickedUp() const {
  // The collider test keeps a brick that PickedUp has already claimed from being collected twice.
  // Freed at 5.0 s, a brick is refused at 6.0 s and accepted just after.
  return !belongsTo_ && collider_ && collider_->enabled() &&
         engine::Time::GameTime() > freedTime_ + PICKUP_DELAY;
}

void Brick::PickedUp() {
  if (collider_) collider_->SetEnabled(false);
  if (body_) body_->SetKinematic(true);
}

void Brick::AddedToInventory() {
  if (body_) body_->SetKinematic(true);
  if (collider_) collider_->SetEnabled(false);
}

bool Brick::CompareBrick(const Brick& other) const {
  if (SharedMesh() != other.SharedMesh()) return false;
  engine::Color a = color, b = other.color;
  engine::Vector4 diff{a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
  // The squared distance is compared with about 1e-5 squared, which saves a square root. A red
  // channel off by 0.001 gives 1e-6 and already makes another type.
  return engine::Vector4::Dot(diff, diff) < 9.99999944e-11f;
}

void Brick::SetMaterial(engine::Material* material) {
  if (meshRenderer_) meshRenderer_->SetMaterial(material);
}

engine::Bounds Brick::GetInventoryBounds() const {
  engine::Mesh* mesh = SharedMesh();
  return mesh ? mesh->bounds() : engine::Bounds();
}

bool BrickComparer::Equals(const Brick* x, const Brick* y) const {
  if (!x || !y) return false;
  return x->CompareBrick(*y);
}

size_t BrickComparer::GetHashCode(const Brick* obj) const {
  engine::Mesh* mesh = obj ? obj->SharedMesh() : nullptr;
  if (!mesh) return 0;
  engine::ObjectHandle h = mesh->handle();
  // Generation fills the high 32 bits and index the low ones: generation 2, index 5 gives
  // 8589934597. Colour stays out of the hash because colours within the tolerance count as equal
  // and equal bricks must hash alike.
  return std::hash<uint64_t>()((static_cast<uint64_t>(h.generation) << 32) | h.index);
}

void BrickDestroyParticle::Play() {
  if (!sceneObject().activeSelf()) sceneObject().SetActive(true);
  if (auto* particles = GetComponent<engine::ParticleSystem>()) particles->Play();
}
