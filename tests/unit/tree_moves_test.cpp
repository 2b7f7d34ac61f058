// Nodes entering and leaving the world: a subtree moved out of every scene is taken off the world's
// lists (so its owner may free it), one that comes back is enabled again, moves that make no sense
// are refused, a scene set from inside a frame waits for the end of that frame, and the checks of
// misuse report where they fired.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assert.h"
#include "platform/loop/scheduler.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"
#include "support/recorded_checks.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

std::vector<std::string>* g_hooks = nullptr;

// Writes "<node>:<hook>" for every hook, counts its calls, and pings itself when asked to.
class Probe : public Behaviour {
  SBS_COMPONENT(Probe)
 public:
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override {
    note("destroy");
    if (onDestroyHook) onDestroyHook(*this);
  }
  void onFixedUpdate() override { ++steps; }
  void onUpdate() override {
    ++updates;
    if (onUpdateHook) onUpdateHook(*this);
  }
  void Ping() {
    ++pings;
    world()->services().log.debug("ping");  // a delayed call reaching a node outside the world dies here
  }

  void note(const char* hook) {
    if (g_hooks) g_hooks->push_back(node()->name + ":" + hook);
  }
  int steps = 0;
  int updates = 0;
  int pings = 0;
  std::function<void(Probe&)> onUpdateHook;
  std::function<void(Probe&)> onDestroyHook;
};

const TypeInfo& Probe::staticType() {
  static const TypeInfo type = TypeBuilder<Probe>("Probe").method("Ping", &Probe::Ping).build();
  return type;
}

class TreeMovesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_hooks = &hooks; }
  void TearDown() override { g_hooks = nullptr; }

  // A scene with a root "Couple" and under it "Man", which carries a probe and a trigger box.
  Probe* start(TestWorld& tw) {
    auto scene = std::make_unique<Scene>("moves");
    Node* couple = scene->addRoot("Couple");
    Node* man = couple->addChild("Man");
    auto* probe = man->addComponent<Probe>();
    man->addComponent<BoxCollider>()->isTrigger = true;
    tw.world->setScene(std::move(scene));
    tw.frames(1);
    return probe;
  }
  static bool listed(const World& world, const Behaviour* b) {
    for (const Behaviour* l : world.behaviours())
      if (l == b) return true;
    return false;
  }
  std::vector<std::string> hooksOf(const std::string& node) const {
    std::vector<std::string> out;
    for (const auto& h : hooks)
      if (h.rfind(node + ":", 0) == 0) out.push_back(h.substr(node.size() + 1));
    return out;
  }
  // Whether a refused call fired its check, where checks are kept.
  bool checkFired() const { return checks.fired(); }

  std::vector<std::string> hooks;
  // Failed checks are recorded, so a test sees both the check and the refusal after it.
  RecordedChecks checks;
};

TEST_F(TreeMovesTest, ASubtreeMovedUnderADetachedTreeLeavesTheWorldAndMayBeFreed) {
  TestWorld tw;
  Probe* probe = start(tw);
  Node* man = probe->node();
  ASSERT_EQ(tw.world->physics().colliderCount(), 1u);
  probe->invoke("Ping", 0.1f);
  tw.world->tweens().moveLocalAxis(*man, Axis::X, 5.0f, 1.0f);

  auto holder = std::make_unique<Node>("Holder");
  ASSERT_TRUE(man->setParent(holder.get()));
  EXPECT_EQ(man->scene(), nullptr);
  EXPECT_EQ(hooksOf("Man").back(), "disable");
  EXPECT_FALSE(listed(*tw.world, probe));
  EXPECT_EQ(tw.world->physics().colliderCount(), 0u);
  EXPECT_EQ(tw.world->scheduler().pendingInvokeCount(), 0u);
  EXPECT_FALSE(tw.world->tweens().isTweening(*man));

  // Kept outside for a while: no calls of any kind reach it.
  const int steps = probe->steps;
  tw.frames(30);
  EXPECT_EQ(probe->steps, steps);
  EXPECT_EQ(probe->pings, 0);
  EXPECT_EQ(man->localPosition().x, 0.0f);

  // Freed by its owner: the world goes on without touching it.
  holder.reset();
  tw.frames(10);
  EXPECT_EQ(tw.world->scene()->find("Couple")->childCount(), 0u);
  EXPECT_EQ(hooksOf("Man"), (std::vector<std::string>{"create", "enable", "start", "disable"}));
  EXPECT_TRUE(checks.quiet());
}

