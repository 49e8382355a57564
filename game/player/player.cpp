/*
 * Drives the player as a small state machine fed by sensors. Unless a swing or build step is under
 * way, Update picks the next action and starts it as a timed task, and that task moves
 * currentActionState_ on when it ends. Movement runs beside this: input goes straight to the
 * character, and the speed read back from it decides between idle and walking. Payment happens in
 * OnTriggerStay, yet depends on the move state and timestamp that Update keeps. Start has to
 * gather the components first.
 */
#include "game/player/player.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "foundation/events/central_bus.h"
#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/economy/game_variables.h"
#include "game/economy/price.h"
#include "game/economy/variables.h"
#include "game/events.h"
#include "game/inventory/inventory.h"
#include "game/player/player_character.h"
#include "game/player/player_input.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/brick.h"
#include "game/structures/structure.h"

using engine::Vector3;

namespace {

// The game's tuning asset. The main object hands it out once it exists; until then the first
// loaded Variables asset is the one.
// Each structure once, in the order first seen; bricks of no structure are left out.
std::vector<Structure*> StructuresOf(const std::vector<Brick*>& bricks) {
  std::vector<Structure*> structures;
  for (Brick* brick : bricks) {
    Structure* s = brick->BelongsTo();
    if (s && std::find(structures.begin(), structures.end(), s) == structures.end())
      structures.push_back(s);
  }
  return structures;
}

bool SeesChest(engine::RangeSensor& sensor) {
  for (engine::SceneObject* o : sensor.DetectedObjects())
    if (o->GetComponent<Chest>()) return true;
  return false;
}

}  // namespace

const int Player::WalkSpeedAF = engine::AnimationController::StringToHash("WalkSpeed");
const int Player::WalkAnimSpeedModAF =
    engine::AnimationController::StringToHash("WalkAnimSpeedMod");
const int Player::ChopAT = engine::AnimationController::StringToHash("Chop");

void Player::Describe(engine::TypeBuilder<Player>& t) {
  t.Field("chopStartSensor", &Player::chopStartSensor)
      .Field("chopSensor", &Player::chopSensor)
      .Field("animator", &Player::animator)
      .Field("positionAndRotation", &Player::positionAndRotation);
}

void Player::Start() {
  // A missing part is logged but does not stop Start; later code tests these references and skips
  // what it cannot do.
  vars_ = GameVariables();
  if (!vars_)
    engine::Log::Error(
        "Player: no Variables asset is loaded; build steps take no time and payments are off");
  inventory_ = GetComponentInChildren<Inventory>(false);
  if (!inventory_)
    engine::Log::Error("Player " + sceneObject().name() +
                       " has no active Inventory on or below it; it cannot build");
  character_ = GetComponent<PlayerCharacter>();
  if (!character_)
    engine::Log::Error("Player " + sceneObject().name() +
                       " has no PlayerCharacter; it cannot move");
  playerInput_ = GetComponentInChildren<PlayerInput>(false);
  if (playerInput_) playerInput_->input.AddListener(this, &Player::InputHandler);
  if (!chopSensor || !chopStartSensor)
    engine::Log::Error("Player " + sceneObject().name() +
                       " lacks its chopSensor or chopStartSensor; it neither chops nor builds");
  detectedBricks_.clear();
  engine::Ref<engine::AnimationController> anim = animator;
  // One tween serves all fades. It starts paused and is kept after completion, so FadeLayer can
  // give it new end values and restart it.
  animatorLayerTween_ = engine::tween::Float(0, 1, LAYER_FADE,
                                             [anim](float weight) {
                                               if (anim) anim->SetLayerWeight(1, weight);
                                             })
                            .KeepWhenComplete()
                            .Paused()
                            .BindTo(this);
  // Far enough in the past that the first coin is not held back: at time 0, 0 > -100 + 0.02
  // already holds.
  lastPayTime_ = -100;
  buildStrike_ = 0;
  lastBuildEndTime_ = -100;
  currentActionState_ = ActionState::Nothing;
  // Starting as Walk makes the first idle frame count as a change, which stamps the time that
  // standing still is measured from.
  currentMoveState_ = MoveState::Walk;
  alive_ = true;
}

void Player::OnDisable() {
  StopAllTasks();
  // The stopped task can no longer move the state on. Left at Chopping or Building, the state
  // would keep Update from deciding again. PostChopping may stay, because DecideAction clears it.
  if (currentActionState_ == ActionState::Chopping || currentActionState_ == ActionState::Building)
    currentActionState_ = ActionState::Nothing;
}

