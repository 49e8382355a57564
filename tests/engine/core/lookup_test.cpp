// Look-ups by type (FindAll / FindFirst / GetComponent*): what the world's per-type lists hold
// through adds, removals, activation changes, moves, destruction and scene loads, in hierarchy
// order, with derived types found by a base look-up; and the type ids they test types with.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::Probe;
using testing::TestWorld;

class Shape : public Behaviour {
  ENGINE_TYPE(Shape, Behaviour)
 public:
  static void Describe(TypeBuilder<Shape>& t) { t.Field("tag", &Shape::tag); }
  std::string tag;
};
class Round : public Shape {
  ENGINE_TYPE(Round, Shape)
};
class Ball : public Round {
  ENGINE_TYPE(Ball, Round)
};
class Square : public Shape {
  ENGINE_TYPE(Square, Shape)
};
// No description of its own: look-ups for it take the dynamic_cast path.
class LocalShape : public Shape {};
// A template with a description per instance.
template <int N>
class Numbered : public Shape {
  ENGINE_GENERIC_TYPE(Numbered, "Test.Numbered", Shape)
};
// Runs a callback in Update, for changes made while a look-up's result is walked.
class Hook : public Behaviour {
  ENGINE_TYPE(Hook, Behaviour)
 public:
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

WorldSettings WithTestContent() {
  WorldSettings s = TestWorld::DefaultSettings();
  s.contentRoot = TEST_CONTENT_DIR;
  return s;
}

template <class T>
T* Add(SceneObject* o, std::string tag) {
  auto* t = o->AddComponent<T>();
  t->tag = std::move(tag);
  return t;
}

template <class T>
std::string Tags(const std::vector<T*>& found) {
  std::string out;
  for (T* t : found) out += (out.empty() ? "" : " ") + t->tag;
  return out;
}

// What a look-up must return, found the slow way: every active object of the live scenes in
// hierarchy order, each component tested with dynamic_cast.
template <class T>
std::vector<T*> Walk(World& w) {
  std::vector<T*> out;
  for (Scene* s : w.liveScenes())
    for (auto& root : s->roots())
      root->ForEachInHierarchy(
          [&](SceneObject& o) {
            for (auto& c : o.components())
              if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
          },
          false);
  return out;
}

TEST(TypeIdTest, ATypeKnowsItsBasesByIdAndCastTestsThem) {
  const TypeInfo& ball = Ball::StaticType();
  struct Case {
    const TypeInfo& type;
    bool derives;
  };
  for (const Case& c : {Case{Ball::StaticType(), true}, Case{Round::StaticType(), true},
                        Case{Shape::StaticType(), true}, Case{Behaviour::StaticType(), true},
                        Case{Component::StaticType(), true}, Case{Object::StaticType(), true},
                        Case{Square::StaticType(), false}, Case{SceneObject::StaticType(), false},
                        Case{Transform::StaticType(), false}}) {
    EXPECT_EQ(ball.DerivesFrom(c.type), c.derives) << c.type.name();
    EXPECT_EQ(ball.IsA(c.type), c.derives) << c.type.name();
  }
  EXPECT_FALSE(Round::StaticType().DerivesFrom(ball));
  EXPECT_EQ(ball.depth(), Round::StaticType().depth() + 1);
  EXPECT_NE(ball.id(), Round::StaticType().id());
  // Each instance of a described template is a type of its own.
  EXPECT_NE(Numbered<1>::StaticType().id(), Numbered<2>::StaticType().id());
  EXPECT_TRUE(Numbered<1>::StaticType().DerivesFrom(Shape::StaticType()));

  TestWorld w;
  SceneObject* o = w.Object("o");
  Component* b = o->AddComponent<Ball>();
  Component* local = o->AddComponent<LocalShape>();
  Component* one = o->AddComponent<Numbered<1>>();
  EXPECT_EQ(Cast<Round>(b), b);
  EXPECT_EQ(Cast<Square>(b), nullptr);
  EXPECT_EQ(Cast<LocalShape>(b),
            nullptr);  // shares Shape's description, told apart by dynamic_cast
  EXPECT_EQ(Cast<LocalShape>(local), local);
  EXPECT_EQ(Cast<Numbered<2>>(one), nullptr);
  EXPECT_EQ(Cast<SceneObject>(static_cast<Object*>(b)), nullptr);
  EXPECT_EQ(Cast<SceneObject>(static_cast<Object*>(o)), o);
  EXPECT_EQ(o->GetComponent<Round>(), b);
  EXPECT_EQ(o->GetComponent<LocalShape>(), local);
  EXPECT_EQ(o->GetComponents<Shape>().size(), 3u);
}

TEST(LookupTest, DerivedTypesAreFoundByABaseLookUpInHierarchyOrder) {
  TestWorld w;
  SceneObject* a = w.Object("a");
  SceneObject* b = w.Object("b");
  SceneObject* a1 = w.Object("a1", a);
  SceneObject* a2 = w.Object("a2", a);
  SceneObject* a11 = w.Object("a11", a1);
  // Added out of hierarchy order, on purpose, and spread over several types.
  Add<Square>(b, "b-square");
  Add<Ball>(a11, "a11-ball");
  Add<Round>(a2, "a2-round");
  Add<LocalShape>(a1, "a1-local");
  Add<Square>(a, "a-square");
  Add<Numbered<3>>(a1, "a1-n3");
  Add<Ball>(a, "a-ball");
  EXPECT_EQ(Tags(w.world.FindAll<Shape>()),
            "a-square a-ball a1-local a1-n3 a11-ball a2-round b-square");
  EXPECT_EQ(Tags(w.world.FindAll<Round>()), "a-ball a11-ball a2-round");
  EXPECT_EQ(Tags(w.world.FindAll<Ball>()), "a-ball a11-ball");
  EXPECT_EQ(Tags(w.world.FindAll<LocalShape>()), "a1-local");
  EXPECT_EQ(Tags(w.world.FindAll<Numbered<3>>()), "a1-n3");
  EXPECT_TRUE(w.world.FindAll<Numbered<4>>().empty());
  EXPECT_EQ(w.world.FindFirst<Round>()->tag, "a-ball");
  EXPECT_EQ(w.world.FindFirst<LocalShape>()->tag, "a1-local");
  EXPECT_EQ(w.world.FindFirst<Square>()->tag, "a-square");
  EXPECT_EQ(w.world.FindFirst<Numbered<4>>(), nullptr);
  EXPECT_EQ(w.world.FindAll<Behaviour>().size(), 7u);

  // Moving changes the order: a2 first among a's children, b under a11.
  a2->SetAsFirstSibling();
  b->SetParent(a11);
  EXPECT_EQ(Tags(w.world.FindAll<Shape>()),
            "a-square a-ball a2-round a1-local a1-n3 a11-ball b-square");
  b->SetParent(nullptr);
  a->SetAsLastSibling();
  EXPECT_EQ(Tags(w.world.FindAll<Shape>()),
            "b-square a-square a-ball a2-round a1-local a1-n3 a11-ball");
}

TEST(LookupTest, DeactivatedObjectsAndRemovedComponentsLeaveAndComeBackInPlace) {
  TestWorld w;
  SceneObject* a = w.Object("a");
  SceneObject* b = w.Object("b");
  SceneObject* b1 = w.Object("b1", b);
  SceneObject* c = w.Object("c");
  Add<Square>(a, "a");
  Add<Square>(b, "b");
  Add<Square>(b1, "b1");
  Square* cs = Add<Square>(c, "c");

  b->SetActive(false);  // takes its child with it
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a c");
  b->SetActive(true);
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a b b1 c");
  b1->SetActive(false);
  b->SetActive(false);
  b->SetActive(true);
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a b c");
  b1->SetActive(true);

  // A disabled behaviour is still found (its object is active); IsLive tells it apart.
  cs->SetEnabled(false);
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a b b1 c");
  EXPECT_FALSE(w.world.FindAll<Square>().back()->IsLive());

  // A destroyed component is found until the frame's end, then it is gone.
  Destroy(cs);
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a b b1 c");
  w.Frame();
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a b b1");
  Destroy(b);
  w.Frame();
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a");

  // A detached object and the template store are outside the live scenes.
  SceneObject* t = w.Template("t");
  Add<Square>(t, "template");
  auto detached = SceneObject::NewDetached("d");
  Add<Square>(detached.get(), "detached");
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a");
  Instantiate(*t);  // a copy of the template is live
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "a template");
  EXPECT_EQ(w.log.Errors().size(), 0u);
}

