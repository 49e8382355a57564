// Targets freed at once under a running tween. Between frames a control call runs its callbacks
// there and then, and a scene load or FlushDestroyed called from one of them frees at once too;
// whatever runs on the freed target must stop quietly, as it does inside a frame. Inside a frame
// the same callbacks free nothing before the frame's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween_engine.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

WorldSettings WithContent() {
  WorldSettings s = TestWorld::DefaultSettings();
  s.contentRoot = TEST_CONTENT_DIR;  // holds the "Empty" scene
  return s;
}

// How a callback of the control call frees the tween's object: by loading a scene, by flushing
// the object destroyed just before the call, or by destroying it and flushing. Or a scene load
// frees it just before the call, which then runs nothing at all.
enum class Freeing { LoadScene, Flush, DestroyAndFlush, BeforeTheCall };
enum class Shape { Move, BoundValue, Sequence };
enum class Control { Complete, Kill, KillAllOf, Restart, Rewind };

class TweenFreedTargetTest : public ::testing::Test {
 protected:
  // A world of its own for each case, so the records' order in the engine starts the same.
  std::unique_ptr<TestWorld> world = std::make_unique<TestWorld>(WithContent());
  TestWorld* w = world.get();
  TweenEngine* engine = &TweenEngine::Of(w->world);
  std::vector<std::string> trace;
  SceneObject* target = nullptr;  // the moved object, or the owner a tween is bound to
  Freeing freeing = Freeing::LoadScene;
  std::string freeAt;  // the callback that frees the target, once armed
  bool armed = false, freed = false;

  void FreshWorld() {
    world.reset();
    world = std::make_unique<TestWorld>(WithContent());
    w = world.get();
    engine = &TweenEngine::Of(w->world);
  }
  std::function<void()> Hit(std::string name) {
    return [this, name] { Note(name); };
  }
  // Notes a callback; the one named `freeAt` frees the target once armed.
  void Note(const std::string& name) {
    trace.push_back(name);
    if (!armed || freed || name != freeAt) return;
    freed = true;
    if (freeing == Freeing::LoadScene) {
      w->world.LoadScene("Empty");
      return;
    }
    if (freeing == Freeing::DestroyAndFlush) Destroy(target);
    w->world.FlushDestroyed();
  }
  // A value's setter writing into its owner (as a component's would), through a pointer that is
  // good only while the owner lives; a call after the owner was freed is noted, not written.
  FloatSetter Setter() {
    Transform* t = &target->transform();
    return [this, t](float v) {
      if (!freed) t->SetLocalScale({v, v, v});
      Note("set");
    };
  }
  Tween WithCallbacks(Tween t) {
    return t.WhenStarted(Hit("started"))
        .WhenUpdated(Hit("updated"))
        .WhenCompleted(Hit("completed"))
        .WhenKilled(Hit("killed"));
  }
  Tween Make(Shape shape) {
    target = w->Object("target");
    Transform& t = target->transform();
    if (shape == Shape::Move) return WithCallbacks(tween::Move(t, {4, 0, 0}, 1).KeepWhenComplete());
    if (shape == Shape::BoundValue)
      return WithCallbacks(tween::Float(0, 1, 1, Setter()).BindTo(target));
    // After 0.125 s of delay, at 0: call, move for 1 s, 1: call, half a second's wait, 1.5: the
    // value for 0.5 s, 2: call.
    Sequence s = tween::NewSequence();
    s.BindTo(target).AfterDelay(0.125f);
    s.AppendCall(Hit("call@0"))
        .Append(tween::Move(t, {4, 0, 0}, 1).WhenCompleted(Hit("move completed")))
        .AppendCall(Hit("call@1"))
        .AppendInterval(0.5f)
        .Append(tween::Float(0, 1, 0.5f, Setter()).WhenCompleted(Hit("value completed")))
        .AppendCall(Hit("call@2"));
    return WithCallbacks(s);
  }
  void Run(Control control, Tween& t) {
    switch (control) {
      case Control::Complete:
        return t.Complete();
      case Control::Kill:
        return t.Kill(true);
      case Control::KillAllOf:
        tween::KillAllOf(target, true);
        return;
      case Control::Restart:
        return t.Restart();
      case Control::Rewind:
        return t.Rewind();
    }
  }
};

