// Content that would make a load run on: many components on one object load and are looked up in
// work that grows with their number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "tests/engine/core/test_types.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::Holder;
using testing::TestWorld;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class ContentBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { Holder::StaticType(); }

  WorldSettings Settings() const {
    WorldSettings s = TestWorld::DefaultSettings();
    s.contentRoot = root_;
    return s;
  }

  const fs::path dir_ = testing::FreshTempDir("content-bounds");
  const fs::path root_ = dir_ / "content";
};

// Many components on one object load, and look-ups order them, in work that grows with their
// number: their places are known, not searched for in the object's list at each comparison
// (which made 32,000 of them take seconds).
TEST_F(ContentBoundsTest, TwentyThousandComponentsOnOneObjectCostWorkInProportion) {
  constexpr int N = 20000;
  std::string components;
  for (int i = 0; i < N; ++i)
    components += (i ? ", " : "") + std::string(R"({"component": "Holder", "count": )") +
                  std::to_string(i) + "}";
  Write(root_ / "templates/many.template.json", "{\"components\": [" + components + "]}");
  TestWorld w(Settings());
  const uint64_t before = SceneObject::componentRenumberCount();
  SceneObject* many = Instantiate(*w.world.content().LoadTemplate("templates/many.template.json"));
  w.Frame();  // every hook in hierarchy order
  auto holders = FindAll<Holder>();
  ASSERT_EQ(holders.size(), static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) ASSERT_EQ(holders[i]->count, i);
  EXPECT_EQ(SceneObject::componentRenumberCount(), before);

  // A change renumbers the list once, not at every comparison.
  Destroy(holders[N / 2]);
  many->AddComponent<Holder>()->count = N;
  w.Frame();
  holders = FindAll<Holder>();
  ASSERT_EQ(holders.size(), static_cast<size_t>(N));
  EXPECT_EQ(holders[N / 2]->count, N / 2 + 1);
  EXPECT_EQ(holders.back()->count, N);
  EXPECT_LE(SceneObject::componentRenumberCount() - before, static_cast<uint64_t>(N + 1));
}

}  // namespace
}  // namespace engine
