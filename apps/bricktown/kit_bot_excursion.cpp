// The kit bot's watch over the hired workers and its excursions: planning a way along a level
// from the level's own objects and walking it to the far portal.
#include <algorithm>
#include <cmath>
#include <string>

#include "apps/bricktown/kit_bot.h"
#include "engine/physics/collider.h"
#include "kit/employees/employee_manager.h"
#include "kit/employees/employee_mover.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/inventory/inventory_manager.h"
#include "kit/levelgen/level_generation_trigger.h"
#include "kit/levelgen/level_generator.h"
#include "kit/levelgen/portal.h"
#include "kit/levelgen/tile.h"
#include "kit/pickables/pickable_source_spawner.h"

namespace bricktown {

using engine::Vector3;
using Stackyard::Inventory::InventoryManager;
namespace P = Stackyard::Pickables;
namespace L = Stackyard::LevelGeneration;

namespace {

// A box collider's extent on the ground, in world units.
struct Footprint {
  float x0, x1, z0, z1;
};
// Takes the world-space bounds of the box on x and z. For a box turned about the vertical axis
// they are wider than the box itself, so obstacles come out a little too large rather than too
// small.
Footprint FootprintOf(const engine::BoxCollider& box) {
  // The bounds start inside out, so the first corner replaces all four of them.
  Footprint f{1e30f, -1e30f, 1e30f, -1e30f};
  Vector3 c = box.center(), h = box.size() * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the sign on each axis: i = 5 gives +x, -y, +z. All eight
    // corners are needed because, once the box is rotated, any of them can be the outermost.
    Vector3 corner{c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y),
                   c.z + (i & 4 ? h.z : -h.z)};
    Vector3 w = box.transform().TransformPoint(corner);
    f = {std::min(f.x0, w.x), std::max(f.x1, w.x), std::min(f.z0, w.z), std::max(f.z1, w.z)};
  }
  return f;
}

}  // namespace

// ---- the workers and the excursion
// ----------------------------------------------------------------

void KitBot::Fail(engine::World& world, std::string why) {
  // Failing only lifts the finger and records the reason; it does not leave the calling method, so
  // a caller with more steps to go returns at once.
  Lift(world);
  failure_ = std::move(why);
  goal_ = "failed";
}

// Steers at full strength until the target is within PASS_REACH and leaves the finger down on
// arrival, so the next waypoint takes over without a halt.
bool KitBot::Pass(engine::World& world, Vector3 from, Vector3 target) {
  if (Flat(from, target) <= PASS_REACH) return true;
  Steer(world, target - from, 1);
  return false;
}

// Called again and again, it latches three facts about the first active employee; once all three
// hold, it returns at once and never looks at the staff again.
void KitBot::WatchWorkers(engine::World& world) {
  if (workerChecked()) return;
  auto* staff = world.FindFirst<Stackyard::Employees::EmployeeManager>();
  if (!staff || staff->activeEmployees().empty()) return;
  const float now = static_cast<float>(world.clock().gameTime);
  // The hire time is the game time of the first look that finds an active employee; a negative
  // value means none has been seen yet.
  if (workerHiredAt_ < 0) workerHiredAt_ = now;
  Stackyard::Employees::EmployeeMover* worker = staff->activeEmployees().front().Get();
  if (!worker) return Fail(world, "the first worker is gone");
  const Vector3 p = worker->transform().position();
  // Standing (interactable) at a stop: it arrived there.
  if (worker->IsInteractable()) {
    // The unload stop counts only once the load stop has been reached, so a worker that starts out
    // beside its unload stop does not pass for one that made the round.
    workerLoad_ = workerLoad_ || Flat(p, worker->_loadPoint) < STOP_REACH;
    workerUnload_ = workerUnload_ || (workerLoad_ && Flat(p, worker->_unloadPoint) < STOP_REACH);
  }
  if (auto* carrier = worker->GetComponent<InventoryManager>(); carrier && Carried(*carrier) > 0)
    workerCarried_ = true;
  // A worker first seen at game time 100 fails the run on the first look after 140, and the
  // message tells which of the three facts is still open.
  if (!workerChecked() && now - workerHiredAt_ > WORKER_PATIENCE)
    Fail(world, std::string("the first worker did not go round within ") +
                    std::to_string(static_cast<int>(WORKER_PATIENCE)) +
                    " s of its hire: load stop " + (workerLoad_ ? "reached" : "not reached") +
                    ", unload stop " + (workerUnload_ ? "reached" : "not reached") + ", " +
                    (workerCarried_ ? "carried ore" : "carried nothing"));
}

