/*
 * Turns the names found by a singleton search into error lines, staying silent for exactly one.
 */
#include "foundation/base/singletons/singleton.h"

#include "engine/core/log.h"

namespace Kavel::Base::detail {

void ReportSingletonSearch(const std::vector<std::string>& names) {
  if (names.empty()) {
    engine::Log::Error("Can't find any instance of singleton");
    return;
  }
  if (names.size() == 1) return;
  engine::Log::Error("There are more than one instances of singleton: ");
  // Numbering starts at 1, so "Instance 1" is the one Instance() takes.
  for (size_t i = 0; i < names.size(); ++i)
    engine::Log::Error("Instance " + std::to_string(i + 1) + "  name: " + names[i]);
}

}  // namespace Kavel::Base::detail
