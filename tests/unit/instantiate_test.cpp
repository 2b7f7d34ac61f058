// Deep copies of node trees: everything a node and its components hold is copied, references
// inside the copied tree follow the copy, and nothing runs until the copy joins a scene.
#include <gtest/gtest.h>

#include "platform/scene/instantiate.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"
#include "unit/asset_probes.h"

namespace sbs::test {
namespace {

// A small tree is built by hand, copied with instantiate(), and the copy is compared with the
// source field by field and pointer by pointer. The first two tests share makeOriginal() and need
// no world, since they look only at stored data and at where references point. The raw node
// pointers in the struct are borrowed from its scene, so they hold only while that struct is
// alive. The last test builds its own scene inside a TestWorld, because it counts creation calls.
struct Original {
  std::unique_ptr<Scene> scene = std::make_unique<Scene>("original");
  Node* pair = nullptr;
  Node* man = nullptr;
  Node* hat = nullptr;
  Node* elsewhere = nullptr;
};

// Pair (FileProbe, FileMarker off) / Man (inactive, FileWatcher) / Hat; Elsewhere outside the copy.
Original makeOriginal() {
  Original o;
  o.pair = o.scene->addRoot("Pair");
  o.elsewhere = o.scene->addRoot("Elsewhere");
  o.pair->tag = "Player";
  o.pair->setLayer(8);
  o.pair->setLocalPosition({1, 2, 3});
  o.pair->setLocalEulerAngles({0, 45, 0});
  o.pair->setLocalScale({2, 2, 2});
  o.man = o.pair->addChild("Man");
  o.man->setLayer(3);
  o.man->setLocalPosition({0.5f, 0, 0});
  // Only Man is switched off; Hat below keeps its own flag on, so the tests can tell a node's own
  // state from its state in the hierarchy.
  o.man->setActive(false);
  o.hat = o.man->addChild("Hat");
  o.hat->tag = "Hat";

  auto* probe = o.pair->addComponent<FileProbe>();
  probe->speed = 4.5f;
  probe->count = 7;
  probe->flag = true;
  probe->label = "label";
  probe->offset = {1, 2, 3};
  probe->tint = {0.1f, 0.2f, 0.3f, 0.4f};
  probe->words = {"x", "y"};
  probe->hits = 5;
  probe->target = o.hat;
  // One reference of each kind: inside the copied tree, outside it, and null.
  probe->targets = {o.man, o.elsewhere, NodeRef()};
  auto* marker = o.pair->addComponent<FileMarker>();
  marker->value = 11;
  marker->setEnabled(false);
  auto* watcher = o.man->addComponent<FileWatcher>();
  watcher->watch = o.pair;
  watcher->weight = 0.75f;
  // Returning the struct moves the scene's owning pointer, not the scene, so the node pointers
  // beside it stay valid.
  return o;
}

TEST(Instantiate, CopiesNodesComponentsAndFieldValues) {
  Original o = makeOriginal();
  std::unique_ptr<Node> copy = instantiate(*o.pair);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), o.pair);
  EXPECT_FALSE(copy->parent());
  EXPECT_FALSE(copy->scene());

  EXPECT_EQ(copy->name, "Pair");
  EXPECT_EQ(copy->tag, "Player");
  EXPECT_EQ(copy->layer(), 8);
  EXPECT_EQ(copy->localPosition(), Vec3(1, 2, 3));
  // The rotation was set as Euler angles, so the expected value is read from the original instead
  // of being written out.
  EXPECT_EQ(copy->localRotation(), o.pair->localRotation());
  EXPECT_EQ(copy->localScale(), Vec3(2, 2, 2));

  Node* man = copy->find("Man");
  Node* hat = copy->find("Man/Hat");
  ASSERT_TRUE(man && hat);
  EXPECT_NE(man, o.man);
  EXPECT_EQ(man->layer(), 3);
  EXPECT_EQ(man->localPosition(), Vec3(0.5f, 0, 0));
  EXPECT_FALSE(man->activeSelf());
  EXPECT_FALSE(hat->activeInHierarchy());
  // If the copy stored the hierarchy state as the node's own flag, Hat would stay off even after
  // Man was switched on.
  EXPECT_TRUE(hat->activeSelf());
  EXPECT_EQ(hat->tag, "Hat");

