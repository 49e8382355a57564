#pragma once
// A button: a touch or click that goes down on its rectangle presses it, lifting the finger on
// it clicks it (see Canvas). `onClick` fires once per click, runtime listeners first, then the
// authored calls. An image on the same object shows the pressed state, darkened.

#include "engine/core/event.h"
#include "engine/ui/ui_element.h"

namespace engine {

class Button : public UiElement {
  ENGINE_TYPE(Button, UiElement)
 public:
  static void Describe(TypeBuilder<Button>& t);

  bool interactable = true;
  Event<> onClick;

  bool pressed() const { return pressed_; }
  void SetPressed(bool pressed) { pressed_ = pressed; }
  void Click() { onClick.Invoke(); }

 private:
  bool pressed_ = false;
};

}  // namespace engine
