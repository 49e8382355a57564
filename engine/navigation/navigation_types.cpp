/*
 * Calls StaticType for the navigation settings, surface and agent types together.
 */
#include "engine/navigation/navigation.h"

namespace engine {

void RegisterNavigationTypes() {
  NavigationSettings::StaticType();
  NavigationSurface::StaticType();
  PathAgent::StaticType();
}

}  // namespace engine
