// Behaviours that sleep through steps: the walk passes a sleeper, whatever it watches wakes it in
// time for the turn in which an awake one would have seen the change, and a probe that sleeps after
// each miss hits in the very step that one casting every step does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "support/test_support.h"

namespace sbs {
namespace {

std::vector<std::string>* g_log = nullptr;
const float kStep = WorldSettings{}.fixedStep;

// Notes each step; runs `hook` in it, if set.
class Stepper : public Behaviour {
  SBS_COMPONENT(Stepper)
 public:
  void onFixedUpdate() override {
    if (g_log) g_log->push_back(node()->name);
    if (hook) hook(*this);
  }
  std::function<void(Stepper&)> hook;
};

const TypeInfo& Stepper::staticType() {
  static const TypeInfo type = TypeBuilder<Stepper>("Stepper").build();
  return type;
}

// Casts one ray in every step it is called; with `sleeps`, sleeps after a miss as a flight's probe
// does. `hitStep` is the first step whose cast hit.
class Prober : public Behaviour {
  SBS_COMPONENT(Prober)
 public:
  void onFixedUpdate() override {
    ++calls;
    Physics& physics = world()->physics();
    RaycastHit hit;
    const Vec3 from = node()->position();
    if (physics.raycast(from, kAlong, kLength, hit)) {
      if (hitStep < 0) hitStep = *steps;
      return;
    }
    if (!sleeps) return;
    physics.wakeOnRayChange(from, kAlong, kLength, *this);
    node()->wakeOnMove(*this);
    sleepSteps();
  }
  static constexpr Vec3 kAlong{1.0f, 0.0f, 0.0f};
  static constexpr float kLength = 1.25f;
  bool sleeps = true;
  int calls = 0;
  int hitStep = -1;
  const int* steps = nullptr;
};

const TypeInfo& Prober::staticType() {
  static const TypeInfo type = TypeBuilder<Prober>("Prober").build();
  return type;
}

class SleepingStepsTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }

  void load() { tw.world->setScene(std::move(scene_)); }
  // One frame of exactly one step.
  void step() {
    ++steps;
    log.clear();
    tw.frames(1, kStep);
  }

  std::vector<std::string> log;
  int steps = 0;
  test::TestWorld tw;
  std::unique_ptr<Scene> scene_ = std::make_unique<Scene>("s");
  Scene& scene = *scene_;
};

TEST_F(SleepingStepsTest, AWakeningBeforeTheSleepersTurnRunsItInThatVeryWalkOneAfterItInTheNext) {
  auto* early = scene.addRoot("Early")->addComponent<Stepper>();
  auto* sleeper = scene.addRoot("Sleeper")->addComponent<Stepper>();
  auto* late = scene.addRoot("Late")->addComponent<Stepper>();
  load();
  step();
  sleeper->sleepSteps();
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"Early", "Late"}));
  EXPECT_TRUE(sleeper->stepsAsleep());

  early->hook = [sleeper](Stepper&) { sleeper->wakeSteps(); };
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"Early", "Sleeper", "Late"}));
  early->hook = nullptr;

  sleeper->sleepSteps();
  late->hook = [sleeper](Stepper&) { sleeper->wakeSteps(); };
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"Early", "Late"}));  // its turn had passed
  late->hook = nullptr;
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"Early", "Sleeper", "Late"}));
}

TEST_F(SleepingStepsTest, SleepOutlastsTheRebuildOfTheWalkAfterADestroy) {
  Node* gone = scene.addRoot("Gone");
  gone->addComponent<Stepper>();
  auto* sleeper = scene.addRoot("Sleeper")->addComponent<Stepper>();
  scene.addRoot("After")->addComponent<Stepper>();
  load();
  step();
  sleeper->sleepSteps();
  tw.world->destroy(gone);  // a hole: the walk's lists are rebuilt at the end of this frame
  step();
  step();
  EXPECT_EQ(log, std::vector<std::string>{"After"});
  sleeper->wakeSteps();
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"Sleeper", "After"}));
}

TEST_F(SleepingStepsTest, ANodeWakesItsSleeperOnceAtTheFirstMoveOfItOrOfAnAncestor) {
  Node* parent = scene.addRoot("Parent");
  Node* mark = parent->addChild("Mark");
  auto* first = scene.addRoot("First")->addComponent<Stepper>();
  auto* second = scene.addRoot("Second")->addComponent<Stepper>();
  load();
  step();
  first->sleepSteps();
  mark->wakeOnMove(*first);
  mark->position();
  step();
  EXPECT_TRUE(first->stepsAsleep());
  parent->setPosition({0, 0, 1});
  EXPECT_FALSE(first->stepsAsleep());

  // One sleeper per node: a second one asking wakes the first (early is always safe).
  first->sleepSteps();
  mark->wakeOnMove(*first);
  second->sleepSteps();
  mark->wakeOnMove(*second);
  EXPECT_FALSE(first->stepsAsleep());
  EXPECT_TRUE(second->stepsAsleep());
  mark->setLocalPosition({1, 0, 0});
  EXPECT_FALSE(second->stepsAsleep());
  // Once: a sleeper that did not ask again sleeps through the next move.
  second->sleepSteps();
  mark->setLocalPosition({2, 0, 0});
  EXPECT_TRUE(second->stepsAsleep());
}

