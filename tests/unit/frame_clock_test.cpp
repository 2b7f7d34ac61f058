// The front ends' frame clock: frame times from the wall clock, capped, with pauses taken out, and
// a world driven by it that comes back from a long pause at the game time it left.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/loop/frame_clock.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"

namespace sbs {
namespace {

constexpr double kMax = 0.1;
constexpr double kResume = FrameClock::kResumeFrameTime;

// One thing that happens to the clock: a frame at wall time `at` (expecting `dt`), or a pause
// change.
struct Step {
  enum Kind { Tick, Pause, Resume } kind;
  double at = 0.0;
  double dt = 0.0;
};

Step tick(double at, double dt) { return {Step::Tick, at, dt}; }
Step pause() { return {Step::Pause}; }
Step resume() { return {Step::Resume}; }

TEST(FrameClock, FrameTimesLeaveOutPausesAndStayCapped) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"the first frame is one ordinary frame, however late it comes",
       {tick(12.0, kResume), tick(12.02, 0.02), tick(12.05, 0.03)}},
      {"a slow frame is capped", {tick(0.0, kResume), tick(0.5, kMax), tick(0.51, 0.01)}},
      {"a clock that goes back gives 0, never a negative frame", {tick(1.0, kResume), tick(0.9, 0.0)}},
      {"a long pause: the first frame after it is an ordinary one",
       {tick(0.0, kResume), tick(0.016, 0.016), pause(), resume(), tick(30.0, kResume), tick(30.02, 0.02)}},
      {"a short pause is taken out too, not played",
       {tick(0.0, kResume), tick(0.01, 0.01), pause(), resume(), tick(0.05, kResume)}},
      {"pausing twice and resuming once resumes",
       {tick(0.0, kResume), pause(), pause(), resume(), tick(9.0, kResume), tick(9.01, 0.01)}},
      {"resuming a running clock changes nothing",
       {tick(0.0, kResume), resume(), tick(0.02, 0.02), tick(0.04, 0.02)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameClock clock(kMax);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      switch (s.kind) {
        case Step::Pause:
          clock.setPaused(true);
          EXPECT_TRUE(clock.paused());
          break;
        case Step::Resume:
          clock.setPaused(false);
          EXPECT_FALSE(clock.paused());
          break;
        // Frame times come in whole ticks: each is within one of the wall clock's, and the rest
        // goes to the next frame.
        case Step::Tick: EXPECT_NEAR(clock.tick(s.at), s.dt, 1.0 / FrameClock::kTicksPerSecond + 1e-6); break;
      }
    }
  }
}

// At any display's rate each frame time is a whole number of ticks (a replay keeps them in a byte
// or two), and together they keep to the wall clock within half a tick.
TEST(FrameClock, FrameTimesAreWholeTicksThatKeepToTheWallClock) {
  for (const double hz : {60.0, 144.0, 90.0, 59.94, 30.0}) {
    SCOPED_TRACE(hz);
    FrameClock clock(kMax);
    double played = clock.tick(5.0);
    for (int i = 1; i <= 1000; ++i) {
      // A little jitter, as a real display's timestamps have.
      const double now = 5.0 + i / hz + ((i * 7) % 5 - 2) * 0.0002;
      const float dt = clock.tick(now);
      const double ticks = static_cast<double>(dt) * FrameClock::kTicksPerSecond;
      EXPECT_NEAR(ticks, std::round(ticks), 1e-3);
      played += dt;
      EXPECT_NEAR(played, now - 5.0 + kResume, 0.5 / FrameClock::kTicksPerSecond + 1e-5);
    }
  }
}

// A front end's loop over a wall clock at 60 Hz that is paused from 1 s to 31 s: the game plays
// only the frames it was shown, so after every one of them its time is theirs.
TEST(FrameClock, AWorldResumesWhereItPaused) {
  test::TestWorld tw;
  World& world = *tw.world;
  FrameClock clock(world.settings().maxFrameTime);
  const double frame = 1.0 / 60.0;
  int played = 0;
  for (int n = 0; n < 32 * 60; ++n) {
    const double wall = n * frame;
    clock.setPaused(n >= 60 && n < 31 * 60);
    if (clock.paused()) continue;
    world.frame(clock.tick(wall));
    ++played;
    ASSERT_NEAR(world.time(), played * frame, 1e-4) << "frame " << played;
  }
  EXPECT_EQ(played, 2 * 60);
}

// A frame's input acts once in each of its physics steps, so where the steps fall among the frames
// decides the play. A new scene, and a restart of the step clock (Retry), puts them where a fresh
// world has them, whatever the frames before; asked for inside a frame, the restart waits for its
// end, as a scene load does.
class Restarter : public Behaviour {
  SBS_COMPONENT(Restarter)
 public:
  bool restartNow = false;
  void onUpdate() override {
    if (restartNow) world()->restartStepClock();
    restartNow = false;
  }
};

const TypeInfo& Restarter::staticType() {
  static const TypeInfo type = TypeBuilder<Restarter>("Restarter").build();
  return type;
}

std::vector<int> stepsOfTheNextFrames(test::TestWorld& tw, int frames) {
  const float dt = 1.0f / 60.0f;
  std::vector<int> out;
  for (int i = 0; i < frames; ++i) {
    out.push_back(tw.world->fixedStepsFor(dt));
    tw.frames(1, dt);
  }
  return out;
}

TEST(StepClock, ANewSceneOrARestartStepsAsAFreshWorldDoes) {
  test::TestWorld fresh;
  fresh.world->setScene(std::make_unique<Scene>("level"));
  const std::vector<int> expected = stepsOfTheNextFrames(fresh, 12);
  ASSERT_EQ(expected, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));

  for (int before = 1; before <= 5; ++before) {
    SCOPED_TRACE(std::to_string(before) + " frames before");
    {
      test::TestWorld tw;
      tw.world->setScene(std::make_unique<Scene>("one"));
      tw.frames(before);
      tw.world->setScene(std::make_unique<Scene>("two"));
      EXPECT_EQ(stepsOfTheNextFrames(tw, 12), expected) << "a scene set between frames";
    }
    {
      test::TestWorld tw;
      tw.world->sceneLoader = [](const std::string& name) { return std::make_unique<Scene>(name); };
      tw.world->setScene(std::make_unique<Scene>("one"));
      tw.frames(before);
      tw.world->requestScene("two");
      tw.frames(1);
      EXPECT_EQ(stepsOfTheNextFrames(tw, 12), expected) << "a scene loaded at the end of a frame";
    }
    {
      test::TestWorld tw;
      auto scene = std::make_unique<Scene>("one");
      auto* restarter = scene->addRoot("Retry")->addComponent<Restarter>();
      tw.world->setScene(std::move(scene));
      tw.frames(before);
      restarter->restartNow = true;
      tw.frames(1);
      EXPECT_EQ(stepsOfTheNextFrames(tw, 12), expected) << "a restart asked for inside a frame";
    }
  }
}

}  // namespace
}  // namespace sbs
