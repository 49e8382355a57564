#pragma once
// The kit showcase ("KitDemo") in headless runs: what a run reports (money and unlocks), and a
// bot that plays the whole production chain. Part of the app, never of the kit or the game.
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

#include <string>
#include <vector>

#include <iosfwd>

#include "engine/core/world.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Stackyard::Resources {
class Unlocker;
}

namespace bricktown {

// What a KitDemo run reports: unlock events seen in this run and the money variable.
class KitDemoWatch {
 public:
  static constexpr const char* MONEY_VARIABLE = "kit_demo/variables/money.asset.json";
  // Listens to every unlocker of the loaded scenes (inactive ones too). Call after the scene load.
  void Attach(engine::World& world);
  int unlocks() const { return unlocks_; }
  int Money(engine::World& world) const;
  // "money=… unlocks=… frames=… time=…", the line a KitDemo run prints.
  void Summary(engine::World& world, std::ostream& out) const;

 private:
  int unlocks_ = 0;
  bool attached_ = false;
};

class KitBot {
 public:
  static constexpr int STEER_FINGER = 1;
  static constexpr float FULL_DEFLECTION = 70;  // screen pixels: most of the joystick's range
  static constexpr float SLOW_RADIUS = 1.5f;    // world units from the goal where it slows down
  static constexpr float REACH = 0.45f;         // close enough to a station's centre
  static constexpr float PATIENCE = 2.5f;       // seconds without progress that end a phase

  explicit KitBot(int untilUnlocks = 0) : untilUnlocks_(untilUnlocks) {}

  // Looks at the frame that just ran and queues the touches for the next one.
  void Tick(engine::World& world, const KitDemoWatch& watch);
  bool finished() const { return finished_; }
  const std::string& goal() const { return goal_; }

 private:
  enum class Phase { Mine, Smelt, Bars, Ore, Craft, Gems, GemShop, Market, Unlock };
  void Steer(engine::World& world, engine::Vector3 direction, float strength);
  void Lift(engine::World& world);
  bool WalkTo(engine::World& world, engine::Vector3 from, engine::Vector3 target);
  void Next(Phase phase);
  // Stands still and reports whether `progress` (a count that goes up while the phase does
  // something) moved within the last PATIENCE seconds.
  bool StillProgressing(engine::World& world, int progress);

  int untilUnlocks_ = 0;
  bool finished_ = false;
  std::string goal_ = "waiting";
  Phase phase_ = Phase::Mine;
  bool steering_ = false;
  engine::Vector2 anchor_, offset_;
  int lastProgress_ = -1;
  float progressAt_ = 0;
  engine::Ref<Stackyard::Resources::Unlocker> unlocking_;  // the one being paid
};

}  // namespace bricktown