TEST_F(TreeMovesTest, ASubtreeBroughtBackIsEnabledAgainWithoutASecondCreateOrStart) {
  TestWorld tw;
  Probe* probe = start(tw);
  Node* man = probe->node();
  auto holder = std::make_unique<Node>("Holder");
  ASSERT_TRUE(man->setParent(holder.get()));
  tw.frames(5);

  // Back as a root of the scene, with the tree that held it; then moved within the scene.
  Node* back = tw.world->scene()->addRoot(std::move(holder));
  ASSERT_EQ(man->scene(), tw.world->scene());
  EXPECT_TRUE(listed(*tw.world, probe));
  EXPECT_EQ(tw.world->physics().colliderCount(), 1u);
  const int updates = probe->updates;
  tw.frames(3);
  EXPECT_EQ(probe->updates, updates + 3);
  ASSERT_TRUE(man->setParent(tw.world->scene()->find("Couple")));
  EXPECT_EQ(back->childCount(), 0u);
  tw.frames(1);
  EXPECT_EQ(probe->updates, updates + 4);
  EXPECT_EQ(hooksOf("Man"), (std::vector<std::string>{"create", "enable", "start", "disable", "enable"}));
}

TEST_F(TreeMovesTest, ASubtreeMovedToAnotherWorldsSceneGetsThatWorldsCallsOnly) {
  TestWorld a;
  TestWorld b;
  Probe* probe = start(a);
  Node* man = probe->node();
  auto other = std::make_unique<Scene>("other");
  Node* stage = other->addRoot("Stage");
  b.world->setScene(std::move(other));

  ASSERT_TRUE(man->setParent(stage));
  EXPECT_EQ(man->scene(), b.world->scene());
  EXPECT_FALSE(listed(*a.world, probe));
  EXPECT_TRUE(listed(*b.world, probe));
  EXPECT_EQ(a.world->physics().colliderCount(), 0u);
  EXPECT_EQ(b.world->physics().colliderCount(), 1u);
  const int updates = probe->updates;
  a.frames(4);
  EXPECT_EQ(probe->updates, updates);
  b.frames(2);
  EXPECT_EQ(probe->updates, updates + 2);
}

TEST_F(TreeMovesTest, ANodeMovedOutOfTheWorldAfterItsDestroyWasAskedForIsLeftToItsNewOwner) {
  TestWorld tw;
  Probe* probe = start(tw);
  Node* man = probe->node();
  Probe* mover = tw.world->scene()->find("Couple")->addComponent<Probe>();
  auto holder = std::make_unique<Node>("Holder");
  mover->onUpdateHook = [&](Probe& self) {
    self.world()->destroy(man);
    man->setParent(holder.get());
    self.onUpdateHook = nullptr;
  };
  tw.frames(1);
  ASSERT_EQ(holder->childCount(), 1u);
  EXPECT_EQ(holder->child(0), man);
  EXPECT_EQ(hooksOf("Man").back(), "disable") << "no destroy hook outside the world";
  tw.frames(2);
  EXPECT_EQ(holder->child(0), man);
}

TEST_F(TreeMovesTest, MovesThatMakeNoSenseAreRefusedAndLeaveTheTreeAsItWas) {
  TestWorld tw;
  Probe* probe = start(tw);
  Node* man = probe->node();
  Node* couple = man->parent();
  Node* hat = man->addChild("Hat");
  auto detached = std::make_unique<Node>("Detached");
  Node* leaf = detached->addChild("Leaf");
  Node* below = leaf->addChild("Below");

  struct Case {
    const char* what;
    Node* node;
    Node* parent;
  };
  for (const Case& c : {Case{"a node under itself", man, man}, Case{"a node under its child", man, hat},
                        Case{"a root under its grandchild", couple, hat},
                        Case{"a detached tree's child made a root", leaf, nullptr},
                        Case{"a detached tree's grandchild made a root", below, nullptr},
                        Case{"a detached root moved by setParent", detached.get(), couple}}) {
    SCOPED_TRACE(c.what);
    checks.clear();
    const size_t errors = tw.sink.of("error").size();
    Node* parentBefore = c.node->parent();
    Scene* sceneBefore = c.node->scene();
    EXPECT_FALSE(c.node->setParent(c.parent));
    EXPECT_TRUE(checkFired());
    EXPECT_EQ(c.node->parent(), parentBefore);
    EXPECT_EQ(c.node->scene(), sceneBefore);
    if (sceneBefore) {
      EXPECT_EQ(tw.sink.of("error").size(), errors + 1) << "the refusal is logged";
    }
  }
  EXPECT_EQ(detached->childCount(), 1u);
  EXPECT_EQ(leaf->childCount(), 1u);
  EXPECT_TRUE(listed(*tw.world, probe));
  tw.frames(1);
}

