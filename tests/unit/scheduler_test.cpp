// Delayed calls and waiting routines: when they run, that they die with their behaviour or stop
// with their node, that bad names are reported, and that routine frames are always freed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/loop/routine.h"
#include "platform/loop/scheduler.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// Records the frame (1-based) of each call of its one operation.
class Caller : public Behaviour {
  SBS_COMPONENT(Caller)
 public:
  void Ping() {
    // During a frame frameCount still gives the number of frames finished before it, so adding one
    // names the current frame, counted from 1.
    pings.push_back(world()->frameCount() + 1);
    // Runs after the frame is recorded, so a callback that looks at pings.size() already counts
    // this call.
    if (onPing) onPing(*this);
  }
  std::vector<uint64_t> pings;
  std::function<void(Caller&)> onPing;
};

const TypeInfo& Caller::staticType() {
  // invoke finds its target by this name; a method missing from the table is reported as unknown.
  static const TypeInfo type = TypeBuilder<Caller>("Caller").method("Ping", &Caller::Ping).build();
  return type;
}

// What a routine did: the frames it ran in and whether its frame was freed.
struct Probe {
  std::vector<uint64_t> frames;
  int destroyed = 0;
};

// Lives in the routine's frame; its destructor runs when the frame is freed, finished or not.
// Passed as a parameter it is moved into the frame, so it also sees frames whose body never ran.
struct FrameGuard {
  explicit FrameGuard(Probe* p) : probe(p) {}
  // Takes the pointer and leaves null behind, so of all the guards a value is moved through only
  // the last one counts the destruction.
  FrameGuard(FrameGuard&& o) noexcept : probe(std::exchange(o.probe, nullptr)) {}
  FrameGuard& operator=(FrameGuard&&) = delete;
  ~FrameGuard() {
    if (probe) ++probe->destroyed;
  }
  Probe* probe;
};

// Notes the frame at the start and after each of `count` waits of `wait` seconds.
Routine waitsGuarded(World& w, Probe& p, float wait, int count, FrameGuard) {
  // The world and the probe are held by reference while the routine waits, so both must outlive
  // it. The unnamed guard parameter is kept in the routine's frame and dies with it.
  p.frames.push_back(w.frameCount() + 1);
  for (int i = 0; i < count; ++i) {
    co_await seconds(wait);
    p.frames.push_back(w.frameCount() + 1);
  }
}
Routine waits(World& w, Probe& p, float wait, int count) {
  // An ordinary function, not a routine: it hands the guard over as an argument, so the guard is
  // in the frame before the body starts.
  return waitsGuarded(w, p, wait, count, FrameGuard(&p));
}

// The members are public because the tables in the tests hold functions that reach them through a
// SchedulerTest reference, which protected access would not allow.
class SchedulerTest : public ::testing::Test {
 public:
  void SetUp() override {
    auto scene = std::make_unique<Scene>("scheduler");
    parent = scene->addRoot("Parent");
    node = parent->addChild("Node");
    caller = node->addComponent<Caller>();
    tw.world->setScene(std::move(scene));
  }
  // A new world with the same small scene, for tables whose cases each destroy part of it.
  void rebuild() {
    // The old world goes before the new one is made, and the node and caller pointers are dead
    // until SetUp sets them again. The sink is kept, so its messages carry over from case to case.
    tw.world.reset();
    WorldSettings settings;
    settings.seed = 1;
    tw.world = std::make_unique<World>(settings, tw.sink);
    SetUp();
  }
  World& world() { return *tw.world; }
  Scheduler& scheduler() { return tw.world->scheduler(); }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& e : tw.sink.of("error")) out.push_back(e["text"].get<std::string>());
    return out;
  }

  test::TestWorld tw;
  Node* parent = nullptr;
  Node* node = nullptr;
  Caller* caller = nullptr;
};

// --- delayed calls ---------------------------------------------------------------------------

