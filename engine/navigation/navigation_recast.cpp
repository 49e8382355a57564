// The navigation mesh over Recast (voxelisation, polygons) and Detour (queries, the crowd).
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_mesh.h"
#include "engine/navigation/path_agent.h"

namespace engine {

namespace {
// Sizes the path buffers kept on the stack. A route crossing more polygons is cut off after the
// first 512, so its last polygon is not the goal's and Reachable treats the goal as not reached.
constexpr int MAX_PATH_POLYS = 512;
constexpr int MAX_CORNERS = 256;
// The flag bit PackForDetour gives to polygons an agent may cross. A polygon left at 0 matches no
// include mask, so searches pass it by.
constexpr unsigned short WALKABLE = 1;

void Free(dtNavMesh* m) {
  dtFreeNavMesh(m);
}
void Free(dtNavMeshQuery* q) {
  dtFreeNavMeshQuery(q);
}
void Free(dtCrowd* c) {
  dtFreeCrowd(c);
}
// Picks the Free overload by pointer type, because Detour's objects must go back through Detour's
// own free functions and not through delete.
template <class T>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer<T>>;

}  // namespace

// Members are destroyed in reverse order, so the crowd and the query, which hold plain pointers
// into the mesh, go before it. Keep `mesh` declared first.
struct NavigationState {
  Owned<dtNavMesh> mesh;
  Owned<dtNavMeshQuery> query;
  Owned<dtCrowd> crowd;
  dtQueryFilter filter;
  int polygons = 0;
};

// Starts with an empty state, so `s_` is never null and methods test its members instead.
NavigationMesh::NavigationMesh() : s_(std::make_unique<NavigationState>()) {}
// Defaulted here and not in the header, since unique_ptr can only delete NavigationState where the
// type is complete.
NavigationMesh::~NavigationMesh() = default;

bool NavigationMesh::Available() {
  return true;
}
bool NavigationMesh::IsBuilt() const {
  return s_->mesh != nullptr;
}
int NavigationMesh::polygonCount() const {
  return s_->polygons;
}

namespace {

// Recast's intermediate results, freed together.
struct Intermediates {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  // The free functions accept null, so a build that stops at an early stage can leave the later
  // results unset.
  ~Intermediates() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// Each stage of a build leaves its result in `r` and returns empty, or returns why it failed.

// The colliders' triangles into voxel spans; spans an agent cannot stand on (too steep, too
// little room above, a ledge) are marked unwalkable.
std::string Rasterise(rcContext& ctx, const NavigationGeometry& geometry, const VoxelGrid& grid,
                      Intermediates& r) {
  const int nverts = static_cast<int>(geometry.vertices.size() / 3);
  const int ntris = static_cast<int>(geometry.triangles.size() / 3);
  // Area 0 means not walkable. The marking below only raises triangles that are flat enough, and
  // the steep ones keep 0 but are still voxelised, so they block the way as obstacles.
  std::vector<unsigned char> areas(ntris, 0);
  r.solid = rcAllocHeightfield();
  if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, grid.width, grid.height, grid.min, grid.max,
                                       grid.cellSize, grid.cellHeight))
    return "out of memory for the voxel grid";
  rcMarkWalkableTriangles(&ctx, grid.walkableSlope, geometry.vertices.data(), nverts,
                          geometry.triangles.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(),
                            areas.data(), ntris, *r.solid, grid.walkableClimb))
    return "the colliders could not be voxelised";
  // The order matters. This filter makes a low obstacle walkable when the span beneath it is
  // within climbing height, and would undo the verdicts of the two filters below if it ran after
  // them.
  rcFilterLowHangingWalkableObstacles(&ctx, grid.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, grid.walkableHeight, grid.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(&ctx, grid.walkableHeight, *r.solid);
  return {};
}

// The walkable voxels, shrunk by the agents' radius, split into regions without holes.
std::string BuildRegions(rcContext& ctx, const VoxelGrid& grid, Intermediates& r) {
  r.compact = rcAllocCompactHeightfield();
  if (!r.compact || !rcBuildCompactHeightfield(&ctx, grid.walkableHeight, grid.walkableClimb,
                                               *r.solid, *r.compact))
    return "out of memory for the walkable voxels";
  // Erosion comes first so that distances and regions are worked out on the area already shrunk by
  // the agent's radius. The regions in turn are grown from the distance field. The 0 is the border
  // size: the whole mesh is a single tile and needs no margin for neighbours.
  if (!rcErodeWalkableArea(&ctx, grid.walkableRadius, *r.compact) ||
      !rcBuildDistanceField(&ctx, *r.compact) ||
      !rcBuildRegions(&ctx, *r.compact, 0, grid.minRegionArea, grid.mergeRegionArea))
    return "the walkable area could not be split into regions";
  return {};
}

// Each region's outline, simplified.
std::string BuildContours(rcContext& ctx, const VoxelGrid& grid, Intermediates& r) {
  r.contours = rcAllocContourSet();
  if (!r.contours || !rcBuildContours(&ctx, *r.compact, grid.maxSimplificationError,
                                      grid.maxEdgeLength, *r.contours))
    return "the walkable area's outlines could not be traced";
  return {};
}

// The outlines cut into convex polygons, each flagged walkable or not.
std::string BuildPolygons(rcContext& ctx, const VoxelGrid& grid, Intermediates& r) {
  r.polys = rcAllocPolyMesh();
  if (!r.polys || !rcBuildPolyMesh(&ctx, *r.contours, grid.maxVertsPerPoly, *r.polys))
    return "the walkable area could not be cut into polygons";
  return {};
}

// The polygons' heights, sampled from the voxels so paths follow the surface.
std::string BuildDetail(rcContext& ctx, const VoxelGrid& grid, Intermediates& r) {
  r.detail = rcAllocPolyMeshDetail();
  if (!r.detail || !rcBuildPolyMeshDetail(&ctx, *r.polys, *r.compact, grid.detailSampleDistance,
                                          grid.detailSampleMaxError, *r.detail))
    return "the polygons' heights could not be sampled";
  return {};
}

// The polygons and their heights packed as Detour's mesh data (`data`, dtFree'd by its owner).
std::string PackForDetour(const VoxelGrid& grid, const NavigationParameters& p, Intermediates& r,
                          unsigned char*& data, int& dataSize) {
  // An empty result is turned into a message with the agent's height and radius, the two values
  // that most directly decide whether any surface is left.
  if (r.polys->npolys == 0)
    return "nothing is walkable: no surface flat enough with " + std::to_string(p.agentHeight) +
           " units of room above and " + std::to_string(p.agentRadius) +
           " units clear of its edges";
  // Flags are what the query filter tests, while areas only tell how Recast classed the surface,
  // so the class has to be carried over before packing.
  for (int i = 0; i < r.polys->npolys; ++i)
    r.polys->flags[i] = r.polys->areas[i] == RC_WALKABLE_AREA ? WALKABLE : 0;
  // Zeroed first, so whatever is not set below stays off, among it the off-mesh connections:
  // agents cross only between polygons that touch.
  dtNavMeshCreateParams params{};
  params.verts = r.polys->verts;
  params.vertCount = r.polys->nverts;
  params.polys = r.polys->polys;
  params.polyAreas = r.polys->areas;
  params.polyFlags = r.polys->flags;
  params.polyCount = r.polys->npolys;
  params.nvp = r.polys->nvp;
  params.detailMeshes = r.detail->meshes;
  params.detailVerts = r.detail->verts;
  params.detailVertsCount = r.detail->nverts;
  params.detailTris = r.detail->tris;
  params.detailTriCount = r.detail->ntris;
  // These three are in world units, unlike the grid's values of similar names, which Recast takes
  // as voxel counts.
  params.walkableHeight = p.agentHeight;
  params.walkableRadius = p.agentRadius;
  params.walkableClimb = p.agentMaxClimb;
  rcVcopy(params.bmin, r.polys->bmin);
  rcVcopy(params.bmax, r.polys->bmax);
  params.cs = grid.cellSize;
  params.ch = grid.cellHeight;
  params.buildBvTree = true;
  data = nullptr;
  dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return "the polygons could not be packed";
  return {};
}

// Detour's mesh over the packed data (which it then owns), its queries and the crowd.
std::string StartDetour(unsigned char* data, int dataSize, const NavigationParameters& p,
                        NavigationState& state) {
  state.mesh.reset(dtAllocNavMesh());
  // DT_TILE_FREE_DATA hands `data` to the mesh only when init succeeds. On failure it still
  // belongs to this function and is freed here. If a later step fails, the mesh frees it when the
  // caller drops `state`.
  if (!state.mesh || dtStatusFailed(state.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return "the packed polygons were refused";
  }
  state.query.reset(dtAllocNavMeshQuery());
  state.crowd.reset(dtAllocCrowd());
  // 4096 is the number of nodes one search may open. A search that runs out ends at the best
  // polygon found so far, just as it does for a goal that is cut off.
  if (!state.query || dtStatusFailed(state.query->init(state.mesh.get(), 4096)) || !state.crowd ||
      !state.crowd->init(p.maxAgents, p.agentRadius, state.mesh.get()))
    return "out of memory for queries and the crowd";
  // Avoidance samples: enough that crossing agents pass each other smoothly, few enough that
  // two hundred agents step in well under a millisecond.
  dtObstacleAvoidanceParams avoid = *state.crowd->getObstacleAvoidanceParams(0);
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 2;
  state.crowd->setObstacleAvoidanceParams(0, &avoid);
  state.filter.setIncludeFlags(WALKABLE);
  state.filter.setExcludeFlags(0);
  return {};
}

// Every stage from the gathered geometry to a ready state; empty, or why it failed.
std::string BuildState(const NavigationBuildInput& input, const NavigationParameters& p,
                       NavigationState& state) {
  // False turns off Recast's own logging and timers; failures are reported through the returned
  // text instead.
  rcContext ctx(false);
  Intermediates r;
  const VoxelGrid& grid = input.grid;
  // Each stage dereferences the results of the ones before it, so the first problem must skip all
  // the rest. `r` lives to the end of the function because packing and the polygon count still
  // read it.
  std::string problem = Rasterise(ctx, input.geometry, grid, r);
  if (problem.empty()) problem = BuildRegions(ctx, grid, r);
  if (problem.empty()) problem = BuildContours(ctx, grid, r);
  if (problem.empty()) problem = BuildPolygons(ctx, grid, r);
  if (problem.empty()) problem = BuildDetail(ctx, grid, r);
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (problem.empty()) problem = PackForDetour(grid, p, r, data, dataSize);
  if (problem.empty()) problem = StartDetour(data, dataSize, p, state);
  if (problem.empty()) state.polygons = r.polys->npolys;
  return problem;
}

}  // namespace

bool NavigationMesh::Build(const NavigationParameters& p) {
  // The slots belong to the crowd that the next line destroys. Without this reset an agent would
  // index into a crowd that is gone, or into somebody else's slot in the new one.
  for (PathAgent* a : agents_) a->crowdIndex_ = -1;
  s_ = std::make_unique<NavigationState>();
  // Kept even when the build fails, so the settings always reflect the latest attempt.
  settings_ = p;
  NavigationBuildInput input;
  std::string problem = PrepareNavigationBuild(world_, p, input);
  // Built aside and moved into `s_` only when every stage succeeded, so a half-made mesh or crowd
  // is never visible to the other methods.
  auto state = std::make_unique<NavigationState>();
  if (problem.empty()) problem = BuildState(input, p, *state);
  if (!problem.empty()) {
    Log::Error("Navigation mesh not built: " + problem);
    return false;
  }
  s_ = std::move(state);
  // Must follow the move above, since AddToCrowd searches and fills whatever `s_` holds.
  for (PathAgent* a : agents_) AddToCrowd(*a);
  return true;
}

namespace {
// Searches a small box first and widens it fourfold until something is found, which keeps the
// usual case cheap. With radius 0.5, height 2 and maxDistance 1000 the horizontal half-sizes are
// 1, 4, 16, 64, 256 and 1000, while the vertical ones grow from 2 to 2048. Without a mesh there is
// no query and the answer is false.
bool Nearest(const NavigationState& s, const NavigationParameters& p, Vector3 position,
             float maxDistance, dtPolyRef& ref, float out[3]) {
  if (!s.query) return false;
  const float pos[3] = {position.x, position.y, position.z};
  float horizontal = std::max(p.agentRadius * 2, 0.5f), vertical = std::max(p.agentHeight, 1.0f);
  for (;;) {
    const float extents[3] = {horizontal, vertical, horizontal};
    ref = 0;
    // The search also succeeds when the box holds no polygon, leaving `ref` at 0, so both have to
    // be checked.
    if (dtStatusSucceed(s.query->findNearestPoly(pos, extents, &s.filter, &ref, out)) && ref)
      return true;
    if (horizontal >= maxDistance) return false;
    horizontal = std::min(horizontal * 4, maxDistance);
    vertical *= 4;
  }
}

// The straight-line corners from `start` along `path` to `end`.
int Corners(const NavigationState& s, const float* start, const float* end, const dtPolyRef* path,
            int count, float* corners) {
  int n = 0;
  if (count <= 0) return 0;
  if (dtStatusFailed(s.query->findStraightPath(start, end, path, count, corners, nullptr, nullptr,
                                               &n, MAX_CORNERS)))
    return 0;
  return n;
}

// The point nearest to `target` on `ref` (the polygon a path search ended at, judged nearest by
// its corners) or on the polygons around it, all reachable through it.
void NearestAround(const NavigationState& s, const NavigationParameters& p, const float* target,
                   dtPolyRef& ref, float out[3]) {
  s.query->closestPointOnPoly(ref, target, out, nullptr);
  // Distances are compared horizontally only, so a goal high above the mesh does not distort which
  // point counts as nearest.
  float best = dtVdist2DSqr(out, target);
  constexpr int MAX_AROUND = 256;
  dtPolyRef around[MAX_AROUND];
  int found = 0;
  // Any point nearer to the target than `out` lies within sqrt(best) of the target, hence within
  // twice that of `out`. With `out` 3 units away and a radius of 0.5 the circle is 6.5 units. The
  // added radius keeps the circle from shrinking to nothing when `out` is already at the target.
  float radius = 2 * std::sqrt(best) + p.agentRadius;
  s.query->findPolysAroundCircle(ref, out, radius, &s.filter, around, nullptr, nullptr, &found,
                                 MAX_AROUND);
  for (int i = 0; i < found; ++i) {
    float point[3];
    if (dtStatusFailed(s.query->closestPointOnPoly(around[i], target, point, nullptr))) continue;
    float d = dtVdist2DSqr(point, target);
    // The small margin keeps the current polygon on a tie, instead of switching for a rounding
    // difference.
    if (d < best - 1e-6f) {
      best = d;
      ref = around[i];
      dtVcopy(out, point);
    }
  }
}

// Moves a point of `ref` closer to a wall than EDGE_CLEARANCE inwards, towards the middle of
// its polygon (convex, so the way stays inside).
void MoveOffEdge(const NavigationState& s, dtPolyRef ref, float out[3]) {
  constexpr float EDGE_CLEARANCE = 0.3f;
  float hitDistance = 0, hitPos[3], hitNormal[3];
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // When no wall lies within the clearance the reported distance equals the clearance, so the
  // point stays where it is.
  if (!dtStatusSucceed(s.query->findDistanceToWall(ref, out, EDGE_CLEARANCE, &s.filter,
                                                   &hitDistance, hitPos, hitNormal)) ||
      !(hitDistance < EDGE_CLEARANCE) ||
      !dtStatusSucceed(s.mesh->getTileAndPolyByRef(ref, &tile, &poly)))
    return;
  float middle[3] = {0, 0, 0};
  for (int i = 0; i < poly->vertCount; ++i)
    dtVadd(middle, middle, &tile->verts[poly->verts[i] * 3]);
  dtVscale(middle, middle, 1.0f / static_cast<float>(poly->vertCount));
  float toMiddle = std::sqrt(dtVdist2DSqr(out, middle));
  // The point already sits at the middle; dividing by this distance would blow up.
  if (toMiddle <= 1e-4f) return;
  float inward[3];
  // Moves by the missing clearance, as a fraction of the way to the middle. With a wall 0.1 away
  // and the middle 2 units off that is (0.3 - 0.1) / 2 = 0.1 of the way, or 0.2 units. The cap at
  // 1 stops the point at the middle of a small polygon.
  dtVlerp(inward, out, middle, std::min(1.0f, (EDGE_CLEARANCE - hitDistance) / toMiddle));
  // The blended point may float above or sink below the surface, so its height is taken from the
  // polygon again.
  s.query->closestPointOnPoly(ref, inward, out, nullptr);
}

// Where an agent at (startRef, start) really goes when sent to `goal`: the goal's nearest point
// of the mesh when the agent can get there, else the point nearest to the goal among those it
// can reach. A point at the mesh's edge is moved inwards a little, since crowd steering keeps
// agents off the edges and would never quite get there.
bool Reachable(const NavigationState& s, const NavigationParameters& p, dtPolyRef startRef,
               const float* start, Vector3 goal, dtPolyRef& ref, float out[3], bool* complete) {
  if (!Nearest(s, p, goal, 1000, ref, out)) return false;
  // Keeps the goal as it was asked for, because `out` now holds its place on the mesh and the
  // fallback must measure against the real goal.
  const float target[3] = {goal.x, goal.y, goal.z};
  dtPolyRef path[MAX_PATH_POLYS];
  int count = 0;
  if (dtStatusFailed(
          s.query->findPath(startRef, ref, start, out, &s.filter, path, &count, MAX_PATH_POLYS)) ||
      count == 0)
    return false;
  // A search towards a polygon it cannot get to still succeeds, with a path to the closest one it
  // found. Only the last polygon tells the two cases apart.
  bool reached = path[count - 1] == ref;
  if (complete) *complete = reached;
  if (!reached) {
    ref = path[count - 1];
    NearestAround(s, p, target, ref, out);
  }
  MoveOffEdge(s, ref, out);
  return true;
}

// Adds up the segments in three dimensions; none or one corner gives 0. Corners (0,0,0), (3,0,4)
// and (3,0,10) give 5 + 6 = 11.
float Length(const float* corners, int n) {
  float length = 0;
  for (int i = 1; i < n; ++i) length += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
  return length;
}
}  // namespace

bool NavigationMesh::NearestPoint(Vector3 position, Vector3& onMesh, float maxDistance) const {
  dtPolyRef ref;
  float out[3];
  if (!Nearest(*s_, settings_, position, maxDistance, ref, out)) return false;
  onMesh = {out[0], out[1], out[2]};
  return true;
}

// Searches twice: Reachable first settles where the path can end, then the search below runs to
// that settled point, which may be on another polygon than the goal's. `corners` is emptied up
// front, so a failure never leaves an older path in it.
bool NavigationMesh::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners,
                              bool* complete) const {
  corners.clear();
  dtPolyRef startRef, endRef;
  float start[3], end[3];
  if (!Nearest(*s_, settings_, from, 1000, startRef, start) ||
      !Reachable(*s_, settings_, startRef, start, to, endRef, end, complete))
    return false;
  dtPolyRef path[MAX_PATH_POLYS];
  int count = 0;
  if (dtStatusFailed(s_->query->findPath(startRef, endRef, start, end, &s_->filter, path, &count,
                                         MAX_PATH_POLYS)) ||
      count == 0)
    return false;
  float points[MAX_CORNERS * 3];
  int n = Corners(*s_, start, end, path, count, points);
  for (int i = 0; i < n; ++i)
    corners.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2]});
  return n > 0;
}

