// Type descriptions: namespaced names, names claimed twice, and interfaces found by description.
#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

class ICountable {
  ENGINE_INTERFACE(ICountable, "Tests.Reflection.ICountable")
 public:
  virtual ~ICountable() = default;
  virtual int Count() const = 0;
};

// No class here implements or lists this interface, so a lookup for it on a populated object must
// return null.
class IOther {
  ENGINE_INTERFACE(IOther, "Tests.Reflection.IOther")
 public:
  virtual ~IOther() = default;
};

// The interface is not the first base, so finding it must adjust the pointer.
class Counter : public Behaviour, public ICountable {
  ENGINE_TYPE_NAMED(Counter, "Tests.Reflection.Counter", Behaviour)
 public:
  static void Describe(TypeBuilder<Counter>& t) {
    t.Field("count", &Counter::count).Implements<ICountable>();
  }
  int Count() const override { return count; }
  int count = 3;
};

// Has no Describe of its own, so ICountable can only be reached through its base Counter.
class DerivedCounter : public Counter {
  ENGINE_TYPE_NAMED(DerivedCounter, "Tests.Reflection.DerivedCounter", Counter)
};

// Implements the interface in C++ but does not list it: the description is what counts.
class Unlisted : public Behaviour, public ICountable {
  ENGINE_TYPE_NAMED(Unlisted, "Tests.Reflection.Unlisted", Behaviour)
 public:
  int Count() const override { return 0; }
};

namespace first {
// Both Twin classes register the same string. Their C++ names differ by namespace, so only the
// registry can notice the clash.
class Twin : public Behaviour {
  ENGINE_TYPE_NAMED(Twin, "Tests.Reflection.Twin", Behaviour)
};
}  // namespace first
namespace second {
class Twin : public Behaviour {
  ENGINE_TYPE_NAMED(Twin, "Tests.Reflection.Twin", Behaviour)
};
}  // namespace second

TEST(ReflectionTest, NamespacedNamesAreWhatContentFinds) {
  EXPECT_EQ(Counter::StaticType().name(), "Tests.Reflection.Counter");
  EXPECT_EQ(Registry::Instance().Find("Tests.Reflection.Counter"), &Counter::StaticType());
  // The full string is the key; the bare class name finds nothing.
  EXPECT_EQ(Registry::Instance().Find("Counter"), nullptr);
  EXPECT_NE(Counter::StaticType().declaredIn().find("reflection_test.cpp"), std::string::npos);
}

TEST(ReflectionTest, ANameTakenTwiceStopsWithBothNamed) {
  // Order matters: this call makes first::Twin the holder of the name, so the next call is the one
  // that must throw and the final lookup must return this type.
  first::Twin::StaticType();
  try {
    second::Twin::StaticType();
    // FAIL returns from the test at once, so the checks after the catch block are not reached when
    // no exception comes.
    FAIL() << "the second registration was accepted";
  } catch (const RegistrationError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("\"Tests.Reflection.Twin\" is taken twice"), std::string::npos) << what;
    size_t firstFile = what.find("reflection_test.cpp");
    ASSERT_NE(firstFile, std::string::npos) << what;
    // Both classes are declared in this same file, so the message must contain the file name
    // twice. Searching from one past the first hit keeps that hit from being counted again.
    EXPECT_NE(what.find("reflection_test.cpp", firstFile + 1), std::string::npos)
        << "both named: " << what;
  }
  // The first holder keeps the name.
  EXPECT_EQ(Registry::Instance().Find("Tests.Reflection.Twin"), &first::Twin::StaticType());
}

TEST(ReflectionTest, InterfacesAreFoundByDescriptionThroughBases) {
  testing::TestWorld w;
  SceneObject* o = w.Object("Counter");
  // Unlisted goes on first on purpose: a lookup that went by C++ inheritance would meet it first
  // and return a Count of 0.
  o->AddComponent<Unlisted>();
  auto* derived = o->AddComponent<DerivedCounter>();
  // 7 differs from both the default of 3 and the 0 of Unlisted, so the count shows which component
  // was found.
  derived->count = 7;

  ICountable* found = o->GetInterface<ICountable>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, static_cast<ICountable*>(derived));  // adjusted pointer, not the object's
  EXPECT_EQ(found->Count(), 7);
  EXPECT_EQ(o->GetInterface<IOther>(), nullptr);
  EXPECT_TRUE(DerivedCounter::StaticType().IsA(ICountable::StaticType()));
  EXPECT_FALSE(Unlisted::StaticType().IsA(ICountable::StaticType()));
  EXPECT_EQ(derived->GetInterface<ICountable>(), found);
}

TEST(ReflectionTest, AuthoredCallsSwitchObjectsOnAndOff) {
  testing::TestWorld w;
  SceneObject* shop = w.Object("Shop");
  shop->SetActive(false);
  Event<> unlocked;
  // The call holds its target, the method by name and the argument to pass. Invoke takes no value
  // here, so true comes from the call itself.
  unlocked.AddCall({Ref<Object>(shop), "SetActive", true});
  unlocked.Invoke();
  EXPECT_TRUE(shop->activeSelf());
  // Editing the stored argument changes what the next Invoke passes, without adding the call
  // again.
  unlocked.calls()[0].argument = false;
  unlocked.Invoke();
  EXPECT_FALSE(shop->activeSelf());
  EXPECT_TRUE(w.log.Errors().empty());
}

}  // namespace
}  // namespace engine
