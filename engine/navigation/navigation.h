#pragma once
// engine/navigation in one include, and its start-up call.

#include "engine/navigation/navigation_mesh.h"
#include "engine/navigation/navigation_settings.h"
#include "engine/navigation/navigation_surface.h"
#include "engine/navigation/path_agent.h"

namespace engine {
// Makes every reflected type of the navigation library known by name, for content files.
void RegisterNavigationTypes();
}  // namespace engine