TEST_F(SchedulerTest, DelayedCallRunsOnceOnTheFrameItsTimeIsReached) {
  const struct {
    float delay;
    float dt;
    uint64_t frame;
  } cases[] = {{1.0f, 1.0f / 60.0f, 60}, {0.5f, 0.02f, 25}, {0.25f, 0.1f, 3}, {0.0f, 1.0f / 60.0f, 1}};
  // (0.25 s at 0.1 s frames: 0.1, 0.2, then 0.3 is the first time past it.)
  for (const auto& c : cases) {
    caller->pings.clear();
    // The world keeps running from case to case, so the frame is measured from here.
    const uint64_t base = world().frameCount();
    caller->invoke("Ping", c.delay);
    EXPECT_TRUE(scheduler().isInvoking(*caller, "Ping"));
    // The 50 extra frames would show a call that ran more than once.
    tw.frames(static_cast<int>(c.frame) + 50, c.dt);
    ASSERT_EQ(caller->pings.size(), 1u) << "delay " << c.delay;
    EXPECT_EQ(caller->pings[0] - base, c.frame) << "delay " << c.delay << " at dt " << c.dt;
    EXPECT_FALSE(scheduler().isInvoking(*caller, "Ping"));
  }
}

TEST_F(SchedulerTest, DelayedCallDiesWithItsBehaviour) {
  const struct {
    const char* how;
    std::function<void(SchedulerTest&)> kill;
  } cases[] = {
      {"node destroyed", [](SchedulerTest& t) { t.world().destroy(t.node); }},
      {"parent destroyed", [](SchedulerTest& t) { t.world().destroy(t.parent); }},
      {"behaviour destroyed", [](SchedulerTest& t) { t.world().destroy(t.caller); }},
      {"cancelled", [](SchedulerTest& t) { t.caller->cancelInvoke(); }},
  };
  for (const auto& c : cases) {
    rebuild();
    // A flag outside the behaviour, because most cases destroy the caller and its list of pings
    // could no longer be read.
    bool ran = false;
    caller->onPing = [&](Caller&) { ran = true; };
    caller->invoke("Ping", 0.1f);
    c.kill(*this);
    tw.frames(30);
    EXPECT_FALSE(ran) << c.how;
    // The entry itself must go too, not merely be skipped when its time comes.
    EXPECT_EQ(scheduler().pendingInvokeCount(), 0u) << c.how;
  }
}

TEST_F(SchedulerTest, DelayedCallWaitsOutAnInactiveNode) {
  caller->invoke("Ping", 0.1f);
  parent->setActive(false);
  tw.frames(10);
  // The parent is still inactive here, so switching a node off does not hold back its delayed
  // calls, whereas it does end its routines.
  EXPECT_EQ(caller->pings.size(), 1u);
}

TEST_F(SchedulerTest, UnknownMethodIsReportedAndNothingIsScheduled) {
  caller->invoke("Pong", 0.1f);
  // The bad name is refused when invoke is called, not when the delay is over.
  EXPECT_FALSE(scheduler().isInvoking(*caller));
  EXPECT_EQ(scheduler().pendingInvokeCount(), 0u);
  const auto errs = errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("Caller"), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find("'Pong'"), std::string::npos) << errs[0];
  tw.frames(30);
  EXPECT_TRUE(caller->pings.empty());
}

TEST_F(SchedulerTest, DelayedCallMayScheduleItselfAgain) {
  caller->onPing = [](Caller& c) {
    // The current call is already in the list, so the third one schedules nothing more. Each delay
    // counts from the frame that made it: 0.5 s at 0.02 s is 25 frames, giving 25, 50 and 75.
    if (c.pings.size() < 3) c.invoke("Ping", 0.5f);
  };
  caller->invoke("Ping", 0.5f);
  tw.frames(200, 0.02f);
  EXPECT_EQ(caller->pings, (std::vector<uint64_t>{25, 50, 75}));
}

