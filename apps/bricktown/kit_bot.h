#pragma once
// The kit showcase ("KitDemo") in headless runs: what a run reports (money, unlocks, completed
// excursions), and a bot that plays the whole production chain. Part of the app, never of the
// kit or the game.
//
// Like the game's bot it reads the scene to choose where to go but acts only as a finger on the
// screen: a finger held at an anchor and moved by the wanted world direction (the kit's joystick
// maps screen right to world +x and screen up to world +z), lifted to stand still. Its round:
//   1. mine:      stand at a mine until the carrier is full or the pile gives nothing for a while
//   2. smelt:     stand in the smelter until it has taken every ore
//   3. bars:      stand at the smelter's pickup until the bars stop coming (enough carried)
//   4. ore:       back to a mine for ore, the recipe's second ingredient
//   5. craft:     stand in the workshop while it takes anything
//   6. gems:      stand at the workshop's pickup until its pile is empty
//   7. gem shop:  sell the gems (icons fly to the money counter)
//   8. market:    sell what is left (floating numbers)
//   9. unlock:    when the money covers what the open unlocker still asks, stand on it until paid
// and then the round starts again. A phase with nothing to do is skipped.
//
// After the first unlock (which hires a worker) the bot keeps an eye on the workers from game
// state: each must reach its load stop and its unload stop and carry something on the way; it
// fails the run when the first one has not done so within WORKER_PATIENCE seconds of its hire.
// Once the first worker has, it makes an excursion (one, or as many as --until-excursions asks,
// back to back):
//  10. excursion: walk into the entrance; when the level stands, plan a way along its tiles from
//      the level's own objects (round every obstacle on the free side nearest its lane, stopping
//      at each gem deposit until its pile is empty), walk it into the far portal and, back at the
//      origin, check that the level is gone and the entrance is shown again.
// Then it goes to the gem shop with what it found and the round goes on.

#include <string>
#include <vector>

#include <iosfwd>

#include "engine/core/world.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Stackyard::Resources {
class Unlocker;
}
namespace Stackyard::LevelGeneration {
class LevelGenerator;
class LevelGenerationTrigger;
}  // namespace Stackyard::LevelGeneration
namespace Stackyard::Pickables {
class PickableSourceSpawner;
class PickablePoolerSO;
}  // namespace Stackyard::Pickables
namespace Stackyard::Inventory {
class InventoryManager;
}
namespace Stackyard::Input {
class ArcadeIdleMover;
}

namespace bricktown {

// The excursion levels' builder of the loaded content, or none.
Stackyard::LevelGeneration::LevelGenerator* ExcursionGenerator(engine::World& world);

// The distance between two points on the ground (x and z only).
float Flat(engine::Vector3 a, engine::Vector3 b);
// How many items of `type` a carrier holds, shown on its stack or not.
int Holding(Stackyard::Inventory::InventoryManager& carrier,
            Stackyard::Pickables::PickablePoolerSO* type);
// How many items a carrier holds in all, shown on its stack or not.
int Carried(Stackyard::Inventory::InventoryManager& carrier);

// What a KitDemo run reports: unlock events seen in this run, the money variable, and the
// excursions completed (a level removed while the character stands at the origin, where only the
// far portal takes it; the back portal removes the level where the character stands).
class KitDemoWatch {
 public:
  static constexpr const char* MONEY_VARIABLE = "kit_demo/variables/money.asset.json";
  static constexpr float HOME_RADIUS = 1.5f;  // world units from the origin that count as home
  // Listens to every unlocker of the loaded scenes (inactive ones too). Call after the scene load.
  void Attach(engine::World& world);
  // Looks at the frame that just ran: call once per frame.
  void Observe(engine::World& world);
  int unlocks() const { return unlocks_; }
  int excursions() const { return excursions_; }
  int Money(engine::World& world) const;
  // "money=… unlocks=… excursions=… frames=… time=…", the line a KitDemo run prints.
  void Summary(engine::World& world, std::ostream& out) const;

 private:
  int unlocks_ = 0;
  int excursions_ = 0;
  bool attached_ = false;
  bool hadLevel_ = false;
};

class KitBot {
 public:
  static constexpr int STEER_FINGER = 1;
  static constexpr float FULL_DEFLECTION = 70;  // screen pixels: most of the joystick's range
  static constexpr float SLOW_RADIUS = 1.5f;    // world units from the goal where it slows down
  static constexpr float REACH = 0.45f;         // close enough to a station's centre
  static constexpr float PATIENCE = 2.5f;       // seconds without progress that end a phase
  static constexpr float WORKER_PATIENCE = 40;  // seconds a new worker has for its first round
  static constexpr float STOP_REACH = 0.5f;     // a worker this close to a stop stands at it
  static constexpr float CLEARANCE = 0.8f;      // kept from obstacles on an excursion level
  static constexpr float PASS_REACH = 0.6f;     // close enough to a waypoint walked through

