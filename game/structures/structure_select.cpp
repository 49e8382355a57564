/*
 * Moves each corner marker out of the area and back in, so the area's own scale drops out of the
 * marker's world size.
 */
#include "game/structures/structure_select.h"

void StructureSelect::DeactivateCollider() {
  if (collider) collider->SetEnabled(false);
}

void StructureSelect::Start() {
  engine::SceneObject* area = &sceneObject();
  for (auto& corner : corners) {
    if (!corner) continue;
    engine::SceneObject& marker = corner->sceneObject();
    engine::Vector3 scale = marker.transform().localScale();
    marker.SetParent(area->parent(), true);
    // The world-keeping move has rewritten the local scale. With an area scale of 2, an authored 1
    // became 2 here; it is set back to 1 and ends as 0.5 under the area.
    marker.transform().SetLocalScale(scale);
    marker.SetParent(area, true);
  }
}