TEST_F(SchedulerTest, CallsDueInOneFrameRunInTheOrderTheyWereMade) {
  std::vector<std::string> order;
  auto* second = node->addComponent<Caller>();
  caller->onPing = [&](Caller&) { order.push_back("first"); };
  second->onPing = [&](Caller&) { order.push_back("second"); };
  // The call made first has the later due time. One frame of 0.1 s passes both, and the order in
  // which they were made decides, not the times.
  caller->invoke("Ping", 0.08f);
  second->invoke("Ping", 0.05f);
  tw.frames(1, 0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

// --- waiting routines ------------------------------------------------------------------------

TEST_F(SchedulerTest, RoutineRunsAtOnceThenResumesAfterEachWait) {
  Probe p;
  const RoutineId id = caller->startRoutine(waits(world(), p, 0.5f, 3));
  EXPECT_NE(id, 0u);
  EXPECT_EQ(p.frames, (std::vector<uint64_t>{1}));  // up to its first wait, before any frame
  tw.frames(200);
  // A wait of 0.5 s is 30 frames of 1/60 s; the first entry is from the start, before any frame
  // ran.
  EXPECT_EQ(p.frames, (std::vector<uint64_t>{1, 30, 60, 90}));
  EXPECT_EQ(p.destroyed, 1);
  EXPECT_FALSE(scheduler().isRunning(id));
  EXPECT_EQ(scheduler().routineCount(), 0u);
}

TEST_F(SchedulerTest, ZeroWaitResumesInTheNextFrame) {
  Probe outside, inside;
  tw.frames(3);
  caller->startRoutine(waits(world(), outside, 0.0f, 2));
  // Made during frame 5's delayed calls, before that frame's routines are resumed.
  caller->onPing = [&](Caller& c) { c.startRoutine(waits(world(), inside, 0.0f, 1)); };
  // Three frames have passed, so the call falls due at 4.5 frames and runs in frame 5. The half
  // frame keeps rounding from shifting it.
  caller->invoke("Ping", 1.5f / 60.0f);
  tw.frames(5);
  // Started between frames, the routine notes the coming frame 4, and the end of its zero wait
  // also falls in frame 4.
  EXPECT_EQ(outside.frames, (std::vector<uint64_t>{4, 4, 5}));
  // A routine started within frame 5 is not resumed later in that frame but in frame 6; otherwise
  // a routine with zero waits could go round without end in a single frame.
  EXPECT_EQ(inside.frames, (std::vector<uint64_t>{5, 6}));
}

TEST_F(SchedulerTest, RoutineStopsForGoodWhenItsNodeIsDeactivated) {
  // Once through the routine's own node and once through its parent, as both make the node
  // inactive.
  for (Node* switched : {node, parent}) {
    Probe p;
    caller->startRoutine(waits(world(), p, 0.5f, 5));
    tw.frames(30);
    // The two entries are the start and the first wait, which ends in frame 30.
    ASSERT_EQ(p.frames.size(), 2u);
    switched->setActive(false);
    EXPECT_EQ(p.destroyed, 1) << "the frame is freed at once";
    switched->setActive(true);
    tw.frames(300);
    EXPECT_EQ(p.frames.size(), 2u) << "resumed after reactivating " << switched->name;
  }
}

TEST_F(SchedulerTest, RoutineStopsWithoutResumingWhenDestroyedOrStopped) {
  const struct {
    const char* how;
    std::function<void(SchedulerTest&, RoutineId)> stop;
  } cases[] = {
      {"node destroyed", [](SchedulerTest& t, RoutineId) { t.world().destroy(t.node); }},
      {"behaviour destroyed", [](SchedulerTest& t, RoutineId) { t.world().destroy(t.caller); }},
      {"stopRoutines", [](SchedulerTest& t, RoutineId) { t.caller->stopRoutines(); }},
      {"stop by id", [](SchedulerTest& t, RoutineId id) { t.scheduler().stop(id); }},
  };
  for (const auto& c : cases) {
    rebuild();
    Probe p;
    const RoutineId id = caller->startRoutine(waits(world(), p, 0.1f, 3));
    // Stopped during the first wait, so the only frame noted is the one at the start.
    c.stop(*this, id);
    // A destruction takes effect only when frames run, so the freeing is checked after them.
    tw.frames(60);
    EXPECT_EQ(p.frames.size(), 1u) << c.how;
    EXPECT_EQ(p.destroyed, 1) << c.how;
    EXPECT_FALSE(scheduler().isRunning(id)) << c.how;
  }
}

TEST_F(SchedulerTest, RoutinesDueInOneFrameResumeInStartOrder) {
  std::vector<std::string> order;
  // The captured list is reached through the lambda object, not copied into the routine's frame,
  // so the lambda must live until its routines have ended.
  auto named = [&](const char* name, float first, float then) -> Routine {
    co_await seconds(first);
    order.push_back(std::string(name) + "1");
    co_await seconds(then);
    order.push_back(std::string(name) + "2");
  };
  auto* other = parent->addComponent<Caller>();
  other->startRoutine(named("a", 0.2f, 0.2f));
  caller->startRoutine(named("b", 0.1f, 0.3f));
  other->startRoutine(named("c", 0.4f, 0.1f));
  tw.frames(50, 0.02f);
  // At 0.4 s three are due together: a after 0.2 + 0.2, b after 0.1 + 0.3, and c after its first
  // wait. They resume as they were started, a, b, c, although b went to sleep before a.
  EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "a2", "b2", "c1", "c2"}));
}

