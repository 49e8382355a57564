/*
 * Finds the count variable of a pickable type through a map built from the pair list. Loading and
 * Setup both rebuild that map, and AddScore goes through VariableOf.
 */
#include "kit/resources/pickable_resource_manager.h"

namespace Stackyard::Resources {

void PickableResourceManager::BuildLookup() {
  _lookup.clear();
  for (size_t i = 0; i < _poolIntVariablePair.size(); ++i) {
    auto& pair = _poolIntVariablePair[i];
    // Pairs without a pool are skipped, so a null key never enters the map and VariableOf(nullptr)
    // gives none.
    if (!pair.Pool) continue;
    // emplace refuses a key that is already there, which is how a duplicate shows.
    if (!_lookup.emplace(pair.Pool.Get(), pair.CollectedAmountVariable).second)
      throw engine::ContentError(
          (path().empty() ? name() : path()) + ": _poolIntVariablePair[" + std::to_string(i) +
          "]: the type " + pair.Pool->name() +
          " is listed twice; each type has one variable, remove one of the pairs");
  }
}

void PickableResourceManager::Setup(std::vector<PoolIntVariablePair> pairs) {
  _poolIntVariablePair = std::move(pairs);
  BuildLookup();
}

Save::SaveableRuntimeIntVariable* PickableResourceManager::VariableOf(
    Pickables::PickablePoolerSO* pool) const {
  auto it = _lookup.find(pool);
  return it == _lookup.end() ? nullptr : it->second.Get();
}

void PickableResourceManager::AddScore(Pickables::PickablePoolerSO* pool, int score) {
  if (auto* v = VariableOf(pool)) v->Add(score);
}

}  // namespace Stackyard::Resources
