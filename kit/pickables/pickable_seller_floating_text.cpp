/*
 * Credits each sale at once, then shows it as a rising number. OnJump reads the value, releases
 * the pickable and adds to the income before it touches the text, so the money never depends on
 * the visual. The text is borrowed from _textPooler and goes back when its tween completes.
 */
#include "kit/pickables/pickable_seller_floating_text.h"

#include <algorithm>
#include <string>

#include "engine/core/random.h"
#include "engine/tween/tween.h"

namespace Stackyard::Pickables {

void PickableSellerFloatingText::Describe(engine::TypeBuilder<PickableSellerFloatingText>& t) {
  t.Field("_incomeResource", &PickableSellerFloatingText::_incomeResource)
      .Field("_textPooler", &PickableSellerFloatingText::_textPooler)
      .Field("_feedbackXRandomRange", &PickableSellerFloatingText::_feedbackXRandomRange)
      .Field("_feedbackUpMovementDistance",
             &PickableSellerFloatingText::_feedbackUpMovementDistance)
      .Field("_feedbackShownDuration", &PickableSellerFloatingText::_feedbackShownDuration)
      .OnLoaded(&PickableSellerFloatingText::ClampFeedback);
}

void PickableSellerFloatingText::ClampFeedback() {
  _feedbackXRandomRange = std::clamp(_feedbackXRandomRange, 0.0f, 20.0f);
  _feedbackUpMovementDistance = std::clamp(_feedbackUpMovementDistance, 0.0f, 30.0f);
  _feedbackShownDuration = std::clamp(_feedbackShownDuration, 0.0f, 10.0f);
}

void PickableSellerFloatingText::OnJump(Pickable& pickable) {
  const int value = pickable.GetSellValue();
  pickable.ReleasePool();
  if (auto* income = _incomeResource.Get()) income->Add(value);

  TextPoolerSO* pool = _textPooler.Get();
  engine::TextRenderer* text = pool ? pool->TakeFromPool() : nullptr;
  // Without a pool or a free text only the number is lost; the sale is already credited.
  if (!text) return;
  text->SetText(std::to_string(value));
  engine::Transform& t = text->transform();
  const engine::Vector3 start = transform().position() + engine::Vector3::Up();
  t.SetPosition(start);
  if (engine::Camera* cam = _camera.Get()) {
    const engine::Transform& c = cam->transform();
    // Aiming 500 units ahead of the camera, not at it, keeps texts nearly parallel: one 5 units
    // off the view axis turns by only about half a degree.
    t.LookAt(c.position() + c.forward() * 500.0f);
  }
  const float r = engine::Random::Range(-_feedbackXRandomRange, _feedbackXRandomRange);
  // The drift follows the seller's own right axis; a range of 0.5 ends between 0.5 left and 0.5
  // right of the start.
  const engine::Vector3 end =
      start + engine::Vector3::Up() * _feedbackUpMovementDistance + transform().right() * r;
  engine::Ref<TextPoolerSO> home = pool;
  engine::Ref<engine::TextRenderer> shown = text;
  engine::tween::Move(t, end, _feedbackShownDuration).WhenCompleted([home, shown] {
    if (home && shown) home->PutBackToPool(shown.Get());
  });
}

}  // namespace Stackyard::Pickables