// Takes the agent's place from its transform. Any slot it held must be given up beforehand, as
// Build and PlaceAgent do, because the index is overwritten here. Without a mesh Nearest fails, so
// the crowd is known to exist further down.
bool NavigationMesh::AddToCrowd(PathAgent& agent) {
  agent.crowdIndex_ = -1;
  dtPolyRef ref;
  float pos[3];
  Vector3 at = agent.transform().position();
  if (!Nearest(*s_, settings_, at, 1000, ref, pos)) {
    WarnNoMeshNear(agent, at);
    return false;
  }
  dtCrowdAgentParams params{};
  params.radius = settings_.agentRadius;
  params.height = settings_.agentHeight;
  // Both ranges scale with the agent: a radius of 0.5 looks 4 units around for neighbours and
  // walls, and 7.5 units ahead for shortcuts.
  params.collisionQueryRange = settings_.agentRadius * 8;
  params.pathOptimizationRange = settings_.agentRadius * 15;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.separationWeight = 2;
  params.obstacleAvoidanceType = 0;
  params.maxSpeed = agent.speed;
  params.maxAcceleration = agent.acceleration;
  // The index is negative when all maxAgents slots are taken; Seat deals with both outcomes.
  int index = s_->crowd->addAgent(pos, &params);
  return Seat(agent, index, {pos[0], pos[1], pos[2]});
}

