/*
 * Measures the authored bricks in the structure's own space and places the site's parts around the
 * resulting box. OnCreate does this once, and it has to run while the authored bricks still exist,
 * because a buildable structure destroys them in its Start. Without bricks the box is empty at the
 * origin, so the parts gather around the structure's origin.
 */
#include "game/structures/building_site.h"

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/structures/brick.h"
#include "game/structures/structure_blueprint.h"

void BuildingSite::Describe(engine::TypeBuilder<BuildingSite>& t) {
  t.Field("select", &BuildingSite::select)
      .Field("board", &BuildingSite::board)
      .Field("tag", &BuildingSite::tag)
      .Field("burst", &BuildingSite::burst)
      .Field("selectGap", &BuildingSite::selectGap)
      .Field("selectDepth", &BuildingSite::selectDepth)
      .Field("selectMargin", &BuildingSite::selectMargin)
      .Field("boardGap", &BuildingSite::boardGap)
      .Field("partsHeight", &BuildingSite::partsHeight)
      .Field("tagShift", &BuildingSite::tagShift);
}

engine::Bounds BuildingSite::MeasureBricks() const {
  engine::Bounds box;
  bool any = false;
  const engine::Transform& own = transform();
  for (Brick* b : GetComponentsInChildren<Brick>()) {
    // Bricks below a blueprint are slot markers, not part of the authored layout.
    if (b->GetComponentInParent<StructureBlueprint>(true)) continue;
    engine::Vector3 centre = own.InverseTransformPoint(b->transform().position());
    engine::Vector3 size;
    if (auto* filter = b->GetComponentInChildren<engine::MeshFilter>(true))
      if (engine::Mesh* mesh = filter->sharedMesh()) {
        centre = own.InverseTransformPoint(b->transform().TransformPoint(mesh->bounds().center));
        size = mesh->bounds().extents * 2;
      }
    engine::Bounds one(centre, size);
    // The first box replaces the default one, which would otherwise pull the origin in: a single
    // brick from x 4 to 5 would measure as 0 to 5.
    if (!any) box = one;
    box.Encapsulate(one);
    any = true;
  }
  return box;
}

void BuildingSite::OnCreate() {
  engine::Bounds box = MeasureBricks();
  engine::Vector3 min = box.center - box.extents, max = box.center + box.extents;
  if (engine::Transform* s = select.Get()) {
    // Half the depth is subtracted because the position is the area's centre. With the front at z
    // = -2 and the defaults, the centre lands at -3.85 and the near edge at -3.05.
    s->SetLocalPosition({box.center.x, s->localPosition().y, min.z - selectGap - selectDepth / 2});
    s->SetLocalScale({max.x - min.x + 2 * selectMargin, s->localScale().y, selectDepth});
  }
  if (engine::Transform* b = board.Get())
    b->SetLocalPosition({max.x + boardGap, partsHeight, box.center.z});
  if (engine::Transform* b = burst.Get()) b->SetLocalPosition({box.center.x, max.y, box.center.z});
  if (engine::Transform* t = tag.Get())
    t->SetLocalPosition({box.center.x + tagShift, partsHeight, box.center.z});
}
