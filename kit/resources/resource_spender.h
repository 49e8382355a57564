#pragma once
// On a carrier: the resources it can spend, each named by the pool of its tokens, and the
// spending itself. Spend takes an amount off the resource's variable at once and now and then
// shows a token jumping from the carrier to where the amount goes (every spending step with
// `_visualFeedbackSpawnRate` 40, every second with 39, …, every 40th with 1), so a fast payment
// does not flood the screen.

#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "kit/pickables/pickable_poolers.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::Resources {

struct ResourceSpenderData {
  engine::Ref<Pickables::PickableResourcePoolerSO> SpendingResourcePool;
  engine::Ref<Save::SaveableRuntimeIntVariable> ResourceVariable;
  static void Describe(engine::StructBuilder<ResourceSpenderData>& s) {
    s.Field("SpendingResourcePool", &ResourceSpenderData::SpendingResourcePool)
        .Field("ResourceVariable", &ResourceSpenderData::ResourceVariable);
  }
};

class ResourceSpender : public engine::Behaviour {
  ENGINE_TYPE_NAMED(ResourceSpender, "Stackyard.Resources.ResourceSpender", engine::Behaviour)
 public:
  static constexpr int VISUAL_FEEDBACK_SPAWN_RATE_MAX = 40;
  static void Describe(engine::TypeBuilder<ResourceSpender>& t);

  // Takes `amount` off the resource (its change event fires, also for 0). For a non-zero amount,
  // every few steps a token of the resource's pool jumps from here to `moneyTargetPoint`'s world
  // position and goes back to the pool on landing. A resource this carrier cannot spend is an
  // error line, and nothing changes. The change event is the last thing the call does, so its
  // listeners may do anything, free this carrier included.
  void Spend(Pickables::PickableResourcePoolerSO* pickableResource, int amount,
             const engine::Transform* moneyTargetPoint);
  // The resource's current value; 0 (with an error line) for one this carrier cannot spend.
  int GetRuntimeIntValue(Pickables::PickableResourcePoolerSO* pickableResource) const;
  bool CanSpend(Pickables::PickableResourcePoolerSO* pickableResource) const {
    return _spendableResources.contains(pickableResource);
  }
  // The variable the resource is spent from; none (silently) for one this carrier cannot spend.
  Save::SaveableRuntimeIntVariable* VariableFor(
      Pickables::PickableResourcePoolerSO* pickableResource) const;

  std::vector<ResourceSpenderData> _resourceSpenderDatas;
  int _visualFeedbackSpawnRate = VISUAL_FEEDBACK_SPAWN_RATE_MAX;  // 1 to 40, refused outside
  float _jumpHeight = 1;                                          // 0 to 10
  float _jumpDuration = 0.4f;                                     // 0 to 3, seconds

 protected:
  void OnCreate() override;

 private:
  void ClampRanges();
  // Every few steps, a token jumping from the carrier to `target`.
  void ShowToken(Pickables::PickableResourcePoolerSO& p, const engine::Transform* target);
  Save::SaveableRuntimeIntVariable* VariableOf(Pickables::PickableResourcePoolerSO* p,
                                               const char* what) const;

  std::unordered_map<const Pickables::PickableResourcePoolerSO*,
                     engine::Ref<Save::SaveableRuntimeIntVariable>>
      _spendableResources;
  int _spawnCount = 0;
};

}  // namespace Stackyard::Resources
