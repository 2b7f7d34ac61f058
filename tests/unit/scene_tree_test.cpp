// Nodes and scenes: lookups, handles, transforms and reparenting.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/loop/world.h"
#include "support/test_support.h"

namespace sbs {
namespace {

class Marker : public Behaviour {
  SBS_COMPONENT(Marker)
 public:
  int value = 0;
};
// The description is built on the first call and kept in a function static, so later calls return
// the same object.
const TypeInfo& Marker::staticType() {
  static const TypeInfo type = TypeBuilder<Marker>("Marker").field("value", &Marker::value).build();
  return type;
}

void expectNear(const Vec3& a, const Vec3& b) {
  // The tolerance is absolute and applies to each component on its own; a single one off by more
  // than 0.0001 fails the check.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f)))
      << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST(SceneTree, TagLookupFindsTheFirstActiveNodeInSceneOrder) {
  Scene scene("s");
  Node* a = scene.addRoot("A");
  Node* hidden = a->addChild("Hidden");
  hidden->tag = "Player";
  // Hidden comes before Deep in scene order and has the same tag, so a lookup that ignored the
  // active flag would return it.
  hidden->setActive(false);
  Node* deep = a->addChild("B")->addChild("Deep");
  deep->tag = "Player";
  Node* later = scene.addRoot("Later");
  later->tag = "Player";
  EXPECT_EQ(scene.findWithTag("Player"), deep);
  std::vector<Node*> all;
  scene.findAllWithTag("Player", all);
  // The whole subtree of A is walked before the next root, which puts the nested Deep ahead of
  // Later.
  EXPECT_EQ(all, (std::vector<Node*>{deep, later}));
  EXPECT_EQ(scene.findWithTag("Nobody"), nullptr);
}

TEST(SceneTree, PathLookupIncludesInactiveChildren) {
  Scene scene("s");
  Node* root = scene.addRoot("Couple");
  Node* man = root->addChild("Man");
  man->setActive(false);
  Node* hat = man->addChild("Hat");
  EXPECT_EQ(root->find("Man/Hat"), hat);
  EXPECT_EQ(scene.find("Couple/Man/Hat"), hat);
  // An empty path names the starting node itself, not a failed lookup.
  EXPECT_EQ(root->find(""), root);
  EXPECT_EQ(root->find("Man/Nope"), nullptr);
  EXPECT_EQ(scene.find("Nope/Man"), nullptr);
  EXPECT_EQ(hat->path(), "Couple/Man/Hat");
}

TEST(SceneTree, ComponentLookupsOnNodeAncestorsAndActiveSubtree) {
  Scene scene("s");
  Node* root = scene.addRoot("Root");
  auto* top = root->addComponent<Marker>();
  Node* mid = root->addChild("Mid");
  Node* leaf = mid->addChild("Leaf");
  EXPECT_EQ(leaf->getComponentInParent<Marker>(), top);
  EXPECT_EQ(leaf->getComponent<Marker>(), nullptr);

  Node* off = mid->addChild("Off");
  auto* offMarker = off->addComponent<Marker>();
  off->setActive(false);
  // Leaf has no Marker yet and Off is inactive, so the default search finds nothing; passing true
  // lets it see inactive nodes.
  EXPECT_EQ(mid->getComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid->getComponentInChildren<Marker>(true), offMarker);
  auto* leafMarker = leaf->addComponent<Marker>();
  EXPECT_EQ(mid->getComponentInChildren<Marker>(), leafMarker);
}

TEST(SceneTree, ReparentingKeepsWorldPositionAndRotation) {
  Scene scene("s");
  Node* a = scene.addRoot("A");
  a->setLocalPosition({10, 0, 5});
  a->setLocalEulerAngles({0, 90, 0});
  Node* b = scene.addRoot("B");
  b->setLocalPosition({1, 2, 3});
  b->setLocalEulerAngles({0, 0, 30});
  const Vec3 pos = b->position();
  const Vec3 rot = b->eulerAngles();
  ASSERT_TRUE(b->setParent(a));
  EXPECT_EQ(b->parent(), a);
  expectNear(b->position(), pos);
  expectNear(b->eulerAngles(), rot);
  // Moving the parent now moves the child.
  a->setPosition({0, 0, 0});
  // The parent moves by (-10, 0, -5) without turning, so the child shifts by the same amount, from
  // (1, 2, 3) to (-9, 2, -2).
  expectNear(b->position(), pos - Vec3(10, 0, 5));
  // Back to a root, still in place (refused moves: tree_moves_test.cpp).
  ASSERT_TRUE(b->setParent(nullptr));
  expectNear(b->position(), pos - Vec3(10, 0, 5));
}

TEST(SceneTree, ReparentingUnderAnInactiveNodeDeactivates) {
  Scene scene("s");
  Node* off = scene.addRoot("Off");
  off->setActive(false);
  Node* n = scene.addRoot("N");
  ASSERT_TRUE(n->setParent(off));
  // The node's own flag stays set; it is the inactive parent that makes it inactive in the
  // hierarchy.
  EXPECT_TRUE(n->activeSelf());
  EXPECT_FALSE(n->activeInHierarchy());
}

TEST(SceneTree, EulerAnglesRoundTrip) {
  // Angles are compared as plain numbers, so 315 has to come back as 315 and not as the equal turn
  // -45.
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 0, 315}, {80, 190, 5}};
  for (const Vec3& e : cases) expectNear(eulerFromQuat(quatFromEuler(e)), e);
}

TEST(SceneTree, WorldTransformFollowsParentScaleAndRotation) {
  Scene scene("s");
  Node* p = scene.addRoot("P");
  p->setLocalScale({2, 2, 2});
  p->setLocalEulerAngles({0, 90, 0});
  Node* c = p->addChild("C");
  c->setLocalPosition({0, 0, 1});
  // The scale doubles (0, 0, 1) to (0, 0, 2), then the quarter turn about y carries it to (2, 0,
  // 0).
  expectNear(c->position(), {2, 0, 0});
  const uint32_t v = c->transformVersion();
  p->setLocalPosition({1, 0, 0});
  // A change to the parent has to show in the child's version too, although the child's local
  // values stay the same.
  EXPECT_NE(c->transformVersion(), v);
  expectNear(c->position(), {3, 0, 0});
}

TEST(Handles, ReadEmptyOnceTheirObjectIsGone) {
  Handle<Node> h;
  EXPECT_TRUE(h.isNull());
  {
    Node n("temp");
    h = &n;
    EXPECT_EQ(h.get(), &n);
  }
  EXPECT_FALSE(h);
  // An expired handle tests false yet is not null, which tells "was set, object gone" from "never
  // set".
  EXPECT_FALSE(h.isNull());
  // A new object reusing the slot is not mistaken for the old one.
  Node other("other");
  EXPECT_EQ(h.get(), nullptr);
}

}  // namespace
}  // namespace sbs
