/*
 * Runs a structure from creation to completion. OnCreate collects the children, and Start either
 * keeps the bricks for Hit to chop or, for a buildable structure, hands them to the blueprint and
 * empties the list. From then on bricks_ holds only landed bricks, and its size against the
 * blueprint's Count decides completion. A purchase leads through Reveal to the build delay, then
 * Build flies bricks in and AddBrick registers each landing.
 */
#include "game/structures/structure.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/shared/level_root.h"
#include "game/structures/instructions.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"

using engine::Ref;
using engine::Vector3;

std::vector<Ref<Brick>> Structure::FindBricks() const {
  std::vector<Ref<Brick>> found;
  for (Brick* b : GetComponentsInChildren<Brick>(false)) found.push_back(b);
  return found;
}

Price* Structure::PriceTag() const {
  return priceTag_.Get();
}

void Structure::OnCreate() {
  bricks_ = FindBricks();
  hitAnimation_ = GetComponent<engine::TweenAnimation>();
  blueprint_ = GetComponentInChildren<StructureBlueprint>(true);
  select_ = GetComponentInChildren<StructureSelect>(true);
  priceTag_ = GetComponentInChildren<Price>(true);
  buildBlink_ = GetComponent<engine::Outline>();
  if (buildBlink_) buildBlink_->SetEnabled(false);
  // The largest float stands for "not revealed yet". Adding BUILD_DELAY does not change it at that
  // size, so CanBeBuild stays false until Reveal stores a real time.
  blueprintAcquiredTime_ = 3.4028235e38f;
}

void Structure::Start() {
  for (auto& brick : bricks_)
    if (brick) brick->SetInStructure(this);
  if (blueprint_) {
    // Must come before the authored bricks are destroyed below, because the blueprint is made from
    // them, and before the board asks it for its status.
    blueprint_->Init(*this);
    blueprint_->sceneObject().SetActive(false);
  } else if (Buildable()) {
    engine::Log::Error("Buildable structure " + sceneObject().name() +
                       " has no StructureBlueprint below it; it cannot be built");
  }
  if (Buildable()) {
    for (auto& brick : bricks_)
      if (brick) engine::Destroy(&brick->sceneObject());
    // The destroyed bricks must not be counted as landed ones in AddBrick and IsComplete.
    bricks_.clear();
  }
  instructions_ = GetComponentInChildren<Instructions>(true);
  if (instructions_) {
    instructions_->sceneObject().SetActive(Buildable());
    if (blueprint_) instructions_->UpdateInstructions(*blueprint_);
  }
  if (priceTag_) {
    priceTag_->Init(price);
    priceTag_->sceneObject().SetActive(Buildable());
  }
  if (select_) select_->sceneObject().SetActive(Buildable());
}

void Structure::Hit() {
  if (hitAnimation_) hitAnimation_->Restart();
  Brick* chosen = nullptr;
  // Chopped bricks stay in the list but inactive, so the search passes over them: with the last of
  // three already chopped, the second is chosen.
  for (auto it = bricks_.rbegin(); it != bricks_.rend() && !chosen; ++it)
    if (*it && (*it)->sceneObject().activeSelf()) chosen = it->Get();
  if (!chosen) return;
  engine::Transform& t = chosen->transform();
  // A copy flies off while the original stays behind as an inactive entry. The copy is made before
  // the original is switched off, and a destroyOnChop brick destroys only the copy.
  Brick* loose =
      engine::Instantiate(*chosen, t.position(), t.rotation(), FindLevelRoot(sceneObject()));
  chosen->sceneObject().SetActive(false);
  loose->SetChoppedFree(transform().position());
}

void Structure::Build(Brick& brick) {
  Brick* slot = nullptr;
  if (!blueprint_ || !blueprint_->TryGetNext(brick, slot)) return;
  brick.sceneObject().SetParent(&sceneObject(), true);
  // Taken at take-off rather than on landing, so a second brick sent during the flight does not
  // aim for the same slot.
  blueprint_->SetOccupied(slot, true);
  engine::Transform& from = brick.transform();
  engine::Transform& to = slot->transform();
  // Constant speed rather than constant time: 5 units away takes 0.25 s.
  float duration = Vector3::Distance(to.position(), from.position()) / brickBuildSpeed;
  Ref<Brick> flying = &brick;
  Ref<Brick> target = slot;
  engine::Sequence flight = engine::tween::NewSequence();
  flight.Append(engine::tween::Move(from, to.position(), duration))
      .Join(
          engine::tween::Rotate(from, to.eulerAngles(), duration, engine::RotationMode::Shortest));
  flight.BindTo(this).WhenCompleted([this, flying, target] {
    // Either brick may be gone by the time the flight ends; then nothing is registered.
    if (flying && target) AddBrick(*flying, *target);
  });
}

