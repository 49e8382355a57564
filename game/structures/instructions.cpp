#include "game/structures/instructions.h"

#include <string>

#include "game/structures/brick.h"
#include "game/structures/structure_blueprint.h"

void InstructionsPart::Set(const Brick& brick, int count) {
  if (brickIcon) {
    brickIcon->sprite = brick.Icon();
    brickIcon->color = brick.Color();
  }
  if (countText) {
    countText->SetText(std::to_string(count) + "x");
    countText->SetEnabled(count > 0);
  }
  if (checkmark) checkmark->SetEnabled(count == 0);
}

void Instructions::OnCreate() { animator = GetComponent<engine::AnimationController>(); }

void Instructions::FoldOut() {
  if (animator) animator->SetTrigger("Open");
}

void Instructions::UpdateInstructions(const StructureBlueprint& blueprint) {
  std::vector<BrickCount> status = blueprint.GetStatus();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    if (i < status.size())
      parts[i]->Set(*status[i].brick, status[i].count);
    else
      parts[i]->sceneObject().SetActive(false);
  }
}
