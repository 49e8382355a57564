/*
 * Describes a button's interactable flag, onClick event and Click action to the type system.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Action("Click", &Button::Click);
}

}  // namespace engine
