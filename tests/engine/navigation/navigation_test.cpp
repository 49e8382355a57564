// The navigation mesh and its agents on small fields: a ground with walls, agents walking it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/debug_lines.h"
#include "engine/navigation/navigation.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

class NavigationTest : public ::testing::Test {
 protected:
  PhysicsScene scene;
  NavigationMesh& mesh() { return NavigationMesh::Of(scene.world); }

  void SetUp() override { scene.Ground(0, {20, 1, 20}); }

  PathAgent* Agent(Vector3 at, std::string name = "Agent") {
    auto* o = scene.Object(std::move(name));
    o->transform().SetPosition(at);
    return o->AddComponent<PathAgent>();
  }
  // Walks the frames until every agent's path is at its end (or the time is up).
  void WalkUntilArrived(std::initializer_list<PathAgent*> agents, float seconds = 20) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      scene.Frame();
      bool all = true;
      for (PathAgent* a : agents) all = all && a->remainingDistance() < 0.1f;
      if (all) return;
    }
  }
  static float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(NavigationTest, PathGoesAroundAWallAndTheAgentWalksIt) {
  scene.StaticBox({0, 1, 0}, {1, 2, 10});  // x −0.5..0.5, z −5..5
  ASSERT_TRUE(mesh().Build(NavigationParameters{}));
  std::vector<Vector3> corners;
  bool complete = false;
  ASSERT_TRUE(mesh().FindPath({-5, 0, 0}, {5, 0, 0}, corners, &complete));
  EXPECT_TRUE(complete);
  ASSERT_GE(corners.size(), 3u);  // a detour, not the straight line through the wall
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i)
    length += Vector3::Distance(corners[i - 1], corners[i]);
  EXPECT_GT(length, 2 * std::hypot(5.0f, 5.5f) - 0.5f);

  PathAgent* agent = Agent({-5, 0, 0});
  ASSERT_TRUE(agent->isOnMesh());
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  float walked = 0;
  Vector3 last = agent->transform().position();
  for (int frame = 0; frame < 20 * 60 && !(agent->remainingDistance() < 0.1f); ++frame) {
    scene.Frame();
    Vector3 p = agent->transform().position();
    walked += Flat(last, p);
    last = p;
    float outX = std::max(0.0f, std::fabs(p.x) - 0.5f), outZ = std::max(0.0f, std::fabs(p.z) - 5);
    ASSERT_GT(std::hypot(outX, outZ), 0.4f)  // the radius, less voxel rounding at corners
        << "frame " << frame << " at " << p.x << ", " << p.z;
  }
  EXPECT_LT(agent->remainingDistance(), 0.1f);
  EXPECT_LT(Flat(agent->transform().position(), {5, 0, 0}), 0.15f);
  EXPECT_NEAR(agent->transform().position().y, 0, 0.15f);  // feet on the ground
  EXPECT_GT(walked, length - 1);
}

// An agent far from the mesh stands where it is and says so; sent somewhere, it says why it
// cannot go. An agent on the mesh sent far off it says that the destination has no mesh.
TEST_F(NavigationTest, AgentsThatCannotStandOrGoSayWhy) {
  ASSERT_TRUE(mesh().Build(NavigationParameters{}));
  PathAgent* lost = Agent({5000, 0, 5000}, "Lost");
  EXPECT_FALSE(lost->isOnMesh());
  EXPECT_FALSE(lost->SetDestination({1, 0, 1}));
  PathAgent* walker = Agent({0, 0, 0}, "Walker");
  ASSERT_TRUE(walker->isOnMesh());
  EXPECT_FALSE(walker->SetDestination({-5000, 0, 5000}));
  const std::vector<std::string> said = scene.log.Texts(LogLevel::Warning);
  const std::vector<std::string> expected = {
      "Lost: no navigation mesh near (5000.00, 0.00, 5000.00); the agent stands",
      "Lost: not on a navigation mesh, so it cannot walk to (1.00, 0.00, 1.00)",
      "Walker: no navigation mesh near the destination (-5000.00, 0.00, 5000.00)"};
  EXPECT_EQ(said, expected);
}

TEST_F(NavigationTest, UnreachableGoalLeadsToTheNearestReachablePoint) {
  // A closed pen around (5, 0, 5): its inside is walkable but cut off from the rest.
  scene.StaticBox({5, 1, 2}, {7, 2, 1});
  scene.StaticBox({5, 1, 8}, {7, 2, 1});
  scene.StaticBox({2, 1, 5}, {1, 2, 7});
  scene.StaticBox({8, 1, 5}, {1, 2, 7});
  ASSERT_TRUE(mesh().Build(NavigationParameters{}));
  std::vector<Vector3> corners;
  bool complete = true;
  ASSERT_TRUE(mesh().FindPath({-5, 0, 5}, {5, 0, 5}, corners, &complete));
  EXPECT_FALSE(complete);
  // Outside the pen's west wall, right across from the goal.
  EXPECT_LT(corners.back().x, 1.1f);
  EXPECT_NEAR(corners.back().z, 5, 0.3f);

  PathAgent* agent = Agent({-5, 0, 5});
  ASSERT_TRUE(agent->SetDestination({5, 0, 5}));
  WalkUntilArrived({agent});
  EXPECT_LT(agent->remainingDistance(), 0.1f);
  Vector3 p = agent->transform().position();
  EXPECT_LT(p.x, 1.1f);
  EXPECT_NEAR(p.z, 5, 0.3f);
}

