/*
 * Keeps carried pickables in one last-in-first-out stack per pool, found through a map from pool
 * to position in a vector. Both ways of taking end in TakeTop, while AddPickable starts the
 * flight, pushes and counts. The total pickableIndex serves the capacity checks and also picks the
 * grid slot of the next arrival, so it has to change with each push and pop.
 */
#include "kit/inventory/inventory_base.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween.h"
#include "kit/helpers/arcade_idle_helper.h"

namespace Stackyard::Inventory {

namespace tween = engine::tween;
using engine::Vector3;

// The map holds positions, not pointers, because growing stacks_ moves its elements. The pointer
// returned is good only until a new type is added.
InventoryBase::Stack* InventoryBase::StackOf(PickablePoolerSO* type) {
  auto it = index_.find(type);
  return it == index_.end() ? nullptr : &stacks_[it->second].second;
}

const InventoryBase::Stack* InventoryBase::StackOf(PickablePoolerSO* type) const {
  auto it = index_.find(type);
  return it == index_.end() ? nullptr : &stacks_[it->second].second;
}

// The position is recorded before the push, so with two types present the third gets 2. Emptied
// stacks stay in place, which keeps the recorded positions right.
InventoryBase::Stack& InventoryBase::EnsureStack(PickablePoolerSO* type) {
  if (Stack* s = StackOf(type)) return *s;
  index_.emplace(type, stacks_.size());
  stacks_.emplace_back(type, Stack{});
  return stacks_.back().second;
}

bool InventoryBase::CanTakePickable(PickablePoolerSO* type) {
  EnsureStack(type);
  return !IsCapacityFull(type);
}

void InventoryBase::AddPickable(Pickable* pickable) {
  if (!pickable) return;
  PickablePoolerSO* type = pickable->Pool();
  if (!type) {
    engine::Log::Error("Inventory refused " + pickable->sceneObject().name() +
                       ": a pickable without a pool has no type");
    return;
  }
  // The flight is started before the count changes: the first pickable must aim at slot index 0,
  // not 1.
  MovePickable(*pickable);
  EnsureStack(type).push_back(pickable);
  ++pickableIndex;
  if (PickableAdded.listenerCount() > 0) PickableAdded.Invoke(type);
}

bool InventoryBase::TakeTop(Stack& stack, PickablePoolerSO* type, Pickable*& pickable) {
  // With a live pickable below two destroyed ones, the count drops from 3 to 0 and the live one is
  // handed out.
  while (!stack.empty()) {
    Pickable* top = stack.back().Get();
    stack.pop_back();
    --pickableIndex;
    if (!top) continue;  // destroyed while carried (its scene went away): nothing to hand out
    tween::KillAllOf(&top->transform(),
                     false);  // the flight in must not finish on the taker's watch
    top->sceneObject().SetParent(nullptr, true);
    top->sceneObject().SetActive(true);
    if (PickableRemoved.listenerCount() > 0) PickableRemoved.Invoke(type);
    pickable = top;
    return true;
  }
  pickable = nullptr;
  return false;
}

bool InventoryBase::TryTakePickable(PickablePoolerSO* type, Pickable*& pickable) {
  pickable = nullptr;
  Stack* stack = StackOf(type);
  if (!stack) return false;
  return TakeTop(*stack, type, pickable);
}

bool InventoryBase::ContainsPickable(PickablePoolerSO* type) const {
  const Stack* stack = StackOf(type);
  return stack && !stack->empty();
}

size_t InventoryBase::CountOf(PickablePoolerSO* type) const {
  const Stack* stack = StackOf(type);
  return stack ? stack->size() : 0;
}

bool InventoryBase::TakeRandomPickable(Pickable*& pickable) {
  // A stack holding only destroyed pickables is drained by TakeTop, which returns false, and the
  // search moves on to the next type.
  for (auto& [type, stack] : stacks_)
    if (!stack.empty() && TakeTop(stack, type, pickable)) return true;
  pickable = nullptr;
  return false;
}

void InventoryBase::AttachAndTurn(Pickable& pickable) {
  engine::Transform& t = pickable.transform();
  tween::KillAllOf(&t, false);
  t.SetParent(stackingPoint.Get(), true);
  tween::LocalRotate(t, engine::Quaternion::Identity(), 0.5f);
}

void InventoryVisible::MovePickable(Pickable& pickable) {
  Vector3 target = Helpers::ArcadeIdleHelper::GetPoint(pickableIndex, _rowColumnHeight);
  // This must come before the move is started: it kills the transform's tweens and sets the parent
  // that the local target is measured from.
  AttachAndTurn(pickable);
  tween::LocalMove(pickable.transform(), target, 0.5f).WithEase(engine::Ease::InBack, 2);
}

void InventoryInvisible::MovePickable(Pickable& pickable) {
  AttachAndTurn(pickable);
  // The callback runs half a second later, when the object may be gone, so it holds a reference it
  // can test.
  engine::Ref<engine::SceneObject> object = &pickable.sceneObject();
  tween::LocalMove(pickable.transform(), Vector3{0, 0, 0}, 0.5f)
      .WithEase(engine::Ease::InBack, 2)
      .WhenCompleted([object] {
        if (object) object->SetActive(false);
      });
}

}  // namespace Stackyard::Inventory
