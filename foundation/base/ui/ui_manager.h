#pragma once
// The one screen manager, on the object of the screen canvas. Screens are made from the
// templates of its UiElementsCollection on first demand, as children of the manager's object,
// and kept for the run; showing and hiding only switches them on and off.
//   - a panel is the base screen: exactly one is current, and showing another hides it;
//   - an overlay sits above the panels: any number may be up, each shown and hidden on its own.
// A screen type lives in `panels` or in `overlays` depending on which call first asked for it.
// Look-ups go by exact type. Drawing order is child order: the current panel is moved first,
// overlays stay in the order they were made unless pushed to the front.

#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ui/canvas.h"
#include "foundation/base/singletons/singleton.h"
#include "foundation/base/ui/base_panel.h"

namespace Kavel::Base {

class UiManager : public Singleton<UiManager> {
  ENGINE_TYPE(UiManager, Singleton<UiManager>)
 public:
  static void Describe(engine::TypeBuilder<UiManager>& t) {
    t.Field("uiElements", &UiManager::uiElements);
  }

  engine::Ref<UiElementsCollection> uiElements;

  engine::Canvas* Canvas() const { return canvas_.Get(); }
  engine::Camera* Camera() const { return canvas_ ? canvas_->activeCamera() : nullptr; }
  engine::Vector2 CanvasSize() const { return canvasSize_; }

  // Makes (first time) and shows the panel of type T, hiding the current one (also when it is
  // the same panel). None, and an error line, when the collection has no such template.
  template <class T>
  T* ShowPanel() {
    BasePanel* p = ShowPanel(typeid(T), FullTypeName(typeid(T)));
    return static_cast<T*>(p);
  }
  // Makes (first time) and shows the overlay of type T; panels stay as they are.
  template <class T>
  T* ShowOverlay() {
    return static_cast<T*>(ShowOverlay(typeid(T), FullTypeName(typeid(T))));
  }
  template <class T>
  void HideOverlay() {
    if (BasePanel* o = Find(overlays_, typeid(T))) o->Hide();
  }
  void HideOverlay(BasePanel* overlay);
  void HideAllOverlays();
  template <class T>
  void PushOverlayToFront() {
    PushOverlayToFront(Find(overlays_, typeid(T)));
  }
  void PushOverlayToFront(BasePanel* overlay);
  template <class T>
  T* GetOverlay() const {
    return static_cast<T*>(Find(overlays_, typeid(T)));
  }
  template <class T>
  bool IsOverlayActive() const {
    BasePanel* o = Find(overlays_, typeid(T));
    return o && o->sceneObject().activeSelf();
  }
  BasePanel* GetCurrentPanel() const { return currentPanel_.Get(); }
  template <class T>
  T* GetCurrentPanelAs() const {
    return engine::Cast<T>(currentPanel_.Get());
  }
  // True only when the current panel's exact type is T.
  template <class T>
  bool TryGetCurrentPanel(T*& panel) const {
    BasePanel* p = currentPanel_.Get();
    panel = p && std::type_index(typeid(*p)) == std::type_index(typeid(T)) ? static_cast<T*>(p)
                                                                           : nullptr;
    return panel != nullptr;
  }

 protected:
  void OnAwake() override;
  void Start() override;

 private:
  using Entries = std::vector<std::pair<std::type_index, engine::Ref<BasePanel>>>;
  // Namespace and name, "Kavel.Base.HandOverlay"; a game type has no namespace.
  static std::string FullTypeName(const std::type_info& type);
  static BasePanel* Find(const Entries& entries, std::type_index type);
  BasePanel* ShowPanel(std::type_index type, const std::string& typeName);
  BasePanel* ShowOverlay(std::type_index type, const std::string& typeName);
  BasePanel* MakeOnDemand(Entries& into, std::type_index type, const std::string& typeName);

  Entries panelTemplates_, panels_, overlays_;  // in registration order
  engine::Ref<BasePanel> currentPanel_;
  engine::Ref<engine::Canvas> canvas_;
  engine::Vector2 canvasSize_;
};

}  // namespace Kavel::Base
