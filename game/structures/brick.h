#pragma once
// Bricks: the one material of the game. A brick is a small physical block with one mesh, one
// colour and one rigid body. It is chopped out of mineable structures, carried on the stack and
// laid into buildable structures. Its type (same mesh object, equal colour), not its identity,
// decides which blueprint slot it may fill.
//
// A brick switches between two layers that scene sensors use to tell structure bricks from loose
// ones: Layers::Structure while it is part of a structure (or a blueprint copy), Layers::Brick
// from the moment it is chopped free.

#include <cstddef>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "game/inventory/inventory_item.h"

class Structure;

class Brick : public InventoryItem {
  ENGINE_TYPE(Brick, InventoryItem)
 public:
  static void Describe(engine::TypeBuilder<Brick>& t) {
    t.Field("destroyOnChop", &Brick::destroyOnChop).Field("icon", &Brick::icon);
  }

  // Seconds after being freed before a loose brick may be collected.
  static constexpr float PICKUP_DELAY = 1.0f;
  static constexpr float CHOP_LAUNCH_SPEED = 10.0f;  // units per second, straight up

  // Authored on the brick template.
  bool destroyOnChop = false;  // chopping ends its life with a particle effect, no loose brick
  engine::Ref<engine::Sprite> icon;  // this type's picture on an instruction board

  engine::Sprite* Icon() const { return icon.Get(); }
  engine::RigidBody* Body() const { return body_.Get(); }
  engine::Collider* Collider() const { return collider_.Get(); }
  Structure* BelongsTo() const;
  engine::MeshRenderer* MeshRenderer() const { return meshRenderer_.Get(); }
  // The colour of the renderer's shared material when this brick (or copy) was created; a
  // blueprint copy keeps it after its material is replaced, so it still compares as its type.
  engine::Color Color() const { return color; }
  engine::Mesh* SharedMesh() const;  // read anew at every call
  float FreedTime() const { return freedTime_; }

  // Part of `structure`: kinematic, collider on, the object and its descendants on the
  // Structure layer.
  void SetInStructure(Structure* structure);
  // Frees the brick from its structure. A destroyOnChop brick hands its particle effect to the
  // level root, starts it and destroys itself; any other brick becomes loose on the Brick layer
  // and is launched straight up at 10 units/s with a random spin of 10 to 50 rad/s.
  void SetChoppedFree(engine::Vector3 structurePosition);
  // Loose, collider on, and strictly more than one second since it was freed.
  bool CanBePickedUp() const;
  void PickedUp();                   // collider off, then kinematic (on its way to a stack)
  void AddedToInventory() override;  // kinematic, then collider off
  // Same mesh object and colours closer than 1e-5 (as RGBA vectors).
  bool CompareBrick(const Brick& other) const;
  // The renderer's own material from now on; the captured colour stays.
  void SetMaterial(engine::Material* material);
  // The local box of the shared mesh; an empty box at the origin without a mesh.
  engine::Bounds GetInventoryBounds() const override;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::RigidBody> body_;
  engine::Ref<engine::Collider> collider_;
  engine::Ref<Structure> belongsTo_;
  float freedTime_ = -100.0f;
  engine::Ref<engine::MeshFilter> meshFilter_;
  engine::Ref<engine::MeshRenderer> meshRenderer_;
  engine::Color color = engine::Color::White();
};

// Equality of bricks by type, for distinct lists and type-keyed look-ups. Missing bricks are
// never equal; the hash is the shared mesh's identity, so similar bricks hash alike.
struct BrickComparer {
  bool Equals(const Brick* x, const Brick* y) const;
  size_t GetHashCode(const Brick* obj) const;
  bool operator()(const Brick* x, const Brick* y) const { return Equals(x, y); }
};

// One slot of a structure's blueprint.
struct BlueprintBrick {
  engine::Ref<Brick> brick;  // the blueprint copy that marks the slot
  bool occupied = false;     // a real brick is flying into the slot or has landed there
};

// Marks the particle effect a destroyOnChop brick leaves behind; sits on a descendant of the
// brick template together with a ParticleSystem.
class BrickDestroyParticle : public engine::Behaviour {
  ENGINE_TYPE(BrickDestroyParticle, engine::Behaviour)
 public:
  void Play();  // starts the particle effect on its own object (activating it if need be)
};