TEST_F(TreeMovesTest, AddingATreeThatIsNotADetachedRootIsRefused) {
  TestWorld tw;
  start(tw);
  Node* couple = tw.world->scene()->find("Couple");
  // A tree that holds the node it is added to.
  auto detached = std::make_unique<Node>("Detached");
  Node* inner = detached->addChild("Inner");
  Node* raw = detached.get();
  EXPECT_EQ(inner->addChild(std::move(detached)), nullptr);
  EXPECT_TRUE(checkFired());
  EXPECT_EQ(raw->child(0), inner) << "the refused tree is left whole";
  checks.clear();
  EXPECT_EQ(couple->addChild(std::unique_ptr<Node>()), nullptr);
  EXPECT_TRUE(checkFired());
  delete raw;  // the refusal let it go
}

TEST_F(TreeMovesTest, ASceneSetFromInsideAFrameWaitsForTheEndOfThatFrame) {
  TestWorld tw;
  Probe* probe = start(tw);
  Scene* first = tw.world->scene();
  Scene* seenAfterTheCall = nullptr;
  Scene* second = nullptr;
  probe->onUpdateHook = [&](Probe& self) {
    auto next = std::make_unique<Scene>("second");
    next->addRoot("Woman")->addComponent<Probe>();
    second = next.get();
    self.world()->setScene(std::move(next));
    seenAfterTheCall = self.world()->scene();
    self.note("after");  // the hook runs on in a scene that is still whole
  };
  tw.frames(1);
  EXPECT_EQ(seenAfterTheCall, first);
  EXPECT_EQ(tw.world->scene(), second);
  EXPECT_EQ(hooksOf("Man"),
            (std::vector<std::string>{"create", "enable", "start", "after", "disable", "destroy"}));
  EXPECT_EQ(hooksOf("Woman"), (std::vector<std::string>{"create", "enable", "start"}))
      << "started before the frame that swapped it is drawn, as a requested scene is";
  Probe* woman = tw.world->scene()->find("Woman")->getComponent<Probe>();
  tw.frames(1);
  EXPECT_EQ(woman->updates, 1);
}

TEST_F(TreeMovesTest, ASceneSetFromAHookOfASwapWaitsForTheEndOfTheNextFrame) {
  TestWorld tw;
  Probe* probe = start(tw);
  // Set from outside a frame, the swap runs at once; the old scene's destroy hook asks for a
  // third scene, which must not unload the second while it is being set up.
  auto third = std::make_unique<Scene>("third");
  probe->onDestroyHook = [&](Probe& self) { self.world()->setScene(std::move(third)); };
  auto second = std::make_unique<Scene>("second");
  second->addRoot("Second")->addComponent<Probe>();
  tw.world->setScene(std::move(second));
  ASSERT_EQ(tw.world->scene()->name(), "second");
  EXPECT_EQ(hooksOf("Second"), (std::vector<std::string>{"create", "enable"}));
  tw.frames(1);
  EXPECT_EQ(tw.world->scene()->name(), "third");
  EXPECT_EQ(hooksOf("Second"), (std::vector<std::string>{"create", "enable", "start", "disable", "destroy"}));
}

TEST(Assertions, AFailedCheckNamesItsPlaceAndConditionAndStops) {
  if (!kAssertsEnabled) GTEST_SKIP() << "this build compiles the checks out";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int two = 2;
  EXPECT_DEATH(SBS_ASSERT(two == 3), "tree_moves_test\\.cpp:[0-9]+: assertion failed: two == 3");
}

}  // namespace
}  // namespace sbs::test
