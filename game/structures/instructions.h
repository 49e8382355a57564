#pragma once
// A buildable structure's instruction board: one row per brick type with the type's icon in its
// colour and how many are still missing ("3x"), or a check mark once none is.

#include <vector>

#include "engine/animation/animation_controller.h"
#include "engine/core/behaviour.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"

class Brick;
class StructureBlueprint;

class InstructionsPart : public engine::Behaviour {
  ENGINE_TYPE(InstructionsPart, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<InstructionsPart>& t) {
    t.Field("brickIcon", &InstructionsPart::brickIcon)
        .Field("countText", &InstructionsPart::countText)
        .Field("checkmark", &InstructionsPart::checkmark);
  }

  engine::Ref<engine::SpriteRenderer> brickIcon;
  engine::Ref<engine::TextRenderer> countText;
  engine::Ref<engine::SpriteRenderer> checkmark;

  // The brick's icon tinted in its colour; "{count}x" while count > 0, the check mark at 0.
  void Set(const Brick& brick, int count);
};

class Instructions : public engine::Behaviour {
  ENGINE_TYPE(Instructions, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Instructions>& t) { t.Field("parts", &Instructions::parts); }

  std::vector<engine::Ref<InstructionsPart>> parts;  // authored rows, one per type shown

  void FoldOut();  // the animation trigger "Open"
  // Row i shows type i of the blueprint's status; rows beyond the types are hidden (and never
  // shown again here).
  void UpdateInstructions(const StructureBlueprint& blueprint);

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::AnimationController> animator;
};