// Every control that runs callbacks before it returns, on a tween not yet started or a quarter
// second in: the callback that frees the target (the last one of each trace) is the last thing
// that runs of that tween.
TEST_F(TweenFreedTargetTest, ControlCallsStopQuietlyOnATargetTheirCallbackFreed) {
  using Trace = std::vector<std::string>;
  struct Case {
    Control control;
    bool started;
    Trace move, value, sequence;  // the whole trace of the call, for each shape
  } cases[] = {
      {Control::Complete, false, {"started"}, {"started"}, {"started"}},
      {Control::Complete, true, {"updated"}, {"set"}, {"move completed", "set"}},
      {Control::Kill, false, {"started"}, {"started"}, {"started"}},
      {Control::Kill,
       true,
       {"updated", "completed"},
       {"set", "updated"},
       {"move completed", "set", "value completed", "call@1"}},
      {Control::KillAllOf,
       false,
       {"started"},
       {"started"},
       {"started", "move completed", "set", "value completed", "call@0"}},
      {Control::KillAllOf, true, {"updated"}, {"set"}, {"move completed"}},
      {Control::Restart, true, {"updated"}, {"set"}, {"call@0"}},
      {Control::Rewind, true, {"updated"}, {"set"}, {"call@0"}},
  };
  const char* controls[] = {"Complete", "Kill(true)", "KillAllOf(true)", "Restart", "Rewind"};
  const char* shapes[] = {"move", "bound value", "sequence"};
  const char* freeings[] = {"LoadScene", "FlushDestroyed", "Destroy+FlushDestroyed",
                            "LoadScene before the call"};
  for (const Case& c : cases)
    for (Shape shape : {Shape::Move, Shape::BoundValue, Shape::Sequence})
      for (Freeing how :
           {Freeing::LoadScene, Freeing::Flush, Freeing::DestroyAndFlush, Freeing::BeforeTheCall}) {
        if (how == Freeing::BeforeTheCall && c.control == Control::KillAllOf) continue;
        SCOPED_TRACE(std::string(controls[static_cast<int>(c.control)]) +
                     (c.started ? " when started, " : " before the start, ") +
                     shapes[static_cast<int>(shape)] + ", " + freeings[static_cast<int>(how)]);
        const Trace& given =
            shape == Shape::Move ? c.move : (shape == Shape::BoundValue ? c.value : c.sequence);
        const Trace expected = how == Freeing::BeforeTheCall ? Trace{} : given;
        FreshWorld();
        armed = freed = false;
        freeing = how;
        freeAt = given.back();
        Tween t = Make(shape);
        if (c.started) engine->Advance(0.25f);
        trace.clear();
        Ref<SceneObject> ref = target;
        if (how == Freeing::Flush) Destroy(target);
        if (how == Freeing::BeforeTheCall) {
          w->world.LoadScene("Empty");
          freed = true;
        }
        armed = true;
        Run(c.control, t);
        EXPECT_FALSE(ref) << "the target was freed";
        EXPECT_EQ(trace, expected);
        EXPECT_FALSE(t.IsAlive());
        EXPECT_EQ(engine->AliveCount(), 0u);
        engine->Advance(1);
        EXPECT_EQ(trace, expected) << "and nothing of it runs later";
        EXPECT_TRUE(w->log.Errors().empty());
      }
}

// A delayed sequence restarted into its delay is shown without a step of its own; it looks at its
// owner first all the same, so a sequence of calls alone runs none of them for a freed owner.
TEST_F(TweenFreedTargetTest, ARestartIntoTheDelayRunsNothingForAFreedOwner) {
  for (Control control : {Control::Restart, Control::Rewind}) {
    target = w->Object("owner");
    Sequence s = tween::NewSequence();
    s.BindTo(target).AfterDelay(0.5f);
    s.AppendCall(Hit("call@0")).AppendInterval(1).AppendCall(Hit("call@1"));
    WithCallbacks(s);
    engine->Advance(1);
    trace.clear();
    w->world.LoadScene("Empty");
    Run(control, s);
    EXPECT_EQ(trace, std::vector<std::string>{});
    EXPECT_FALSE(s.IsAlive());
  }
}

// Inside a frame a callback cannot free at once: the scene load waits for the frame's end and
// FlushDestroyed refuses, so the rest of the tween step still finds the target alive. The next
// frame's step finds it gone and its tweens die quietly.
TEST_F(TweenFreedTargetTest, InsideAFrameCallbacksFreeNothingBeforeTheFrameEnds) {
  target = w->Object("target");
  Ref<SceneObject> ref = target;
  auto alive = [&](const char* who) {
    trace.push_back(std::string(who) + (ref ? " sees it" : " sees it gone"));
  };
  Transform& t = target->transform();
  bool asked = false;
  tween::Move(t, {4, 0, 0}, 1).WithEase(Ease::Linear).WhenUpdated([&] {
    if (asked) return alive("move");
    asked = true;
    w->world.LoadScene("Empty");
    Destroy(target);
    w->world.FlushDestroyed();
    alive("move");
  });
  Sequence s = tween::NewSequence();
  s.BindTo(target);
  s.Append(tween::Scale(t, 2, 1)).AppendCall(Hit("call@1")).WhenUpdated([&] { alive("sequence"); });
  tween::Float(0, 1, 1, Setter()).BindTo(target);
  trace.clear();
  w->Frame();
  EXPECT_EQ(trace, (std::vector<std::string>{"move sees it", "sequence sees it", "set"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(w->world.activeScene().name(), "Empty");
  EXPECT_TRUE(w->log.Contains("FlushDestroyed inside a frame"));
  trace.clear();
  w->Frames(3);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(engine->AliveCount(), 0u);
  EXPECT_TRUE(w->log.Errors().empty());
}

}  // namespace
}  // namespace engine
