// Transforms: world and local poses through the parent chain, re-parenting, sibling order.
#include <gtest/gtest.h>

#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::TestWorld;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
  TestWorld w;
  auto* parent = w.Object("parent");
  auto* child = w.Object("child", parent);
  parent->transform().SetLocalPosition({1, 2, 3});
  parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});
  // +z of a parent turned 90° about y points along +x; scaled by 2.
  ExpectNear(child->transform().position(), {3, 2, 3});
  ExpectNear(child->transform().lossyScale(), {2, 2, 2});
  ExpectNear(child->transform().forward(), {1, 0, 0});
  // Moving the parent moves the cached child pose too.
  parent->transform().SetPosition({0, 0, 0});
  ExpectNear(child->transform().position(), {2, 0, 0});
  child->transform().SetPosition({0, 5, 0});
  ExpectNear(child->transform().localPosition(), {0, 2.5f, 0});
  ExpectNear(child->transform().InverseTransformPoint({0, 5, 0}), {0, 0, 0});
}

// The cached world poses against poses worked out afresh from the local ones, through random
// interleavings of writes, reads and reparentings in a small tree: whichever transforms were
// read (made clean) before one above them changes, every read afterwards sees the change.
TEST(TransformTest, CachedWorldPosesFollowAnyOrderOfWritesAndReads) {
  TestWorld w;
  std::vector<SceneObject*> nodes;
  for (int i = 0; i < 8; ++i)
    nodes.push_back(w.Object("n" + std::to_string(i), i ? nodes[(i - 1) / 2] : nullptr));
  auto fresh = [](const Transform& t) {
    Matrix4x4 m = Matrix4x4::Identity();
    for (const Transform* p = &t; p; p = p->parent())
      m = Matrix4x4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m.GetPosition();
  };
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int op = 0; op < 4000; ++op) {
    Transform& t = nodes[next(8)]->transform();
    const float a = static_cast<float>(next(200)) * 0.05f - 5.0f;
    switch (next(6)) {
      case 0:
        t.SetLocalPosition({a, 1, -a});
        break;
      case 1:
        t.SetLocalRotation(Quaternion::Euler(0, a * 20, a * 5));
        break;
      case 2:
        t.SetLocalScale({1 + 0.05f * a, 1, 1});
        break;
      case 3: {
        Transform& to = nodes[next(8)]->transform();
        t.SetParent(next(4) == 0 ? nullptr : &to, next(2) == 0);  // refused under a descendant
        break;
      }
      default:
        ExpectNear(t.position(), fresh(t), 1e-3f);
        if (::testing::Test::HasFailure())
          FAIL() << "read " << op << " of " << t.sceneObject().name();
    }
  }
  for (SceneObject* n : nodes) ExpectNear(n->transform().position(), fresh(n->transform()), 1e-3f);
}

TEST(TransformTest, ReparentingKeepsOrDropsTheWorldPose) {
  TestWorld w;
  auto* a = w.Object("a");
  a->transform().SetPosition({10, 0, 0});
  a->transform().SetLocalScale({2, 2, 2});
  auto* o = w.Object("o");
  o->transform().SetPosition({1, 1, 1});
  o->SetParent(a, true);
  ExpectNear(o->transform().position(), {1, 1, 1});
  ExpectNear(o->transform().lossyScale(), {1, 1, 1});
  ExpectNear(o->transform().localPosition(), {-4.5f, 0.5f, 0.5f});
  o->SetParent(nullptr, false);
  ExpectNear(o->transform().position(), {-4.5f, 0.5f, 0.5f});
  EXPECT_EQ(o->parent(), nullptr);
  // A parent cannot move under its own descendant.
  auto* c = w.Object("c", a);
  a->SetParent(c);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(w.log.Errors().size(), 1u);
}

