#pragma once
// The kit's movement effects, in one place with all their numbers: the slot rule, the organised
// jump into a grid slot, plain jumps, shrink-and-vanish (also into a pool), the price-paying
// tween and a tween stop. Every tween made here is recycled by the tween engine and ends itself
// when complete; none is kept unless it is returned (or stored for the caller).
//
// A jump moves its object to the end position over the duration while hopping `numJumps` times,
// `jumpPower` high; the end position is taken once, when the jump starts.

#include <functional>

#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "kit/inventory/row_column_height.h"

namespace Stackyard::Pickables {
class Pickable;
}

namespace Stackyard::Helpers {

struct JumpOrganizedData {
  engine::Transform* Item = nullptr;        // moved; keeps its parent
  engine::Transform* PivotPoint = nullptr;  // whose local space holds the grid
  Inventory::RowColumnHeight RowColumnHeight;
  int Index = 0;       // the slot
  float Duration = 0;  // seconds
};

class ArcadeIdleHelper {
 public:
  // Smallest positive float: the scale things vanish to (zero would lose their orientation).
  static constexpr float VANISHED_SCALE = 1.17549435e-38f;

  // Local offset of slot `currentIndex`: right × offset × (i mod columns) + forward × offset ×
  // ((i div columns) mod rows) + up × heightOffset × (i div (rows × columns)).
  static engine::Vector3 GetPoint(int currentIndex, const Inventory::RowColumnHeight& grid);

  // Jumps Item (power 1, one hop, Duration s) to slot Index of the grid at PivotPoint (its
  // position, rotation and scale), turning it meanwhile to local rotation (0, 180, 0) the short
  // way; `tweenCallback` runs when that turn completes.
  static void JumpOrganized(const JumpOrganizedData& jData);
  static void JumpOrganized(const JumpOrganizedData& jData, std::function<void()> tweenCallback);

  // Stores in `resourceSpendingTween` an integer tween from `collectedResource` to the target
  // (what `myResource` can pay of the price, or the whole price), lasting target / required ×
  // spendingSpeed s, calling `onTweenUpdate` with the current whole value on every update. A
  // price of 0 or less takes no time.
  static void SpendResource(int requiredResource, int collectedResource, int myResource,
                            engine::Tween& resourceSpendingTween, float spendingSpeed,
                            engine::Ease resourceSpendEase, std::function<void(int)> onTweenUpdate);

  // Re-parents `transform` to `to` (keeping its world pose), jumps it to `to`'s origin in 0.4 s
  // (power 1, one hop) then calls `onJumped`; meanwhile it shrinks to 0.00001 (In-Back,
  // overshoot 5) and is deactivated when the shrink ends.
  static void SetParentAndJump(engine::Transform& transform, engine::Transform& to,
                               std::function<void()> onJumped = {});

  static engine::Tween Jump(engine::Transform& transform,
                            const engine::Transform& targetPoint);  // power 1, 1 hop, 1 s
  static engine::Tween Jump(engine::Transform& transform, const engine::Transform& targetPoint,
                            float jumpPower, int numJumps, float duration);
  static void Jump(engine::Transform& transform, const engine::Transform& targetPoint,
                   float jumpPower, int numJumps, float duration, std::function<void()> onComplete);
  static void JumpToDisappearSlowly(engine::Transform& transform,
                                    const engine::Transform& targetPoint, float jumpPower,
                                    int numJumps, float duration);

  static void ShowSlowly(engine::Transform& transform, engine::Vector3 targetScale, float duration);
  // Shrinks to VANISHED_SCALE in 0.2 s, then deactivates the object.
  static void DisappearSlowly(engine::Transform& transform);
  // Shrinks the pickable to VANISHED_SCALE in 0.2 s, then releases it to its pool.
  static void DisappearSlowlyToPool(Pickables::Pickable& pickable);
  static void JumpToDisappearIntoPool(Pickables::Pickable& pickable,
                                      const engine::Transform& targetPoint, float jumpPower,
                                      int numJumps, float duration);
  // Stops every tween of `transform` without completing it.
  static void Clear(engine::Transform& transform);
};

}  // namespace Stackyard::Helpers
