// The behaviour lifecycle and the frame loop: the order of hooks, activation, destruction, scene
// loads from inside handlers, and time inside physics steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/loop/world.h"
#include "support/test_support.h"

namespace sbs {
namespace {

std::vector<std::string>* g_log = nullptr;

// Writes "<node>:<hook>" for every hook into the current test's log.
class Recorder : public Behaviour {
  SBS_COMPONENT(Recorder)
 public:
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onUpdate() override {
    note("update");
    if (onUpdateHook) onUpdateHook(*this);
  }
  void onFixedUpdate() override {
    note("fixed");
    fixedDeltas.push_back(world()->deltaTime());
    fixedTimes.push_back(world()->time());
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void onQuit() override { note("quit"); }

  void note(const char* hook) {
    if (g_log) g_log->push_back(node()->name + ":" + hook);
  }
  std::function<void(Recorder&)> onUpdateHook;
  std::vector<float> fixedDeltas;
  std::vector<double> fixedTimes;
};

const TypeInfo& Recorder::staticType() {
  static const TypeInfo type = TypeBuilder<Recorder>("Recorder").build();
  return type;
}

// Switches its targets off in its start hook, before they start; has no per-frame hooks of its own.
class Switcher : public Behaviour {
  SBS_COMPONENT(Switcher)
 public:
  void onStart() override {
    ++starts;
    for (Component* c : targets) c->setEnabled(false);
  }
  std::vector<Component*> targets;
  int starts = 0;
};

const TypeInfo& Switcher::staticType() {
  static const TypeInfo type = TypeBuilder<Switcher>("Switcher").build();
  return type;
}

// Notes its start and nothing else: it has neither a per-frame nor a step hook.
class QuietStarter : public Behaviour {
  SBS_COMPONENT(QuietStarter)
 public:
  void onStart() override {
    if (g_log) g_log->push_back(node()->name + ":start");
  }
};

const TypeInfo& QuietStarter::staticType() {
  static const TypeInfo type = TypeBuilder<QuietStarter>("QuietStarter").build();
  return type;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }

  // Hooks of one node, in order.
  std::vector<std::string> hooksOf(const std::string& node) const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind(node + ":", 0) == 0) out.push_back(l.substr(node.size() + 1));
    return out;
  }

  std::vector<std::string> log;
  test::TestWorld tw;
};

TEST_F(LifecycleTest, SceneLoadCreatesEveryBehaviourBeforeAnyStarts) {
  auto scene = std::make_unique<Scene>("s");
  scene->addRoot("A")->addComponent<Recorder>();
  scene->addRoot("B")->addComponent<Recorder>();
  tw.world->setScene(std::move(scene));
  EXPECT_EQ(log, (std::vector<std::string>{"A:create", "A:enable", "B:create", "B:enable"}));
  tw.world->frame(0.02f);
  // Both start before the first physics step of either.
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[4], "A:start");
  EXPECT_EQ(log[5], "B:start");
  EXPECT_EQ(log[6], "A:fixed");
}

TEST_F(LifecycleTest, BehaviourUnderInactiveParentIsCreatedAtFirstActivation) {
  auto scene = std::make_unique<Scene>("s");
  Node* parent = scene->addRoot("Parent");
  parent->setActive(false);
  parent->addChild("Child")->addComponent<Recorder>();
  tw.world->setScene(std::move(scene));
  tw.frames(3);
  EXPECT_TRUE(hooksOf("Child").empty());

  parent->setActive(true);
  EXPECT_EQ(hooksOf("Child"), (std::vector<std::string>{"create", "enable"}));
  tw.frames(1);
  const auto hooks = hooksOf("Child");
  ASSERT_GE(hooks.size(), 4u);
  EXPECT_EQ(hooks[2], "start");  // the first-frame step comes before any per-frame or step call
  EXPECT_TRUE(hooks[3] == "fixed" || hooks[3] == "update");

  parent->setActive(false);
  parent->setActive(true);
  const auto again = hooksOf("Child");
  EXPECT_EQ(std::count(again.begin(), again.end(), "create"), 1);
  EXPECT_EQ(std::count(again.begin(), again.end(), "start"), 1);
  EXPECT_EQ(again.back(), "enable");
}

