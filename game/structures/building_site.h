#pragma once
// Lays out a buildable structure's site around the bricks it is authored with, so one template
// serves every building: a level author gives the bricks (the layout) and the price, and the
// selection area, the instruction board and the price tag find their places by themselves.
//
// At creation, before the structure turns its bricks into a blueprint, it measures the bricks
// (their meshes' boxes, in the structure's space) and places, in that space:
//   - the selection area in front of the building (towards -z): `selectGap` from its front,
//     `selectDepth` deep and `selectMargin` wider than the building on each side;
//   - the instruction board `boardGap` to the right of the building, at `partsHeight`;
//   - the price tag over the building's middle moved `tagShift` along x (a tag whose origin,
//     where the paid coins fly in, is not its middle), at `partsHeight`;
//   - the completion burst on top of the building.
// A part left unset is left where it is.

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"

class BuildingSite : public engine::Behaviour {
  ENGINE_TYPE(BuildingSite, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<BuildingSite>& t);

  engine::Ref<engine::Transform> select;  // the selection area (scaled on x and z)
  engine::Ref<engine::Transform> board;
  engine::Ref<engine::Transform> tag;
  engine::Ref<engine::Transform> burst;
  float selectGap = 1.05f;
  float selectDepth = 1.6f;
  float selectMargin = 0.3f;
  float boardGap = 1.2f;
  float partsHeight = 1.3f;
  float tagShift = 0;

  // The box around the structure's bricks in its own space; empty at the origin without bricks.
  engine::Bounds MeasureBricks() const;

 protected:
  void OnCreate() override;
};
