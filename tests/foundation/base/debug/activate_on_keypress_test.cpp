// Key toggles: children hidden from creation until the key is held, never hidden again.
#include <gtest/gtest.h>

#include "foundation/base/debug/activate_on_keypress.h"
#include "tests/testing/test_world.h"

namespace Kavel::Base {
namespace {

using engine::Key;
using engine::testing::TestWorld;

// Stage for one test. Members initialise in declaration order, so w has to stay above root, whose
// initialiser calls w.Object.
struct Toggle {
  TestWorld w;
  engine::SceneObject* root = w.Object("Hidden");
  std::vector<engine::SceneObject*> children;
  engine::SceneObject* grandchild = nullptr;
  ActivateOnKeypress* toggle = nullptr;

  explicit Toggle(int childCount, Key key = Key::Space) {
    for (int i = 0; i < childCount; ++i) children.push_back(w.Object("Child", root));
    if (childCount > 0) grandchild = w.Object("Grandchild", children[0]);
    // The hiding happens while the component is being added, so the children have to be attached
    // before this call.
    toggle = root->AddComponent<ActivateOnKeypress>();  // its creation hides the children
    toggle->ActivationKey = key;
  }
  // Compares each direct child's own flag, not its state in the hierarchy; with no children it is
  // true for either argument.
  bool AllActive(bool active) const {
    for (auto* c : children)
      if (c->activeSelf() != active) return false;
    return true;
  }
  // Only queues the key change, so a test has to run a frame before it looks for the effect.
  void Hold(Key key, bool down) { w.world.input().QueueKey(key, down); }
};

TEST(ActivateOnKeypressTest, ChildrenHiddenUntilTheKeyIsHeldAndNeverHiddenAgain) {
  Toggle t(3);
  EXPECT_TRUE(t.AllActive(false));
  EXPECT_TRUE(t.grandchild->activeSelf()) << "deeper objects keep their own state";
  t.w.Frames(2);
  EXPECT_TRUE(t.AllActive(false));
  t.Hold(Key::Space, true);
  t.w.Frame();
  EXPECT_TRUE(t.AllActive(true));
  // The grandchild's own flag was still set while its parent was hidden, so showing the parent is
  // enough to bring it back.
  EXPECT_TRUE(t.grandchild->activeInHierarchy());
  t.Hold(Key::Space, false);
  t.w.Frames(2);
  EXPECT_TRUE(t.AllActive(true));
}

TEST(ActivateOnKeypressTest, OnlyTheConfiguredKeyShowsThem) {
  Toggle t(2, Key::F2);
  t.Hold(Key::Space, true);
  t.w.Frame();
  EXPECT_TRUE(t.AllActive(false));
  t.Hold(Key::F2, true);
  t.w.Frame();
  EXPECT_TRUE(t.AllActive(true));
}

TEST(ActivateOnKeypressTest, AChildShownByOtherCodeStaysShown) {
  Toggle t(2);
  t.children[1]->SetActive(true);
  // Runs with the key up: a component that hid its children again in each frame would fail here.
  t.w.Frame();
  EXPECT_TRUE(t.children[1]->activeSelf());
  t.Hold(Key::Space, true);
  t.w.Frame();
  EXPECT_TRUE(t.AllActive(true));
}

TEST(ActivateOnKeypressTest, NoChildrenIsHarmless) {
  Toggle t(0);
  t.Hold(Key::Space, true);
  t.w.Frames(2);
  EXPECT_TRUE(t.w.log.Errors().empty());
}

}  // namespace
}  // namespace Kavel::Base