// What a walk over a look-up's result sees of changes made while it is walked: the list as it
// was at the call. Items destroyed meanwhile stay valid until the frame's end; new ones are found
// by the next look-up, at their place.
TEST(LookupTest, ChangesWhileAResultIsWalkedAreSafeAndShowInTheNextLookUp) {
  TestWorld w;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 6; ++i) {
    objects.push_back(w.Object("o" + std::to_string(i)));
    Add<Square>(objects.back(), std::to_string(i));
  }
  std::string walked, during;
  Hook* hook = w.Object("hook")->AddComponent<Hook>();
  bool done = false;
  hook->onUpdate = [&] {
    if (done) return;
    done = true;
    for (Square* s : w.world.FindAll<Square>()) {
      walked += s->tag + (s->IsMarkedForDestruction() ? "x " : " ");
      if (s->tag == "1") {
        Destroy(objects[3]);                                  // a later one
        Destroy(s);                                           // itself
        Add<Square>(w.Object("new", objects[0]), "0-child");  // before it in order
        objects[5]->SetActive(false);                         // a later one leaves
        Add<Square>(objects[4], "4b");                        // a later object gets one more
      }
    }
    during = Tags(w.world.FindAll<Square>());
  };
  w.Frame();
  EXPECT_EQ(walked, "0 1 2 3x 4 5 ");
  EXPECT_EQ(during, "0 0-child 1 2 3 4 4b");  // destroyed ones go at the frame's end
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "0 0-child 2 4 4b");
  EXPECT_EQ(w.log.Errors().size(), 0u);
}

