#pragma once
// A development aid placed in scenes: keeps the objects under it hidden until a key is held.
// At creation every direct child is switched off; from the first frame the key is held they are
// switched on (again on every frame it stays held, harmless once they are on). It never hides
// them again, and children switched on by other code meanwhile stay on.

#include "engine/core/behaviour.h"
#include "engine/core/input.h"

namespace Kavel::Base {

class ActivateOnKeypress : public engine::Behaviour {
  ENGINE_TYPE(ActivateOnKeypress, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<ActivateOnKeypress>& t) {
    t.Field("ActivationKey", &ActivateOnKeypress::ActivationKey);
  }

  engine::Key ActivationKey = engine::Key::Space;  // authored

 protected:
  void OnCreate() override { SetActive(false); }
  void Update() override;

 private:
  // Direct children only; deeper objects follow their parents as usual.
  void SetActive(bool active);
};

}  // namespace Kavel::Base
