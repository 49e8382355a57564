/*
 * Fills a table of screen templates when the manager awakes, keyed by exact type, and makes
 * screens from it on demand. Both show calls go through MakeOnDemand, which searches the list it
 * is given before the templates, so one type shown as a panel and as an overlay gets two objects.
 * The lists hold weak handles, so a look-up can give null although the type has an entry.
 */
#include "foundation/base/ui/ui_manager.h"

#include <cstdlib>
#include <stdexcept>
#if defined(__GNUC__) || defined(__clang__)
#include <cxxabi.h>
#endif

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace Kavel::Base {

void UiManager::OnAwake() {
  Singleton::OnAwake();
  canvas_ = GetComponent<engine::Canvas>();
  if (!uiElements) return;
  for (auto& t : uiElements->panels) {
    BasePanel* panel = t.Get();
    if (!panel)
      throw std::invalid_argument("the screen collection \"" + uiElements->name() +
                                  "\" has an empty entry");
    // typeid of the dereferenced pointer gives the template's dynamic type, which is what a later
    // typeid(T) look-up has to equal.
    std::type_index type(typeid(*panel));
    // Find returns the first match, so a second template of the same type could never be reached.
    if (Find(panelTemplates_, type))
      throw std::invalid_argument("the screen collection \"" + uiElements->name() +
                                  "\" has two templates of type " + panel->Type().name());
    panelTemplates_.emplace_back(type, panel);
  }
}

void UiManager::Start() {
  // Read once: CanvasSize() keeps this value if the canvas is resized later.
  if (canvas_) canvasSize_ = canvas_->size();
}

// A screen destroyed by someone else reads none; its entry is then as good as missing, and the
// next show makes a new one in its place.
BasePanel* UiManager::Find(const Entries& entries, std::type_index type) {
  for (auto& [t, panel] : entries)
    if (t == type) return panel.Get();
  return nullptr;
}

std::string UiManager::FullTypeName(const std::type_info& type) {
  std::string name = type.name();
#if defined(__GNUC__) || defined(__clang__)
  int status = 0;
  // The demangled buffer is allocated with malloc and belongs to the caller; on failure the raw
  // type name stays in use.
  if (char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status)) {
    if (status == 0) name = demangled;
    std::free(demangled);
  }
#endif
  // A type local to one file has no namespace a reader could use.
  for (const std::string local = "(anonymous namespace)::"; name.find(local) != std::string::npos;)
    name.erase(name.find(local), local.size());
  // Namespaces are written with dots, as type names are everywhere else in the program.
  for (size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at))
    name.replace(at, 2, ".");
  return name;
}

BasePanel* UiManager::MakeOnDemand(Entries& into, std::type_index type,
                                   const std::string& typeName) {
  if (BasePanel* live = Find(into, type)) return live;
  BasePanel* original = Find(panelTemplates_, type);
  if (!original) {
    engine::Log::Error("Panel of type " + typeName + " does not exist in list");
    return nullptr;
  }
  BasePanel* made = engine::Instantiate(*original, transform().position(),
                                        engine::Quaternion::Identity(), &sceneObject());
  made->transform().SetLocalRotation(engine::Quaternion::Identity());
  for (auto& [t, panel] : into)
    if (t == type) {  // a destroyed one: the new screen takes its place
      panel = made;
      return made;
    }
  // Reached only when the type has no entry yet, which keeps the list at one entry per type.
  into.emplace_back(type, made);
  return made;
}

BasePanel* UiManager::ShowPanel(std::type_index type, const std::string& typeName) {
  BasePanel* panel = MakeOnDemand(panels_, type, typeName);
  if (!panel) return nullptr;
  // Hide must come before Show: if the requested panel is already current, the reverse order would
  // leave it switched off. An unknown type has returned above, so the current panel then stays up.
  if (BasePanel* current = currentPanel_.Get()) current->Hide();
  panel->Show();
  currentPanel_ = panel;
  panel->sceneObject().SetAsFirstSibling();
  return panel;
}

BasePanel* UiManager::ShowOverlay(std::type_index type, const std::string& typeName) {
  BasePanel* overlay = MakeOnDemand(overlays_, type, typeName);
  if (overlay) overlay->Show();
  return overlay;
}

void UiManager::HideOverlay(BasePanel* overlay) {
  // Entries of destroyed overlays read null, so without the null test a null argument would match
  // one and be dereferenced. A pointer that is not in the list is ignored.
  for (auto& [t, o] : overlays_)
    if (overlay && o.Get() == overlay) overlay->Hide();
}

void UiManager::HideAllOverlays() {
  for (auto& [t, o] : overlays_)
    if (BasePanel* p = o.Get()) p->Hide();
}

void UiManager::PushOverlayToFront(BasePanel* overlay) {
  for (auto& [t, o] : overlays_)
    if (overlay && o.Get() == overlay) overlay->sceneObject().SetAsLastSibling();
}

}  // namespace Kavel::Base
