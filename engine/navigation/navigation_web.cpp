// The navigation mesh in the web page: Recast and Detour compiled to WebAssembly (the npm
// registry's @recast-navigation/wasm), a module of their own that the page loads before the
// game starts and hands over as Module.navigation. Every call goes through web/library.js to
// web/navigation.mjs, which does what navigation_recast.cpp does natively, step for step; here
// the game's side gathers the colliders, works out the voxel grid (navigation_geometry.h, as
// natively) and keeps the agents.
// Without the package (it failed to load) every build fails with "no navigation in this build"
// and agents never move, as in a build without navigation.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_mesh.h"
#include "engine/navigation/path_agent.h"

extern "C" {
// Meshes and agents cross to the page as plain numbers: mesh 0 means none, agent index -1 means
// not placed, and points travel as three floats in a row.
int bricktown_navigation_available();
// The counts are of whole vertices and triangles, not of array elements. A result of 0 means
// failure, with the reason in `error`.
int bricktown_navigation_build(const float* vertices, int vertexCount, const int* triangles,
                               int triangleCount, const float* config, int* polygons, char* error,
                               int errorSize);
void bricktown_navigation_free(int mesh);
int bricktown_navigation_nearest(int mesh, float x, float y, float z, float maxDistance,
                                 float* out);
int bricktown_navigation_find_path(int mesh, const float* from, const float* to, float* out,
                                   int maxCorners, bool* complete);
int bricktown_navigation_add_agent(int mesh, float x, float y, float z, float speed,
                                   float acceleration, float* out);
void bricktown_navigation_remove_agent(int mesh, int index);
void bricktown_navigation_set_speed(int mesh, int index, float speed, float acceleration);
int bricktown_navigation_request(int mesh, int index, float x, float y, float z);
void bricktown_navigation_reset(int mesh, int index);
void bricktown_navigation_update(int mesh, float seconds);
// Fills seven floats: position in 0 to 2, velocity in 3 to 5, target state in 6.
void bricktown_navigation_agent(int mesh, int index, float* out);
float bricktown_navigation_remaining(int mesh, int index);
// Returns how many floats the edges take, so a first call with a null buffer and 0 only asks for
// the size.
int bricktown_navigation_edges(int mesh, float* out, int maxFloats);
int bricktown_navigation_corners(int mesh, int index, float* out, int maxPoints);
}

