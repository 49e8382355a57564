// Scene loads and flushes against the code that asks for them: what an asynchronous load's hooks
// and its completed callback destroy goes with that frame, and a load or flush asked for between
// frames never frees the object whose code asked while that code runs.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene.h"
#include "tests/engine/core/lifecycle_fixture.h"

namespace engine {
namespace {

using testing::PairingBreach;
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

// Code that runs between frames on a behaviour and asks for a scene load or a flush that would
// free that behaviour at once. Whatever the code does after asking runs on a live object: the
// load waits for the walk that runs the code (an application event, a flush) or, from a task or
// a copy's hook, for the next frame's end; the flush is refused (destruction waits for the
// frame's end).
enum class Caller { PauseHandler, TaskFirstPart, CopysOnCreate, FlushsOnDisable };
enum class Ask { Load, Flush };

struct BetweenFramesCase {
  Caller caller;
  Ask ask;
};

std::string Name(const BetweenFramesCase& c) {
  static const char* callers[] = {"PauseHandler", "TaskFirstPart", "CopysOnCreate",
                                  "FlushsOnDisable"};
  return std::string(callers[static_cast<int>(c.caller)]) +
         (c.ask == Ask::Load ? "Loads" : "Flushes");
}

class BetweenFramesTest : public testing::LifecycleFixture,
                          public ::testing::WithParamInterface<BetweenFramesCase> {
 protected:
  static void AskAndCarryOn(Ask ask, Scripted& self) {
    if (ask == Ask::Load) {
      World::Get().LoadScene("Empty");
    } else {
      Destroy(&self.sceneObject());
      World::Get().FlushDestroyed();
    }
    self.Note("after");  // on freed memory if the call freed its own object
  }
  static Task AskingTask(Ask ask, Scripted* self) {
    AskAndCarryOn(ask, *self);
    co_await Wait::NextFrame();
    self->Note("resumed");  // in the next frame's task step, before a load asked for ends it
  }
};

TEST_P(BetweenFramesTest, TheCallerFinishesOnALiveObject) {
  const BetweenFramesCase c = GetParam();
  TestWorld w(WithTestContent());
  SceneObject* original = w.Template("copy");
  original->AddComponent<Scripted>();
  for (int i = 0; i < 5; ++i) w.Object("bystander" + std::to_string(i))->AddComponent<Probe>();
  auto* caller = w.Object("caller")->AddComponent<Scripted>();
  caller->sceneObject().SetAsFirstSibling();
  const Ask ask = c.ask;
  auto script = [ask](Scripted& self) { AskAndCarryOn(ask, self); };
  w.Frame();
  switch (c.caller) {
    case Caller::PauseHandler:
      caller->onPause = script;
      w.world.SendApplicationPause(true);
      break;
    case Caller::TaskFirstPart:
      caller->StartTask(AskingTask(ask, caller));
      break;
    case Caller::CopysOnCreate:
      Scripted::Setup() = [script](Scripted& s) { s.onCreate = script; };
      Instantiate(*original);
      break;
    case Caller::FlushsOnDisable:
      caller->onDisable = script;
      Destroy(&caller->sceneObject());
      w.world.FlushDestroyed();
      break;
  }
  w.Frames(2);
  Trace t = Take();
  const std::string who = c.caller == Caller::CopysOnCreate ? "copy" : "caller";
  EXPECT_NE(std::find(t.begin(), t.end(), who + ":after"), t.end());
  EXPECT_EQ(PairingBreach(t), "");
  if (c.ask == Ask::Load) {
    EXPECT_EQ(w.world.activeScene().name(), "Empty");
    EXPECT_TRUE(FindAll<Probe>().empty());
  } else {
    EXPECT_TRUE(w.log.Contains("FlushDestroyed inside a frame or a hook does nothing"));
  }
  if (c.caller == Caller::PauseHandler) {  // every bystander still got its call
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](auto& l) { return l.ends_with(":Pause"); }), 6);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCallerBetweenFrames, BetweenFramesTest,
                         ::testing::Values(BetweenFramesCase{Caller::PauseHandler, Ask::Load},
                                           BetweenFramesCase{Caller::PauseHandler, Ask::Flush},
                                           BetweenFramesCase{Caller::TaskFirstPart, Ask::Load},
                                           BetweenFramesCase{Caller::TaskFirstPart, Ask::Flush},
                                           BetweenFramesCase{Caller::CopysOnCreate, Ask::Load},
                                           BetweenFramesCase{Caller::CopysOnCreate, Ask::Flush},
                                           BetweenFramesCase{Caller::FlushsOnDisable, Ask::Load}),
                         [](const ::testing::TestParamInfo<BetweenFramesCase>& info) {
                           return Name(info.param);
                         });

}  // namespace
}  // namespace engine
