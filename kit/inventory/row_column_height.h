#pragma once
// The grid that carried stacks, piles and station stock are laid out in: slots fill a row
// (along the pivot's right axis) first, then the rows of a layer (along its forward axis), then
// the next layer up. HeightCount bounds the capacity only; it plays no part in a position.
// Loaded from content, each count is 1 to MAX_COUNT (a grid of 0 columns has no slot); a count
// outside is refused, naming the field and the range.

#include "engine/core/reflection.h"

namespace Stackyard::Inventory {

struct RowColumnHeight {
  static constexpr int MAX_COUNT = 30;
  int RowCount = 1;           // 1 to MAX_COUNT
  int ColumnCount = 1;        // 1 to MAX_COUNT
  int HeightCount = 1;        // 1 to MAX_COUNT
  float HeightOffset = 0;     // between two layers
  float RowColumnOffset = 0;  // between two slots of a row, and between two rows

  int GetCapacity() const { return RowCount * ColumnCount * HeightCount; }

  static void Describe(engine::StructBuilder<RowColumnHeight>& s) {
    s.Field("RowCount", &RowColumnHeight::RowCount)
        .Range(1, MAX_COUNT)
        .Field("ColumnCount", &RowColumnHeight::ColumnCount)
        .Range(1, MAX_COUNT)
        .Field("HeightCount", &RowColumnHeight::HeightCount)
        .Range(1, MAX_COUNT)
        .Field("HeightOffset", &RowColumnHeight::HeightOffset)
        .Field("RowColumnOffset", &RowColumnHeight::RowColumnOffset);
  }
};

}  // namespace Stackyard::Inventory
