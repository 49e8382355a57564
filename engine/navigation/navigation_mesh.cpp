// What both backends share: the world's instance, the agent list, the once-per-frame step.
#include "engine/navigation/navigation_mesh.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/navigation/path_agent.h"

namespace engine {

// Creates the world's mesh on first request and returns the same one afterwards. world_ is filled
// in here, after the system has been added, and StepAgents reads its clock.
NavigationMesh& NavigationMesh::Of(World& world) {
  if (auto* existing = world.GetSystem<NavigationMesh>()) return *existing;
  auto* mesh = world.AddSystem(std::make_unique<NavigationMesh>());
  mesh->world_ = &world;
  return *mesh;
}

bool NavigationMesh::Rebuild() {
  return Build(NavigationParameters(settings_));
}

void NavigationMesh::StepAgents(float seconds) {
  uint64_t frame = world_ ? world_->clock().frameCount : 0;
  // The first call in a frame moves the whole crowd and later ones return, their seconds ignored.
  // While world_ is null the frame stays 0, so at most one call gets through.
  if (frame == steppedFrame_) return;
  steppedFrame_ = frame;
  AdvanceCrowd(seconds);
}

namespace {

std::string Describe(Vector3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

void NavigationMesh::WarnNoMeshNear(const PathAgent& agent, Vector3 at) {
  Log::Warning(agent.sceneObject().name() + ": no navigation mesh near " + Describe(at) +
               "; the agent stands");
}

void NavigationMesh::WarnNotOnMesh(const PathAgent& agent, Vector3 destination) {
  Log::Warning(agent.sceneObject().name() + ": not on a navigation mesh, so it cannot walk to " +
               Describe(destination));
}

void NavigationMesh::WarnDestinationOffMesh(const PathAgent& agent, Vector3 destination) {
  Log::Warning(agent.sceneObject().name() + ": no navigation mesh near the destination " +
               Describe(destination));
}

bool NavigationMesh::Seat(PathAgent& agent, int index, Vector3 onMesh) {
  // A negative index means the crowd had no place; the agent is left unchanged.
  if (index < 0) {
    Log::Error(agent.sceneObject().name() + ": the navigation crowd is full (" +
               std::to_string(settings_.maxAgents) +
               " agents); raise maxAgents in the navigation settings");
    return false;
  }
  agent.crowdIndex_ = index;
  agent.transform().SetPosition(onMesh);
  // A destination chosen before the agent was seated is requested now, unless the agent is
  // stopped. A refusal only sets failed_; the agent stays seated and the result is still true.
  if (agent.hasDestination_ && !agent.stopped_)
    agent.failed_ = !RequestDestination(agent, agent.destination_);
  return true;
}

int NavigationMesh::agentCount() const {
  return static_cast<int>(agents_.size());
}

void NavigationMesh::Join(PathAgent& agent) {
  // Joining twice keeps one list entry. Without a built mesh the agent is only listed. The list
  // holds plain pointers, so an agent must not be destroyed while still in it.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
  if (IsBuilt()) AddToCrowd(agent);
}

}  // namespace engine
