/*
 * Pays out of a carrier's resources and animates some of the payments. OnCreate turns the
 * serialized list into a map from pool to variable, which every lookup then reads, so later edits
 * to the list have no effect until it runs again. Spend resolves the variable first, then lets
 * ShowToken decide on a visual, and changes the balance last.
 */
#include "kit/resources/resource_spender.h"

#include <algorithm>

#include "engine/core/log.h"
#include "kit/helpers/arcade_idle_helper.h"

namespace Stackyard::Resources {

void ResourceSpender::Describe(engine::TypeBuilder<ResourceSpender>& t) {
  t.Field("_resourceSpenderDatas", &ResourceSpender::_resourceSpenderDatas)
      .Field("_visualFeedbackSpawnRate", &ResourceSpender::_visualFeedbackSpawnRate)
      .Range(1, VISUAL_FEEDBACK_SPAWN_RATE_MAX)
      .Field("_jumpHeight", &ResourceSpender::_jumpHeight)
      .Field("_jumpDuration", &ResourceSpender::_jumpDuration)
      .OnLoaded(&ResourceSpender::ClampRanges);
}

// Out-of-range values are pulled to the nearest bound: a height of 12 becomes 10.
void ResourceSpender::ClampRanges() {
  _jumpHeight = std::clamp(_jumpHeight, 0.0f, 10.0f);
  _jumpDuration = std::clamp(_jumpDuration, 0.0f, 3.0f);
}

void ResourceSpender::OnCreate() {
  _spendableResources.clear();
  for (auto& d : _resourceSpenderDatas) {
    if (!d.SpendingResourcePool) continue;
    // emplace keeps an existing entry, so a duplicate changes nothing. An entry without a variable
    // is still stored: CanSpend accepts it, while VariableOf reports it.
    if (!_spendableResources.emplace(d.SpendingResourcePool.Get(), d.ResourceVariable).second)
      engine::Log::Error("ResourceSpender on \"" + sceneObject().name() + "\": the resource " +
                         d.SpendingResourcePool->name() +
                         " is listed twice; the first entry is used");
  }
}

Save::SaveableRuntimeIntVariable* ResourceSpender::VariableOf(
    Pickables::PickableResourcePoolerSO* p, const char* what) const {
  auto it = _spendableResources.find(p);
  if (it != _spendableResources.end() && it->second) return it->second.Get();
  engine::Log::Error("ResourceSpender on \"" + sceneObject().name() + "\" cannot " + what + " " +
                     (p ? p->name() : std::string("no resource")) +
                     ": it is not among its _resourceSpenderDatas (or has no variable)");
  return nullptr;
}

int ResourceSpender::GetRuntimeIntValue(Pickables::PickableResourcePoolerSO* p) const {
  auto* v = VariableOf(p, "read");
  return v ? v->RuntimeValue() : 0;
}

// Unlocker::SpendMoney can call this on every tween update, where VariableOf would log each miss.
Save::SaveableRuntimeIntVariable* ResourceSpender::VariableFor(
    Pickables::PickableResourcePoolerSO* p) const {
  auto it = _spendableResources.find(p);
  return it == _spendableResources.end() ? nullptr : it->second.Get();
}

void ResourceSpender::Spend(Pickables::PickableResourcePoolerSO* p, int amount,
                            const engine::Transform* target) {
  auto* v = VariableOf(p, "spend");
  if (!v) return;
  // p is not null here: OnCreate stores no null pool, so VariableOf would have returned nothing.
  if (amount != 0) ShowToken(*p, target);
  v->Add(-amount);
}

void ResourceSpender::ShowToken(Pickables::PickableResourcePoolerSO& p,
                                const engine::Transform* target) {
  // One counter serves all resources. With a rate of 38 the threshold is 3: two calls return, the
  // third goes on.
  if (++_spawnCount < VISUAL_FEEDBACK_SPAWN_RATE_MAX - _visualFeedbackSpawnRate + 1) return;
  _spawnCount = 0;
  // The counter is already reset, so a missing target uses up this turn.
  if (!target) return;
  Pickables::PickableResource* token = p.TakeFromPool();
  if (!token) return;
  token->transform().SetPosition(transform().position());
  // The landing callback runs after this call's pointers are gone, so it holds Refs and tests
  // both.
  engine::Ref<Pickables::PickableResourcePoolerSO> pool = &p;
  engine::Ref<Pickables::PickableResource> flying = token;
  Helpers::ArcadeIdleHelper::Jump(token->transform(), *target, _jumpHeight, 1, _jumpDuration,
                                  [pool, flying] {
                                    if (pool && flying) pool->PutBackToPool(flying.Get());
                                  });
}

}  // namespace Stackyard::Resources