void Player::OnDestroy() {
  if (playerInput_) playerInput_->input.RemoveListener(this, &Player::InputHandler);
  animatorLayerTween_.Kill();
}

void Player::InputHandler(Vector3 direction) {
  if (character_) character_->SetMoveDirection(direction);
}

void Player::SetInventory(const std::vector<Brick*>& bricks) {
  if (!inventory_) return;
  inventory_->Clear();
  for (Brick* brick : bricks)
    if (brick) inventory_->AddItem(*brick);
}

void Player::Update() {
  // Chopping and Building belong to their running tasks, so no second action is started on top of
  // one.
  if (currentActionState_ == ActionState::Nothing ||
      currentActionState_ == ActionState::PostChopping)
    DecideAction();
  UpdateMoveState();
  CheckFall();
}

void Player::DecideAction() {
  if (chopSensor && chopStartSensor && chopSensor->HasDetections()) {
    chopStartSensor->GetDetectedComponents(detectedBricks_);
    std::vector<Structure*> structures = StructuresOf(detectedBricks_);
    // Only a structure whose blueprint is up takes bricks: one still waiting for its price
    // must not be built into just because another one nearby is ready.
    auto ready = std::find_if(structures.begin(), structures.end(),
                              [](Structure* s) { return s->Buildable() && s->CanBeBuild(); });
    if (ready != structures.end()) {
      // Reset before Build, because the step's duration is read from buildStrike_. With a step
      // ended at 10.00, one decided at 10.05 continues the run and one at 10.20 starts again at 0.
      if (engine::Time::GameTime() > lastBuildEndTime_ + BUILD_RUN_BREAK) buildStrike_ = 0;
      // A ready structure takes precedence over chopping even when the stack holds no fitting
      // brick; then no action starts in this frame.
      Build(**ready);
    } else if (std::any_of(structures.begin(), structures.end(),
                           [](Structure* s) { return s->Mineable(); })) {
      StartTask(Chop());
    } else if (SeesChest(*chopSensor)) {
      StartTask(Chop());
    }
  }
  // Still PostChopping here means no new action has claimed the state, so the chopping pose fades
  // out. A chained swing skips this and keeps its layer up. This relies on a started task setting
  // its state before StartTask returns.
  if (currentActionState_ == ActionState::PostChopping) {
    currentActionState_ = ActionState::Nothing;
    FadeLayer(0);
  }
}

void Player::UpdateMoveState() {
  float speed = character_ ? character_->currentSpeed() : 0.0f;
  MoveState state = speed > WALK_SPEED ? MoveState::Walk : MoveState::Idle;
  // The time is stamped on a change only, so it tells OnTriggerStay how long the current state has
  // lasted.
  if (state != currentMoveState_) {
    currentMoveState_ = state;
    moveStateChangedTime_ = engine::Time::GameTime();
  }
}

void Player::CheckFall() {
  if (!alive_ || transform().position().y >= FALL_HEIGHT) return;
  // Cleared before the event goes out, so the following frames below the limit do not raise it
  // again. A height of exactly -2 still counts as alive.
  alive_ = false;
  Kavel::Events::CentralBus::Raise(Kavel::Events::PlayerKilled{});
  if (character_) character_->SetEnabled(false);
}

void Player::FadeLayer(float weight) {
  // Starts from the present weight, so a fade reversed midway does not jump: at 0.4, fading out
  // runs from 0.4 to 0.
  float from = animator ? animator->GetLayerWeight(1) : 0.0f;
  animatorLayerTween_.ChangeValues(from, weight);
  animatorLayerTween_.Restart();
}

engine::Task Player::Chop() {
  currentActionState_ = ActionState::Chopping;
  if (animator) animator->SetTrigger(ChopAT);
  FadeLayer(1);
  co_await engine::Wait::Seconds(HIT_DELAY);
  Hit();
  co_await engine::Wait::Seconds(SWING_END);
  // Not Nothing, so that DecideAction can tell a swing just finished from idling and knows there
  // is a pose to fade out.
  currentActionState_ = ActionState::PostChopping;
}

