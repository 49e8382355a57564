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
