#include "apps/bricktown/kit_bot.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "kit/input/arcade_idle_mover.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/levelgen/level_generator.h"
#include "kit/pickables/pickable_collector_multiple_condition.h"
#include "kit/pickables/pickable_collector_stockpiler.h"
#include "kit/pickables/pickable_seller_floating_image.h"
#include "kit/pickables/pickable_seller_floating_text.h"
#include "kit/pickables/pickable_source_collector.h"
#include "kit/pickables/pickable_source_spawner.h"
#include "kit/resources/resource_spender.h"
#include "kit/resources/unlocker.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace bricktown {

using engine::Vector2;
using engine::Vector3;
using Stackyard::Inventory::InventoryManager;
namespace P = Stackyard::Pickables;
namespace L = Stackyard::LevelGeneration;

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

int Holding(InventoryManager& carrier, P::PickablePoolerSO* type) {
  return static_cast<int>(carrier.visible().CountOf(type) + carrier.invisible().CountOf(type));
}

namespace {

// The source collector that hands out `station`'s products.
P::PickableSourceCollector* PickupOf(engine::World& world, const P::PickableCollectorBase* station) {
  for (auto* s : world.FindAll<P::PickableSourceCollector>())
    if (s->_pickableCollectorBase.Get() == station) return s;
  return nullptr;
}

// The mine with the most to give (the second one once it is open).
P::PickableSourceSpawner* BestMine(engine::World& world) {
  P::PickableSourceSpawner* best = nullptr;
  for (auto* m : world.FindAll<P::PickableSourceSpawner>())
    if (!best || m->SpawnedCount() > best->SpawnedCount()) best = m;
  return best;
}

}  // namespace

L::LevelGenerator* ExcursionGenerator(engine::World& world) {
  auto generators = world.content().FindAssets<L::LevelGenerator>();
  return generators.empty() ? nullptr : generators.front();
}

// ---- the watch ----------------------------------------------------------------------------------

void KitDemoWatch::Attach(engine::World& world) {
  if (attached_) return;
  attached_ = true;
  for (engine::Scene* scene : world.liveScenes())
    for (auto& root : scene->roots())
      for (auto* unlocker : root->GetComponentsInChildren<Stackyard::Resources::Unlocker>(true))
        unlocker->_onUnlocked.AddListener(engine::Delegate<void()>::FromFunction([this] { ++unlocks_; }));
}

void KitDemoWatch::Observe(engine::World& world) {
  L::LevelGenerator* generator = ExcursionGenerator(world);
  const bool level = generator && generator->HasLevel();
  if (hadLevel_ && !level) {
    auto* character = world.FindFirst<Stackyard::Input::ArcadeIdleMover>();
    if (character && Flat(character->transform().position(), {0, 0, 0}) <= HOME_RADIUS) ++excursions_;
  }
  hadLevel_ = level;
}

int KitDemoWatch::Money(engine::World& world) const {
  for (auto* v : world.content().FindAssets<Stackyard::Save::SaveableRuntimeIntVariable>())
    if (v->path() == MONEY_VARIABLE) return v->RuntimeValue();
  return 0;
}

void KitDemoWatch::Summary(engine::World& world, std::ostream& out) const {
  out << "money=" << Money(world) << " unlocks=" << unlocks_ << " excursions=" << excursions_ << " frames=" << world.clock().frameCount
      << " time=" << std::fixed << std::setprecision(2) << world.clock().gameTime << "\n";
}

// ---- the bot --------------------------------------------------------------------------------------

