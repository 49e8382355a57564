#pragma once
// Screens: every panel and overlay is a BasePanel on the root of its template. Showing and
// hiding switch its object on and off; derived screens extend both (subscribing to input while
// shown, refreshing a count) and must call the base.

#include <vector>

#include "engine/core/asset.h"
#include "engine/core/behaviour.h"

namespace Kavel::Base {

class BasePanel : public engine::Behaviour {
  ENGINE_TYPE(BasePanel, engine::Behaviour)
 public:
  virtual void Show() { sceneObject().SetActive(true); }
  virtual void Hide() { sceneObject().SetActive(false); }
};

// The templates the panel manager makes its screens from: one per exact screen type.
class UiElementsCollection : public engine::Asset {
  ENGINE_TYPE(UiElementsCollection, engine::Asset)
 public:
  static void Describe(engine::TypeBuilder<UiElementsCollection>& t) {
    t.Field("panels", &UiElementsCollection::panels);
  }
  std::vector<engine::Ref<BasePanel>> panels;  // the BasePanel on each template's root
};

}  // namespace Kavel::Base