struct RayChange {
  const char* what;
  std::function<void(Scene&, Node& near, Node& far)> change;
  bool wakes;
};

TEST_F(SleepingStepsTest, ARayIsWokenByWhatCouldMakeItHitAndByNothingFarAway) {
  // The ray runs from (0, 0, 10) along +x for 1.25; "Near" sits beside its end, "Far" 40 away.
  const std::vector<RayChange> cases = {
      {"a volume moved into the ray",
       [](Scene&, Node& n, Node&) {
         n.setPosition({1.0f, 0, 10});
       },
       true},
      {"a volume moved within the stretch",
       [](Scene&, Node& n, Node&) {
         n.setPosition({3.5f, 0, 10});
       },
       true},
      {"a volume grown into the ray",
       [](Scene&, Node& n, Node&) {
         n.getComponent<BoxCollider>()->setSize({4, 1, 1});
       },
       true},
      {"a volume moved away far along z",
       [](Scene&, Node&, Node& f) {
         f.setPosition({0, 0, 60});
       },
       false},
      {"a far volume edited",
       [](Scene&, Node&, Node& f) {
         f.getComponent<BoxCollider>()->setSize({2, 2, 2});
       },
       false},
      {"a volume leaving the stretch", [](Scene&, Node& n, Node&) { n.setActive(false); }, true},
      {"a volume coming anywhere",
       [](Scene& s, Node&, Node&) { s.addRoot("New")->addComponent<BoxCollider>(); }, true},
      {"a layer changed anywhere", [](Scene&, Node&, Node& f) { f.setLayer(2); }, true},
  };
  for (const RayChange& c : cases) {
    test::TestWorld world;
    auto owned = std::make_unique<Scene>("s");
    Scene& s = *owned;
    auto* prober = s.addRoot("Prober")->addComponent<Prober>();
    prober->node()->setPosition({0, 0, 10});
    Node* near = s.addRoot("Near");
    near->setPosition({3.0f, 0, 10});
    near->addComponent<BoxCollider>();
    Node* far = s.addRoot("Far");
    far->setPosition({0, 0, 50});
    far->addComponent<BoxCollider>();
    world.world->setScene(std::move(owned));
    world.frames(2, kStep);
    ASSERT_TRUE(prober->stepsAsleep()) << c.what;
    c.change(s, *near, *far);
    world.world->physics().settle();
    EXPECT_EQ(!prober->stepsAsleep(), c.wakes) << c.what;
  }
}

TEST_F(SleepingStepsTest, ASleepingProbeHitsInTheStepOneCastingEveryStepHits) {
  // A box walks along z towards two probes' rays (one sleeps, one casts every step), moved by a
  // behaviour earlier in the walk than the probes; later a behaviour after them moves it on.
  Node* walker = scene.addRoot("Walker");
  walker->setPosition({0.5f, 0, 0});
  walker->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
  auto* mover = walker->addComponent<Stepper>();
  auto* sleeping = scene.addRoot("Sleeping")->addComponent<Prober>();
  auto* casting = scene.addRoot("Casting")->addComponent<Prober>();
  auto* lateMover = scene.addRoot("LateMover")->addComponent<Stepper>();
  sleeping->node()->setPosition({0, 0, 5});
  casting->node()->setPosition({0, 0, 5});
  casting->sleeps = false;
  auto* sleepingLate = scene.addRoot("SleepingLate")->addComponent<Prober>();
  auto* castingLate = scene.addRoot("CastingLate")->addComponent<Prober>();
  sleepingLate->node()->setPosition({0, 0, 9});
  castingLate->node()->setPosition({0, 0, 9});
  castingLate->sleeps = false;
  for (Prober* p : {sleeping, casting, sleepingLate, castingLate}) p->steps = &steps;
  mover->hook = [](Stepper& s) {
    if (s.node()->position().z < 6.0f) s.node()->setPosition(s.node()->position() + Vec3(0, 0, 0.3f));
  };
  lateMover->hook = [walker](Stepper&) {
    if (walker->position().z >= 6.0f) walker->setPosition(walker->position() + Vec3(0, 0, 0.3f));
  };
  load();
  for (int i = 0; i < 40; ++i) step();
  ASSERT_GE(casting->hitStep, 0);
  EXPECT_EQ(sleeping->hitStep, casting->hitStep);
  ASSERT_GE(castingLate->hitStep, 0);
  EXPECT_EQ(sleepingLate->hitStep, castingLate->hitStep);
  EXPECT_LT(sleeping->calls, casting->calls);  // it did sleep
  EXPECT_LT(sleepingLate->calls, castingLate->calls);
}

}  // namespace
}  // namespace sbs
