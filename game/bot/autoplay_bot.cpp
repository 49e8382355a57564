/*
 * Turns the state of the scene into queued touches, one decision per tick. Tick first completes a
 * pending tap, then deals with panels, then checks the save and the player, and only then lets
 * Play pick a target. Walking passes from WalkTo through Steer to the steering finger, while
 * TapButton starts a press that the following tick releases. The parts share steering_, tapStage_
 * and goal_; CheckStuck reads goal_, so it has to run after the goal of the tick is set.
 */
#include "game/bot/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "foundation/base/math/layers.h"
#include "foundation/base/ui/ui_manager.h"
#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/economy/price.h"
#include "game/flow/panels.h"
#include "game/inventory/inventory.h"
#include "game/player/player.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/brick.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Height is left out, so a brick high on a blueprint counts as reached from the floor below it:
// offsets of 3 in x and 4 in z give 5 whatever y is.
float Flat(Vector3 a, Vector3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A time of 1e37 or more stands for a blueprint not acquired yet; an ordinary game time is far
// below that bound.
bool Revealed(const Structure& s) {
  return s.BlueprintAcquiredTime() < 1e37f;
}

int RemainingCost(const Structure& s) {
  Price* tag = s.PriceTag();
  return tag ? tag->RemainingCost() : 0;
}

// A loose brick lying in the level: no structure, collider on (not on its way to a stack).
bool Loose(const Brick& b) {
  return !b.BelongsTo() && b.Collider() && b.Collider()->IsLive();
}

// A coin still in play: not a paid coin flying into a price tag.
bool LooseCoin(const Coin& c) {
  return !c.GetComponentInParent<Price>(true);
}

// Matches by CompareBrick rather than by identity, so one stacked brick answers for every slot of
// its type. Items that are not bricks are passed over.
bool StackHolds(const Inventory& inventory, const Brick& type) {
  for (InventoryItem* item : inventory.Items())
    if (auto* b = engine::Cast<Brick>(item); b && b->CompareBrick(type)) return true;
  return false;
}

// Solid ground below a point: a level's floor, not a loose brick, a coin or a trigger.
bool GroundAt(engine::World& world, Vector3 point, float fromHeight) {
  using L = Kavel::Base::Layers;
  uint32_t mask =
      engine::ALL_LAYERS & ~((1u << L::Brick) | (1u << L::Coin) | (1u << L::PriceTrigger));
  engine::PhysicsHit hit;
  // The ray starts 1 above fromHeight and is 4 long, so it finds floor down to 3 below it: from
  // height 2 it covers 3 to -1. The point's own y plays no part.
  return engine::PhysicsWorld::Of(world).Raycast({point.x, fromHeight + 1.0f, point.z}, {0, -1, 0},
                                                 hit, 4.0f, mask, engine::QueryTriggers::Ignore);
}

// Null when the list is empty or nothing in it has floor below. The strict comparison keeps the
// earlier item when two are equally far.
template <class T, class Pos>
T* Nearest(engine::World& world, const std::vector<T*>& items, Vector3 from, Pos position) {
  T* best = nullptr;
  float bestD = 1e30f;
  for (T* t : items) {
    Vector3 at = position(*t);
    // Things that flew off the level are out of reach: chasing them would follow them down.
    if (at.y < from.y - 1.0f || !GroundAt(world, at, from.y)) continue;
    float d = Flat(at, from);
    if (d < bestD) bestD = d, best = t;
  }
  return best;
}

}  // namespace

Vector2 AutoplayBot::Anchor(engine::World& world) {
  if (anchorChosen_) return anchor_;
  // A spot a thumb would use, clear of every button on the screen.
  Vector2 screen = world.input().screenSize();
  // Fractions of the screen in order of preference; the first one with no button under it wins.
  const Vector2 candidates[] = {
      {0.5f, 0.3f}, {0.5f, 0.5f}, {0.3f, 0.3f}, {0.7f, 0.3f}, {0.5f, 0.15f}};
  anchor_ = {screen.x * 0.5f, screen.y * 0.3f};
  for (Vector2 c : candidates) {
    Vector2 p{screen.x * c.x, screen.y * c.y};
    bool clear = true;
    for (engine::Canvas* canvas : world.FindAll<engine::Canvas>())
      if (canvas->ButtonAt(p)) clear = false;
    if (clear) {
      anchor_ = p;
      break;
    }
  }
  // The choice is made once and kept, because Steer and Lift both measure from it: an anchor that
  // moved during a walk would change the direction of the drag.
  anchorChosen_ = true;
  return anchor_;
}

