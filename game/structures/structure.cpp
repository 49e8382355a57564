#include "game/structures/structure.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "game/economy/price.h"
#include "game/structures/instructions.h"
#include "game/structures/level_root.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"

using engine::Ref;
using engine::Vector3;

std::vector<Ref<Brick>> Structure::FindBricks() const {
  std::vector<Ref<Brick>> found;
  for (Brick* b : GetComponentsInChildren<Brick>(false)) found.push_back(b);
  return found;
}

Price* Structure::PriceTag() const { return priceTag.Get(); }

void Structure::OnCreate() {
  bricks = FindBricks();
  hitAnimation = GetComponent<engine::TweenAnimation>();
  blueprint = GetComponentInChildren<StructureBlueprint>(true);
  select = GetComponentInChildren<StructureSelect>(true);
  priceTag = GetComponentInChildren<Price>(true);
  buildBlink = GetComponent<engine::Outline>();
  if (buildBlink) buildBlink->SetEnabled(false);
  blueprintAcquiredTime = 3.4028235e38f;
}

void Structure::Start() {
  for (auto& brick : bricks)
    if (brick) brick->SetInStructure(this);
  if (blueprint) {
    blueprint->Init(*this);
    blueprint->sceneObject().SetActive(false);
  } else if (Buildable()) {
    engine::Log::Error("Buildable structure " + sceneObject().name() + " has no StructureBlueprint below it; it cannot be built");
  }
  if (Buildable()) {
    for (auto& brick : bricks)
      if (brick) engine::Destroy(&brick->sceneObject());
    bricks.clear();
  }
  instructions = GetComponentInChildren<Instructions>(true);
  if (instructions) {
    instructions->sceneObject().SetActive(Buildable());
    if (blueprint) instructions->UpdateInstructions(*blueprint);
  }
  if (priceTag) {
    priceTag->Init(price);
    priceTag->sceneObject().SetActive(Buildable());
  }
  if (select) select->sceneObject().SetActive(Buildable());
}

void Structure::Hit() {
  if (hitAnimation) hitAnimation->Restart();
  Brick* chosen = nullptr;
  for (auto it = bricks.rbegin(); it != bricks.rend() && !chosen; ++it)
    if (*it && (*it)->sceneObject().activeSelf()) chosen = it->Get();
  if (!chosen) return;
  engine::Transform& t = chosen->transform();
  Brick* loose = engine::Instantiate(*chosen, t.position(), t.rotation(), FindLevelRoot(sceneObject()));
  chosen->sceneObject().SetActive(false);
  loose->SetChoppedFree(transform().position());
}

void Structure::Build(Brick& brick) {
  Brick* slot = nullptr;
  if (!blueprint || !blueprint->TryGetNext(brick, slot)) return;
  brick.sceneObject().SetParent(&sceneObject(), true);
  blueprint->SetOccupied(slot, true);
  engine::Transform& from = brick.transform();
  engine::Transform& to = slot->transform();
  float duration = Vector3::Distance(to.position(), from.position()) / brickBuildSpeed;
  Ref<Brick> flying = &brick;
  Ref<Brick> target = slot;
  engine::Sequence flight = engine::tween::NewSequence();
  flight.Append(engine::tween::Move(from, to.position(), duration))
      .Join(engine::tween::Rotate(from, to.eulerAngles(), duration, engine::RotationMode::Shortest));
  flight.BindTo(this).WhenCompleted([this, flying, target] {
    if (flying && target) AddBrick(*flying, *target);
  });
}

void Structure::AddBrick(Brick& brick, Brick& blueprintBrick) {
  blueprintBrick.sceneObject().SetActive(false);
  brick.sceneObject().SetParent(&sceneObject(), true);
  brick.transform().SetPositionAndRotation(blueprintBrick.transform().position(), blueprintBrick.transform().rotation());
  brick.sceneObject().SetActive(true);
  brick.SetInStructure(this);
  bricks.push_back(&brick);
  if (instructions && blueprint) instructions->UpdateInstructions(*blueprint);
  if (blueprint && static_cast<int>(bricks.size()) == blueprint->Count()) StartTask(Complete());
}

engine::Task Structure::Complete() {
  if (buildBlink)
    for (auto& brick : bricks)
      if (brick && brick->MeshRenderer()) buildBlink->Add(brick->MeshRenderer());
  if (instructions) instructions->sceneObject().SetActive(false);
  if (buildBlink) buildBlink->SetEnabled(true);
  if (engine::ParticleSystem* burst = completeBurst.Get()) {
    burst->sceneObject().SetActive(true);
    burst->Play();
  }
  if (hitAnimation) hitAnimation->Restart();
  co_await engine::Wait::Seconds(0.2f);
  if (buildBlink) buildBlink->SetEnabled(false);
}

void Structure::BlueprintBought() { StartTask(Reveal()); }

engine::Task Structure::Reveal() {
  if (select) select->DeactivateCollider();
  co_await engine::Wait::Seconds(0.3f);
  if (priceTag) priceTag->sceneObject().SetActive(false);
  if (instructions) instructions->FoldOut();
  co_await engine::Wait::Seconds(0.4f);
  if (blueprint) {
    blueprint->sceneObject().SetActive(true);
    engine::tween::PunchScale(blueprint->transform(), Vector3::One() * 1.01f, 0.1f, 10, 0.7f);
  }
  if (select) select->sceneObject().SetActive(false);
  blueprintAcquiredTime = engine::Time::GameTime();
}

void Structure::PayForBlueprint(engine::Component& coin) {
  if (priceTag) priceTag->Pay(coin);
}

bool Structure::CanBeBuild() const { return engine::Time::GameTime() > blueprintAcquiredTime + BUILD_DELAY; }

bool Structure::IsComplete() const {
  return Buildable() && blueprint && blueprint->Count() > 0 && static_cast<int>(bricks.size()) >= blueprint->Count();
}

std::vector<Brick*> Structure::GetWantedBricks() const {
  return blueprint ? blueprint->GetWantedBricks() : std::vector<Brick*>{};
}

bool Structure::TryGetNextBuildabeBrick(const Brick& incomingBrick, Brick*& brick) const {
  brick = nullptr;
  return blueprint && blueprint->TryGetNext(incomingBrick, brick);
}
