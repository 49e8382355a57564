/*
 * OnCreate and Update share SetActive, which passes one on or off state to each direct child
 * object.
 */
#include "foundation/base/debug/activate_on_keypress.h"

namespace Kavel::Base {

void ActivateOnKeypress::Update() {
  if (engine::Input::GetKey(ActivationKey)) SetActive(true);
}

void ActivateOnKeypress::SetActive(bool active) {
  engine::SceneObject& self = sceneObject();
  for (size_t i = 0; i < self.childCount(); ++i) self.child(i)->SetActive(active);
}

}  // namespace Kavel::Base