void Player::Hit() {
  if (!chopSensor) return;
  // Sensed afresh, since the player may have moved during the 0.3 s wind-up, and with chopSensor,
  // whose reach differs in role from the sensor that started the swing.
  chopSensor->GetDetectedComponents(detectedBricks_);
  std::vector<Structure*> structures = StructuresOf(detectedBricks_);
  std::erase_if(structures, [](Structure* s) { return !s->Mineable(); });
  // Collected before hitting anything: hits make loose bricks and coins.
  std::vector<Chest*> chests;
  chopSensor->GetDetectedComponents(chests);
  for (Structure* s : structures) s->Hit();
  if (chests.empty()) return;
  for (Chest* chest : chests) chest->Hit();
  if (animator) animator->SetTrigger("Chest");
}

void Player::Build(Structure& structure) {
  if (!inventory_) return;
  std::vector<InventoryItem*> items = inventory_->Items();
  // The structure's order of wanted bricks outranks the stack's order. If it wants A then B and
  // the stack holds B then A, A is laid. One match ends the search, as a step lays a single brick.
  for (Brick* wanted : structure.GetWantedBricks()) {
    if (!wanted) continue;
    for (InventoryItem* item : items) {
      auto* brick = engine::Cast<Brick>(item);
      if (brick && brick->CompareBrick(*wanted)) {
        StartTask(BuildStep(&structure, brick));
        return;
      }
    }
  }
}

// The references are taken by value because the coroutine lives on after Build has returned. Build
// has already checked inventory_, which is used here without another test.
engine::Task Player::BuildStep(engine::Ref<Structure> structure, engine::Ref<Brick> brick) {
  currentActionState_ = ActionState::Building;
  inventory_->RemoveItem(*brick);
  Vector3 p = brick->transform().position();
  // Only the height is limited: a brick at y 7.2 starts from 5, one at y 3 stays where it is.
  if (p.y > MAX_BUILD_HEIGHT) brick->transform().SetPosition({p.x, MAX_BUILD_HEIGHT, p.z});
  structure->Build(*brick);
  // The duration is read before the strike goes up, so the first step of a run is evaluated at 0
  // and the second at 1.
  co_await engine::Wait::Seconds(BuildStepDuration());
  buildStrike_ += 1;
  lastBuildEndTime_ = engine::Time::GameTime();
  currentActionState_ = ActionState::Nothing;
}

float Player::BuildStepDuration() const {
  return vars_ ? vars_->player.buildStrikeToDuration.Evaluate(static_cast<float>(buildStrike_))
               : 0.0f;
}

void Player::LateUpdate() {
  if (!animator) return;
  animator->SetFloat(WalkSpeedAF, character_ ? character_->currentSpeed() : 0.0f);
  animator->SetFloat(WalkAnimSpeedModAF, 1.0f);
}

void Player::PhysicsUpdate() {
  if (positionAndRotation)
    positionAndRotation->SetValue(
        Kavel::Base::PositionAndRotation(transform(), engine::Space::World));
}

void Player::OnTriggerStay(engine::Collider& other) {
  auto* structure = other.GetComponentInParent<Structure>();
  if (!structure) return;
  Price* tag = structure->PriceTag();
  if (!tag) return;
  float now = engine::Time::GameTime();
  // The comparisons are strict, so an elapsed time exactly equal to a limit does not pay yet.
  // lastPayTime_ is shared by all structures, so standing in two pay areas at once does not pay
  // faster.
  if (currentMoveState_ != MoveState::Idle || !(now > moveStateChangedTime_ + STAND_STILL) ||
      !(now > lastPayTime_ + PAY_INTERVAL) || tag->RemainingCost() < 1)
    return;
  SaveGameManager* save = SaveGameManager::Instance();
  if (!save || save->Coins() < 1) return;
  // Without a coin to fly into the tag nothing is taken from the count.
  Coin* fab = vars_ ? vars_->coin.fab.Get() : nullptr;
  if (!fab) {
    // Trigger contacts repeat with the physics steps; the flag keeps this to one log entry per
    // player.
    if (!reportedNoCoinTemplate_)
      engine::Log::Error(
          "Player: the game's variables have no coin template (coin.fab); prices cannot be paid");
    reportedNoCoinTemplate_ = true;
    return;
  }
  lastPayTime_ = now;
  // The count is lowered before CoinUsed is raised, so a listener reading it gets the new value.
  save->UseCoins(1);
  Kavel::Events::CentralBus::Raise(Kavel::Events::CoinUsed{});
  Coin* coin = engine::Instantiate(*fab, transform().position() + Vector3{0, PAY_COIN_HEIGHT, 0},
                                   engine::Quaternion::Identity(), &tag->sceneObject());
  structure->PayForBlueprint(*coin);
}