// Works for an agent without a slot too. The list entry has to go in every case, since later steps
// and builds dereference each pointer in it.
void NavigationMesh::Leave(PathAgent& agent) {
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
  if (agent.crowdIndex_ >= 0 && s_->crowd) s_->crowd->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
}

bool NavigationMesh::RequestDestination(PathAgent& agent, Vector3 destination) {
  if (agent.crowdIndex_ < 0) {
    WarnNotOnMesh(agent, destination);
    return false;
  }
  dtPolyRef ref;
  float pos[3];
  const dtCrowdAgent* a = s_->crowd->getAgent(agent.crowdIndex_);
  // Starts from the polygon and position the crowd holds, not from the transform, so the search
  // begins where the agent is known to stand on the mesh.
  if (!Reachable(*s_, settings_, a->corridor.getFirstPoly(), a->npos, destination, ref, pos,
                 nullptr)) {
    WarnDestinationOffMesh(agent, destination);
    // Drops the earlier target as well, so a refused order does not leave the agent walking to its
    // previous destination.
    s_->crowd->resetMoveTarget(agent.crowdIndex_);
    return false;
  }
  UpdateAgentParameters(agent);
  // This only queues the request. The crowd finds the route during later updates, and until then
  // PathPending is true.
  return s_->crowd->requestMoveTarget(agent.crowdIndex_, ref, pos);
}

