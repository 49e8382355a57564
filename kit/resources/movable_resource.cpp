/*
 * Flies a pooled icon into a resource counter and reports the amount through a callback. The icon
 * is parented to the counter, placed at the screen position of the sale, and moved by one tween
 * sequence. The sequence's last step returns the icon, pulses the counter and runs the callback,
 * in that order.
 */
#include "kit/resources/movable_resource.h"

#include "engine/core/random.h"
#include "engine/ui/canvas.h"

namespace Stackyard::Resources {

void MovableResource::Describe(engine::TypeBuilder<MovableResource>& t) {
  t.Field("_resourceImage", &MovableResource::_resourceImage)
      .Field("_resourceData", &MovableResource::_resourceData)
      .OnLoaded(&MovableResource::TakeThePicture);
}

void MovableResource::TakeThePicture() {
  engine::ScreenImage* image = _resourceImage.Get();
  ResourceData* data = _resourceData.Get();
  // A sprite already set on the image wins over the resource's picture.
  if (image && data && !image->sprite) image->sprite = data->Sprite;
}

void MovableResource::PlayMoveSequenceFromWorldToUI(RuntimeResourceUIVariable* scoreUIParentObject,
                                                    engine::Camera* cam,
                                                    engine::Vector3 startingWorldPos, float d,
                                                    MovableResourcePoolerSO* smPool,
                                                    std::function<void(int)> onSequenceEnded,
                                                    int resourceAmount) {
  ResourceUI* counter = scoreUIParentObject ? scoreUIParentObject->RuntimeValue() : nullptr;
  if (!counter) {
    if (smPool) smPool->PutBackToPool(this);
    if (onSequenceEnded) onSequenceEnded(resourceAmount);
    return;
  }
  engine::Transform& t = transform();
  // As a child of the counter, the icon reaches it at local position zero, which the last move
  // aims for.
  t.SetParent(&counter->transform(), true);
  if (auto* canvas = counter->GetComponentInParent<engine::Canvas>(); canvas && cam)
    canvas->PlaceAtScreenPoint(sceneObject(), {cam->WorldToScreenPoint(startingWorldPos).x,
                                               cam->WorldToScreenPoint(startingWorldPos).y});
  t.SetLocalScale({0, 0, 0});

  const engine::Vector2 c = engine::Random::InsideUnitCircle();
  // The pop-out lands up to 100 local units away: a random (0.5, -0.2) shifts the icon by 50 and
  // -20.
  const engine::Vector3 popOut = t.localPosition() + engine::Vector3{c.x * 100, c.y * 100, 0};
  engine::Ref<MovableResource> self = this;
  engine::Ref<ResourceUI> target = counter;
  engine::Ref<MovableResourcePoolerSO> pool = smPool;
  engine::Sequence s = engine::tween::NewSequence();
  // Join runs beside the step before it. With d = 0.5 the icon pops out from 0 to 0.25 seconds and
  // flies in from 0.25 to 0.75.
  s.Append(engine::tween::LocalMove(t, popOut, d * 0.5f))
      .Join(engine::tween::Scale(t, 1.0f, d * 0.5f))
      .Append(engine::tween::Scale(t, 0.5f, d).WithEase(engine::Ease::InBack, 5))
      .Join(engine::tween::LocalMove(t, {0, 0, 0}, d).WithEase(engine::Ease::InQuart))
      .AppendCall(
          [self, target, pool, onSequenceEnded = std::move(onSequenceEnded), resourceAmount] {
            if (MovableResource* icon = self.Get()) {
              // The flight ends at half scale, so full size is restored before the icon goes back
              // to the pool.
              icon->transform().SetLocalScale({1, 1, 1});
              if (MovableResourcePoolerSO* p = pool.Get()) p->PutBackToPool(icon);
            }
            if (ResourceUI* ui = target.Get()) ui->PlayResourceImageEffect();
            // The callback does not depend on the counter, so the amount is still reported if the
            // counter went away during the flight.
            if (onSequenceEnded) onSequenceEnded(resourceAmount);
          });
  s.BindTo(this);
}

}  // namespace Stackyard::Resources
