#pragma once
// The player controller. There are no buttons: standing near something is the command.
//
//   - Something in reach of the chop sensor, and a buildable structure whose blueprint has been
//     up for more than 1.2 s among the structures whose bricks the chop-start sensor sees: one
//     build step, laying the first stack brick of a wanted type into the structure. A step lasts
//     what PlayerVars::buildStrikeToDuration gives for the steps already made in this run; a
//     pause of more than 0.1 s between steps starts a new run at 0.
//   - Otherwise, a mineable structure's brick seen by the chop-start sensor, or a chest in reach
//     of the chop sensor: a swing of 0.4 s whose hit lands 0.3 s in (every mineable structure
//     and every chest in reach is hit). The next swing starts with the following frame.
//   - Standing still (more than 0.1 s below a speed of 0.02) in a structure's pay area: one coin
//     per physics step, never two within 0.02 s, from the saved count into the price tag.
//
// It also steers the PlayerCharacter from the PlayerInput's direction, feeds the animation
// controller ("WalkSpeed", "WalkAnimSpeedMod", "Chop", "Chest"; layer 1 holds the chopping pose
// and is faded in and out over 0.2 s), publishes its world pose every physics step, and raises
// PlayerKilled once when it falls below height -2 (and stops moving).
//
// The PlayerCharacter, PlayerInput and Inventory are found at start on the player's object (the
// input and the inventory also among its descendants). The capsule of the character must be on
// the same object: payments come in as its trigger contacts.

#include <cstdint>
#include <vector>

#include "engine/animation/animation_controller.h"
#include "engine/core/behaviour.h"
#include "engine/physics/range_sensor.h"
#include "engine/tween/tween.h"
#include "foundation/base/pose/position_and_rotation.h"
#include "game/economy/variables.h"
#include "game/inventory/inventory.h"
#include "game/player/player_character.h"
#include "game/player/player_input.h"

class Brick;
class Structure;

class Player : public engine::Behaviour {
  ENGINE_TYPE(Player, engine::Behaviour)
 public:
  enum class ActionState : int32_t { Nothing = 0, Chopping = 1, PostChopping = 2, Building = 3 };
  enum class MoveState : int32_t { Idle = 0, Walk = 1 };

  static void Describe(engine::TypeBuilder<Player>& t);

  static constexpr float HIT_DELAY = 0.3f;         // seconds from the swing's start to its hit
  static constexpr float SWING_END = 0.1f;         // seconds from the hit to the swing's end
  static constexpr float LAYER_FADE = 0.2f;        // seconds of a layer-1 fade
  static constexpr float BUILD_DELAY = 1.2f;       // blueprint up this long before building
  static constexpr float BUILD_RUN_BREAK = 0.1f;   // a longer pause between steps starts a new run
  static constexpr float PAY_INTERVAL = 0.02f;     // at least this long between two coins
  static constexpr float STAND_STILL = 0.1f;       // standing still this long before paying
  static constexpr float WALK_SPEED = 0.02f;       // faster counts as walking
  static constexpr float FALL_HEIGHT = -2.0f;      // below this the player is dead
  static constexpr float MAX_BUILD_HEIGHT = 5.0f;  // a brick starts its flight to a slot no higher
  static constexpr float PAY_COIN_HEIGHT = 4.0f;   // a paid coin appears this far above the player

  // Authored.
  engine::Ref<engine::RangeSensor> chopStartSensor;  // sees structure bricks: chop or build
  engine::Ref<engine::RangeSensor> chopSensor;       // a swing's reach: bricks and chests it hits
  engine::Ref<engine::AnimationController> animator;
  engine::Ref<Kavel::Base::PositionAndRotationValue>
      positionAndRotation;  // written every physics step

  // Ids of the animation parameters (the controller's hashes of their names).
  static const int WalkSpeedAF;
  static const int WalkAnimSpeedModAF;
  static const int ChopAT;

  // Listener of PlayerInput::input: the wanted walking direction (world, y ignored).
  void InputHandler(engine::Vector3 direction);
  // Replaces the stack: clears it (destroying what was stacked), then stacks the bricks in order.
  void SetInventory(const std::vector<Brick*>& bricks);

  ActionState currentActionState() const { return currentActionState_; }
  MoveState currentMoveState() const { return currentMoveState_; }
  bool isAlive() const { return alive_; }
  int BuildStrike() const { return buildStrike_; }
  PlayerCharacter* Character() const { return character_.Get(); }
  Inventory* GetInventory() const { return inventory_.Get(); }

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void PhysicsUpdate() override;
  void OnTriggerStay(engine::Collider& other) override;
  // A swing or build step cut short by deactivation is dropped, so the player decides afresh
  // once it is active again.
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void DecideAction();
  void UpdateMoveState();
  void CheckFall();
  void FadeLayer(float weight);
  engine::Task Chop();
  void Hit();
  void Build(Structure& structure);
  engine::Task BuildStep(engine::Ref<Structure> structure, engine::Ref<Brick> brick);
  float BuildStepDuration() const;

  engine::Ref<PlayerCharacter> character_;
  std::vector<Brick*> detectedBricks_;  // reused within one call only
  engine::Tween animatorLayerTween_;
  engine::Ref<Inventory> inventory_;
  engine::Ref<PlayerInput> playerInput_;
  float lastPayTime_ = -100;
  float moveStateChangedTime_ = 0;
  engine::Ref<Variables> vars_;  // its `player` record
  int buildStrike_ = 0;
  float lastBuildEndTime_ = -100;
  bool alive_ = true;
  bool reportedNoCoinTemplate_ = false;
  ActionState currentActionState_ = ActionState::Nothing;
  MoveState currentMoveState_ = MoveState::Walk;
};

template <>
struct engine::EnumNames<Player::ActionState> {
  using S = Player::ActionState;
  static constexpr std::pair<const char*, S> entries[] = {{"Nothing", S::Nothing},
                                                          {"Chopping", S::Chopping},
                                                          {"PostChopping", S::PostChopping},
                                                          {"Building", S::Building}};
};
template <>
struct engine::EnumNames<Player::MoveState> {
  using S = Player::MoveState;
  static constexpr std::pair<const char*, S> entries[] = {{"Idle", S::Idle}, {"Walk", S::Walk}};
};
