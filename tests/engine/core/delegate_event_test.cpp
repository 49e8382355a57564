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
  EXPECT_TRUE(Delegate<void()>(&d, &Plain::Virtual) ==
              Delegate<void()>(static_cast<Plain*>(&d), &Plain::Virtual));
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
  e.AddCall({Ref<Object>(h), "Add", {}});   // takes the event's own argument
  e.AddCall({Ref<Object>(h), "Add", 100});  // a constant argument wins
  e.AddCall({Ref<Object>(h), "Bump", {}});  // no argument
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
  e.RemoveListener(a, &Holder::Bump);    // removes both equal listeners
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

TEST(EventTest, ManyListenersChangedDuringInvokeKeepTheSnapshotAndNestedRaisesSeeTheChange) {
  // More listeners than fit on the stack, changed by the first one, which also raises again.
  Event<> e;
  std::vector<int> order;
  std::vector<Delegate<void()>> ls;
  for (int i = 1; i <= 5; ++i)
    ls.push_back(Delegate<void()>::FromFunction([&order, i] { order.push_back(i); }));
  bool changed = false;
  e.AddListener(Delegate<void()>::FromFunction([&] {
    order.push_back(0);
    if (changed) return;
    changed = true;
    e.RemoveListener(ls[2]);
    e.AddListener(Delegate<void()>::FromFunction([&] { order.push_back(6); }));
    e.Invoke();
  }));
  for (auto& l : ls) e.AddListener(l);
  e.Invoke();
  EXPECT_EQ(order, (std::vector<int>{0, /* nested */ 0, 1, 2, 4, 5, 6, /* outer */ 1, 2, 3, 4, 5}));
  order.clear();
  e.Invoke();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 4, 5, 6}));
  EXPECT_EQ(e.listenerCount(), 6u);
}

TEST(EventTest, AListenerMayDestroyItsEvent) {
  TestWorld w;
  auto* h = w.Object("h")->AddComponent<Holder>();
  struct Owner {
    Event<> changed;
  };
  auto* owner = new Owner;
  int after = 0;
  owner->changed.AddListener(Delegate<void()>::FromFunction([&] { delete owner; }));
  for (int i = 0; i < 5; ++i)
    owner->changed.AddListener(Delegate<void()>::FromFunction([&] { ++after; }));
  owner->changed.AddCall({Ref<Object>(h), "Bump", {}});
  owner->changed.Invoke();
  EXPECT_EQ(after, 5);     // the listeners the raise began with all run
  EXPECT_EQ(h->bumps, 0);  // the calls belonged to the destroyed event
}

}  // namespace
}  // namespace engine
