#include "game/structures/structure_blueprint.h"

#include "engine/core/world.h"
#include "game/structures/structure.h"

void StructureBlueprint::OnCreate() {
  outline_ = GetComponent<engine::Outline>();
}

void StructureBlueprint::Init(Structure& structure) {
  // The blueprint may have been authored inactive, in which case it was never created.
  if (!outline_) outline_ = GetComponent<engine::Outline>();
  // Copies made under an inactive blueprint would wait for their creation step until the
  // reveal, so the settings below would reach nothing and the reveal would then reset them.
  // They are made under the (running) structure instead and moved in once set up.
  const bool madeAside = !sceneObject().activeInHierarchy();
  engine::SceneObject* makeUnder = madeAside ? &structure.sceneObject() : &sceneObject();
  for (const auto& original : structure.Bricks()) {
    if (!original) continue;
    engine::Transform& t = original->transform();
    Brick* copy = engine::Instantiate(*original.Get(), t.position(), t.rotation(), makeUnder);
    copy->SetInStructure(&structure);
    copy->SetMaterial(blueprintMaterial.Get());
    if (auto* collider = copy->Collider()) collider->SetTrigger(true);
    if (madeAside) copy->sceneObject().SetParent(&sceneObject(), true);
    blueprintBricks_.push_back({copy, false});
  }
  if (outline_)
    for (auto* renderer : GetComponentsInChildren<engine::Renderer>(true)) outline_->Add(renderer);
}

bool StructureBlueprint::TryGetNext(const Brick& brickType, Brick*& brick) const {
  for (const auto& slot : blueprintBricks_)
    if (!slot.occupied && slot.brick && slot.brick->CompareBrick(brickType)) {
      brick = slot.brick.Get();
      return true;
    }
  brick = nullptr;
  return false;
}

bool StructureBlueprint::TryGetNext(Brick*& brick) const {
  for (const auto& slot : blueprintBricks_)
    if (slot.brick && slot.brick->sceneObject().activeSelf()) {
      brick = slot.brick.Get();
      return true;
    }
  brick = nullptr;
  return false;
}

std::vector<Brick*> StructureBlueprint::GetWantedBricks() const {
  BrickComparer comparer;
  std::vector<Brick*> wanted;
  for (const auto& slot : blueprintBricks_) {
    if (slot.occupied || !slot.brick) continue;
    bool known = false;
    for (Brick* w : wanted) known = known || comparer.Equals(w, slot.brick.Get());
    if (!known) wanted.push_back(slot.brick.Get());
  }
  return wanted;
}

void StructureBlueprint::SetOccupied(const Brick* brick, bool occupied) {
  if (!brick) return;
  for (auto& slot : blueprintBricks_)
    if (slot.brick == brick) {
      slot.occupied = occupied;
      return;
    }
}

std::vector<BrickCount> StructureBlueprint::GetStatus() const {
  BrickComparer comparer;
  std::vector<BrickCount> status;
  for (const auto& slot : blueprintBricks_) {
    if (!slot.brick) continue;
    BrickCount* entry = nullptr;
    for (auto& s : status)
      if (comparer.Equals(s.brick, slot.brick.Get())) entry = &s;
    if (!entry) entry = &status.emplace_back(BrickCount{slot.brick.Get(), 0});
    // Filled slots hide their copy; the blueprint object itself is hidden until bought, so the
    // copy's own flag is what tells.
    if (slot.brick->sceneObject().activeSelf()) ++entry->count;
  }
  return status;
}