// The change signal: a watched transform is listed once per change, however many writes and
// whatever the path (its own pose, a parent's, a reparenting, its object's layer); a watcher's
// own write is not told back, yet still reaches the watched transforms below.
TEST(TransformTest, AWatchHearsEveryWayATransformChangesOnce) {
  TestWorld w;
  auto* root = w.Object("root");
  auto* mid = w.Object("mid", root);
  auto* leaf = w.Object("leaf", mid);
  auto* other = w.Object("other");
  TransformWatch watch;
  int tag = 0;
  leaf->transform().SetWatch(&watch, &tag);
  auto take = [&]() -> uint8_t {
    uint8_t bits = 0;
    for (auto& c : watch.changed) {
      EXPECT_EQ(c.transform, &leaf->transform());
      EXPECT_EQ(c.tag, &tag);
      bits |= c.transform->TakeChange();
    }
    size_t n = watch.changed.size();
    watch.changed.clear();
    return n > 1 ? 0xff : bits;  // listed twice reads as a fault
  };
  using W = TransformWatch;
  EXPECT_EQ(take(), 0);
  leaf->transform().SetLocalPosition({1, 0, 0});
  leaf->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  EXPECT_EQ(take(), W::LOCAL);
  // Each time the grandparent moves after a take, the leaf hears of it again.
  for (int i = 0; i < 3; ++i) {
    root->transform().SetPosition({static_cast<float>(i), 0, 0});
    root->transform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(take(), W::ABOVE) << i;
  }
  // Without anyone reading the world pose in between (the cache stays dirty).
  mid->transform().SetLocalRotation(Quaternion::Euler(0, 0, 10));
  EXPECT_EQ(take(), W::ABOVE);
  mid->transform().SetLocalRotation(Quaternion::Euler(0, 0, 20));
  EXPECT_EQ(take(), W::ABOVE);
  leaf->transform().SetParent(&other->transform(), false);
  EXPECT_EQ(take(), W::ABOVE);
  leaf->SetLayer(3);
  EXPECT_EQ(take(), W::OBJECT);
  leaf->SetLayer(3);
  EXPECT_EQ(take(), 0);

  // The watcher's own write goes unheard by it, but not by a watched child.
  auto* below = w.Object("below", leaf);
  TransformWatch second;
  below->transform().SetWatch(&second, nullptr);
  leaf->transform().SetLocalPositionAndRotation({0, 5, 0}, Quaternion::Identity(), watch);
  EXPECT_EQ(take(), 0);
  ASSERT_EQ(second.changed.size(), 1u);
  EXPECT_EQ(second.changed[0].transform->TakeChange(), W::ABOVE);

  // A transform that stops being watched, or goes, leaves no entry behind.
  leaf->transform().SetLocalPosition({2, 0, 0});
  leaf->transform().SetWatch(nullptr, nullptr);
  ASSERT_EQ(watch.changed.size(), 1u);
  EXPECT_EQ(watch.changed[0].transform, nullptr);
  for (auto& c : second.changed) c.transform->TakeChange();
  second.changed.clear();
  below->transform().SetLocalPosition({1, 1, 1});
  ASSERT_EQ(second.changed.size(), 1u);
  Destroy(below);
  w.Frame();
  EXPECT_EQ(second.changed[0].transform, nullptr);
}

TEST(TransformTest, SiblingOrderAndFindByPath) {
  TestWorld w;
  auto* root = w.Object("root");
  auto* x = w.Object("x", root);
  auto* y = w.Object("y", root);
  auto* z = w.Object("z", root);
  w.Object("deep", y);
  EXPECT_EQ(z->siblingIndex(), 2);
  z->SetAsFirstSibling();
  EXPECT_EQ(root->child(0), z);
  x->SetAsLastSibling();
  EXPECT_EQ(root->child(2), x);
  y->SetSiblingIndex(0);
  EXPECT_EQ(root->child(0), y);
  EXPECT_EQ(root->Find("y/deep")->name(), "deep");
  EXPECT_EQ(root->Find("y/none"), nullptr);
  EXPECT_EQ(root->Find("deep"), nullptr);  // direct children only, unless a path is given
}

TEST(TransformTest, LookupsRespectActiveStateAndHierarchyOrder) {
  TestWorld w;
  auto* root = w.Object("root");
  auto* off = w.Object("off", root);
  auto* on = w.Object("on", root);
  off->AddComponent<testing::Probe>()->label = "off";
  on->AddComponent<testing::Probe>()->label = "on";
  off->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<testing::Probe>()->label, "on");
  EXPECT_EQ(root->GetComponentInChildren<testing::Probe>(true)->label, "off");
  EXPECT_EQ(root->GetComponentsInChildren<testing::Probe>().size(), 1u);
  EXPECT_EQ(FindAll<testing::Probe>().size(), 1u);
  auto* deep = w.Object("deep", on);
  EXPECT_EQ(deep->GetComponentInParent<testing::Probe>()->label, "on");
  EXPECT_FALSE(off->activeInHierarchy());
  EXPECT_TRUE(off->activeSelf() == false && on->activeInHierarchy());
}

}  // namespace
}  // namespace engine