TEST_F(LifecycleTest, BehaviourCreatedMidFrameStartsBeforeItsNextCall) {
  auto scene = std::make_unique<Scene>("s");
  Node* spawner = scene->addRoot("Spawner");
  spawner->addComponent<Recorder>()->onUpdateHook = [](Recorder& self) {
    if (self.world()->frameCount() == 1) self.node()->scene()->addRoot("Late")->addComponent<Recorder>();
  };
  tw.world->setScene(std::move(scene));
  tw.frames(3);
  const auto late = hooksOf("Late");
  ASSERT_GE(late.size(), 4u);
  EXPECT_EQ(late[0], "create");
  EXPECT_EQ(late[1], "enable");
  EXPECT_EQ(late[2], "start");
}

TEST_F(LifecycleTest, SwitchedOffBeforeItsStartItStartsWhenSwitchedOnAgainOnceAndInItsTurn) {
  auto scene = std::make_unique<Scene>("s");
  auto* switcher = scene->addRoot("Switcher")->addComponent<Switcher>();
  auto* x = scene->addRoot("X")->addComponent<Recorder>();
  auto* y = scene->addRoot("Y")->addComponent<Recorder>();
  switcher->targets = {x, y};
  tw.world->setScene(std::move(scene));
  tw.frames(30);  // many steps with nothing new waiting to start
  EXPECT_EQ(hooksOf("X"), (std::vector<std::string>{"create", "enable", "disable"}));
  log.clear();
  // On again in the other order: they still start in the order they first waited in, each once,
  // before their first calls.
  y->setEnabled(true);
  x->setEnabled(true);
  tw.frames(2);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "Y:enable");
  EXPECT_EQ(log[1], "X:enable");
  EXPECT_EQ(log[2], "X:start");
  EXPECT_EQ(log[3], "Y:start");
  for (const char* name : {"X", "Y"}) {
    SCOPED_TRACE(name);
    const auto hooks = hooksOf(name);
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "start"), 1);
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "fixed"), hooks.end());
    EXPECT_NE(std::find(hooks.begin(), hooks.end(), "update"), hooks.end());
  }
  EXPECT_EQ(switcher->starts, 1);  // a behaviour without per-frame hooks started all the same
}

// The walks call only behaviours with hooks, yet one without any that is switched on during a walk
// still starts where a walk over every behaviour would have reached it.
TEST_F(LifecycleTest, ABehaviourWithoutHooksSwitchedOnDuringAWalkStartsInItsTurn) {
  auto scene = std::make_unique<Scene>("s");
  auto* first = scene->addRoot("First")->addComponent<Recorder>();
  auto* quiet = scene->addRoot("Quiet")->addComponent<QuietStarter>();
  scene->addRoot("Last")->addComponent<Recorder>();
  quiet->setEnabled(false);
  tw.world->setScene(std::move(scene));
  tw.frames(10);  // long past the first frames, in which the walks learn who has hooks
  first->onUpdateHook = [quiet](Recorder&) { quiet->setEnabled(true); };
  log.clear();
  tw.frames(1, 0.001f);  // no physics step: one update walk
  EXPECT_EQ(log, (std::vector<std::string>{"First:update", "Quiet:start", "Last:update"}));
  first->onUpdateHook = nullptr;
  log.clear();
  tw.frames(1, 0.001f);
  EXPECT_EQ(log, (std::vector<std::string>{"First:update", "Last:update"}));
}

TEST_F(LifecycleTest, DisabledBehavioursAndInactiveNodesGetNoCalls) {
  auto scene = std::make_unique<Scene>("s");
  Node* a = scene->addRoot("A");
  auto* rec = a->addComponent<Recorder>();
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  rec->setEnabled(false);
  log.clear();
  tw.frames(5);
  EXPECT_TRUE(log.empty());
  rec->setEnabled(true);
  a->setActive(false);
  log.clear();
  tw.frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{}));
}

