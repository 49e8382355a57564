#pragma once
// A seller that credits at once and shows the amount as a floating number: each landed pickable
// goes back to its pool, its sell value is added to `_incomeResource`, and a pooled world text
// with the value rises from one unit above the seller, drifting sideways by a random amount,
// turned parallel to the view so every number reads the same way.

#include "engine/camera/camera.h"
#include "kit/pickables/pickable_seller_base.h"
#include "kit/save/saveable_runtime_int_variable.h"

namespace Stackyard::Pickables {

class PickableSellerFloatingText : public PickableSellerBase {
  ENGINE_TYPE_NAMED(PickableSellerFloatingText, "Stackyard.Pickables.PickableSellerFloatingText",
                    PickableSellerBase)
 public:
  static void Describe(engine::TypeBuilder<PickableSellerFloatingText>& t);

  engine::Ref<Save::SaveableRuntimeIntVariable> _incomeResource;
  engine::Ref<TextPoolerSO> _textPooler;
  float _feedbackXRandomRange = 0.5f;        // 0 to 20, largest sideways drift
  float _feedbackUpMovementDistance = 1.5f;  // 0 to 30, how far the number rises
  float _feedbackShownDuration = 0.8f;       // 0 to 10 seconds

 protected:
  void Start() override { _camera = engine::Camera::Main(); }
  void OnJump(Pickable& pickable) override;

 private:
  void ClampFeedback();
  engine::Ref<engine::Camera> _camera;
};

}  // namespace Stackyard::Pickables
