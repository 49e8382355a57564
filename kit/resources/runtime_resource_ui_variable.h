#pragma once
// The live on-screen counter of a resource, shared as an asset so that flying icons, made by
// pools that know no scene, can find it. A ResourceUI registers itself while enabled; the value
// starts as `_initialValue` (normally none) whenever the asset is loaded.

#include "engine/core/asset.h"
#include "engine/core/reflection.h"
#include "kit/resources/resource_ui.h"

namespace Stackyard::Resources {

class RuntimeResourceUIVariable : public engine::Asset {
  ENGINE_TYPE_NAMED(RuntimeResourceUIVariable, "Stackyard.Resources.RuntimeResourceUIVariable",
                    engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<RuntimeResourceUIVariable>& t) {
    t.Field("_initialValue", &RuntimeResourceUIVariable::_initialValue);
  }
  ResourceUI* RuntimeValue() const { return runtimeValue_.Get(); }
  void SetRuntimeValue(ResourceUI* value) { runtimeValue_ = value; }
  void ResetState() { runtimeValue_ = _initialValue; }

  engine::Ref<ResourceUI> _initialValue;

 protected:
  void OnEnable() override { ResetState(); }

 private:
  engine::Ref<ResourceUI> runtimeValue_;
};

}  // namespace Stackyard::Resources