// Clears the target but keeps the slot, so the agent stays in the crowd and the others still steer
// around it.
void NavigationMesh::StopAgent(PathAgent& agent) {
  if (agent.crowdIndex_ >= 0 && s_->crowd) s_->crowd->resetMoveTarget(agent.crowdIndex_);
}

// The position is set between removal and joining because AddToCrowd reads it from the transform
// to find the new place on the mesh.
void NavigationMesh::PlaceAgent(PathAgent& agent, Vector3 position) {
  if (agent.crowdIndex_ >= 0 && s_->crowd) s_->crowd->removeAgent(agent.crowdIndex_);
  agent.transform().SetPosition(position);
  AddToCrowd(agent);
}

// The agent must hold a slot. The crowd replaces the whole parameter set, so the current one is
// copied and only speed and acceleration are changed.
void NavigationMesh::UpdateAgentParameters(PathAgent& agent) {
  const dtCrowdAgent* a = s_->crowd->getAgent(agent.crowdIndex_);
  if (a->params.maxSpeed == agent.speed && a->params.maxAcceleration == agent.acceleration) return;
  dtCrowdAgentParams params = a->params;
  params.maxSpeed = agent.speed;
  params.maxAcceleration = agent.acceleration;
  s_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
}

void NavigationMesh::AdvanceCrowd(float seconds) {
  if (!s_->crowd || seconds <= 0) return;
  // Speed and acceleration are plain fields of the agent, so they are handed over before each
  // step; a change takes effect without a new destination.
  for (PathAgent* agent : agents_)
    if (agent->crowdIndex_ >= 0) UpdateAgentParameters(*agent);
  s_->crowd->update(seconds, nullptr);
  for (PathAgent* agent : agents_) {
    if (agent->crowdIndex_ < 0) continue;
    const dtCrowdAgent* a = s_->crowd->getAgent(agent->crowdIndex_);
    Transform& t = agent->transform();
    // The crowd's position overwrites the transform on every step, so moving the object by other
    // means does not last. PlaceAgent moves both.
    t.SetPosition({a->npos[0], a->npos[1], a->npos[2]});
    Vector3 flat{a->vel[0], 0, a->vel[2]};
    // The limit is on the squared speed, so below 0.1 units per second the agent keeps its facing
    // instead of turning with the jitter of a near standstill.
    if (agent->updateRotation && flat.SqrMagnitude() > 0.01f)
      t.SetRotation(Quaternion::LookRotation(flat));
    // Waits for a valid target, because until then the remaining distance is only a straight-line
    // estimate that could stop the agent too early.
    if (agent->hasDestination_ && !agent->stopped_ && agent->stoppingDistance > 0 &&
        a->targetState == DT_CROWDAGENT_TARGET_VALID) {
      float remaining = RemainingDistance(*agent);
      if (remaining <= agent->stoppingDistance) {
        agent->stopped_ = true;
        // Stored before the target is cleared, since RemainingDistance returns 0 without one. An
        // agent that stops 1.9 units short with a stoppingDistance of 2 keeps the 1.9.
        agent->stoppedRemaining_ = remaining;
        s_->crowd->resetMoveTarget(agent->crowdIndex_);
      }
    }
  }
}