TEST(LookupTest, TheKeptSceneComesAfterTheLoadedOneAndOutlivesItsUnload) {
  Probe::StaticType();  // named by the scene file
  TestWorld w(WithTestContent());
  SceneObject* kept = w.Object("kept");
  Add<Square>(kept, "kept");
  kept->KeepAcrossSceneLoads();
  SceneObject* here = w.Object("here");
  Add<Square>(here, "here");
  w.world.LoadScene("Other");
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "kept");
  ASSERT_EQ(w.world.FindAll<Probe>().size(), 1u);
  EXPECT_EQ(w.world.FindAll<Probe>()[0]->label, "other");
  SceneObject* later = w.Object("later");  // in the loaded scene, so before the kept one
  Add<Square>(later, "later");
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "later kept");
  EXPECT_EQ(w.world.FindFirst<Square>()->tag, "later");
  w.world.LoadScene("Empty");
  EXPECT_EQ(Tags(w.world.FindAll<Square>()), "kept");
  EXPECT_TRUE(w.world.FindAll<Probe>().empty());
  EXPECT_EQ(w.log.Errors().size(), 0u);
}

// A long random run of edits, each followed by every look-up compared with the slow walk.
TEST(LookupTest, RandomEditsKeepEveryLookUpEqualToAWalkOfTheScenes) {
  Probe::StaticType();  // named by the scene file
  TestWorld w(WithTestContent());
  std::mt19937 rng(1234);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  std::vector<Ref<SceneObject>> objects;
  auto live = [&] {
    std::vector<SceneObject*> out;
    for (auto& r : objects)
      if (r && !r->IsClosing()) out.push_back(r.Get());
    return out;
  };
  int made = 0;
  for (int step = 0; step < 3000; ++step) {
    auto all = live();
    SceneObject* any = all.empty() ? nullptr : all[pick(all.size())];
    switch (pick(12)) {
      case 0:
      case 1:
        objects.push_back(w.Object("o" + std::to_string(made++), pick(3) && any ? any : nullptr));
        break;
      case 2:
        if (any) Add<Ball>(any, "ball");
        break;
      case 3:
        if (any) Add<Square>(any, "square");
        break;
      case 4:
        if (any) Add<LocalShape>(any, "local");
        break;
      case 5:
        if (any) any->SetActive(!any->activeSelf());
        break;
      case 6:
        if (any && all.size() > 1) {
          SceneObject* to = all[pick(all.size())];
          if (!to->IsChildOf(*any)) any->SetParent(pick(4) ? to : nullptr);
        }
        break;
      case 7:
        if (any) any->SetSiblingIndex(static_cast<int>(pick(4)));
        break;
      case 8:
        if (!any) break;
        if (pick(3) == 0) {
          Destroy(any);
        } else if (any->components().size() > 1) {
          Destroy(any->components()[1 + pick(any->components().size() - 1)].get());
        }
        break;
      case 9:
        w.Frame();
        break;
      case 10:
        if (any && pick(10) == 0) {
          any->KeepAcrossSceneLoads();
        } else if (pick(40) == 0) {
          w.world.LoadScene(pick(2) ? "Other" : "Empty");
        }
        break;
      case 11:
        // Copies need a description of every component's own type.
        if (any && all.size() < 300 &&
            any->root()->GetComponentsInChildren<LocalShape>(true).empty())
          Instantiate(*any->root());
        break;
    }
    ASSERT_EQ(w.world.FindAll<Shape>(), Walk<Shape>(w.world)) << "step " << step;
    ASSERT_EQ(w.world.FindAll<Round>(), Walk<Round>(w.world)) << "step " << step;
    ASSERT_EQ(w.world.FindAll<LocalShape>(), Walk<LocalShape>(w.world)) << "step " << step;
    if (step % 50 == 0) {
      ASSERT_EQ(w.world.FindAll<Transform>(), Walk<Transform>(w.world)) << "step " << step;
    }
    auto squares = Walk<Square>(w.world);
    ASSERT_EQ(w.world.FindFirst<Square>(), squares.empty() ? nullptr : squares.front())
        << "step " << step;
  }
  EXPECT_GT(Walk<Shape>(w.world).size(), 0u);
}

}  // namespace
}  // namespace engine
