#pragma once
// The navigation mesh of a world: the walkable surface of the static scene, and the crowd of
// path agents walking it. One per engine::World, made on first use (NavigationMesh::Of).
//
// Build reads every enabled, solid, static collider (no rigid body above it, not a trigger) on
// the settings' layers, as the scene stands at that moment, and voxelises it: surfaces no
// steeper than agentMaxSlope with agentHeight of free room above become walkable, shrunk by
// agentRadius away from walls and edges. Nothing follows later changes by itself: code that
// moves, adds or removes static geometry calls Rebuild(). A build costs milliseconds for a
// small scene and grows with the area over cellSize²; see bench/navigation_bench.cpp.
//
// Agents (path_agent.h) join the crowd while enabled. The crowd advances once per frame, in
// the first agent Update of the frame: every agent steers along its path, avoiding the others
// (each keeps the settings' agentRadius clear of the rest), and its object is moved to the
// crowd's position, feet on the mesh.
//
// The web page's backend (navigation_web.cpp) calls Recast and Detour compiled to WebAssembly,
// which the page loads beside the game. A page whose package did not load keeps this
// interface: Build logs "no navigation in this build" and fails, Available() is false and
// agents never move.

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/navigation/navigation_settings.h"

namespace engine {

class PathAgent;
struct NavigationState;

class NavigationMesh final : public WorldSystem {
 public:
  NavigationMesh();
  ~NavigationMesh() override;

  static NavigationMesh& Of(World& world);
  static NavigationMesh& Current() { return Of(World::Get()); }
  // Whether this build can make navigation meshes at all.
  static bool Available();

  // Builds the mesh from the scene's static colliders (see above), replacing the old one; the
  // enabled agents are put back on the new mesh and sent to their destinations again. False,
  // with an error in the log naming the reason, when nothing walkable came out; the old mesh
  // is gone then too.
  bool Build(const NavigationParameters& parameters);
  bool Build(const NavigationSettings& settings) { return Build(settings.Parameters()); }
  // Builds again with the settings of the last Build (defaults when there was none).
  bool Rebuild();
  bool IsBuilt() const;
  const NavigationParameters& parameters() const { return settings_; }
  int polygonCount() const;

  // The point of the mesh nearest to `position` (searched up to `maxDistance` away
  // horizontally); false when the mesh has none there.
  bool NearestPoint(Vector3 position, Vector3& onMesh, float maxDistance = 1000) const;
  // The corners of the shortest path from `from` to `to`, both ends included (each end moved
  // to its nearest point of the mesh). When `to` cannot be reached the path ends at the
  // reachable point nearest to it and `complete` is false. False when either end has no mesh
  // near it.
  bool FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners,
                bool* complete = nullptr) const;

  // Advances the crowd by `seconds` once per frame: later calls in the same frame do nothing.
  // The agents call it; tests and benchmarks may call AdvanceCrowd directly.
  void StepAgents(float seconds);
  void AdvanceCrowd(float seconds);
  int agentCount() const;

  // Development aids: the mesh's polygon edges, and every agent's remaining path, into the
  // world's debug lines (lasting `duration` seconds; 0: this frame).
  void DrawMesh(Color color = Color{0.2f, 0.8f, 1.0f, 1.0f}, float duration = 0);
  void DrawPaths(Color color = Color{1.0f, 0.9f, 0.2f, 1.0f}, float duration = 0);

 private:
  friend class PathAgent;
  // ---- the agents' side ----
  void Join(PathAgent& agent);
  void Leave(PathAgent& agent);
  bool RequestDestination(PathAgent& agent, Vector3 destination);
  void StopAgent(PathAgent& agent);
  void PlaceAgent(PathAgent& agent, Vector3 position);
  // Distance along the agent's current path; see PathAgent::remainingDistance.
  float RemainingDistance(const PathAgent& agent) const;
  bool PathPending(const PathAgent& agent) const;
  Vector3 AgentVelocity(const PathAgent& agent) const;
  void UpdateAgentParameters(PathAgent& agent);
  bool AddToCrowd(PathAgent& agent);
  // The backend's answer to adding an agent to its crowd: a slot (index >= 0) with the agent's
  // place on the mesh, or a full crowd (index < 0, logged). A seated agent stands at that place
  // and heads for the destination it already has.
  bool Seat(PathAgent& agent, int index, Vector3 onMesh);
  // What both backends log for an agent that cannot stand on the mesh or walk where it is sent.
  static void WarnNoMeshNear(const PathAgent& agent, Vector3 at);  // the agent stands
  static void WarnNotOnMesh(const PathAgent& agent, Vector3 destination);
  static void WarnDestinationOffMesh(const PathAgent& agent, Vector3 destination);

  World* world_ = nullptr;
  NavigationParameters settings_;
  std::unique_ptr<NavigationState> s_;
  std::vector<PathAgent*> agents_;  // joined agents, in joining order
  uint64_t steppedFrame_ = UINT64_MAX;
};

}  // namespace engine
