#pragma once
// A resource's look and amount, for counters and flying icons: its picture and the saveable
// variable holding how much of it there is.

#include "engine/core/asset.h"
#include "engine/core/reflection.h"
#include "engine/render/sprite.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::Resources {

class ResourceData : public engine::Asset {
  ENGINE_TYPE_NAMED(ResourceData, "Stackyard.Resources.ResourceData", engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<ResourceData>& t) {
    t.Field("Sprite", &ResourceData::Sprite)
        .Field("CollectedAmount", &ResourceData::CollectedAmount);
  }
  engine::Ref<engine::Sprite> Sprite;
  engine::Ref<Save::SaveableRuntimeIntVariable> CollectedAmount;
};

}  // namespace Stackyard::Resources
