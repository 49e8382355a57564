// Delegates compare by target and method; events call runtime listeners and authored calls.
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "tests/engine/core/test_types.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::Holder;
using testing::TestWorld;

struct Plain {
  int hits = 0;
  void Hit() { ++hits; }
  void Other() {}
  virtual void Virtual() { ++hits; }
  virtual ~Plain() = default;
};
struct Derived : Plain {
  void Virtual() override { hits += 10; }
};

TEST(DelegateTest, EqualityIsByTargetAndMethod) {
  Plain a, b;
  Delegate<void()> d1(&a, &Plain::Hit), d2(&a, &Plain::Hit);
  EXPECT_TRUE(d1 == d2);                                  // built separately, still equal
  EXPECT_FALSE(d1 == Delegate<void()>(&b, &Plain::Hit));  // other target
  EXPECT_FALSE(d1 == Delegate<void()>(&a, &Plain::Other));
  Derived d;
  // Through a derived pointer or the base pointer: the same binding.
  EXPECT_TRUE(Delegate<void()>(&d, &Plain::Virtual) == Delegate<void()>(static_cast<Plain*>(&d), &Plain::Virtual));
  Delegate<void()>(&d, &Plain::Virtual)();
  EXPECT_EQ(d.hits, 10);  // virtual dispatch still happens
  auto f = Delegate<void()>::FromFunction([] {});
  EXPECT_TRUE(f == f);
  EXPECT_FALSE(f == Delegate<void()>::FromFunction([] {}));
}

TEST(DelegateTest, CallingADestroyedTargetThrowsMissingReference) {
  TestWorld w;
  auto* o = w.Object("o");
  auto* h = o->AddComponent<Holder>();
  Delegate<void()> d(h, &Holder::Bump);
  d();
  EXPECT_EQ(h->bumps, 1);
  Destroy(o);
  w.Frame();
  EXPECT_TRUE(d.IsTargetDestroyed());
  EXPECT_THROW(d(), MissingReference);
}

TEST(EventTest, RuntimeListenersAuthoredCallsAndPassedOnArguments) {
  TestWorld w;
  auto* h = w.Object("h")->AddComponent<Holder>();
  auto* hiding = w.Object("hiding")->AddComponent<Holder>();
  Event<int> e;
  int seen = 0;
  e.AddListener(Delegate<void(int)>::FromFunction([&](int v) { seen = v; }));
  e.AddCall({Ref<Object>(h), "Add", {}});      // takes the event's own argument
  e.AddCall({Ref<Object>(h), "Add", 100});     // a constant argument wins
  e.AddCall({Ref<Object>(h), "Bump", {}});     // no argument
  e.AddCall({Ref<Object>(hiding), "Hide", true});
  e.Invoke(5);
  EXPECT_EQ(seen, 5);
  EXPECT_EQ(h->bumps, 5 + 100 + 1);
  EXPECT_FALSE(hiding->sceneObject().activeSelf());
}

TEST(EventTest, RemovingWithAFreshDelegateAndFailuresThatDoNotStopTheRest) {
  TestWorld w;
  auto* a = w.Object("a")->AddComponent<Holder>();
  auto* gone = w.Object("gone")->AddComponent<Holder>();
  Event<> e;
  e.AddListener(a, &Holder::Bump);
  e.AddListener(a, &Holder::Bump);
  e.AddListener(gone, &Holder::Bump);
  e.AddCall({Ref<Object>(a), "NoSuchAction", {}});
  e.AddCall({Ref<Object>(a), "Bump", {}});
  Destroy(&gone->sceneObject());
  w.Frame();
  e.Invoke();
  EXPECT_EQ(a->bumps, 3);
  EXPECT_EQ(w.log.Errors().size(), 2u);  // the destroyed target and the unknown action
  e.RemoveListener(a, &Holder::Bump);  // removes both equal listeners
  e.Invoke();
  EXPECT_EQ(a->bumps, 4);
}

TEST(EventTest, ListenersAddedOrRemovedDuringInvokeWaitForTheNextOne) {
  Event<> e;
  std::vector<int> order;
  Delegate<void()> second = Delegate<void()>::FromFunction([&] { order.push_back(2); });
  e.AddListener(Delegate<void()>::FromFunction([&] {
    order.push_back(1);
    e.RemoveListener(second);
    e.AddListener(Delegate<void()>::FromFunction([&] { order.push_back(3); }));
  }));
  e.AddListener(second);
  e.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace engine