void AutoplayBot::Steer(engine::World& world, Vector3 direction) {
  float len = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  // Also keeps the divisions by len below from dividing by zero.
  if (len < 1e-4f) return Lift(world);
  float scale = world.input().scalingFactor();
  // A length of 0.5 gives 50 scaled units, or 25 pixels at a scaling factor of 2; a length of 0.2
  // gives 20, which the next line raises to 30.
  float deflection = std::clamp(len, 0.0f, 1.0f) * FULL_DEFLECTION;
  deflection = std::max(deflection, MIN_DEFLECTION);
  // Scaled units back to pixels: screen right is world +X, screen up is world +Z.
  Vector2 offset{direction.x / len * deflection / scale, direction.z / len * deflection / scale};
  Vector2 a = Anchor(world);
  // The press lands on the anchor itself and the drag follows in the same tick, so the offset is
  // measured from a known starting point.
  if (!steering_) world.input().QueueTouch(STEER_FINGER, a, true);
  world.input().QueueTouch(STEER_FINGER, {a.x + offset.x, a.y + offset.y}, true);
  steering_ = true;
  steerOffset_ = offset;
}

void AutoplayBot::Lift(engine::World& world) {
  if (!steering_) return;
  Vector2 a = Anchor(world);
  // Releases where the finger was last held, so that letting go adds no movement of its own.
  world.input().QueueTouch(STEER_FINGER, {a.x + steerOffset_.x, a.y + steerOffset_.y}, false);
  steering_ = false;
}

bool AutoplayBot::WalkTo(engine::World& world, Player& player, Vector3 target, float reach) {
  Vector3 p = player.transform().position();
  float d = Flat(p, target);
  if (d <= reach) {
    Lift(world);
    // Clears the progress record, so the next target is not measured against the short distance
    // reached here.
    bestDistance_ = 1e30f;
    framesWithoutProgress_ = 0;
    return true;
  }
  // Stuck against something (a wall, a structure in the way): side-step for a moment.
  if (d < bestDistance_ - 0.05f) {
    // Only a gain of more than 0.05 counts as progress; jitter against a wall does not restart the
    // count.
    bestDistance_ = d;
    framesWithoutProgress_ = 0;
  } else if (++framesWithoutProgress_ > 90) {
    framesWithoutProgress_ = 0;
    // The side-step may lead away from the target, so progress is measured afresh from here. The
    // sign flips each time, so a detour that failed on one side is followed by one on the other.
    bestDistance_ = d;
    sidestepFrames_ = 30;
    sidestepSign_ = -sidestepSign_;
  }
  Vector3 dir{(target.x - p.x) / d, 0, (target.z - p.z) / d};
  if (sidestepFrames_ > 0) {
    --sidestepFrames_;
    // A quarter turn of the walking direction: (1, 0, 0) becomes (0, 0, 1) with sign 1 and (0, 0,
    // -1) with sign -1.
    dir = Vector3{-dir.z * sidestepSign_, 0, dir.x * sidestepSign_};
    Steer(world, dir);
    return false;
  }
  // Never a step over an edge: with no floor just ahead it stands still instead.
  if (!GroundAt(world, p + dir * 0.8f, p.y)) {
    Lift(world);
    return false;
  }
  // With reach 0.5 and d 1.25 the speed is 0.75 / 1.5 = 0.5. Close to the goal the next line holds
  // it at 0.3, since a weaker push would not move the player the last bit.
  float speed = std::clamp((d - reach) / SLOW_RADIUS, 0.0f, 1.0f);
  Steer(world, dir * std::max(speed, MIN_DEFLECTION / FULL_DEFLECTION));
  return false;
}

// True means the button is being dealt with, not that it was pressed: the call that only lifts the
// steering finger returns true as well. Callers that count taps therefore also check tapStage_.
bool AutoplayBot::TapButton(engine::World& world, engine::Button* button) {
  if (!button || !button->IsLive() || !button->interactable) return false;
  auto* canvas = button->GetComponentInParent<engine::Canvas>();
  if (!canvas) return false;
  if (steering_) {  // one finger at a time: the stick would take the tap for a stop otherwise
    Lift(world);
    return true;
  }
  engine::Rect r = canvas->PixelRectOf(button->sceneObject());
  tapPoint_ = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  if (canvas->ButtonAt(tapPoint_) != button) return false;  // covered by another button
  world.input().QueueTouch(TAP_FINGER, tapPoint_, true);
  tapStage_ = 1;
  return true;
}

