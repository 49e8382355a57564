// The physics side of the chaos run: bodies of several colliders (some on parts, their child
// objects), trigger zones and rigs that hold both, built and then edited at random.
#include <cmath>

#include "tests/engine/core/chaos/chaos.h"

namespace engine::chaos {

namespace {
bool Prefixed(const std::string& name, const char* prefix) {
  return name.rfind(prefix, 0) == 0;
}
}  // namespace

Role RoleOf(const SceneObject& o) {
  const std::string& n = o.name();
  if (Prefixed(n, "rig")) return Role::Rig;
  if (Prefixed(n, "body")) return Role::Body;
  if (Prefixed(n, "part")) return Role::Part;
  if (Prefixed(n, "zone")) return Role::Zone;
  return Role::Plain;
}

namespace {

void AddShape(Chaos& c, SceneObject& o, Vector3 center) {
  Collider* made = nullptr;
  switch (c.Below(7) / 3) {  // capsules, the dearest to collide, one time in seven
    case 0: {
      auto* box = o.AddComponent<BoxCollider>();
      box->SetSize({c.Range(0.2f, 0.6f), c.Range(0.2f, 0.6f), c.Range(0.2f, 0.6f)});
      made = box;
      break;
    }
    case 1: {
      auto* ball = o.AddComponent<SphereCollider>();
      ball->SetRadius(c.Range(0.1f, 0.3f));
      made = ball;
      break;
    }
    default: {
      auto* capsule = o.AddComponent<CapsuleCollider>();
      capsule->SetRadius(c.Range(0.1f, 0.2f));
      capsule->SetHeight(c.Range(0.4f, 0.8f));
      capsule->SetDirection(c.Below(3));
      made = capsule;
    }
  }
  made->SetCenter(center);
}

void ShakeTrackers(SceneObject& o, uint64_t step) {
  for (Actor* a : o.GetComponents<Actor>())
    if (a->tracker) a->Shake(step);
}

// The rigid body goes at the frame's end: its colliders stand on their own from then on.
void TakeBody(Chaos& c, SceneObject& o, RigidBody& rb) {
  Destroying(c, &rb);
  ShakeTrackers(o, c.Steps() + 2);
}

// An object of the physics world leaves it: switched off, destroyed, or its body taken.
void Leave(Chaos& c, SceneObject& o) {
  RigidBody* rb = o.GetComponent<RigidBody>();
  switch (c.Below(3)) {
    case 0:
      o.SetActive(false);
      break;
    case 1:
      Destroying(c, &o);
      break;
    default:
      if (rb) TakeBody(c, o, *rb);
  }
}

// An edit of a body that is still waiting to join the physics world, and sometimes its leaving
// before it ever does.
void EditAtOnce(Chaos& c, SceneObject& o, RigidBody& rb) {
  switch (c.Below(4)) {
    case 0:
      rb.SetMass(c.Range(0.1f, 6));
      break;
    case 1:
      rb.SetKinematic(!rb.isKinematic());
      break;
    case 2:
      AddShape(c, o, {c.Range(-0.3f, 0.3f), 0, 0});
      break;
    default:
      NewPart(c, o);
  }
  if (c.Chance(0.5)) Leave(c, o);
}

SceneObject* NewZone(Chaos& c, SceneObject* parent, Vector3 at) {
  auto* o = SceneObject::Create(c.Name("zone"), parent);
  o->transform().SetPosition(at);
  o->SetActive(false);
  auto* tracker = o->AddComponent<Actor>();
  tracker->tracker = tracker->exact = true;
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize({c.Range(1, 3), 2, c.Range(1, 3)});
  box->SetTrigger(true);
  c.Know(*o);
  if (!c.Chance(0.15)) o->SetActive(true);
  return o;
}

// The queries join what waits to join; whatever they return is in the world.
void Query(Chaos& c, SceneObject& o) {
  auto& physics = PhysicsWorld::Of(*c.world);
  auto found = physics.OverlapSphere(o.transform().position(), c.Range(0.2f, 2));
  for (Collider* col : found)
    if (!col->IsInWorld()) c.Violation("a query returned a collider that is not in the world");
}

void EditBody(Chaos& c, SceneObject& o, RigidBody& rb) {
  switch (c.Below(6)) {
    case 0:
      rb.SetUseGravity(!rb.useGravity());
      break;
    case 1:
      rb.SetVelocity({c.Range(-3, 3), c.Range(-1, 4), c.Range(-1, 1)});
      break;
    case 2:
      rb.AddForce({c.Range(-2, 2), c.Range(0, 4), 0}, ForceMode::Impulse);
      break;
    case 3:
      rb.SetDetectCollisions(!rb.detectCollisions());
      break;
    case 4:
      if (rb.isKinematic())
        rb.MovePosition(o.transform().position() + Vector3{c.Range(-1, 1), 0, 0});
      else
        rb.MoveRotation(Quaternion::Euler(0, c.Range(0, 360), 0));
      break;
    default:
      rb.SetFreezeRotation(!rb.freezeRotation());
  }
}

void PhysicsEdit(Chaos& c, SceneObject& o) {
  const Role role = RoleOf(o);
  RigidBody* rb = o.GetComponent<RigidBody>();
  switch (c.Below(10)) {
    case 0:
      if (rb) rb->SetMass(c.Range(0.05f, 8));
      break;
    case 1:
      if (rb) rb->SetKinematic(!rb->isKinematic());
      break;
    case 2:  // a collider more, on the body itself or on a new part of it
      if (role == Role::Body) {
        if (c.Chance(0.5))
          AddShape(c, o, {c.Range(-0.3f, 0.3f), c.Range(-0.2f, 0.2f), 0});
        else
          NewPart(c, o);
      }
      break;
    case 3:  // a collider less
      if (role == Role::Body || role == Role::Part) Destroying(c, AnyCollider(c, o));
      break;
    case 4:
      if (rb) EditBody(c, o, *rb);
      break;
    case 5:  // moved: a teleport for a dynamic body
      if (role == Role::Part)
        o.transform().SetLocalPosition({c.Range(-0.5f, 0.5f), c.Range(-0.3f, 0.3f), 0});
      else
        o.transform().SetPosition(c.Spot());
      break;
    case 6:  // the rigid body taken away (at the frame's end) or given back
      if (rb) {
        TakeBody(c, o, *rb);
      } else if (role == Role::Body) {
        o.AddComponent<RigidBody>()->SetKinematic(c.Chance(0.3));
        ShakeTrackers(o, c.Steps() + 1);
      }
      break;
    case 7:
      if (Collider* col = AnyCollider(c, o); col && role != Role::Zone)
        col->SetCenter({c.Range(-0.3f, 0.3f), c.Range(-0.2f, 0.2f), 0});
      break;
    case 8:
      if (auto* box = o.GetComponent<BoxCollider>())
        box->SetSize(role == Role::Zone ? Vector3{c.Range(1, 3), 2, c.Range(1, 3)}
                                        : Vector3{c.Range(0.2f, 0.6f), 0.4f, 0.4f});
      break;
    default:
      Query(c, o);
  }
}

}  // namespace

SceneObject* NewPart(Chaos& c, SceneObject& body) {
  auto* o = SceneObject::Create(c.Name("part"), &body);
  o->transform().SetLocalPosition({c.Range(-0.5f, 0.5f), c.Range(-0.3f, 0.3f), 0});
  if (c.Chance(0.15)) o->SetActive(false);
  if (c.Chance(0.5)) {
    auto* a = o->AddComponent<Actor>();
    a->tracker = a->exact = true;
  }
  AddShape(c, *o, Vector3::Zero());
  c.Know(*o);
  return o;
}

Collider* AnyCollider(Chaos& c, SceneObject& o) {
  auto all = o.GetComponents<Collider>();
  return all.empty() ? nullptr : all[static_cast<size_t>(c.Below(static_cast<int>(all.size())))];
}

SceneObject* NewBody(Chaos& c, SceneObject* parent, Vector3 at) {
  auto* o = SceneObject::Create(c.Name("body"), parent);
  o->transform().SetPosition(at);
  // Half are built while inactive and then switched on, half one component at a time.
  const bool building = c.Chance(0.5);
  if (building) o->SetActive(false);
  auto* tracker = o->AddComponent<Actor>();
  tracker->tracker = true;
  auto* rb = o->AddComponent<RigidBody>();
  rb->SetKinematic(c.Chance(0.3));
  rb->SetMass(c.Range(0.2f, 5));
  rb->SetUseGravity(c.Chance(0.85));
  const int shapes = 1 + c.Below(2);
  for (int i = 0; i < shapes; ++i)
    AddShape(c, *o, i == 0 ? Vector3::Zero() : Vector3{c.Range(-0.3f, 0.3f), 0, 0});
  const int parts = c.Below(3);
  for (int i = 0; i < parts; ++i) NewPart(c, *o);
  c.Know(*o);
  ++c.bodies;
  if (building && !c.Chance(0.15)) o->SetActive(true);
  if (c.Chance(0.25)) EditAtOnce(c, *o, *rb);
  return o;
}

// A holder of a zone and bodies inside it: destroying or switching it off ends touching pairs
// whose two sides close together.
SceneObject* NewRig(Chaos& c, SceneObject* parent) {
  auto* o = SceneObject::Create(c.Name("rig"), parent);
  o->transform().SetPosition({c.Range(-6, 6), 0, c.Range(-1, 1)});
  if (c.Chance(0.2)) o->SetActive(false);
  c.Know(*o);
  Vector3 at = o->transform().position();
  NewZone(c, o, at + Vector3{0, 0.5f, 0});
  const int bodies = 1 + c.Below(2);
  for (int i = 0; i < bodies; ++i)
    NewBody(c, o, at + Vector3{c.Range(-0.5f, 0.5f), c.Range(0.3f, 1), 0});
  return o;
}

SceneObject* NewPhysical(Chaos& c) {
  double r = c.Range(0, 1);
  if (r < 0.35) return NewZone(c, nullptr, c.Spot() + Vector3{0, 0.3f, 0});
  if (r < 0.85) return NewBody(c, nullptr, c.Spot());
  return NewRig(c, nullptr);
}

// One edit, or a few of the same object in a row (a body rebuilt more than once before the
// next step), sometimes followed by its leaving the physics world at once.
void EditPhysical(Chaos& c, SceneObject& o) {
  if (!c.Chance(0.3)) {
    PhysicsEdit(c, o);
    return;
  }
  const int edits = 2 + c.Below(3);
  for (int i = 0; i < edits; ++i) PhysicsEdit(c, o);
  if (c.Chance(0.3)) Leave(c, o);
}

void RecallStrays(Chaos& c) {
  for (auto& r : c.physical) {
    SceneObject* o = r.Get();
    if (!o || RoleOf(*o) != Role::Body) continue;
    Vector3 p = o->transform().position();
    if (p.y > -4 && std::abs(p.x) < 16 && std::abs(p.z) < 16) continue;
    o->transform().SetPosition(c.Spot());
    if (auto* rb = o->GetComponent<RigidBody>()) rb->SetVelocity(Vector3::Zero());
  }
}

}  // namespace engine::chaos
