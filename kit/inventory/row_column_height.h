#pragma once
// The grid that carried stacks, piles and station stock are laid out in: slots fill a row
// (along the pivot's right axis) first, then the rows of a layer (along its forward axis), then
// the next layer up. HeightCount bounds the capacity only; it plays no part in a position.

#include "engine/core/reflection.h"

namespace Stackyard::Inventory {

struct RowColumnHeight {
  int RowCount = 1;           // 1 to 30
  int ColumnCount = 1;        // 1 to 30
  int HeightCount = 1;        // 1 to 30
  float HeightOffset = 0;     // between two layers
  float RowColumnOffset = 0;  // between two slots of a row, and between two rows

  int GetCapacity() const { return RowCount * ColumnCount * HeightCount; }
  // Counts outside 1..30 are pulled into it when content loads (a grid of 0 columns has no slot).
  void Clamp();

  static void Describe(engine::StructBuilder<RowColumnHeight>& s) {
    s.Field("RowCount", &RowColumnHeight::RowCount)
        .Field("ColumnCount", &RowColumnHeight::ColumnCount)
        .Field("HeightCount", &RowColumnHeight::HeightCount)
        .Field("HeightOffset", &RowColumnHeight::HeightOffset)
        .Field("RowColumnOffset", &RowColumnHeight::RowColumnOffset);
  }
};

}  // namespace Stackyard::Inventory
