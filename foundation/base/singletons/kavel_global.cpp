/*
 * Finds and caches the program's one shared settings asset, trying the slot first and a search
 * second.
 */
#include "foundation/base/singletons/kavel_global.h"

#include "engine/core/world.h"
#include "foundation/base/singletons/singleton.h"

namespace Kavel::Base {

engine::Ref<KavelGlobal>& KavelGlobal::Slot() {
  static engine::Ref<KavelGlobal> slot;
  return slot;
}

void KavelGlobal::OnEnable() {
  if (Slot().IsNone()) Slot() = this;
}

KavelGlobal* KavelGlobal::Instance() {
  if (KavelGlobal* live = Slot().Get()) return live;
  std::vector<KavelGlobal*> found = engine::World::Get().content().FindAssets<KavelGlobal>();
  // Reported for none as well as for several; with several, the first found is still cached, so
  // later calls skip the search while it lives.
  if (found.size() != 1) {
    std::vector<std::string> names;
    for (KavelGlobal* g : found) names.push_back(g->name());
    detail::ReportSingletonSearch(names);
  }
  if (found.empty()) return nullptr;
  Slot() = found.front();
  return found.front();
}

}  // namespace Kavel::Base
