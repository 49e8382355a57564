/*
 * Builds the kit's movement effects out of engine tweens. Calls return at once and the motion
 * plays out over later frames, so follow-up steps such as hiding an object or releasing it to its
 * pool hang on a tween's completion. Those follow-ups hold a Ref and test it first, because the
 * object may be gone by then. The longer effects chain the shorter ones: a jump first, then the
 * shrink, then the hiding or release.
 */
#include "kit/helpers/arcade_idle_helper.h"

#include "engine/core/scene_object.h"
#include "kit/pickables/pickable.h"

namespace Stackyard::Helpers {

using engine::Ref;
using engine::Transform;
using engine::Vector3;
namespace tween = engine::tween;

Vector3 ArcadeIdleHelper::GetPoint(int currentIndex, const Inventory::RowColumnHeight& grid) {
  // A column or row count of 0 or less is taken as 1, which keeps the divisions below from
  // dividing by zero.
  int columns = grid.ColumnCount > 0 ? grid.ColumnCount : 1;
  int rows = grid.RowCount > 0 ? grid.RowCount : 1;
  // Fills columns first, then rows, then layers. With 3 columns and 2 rows, index 7 gives column
  // 1, row (7 / 3) % 2 = 0 and layer 7 / 6 = 1: one offset to the right and one height up.
  int column = currentIndex % columns;
  int row = (currentIndex / columns) % rows;
  int layer = currentIndex / (rows * columns);
  return Vector3::Right() * (grid.RowColumnOffset * static_cast<float>(column)) +
         Vector3::Forward() * (grid.RowColumnOffset * static_cast<float>(row)) +
         Vector3::Up() * (grid.HeightOffset * static_cast<float>(layer));
}

void ArcadeIdleHelper::JumpOrganized(const JumpOrganizedData& jData) {
  JumpOrganized(jData, {});
}

void ArcadeIdleHelper::JumpOrganized(const JumpOrganizedData& jData,
                                     std::function<void()> tweenCallback) {
  // Without an item or a pivot nothing starts and the callback is never run.
  if (!jData.Item || !jData.PivotPoint) return;
  // The slot is turned into a world point here, once; a pivot that moves during the jump does not
  // shift the landing point.
  Vector3 target = jData.PivotPoint->TransformPoint(GetPoint(jData.Index, jData.RowColumnHeight));
  tween::Jump(*jData.Item, target, 1, 1, jData.Duration);
  engine::Tween turn = tween::LocalRotate(*jData.Item, Vector3{0, 180, 0}, jData.Duration);
  // Hung on the turn rather than the jump; both are given the same duration.
  if (tweenCallback) turn.WhenCompleted(std::move(tweenCallback));
}

void ArcadeIdleHelper::SpendResource(int requiredResource, int collectedResource, int myResource,
                                     engine::Tween& resourceSpendingTween, float spendingSpeed,
                                     engine::Ease resourceSpendEase,
                                     std::function<void(int)> onTweenUpdate) {
  // With a price of 100, 30 collected and 50 in hand, the missing 70 exceeds 50, so the target is
  // 80; with 200 in hand it is 100. The sum is formed only when it stays below the price.
  int target = requiredResource - collectedResource > myResource ? collectedResource + myResource
                                                                 : requiredResource;
  // The casts keep the fraction that integer division would drop: 80 of 100 takes 0.8 ×
  // spendingSpeed. The share counts what was already collected, not just this payment.
  float duration = requiredResource > 0 ? static_cast<float>(target) /
                                              static_cast<float>(requiredResource) * spendingSpeed
                                        : 0.0f;
  resourceSpendingTween = tween::Int(collectedResource, target, duration, std::move(onTweenUpdate))
                              .WithEase(resourceSpendEase);
}

void ArcadeIdleHelper::SetParentAndJump(Transform& transform, Transform& to,
                                        std::function<void()> onJumped) {
  // Must come before the jump, whose end point of zero is local and so means the origin of the new
  // parent, even if that parent moves meanwhile.
  transform.SetParent(&to, true);
  engine::Tween jump = tween::LocalJump(transform, Vector3{0, 0, 0}, 1, 1, 0.4f);
  if (onJumped) jump.WhenCompleted(std::move(onJumped));
  // Taken as a Ref because the lambda runs after this call has returned, when the object may no
  // longer exist.
  Ref<engine::SceneObject> object = &transform.sceneObject();
  tween::Scale(transform, 0.00001f, 0.4f).WithEase(engine::Ease::InBack, 5).WhenCompleted([object] {
    if (object) object->SetActive(false);
  });
}

engine::Tween ArcadeIdleHelper::Jump(Transform& transform, const Transform& targetPoint) {
  return Jump(transform, targetPoint, 1, 1, 1);
}

engine::Tween ArcadeIdleHelper::Jump(Transform& transform, const Transform& targetPoint,
                                     float jumpPower, int numJumps, float duration) {
  // The target's position is read now, so the target may move or go away later without affecting
  // the jump.
  return tween::Jump(transform, targetPoint.position(), jumpPower, numJumps, duration);
}

void ArcadeIdleHelper::Jump(Transform& transform, const Transform& targetPoint, float jumpPower,
                            int numJumps, float duration, std::function<void()> onComplete) {
  engine::Tween jump = Jump(transform, targetPoint, jumpPower, numJumps, duration);
  if (onComplete) jump.WhenCompleted(std::move(onComplete));
}

void ArcadeIdleHelper::JumpToDisappearSlowly(Transform& transform, const Transform& targetPoint,
                                             float jumpPower, int numJumps, float duration) {
  Ref<Transform> moved = &transform;
  // The shrink starts only once the jump has completed, so a 1 s jump hides the object after about
  // 1.2 s.
  Jump(transform, targetPoint, jumpPower, numJumps, duration).WhenCompleted([moved] {
    if (moved) DisappearSlowly(*moved);
  });
}

void ArcadeIdleHelper::ShowSlowly(Transform& transform, Vector3 targetScale, float duration) {
  // Starts from the scale the object has now and does not activate it; to make it grow into view,
  // the caller has to activate it and set a small scale first.
  tween::Scale(transform, targetScale, duration);
}

void ArcadeIdleHelper::DisappearSlowly(Transform& transform) {
  Ref<engine::SceneObject> object = &transform.sceneObject();
  // The object keeps this tiny scale after it is deactivated, so showing it again takes a new
  // scale as well as activation.
  tween::Scale(transform, Vector3{VANISHED_SCALE, VANISHED_SCALE, VANISHED_SCALE}, 0.2f)
      .WhenCompleted([object] {
        if (object) object->SetActive(false);
      });
}

void ArcadeIdleHelper::DisappearSlowlyToPool(Pickables::Pickable& pickable) {
  Ref<Pickables::Pickable> held = &pickable;
  tween::Scale(pickable.transform(), Vector3{VANISHED_SCALE, VANISHED_SCALE, VANISHED_SCALE}, 0.2f)
      .WhenCompleted([held] {
        if (held) held->ReleasePool();
      });
}

void ArcadeIdleHelper::JumpToDisappearIntoPool(Pickables::Pickable& pickable,
                                               const Transform& targetPoint, float jumpPower,
                                               int numJumps, float duration) {
  Ref<Pickables::Pickable> held = &pickable;
  Jump(pickable.transform(), targetPoint, jumpPower, numJumps, duration).WhenCompleted([held] {
    if (held) DisappearSlowlyToPool(*held);
  });
}

void ArcadeIdleHelper::Clear(Transform& transform) {
  // The tweens end uncompleted, so steps waiting on completion, such as a deactivation or a pool
  // release, are left to the caller.
  tween::KillAllOf(&transform, false);
}

}  // namespace Stackyard::Helpers