void KitBot::Steer(engine::World& world, Vector3 direction, float strength) {
  float len = std::hypot(direction.x, direction.z);
  if (len < 1e-4f) return Lift(world);
  float deflection = std::clamp(strength, 0.25f, 1.0f) * FULL_DEFLECTION;
  Vector2 offset{direction.x / len * deflection, direction.z / len * deflection};
  if (!steering_) {
    // The joystick's centre is where the finger lands: it goes down this frame, moves the next.
    Vector2 screen = world.input().screenSize();
    anchor_ = {screen.x * 0.5f, screen.y * 0.3f};
    world.input().QueueTouch(STEER_FINGER, anchor_, true);
    steering_ = true;
    offset_ = {0, 0};
    return;
  }
  world.input().QueueTouch(STEER_FINGER, {anchor_.x + offset.x, anchor_.y + offset.y}, true);
  offset_ = offset;
}

void KitBot::Lift(engine::World& world) {
  if (!steering_) return;
  world.input().QueueTouch(STEER_FINGER, {anchor_.x + offset_.x, anchor_.y + offset_.y}, false);
  steering_ = false;
}

bool KitBot::WalkTo(engine::World& world, Vector3 from, Vector3 target) {
  float d = Flat(from, target);
  if (d <= REACH) {
    Lift(world);
    return true;
  }
  Steer(world, target - from, d / SLOW_RADIUS);
  lastProgress_ = -1;  // the standing phase starts its patience once there
  return false;
}

void KitBot::Next(Phase phase) {
  phase_ = phase;
  lastProgress_ = -1;
}

bool KitBot::StillProgressing(engine::World& world, int progress) {
  float now = static_cast<float>(world.clock().gameTime);
  if (progress != lastProgress_) {
    lastProgress_ = progress;
    progressAt_ = now;
  }
  return now - progressAt_ < PATIENCE;
}