namespace engine {

namespace {
constexpr int MAX_CORNERS = 256;

// Detour's target states of a crowd agent.
enum TargetState {
  TARGET_NONE = 0,
  TARGET_FAILED = 1,
  TARGET_VALID = 2,
  TARGET_REQUESTING = 3,
  TARGET_WAITING_FOR_QUEUE = 4,
  TARGET_WAITING_FOR_PATH = 5
};

// An agent as the crowd has it now.
struct CrowdAgent {
  Vector3 position, velocity;
  int targetState = TARGET_NONE;
};
}  // namespace

// Owns one mesh on the page's side. Copying is off because two owners of the same number would
// free it twice.
struct NavigationState {
  int mesh = 0;  // the page's number of the mesh; 0: none
  int polygons = 0;
  NavigationState() = default;
  NavigationState(const NavigationState&) = delete;
  NavigationState& operator=(const NavigationState&) = delete;
  ~NavigationState() {
    if (mesh) bricktown_navigation_free(mesh);
  }
  // Asks the page afresh on each call and checks nothing, so callers must first make sure of a
  // mesh and an agent index that is not -1.
  CrowdAgent Agent(int index) const {
    float out[7];
    bricktown_navigation_agent(mesh, index, out);
    return {{out[0], out[1], out[2]}, {out[3], out[4], out[5]}, static_cast<int>(out[6])};
  }
};

// s_ starts out holding an empty state and Build puts a new one in its place, so the methods here
// test s_->mesh and not s_ itself.
NavigationMesh::NavigationMesh() : s_(std::make_unique<NavigationState>()) {}
NavigationMesh::~NavigationMesh() = default;

bool NavigationMesh::Available() {
  return bricktown_navigation_available() != 0;
}
bool NavigationMesh::IsBuilt() const {
  return s_->mesh != 0;
}
int NavigationMesh::polygonCount() const {
  return s_->polygons;
}

namespace {
// The grid and the agents' size in the order the page's side reads them (web/library.js).
std::array<float, 26> PackConfig(const VoxelGrid& grid, const NavigationParameters& p) {
  return {grid.cellSize,
          grid.cellHeight,
          grid.walkableSlope,
          static_cast<float>(grid.walkableHeight),
          static_cast<float>(grid.walkableClimb),
          static_cast<float>(grid.walkableRadius),
          static_cast<float>(grid.maxEdgeLength),
          grid.maxSimplificationError,
          static_cast<float>(grid.minRegionArea),
          static_cast<float>(grid.mergeRegionArea),
          static_cast<float>(grid.maxVertsPerPoly),
          grid.detailSampleDistance,
          grid.detailSampleMaxError,
          grid.min[0],
          grid.min[1],
          grid.min[2],
          grid.max[0],
          grid.max[1],
          grid.max[2],
          static_cast<float>(grid.width),
          static_cast<float>(grid.height),
          p.agentRadius,
          p.agentHeight,
          p.agentMaxClimb,
          static_cast<float>(p.maxAgents),
          0};
}
}  // namespace

bool NavigationMesh::Build(const NavigationParameters& p) {
  // The indices belong to the crowd of the old mesh, which the next line frees. Clearing them
  // first leaves the agents off the mesh if the build fails further down.
  for (PathAgent* a : agents_) a->crowdIndex_ = -1;
  // Dropping the old state frees its mesh, so a failed build leaves no mesh at all and not the
  // previous one.
  s_ = std::make_unique<NavigationState>();
  settings_ = p;
  if (!Available()) {
    Log::Error("no navigation in this build");
    return false;
  }
  auto fail = [](const std::string& why) {
    Log::Error("Navigation mesh not built: " + why);
    return false;
  };
  NavigationBuildInput input;
  // An empty string means the input is ready; otherwise it says what was wrong and nothing is sent
  // to the page.
  if (std::string problem = PrepareNavigationBuild(world_, p, input); !problem.empty())
    return fail(problem);
  const std::array<float, 26> config = PackConfig(input.grid, p);
  const NavigationGeometry& geometry = input.geometry;
  // Starts as an empty string so that `fail` can read it even when no reason was written.
  char error[256] = "";
  int polygons = 0;
  // Both arrays are flat, hence the divisions by 3: 12 floats and 6 indices make 4 vertices and 2
  // triangles.
  int mesh = bricktown_navigation_build(
      geometry.vertices.data(), static_cast<int>(geometry.vertices.size() / 3),
      geometry.triangles.data(), static_cast<int>(geometry.triangles.size() / 3), config.data(),
      &polygons, error, sizeof error);
  if (!mesh) return fail(error);
  s_->mesh = mesh;
  s_->polygons = polygons;
  // Takes in the agents that joined before this build or stood on the old mesh. One with no mesh
  // near it keeps index -1, which does not fail the build.
  for (PathAgent* a : agents_) AddToCrowd(*a);
  return true;
}

// `onMesh` is written only on success; without a mesh or a point in reach it keeps its old value.
bool NavigationMesh::NearestPoint(Vector3 position, Vector3& onMesh, float maxDistance) const {
  float out[3];
  if (!s_->mesh ||
      !bricktown_navigation_nearest(s_->mesh, position.x, position.y, position.z, maxDistance, out))
    return false;
  onMesh = {out[0], out[1], out[2]};
  return true;
}

// `corners` is emptied even when there is no path, while `complete` is written only when one was
// found, so callers should look at the result first.
bool NavigationMesh::FindPath(Vector3 from, Vector3 to, std::vector<Vector3>& corners,
                              bool* complete) const {
  corners.clear();
  if (!s_->mesh) return false;
  const float start[3] = {from.x, from.y, from.z}, end[3] = {to.x, to.y, to.z};
  // Room for 256 corners of three floats; the limit passed below is counted in corners, not
  // floats.
  float points[MAX_CORNERS * 3];
  bool reached = false;
  int n = bricktown_navigation_find_path(s_->mesh, start, end, points, MAX_CORNERS, &reached);
  for (int i = 0; i < n; ++i)
    corners.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2]});
  if (n > 0 && complete) *complete = reached;
  return n > 0;
}

// Adds the agent where its transform stands. The index is reset without telling the page, so an
// agent already in the crowd must be removed first, as PlaceAgent does.
bool NavigationMesh::AddToCrowd(PathAgent& agent) {
  agent.crowdIndex_ = -1;
  if (!s_->mesh) return false;
  Vector3 at = agent.transform().position();
  float pos[3];
  int index = bricktown_navigation_add_agent(s_->mesh, at.x, at.y, at.z, agent.speed,
                                             agent.acceleration, pos);
  // Only -1 is taken as no mesh nearby; any other index goes on to Seat together with the point
  // the page returned.
  if (index == -1) {
    WarnNoMeshNear(agent, at);
    return false;
  }
  return Seat(agent, index, {pos[0], pos[1], pos[2]});
}