  auto* probe = copy->getComponent<FileProbe>();
  ASSERT_TRUE(probe);
  EXPECT_NE(probe, o.pair->getComponent<FileProbe>());
  EXPECT_EQ(probe->node(), copy.get());
  EXPECT_FLOAT_EQ(probe->speed, 4.5f);
  EXPECT_EQ(probe->count, 7);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->label, "label");
  EXPECT_EQ(probe->offset, Vec3(1, 2, 3));
  EXPECT_EQ(probe->tint, Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(probe->words, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(probe->hits, 5);

  auto* marker = copy->getComponent<FileMarker>();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->value, 11);
  EXPECT_FALSE(marker->enabled());
  ASSERT_TRUE(man->getComponent<FileWatcher>());
  EXPECT_FLOAT_EQ(man->getComponent<FileWatcher>()->weight, 0.75f);

  // The original is untouched.
  EXPECT_EQ(o.pair->childCount(), 1u);
  // Redirecting references must write to the copy alone: the original probe still points at the
  // original Hat.
  EXPECT_EQ(o.pair->getComponent<FileProbe>()->target.get(), o.hat);
}

TEST(Instantiate, ReferencesInsideTheTreeFollowTheCopy) {
  Original o = makeOriginal();
  std::unique_ptr<Node> copy = instantiate(*o.pair);
  auto* probe = copy->getComponent<FileProbe>();
  EXPECT_EQ(probe->target.get(), copy->find("Man/Hat"));
  ASSERT_EQ(probe->targets.size(), 3u);
  EXPECT_EQ(probe->targets[0].get(), copy->find("Man"));
  EXPECT_EQ(probe->targets[1].get(), o.elsewhere);  // outside the copied tree: kept
  EXPECT_TRUE(probe->targets[2].isNull());
  EXPECT_EQ(copy->find("Man")->getComponent<FileWatcher>()->watch.get(), copy.get());  // up to the root

  // Copying a subtree: a reference to the subtree's parent lies outside it and stays.
  std::unique_ptr<Node> manCopy = instantiate(*o.man);
  EXPECT_EQ(manCopy->getComponent<FileWatcher>()->watch.get(), o.pair);
}

TEST(Instantiate, BehavioursOfTheCopyAreCreatedWhenItJoinsTheScene) {
  TestWorld t;
  auto scene = std::make_unique<Scene>("s");
  Node* spawner = scene->addRoot("Spawner");
  Node* proto = scene->addRoot("Proto");
  proto->addComponent<FileWatcher>();
  t.world->setScene(std::move(scene));
  // The original has already been created once, so the zero expected on the copy below shows that
  // this count is not carried over.
  ASSERT_EQ(proto->getComponent<FileWatcher>()->createCalls, 1);

  std::unique_ptr<Node> copy = instantiate(*proto);
  auto* watcher = copy->getComponent<FileWatcher>();
  // A fresh component: nothing has run on it, whatever ran on the original.
  EXPECT_FALSE(watcher->created());
  EXPECT_EQ(watcher->createCalls, 0);
  // Ownership passes to the spawner and leaves copy null, so the checks below go through the
  // returned pointer.
  Node* added = spawner->addChild(std::move(copy));
  // No frame is run in between: joining the live scene is itself enough to create the component.
  EXPECT_EQ(added->getComponent<FileWatcher>()->createCalls, 1);
  EXPECT_TRUE(added->getComponent<FileWatcher>()->isActiveAndEnabled());
  // Two watchers, one on Proto and one on the copy, each listed once.
  EXPECT_EQ(t.world->behaviours().size(), 2u);
}

}  // namespace
}  // namespace sbs::test
