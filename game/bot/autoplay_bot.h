#pragma once
// An autoplay bot for headless runs and end-to-end tests; never part of normal play.
//
// It reads the scene to choose where to go, but acts only as a finger on the screen would,
// through Input::QueueTouch:
//   - walking: a finger held down at a fixed anchor and moved by the wanted world direction
//     (screen right is world +X, screen up is world +Z, whatever the camera does); the offset
//     shrinks near the goal so the player does not overshoot;
//   - standing still: the finger lifted;
//   - a button: the walking finger lifted, then a second finger down on the button's screen
//     rectangle one frame and up the next.
//
// Per level, each frame it takes the first goal that applies:
//   1. coins: walk over loose coins (a finished level would take them with it);
//   2. build: a buildable structure takes bricks and the stack holds a wanted type: stand next
//      to its blueprint until no wanted type is left on the stack;
//   3. pay: a buildable structure still has a price and there are coins: stand still in its
//      selection area;
//   4. bricks: walk over loose bricks while the stack has room;
//   5. chests: stand next to an unopened chest;
//   6. chop: stand next to a mineable structure that still has bricks, while the stack has room;
// and with nothing left to do it stands still. Targets with no floor under them (flown off the
// level) are ignored, and it never steps where there is no floor just ahead. When the done
// panel shows it taps next; should the player still fall, it taps retry and plays on.
//
// A wait that does not end is a dead end, not a budget to burn: when the bot has stood idle (or
// waited for a player, or for a dead player's game-over panel) for STUCK_SECONDS of game time
// on end, it gives up and says why, naming what the level still lacks (stuck(), goal()).
//
// Fall mode walks straight off the level, waits for the game-over panel and taps retry once; the
// bot is finished once the level stands again with a living player.
//
// The driver is stepped by its owner after every world frame (Tick), so touches it queues are
// this frame's decision and the next frame's input.

#include <string>

#include "engine/core/world.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {
class Button;
}
class Player;

enum class BotMode { Play, Fall };

class AutoplayBot {
 public:
  struct Settings {
    BotMode mode = BotMode::Play;
    int untilLevel = 0;  // finished once this saved level number stands; 0: never
  };

  static constexpr int STEER_FINGER = 1;
  static constexpr int TAP_FINGER = 2;
  static constexpr float FULL_DEFLECTION = 100;  // scaled screen units: the joystick's max
  static constexpr float SLOW_RADIUS = 1.5f;     // world units from the goal where it slows down
  static constexpr float MIN_DEFLECTION = 30;    // scaled units: still clear of the dead zone
  static constexpr float STUCK_SECONDS = 10;     // game seconds of waiting before it gives up

  AutoplayBot() = default;
  explicit AutoplayBot(Settings settings) : settings_(settings) {}

  // Looks at the frame that just ran and queues the touches for the next one.
  void Tick(engine::World& world);

  bool finished() const { return finished_; }
  int retryTaps() const { return retryTaps_; }
  int nextTaps() const { return nextTaps_; }
  const std::string& goal() const { return goal_; }  // what it is doing, for logs and tests
  // It gave up: goal() then reads "stuck: " and the reason.
  bool stuck() const { return stuck_; }

 private:
  // The steering finger, held towards a world direction (length 0..1 of full speed), or lifted.
  void Steer(engine::World& world, engine::Vector3 direction);
  void Lift(engine::World& world);
  // Walks towards `target` until within `reach` (horizontal distance), then stands still.
  // True once there.
  bool WalkTo(engine::World& world, Player& player, engine::Vector3 target, float reach);
  // A tap on the button's rectangle; false when it cannot be tapped now.
  bool TapButton(engine::World& world, engine::Button* button);
  bool TapPanels(engine::World& world);
  void Play(engine::World& world, Player& player);
  engine::Vector2 Anchor(engine::World& world);
  // Counts game time spent in a waiting goal; gives up once it passes STUCK_SECONDS.
  void CheckStuck(engine::World& world);

  Settings settings_;
  bool finished_ = false;
  int retryTaps_ = 0;
  int nextTaps_ = 0;
  std::string goal_ = "waiting";

  bool steering_ = false;
  bool anchorChosen_ = false;
  engine::Vector2 anchor_;
  engine::Vector2 steerOffset_;
  // A tap in progress: 0 none, 1 finger down queued, then up on the next tick.
  int tapStage_ = 0;
  engine::Vector2 tapPoint_;
  int cooldown_ = 0;  // ticks to wait after a tap, so the screen can change
  bool retried_ = false;
  bool stuck_ = false;
  float waitedSeconds_ = 0;
  // Stuck detection: the distance to the goal at the last check and the frames since it.
  float bestDistance_ = 1e30f;
  int framesWithoutProgress_ = 0;
  int sidestepFrames_ = 0;
  float sidestepSign_ = 1;
};