namespace {

// What the route is planned from: the level's own objects.
struct LevelLayout {
  std::vector<Footprint> obstacles;
  std::vector<P::PickableSourceSpawner*> deposits;  // along +x
  L::Portal* far = nullptr;
  const L::Tile* first = nullptr;
  float zLo = -1e30f, zHi = 1e30f;  // the part of z every tile covers
};

// Only made objects with a Tile count. Box colliders on the tile object itself are taken as
// ground, those below its children as obstacles, so a collider moved from one to the other changes
// the route.
LevelLayout ReadLayout(L::LevelGenerator& generator) {
  LevelLayout level;
  for (const auto& made : generator.InstantiatedLevel()) {
    engine::SceneObject* o = made.Get();
    const L::Tile* tile = o ? o->GetComponent<L::Tile>() : nullptr;
    if (!tile) continue;
    if (!level.first) level.first = tile;
    for (auto* ground : o->GetComponents<engine::BoxCollider>()) {
      Footprint f = FootprintOf(*ground);
      // Narrows the range to what all grounds share: tiles over z -4..4 and -3..5 leave -3..4.
      // Grounds that share nothing give zLo > zHi, which PlanRoute refuses.
      level.zLo = std::max(level.zLo, f.z0);
      level.zHi = std::min(level.zHi, f.z1);
    }
    for (const auto& child : o->children()) {
      for (auto* box : child->GetComponentsInChildren<engine::BoxCollider>())
        if (!box->isTrigger()) level.obstacles.push_back(FootprintOf(*box));
      for (auto* d : child->GetComponentsInChildren<P::PickableSourceSpawner>())
        level.deposits.push_back(d);
      if (auto* portal = child->GetComponent<L::Portal>(); portal && portal->ShouldTeleport())
        level.far = portal;
    }
  }
  // PlanRoute goes through the deposits with one index that only moves forward, so they must be in
  // order of x.
  std::sort(level.deposits.begin(), level.deposits.end(), [](auto* a, auto* b) {
    return a->transform().position().x < b->transform().position().x;
  });
  return level;
}

// Obstacles passed as one, on one lane: those that overlap along x, with the clearance.
struct Cluster {
  float x0, x1;
  std::vector<std::pair<float, float>> blocked;  // z ranges, sorted
};

// Works on its own copy, as it sorts. With clearance 0.8, obstacles at x 2..3 and 4..5 become
// 1.2..3.8 and 3.2..5.8, which overlap and form one cluster 1.2..5.8; another at 8..9 starts at
// 7.2 and opens a new one.
std::vector<Cluster> ClusterObstacles(std::vector<Footprint> obstacles, float clearance) {
  std::sort(obstacles.begin(), obstacles.end(),
            [](const Footprint& a, const Footprint& b) { return a.x0 < b.x0; });
  std::vector<Cluster> clusters;
  for (const Footprint& f : obstacles) {
    if (clusters.empty() || f.x0 - clearance > clusters.back().x1)
      clusters.push_back({f.x0 - clearance, f.x1 + clearance, {}});
    // The larger end is kept because a long obstacle that began earlier can reach beyond one that
    // began later.
    clusters.back().x1 = std::max(clusters.back().x1, f.x1 + clearance);
    clusters.back().blocked.push_back({f.z0 - clearance, f.z1 + clearance});
  }
  // NearestFreeLane sweeps upwards in z once and needs the ranges ordered by their lower edge.
  for (Cluster& c : clusters) std::sort(c.blocked.begin(), c.blocked.end());
  return clusters;
}

// The lane past `c` nearest to `z`: a point of the free stretches of z between zLo and zHi;
// false when nothing is free.
bool NearestFreeLane(const Cluster& c, float z, float zLo, float zHi, float& lane) {
  // Here lo is the z up to which everything has been dealt with. With z 0.5, limits -3..3 and
  // -1..1 blocked, the stretch -3..-1 offers -1 at cost 1.5 and 1..3 offers 1 at cost 0.5, so the
  // lane is 1.
  float bestCost = 1e30f, lo = zLo;
  auto consider = [&](float a, float b) {
    // Drops slivers and also the inverted stretches that overlapping ranges produce; std::clamp
    // below requires a <= b.
    if (b - a < 0.05f) return;
    float candidate = std::clamp(z, a, b);
    if (std::abs(candidate - z) < bestCost) bestCost = std::abs(candidate - z), lane = candidate;
  };
  for (auto [b0, b1] : c.blocked) {
    consider(lo, std::min(b0, zHi));
    // A range lying inside an earlier one must not pull lo back into blocked ground.
    lo = std::max(lo, b1);
  }
  consider(lo, zHi);
  return bestCost < 1e30f;
}

}  // namespace