TEST_F(LifecycleTest, SceneRequestedInsideHandlerTakesEffectAfterIt) {
  auto first = std::make_unique<Scene>("first");
  Node* old = first->addRoot("Old");
  auto* rec = old->addComponent<Recorder>();
  bool sawOldSceneAfterRequest = false;
  rec->onUpdateHook = [&](Recorder& self) {
    if (self.world()->frameCount() != 2) return;
    self.world()->requestScene("second");
    // The handler still runs in the old scene.
    sawOldSceneAfterRequest = self.world()->scene()->name() == "first" && self.node()->scene() != nullptr;
    self.note("after-request");
  };
  tw.world->sceneLoader = [](const std::string& name) {
    auto s = std::make_unique<Scene>(name);
    s->addRoot("New")->addComponent<Recorder>();
    return s;
  };
  tw.world->setScene(std::move(first));
  tw.frames(3);
  EXPECT_TRUE(sawOldSceneAfterRequest);
  EXPECT_EQ(tw.world->scene()->name(), "second");
  const auto oldHooks = hooksOf("Old");
  ASSERT_GE(oldHooks.size(), 3u);
  EXPECT_EQ(oldHooks[oldHooks.size() - 3], "after-request");
  EXPECT_EQ(oldHooks[oldHooks.size() - 2], "disable");
  EXPECT_EQ(oldHooks.back(), "destroy");
  EXPECT_EQ(hooksOf("New").front(), "create");
}

// The front end draws right after frame() returns: a scene loaded at the end of a frame must have
// started by then (its labels written, its pages hidden), and must not have had a per-frame or
// physics call yet: those belong to the next frame.
TEST_F(LifecycleTest, ASceneLoadedAtTheEndOfAFrameHasStartedBeforeThatFrameIsDrawn) {
  auto first = std::make_unique<Scene>("first");
  first->addRoot("Old")->addComponent<Recorder>()->onUpdateHook = [](Recorder& self) {
    if (self.world()->frameCount() == 2) self.world()->requestScene("second");
  };
  tw.world->sceneLoader = [](const std::string& name) {
    auto s = std::make_unique<Scene>(name);
    for (const char* n : {"A", "B", "C"}) s->addRoot(n)->addComponent<Recorder>();
    return s;
  };
  tw.world->setScene(std::move(first));
  tw.frames(3, 0.02f);  // frame 2 (the third) requests the swap
  ASSERT_EQ(tw.world->scene()->name(), "second");
  EXPECT_EQ(hooksOf("A"), (std::vector<std::string>{"create", "enable", "start"}));
  EXPECT_EQ(hooksOf("B"), (std::vector<std::string>{"create", "enable", "start"}));
  // Every new behaviour was created before the first one started, and the old scene was gone first.
  const auto firstNew = std::find(log.begin(), log.end(), "A:create");
  ASSERT_NE(firstNew, log.end());
  EXPECT_EQ(std::vector<std::string>(firstNew, log.end()),
            (std::vector<std::string>{"A:create", "A:enable", "B:create", "B:enable", "C:create", "C:enable",
                                      "A:start", "B:start", "C:start"}));
  EXPECT_EQ(*(firstNew - 1), "Old:destroy");

  tw.frames(1, 0.02f);
  const auto a = hooksOf("A");
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[3], "fixed");
  EXPECT_EQ(a[4], "update");
  EXPECT_EQ(std::count(a.begin(), a.end(), "start"), 1);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndEmptiesHandles) {
  auto scene = std::make_unique<Scene>("s");
  Node* victim = scene->addRoot("Victim");
  victim->addChild("Kid")->addComponent<Recorder>();
  victim->addComponent<Recorder>()->onUpdateHook = [](Recorder& self) {
    self.world()->destroy(self.node());
    // Still there until the frame ends.
    EXPECT_NE(self.node()->scene()->find("Victim"), nullptr);
  };
  Handle<Node> handle = victim;
  Handle<Node> kid = victim->find("Kid");
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(kid);
  EXPECT_FALSE(handle.isNull());
  EXPECT_EQ(tw.world->scene()->find("Victim"), nullptr);
  const auto kidHooks = hooksOf("Kid");
  EXPECT_EQ(kidHooks.back(), "destroy");
  tw.frames(2);  // the freed behaviours are never called again
  EXPECT_EQ(hooksOf("Kid").back(), "destroy");
}

