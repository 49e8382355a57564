/*
 * Each builder creates a named object in the test's world, places it, then adds its components and
 * returns what a test goes on to use: the object, the body or the collider. An object without a
 * RigidBody stands as static; the Dynamic builders add one. None of them steps the world, so the
 * test does that itself.
 */
#pragma once
// Small scenes for physics tests: a ground, boxes, spheres, triggers.

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/testing/test_world.h"

namespace engine::testing {

class PhysicsScene : public TestWorld {
 public:
  using TestWorld::TestWorld;
  PhysicsWorld& physics() { return PhysicsWorld::Of(world); }

  // A static box whose top face is at y = top.
  SceneObject* Ground(float top = 0, Vector3 size = {100, 1, 100}, std::string name = "Ground") {
    auto* o = Object(std::move(name));
    // The position is the box's centre, half a height below its top face: top 0 and height 1 give
    // y = -0.5.
    o->transform().SetPosition({0, top - size.y * 0.5f, 0});
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  SceneObject* StaticBox(Vector3 position, Vector3 size, std::string name = "Wall") {
    auto* o = Object(std::move(name));
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  RigidBody* DynamicBox(Vector3 position, Vector3 size = {1, 1, 1}, std::string name = "Box") {
    auto* o = Object(std::move(name));
    o->transform().SetPosition(position);
    auto* body = o->AddComponent<RigidBody>();
    o->AddComponent<BoxCollider>()->SetSize(size);
    return body;
  }
  RigidBody* DynamicSphere(Vector3 position, float radius = 0.5f, std::string name = "Ball") {
    auto* o = Object(std::move(name));
    o->transform().SetPosition(position);
    auto* body = o->AddComponent<RigidBody>();
    // A ball resting on ground at 0 has its centre at y = radius, 0.5 by default.
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    return body;
  }
  BoxCollider* TriggerBox(Vector3 position, Vector3 size, std::string name = "Trigger") {
    auto* o = Object(std::move(name));
    o->transform().SetPosition(position);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(true);
    return c;
  }
};

}  // namespace engine::testing