void Structure::AddBrick(Brick& brick, Brick& blueprintBrick) {
  blueprintBrick.sceneObject().SetActive(false);
  brick.sceneObject().SetParent(&sceneObject(), true);
  // Sets the slot's exact pose, whatever the flight ended on.
  brick.transform().SetPositionAndRotation(blueprintBrick.transform().position(),
                                           blueprintBrick.transform().rotation());
  brick.sceneObject().SetActive(true);
  brick.SetInStructure(this);
  bricks_.push_back(&brick);
  if (instructions_ && blueprint_) instructions_->UpdateInstructions(*blueprint_);
  // Counts landed bricks, not occupied slots, so bricks still in the air hold completion back.
  // Equality starts Complete on the landing that fills the last slot: with three slots, on the
  // third.
  if (blueprint_ && static_cast<int>(bricks_.size()) == blueprint_->Count()) StartTask(Complete());
}

engine::Task Structure::Complete() {
  // The outline gets the renderers of the landed bricks before it is switched on.
  if (buildBlink_)
    for (auto& brick : bricks_)
      if (brick && brick->MeshRenderer()) buildBlink_->Add(brick->MeshRenderer());
  if (instructions_) instructions_->sceneObject().SetActive(false);
  if (buildBlink_) buildBlink_->SetEnabled(true);
  if (engine::ParticleSystem* burst = completeBurst.Get()) {
    burst->sceneObject().SetActive(true);
    burst->Play();
  }
  if (hitAnimation_) hitAnimation_->Restart();
  co_await engine::Wait::Seconds(0.2f);
  if (buildBlink_) buildBlink_->SetEnabled(false);
}

void Structure::BlueprintBought() {
  StartTask(Reveal());
}

engine::Task Structure::Reveal() {
  // Done before the first wait, so the pay area stops reacting as soon as the reveal starts.
  if (select_) select_->DeactivateCollider();
  co_await engine::Wait::Seconds(0.3f);
  if (priceTag_) priceTag_->sceneObject().SetActive(false);
  if (instructions_) instructions_->FoldOut();
  co_await engine::Wait::Seconds(0.4f);
  if (blueprint_) {
    blueprint_->sceneObject().SetActive(true);
    engine::tween::PunchScale(blueprint_->transform(), Vector3::One() * 1.01f, 0.1f, 10, 0.7f);
  }
  if (select_) select_->sceneObject().SetActive(false);
  // The build delay counts from here, not from the purchase: bought at 10.0 s, the blueprint shows
  // at about 10.7 s and CanBeBuild turns true after about 11.9 s. Build does not check this
  // itself.
  blueprintAcquiredTime_ = engine::Time::GameTime();
}

void Structure::PayForBlueprint(engine::Component& coin) {
  if (priceTag_) priceTag_->Pay(coin);
}

bool Structure::CanBeBuild() const {
  return engine::Time::GameTime() > blueprintAcquiredTime_ + BUILD_DELAY;
}

bool Structure::IsComplete() const {
  // Without the test for slots, an empty blueprint would pass as complete, since 0 >= 0.
  return Buildable() && blueprint_ && blueprint_->Count() > 0 &&
         static_cast<int>(bricks_.size()) >= blueprint_->Count();
}

std::vector<Brick*> Structure::GetWantedBricks() const {
  return blueprint_ ? blueprint_->GetWantedBricks() : std::vector<Brick*>{};
}

bool Structure::TryGetNextBuildabeBrick(const Brick& incomingBrick, Brick*& brick) const {
  // Cleared first, so a structure without a blueprint returns false with a null brick.
  brick = nullptr;
  return blueprint_ && blueprint_->TryGetNext(incomingBrick, brick);
}
