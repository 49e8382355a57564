#pragma once
// The game's screens made in code for tests: small templates of every panel and overlay the
// level mode shows, in a collection, and a canvas with the panel manager over it. Buttons are
// sized and placed so that a tap at their rectangle lands on them.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "foundation/base/ui/ui_manager.h"
#include "game/economy/currency_counter.h"
#include "game/flow/panels.h"
#include "tests/testing/test_world.h"

namespace screens_test {

class Screens {
 public:
  explicit Screens(engine::testing::TestWorld& w) : w_(w) {}

  // A canvas object carrying the panel manager, with every screen template in its collection.
  Kavel::Base::UiManager* MakeUi() {
    auto* collection = w_.world.content().CreateAsset<Kavel::Base::UiElementsCollection>("screens");
    collection->panels = {Ingame(), GameOver(), Done(), Stick(), Coins()};
    auto* canvas = w_.Object("Canvas");
    canvas->SetActive(false);
    canvas->AddComponent<engine::Canvas>();
    auto* ui = canvas->AddComponent<Kavel::Base::UiManager>();
    ui->uiElements = collection;
    canvas->SetActive(true);
    return ui;
  }

 private:
  template <class T>
  engine::Ref<Kavel::Base::BasePanel> Screen(const char* name,
                                             engine::SceneObject** out = nullptr) {
    auto* o = w_.Template(name);
    if (out) *out = o;
    return o->AddComponent<T>();
  }
  engine::Button* TappableButton(const char* name, engine::SceneObject* parent, float y) {
    auto* button = w_.Object(name, parent);
    button->transform().SetLocalScale({0.4f, 0.1f, 1});
    button->transform().SetLocalPosition({0, y, 0});
    return button->AddComponent<engine::Button>();
  }
  engine::Ref<Kavel::Base::BasePanel> Ingame() {
    engine::SceneObject* o;
    auto panel = Screen<IngamePanel>("Ingame", &o);
    auto* ingame = static_cast<IngamePanel*>(panel.Get());
    ingame->restartButton = TappableButton("Restart", o, 800);
    ingame->hint = w_.Object("Hint", o);
    return panel;
  }
  engine::Ref<Kavel::Base::BasePanel> GameOver() {
    engine::SceneObject* o;
    auto panel = Screen<GameOverPanel>("GameOver", &o);
    static_cast<GameOverPanel*>(panel.Get())->retryButton = TappableButton("Retry", o, 0);
    return panel;
  }
  engine::Ref<Kavel::Base::BasePanel> Done() {
    engine::SceneObject* o;
    auto panel = Screen<GameDonePanel>("Done", &o);
    static_cast<GameDonePanel*>(panel.Get())->nextButton = TappableButton("Next", o, -300);
    return panel;
  }
  engine::Ref<Kavel::Base::BasePanel> Stick() {
    engine::SceneObject* o;
    auto panel = Screen<JoystickOverlay>("Stick", &o);
    auto* stick = static_cast<JoystickOverlay*>(panel.Get());
    auto* rim = w_.Object("Rim", o);
    stick->rim = rim->AddComponent<engine::Disc>();
    stick->finger = w_.Object("Knob", rim)->AddComponent<engine::Disc>();
    return panel;
  }
  engine::Ref<Kavel::Base::BasePanel> Coins() {
    engine::SceneObject* o;
    auto panel = Screen<CurrencyCounterOverlay>("Coins", &o);
    auto* counterObject = w_.Object("Counter", o);
    auto* counter = counterObject->AddComponent<CurrencyCounter>();
    counter->text = w_.Object("Text", counterObject)->AddComponent<engine::Label>();
    static_cast<CurrencyCounterOverlay*>(panel.Get())->counter = counter;
    return panel;
  }

  engine::testing::TestWorld& w_;
};

}  // namespace screens_test
