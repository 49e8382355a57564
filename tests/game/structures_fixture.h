#pragma once
// A small world for brick, structure and inventory tests: a level root, two brick meshes (a
// long one and a cube), a few colours, and bricks built in code the way the templates build them.

#include <string>

#include "engine/animation/animation_controller.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_animation.h"
#include "game/game.h"
#include "game/shared/level.h"
#include "game/structures/brick.h"
#include "game/structures/structure.h"
#include "tests/testing/test_world.h"

namespace structures_test {

inline engine::WorldSettings FixtureSettings(float frameTime = 1.0f / 60.0f) {
  RegisterGameTypes();  // and everything the game stands on
  engine::WorldSettings s = engine::testing::TestWorld::DefaultSettings();
  s.fixedFrameTime = frameTime;
  return s;
}

struct BrickWorld {
  explicit BrickWorld(float frameTime = 1.0f / 60.0f) : w(FixtureSettings(frameTime)) {
    level = w.Object("Level");
    level->AddComponent<Level>();
    longMesh = NewMesh({1, 0.5f, 0.5f});
    cubeMesh = NewMesh({0.5f, 0.5f, 0.5f});
    deepMesh = NewMesh({0.5f, 0.4f, 1.0f});
    red = NewMaterial({0.9f, 0.25f, 0.2f, 1});
    blue = NewMaterial({0.25f, 0.45f, 0.9f, 1});
    ghost = NewMaterial({0.3f, 0.6f, 1, 0.35f});
    ghost->shading = engine::Shading::Transparent;
  }

  engine::Mesh* NewMesh(engine::Vector3 size) {
    auto* mesh = w.world.content().CreateAsset<engine::Mesh>();
    engine::Mesh::BuildBox(*mesh, size);
    return mesh;
  }
  engine::Material* NewMaterial(engine::Color c) {
    auto* m = w.world.content().CreateAsset<engine::Material>();
    m->color = c;
    return m;
  }

  // A brick as a template makes it: body on the root, collider, mesh holder and renderer on a
  // child, the Brick component added last.
  Brick* MakeBrick(engine::SceneObject* parent, engine::Vector3 position, engine::Mesh* mesh,
                   engine::Material* material, std::string name = "Brick") {
    engine::SceneObject* o = w.Object(std::move(name), parent);
    o->transform().SetPosition(position);
    o->AddComponent<engine::RigidBody>();
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize(mesh->bounds().Size());
    engine::SceneObject* look = w.Object("Mesh", o);
    look->AddComponent<engine::MeshFilter>()->mesh = mesh;
    look->AddComponent<engine::MeshRenderer>()->sharedMaterial = material;
    return o->AddComponent<Brick>();
  }

  engine::testing::TestWorld w;
  engine::SceneObject* level = nullptr;
  engine::Mesh* longMesh = nullptr;
  engine::Mesh* cubeMesh = nullptr;
  engine::Mesh* deepMesh = nullptr;
  engine::Material* red = nullptr;
  engine::Material* blue = nullptr;
  engine::Material* ghost = nullptr;
};

}  // namespace structures_test
