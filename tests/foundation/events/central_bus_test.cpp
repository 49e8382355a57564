// Delivery rules of the event bus: order, queued re-entrant raises, shared record copies,
// failing listeners and listener changes during a delivery.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/events/camera_transition_event.h"
#include "foundation/events/central_bus.h"
#include "tests/foundation/allocation_counter.h"
#include "tests/testing/test_world.h"

namespace Kavel::Events {
namespace {

using Trace = std::vector<std::string>;

// An aggregate with a base class, so its initializers begin with empty braces for IEvent: Ping{{},
// 7} sets value to 7.
struct Ping : IEvent {
  int value = 0;
};
struct Pong : IEvent {
  int value = 0;
};
// Has no value member, so a listener for it takes the branch that records the name alone.
struct Other : IEvent {};

// A listener object: records "name" (or "name=value") and then runs its optional action.
template <class E>
struct Listener {
  std::string name;
  // Not owned, and used by On without a check, so it must be set before the first event arrives.
  Trace* trace = nullptr;
  std::function<void(E&)> action;
  bool recordValue = false;
  void On(E& e) {
    // Decided at compile time for each event type. The branch not taken is discarded, which lets
    // the same template serve events that have no value to read.
    if constexpr (requires { e.value; })
      trace->push_back(recordValue ? name + "=" + std::to_string(e.value) : name);
    else
      trace->push_back(name);
    // Runs after the name is recorded, so the trace shows the order of entry even when the action
    // raises, unsubscribes or throws.
    if (action) action(e);
  }
  // Handlers built by separate calls are equal, so a fresh one can unsubscribe. They hold this
  // object's address, so it must not move while subscribed.
  EventHandler<E> Handler() { return EventHandler<E>(this, &Listener::On); }
};

class EventBusTest : public ::testing::Test {
 protected:
  // Listeners live on the heap so their handlers stay valid as more are made.
  Listener<Ping>& Make(std::string name, float priority, std::function<void(Ping&)> action = {}) {
    pings.push_back(std::make_unique<Listener<Ping>>());
    auto& l = *pings.back();
    l.name = std::move(name);
    l.trace = &trace;
    l.action = std::move(action);
    // Subscribed last, once the name and trace are in place. The action may still be changed
    // through the returned reference, since the handler points at the listener itself.
    bus.Subscribe(l.Handler(), priority);
    return l;
  }
  Listener<Pong>& MakePong(std::string name, float priority,
                           std::function<void(Pong&)> action = {}) {
    pongs.push_back(std::make_unique<Listener<Pong>>());
    auto& l = *pongs.back();
    l.name = std::move(name);
    l.trace = &trace;
    l.action = std::move(action);
    bus.Subscribe(l.Handler(), priority);
    return l;
  }
  Trace Raise() {
    // Emptied first, so the returned copy holds the calls of this one raise and anything delivered
    // from its queue.
    trace.clear();
    bus.Raise(Ping{});
    return trace;
  }