TEST_F(SchedulerTest, RoutineThatDeactivatesItsOwnNodeEndsAtItsNextWait) {
  Probe p;
  auto body = [&]() -> Routine {
    FrameGuard guard(&p);
    co_await seconds(0.1f);
    // This stops the routine while its own body is running, so the frame cannot be freed on the
    // spot; that has to wait until the body suspends.
    node->setActive(false);
    p.frames.push_back(1);  // the body runs on until it next suspends
    co_await seconds(0.1f);
    p.frames.push_back(2);
  };
  caller->startRoutine(body());
  tw.frames(10);
  EXPECT_EQ(p.frames, (std::vector<uint64_t>{1}));
  EXPECT_EQ(p.destroyed, 1);
  node->setActive(true);
  tw.frames(30);
  EXPECT_EQ(p.frames, (std::vector<uint64_t>{1}));
}

TEST_F(SchedulerTest, RoutineMayStartManyRoutinesWhileItRuns) {
  // Starting routines from a body grows the list being walked; the walker must not lose its place.
  std::vector<Probe> probes(200);
  Probe outer;
  auto spawner = [&]() -> Routine {
    FrameGuard guard(&outer);
    co_await seconds(0.1f);
    // The vector got its full size beforehand: each routine keeps a reference to its probe, and
    // growing the vector would break them.
    for (auto& p : probes) caller->startRoutine(waits(world(), p, 0.1f, 1));
    co_await seconds(0.1f);
    outer.frames.push_back(world().frameCount() + 1);
  };
  Probe later;
  caller->startRoutine(spawner());
  caller->startRoutine(waits(world(), later, 0.1f, 2));
  tw.frames(30, 0.02f);
  EXPECT_EQ(outer.frames, (std::vector<uint64_t>{10}));
  // This routine comes after the spawner in the list, so it is the one to be skipped or resumed
  // twice if the walk lost its place. At 0.02 s a wait of 0.1 s is 5 frames.
  EXPECT_EQ(later.frames, (std::vector<uint64_t>{1, 5, 10}));
  for (const auto& p : probes) {
    ASSERT_EQ(p.frames, (std::vector<uint64_t>{5, 10}));
    EXPECT_EQ(p.destroyed, 1);
  }
}

TEST_F(SchedulerTest, RoutineOnAnInactiveNodeIsRefusedAndFreed) {
  node->setActive(false);
  Probe p;
  // The guard is a parameter because a local one would not come into being when the body never
  // runs, and the freeing would go unseen.
  auto body = [&](FrameGuard) -> Routine {
    p.frames.push_back(0);
    co_return;
  };
  // An id of 0 means that no routine was started.
  EXPECT_EQ(caller->startRoutine(body(FrameGuard(&p))), 0u);
  EXPECT_TRUE(p.frames.empty()) << "its body must not run";
  EXPECT_EQ(p.destroyed, 1);
  const auto errs = errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("Parent/Node"), std::string::npos) << errs[0];
}

TEST_F(SchedulerTest, RoutineThatThrowsIsReportedAndFreed) {
  Probe p;
  auto body = [&]() -> Routine {
    FrameGuard guard(&p);
    co_await seconds(0.1f);
    // Thrown after a wait, so it surfaces while the scheduler resumes the routine; it must be
    // turned into an error there and not escape from the frame loop.
    throw std::runtime_error("out of coins");
  };
  caller->startRoutine(body());
  tw.frames(10);
  EXPECT_EQ(p.destroyed, 1);
  const auto errs = errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("out of coins"), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find("Caller"), std::string::npos) << errs[0];
}

TEST_F(SchedulerTest, WaitingFramesAreFreedWithTheWorld) {
  Probe p, unstarted;
  caller->startRoutine(waits(world(), p, 10.0f, 1));
  { Routine dropped = waits(world(), unstarted, 1.0f, 1); }
  // A routine that is never started is freed when its Routine object goes, and its body has not
  // run at all, not even up to the first wait.
  EXPECT_EQ(unstarted.destroyed, 1);
  EXPECT_TRUE(unstarted.frames.empty());
  tw.frames(5);
  // The 10 s wait is far from over, so the frame is freed by the scheduler's own end. The probe
  // outlives the world, and node and caller must not be used after this.
  tw.world.reset();
  EXPECT_EQ(p.destroyed, 1);
}

}  // namespace
}  // namespace sbs
