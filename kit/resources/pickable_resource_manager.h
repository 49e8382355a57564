#pragma once
// Carried counts: one saveable variable per pickable type, kept equal to what a carrier holds by
// its ResourceController. The table is read from `_poolIntVariablePair` when the asset is
// loaded; a type listed twice is a load error.
//
//   {"asset": "Stackyard.Resources.PickableResourceManager", "_poolIntVariablePair": [
//      {"Pool": "kit/pools/ore.asset.json", "CollectedAmountVariable": "kit/vars/ore.asset.json"}]}

#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "kit/pickables/pickable_poolers.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::Resources {

struct PoolIntVariablePair {
  engine::Ref<Pickables::PickablePoolerSO> Pool;
  engine::Ref<Save::SaveableRuntimeIntVariable> CollectedAmountVariable;
  static void Describe(engine::StructBuilder<PoolIntVariablePair>& s) {
    s.Field("Pool", &PoolIntVariablePair::Pool)
        .Field("CollectedAmountVariable", &PoolIntVariablePair::CollectedAmountVariable);
  }
};

class PickableResourceManager : public engine::Asset {
  ENGINE_TYPE_NAMED(PickableResourceManager, "Stackyard.Resources.PickableResourceManager",
                    engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<PickableResourceManager>& t) {
    t.Field("_poolIntVariablePair", &PickableResourceManager::_poolIntVariablePair);
  }

  // Adds `score` to the type's variable (its change event fires); a type not in the table is
  // left alone.
  void AddScore(Pickables::PickablePoolerSO* pool, int score);
  // The type's variable, or none.
  Save::SaveableRuntimeIntVariable* VariableOf(Pickables::PickablePoolerSO* pool) const;

  // For tables built in code: replaces the pairs and rebuilds the look-up.
  void Setup(std::vector<PoolIntVariablePair> pairs);

 protected:
  void OnEnable() override { BuildLookup(); }

 private:
  void BuildLookup();
  std::vector<PoolIntVariablePair> _poolIntVariablePair;
  std::unordered_map<const Pickables::PickablePoolerSO*,
                     engine::Ref<Save::SaveableRuntimeIntVariable>>
      _lookup;
};

}  // namespace Stackyard::Resources
