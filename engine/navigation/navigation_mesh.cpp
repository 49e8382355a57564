// What both backends share: the world's instance, the agent list, the once-per-frame step.
#include "engine/navigation/navigation_mesh.h"

#include <algorithm>

#include "engine/navigation/path_agent.h"

namespace engine {

NavigationMesh& NavigationMesh::Of(World& world) {
  if (auto* existing = world.GetSystem<NavigationMesh>()) return *existing;
  auto* mesh = world.AddSystem(std::make_unique<NavigationMesh>());
  mesh->world_ = &world;
  return *mesh;
}

bool NavigationMesh::Rebuild() { return Build(NavigationParameters(settings_)); }

void NavigationMesh::StepAgents(float seconds) {
  uint64_t frame = world_ ? world_->clock().frameCount : 0;
  if (frame == steppedFrame_) return;
  steppedFrame_ = frame;
  AdvanceCrowd(seconds);
}

int NavigationMesh::agentCount() const { return static_cast<int>(agents_.size()); }

void NavigationMesh::Join(PathAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
  if (IsBuilt()) AddToCrowd(agent);
}

}  // namespace engine