  // Ends when both goals are met (0: no goal); with neither it plays on.
  explicit KitBot(int untilUnlocks = 0, int untilExcursions = 0)
      : untilUnlocks_(untilUnlocks), untilExcursions_(untilExcursions) {}

  // Looks at the frame that just ran and queues the touches for the next one.
  void Tick(engine::World& world, const KitDemoWatch& watch);
  bool finished() const { return finished_; }
  // Why the bot gave up: a check of game state that failed (a worker that never went round, a
  // level that did not appear or stayed). Empty while all is well; the run fails with it.
  const std::string& failure() const { return failure_; }
  const std::string& goal() const { return goal_; }
  // How far the first worker got: reached its load stop, its unload stop, carried something.
  bool workerChecked() const { return workerLoad_ && workerUnload_ && workerCarried_; }
  int excursions() const { return excursions_; }

 private:
  enum class Phase { Mine, Smelt, Bars, Ore, Craft, Gems, GemShop, Market, Unlock, Excursion };
  enum class Trip { ToEntrance, Along, Home };
  struct Waypoint {
    engine::Vector3 at;
    engine::Ref<Stackyard::Pickables::PickableSourceSpawner>
        deposit;  // stand here until it is empty
  };
  struct Stations;
  static Stations FindStations(engine::World& world);
  // Both goals met (never while an excursion is under way); false without a goal.
  bool GoalsMet(const KitDemoWatch& watch) const;
  // Leaves the round for the unlocker when the money covers it, or for an excursion once the
  // first worker has gone round.
  void ChoosePhase(engine::World& world, const KitDemoWatch& watch, const Stations& s);
  // One tick of the phase under way.
  void PlayPhase(engine::World& world, const Stations& s);
  void Gather(engine::World& world, const Stations& s);  // Mine and Ore
  void CollectBars(engine::World& world, const Stations& s);
  void Craft(engine::World& world, const Stations& s);
  void CollectGems(engine::World& world, const Stations& s);
  // Stands at `station` while `held` (what it takes) goes down; `then` once it stops.
  void HandOver(engine::World& world, engine::Vector3 at, engine::Vector3 station, int held,
                Phase then);
  void WatchWorkers(engine::World& world);
  void Excursion(engine::World& world, engine::Vector3 at);
  // The excursion's trips: into the entrance until the level stands, along the route to the far
  // portal, and the checks back at the origin.
  void EnterLevel(engine::World& world, engine::Vector3 at,
                  Stackyard::LevelGeneration::LevelGenerator& generator,
                  Stackyard::LevelGeneration::LevelGenerationTrigger& entrance);
  void WalkAlong(engine::World& world, engine::Vector3 at,
                 Stackyard::LevelGeneration::LevelGenerator& generator,
                 Stackyard::Input::ArcadeIdleMover& mover,
                 Stackyard::Inventory::InventoryManager& carrier);
  void ComeHome(engine::World& world, engine::Vector3 at,
                Stackyard::LevelGeneration::LevelGenerator& generator,
                Stackyard::LevelGeneration::LevelGenerationTrigger& entrance);
  // Walks through `w`, or stands at its deposit until the pile gives no more; true once done.
  bool AtWaypoint(engine::World& world, engine::Vector3 at, const Waypoint& w,
                  Stackyard::Input::ArcadeIdleMover& mover,
                  Stackyard::Inventory::InventoryManager& carrier);
  // The way along the level that stands now, from `from`; false (failure_ set) when there is none.
  bool PlanRoute(engine::World& world, engine::Vector3 from);
  void Fail(engine::World& world, std::string why);
  bool Pass(engine::World& world, engine::Vector3 from, engine::Vector3 target);
  void Steer(engine::World& world, engine::Vector3 direction, float strength);
  void Lift(engine::World& world);
  bool WalkTo(engine::World& world, engine::Vector3 from, engine::Vector3 target);
  void Next(Phase phase);
  // Stands still and reports whether `progress` (a count that goes up while the phase does
  // something) moved within the last PATIENCE seconds.
  bool StillProgressing(engine::World& world, int progress);

  int untilUnlocks_ = 0;
  int untilExcursions_ = 0;
  bool finished_ = false;
  std::string failure_;
  std::string goal_ = "waiting";
  Phase phase_ = Phase::Mine;
  bool steering_ = false;
  engine::Vector2 anchor_, offset_;
  int lastProgress_ = -1;
  float progressAt_ = 0;
  engine::Ref<Stackyard::Resources::Unlocker> unlocking_;  // the one being paid

  // The first worker's round, seen from game state.
  float workerHiredAt_ = -1;
  bool workerLoad_ = false, workerUnload_ = false, workerCarried_ = false;

  // The excursion under way.
  Trip trip_ = Trip::ToEntrance;
  int excursions_ = 0;
  engine::Ref<Stackyard::LevelGeneration::LevelGenerationTrigger> entrance_;
  std::vector<Waypoint> route_;
  size_t next_ = 0;
  float tripAt_ = 0;  // game time the current step of the trip began
  int gemsBefore_ = 0;
};

}  // namespace bricktown
