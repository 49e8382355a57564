#pragma once
// Structures: buildings made of bricks, placed in a level.
//
// A mineable structure is a brick source: every Hit frees its last active brick (hierarchy
// order), which flies off as a loose brick. A buildable structure starts empty behind a price
// tag; once its price is paid (BlueprintBought) its blueprint is revealed, and 1.2 s later it
// accepts matching bricks (Build), each flying at 20 units/s into the first open slot of its
// type. When every slot is filled the structure flashes its outline for 0.2 s and hides its
// instruction board.
//
// Children, found once at creation (inactive ones included): the bricks, a StructureBlueprint,
// a StructureSelect (the pay area), an Instructions board and a Price tag. A mineable structure
// may leave out everything but its bricks.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween_animation.h"
#include "game/economy/price.h"
#include "game/structures/brick.h"

class StructureBlueprint;
class StructureSelect;
class Instructions;

enum class StructureType : int32_t { Mineable = 0, Buildable = 1 };

template <>
struct engine::EnumNames<StructureType> {
  static constexpr std::pair<const char*, StructureType> entries[] = {
      {"Mineable", StructureType::Mineable}, {"Buildable", StructureType::Buildable}};
};

class Structure : public engine::Behaviour, public PriceOwner {
  ENGINE_TYPE(Structure, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<Structure>& t) {
    t.Field("type", &Structure::type)
        .Field("price", &Structure::price)
        .Range(0, 1e9)
        .Field("completeBurst", &Structure::completeBurst)
        .Action("BlueprintBought", &Structure::BlueprintBought)
        .Implements<PriceOwner>();
  }

  static constexpr float BUILD_DELAY =
      1.2f;                             // seconds from the blueprint's reveal to the first build
  const float brickBuildSpeed = 20.0f;  // units per second of a brick flying into its slot

  // Authored.
  StructureType type = StructureType::Mineable;
  int price = 0;  // coins to pay before the blueprint shows (buildable structures)
  // Optional: played, with the hit animation's punch, when the last brick lands, so finishing a
  // building is a moment (the outline flash alone is a fifth of a second).
  engine::Ref<engine::ParticleSystem> completeBurst;

  Price* PriceTag() const;
  bool Mineable() const { return type == StructureType::Mineable; }
  bool Buildable() const { return type == StructureType::Buildable; }
  // Mineable: the authored bricks, chopped ones kept (inactive). Buildable: the placed bricks in
  // landing order.
  const std::vector<engine::Ref<Brick>>& Bricks() const { return bricks_; }
  float BlueprintAcquiredTime() const { return blueprintAcquiredTime_; }

  // Replays the hit animation and frees the last active brick; once none is left only the
  // animation plays.
  void Hit();
  // Sends a carried brick (already taken off the stack) into the first open slot of its type;
  // nothing happens when no open slot takes it.
  void Build(Brick& brick);
  // Starts the reveal: the pay area's collider off at once, the tag hidden and the board folded
  // out 0.3 s later, the blueprint shown with a scale punch 0.7 s after the purchase.
  void BlueprintBought() override;
  // Hands a coin (already taken from the count) to the price tag.
  void PayForBlueprint(engine::Component& coin);
  // Strictly more than 1.2 s since the blueprint was shown; false before it ever was.
  bool CanBeBuild() const;
  // A buildable structure whose every blueprint slot holds a landed brick. Mineable structures
  // and a blueprint without slots are never complete.
  bool IsComplete() const;
  // One blueprint brick per type still wanted, in slot order.
  std::vector<Brick*> GetWantedBricks() const;
  bool TryGetNextBuildabeBrick(const Brick& incomingBrick, Brick*& brick) const;
  // All active bricks among the descendants, in hierarchy order.
  std::vector<engine::Ref<Brick>> FindBricks() const;

 protected:
  void OnCreate() override;
  void Start() override;

 private:
  void AddBrick(Brick& brick, Brick& blueprintBrick);
  engine::Task Reveal();
  engine::Task Complete();

  engine::Ref<engine::TweenAnimation> hitAnimation_;
  std::vector<engine::Ref<Brick>> bricks_;
  engine::Ref<StructureBlueprint> blueprint_;
  engine::Ref<StructureSelect> select_;
  engine::Ref<Instructions> instructions_;
  engine::Ref<engine::Outline> buildBlink_;
  engine::Ref<Price> priceTag_;
  float blueprintAcquiredTime_ = 3.4028235e38f;
};
