/*
 * Plays the KitDemo round through the touch input and counts what comes of it. Each tick the bot
 * looks up the stations afresh, lets an affordable unlock or a due excursion override the current
 * phase, then plays that phase by steering one finger on the joystick. The ordinary round runs
 * from mine to smelter, bars, ore, workshop, gems, gem shop and market, and back to the mine. The
 * watch counts unlocks and excursions on its own, and the bot measures its goals against those
 * counts, so the watch has to be attached and kept observing while the bot ticks.
 */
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

// Height is left out, so a station whose origin sits above or below the character can still be
// reached.
float Flat(Vector3 a, Vector3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

int Holding(InventoryManager& carrier, P::PickablePoolerSO* type) {
  // Both stacks count: an item that is carried but not shown must still be handed over.
  return static_cast<int>(carrier.visible().CountOf(type) + carrier.invisible().CountOf(type));
}

int Carried(InventoryManager& carrier) {
  return carrier.visible().count() + carrier.invisible().count();
}

namespace {

// The source collector that hands out `station`'s products.
P::PickableSourceCollector* PickupOf(engine::World& world,
                                     const P::PickableCollectorBase* station) {
  for (auto* s : world.FindAll<P::PickableSourceCollector>())
    if (s->_pickableCollectorBase.Get() == station) return s;
  return nullptr;
}

// The mine with the most to give (the second one once it is open).
P::PickableSourceSpawner* BestMine(engine::World& world) {
  // On equal counts the first one found stays, so the choice does not flip between two equally
  // full mines.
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
  // A second subscription would count each unlock twice. The flag is set even when no scene is
  // live yet, so call this after the scene with the unlockers has loaded; later ones get no
  // listener. The listener keeps a plain `this`, so the watch must stay at its address for as long
  // as they can fire.
  if (attached_) return;
  attached_ = true;
  for (engine::Scene* scene : world.liveScenes())
    for (auto& root : scene->roots())
      for (auto* unlocker : root->GetComponentsInChildren<Stackyard::Resources::Unlocker>(true))
        unlocker->_onUnlocked.AddListener(
            engine::Delegate<void()>::FromFunction([this] { ++unlocks_; }));
}

void KitDemoWatch::Observe(engine::World& world) {
  L::LevelGenerator* generator = ExcursionGenerator(world);
  const bool level = generator && generator->HasLevel();
  // An excursion is counted on the change from a level to none, so this has to run every frame to
  // see it. The character must be within HOME_RADIUS of the origin at that moment; if it is
  // farther off, the change is used up and coming home later adds nothing.
  if (hadLevel_ && !level) {
    auto* character = world.FindFirst<Stackyard::Input::ArcadeIdleMover>();
    if (character && Flat(character->transform().position(), {0, 0, 0}) <= HOME_RADIUS)
      ++excursions_;
  }
  hadLevel_ = level;
}

int KitDemoWatch::Money(engine::World& world) const {
  for (auto* v : world.content().FindAssets<Stackyard::Save::SaveableRuntimeIntVariable>())
    if (v->path() == MONEY_VARIABLE) return v->RuntimeValue();
  return 0;
}

void KitDemoWatch::Summary(engine::World& world, std::ostream& out) const {
  out << "money=" << Money(world) << " unlocks=" << unlocks_ << " excursions=" << excursions_
      << " frames=" << world.clock().frameCount << " time=" << std::fixed << std::setprecision(2)
      << world.clock().gameTime << "\n";
}

// ---- the bot
// --------------------------------------------------------------------------------------

void KitBot::Steer(engine::World& world, Vector3 direction, float strength) {
  float len = std::hypot(direction.x, direction.z);
  // Too short a direction cannot be normalised without blowing up the division, so it means stop.
  if (len < 1e-4f) return Lift(world);
  // The floor keeps a short remaining distance from fading to a push too weak to arrive: a
  // strength of 0.1 steers at 0.25 of the full deflection, and 3 at the whole of it.
  float deflection = std::clamp(strength, 0.25f, 1.0f) * FULL_DEFLECTION;
  // World x goes to screen x and world z to screen y.
  Vector2 offset{direction.x / len * deflection, direction.z / len * deflection};
  if (!steering_) {
    // The joystick's centre is where the finger lands: it goes down this frame, moves the next.
    Vector2 screen = world.input().screenSize();
    anchor_ = {screen.x * 0.5f, screen.y * 0.3f};
    world.input().QueueTouch(STEER_FINGER, anchor_, true);
    steering_ = true;
    // Nothing has been moved yet, so a Lift straight after this releases the finger at the anchor
    // itself.
    offset_ = {0, 0};
    return;
  }
  world.input().QueueTouch(STEER_FINGER, {anchor_.x + offset.x, anchor_.y + offset.y}, true);
  offset_ = offset;
}

void KitBot::Lift(engine::World& world) {
  // With the finger already up this does nothing, so callers may ask for it on every tick.
  // Otherwise the release goes to the last queued position, which avoids a final jerk of the
  // stick.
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
  // Beyond SLOW_RADIUS the push is full; at half that distance it is half, so the character does
  // not run past the target.
  Steer(world, target - from, d / SLOW_RADIUS);
  lastProgress_ = -1;  // the standing phase starts its patience once there
  return false;
}

void KitBot::Next(Phase phase) {
  // A switch made while playing a phase shows on the next tick, one made by ChoosePhase on the
  // same tick. The finger is not lifted here: it keeps its direction until the new phase steers or
  // stops.
  phase_ = phase;
  lastProgress_ = -1;
}

bool KitBot::StillProgressing(engine::World& world, int progress) {
  float now = static_cast<float>(world.clock().gameTime);
  // Any change restarts the clock, up or down, so falling stocks serve as well as rising ones. The
  // answer turns false once the same value has stood for PATIENCE seconds of game time.
  if (progress != lastProgress_) {
    lastProgress_ = progress;
    progressAt_ = now;
  }
  return now - progressAt_ < PATIENCE;
}

// What one tick of the round looks at: the character, what it carries and the stations.
struct KitBot::Stations {
  Stackyard::Input::ArcadeIdleMover* mover = nullptr;
  InventoryManager* carrier = nullptr;
  P::PickableCollectorStockpiler* smelter = nullptr;
  P::PickableCollectorMultipleCondition* workshop = nullptr;
  P::PickableSellerFloatingImage* gemShop = nullptr;
  P::PickableSellerFloatingText* market = nullptr;
  P::PickableSourceSpawner* mine = nullptr;
  // This and the two counts below are filled in only when complete() holds.
  Vector3 at;       // where the character stands
  int carried = 0;  // items it holds, shown or not
  int room = 0;     // free places on its visible stack

  // The mover needs no test of its own: the carrier is taken from it, so a carrier implies a
  // mover.
  bool complete() const { return carrier && smelter && workshop && gemShop && market && mine; }
};

// The pointers are plain ones, good for the current tick; looking them up again each time means a
// station that has gone is not touched later.
KitBot::Stations KitBot::FindStations(engine::World& world) {
  Stations s;
  s.mover = world.FindFirst<Stackyard::Input::ArcadeIdleMover>();
  s.carrier = s.mover ? s.mover->GetComponent<InventoryManager>() : nullptr;
  s.smelter = world.FindFirst<P::PickableCollectorStockpiler>();
  s.workshop = world.FindFirst<P::PickableCollectorMultipleCondition>();
  s.gemShop = world.FindFirst<P::PickableSellerFloatingImage>();
  s.market = world.FindFirst<P::PickableSellerFloatingText>();
  s.mine = BestMine(world);
  if (!s.complete()) return s;
  s.at = s.carrier->transform().position();
  s.carried = Carried(*s.carrier);
  // Room looks at the visible stack alone, while `carried` takes both: with a capacity of 10, 8
  // shown and 3 hidden, room is 2 and carried is 11.
  s.room = s.carrier->visible()._rowColumnHeight.GetCapacity() - s.carrier->visible().count();
  return s;
}

void KitBot::Tick(engine::World& world, const KitDemoWatch& watch) {
  // Success and failure are both final: after either, no more input is queued from here.
  if (finished_ || !failure_.empty()) return;
  if (GoalsMet(watch)) {
    // Without this the finger would stay down and the character would walk on after the bot has
    // finished.
    Lift(world);
    finished_ = true;
    goal_ = "done";
    return;
  }
  WatchWorkers(world);
  if (!failure_.empty()) return;
  const Stations s = FindStations(world);
  if (!s.complete()) {
    goal_ = "no KitDemo stations in the scene";
    return Lift(world);
  }
  ChoosePhase(world, watch, s);
  PlayPhase(world, s);
}

bool KitBot::GoalsMet(const KitDemoWatch& watch) const {
  if (untilUnlocks_ <= 0 && untilExcursions_ <= 0) return false;  // no goal: plays on
  // A goal of 0 is left out of the test: with 2 unlocks and 0 excursions asked for, the second
  // unlock is enough.
  const bool unlocksMet = untilUnlocks_ == 0 || watch.unlocks() >= untilUnlocks_;
  const bool excursionsMet = untilExcursions_ == 0 || watch.excursions() >= untilExcursions_;
  // An excursion under way is walked to its end first.
  return unlocksMet && excursionsMet && phase_ != Phase::Excursion;
}

void KitBot::ChoosePhase(engine::World& world, const KitDemoWatch& watch, const Stations& s) {
  // The unlocker comes first whenever the money covers what it still asks.
  auto* unlocker = world.FindFirst<Stackyard::Resources::Unlocker>();
  auto* spender = s.carrier->GetComponent<Stackyard::Resources::ResourceSpender>();
  if (unlocker && spender && unlocker->_neededResource && phase_ != Phase::Unlock &&
      phase_ != Phase::Excursion) {
    // Part payments count: an unlocker that asks 100 and has collected 60 is worth visiting with
    // 40.
    int due = unlocker->RequiredResource() - unlocker->CollectedResource();
    if (spender->GetRuntimeIntValue(unlocker->_neededResource.Get()) >= due) {
      Next(Phase::Unlock);
      // Remembered, because the search may give a different unlocker once this one is paid, and
      // the phase must end with the one it began for.
      unlocking_ = unlocker;
    }
  }

  // Once the first worker has gone round, an excursion (or as many as the goal asks).
  if (watch.unlocks() >= 1 && workerChecked() && excursions_ < std::max(1, untilExcursions_) &&
      phase_ != Phase::Unlock && phase_ != Phase::Excursion) {
    // An unlock chosen just above has already changed the phase, so it wins over a trip in the
    // same tick. With no excursion goal the limit is still one trip; a goal of 3 allows three.
    Next(Phase::Excursion);
    trip_ = Trip::ToEntrance;
    tripAt_ = -1;
  }
}

void KitBot::PlayPhase(engine::World& world, const Stations& s) {
  InventoryManager& carrier = *s.carrier;
  switch (phase_) {
    case Phase::Excursion:
      return Excursion(world, s.at);
    case Phase::Mine:
    case Phase::Ore:
      return Gather(world, s);
    case Phase::Smelt:
      goal_ = "smelter";
      // Leaves when the last ore is gone, with no patience limit: the bot stands at the smelter
      // for as long as it still holds some.
      if (Holding(carrier, s.mine->GetPool()) == 0) return Next(Phase::Bars);
      WalkTo(world, s.at, s.smelter->transform().position());
      return;
    case Phase::Bars:
      return CollectBars(world, s);
    case Phase::Craft:
      return Craft(world, s);
    case Phase::Gems:
      return CollectGems(world, s);
    case Phase::GemShop: {
      goal_ = "gem shop";
      // Only the workshop's product is counted here; whatever else is carried goes on to the
      // market.
      const int gems = Holding(carrier, s.workshop->GetPool());
      if (gems == 0) return Next(Phase::Market);
      return HandOver(world, s.at, s.gemShop->transform().position(), gems, Phase::Market);
    }
    case Phase::Market:
      goal_ = "market";
      if (s.carried == 0) return Next(Phase::Mine);
      return HandOver(world, s.at, s.market->transform().position(), s.carried, Phase::Mine);
    case Phase::Unlock: {
      goal_ = "unlock";
      // Paid in full, the unlocker switches itself off (and the next one may open).
      Stackyard::Resources::Unlocker* paying = unlocking_.Get();
      // The reference may have gone empty along with its object, so that is tested first. The
      // round then restarts at the mine, not at the phase the unlock interrupted.
      if (!paying || !paying->IsActiveAndEnabled()) return Next(Phase::Mine);
      WalkTo(world, s.at, paying->transform().position());
      return;
    }
  }
}

void KitBot::HandOver(engine::World& world, Vector3 at, Vector3 station, int held, Phase then) {
  // Progress is judged only while standing at the station. A count that stops changing ends the
  // visit, since a station may take just part of the load; the callers catch the case of nothing
  // left to give.
  if (!WalkTo(world, at, station)) return;
  if (!StillProgressing(world, -held)) Next(then);
}

void KitBot::Gather(engine::World& world, const Stations& s) {
  const bool forSmelter = phase_ == Phase::Mine;
  goal_ = forSmelter ? "mine" : "ore for the workshop";
  const Phase then = forSmelter ? Phase::Smelt : Phase::Craft;
  // For the workshop, ore to go with the bars: one for every two.
  const bool enough =
      s.room <= 0 || (!forSmelter && Holding(*s.carrier, s.mine->GetPool()) >=
                                         Holding(*s.carrier, s.smelter->GetPool()) / 2);
  // The halving is in whole numbers: 5 bars ask for 2 ore, while 1 bar or none asks for none, and
  // the bot goes straight on to the workshop.
  if (enough) return Next(then);
  if (!WalkTo(world, s.at, s.mine->transform().position())) return;
  // Empty-handed, the bot goes on waiting at the mine, as there is nothing to take to the next
  // station. With something in hand, a stalled pile is reason enough to leave.
  if (!StillProgressing(world, s.carried) && s.carried > 0) Next(then);
}

void KitBot::CollectBars(engine::World& world, const Stations& s) {
  goal_ = "bars";
  P::PickableSourceCollector* pickup = PickupOf(world, s.smelter);
  // With a full stack the ore phase passes straight on to the workshop, so nothing is lost by
  // going through it.
  if (!pickup || s.room <= 0) return Next(Phase::Ore);
  if (!WalkTo(world, s.at, pickup->transform().position())) return;
  // Either count above zero keeps the bot waiting for bars, though not past the patience limit
  // when none arrive.
  bool more = s.smelter->SpawnedCount() > 0 || s.smelter->UnmodifiedCount() > 0;
  if (!more || !StillProgressing(world, Holding(*s.carrier, s.smelter->GetPool())))
    Next(Phase::Ore);
}

void KitBot::Craft(engine::World& world, const Stations& s) {
  goal_ = "workshop";
  // The visit is worth it only if a single type is both missing there and in hand. If just bars
  // are missing and the bot holds just ore, it skips to the gems.
  bool useful = false;
  for (auto& pair : s.workshop->Ruleset->TypeCountPairs)
    if (s.workshop->MissingCount(pair.PickablePooler.Get()) > 0 &&
        Holding(*s.carrier, pair.PickablePooler.Get()) > 0)
      useful = true;
  if (!useful) return Next(Phase::Gems);
  HandOver(world, s.at, s.workshop->transform().position(), s.carried, Phase::Gems);
}

void KitBot::CollectGems(engine::World& world, const Stations& s) {
  goal_ = "gems";
  P::PickableSourceCollector* pickup = PickupOf(world, s.workshop);
  // A carrier still walking takes nothing; only a standing one that cannot take is full.
  const bool full = s.mover->IsInteractable() && !s.carrier->CanTakePickable(s.workshop->GetPool());
  // The last round's output may still be on its way: wait for it only if it is coming.
  if (!pickup || s.workshop->SpawnedCount() == 0 || full) return Next(Phase::GemShop);
  // No patience limit applies here: the checks above run again each tick and end the wait once the
  // output is gone or the carrier is full.
  WalkTo(world, s.at, pickup->transform().position());
}

}  // namespace bricktown