TEST_F(LifecycleTest, ChangingTheTreeDuringUpdateNeverSkipsOrRepeatsABehaviour) {
  auto scene = std::make_unique<Scene>("s");
  std::vector<Recorder*> recs;
  recs.reserve(6);
  for (int i = 0; i < 6; ++i)
    recs.push_back(scene->addRoot("N" + std::to_string(i))->addComponent<Recorder>());
  // N1 destroys N2 and N4 and spawns a new node; N3 deactivates and reactivates N5.
  recs[1]->onUpdateHook = [&](Recorder& self) {
    if (self.world()->frameCount() != 1) return;
    self.world()->destroy(recs[2]->node());
    self.world()->destroy(recs[4]->node());
    self.node()->scene()->addRoot("Spawned")->addComponent<Recorder>();
  };
  recs[3]->onUpdateHook = [&](Recorder& self) {
    if (self.world()->frameCount() != 1) return;
    Node* n5 = self.node()->scene()->find("N5");
    n5->setActive(false);
    n5->setActive(true);
  };
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  log.clear();
  tw.frames(1, 0.001f);  // no physics step this frame: only updates
  std::vector<std::string> updates;
  for (const auto& l : log)
    if (l.find(":update") != std::string::npos) updates.push_back(l);
  // Destroys wait for the frame's end, so N2 and N4 still update once; the spawned node waits for
  // the next frame; nobody runs twice.
  EXPECT_EQ(updates, (std::vector<std::string>{"N0:update", "N1:update", "N2:update", "N3:update",
                                               "N4:update", "N5:update"}));
  log.clear();
  tw.frames(1, 0.001f);
  updates.clear();
  for (const auto& l : log)
    if (l.find(":update") != std::string::npos) updates.push_back(l);
  EXPECT_EQ(updates,
            (std::vector<std::string>{"N0:update", "N1:update", "N3:update", "N5:update", "Spawned:update"}));
}

TEST_F(LifecycleTest, FrameTimeInsideAPhysicsStepIsTheFixedStep) {
  auto scene = std::make_unique<Scene>("s");
  auto* rec = scene->addRoot("A")->addComponent<Recorder>();
  tw.world->setScene(std::move(scene));
  tw.world->frame(0.05f);  // two and a half steps: two run now
  ASSERT_EQ(rec->fixedDeltas.size(), 2u);
  EXPECT_FLOAT_EQ(rec->fixedDeltas[0], 0.02f);
  EXPECT_NEAR(rec->fixedTimes[0], 0.02, 1e-9);
  EXPECT_NEAR(rec->fixedTimes[1], 0.04, 1e-9);
  EXPECT_FLOAT_EQ(tw.world->deltaTime(), 0.05f);
  EXPECT_NEAR(tw.world->time(), 0.05, 1e-6);
  tw.world->frame(0.01f);  // the half step left over completes
  EXPECT_EQ(rec->fixedDeltas.size(), 3u);
  tw.world->frame(5.0f);  // a long frame is capped at 0.1 s: five steps, not 250
  EXPECT_EQ(rec->fixedDeltas.size(), 8u);
}

TEST_F(LifecycleTest, SixtyFramesOfOneSixtiethRunFiftySteps) {
  auto scene = std::make_unique<Scene>("s");
  auto* rec = scene->addRoot("A")->addComponent<Recorder>();
  tw.world->setScene(std::move(scene));
  tw.frames(60);
  EXPECT_EQ(rec->fixedDeltas.size(), 50u);
}

TEST_F(LifecycleTest, QuitReachesLiveBehavioursOnly) {
  auto scene = std::make_unique<Scene>("s");
  scene->addRoot("On")->addComponent<Recorder>();
  Node* off = scene->addRoot("Off");
  off->addComponent<Recorder>();
  off->setActive(false);
  tw.world->setScene(std::move(scene));
  tw.world->quit();
  EXPECT_EQ(hooksOf("On").back(), "quit");
  EXPECT_TRUE(hooksOf("Off").empty());
}

}  // namespace
}  // namespace sbs
