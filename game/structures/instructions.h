#pragma once
// A buildable structure's instruction board: one row per brick type with the type's icon in its
// colour and how many are still missing ("3x"), or a check mark once none is.
//
// The board takes as many rows as its blueprint has brick types: when it has fewer, its last
// row is copied below itself (at the spacing of the last two rows, or ROW_SPACING with one)
// and the `background`, when set, is stretched downwards to hold the new rows.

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
  static void Describe(engine::TypeBuilder<Instructions>& t) {
    t.Field("parts", &Instructions::parts).Field("background", &Instructions::background);
  }

  static constexpr float ROW_SPACING = 0.55f;  // local units between rows when only one is authored

  std::vector<engine::Ref<InstructionsPart>> parts;  // authored rows, one per type shown
  engine::Ref<engine::Transform> background;  // the board's backing, stretched for added rows

  void FoldOut();  // the animation trigger "Open"
  // Row i shows type i of the blueprint's status; rows beyond the types are hidden (and never
  // shown again here).
  void UpdateInstructions(const StructureBlueprint& blueprint);

 protected:
  void OnCreate() override;

 private:
  void AddRows(size_t wanted);
  engine::Ref<engine::AnimationController> animator_;
};
