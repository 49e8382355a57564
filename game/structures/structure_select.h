#pragma once
// The marked area of a buildable structure in which the player stands to pay. Its corner
// markers keep the size they were authored with whatever scale the area itself is given.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"

class StructureSelect : public engine::Behaviour {
  ENGINE_TYPE(StructureSelect, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<StructureSelect>& t) {
    t.Field("corners", &StructureSelect::corners).Field("collider", &StructureSelect::collider);
  }

  std::vector<engine::Ref<engine::SpriteRenderer>> corners;  // authored: the corner markers
  engine::Ref<engine::BoxCollider> collider;  // authored: the trigger the player pays in

  void DeactivateCollider();

 protected:
  // Gives every corner a world size of its local scale times the scale of the area's parent.
  void Start() override;
};
