/*
 * Keeps an icon's pulse tween and its place as the current counter in a shared variable asset.
 * Creation builds the tween paused, enabling and disabling put the object into the asset and take
 * it out, and PlayResourceImageEffect replays the tween.
 */
#include "kit/resources/resource_ui.h"

#include "kit/resources/runtime_resource_ui_variable.h"

namespace Stackyard::Resources {

void ResourceUI::Describe(engine::TypeBuilder<ResourceUI>& t) {
  t.Field("ResourceImageScalable", &ResourceUI::ResourceImageScalable)
      .Field("_runtimeResourceUIVariable", &ResourceUI::_runtimeResourceUIVariable)
      .Action("PlayResourceImageEffect", &ResourceUI::PlayResourceImageEffect);
}

void ResourceUI::OnCreate() {
  // KeepWhenComplete lets the same tween be restarted after it has run out; Paused keeps the icon
  // still until the first arrival. Without an image no tween is built.
  if (engine::ScreenImage* image = ResourceImageScalable.Get())
    _tween = engine::tween::PunchScale(image->transform(), {0.7f, 0.7f, 0.7f}, 0.3f, 10, 0)
                 .KeepWhenComplete()
                 .Paused();
}

void ResourceUI::OnEnable() {
  if (auto* v = _runtimeResourceUIVariable.Get()) v->SetRuntimeValue(this);
}

void ResourceUI::OnDisable() {
  // Another counter may have taken the place meanwhile; that one stays.
  if (auto* v = _runtimeResourceUIVariable.Get(); v && v->RuntimeValue() == this)
    v->SetRuntimeValue(nullptr);
}

void ResourceUI::OnDestroy() {
  _tween.Kill();
}

void ResourceUI::Initialize(engine::Sprite* sprite) {
  if (engine::ScreenImage* image = ResourceImageScalable.Get()) image->sprite = sprite;
}

void ResourceUI::PlayResourceImageEffect() {
  _tween.Restart();
}

}  // namespace Stackyard::Resources
