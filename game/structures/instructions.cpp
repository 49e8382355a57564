/*
 * Shows a blueprint's status on the board's rows. UpdateInstructions fetches one entry per brick
 * type, lets AddRows copy rows when there are too few, then fills or hides each row by index. It
 * can be called again after every change, since Set rewrites a row completely.
 */
#include "game/structures/instructions.h"

#include <cmath>
#include <string>

#include "engine/core/world.h"

#include "game/structures/brick.h"
#include "game/structures/structure_blueprint.h"

void InstructionsPart::Set(const Brick& brick, int count) {
  if (brickIcon) {
    brickIcon->sprite = brick.Icon();
    brickIcon->color = brick.Color();
  }
  if (countText) {
    countText->SetText(std::to_string(count) + "x");
    // At 0 the text is hidden and the check mark below takes its place.
    countText->SetEnabled(count > 0);
  }
  if (checkmark) checkmark->SetEnabled(count == 0);
}

void Instructions::OnCreate() {
  animator_ = GetComponent<engine::AnimationController>();
}

void Instructions::FoldOut() {
  if (animator_) animator_->SetTrigger("Open");
}

void Instructions::AddRows(size_t wanted) {
  std::erase_if(parts, [](const engine::Ref<InstructionsPart>& p) { return !p; });
  if (parts.empty()) return;  // nothing to copy: the content check reports such a board
  engine::Vector3 step{0, -ROW_SPACING, 0};
  // Copies continue the authored spacing: rows at y 0.4 and -0.1 give a step of -0.5.
  if (parts.size() >= 2)
    step = parts.back()->transform().localPosition() -
           parts[parts.size() - 2]->transform().localPosition();
  size_t added = 0;
  while (parts.size() < wanted) {
    // Each copy becomes the last row and so the base of the next, which is why one step per row is
    // enough. The copied icon and count are overwritten by Set afterwards.
    engine::SceneObject& last = parts.back()->sceneObject();
    engine::SceneObject* row = engine::Instantiate(last, last.parent());
    row->transform().SetLocalPosition(last.transform().localPosition() + step);
    parts.push_back(row->GetComponent<InstructionsPart>());
    ++added;
  }
  if (engine::Transform* back = background.Get(); back && added > 0) {
    // Stretched by the rows' height, its top staying where it was.
    float grow = std::abs(step.y) * static_cast<float>(added);
    engine::Vector3 scale = back->localScale();
    // Scale is treated as height and the position as the centre: two rows at 0.5 add 1.0 to the
    // scale and move the centre down by 0.5, so the top edge stays put.
    back->SetLocalScale({scale.x, scale.y + grow, scale.z});
    back->SetLocalPosition(back->localPosition() - engine::Vector3{0, grow * 0.5f, 0});
  }
}

void Instructions::UpdateInstructions(const StructureBlueprint& blueprint) {
  std::vector<BrickCount> status = blueprint.GetStatus();
  if (status.size() > parts.size()) AddRows(status.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    if (i < status.size())
      parts[i]->Set(*status[i].brick, status[i].count);
    else
      parts[i]->sceneObject().SetActive(false);
  }
}
