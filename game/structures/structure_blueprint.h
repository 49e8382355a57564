#pragma once
// A buildable structure's blueprint: an outlined copy of the finished building in a blueprint
// material, one copy brick per slot. A slot is open until a real brick is assigned to it
// (occupied: flying in), and filled once that brick has landed and the copy is hidden.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/render/material.h"
#include "engine/render/outline.h"
#include "game/structures/brick.h"

class Structure;

// A brick type and how many of its slots are not filled yet.
struct BrickCount {
  Brick* brick = nullptr;  // the first blueprint copy of the type
  int count = 0;
};

class StructureBlueprint : public engine::Behaviour {
  ENGINE_TYPE(StructureBlueprint, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<StructureBlueprint>& t) {
    t.Field("blueprintMaterial", &StructureBlueprint::blueprintMaterial);
  }

  engine::Ref<engine::Material> blueprintMaterial;  // authored: what the copy bricks are drawn in

  // Once, at the structure's start and before a buildable structure drops its own bricks: one
  // slot per structure brick, in its order, marked by a trigger-only copy in the blueprint
  // material; every renderer below the blueprint is outlined.
  void Init(Structure& structure);
  int Count() const { return static_cast<int>(blueprintBricks_.size()); }
  const std::vector<BlueprintBrick>& Slots() const { return blueprintBricks_; }

  // The copy of the first open slot whose type is brickType's; false and none without one.
  bool TryGetNext(const Brick& brickType, Brick*& brick) const;
  // The copy of the first slot not yet filled (its copy still shown).
  bool TryGetNext(Brick*& brick) const;
  // One copy per type that still has an open slot, the first in slot order, in slot order.
  std::vector<Brick*> GetWantedBricks() const;
  // Marks the slot whose copy is that very brick (identity, not type); nothing without one.
  void SetOccupied(const Brick* brick, bool occupied);
  // Every type of the blueprint in order of first appearance, with its slots not yet filled.
  std::vector<BrickCount> GetStatus() const;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::Outline> outline_;
  std::vector<BlueprintBrick> blueprintBricks_;
};