bool AutoplayBot::TapPanels(engine::World& world) {
  auto* ui = world.FindFirst<Kavel::Base::UiManager>();  // quietly: none while loading
  if (!ui) return false;
  Kavel::Base::BasePanel* current = ui->GetCurrentPanel();
  if (!current || !current->sceneObject().activeInHierarchy()) return false;
  if (auto* done = engine::Cast<GameDonePanel>(current)) {
    goal_ = "next";
    if (TapButton(world, done->nextButton.Get()) && tapStage_ == 1) ++nextTaps_;
    // Returned even when the button could not be tapped, so the bot does not walk about behind an
    // open panel.
    return true;
  }
  if (auto* over = engine::Cast<GameOverPanel>(current)) {
    goal_ = "retry";
    if (settings_.mode == BotMode::Fall && retried_) return true;  // once only
    if (TapButton(world, over->retryButton.Get()) && tapStage_ == 1) {
      ++retryTaps_;
      retried_ = true;
    }
    return true;
  }
  return false;
}

// What a level still lacks, for the reason a stuck bot gives.
std::string WhatIsMissing(engine::World& world) {
  std::string out;
  auto add = [&out](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
  auto* save = world.FindFirst<SaveGameManager>();
  int coins = save ? save->Coins() : 0;
  // Counts loose bricks wherever they lie, including those Nearest rejects for having no floor
  // below.
  int loose = 0;
  for (Brick* b : world.FindAll<Brick>())
    if (Loose(*b)) ++loose;
  for (Structure* s : world.FindAll<Structure>()) {
    if (!s->Buildable() || s->IsComplete()) continue;
    const std::string& name = s->sceneObject().name();
    // An unpaid structure is reported by its price alone; its open slots matter only once the
    // blueprint is acquired.
    if (!Revealed(*s)) {
      add(name + " costs " + std::to_string(RemainingCost(*s)) + " more coins and " +
          std::to_string(coins) + " are held");
      continue;
    }
    int open = 0;
    if (auto* blueprint = s->GetComponentInChildren<StructureBlueprint>(true))
      for (const BlueprintBrick& slot : blueprint->Slots())
        if (!slot.occupied) ++open;
    add(name + " wants " + std::to_string(open) +
        " more bricks that neither the stack nor a pile holds");
  }
  if (out.empty()) out = "nothing is left to build, yet the level is not done";
  return out + " (" + std::to_string(loose) + " loose bricks lying about)";
}

void AutoplayBot::CheckStuck(engine::World& world) {
  // Goals are compared as text, so renaming one where it is set means renaming it here too. Any
  // other goal puts the waiting time back to zero.
  const bool waiting = goal_ == "idle" || goal_ == "waiting" || goal_ == "dead";
  waitedSeconds_ = waiting ? waitedSeconds_ + world.clock().frameTime : 0;
  if (waitedSeconds_ <= STUCK_SECONDS) return;
  stuck_ = true;
  if (goal_ == "idle")
    goal_ = "stuck: nothing left to do; " + WhatIsMissing(world);
  else if (goal_ == "dead")
    goal_ = "stuck: the player is dead and no game-over panel came up";
  else
    goal_ = "stuck: no living player in the level";
}

void AutoplayBot::Tick(engine::World& world) {
  if (finished_ || stuck_) return Lift(world);
  if (tapStage_ == 1) {
    // The release comes before any new decision, so a press lasts one tick. The ten ticks after it
    // do nothing, and the next decision falls on the eleventh.
    world.input().QueueTouch(TAP_FINGER, tapPoint_, false);
    tapStage_ = 0;
    cooldown_ = 10;
    return;
  }
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  if (TapPanels(world)) return;

  auto* save = world.FindFirst<SaveGameManager>();
  Player* player = world.FindFirst<Player>();
  // A missing or inactive player counts as "waiting", as during a level load; one that is present
  // but not alive is handled further down as "dead".
  if (!save || !player || !player->IsLive()) {
    goal_ = "waiting";
    CheckStuck(world);
    return Lift(world);
  }
  if (settings_.untilLevel > 0 && save->Level() >= settings_.untilLevel && player->isAlive()) {
    finished_ = true;
    goal_ = "finished";
    return Lift(world);
  }
  if (!player->isAlive()) {
    goal_ = "dead";
    CheckStuck(world);
    return Lift(world);
  }
  if (settings_.mode == BotMode::Fall) {
    if (retried_) {  // the retried level stands with a living player: the scenario is over
      finished_ = true;
      goal_ = "finished";
      return Lift(world);
    }
    goal_ = "fall";
    // Steers directly instead of through WalkTo, whose floor check would stop the player at the
    // edge.
    return Steer(world, {1, 0, 0});  // straight to screen right until the ground ends
  }
  Play(world, *player);
  CheckStuck(world);
}

// No target is remembered between ticks: the steps are tried afresh in order, and the first one
// that finds something to do returns.
void AutoplayBot::Play(engine::World& world, Player& player) {
  Vector3 p = player.transform().position();
  Inventory* inventory = player.GetInventory();
  // Without an inventory this is false, which rules out collecting and chopping; building is
  // skipped by its own check.
  const bool room = inventory && !inventory->IsFull();
  auto* save = world.FindFirst<SaveGameManager>();
  std::vector<Structure*> structures = world.FindAll<Structure>();

  // 1. coins: everything on the ground is worth having, and a done level takes them with it
  std::vector<Coin*> coins;
  for (Coin* c : world.FindAll<Coin>())
    if (LooseCoin(*c)) coins.push_back(c);
  if (Coin* c = Nearest(world, coins, p, [](Coin& x) { return x.transform().position(); })) {
    goal_ = "coins";
    WalkTo(world, player, c->transform().position(), 0.5f);
    return;
  }

  // 2. build
  if (inventory)
    for (Structure* s : structures) {
      if (!s->Buildable() || !s->CanBeBuild() || s->IsComplete()) continue;
      std::vector<Brick*> wanted = s->GetWantedBricks();
      bool have = false;
      for (Brick* w : wanted) have = have || StackHolds(*inventory, *w);
      if (!have) continue;
      // The nearest open slot of a type on the stack, to stand next to it.
      std::vector<Brick*> slots;
      if (auto* blueprint = s->GetComponentInChildren<StructureBlueprint>(true))
        for (const BlueprintBrick& slot : blueprint->Slots())
          if (slot.brick && !slot.occupied && StackHolds(*inventory, *slot.brick))
            slots.push_back(slot.brick.Get());
      Brick* target = Nearest(world, slots, p, [](Brick& b) { return b.transform().position(); });
      // No open slot with floor below it: the next structure gets its turn. Structures are taken
      // in list order, and only the slots within one are compared by distance.
      if (!target) continue;
      goal_ = "build";
      // Stands still while bricks are being placed instead of walking on to the next slot.
      if (player.currentActionState() == Player::ActionState::Building) return Lift(world);
      WalkTo(world, player, target->transform().position(), 0.9f);
      return;
    }

  // 3. pay
  if (save && save->Coins() >= 1)
    for (Structure* s : structures) {
      if (!s->Buildable() || Revealed(*s) || RemainingCost(*s) < 1) continue;
      auto* select = s->GetComponentInChildren<StructureSelect>();
      if (!select || !select->collider || !select->collider->IsLive()) continue;
      goal_ = "pay";
      WalkTo(world, player, select->collider->WorldCenter(), 0.3f);
      return;
    }

  // 4. loose bricks
  if (room) {
    std::vector<Brick*> loose;
    for (Brick* b : world.FindAll<Brick>())
      if (Loose(*b)) loose.push_back(b);
    if (Brick* b = Nearest(world, loose, p, [](Brick& x) { return x.transform().position(); })) {
      goal_ = "bricks";
      WalkTo(world, player, b->transform().position(), 0.5f);
      return;
    }
  }

  // 5. chests
  std::vector<Chest*> chests;
  // The collider check here is what lets the position functions below dereference it.
  for (Chest* c : world.FindAll<Chest>())
    if (c->collider && c->collider->IsLive()) chests.push_back(c);
  if (Chest* c = Nearest(world, chests, p, [](Chest& x) { return x.collider->WorldCenter(); })) {
    goal_ = "chest";
    WalkTo(world, player, c->collider->WorldCenter(), 1.2f);
    return;
  }

  // 6. chop
  if (room) {
    std::vector<Brick*> standing;
    for (Structure* s : structures) {
      if (!s->Mineable()) continue;
      for (const auto& b : s->Bricks())
        if (b && b->sceneObject().activeInHierarchy()) standing.push_back(b.Get());
    }
    if (Brick* b = Nearest(world, standing, p, [](Brick& x) { return x.transform().position(); })) {
      goal_ = "chop";
      // Waits out whatever action is running, not only chopping, before walking to another brick.
      if (player.currentActionState() != Player::ActionState::Nothing) return Lift(world);
      WalkTo(world, player, b->transform().position(), 0.9f);
      return;
    }
  }

  // Reached only when no step found a target; CheckStuck counts this goal as waiting.
  goal_ = "idle";
  Lift(world);
}