TEST_F(NavigationTest, FreshPathReadsAtLeastATenthUntilPlanned) {
  ASSERT_TRUE(mesh().Build(NavigationParameters{}));
  PathAgent* agent = Agent({0, 0, 0});
  EXPECT_EQ(agent->remainingDistance(), 0);  // no path yet
  ASSERT_TRUE(agent->SetDestination(agent->transform().position()));
  EXPECT_TRUE(agent->pathPending());
  EXPECT_GE(agent->remainingDistance(), 0.1f);  // where it stands, yet not arrived before planning
  scene.Frame();
  EXPECT_FALSE(agent->pathPending());
  EXPECT_LT(agent->remainingDistance(), 0.1f);

  ASSERT_TRUE(agent->SetDestination({6, 0, 8}));
  EXPECT_NEAR(agent->remainingDistance(), 10, 0.01f);  // the straight distance while pending
  scene.Frame();
  EXPECT_NEAR(agent->remainingDistance(), 10, 0.2f);  // now along the path

  agent->ClearPath();
  EXPECT_EQ(agent->remainingDistance(), 0);
  EXPECT_FALSE(agent->hasPath());
}

TEST_F(NavigationTest, TwoAgentsCrossingKeepApart) {
  ASSERT_TRUE(mesh().Build(NavigationParameters{}));
  PathAgent* a = Agent({-6, 0, 0}, "A");
  PathAgent* b = Agent({6, 0, 0.1f}, "B");
  a->SetDestination({6, 0, 0});
  b->SetDestination({-6, 0, 0});
  float closest = 1e9f;
  for (int frame = 0; frame < 15 * 60; ++frame) {
    scene.Frame();
    closest = std::min(closest, Flat(a->transform().position(), b->transform().position()));
    if (a->remainingDistance() < 0.1f && b->remainingDistance() < 0.1f) break;
  }
  EXPECT_LT(a->remainingDistance(), 0.1f);
  EXPECT_LT(b->remainingDistance(), 0.1f);
  // Each keeps its radius (0.5) clear of the other; a little give when they squeeze past.
  EXPECT_GT(closest, 0.9f);
}

TEST_F(NavigationTest, BuildReadsOnlyStaticSolidCollidersOnItsLayers) {
  auto* wall = scene.StaticBox({0, 1, 0}, {1, 2, 30});  // cuts the field in two
  wall->SetLayer(5);
  scene.TriggerBox({3, 1, 0}, {1, 2, 30});   // triggers are never walls
  scene.DynamicBox({-3, 1, 0}, {1, 2, 30});  // nor anything that moves
  NavigationParameters groundOnly;
  groundOnly.layerMask = 1u << 0;
  ASSERT_TRUE(mesh().Build(groundOnly));
  std::vector<Vector3> corners;
  bool complete = false;
  ASSERT_TRUE(mesh().FindPath({-6, 0, 0}, {6, 0, 0}, corners, &complete));
  EXPECT_TRUE(complete);
  EXPECT_EQ(corners.size(), 2u);  // straight across

  ASSERT_TRUE(mesh().Build(NavigationParameters{}));  // every layer: the wall now counts
  ASSERT_TRUE(mesh().FindPath({-6, 0, 0}, {6, 0, 0}, corners, &complete));
  EXPECT_FALSE(complete);

  wall->SetActive(false);  // static geometry changed: seen after a rebuild
  ASSERT_TRUE(mesh().Rebuild());
  ASSERT_TRUE(mesh().FindPath({-6, 0, 0}, {6, 0, 0}, corners, &complete));
  EXPECT_TRUE(complete);
}

TEST_F(NavigationTest, BuildFailuresSayWhy) {
  NavigationParameters nothing, tooFine, tooWide;
  nothing.layerMask = 1u << 7;
  tooFine.cellSize = 0.002f;  // 20 units: 10000 cells a side
  tooWide.agentRadius = 12;   // wider than the 20-unit ground: nothing is left to stand on
  const std::pair<NavigationParameters, const char*> cases[] = {
      {nothing, "no static solid collider on the chosen layers"},
      {tooFine, "the static geometry spans 10000 x 10000 cells; raise cellSize"},
      {tooWide,
       "nothing is walkable: no surface flat enough with 2.000000 units of room above and "
       "12.000000 units"},
  };
  for (const auto& [parameters, error] : cases) {
    ASSERT_TRUE(mesh().Build(NavigationParameters{}));
    EXPECT_FALSE(mesh().Build(parameters));
    EXPECT_FALSE(mesh().IsBuilt()) << "the old mesh is gone too";
    ASSERT_FALSE(scene.log.Errors().empty());
    EXPECT_EQ(scene.log.Errors().back().find(std::string("Navigation mesh not built: ") + error),
              0u)
        << scene.log.Errors().back();
  }

  PathAgent* agent = Agent({0, 0, 0});
  EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
  EXPECT_TRUE(std::isinf(agent->remainingDistance()));  // never reads as arrived
}

TEST_F(NavigationTest, AgentsJoinAMeshBuiltAfterThemAndDebugLinesShowMeshAndPaths) {
  PathAgent* agent = Agent({-5, 0, -5});
  EXPECT_FALSE(agent->isOnMesh());
  auto* surface = scene.Object("Surface")->AddComponent<NavigationSurface>();
  (void)surface;
  scene.Frame();  // the surface builds on start
  ASSERT_TRUE(mesh().IsBuilt());
  EXPECT_TRUE(agent->isOnMesh());
  agent->SetDestination({5, 0, 5});
  scene.Frames(3);

  DebugLines& lines = DebugLines::Of(scene.world);
  lines.Clear();
  mesh().DrawMesh();
  size_t meshLines = lines.History().size();
  EXPECT_GE(meshLines, 4u);
  mesh().DrawPaths();
  ASSERT_GT(lines.History().size(), meshLines);
  EXPECT_NEAR(lines.History().back().to.x, 5, 0.2f);  // the path ends at the destination
}

}  // namespace
}  // namespace engine::testing