// The agent must hold a slot. The three states cover a request from the moment it is made until
// its route is found or given up.
bool NavigationMesh::PathPending(const PathAgent& agent) const {
  const dtCrowdAgent* a = s_->crowd->getAgent(agent.crowdIndex_);
  return a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavigationMesh::RemainingDistance(const PathAgent& agent) const {
  const dtCrowdAgent* a = s_->crowd->getAgent(agent.crowdIndex_);
  if (PathPending(agent)) {
    Vector3 here{a->npos[0], a->npos[1], a->npos[2]};
    // The route's length is not known yet, so this is the straight line to the destination, held
    // at 0.1 or more so that a fresh request never reads as arrived.
    return std::max(0.1f, Vector3::Distance(here, agent.destination_));
  }
  // No route was found, so infinity keeps any comparison with a stopping distance from succeeding.
  // An agent with no target at all gets 0 on the next line.
  if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) return std::numeric_limits<float>::infinity();
  if (a->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
  float corners[MAX_CORNERS * 3];
  int n = Corners(*s_, a->npos, a->corridor.getTarget(), a->corridor.getPath(),
                  a->corridor.getPathCount(), corners);
  // Falls back to the straight distance when no corners could be made, so a failed query is not
  // mistaken for arrival.
  return n > 0 ? Length(corners, n) : dtVdist(a->npos, a->corridor.getTarget());
}

Vector3 NavigationMesh::AgentVelocity(const PathAgent& agent) const {
  const dtCrowdAgent* a = s_->crowd->getAgent(agent.crowdIndex_);
  return {a->vel[0], a->vel[1], a->vel[2]};
}

// Each polygon draws its whole outline, so an edge shared by two polygons is added twice.
void NavigationMesh::DrawMesh(Color color, float duration) {
  if (!s_->mesh || !world_) return;
  DebugLines& lines = DebugLines::Of(*world_);
  const dtNavMesh& mesh = *s_->mesh;
  for (int i = 0; i < mesh.getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh.getTile(i);
    // The tile table can have unused entries, which carry no header.
    if (!tile || !tile->header) continue;
    for (int j = 0; j < tile->header->polyCount; ++j) {
      const dtPoly& poly = tile->polys[j];
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* a = &tile->verts[poly.verts[k] * 3];
        // The remainder closes the outline: with four corners, corner 3 connects back to corner 0.
        const float* b = &tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
        // Lifted slightly so the lines do not sink into the ground they lie on.
        lines.Add({a[0], a[1] + 0.05f, a[2]}, {b[0], b[1] + 0.05f, b[2]}, color, duration);
      }
    }
  }
}

void NavigationMesh::DrawPaths(Color color, float duration) {
  if (!s_->crowd || !world_) return;
  DebugLines& lines = DebugLines::Of(*world_);
  for (PathAgent* agent : agents_) {
    if (agent->crowdIndex_ < 0) continue;
    const dtCrowdAgent* a = s_->crowd->getAgent(agent->crowdIndex_);
    // Only a valid target has a settled route; waiting, failed and idle agents draw nothing.
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    float corners[MAX_CORNERS * 3];
    int n = Corners(*s_, a->npos, a->corridor.getTarget(), a->corridor.getPath(),
                    a->corridor.getPathCount(), corners);
    for (int i = 1; i < n; ++i) {
      const float* p = &corners[(i - 1) * 3];
      const float* q = &corners[i * 3];
      lines.Add({p[0], p[1] + 0.1f, p[2]}, {q[0], q[1] + 0.1f, q[2]}, color, duration, false);
    }
  }
}

}  // namespace engine