// Also works for an agent that never got onto the mesh: it is just taken off the list.
void NavigationMesh::Leave(PathAgent& agent) {
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
  if (agent.crowdIndex_ >= 0 && s_->mesh)
    bricktown_navigation_remove_agent(s_->mesh, agent.crowdIndex_);
  agent.crowdIndex_ = -1;
}

bool NavigationMesh::RequestDestination(PathAgent& agent, Vector3 destination) {
  if (agent.crowdIndex_ < 0) {
    WarnNotOnMesh(agent, destination);
    return false;
  }
  // Sends the current speed and acceleration along, since they may have changed after the last
  // step.
  UpdateAgentParameters(agent);
  if (!bricktown_navigation_request(s_->mesh, agent.crowdIndex_, destination.x, destination.y,
                                    destination.z)) {
    WarnDestinationOffMesh(agent, destination);
    return false;
  }
  return true;
}

// Drops the target but keeps the agent in the crowd, so its index stays good for the next request.
void NavigationMesh::StopAgent(PathAgent& agent) {
  if (agent.crowdIndex_ >= 0 && s_->mesh) bricktown_navigation_reset(s_->mesh, agent.crowdIndex_);
}

// The order matters: the old index must be given back before AddToCrowd overwrites it, and the
// transform must be moved before AddToCrowd reads it. With no mesh near, the object still ends up
// at `position`, off the mesh.
void NavigationMesh::PlaceAgent(PathAgent& agent, Vector3 position) {
  if (agent.crowdIndex_ >= 0 && s_->mesh)
    bricktown_navigation_remove_agent(s_->mesh, agent.crowdIndex_);
  agent.transform().SetPosition(position);
  AddToCrowd(agent);
}

// Checks neither mesh nor index; callers do that.
void NavigationMesh::UpdateAgentParameters(PathAgent& agent) {
  bricktown_navigation_set_speed(s_->mesh, agent.crowdIndex_, agent.speed, agent.acceleration);
}

// Sends the agents' settings, steps the crowd once, then copies the results back to the
// transforms. A zero or negative time changes nothing.
void NavigationMesh::AdvanceCrowd(float seconds) {
  if (!s_->mesh || seconds <= 0) return;
  for (PathAgent* agent : agents_)
    if (agent->crowdIndex_ >= 0) UpdateAgentParameters(*agent);
  bricktown_navigation_update(s_->mesh, seconds);
  for (PathAgent* agent : agents_) {
    if (agent->crowdIndex_ < 0) continue;
    CrowdAgent a = s_->Agent(agent->crowdIndex_);
    Transform& t = agent->transform();
    t.SetPosition(a.position);
    // Height is left out so that a slope does not tilt the object. The limit is a squared speed:
    // below 0.1 units per second the agent keeps its facing, as the direction means little there.
    Vector3 flat{a.velocity.x, 0, a.velocity.z};
    if (agent->updateRotation && flat.SqrMagnitude() > 0.01f)
      t.SetRotation(Quaternion::LookRotation(flat));
    // Only a finished path counts, because while planning RemainingDistance gives the straight
    // distance, which may be far shorter than the way round.
    if (agent->hasDestination_ && !agent->stopped_ && agent->stoppingDistance > 0 &&
        a.targetState == TARGET_VALID) {
      float remaining = RemainingDistance(*agent);
      if (remaining <= agent->stoppingDistance) {
        agent->stopped_ = true;
        // Kept because the reset drops the target, after which the crowd can no longer tell the
        // distance. With a stoppingDistance of 2 and 1.9 left, remainingDistance() goes on reading
        // 1.9.
        agent->stoppedRemaining_ = remaining;
        bricktown_navigation_reset(s_->mesh, agent->crowdIndex_);
      }
    }
  }
}

namespace {
bool Pending(int state) {
  return state == TARGET_REQUESTING || state == TARGET_WAITING_FOR_QUEUE ||
         state == TARGET_WAITING_FOR_PATH;
}
}  // namespace

// Tests the mesh but not the index; PathAgent::pathPending checks isOnMesh() before it calls.
bool NavigationMesh::PathPending(const PathAgent& agent) const {
  return s_->mesh && Pending(s_->Agent(agent.crowdIndex_).targetState);
}

float NavigationMesh::RemainingDistance(const PathAgent& agent) const {
  if (!s_->mesh) return std::numeric_limits<float>::infinity();
  CrowdAgent a = s_->Agent(agent.crowdIndex_);
  // Must come before the test for TARGET_VALID, or a path still being planned would read 0, as if
  // the agent had arrived.
  if (Pending(a.targetState))
    return std::max(0.1f, Vector3::Distance(a.position, agent.destination_));
  if (a.targetState == TARGET_FAILED) return std::numeric_limits<float>::infinity();
  if (a.targetState != TARGET_VALID) return 0;
  return bricktown_navigation_remaining(s_->mesh, agent.crowdIndex_);
}