  engine::LogCapture log;
  EventBus bus;
  Trace trace;
  std::vector<std::unique_ptr<Listener<Ping>>> pings;
  std::vector<std::unique_ptr<Listener<Pong>>> pongs;
};

TEST_F(EventBusTest, ListenersRunByDescendingPriorityAndEqualPrioritiesInSubscriptionOrder) {
  // Listeners are named by their subscription index. In the third row the priorities 2, 5, 2, -1,
  // 5, 0 put the fives first (1, 4), then the twos (0, 2), then 0 (5) and -1 (3).
  const std::vector<std::pair<std::vector<float>, Trace>> table = {
      {{1, 5}, {"1", "0"}},
      {{0, 0, 0}, {"0", "1", "2"}},
      {{2, 5, 2, -1, 5, 0}, {"1", "4", "0", "2", "5", "3"}},
      {{-3.5f, 10, -3.5f, 10}, {"1", "3", "0", "2"}},
  };
  for (const auto& [priorities, expected] : table) {
    EventBus local;
    Trace t;
    std::vector<std::unique_ptr<Listener<Ping>>> ls;
    for (size_t i = 0; i < priorities.size(); ++i) {
      ls.push_back(std::make_unique<Listener<Ping>>());
      ls.back()->name = std::to_string(i);
      ls.back()->trace = &t;
      local.Subscribe(ls.back()->Handler(), priorities[i]);
    }
    local.Raise(Ping{});
    EXPECT_EQ(t, expected);
  }
}

TEST_F(EventBusTest, HandlerSubscribedTwiceRunsTwiceAndOneFreshUnsubscribeRemovesBoth) {
  auto& a = Make("a", 0);
  Make("b", 0);
  // The second subscription has its own rank: a at 3, then a and b at 0, so a runs twice before b.
  bus.Subscribe(a.Handler(), 3);
  EXPECT_EQ(Raise(), (Trace{"a", "a", "b"}));
  // A separately built handler for the same object and method; its priority does not matter.
  bus.Unsubscribe(EventHandler<Ping>(&a, &Listener<Ping>::On), 42.0f);
  EXPECT_EQ(Raise(), (Trace{"b"}));
  bus.Unsubscribe(a.Handler());  // not subscribed any more: nothing happens
  bus.Raise(Other{});            // nobody listens: nothing happens
  EXPECT_EQ(Raise(), (Trace{"b"}));
}

TEST_F(EventBusTest, RaisesFromInsideAListenerAreQueuedUntilTheOutermostDeliveryEnds) {
  bool innerRaiseReturnedFirst = false;
  auto& ping1 = Make("ping1", 1, [&](Ping& p) {
    // The queued Ping with value 7 comes back to this listener. Without this check it would raise
    // new events without end.
    if (p.value != 0) return;
    bus.Raise(Pong{{}, 1});
    // True only if pong has not run by the time Raise returns, which shows that the nested raise
    // was queued and not delivered at once.
    innerRaiseReturnedFirst = trace == Trace{"ping1=0"};
    bus.Raise(Pong{{}, 2});
    bus.Raise(Ping{{}, 7});  // the same type as the running delivery
  });
  ping1.recordValue = true;
  Make("ping2", 0);
  auto& pong = MakePong("pong", 0, [&](Pong& p) {
    if (p.value == 1) bus.Raise(Other{});  // raised while draining: after everything queued
  });
  pong.recordValue = true;
  Listener<Other> other{"other", &trace, {}};
  bus.Subscribe(other.Handler(), 0);

  trace.clear();
  bus.Raise(Ping{{}, 0});
  EXPECT_TRUE(innerRaiseReturnedFirst);
  // Ping 0 reaches both its listeners before the queue starts. The queue then holds Pong 1, Pong 2
  // and Ping 7, and Other joins its end while Pong 1 is delivered. ping2 does not record values,
  // so its name stands alone.
  EXPECT_EQ(trace, (Trace{"ping1=0", "ping2", "pong=1", "pong=2", "ping1=7", "ping2", "other"}));
  EXPECT_EQ(bus.raiseDepth(), 0);
  EXPECT_EQ(bus.pendingCount(), 0u);
}

TEST_F(EventBusTest, ListenersShareTheBusCopyAndQueuedCopiesAreTakenAtRaiseTime) {
  Ping raised{{}, 1};
  // Ranked ahead of second, so its write of 10 to the shared copy is what second reads.
  auto& first = Make("first", 1, [](Ping& p) { p.value = 10; });
  auto& second = Make("second", 0);
  second.recordValue = true;
  bus.Raise(raised);
  EXPECT_EQ(trace, (Trace{"first", "second=10"}));
  EXPECT_EQ(raised.value, 1) << "a listener's change must not reach the raiser";

  auto& pong = MakePong("pong", 0, [&](Pong&) {
    Ping inner{{}, 5};
    bus.Raise(inner);
    inner.value = 99;  // after queuing: the queued copy keeps 5
  });
  (void)pong;
  // Without its action, first no longer overwrites the value, so second can show the 5 that was
  // queued.
  first.action = {};
  trace.clear();
  bus.Raise(Pong{});
  EXPECT_EQ(trace, (Trace{"pong", "first", "second=5"}));
}

TEST_F(EventBusTest, ThrowingListenerIsLoggedAndTheRestStillRunAndTheQueueStillDrains) {
  // The Pong is queued before the throw and must still be delivered once b and c have run.
  Make("a", 2, [&](Ping&) {
    bus.Raise(Pong{});
    throw std::runtime_error("boom");
  });
  // An int is not a std::exception, so the bus has to catch anything thrown. It carries no text,
  // which is why only the first error's wording is checked.
  Make("b", 1, [](Ping&) { throw 17; });
  Make("c", 0);
  MakePong("pong", 0);
  EXPECT_EQ(Raise(), (Trace{"a", "b", "c", "pong"}));
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("boom"), std::string::npos);
  EXPECT_NE(log.Errors()[0].find("Ping"), std::string::npos);
  EXPECT_EQ(bus.raiseDepth(), 0);
  // The bus is still usable: a later raise is delivered at once, not queued.
  EXPECT_EQ(Raise(), (Trace{"a", "b", "c", "pong"}));
}

TEST_F(EventBusTest, ListenerUnsubscribingItselfSkipsNoneAndRunsNoneTwice) {
  Make("a", 0);
  auto& b = Make("b", 0);
  // Set after Make returns, because the lambda needs the reference to b that Make gives back.
  b.action = [&](Ping&) { bus.Unsubscribe(b.Handler()); };
  Make("c", 0);
  Make("d", 0);
  // Removing b moves c into its slot. Simply stepping to the next index would then skip c.
  EXPECT_EQ(Raise(), (Trace{"a", "b", "c", "d"}));
  EXPECT_EQ(Raise(), (Trace{"a", "c", "d"}));
}

TEST_F(EventBusTest, UnsubscribingDuringDeliveryRemovesListenersNotYetCalledButSkipsNoOther) {
  // b removes d (not called yet) and a (already called); c and e must still run once each.
  auto& a = Make("a", 5);
  auto& b = Make("b", 4);
  Make("c", 3);
  auto& d = Make("d", 2);
  Make("e", 1);
  b.action = [&](Ping&) {
    // d lies ahead of the running listener and a behind it. Removing a shifts the rest down by
    // one, so the position in the delivery has to shift too or c would be missed.
    bus.Unsubscribe(d.Handler());
    bus.Unsubscribe(a.Handler());
  };
  EXPECT_EQ(Raise(), (Trace{"a", "b", "c", "e"}));
  EXPECT_EQ(Raise(), (Trace{"b", "c", "e"}));
}

TEST_F(EventBusTest, ListenerSubscribedDuringDeliveryRunsThenOnlyWhenRankedAfterTheRunningOne) {
  Listener<Ping> lower{"lower", &trace, {}};
  Listener<Ping> equal{"equal", &trace, {}};
  Listener<Ping> higher{"higher", &trace, {}};
  Listener<Ping> filler{"filler", &trace, {}};
  Make("first", 9);
  auto& running = Make("running", 5);
  Make("last", 0);
  bool once = true;
  running.action = [&](Ping&) {
    // The action works on the first raise only, so the second raise shows the settled order
    // without adding the listeners again.
    if (!std::exchange(once, false)) return;
    bus.Subscribe(higher.Handler(), 6);
    bus.Subscribe(lower.Handler(), 1);
    bus.Subscribe(equal.Handler(), 5);
    // Grow the list while one of its listeners runs, then shrink it again in one go.
    for (int i = 0; i < 64; ++i) bus.Subscribe(filler.Handler(), 100);
    bus.Unsubscribe(filler.Handler());
  };
  // higher (6) lands before the running listener (5) and waits for the next raise. equal (5) goes
  // right behind it and lower (1) before last (0), so both still run in this one.
  EXPECT_EQ(Raise(), (Trace{"first", "running", "equal", "lower", "last"}));
  EXPECT_EQ(Raise(), (Trace{"first", "higher", "running", "equal", "lower", "last"}));
}

TEST_F(EventBusTest, ListenerThatLeavesAndSubscribesAnotherKeepsTheRunningRank) {
  // The running listener unsubscribes itself first, so the newcomers land where it stood.
  Listener<Ping> above{"above", &trace, {}};
  Listener<Ping> same{"same", &trace, {}};
  Make("first", 9);
  auto& running = Make("running", 5);
  Make("last", 0);
  // With running gone, its place in the list no longer tells what has been passed. The bus must
  // keep its rank of 5: above (7) counts as passed and waits, while same (5) is still to come.
  running.action = [&](Ping&) {
    bus.Unsubscribe(running.Handler());
    bus.Subscribe(above.Handler(), 7);
    bus.Subscribe(same.Handler(), 5);
  };
  EXPECT_EQ(Raise(), (Trace{"first", "running", "same", "last"}));
  EXPECT_EQ(Raise(), (Trace{"first", "above", "same", "last"}));
}

TEST_F(EventBusTest, FreeCallableHandlerMayUnsubscribeItselfAndKeepUsingItsCaptures) {
  // After the unsubscribe the bus holds the only copy of the lambda; it must stay alive until
  // the lambda returns (a sanitizer build reports the use of its captures otherwise).
  EventHandler<Ping> handler;
  // The lambda is stored in the very handler it has to unsubscribe, so it reaches that handler
  // through a pointer taken beforehand.
  EventHandler<Ping>* own = &handler;
  std::string tag = "callable";
  // tag is captured by value and so lives inside the lambda. Reading it after the unsubscribe is
  // what shows that the lambda is still alive.
  handler = EventHandler<Ping>::FromFunction([this, own, tag](Ping&) {
    bus.Unsubscribe(std::move(*own));
    trace.push_back(tag);
  });
  bus.Subscribe(handler, 0);
  Make("after", -1);
  EXPECT_EQ(Raise(), (Trace{"callable", "after"}));
  EXPECT_EQ(Raise(), (Trace{"after"}));
}

TEST_F(EventBusTest, NanPriorityRunsLastAndEmptyHandlerIsRefusedBothLogged) {
  // NaN compares false with every number, so a plain descending comparison gives it no place. Here
  // it ranks below even -1000.
  Make("nan", NAN);
  Make("low", -1000);
  bus.Subscribe(EventHandler<Ping>(), 0);
  EXPECT_EQ(bus.ListenerCount<Ping>(), 2u);
  EXPECT_EQ(Raise(), (Trace{"low", "nan"}));
  // One error for the NaN priority and one for the empty handler. The raise adds none.
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(EventBusTest, WarmUnNestedRaiseAllocatesNothing) {
  // The priorities cycle through 0, 1 and 2, so the measured raise covers both different and equal
  // ranks.
  for (int i = 0; i < 10; ++i) Make("l" + std::to_string(i), static_cast<float>(i % 3));
  // Room for the ten names in advance, so that the trace's own growth is not counted against the
  // bus.
  trace.reserve(64);
  // The warming raise: whatever the bus sets up on first use is done before counting starts. The
  // clear after it keeps the reserved capacity.
  Raise();
  trace.clear();
  long before = testing::AllocationCount();
  bus.Raise(Ping{});
  long after = testing::AllocationCount();
  EXPECT_EQ(after - before, 0);
  EXPECT_EQ(trace.size(), 10u);
}

// ---- the facade ---------------------------------------------------------------------------------

struct CoinPaid : IEvent {};

class CoinWatcher : public engine::Behaviour {
  ENGINE_TYPE(CoinWatcher, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<CoinWatcher>&) {}
  int seen = 0;
  void OnCoinPaid(CoinPaid&) { ++seen; }
};

TEST(CentralBusTest, ComponentListenersSubscribeAndUnsubscribeThroughTheFacade) {
  engine::testing::TestWorld world;
  auto* a = world.Object("a")->AddComponent<CoinWatcher>();
  auto* b = world.Object("b")->AddComponent<CoinWatcher>();
  // The two forms, object with method and ready-made handler, end up on the same bus.
  CentralBus::Subscribe(a, &CoinWatcher::OnCoinPaid, 0);
  CentralBus::Subscribe(EventHandler<CoinPaid>(b, &CoinWatcher::OnCoinPaid), 0);
  CentralBus::Raise(CoinPaid{});
  EXPECT_EQ(a->seen, 1);
  EXPECT_EQ(b->seen, 1);

  // A destroyed target stays subscribed; calling it fails, is logged, and b still runs.
  engine::Destroy(&a->sceneObject());
  world.Frame();
  CentralBus::Raise(CoinPaid{});
  EXPECT_EQ(b->seen, 2);
  ASSERT_EQ(world.log.Errors().size(), 1u);
  EXPECT_NE(world.log.Errors()[0].find("destroyed"), std::string::npos);
  EXPECT_EQ(CentralBus::Bus().ListenerCount<CoinPaid>(), 2u);

  // Subscribed with priority 0 but removed with 7: the priority plays no part in finding the
  // listener.
  CentralBus::Unsubscribe(b, &CoinWatcher::OnCoinPaid, 7);
  CentralBus::Raise(CoinPaid{});
  EXPECT_EQ(b->seen, 2);
  // The one left is the listener of the destroyed component, which nobody has unsubscribed.
  EXPECT_EQ(CentralBus::Bus().ListenerCount<CoinPaid>(), 1u);
}

TEST(CentralBusTest, CameraTransitionEventCarriesCameraNameAndTransition) {
  // Pins the numeric values, so reordering the enumerators stops the build.
  static_assert(static_cast<int32_t>(CameraTransitionEvent::Transition::Blend) == 0);
  static_assert(static_cast<int32_t>(CameraTransitionEvent::Transition::Cut) == 1);
  struct Camera {
    std::string lastCamera;
    CameraTransitionEvent::Transition lastTransition{};
    void On(CameraTransitionEvent& e) {
      lastCamera = e.camera;
      lastTransition = e.transition;
    }
  } camera;
  CentralBus::Subscribe(&camera, &Camera::On, 0);
  CentralBus::Raise(
      CameraTransitionEvent{{}, "IngameCamFar", CameraTransitionEvent::Transition::Cut});
  // camera is a local object and the bus outlives this test, so leaving it subscribed would keep a
  // pointer to a dead object.
  CentralBus::Unsubscribe(&camera, &Camera::On, 0);
  EXPECT_EQ(camera.lastCamera, "IngameCamFar");
  EXPECT_EQ(camera.lastTransition, CameraTransitionEvent::Transition::Cut);
}

}  // namespace
}  // namespace Kavel::Events