// Fills route_ in order of x: start tile, then deposits and cluster lanes as they come, then the
// far portal. The generator is used without a null check, so the caller must have made sure there
// is one, as Excursion does.
bool KitBot::PlanRoute(engine::World& world, Vector3 from) {
  LevelLayout level = ReadLayout(*ExcursionGenerator(world));
  if (!level.first || !level.far || !level.first->GetEndPoint() || level.zLo > level.zHi) {
    Fail(world, "the excursion level has no tiles or no far portal to walk to");
    return false;
  }
  const float margin = 0.6f;  // the character's radius and a little more, from the tiles' sides
  const float zLo = level.zLo + margin, zHi = level.zHi - margin;
  const std::vector<Cluster> clusters = ClusterObstacles(level.obstacles, CLEARANCE);

  route_.clear();
  // Holds the z of the latest waypoint that set a lane, so each following lane is chosen nearest
  // to where the character will be.
  float z = from.z;
  // Straight over the start tile first, clear of the back portal at its side.
  route_.push_back({{level.first->GetEndPoint()->position().x - 1, 0, z}, nullptr});
  size_t d = 0;
  // The deposits before `x`, each visited where it stands.
  auto depositsBefore = [&](float x) {
    for (; d < level.deposits.size() && level.deposits[d]->transform().position().x < x; ++d) {
      Vector3 at = level.deposits[d]->transform().position();
      bool insideCluster = false;
      for (const Cluster& c : clusters)
        insideCluster = insideCluster || (at.x >= c.x0 && at.x <= c.x1);
      // The index still moves on, so a skipped deposit is not offered again before a later
      // cluster.
      if (insideCluster) continue;  // next to an obstacle: not safely reached, left alone
      route_.push_back({at, level.deposits[d]});
      z = at.z;
    }
  };
  for (const Cluster& c : clusters) {
    depositsBefore(c.x0);
    float lane = 0;
    if (!NearestFreeLane(c, z, zLo, zHi, lane)) {
      Fail(world, "no way past the obstacles between x = " + std::to_string(c.x0) + " and " +
                      std::to_string(c.x1));
      return false;
    }
    // Two points at the same z, one at each end of the cluster, make the walk past it run straight
    // along x; moves to another z happen between clusters.
    route_.push_back({{c.x0, 0, lane}, nullptr});
    route_.push_back({{c.x1, 0, lane}, nullptr});
    z = lane;
  }
  depositsBefore(1e30f);
  route_.push_back({level.far->transform().position(), nullptr});
  return true;
}

void KitBot::Excursion(engine::World& world, Vector3 at) {
  L::LevelGenerator* generator = ExcursionGenerator(world);
  // Found once and kept, because later steps ask whether the entrance is hidden or shown again.
  if (!entrance_) entrance_ = world.FindFirst<L::LevelGenerationTrigger>();
  L::LevelGenerationTrigger* entrance = entrance_.Get();
  if (!generator || !entrance) return Fail(world, "the scene has no excursion entrance");
  auto* mover = world.FindFirst<Stackyard::Input::ArcadeIdleMover>();
  InventoryManager* carrier = mover ? mover->GetComponent<InventoryManager>() : nullptr;
  if (!carrier) return Fail(world, "the character is gone");

  // One trip step runs per call; a change of trip_ takes effect at the next call.
  switch (trip_) {
    case Trip::ToEntrance:
      return EnterLevel(world, at, *generator, *entrance);
    case Trip::Along:
      return WalkAlong(world, at, *generator, *mover, *carrier);
    case Trip::Home:
      return ComeHome(world, at, *generator, *entrance);
  }
}

