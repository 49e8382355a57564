#pragma once
// What a kind of pickable is and what it is worth: a shared data asset, one per kind.
//   {"asset": "Stackyard.Pickables.PickableData", "IsVisible": true, "SellValue": 5}
// A SellValue outside 0 to MAX_SELL_VALUE is refused when the asset loads: a sale never takes
// money away, and a sale's credit stays far from the 32-bit limit of the money it is added to.

#include "engine/core/asset.h"

namespace Stackyard::Pickables {

class PickableData : public engine::Asset {
  ENGINE_TYPE_NAMED(PickableData, "Stackyard.Pickables.PickableData", engine::Asset)
 public:
  static constexpr int MAX_SELL_VALUE = 1000000;

  static void Describe(engine::TypeBuilder<PickableData>& t) {
    t.Field("IsVisible", &PickableData::IsVisible)
        .Field("SellValue", &PickableData::SellValue)
        .Range(0, MAX_SELL_VALUE);
  }
  // true: carried in sight, stacked on the carrier; false: carried hidden and only counted.
  bool IsVisible = true;
  int SellValue = 0;  // what one sold pickable of this kind earns
};

}  // namespace Stackyard::Pickables
