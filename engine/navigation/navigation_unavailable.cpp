// The navigation mesh in builds that carry no path-finding library (the web page): the same
// interface, with every build failing and logging so, and agents that never move.
#include <limits>

#include "engine/core/log.h"
#include "engine/navigation/navigation_mesh.h"
#include "engine/navigation/path_agent.h"

namespace engine {

// Empty, but it completes the type so that the defaulted destructor can compile. `s_` stays null
// in this backend, and nothing here dereferences it.
struct NavigationState {};

NavigationMesh::NavigationMesh() = default;
NavigationMesh::~NavigationMesh() = default;

bool NavigationMesh::Available() { return false; }
bool NavigationMesh::IsBuilt() const { return false; }
int NavigationMesh::polygonCount() const { return 0; }

bool NavigationMesh::Build(const NavigationParameters& parameters) {
  // Kept although the build fails, so parameters() reports what was asked for.
  settings_ = parameters;
  Log::Error("no navigation in this build");
  return false;
}

bool NavigationMesh::NearestPoint(Vector3, Vector3&, float) const { return false; }
// Empties the corners so a caller does not walk an old path; `complete` is left untouched.
bool NavigationMesh::FindPath(Vector3, Vector3, std::vector<Vector3>& corners, bool*) const {
  corners.clear();
  return false;
}
bool NavigationMesh::AddToCrowd(PathAgent&) { return false; }
// The list is kept up even without a crowd, so no pointer to a departed agent stays behind.
void NavigationMesh::Leave(PathAgent& agent) { std::erase(agents_, &agent); }
bool NavigationMesh::RequestDestination(PathAgent&, Vector3) { return false; }
void NavigationMesh::StopAgent(PathAgent&) {}
// Sets the exact position asked for, as there is no mesh to bring it onto.
void NavigationMesh::PlaceAgent(PathAgent& agent, Vector3 position) { agent.transform().SetPosition(position); }
void NavigationMesh::UpdateAgentParameters(PathAgent&) {}
void NavigationMesh::AdvanceCrowd(float) {}
bool NavigationMesh::PathPending(const PathAgent&) const { return false; }
// Infinity, so code waiting for a short remaining distance never takes an agent as arrived.
float NavigationMesh::RemainingDistance(const PathAgent&) const { return std::numeric_limits<float>::infinity(); }
Vector3 NavigationMesh::AgentVelocity(const PathAgent&) const { return {}; }
void NavigationMesh::DrawMesh(Color, float) {}
void NavigationMesh::DrawPaths(Color, float) {}

}  // namespace engine