void KitBot::EnterLevel(engine::World& world, Vector3 at, L::LevelGenerator& generator,
                        L::LevelGenerationTrigger& entrance) {
  goal_ = "excursion: entrance";
  // Looked at before the entrance itself, since a standing level means the walk in has succeeded.
  // The route is planned from where the character is now, and a failed plan leaves trip_
  // unchanged.
  if (generator.HasLevel()) {
    Lift(world);
    if (!PlanRoute(world, at)) return;
    trip_ = Trip::Along;
    // gemsBefore_ needs no value yet, as the first waypoint has no deposit. A time left in tripAt_
    // is cleared once that waypoint is passed, before the wait at the portal reads it.
    next_ = 0;
    lastProgress_ = -1;
    return;
  }
  if (!entrance.sceneObject().activeInHierarchy())
    return Fail(world, "the entrance is hidden, yet no level stands");
  if (!WalkTo(world, at, entrance.transform().position())) return;
  // Standing in the entrance: the level is built as the character enters.
  const float now = static_cast<float>(world.clock().gameTime);
  // A negative tripAt_ means the wait has not begun. One that begins at game time 50 fails on the
  // first tick after 51.
  if (tripAt_ < 0) tripAt_ = now;
  if (now - tripAt_ > 1) Fail(world, "walking into the entrance built no level");
}

void KitBot::WalkAlong(engine::World& world, Vector3 at, L::LevelGenerator& generator,
                       Stackyard::Input::ArcadeIdleMover& mover, InventoryManager& carrier) {
  // A vanished level is the sign that a portal was used; which one is settled in ComeHome by where
  // the character stands.
  if (!generator.HasLevel()) {
    trip_ = Trip::Home;
    return Lift(world);
  }
  if (at.y < -2) return Fail(world, "the character fell off the excursion level");
  if (next_ >= route_.size()) {
    // At the far portal's middle, the level still standing.
    Lift(world);
    const float now = static_cast<float>(world.clock().gameTime);
    if (tripAt_ < 0) tripAt_ = now;
    if (now - tripAt_ > 1) Fail(world, "the far portal did not take the character home");
    return;
  }
  if (!AtWaypoint(world, at, route_[next_], mover, carrier)) return;
  // Each waypoint starts with a fresh progress count and wait. For a deposit, the number held when
  // setting out is kept, so that AtWaypoint can tell whether the pile gave anything.
  ++next_;
  lastProgress_ = -1;
  tripAt_ = -1;
  if (next_ < route_.size())
    if (P::PickableSourceSpawner* nextDeposit = route_[next_].deposit.Get())
      gemsBefore_ = Holding(carrier, nextDeposit->GetPool());
}

bool KitBot::AtWaypoint(engine::World& world, Vector3 at, const Waypoint& w,
                        Stackyard::Input::ArcadeIdleMover& mover, InventoryManager& carrier) {
  P::PickableSourceSpawner* deposit = w.deposit.Get();
  if (!deposit) {
    goal_ = "excursion: tiles";
    return Pass(world, at, w.at);
  }
  goal_ = "excursion: gems";
  if (!WalkTo(world, at, w.at)) return false;
  const int held = Holding(carrier, deposit->GetPool());
  // A carrier that still moves takes nothing: only a standing one that cannot take is full.
  const bool full = mover.IsInteractable() && !carrier.CanTakePickable(deposit->GetPool());
  // An empty pile alone does not end the stop: with 3 held on setting out, it ends at once only
  // when more than 3 are held. Otherwise the wait lasts until the count has stood still for
  // PATIENCE seconds.
  return full || !StillProgressing(world, held) ||
         (deposit->SpawnedCount() == 0 && held > gemsBefore_);
}

void KitBot::ComeHome(engine::World& world, Vector3 at, L::LevelGenerator& generator,
                      L::LevelGenerationTrigger& entrance) {
  goal_ = "excursion: home";
  Lift(world);
  // The position is checked first, because the back portal removes the level too but leaves the
  // character where it stands.
  if (Flat(at, {0, 0, 0}) > KitDemoWatch::HOME_RADIUS)
    return Fail(
        world,
        "the level went away before the far portal: the character stands away from the origin");
  if (generator.HasLevel())
    return Fail(world, "back at the origin, the excursion level still stands");
  if (!entrance.sceneObject().activeInHierarchy())
    return Fail(world, "back at the origin, the entrance is still hidden");
  // Counted only after all three checks have passed. The trip state is then reset, so the next
  // excursion starts at the entrance.
  ++excursions_;
  trip_ = Trip::ToEntrance;
  tripAt_ = -1;
  // Sell what the deposits gave.
  return Next(Phase::GemShop);
}

}  // namespace bricktown