void KitBot::Tick(engine::World& world, const KitDemoWatch& watch) {
  if (finished_ || !failure_.empty()) return;
  const bool unlocksMet = untilUnlocks_ == 0 || watch.unlocks() >= untilUnlocks_;
  const bool excursionsMet = untilExcursions_ == 0 || watch.excursions() >= untilExcursions_;
  if ((untilUnlocks_ > 0 || untilExcursions_ > 0) && unlocksMet && excursionsMet && phase_ != Phase::Excursion) {
    Lift(world);
    finished_ = true;
    goal_ = "done";
    return;
  }
  WatchWorkers(world);
  if (!failure_.empty()) return;
  auto* mover = world.FindFirst<Stackyard::Input::ArcadeIdleMover>();
  InventoryManager* carrier = mover ? mover->GetComponent<InventoryManager>() : nullptr;
  auto* smelter = world.FindFirst<P::PickableCollectorStockpiler>();
  auto* workshop = world.FindFirst<P::PickableCollectorMultipleCondition>();
  auto* gemShop = world.FindFirst<P::PickableSellerFloatingImage>();
  auto* market = world.FindFirst<P::PickableSellerFloatingText>();
  P::PickableSourceSpawner* mine = BestMine(world);
  if (!carrier || !smelter || !workshop || !gemShop || !market || !mine) {
    goal_ = "no KitDemo stations in the scene";
    return Lift(world);
  }
  P::PickablePoolerSO* ore = mine->GetPool();
  P::PickablePoolerSO* bar = smelter->GetPool();
  P::PickablePoolerSO* gem = workshop->GetPool();
  const Vector3 at = carrier->transform().position();
  const int carried = carrier->visible().count() + carrier->invisible().count();
  const int room = carrier->visible()._rowColumnHeight.GetCapacity() - carrier->visible().count();

  // The unlocker comes first whenever the money covers what it still asks.
  auto* unlocker = world.FindFirst<Stackyard::Resources::Unlocker>();
  auto* spender = carrier->GetComponent<Stackyard::Resources::ResourceSpender>();
  if (unlocker && spender && unlocker->_neededResource && phase_ != Phase::Unlock && phase_ != Phase::Excursion) {
    int due = unlocker->RequiredResource() - unlocker->CollectedResource();
    if (spender->GetRuntimeIntValue(unlocker->_neededResource.Get()) >= due) {
      Next(Phase::Unlock);
      unlocking_ = unlocker;
    }
  }

  // Once the first worker has gone round, an excursion (or as many as the goal asks).
  if (watch.unlocks() >= 1 && workerChecked() && excursions_ < std::max(1, untilExcursions_) &&
      phase_ != Phase::Unlock && phase_ != Phase::Excursion) {
    Next(Phase::Excursion);
    trip_ = Trip::ToEntrance;
    tripAt_ = -1;
  }

  switch (phase_) {
    case Phase::Excursion:
      return Excursion(world, at);
    case Phase::Mine:
    case Phase::Ore: {
      goal_ = phase_ == Phase::Mine ? "mine" : "ore for the workshop";
      bool enough = phase_ == Phase::Mine ? room <= 0 : (room <= 0 || Holding(*carrier, ore) >= Holding(*carrier, bar) / 2);
      if (enough) return Next(phase_ == Phase::Mine ? Phase::Smelt : Phase::Craft);
      if (!WalkTo(world, at, mine->transform().position())) return;
      if (!StillProgressing(world, carried) && carried > 0)
        return Next(phase_ == Phase::Mine ? Phase::Smelt : Phase::Craft);
      return;
    }
    case Phase::Smelt:
      goal_ = "smelter";
      if (Holding(*carrier, ore) == 0) return Next(Phase::Bars);
      WalkTo(world, at, smelter->transform().position());
      return;
    case Phase::Bars: {
      goal_ = "bars";
      P::PickableSourceCollector* pickup = PickupOf(world, smelter);
      if (!pickup || room <= 0) return Next(Phase::Ore);
      if (!WalkTo(world, at, pickup->transform().position())) return;
      bool more = smelter->SpawnedCount() > 0 || smelter->UnmodifiedCount() > 0;
      if (!more || !StillProgressing(world, Holding(*carrier, bar))) Next(Phase::Ore);
      return;
    }
    case Phase::Craft: {
      goal_ = "workshop";
      bool useful = false;
      for (auto& pair : workshop->Ruleset->TypeCountPairs)
        if (workshop->MissingCount(pair.PickablePooler.Get()) > 0 && Holding(*carrier, pair.PickablePooler.Get()) > 0)
          useful = true;
      if (!useful) return Next(Phase::Gems);
      if (!WalkTo(world, at, workshop->transform().position())) return;
      if (!StillProgressing(world, -carried)) Next(Phase::Gems);
      return;
    }
    case Phase::Gems: {
      goal_ = "gems";
      P::PickableSourceCollector* pickup = PickupOf(world, workshop);
      // A carrier still walking takes nothing; only a standing one that cannot take is full.
      const bool full = mover->IsInteractable() && !carrier->CanTakePickable(gem);
      if (!pickup || workshop->SpawnedCount() == 0 || full) {
        // The last round's output may still be on its way: wait for it only if it is coming.
        return Next(Phase::GemShop);
      }
      WalkTo(world, at, pickup->transform().position());
      return;
    }
    case Phase::GemShop:
      goal_ = "gem shop";
      if (Holding(*carrier, gem) == 0) return Next(Phase::Market);
      if (!WalkTo(world, at, gemShop->transform().position())) return;
      if (!StillProgressing(world, -Holding(*carrier, gem))) Next(Phase::Market);
      return;
    case Phase::Market:
      goal_ = "market";
      if (carried == 0) return Next(Phase::Mine);
      if (!WalkTo(world, at, market->transform().position())) return;
      if (!StillProgressing(world, -carried)) Next(Phase::Mine);
      return;
    case Phase::Unlock: {
      goal_ = "unlock";
      // Paid in full, the unlocker switches itself off (and the next one may open).
      Stackyard::Resources::Unlocker* paying = unlocking_.Get();
      if (!paying || !paying->IsActiveAndEnabled()) return Next(Phase::Mine);
      WalkTo(world, at, paying->transform().position());
      return;
    }
  }
}

}  // namespace bricktown
