// Scene loads against the code that runs in them: what an asynchronous load's hooks and its
// completed callback destroy goes with that frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "tests/engine/core/lifecycle_fixture.h"

namespace engine {
namespace {

using testing::Probe;
using testing::Scripted;
using testing::TestWorld;
using testing::Trace;
using testing::WithTestContent;

Trace Of(const Trace& t, const std::string& who) {
  Trace out;
  for (auto& l : t)
    if (l.starts_with(who + ":")) out.push_back(l);
  return out;
}

void DestroyVictim() {
  for (Probe* p : FindAll<Probe>())
    if (p->sceneObject().name() == "victim") Destroy(&p->sceneObject());
}

enum class Destroyer { OnCreate, OnEnable, Completed };

std::string Name(Destroyer d) {
  static const char* names[] = {"OnCreate", "OnEnable", "Completed"};
  return names[static_cast<int>(d)];
}

class AsyncLoadDestroyTest : public testing::LifecycleFixture,
                             public ::testing::WithParamInterface<Destroyer> {};

// The scene "Hooked" holds "hooked" (a Scripted) and "victim" (a probe). Whatever destroys the
// victim while the load is installed, the victim is gone when that frame ends, never started.
TEST_P(AsyncLoadDestroyTest, WhatTheInstallDestroysGoesAtThatFramesEnd) {
  Scripted::StaticType();
  Probe::StaticType();
  const Destroyer by = GetParam();
  Scripted::Setup() = [by](Scripted& s) {
    if (by == Destroyer::OnCreate) s.onCreate = [](Scripted&) { DestroyVictim(); };
    if (by == Destroyer::OnEnable) s.onEnable = [](Scripted&) { DestroyVictim(); };
  };
  TestWorld w(WithTestContent());
  auto op = w.world.LoadSceneAsync("Hooked");
  if (by == Destroyer::Completed) op->completed = [] { DestroyVictim(); };
  w.Frame();
  ASSERT_FALSE(op->isDone());
  w.Frame();
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(Of(Take(), "victim"),
            (Trace{"victim:OnCreate", "victim:OnEnable", "victim:OnDisable", "victim:OnDestroy"}));
  w.Frames(2);
  EXPECT_EQ(Of(Take(), "victim"), Trace{});
  EXPECT_EQ(FindAll<Probe>().size(), 1u);  // hooked
}

INSTANTIATE_TEST_SUITE_P(EveryInstallCallback, AsyncLoadDestroyTest,
                         ::testing::Values(Destroyer::OnCreate, Destroyer::OnEnable,
                                           Destroyer::Completed),
                         [](const ::testing::TestParamInfo<Destroyer>& info) {
                           return Name(info.param);
                         });

}  // namespace
}  // namespace engine
