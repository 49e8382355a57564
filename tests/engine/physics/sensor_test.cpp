#include <gtest/gtest.h>

#include "engine/core/debug_lines.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

class Coin : public Behaviour {
  ENGINE_TYPE(Coin, Behaviour)
};

TEST(RangeSensor, TracksWhatMovesInAndOutOnItsLayers) {
  PhysicsScene s;
  auto* player = s.Object("Player");
  auto* sensor = player->AddComponent<RangeSensor>();
  sensor->radius = 2;
  sensor->layerMask = 1u << 12;
  // A coin whose collider sits on a child, so the body's object is what is detected.
  RigidBody* coin = s.DynamicSphere({5, 0, 0}, 0.2f, "Coin");
  coin->SetKinematic(true);
  coin->sceneObject().SetLayer(12);
  coin->sceneObject().AddComponent<Coin>();
  auto* extra = s.Object("Rim", &coin->sceneObject());
  extra->SetLayer(12);
  extra->AddComponent<SphereCollider>()->SetRadius(0.3f);
  s.StaticBox({1, 0, 0}, {0.5f, 0.5f, 0.5f}, "Rock");  // layer 0: not seen
  RigidBody* near = s.DynamicSphere({0, 0, 1}, 0.2f, "NearCoin");
  near->SetKinematic(true);
  near->sceneObject().SetLayer(12);

  s.Frame();
  EXPECT_EQ(sensor->DetectedObjects(), std::vector<SceneObject*>{&near->sceneObject()});
  coin->transform().SetPosition({1.5f, 0, 0});
  s.Frames(2);
  // Nearest first; the coin counted once for its two colliders.
  EXPECT_EQ(sensor->DetectedObjects(),
            (std::vector<SceneObject*>{&near->sceneObject(), &coin->sceneObject()}));
  std::vector<Coin*> coins{nullptr, nullptr, nullptr};
  sensor->GetDetectedComponents(coins);
  EXPECT_EQ(coins, std::vector<Coin*>{coin->GetComponent<Coin>()});
  // The sensor moves away from both.
  player->transform().SetPosition({0, 0, -10});
  s.Frame();
  EXPECT_TRUE(sensor->DetectedObjects().empty());
  player->transform().SetPosition({0, 0, 0});
  s.Frame();
  EXPECT_EQ(sensor->DetectedObjects().size(), 2u);
  // Destroyed during the frame: gone from the answer at once.
  Destroy(&near->sceneObject());
  EXPECT_EQ(sensor->DetectedObjects(), std::vector<SceneObject*>{&coin->sceneObject()});
  sensor->SetEnabled(false);
  EXPECT_FALSE(sensor->HasDetections());
}

TEST(DebugLines, LastTheirDurationOrOneFrame) {
  PhysicsScene s;
  auto& lines = DebugLines::Of(s.world);
  lines.Add({0, 0, 0}, {1, 0, 0}, Color::Red(), 0, false);
  lines.Add({0, 0, 0}, {0, 1, 0}, Color::Green(), 0.1f);
  ASSERT_EQ(lines.Visible().size(), 2u);
  EXPECT_FALSE(lines.Visible()[0].depthTest);
  s.Frame();
  ASSERT_EQ(lines.Visible().size(), 1u);
  EXPECT_EQ(lines.Visible()[0].color, Color::Green());
  s.Seconds(0.1f);
  EXPECT_TRUE(lines.Visible().empty());
  EXPECT_EQ(lines.History().size(), 2u);
}

}  // namespace
}  // namespace engine::testing