Vector3 NavigationMesh::AgentVelocity(const PathAgent& agent) const {
  return s_->mesh ? s_->Agent(agent.crowdIndex_).velocity : Vector3{};
}

void NavigationMesh::DrawMesh(Color color, float duration) {
  if (!s_->mesh || !world_) return;
  int n = bricktown_navigation_edges(s_->mesh, nullptr, 0);
  std::vector<float> edges(n);
  // The second call must deliver just as many floats as the first announced; otherwise nothing is
  // drawn.
  if (n == 0 || bricktown_navigation_edges(s_->mesh, edges.data(), n) != n) return;
  DebugLines& lines = DebugLines::Of(*world_);
  // Six floats make one edge, two points of three. The bound skips an incomplete tail: 14 floats
  // give 2 edges. The small lift keeps the lines from sinking into the surface.
  for (int i = 0; i + 5 < n; i += 6)
    lines.Add({edges[i], edges[i + 1] + 0.05f, edges[i + 2]},
              {edges[i + 3], edges[i + 4] + 0.05f, edges[i + 5]}, color, duration);
}

void NavigationMesh::DrawPaths(Color color, float duration) {
  if (!s_->mesh || !world_) return;
  DebugLines& lines = DebugLines::Of(*world_);
  for (PathAgent* agent : agents_) {
    if (agent->crowdIndex_ < 0 || s_->Agent(agent->crowdIndex_).targetState != TARGET_VALID)
      continue;
    float points[8 * 3];
    int n = bricktown_navigation_corners(s_->mesh, agent->crowdIndex_, points, 8);
    // Joins each corner to the one before it, so 3 corners give 2 lines and fewer than 2 give
    // none.
    for (int i = 1; i < n; ++i) {
      const float* p = &points[(i - 1) * 3];
      const float* q = &points[i * 3];
      lines.Add({p[0], p[1] + 0.1f, p[2]}, {q[0], q[1] + 0.1f, q[2]}, color, duration, false);
    }
  }
}

}  // namespace engine

// The world's path agents as JSON, for the page's tests: {"available": …, "built": …,
// "polygons": …, "agents": [{"name", "position": [x, y, z], "destination", "remaining",
// "pending", "onMesh", "hasPath"}, …]} ("remaining" is null when it reads infinity). The text
// stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bricktown_navigation_state() {
  // Static so that the returned pointer outlives the call; the local stream's own text would be
  // gone.
  static std::string text;
  engine::World* world = engine::World::Current();
  if (!world) return "null";
  const engine::NavigationMesh* mesh = world->GetSystem<engine::NavigationMesh>();
  std::ostringstream out;
  auto vector = [&out](engine::Vector3 v) { out << "[" << v.x << "," << v.y << "," << v.z << "]"; };
  auto quoted = [&out](const std::string& text) {
    out << '"';
    for (char c : text) {
      // Quotes and backslashes are escaped, and control characters are dropped because JSON does
      // not allow them bare in a string.
      if (c == '"' || c == '\\') out << '\\';
      if (static_cast<unsigned char>(c) >= 0x20) out << c;
    }
    out << '"';
  };
  out << "{\"available\":" << (engine::NavigationMesh::Available() ? "true" : "false")
      << ",\"built\":" << (mesh && mesh->IsBuilt() ? "true" : "false")
      << ",\"polygons\":" << (mesh ? mesh->polygonCount() : 0) << ",\"agents\":[";
  bool first = true;
  for (engine::PathAgent* agent : world->FindAll<engine::PathAgent>()) {
    out << (first ? "" : ",") << "{\"name\":";
    quoted(agent->sceneObject().name());
    out << ",\"position\":";
    first = false;
    vector(agent->transform().position());
    out << ",\"destination\":";
    vector(agent->destination());
    float remaining = agent->remainingDistance();
    out << ",\"remaining\":";
    // JSON has no number for infinity, and the stream would print a bare word that breaks the
    // parse.
    if (std::isfinite(remaining))
      out << remaining;
    else
      out << "null";
    out << ",\"pending\":" << (agent->pathPending() ? "true" : "false")
        << ",\"onMesh\":" << (agent->isOnMesh() ? "true" : "false")
        << ",\"hasPath\":" << (agent->hasPath() ? "true" : "false") << "}";
  }
  out << "]}";
  text = out.str();
  return text.c_str();
}
