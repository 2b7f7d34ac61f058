// The front ends' frame clock: frame times from the wall clock, capped, with pauses taken out, and
// a world driven by it that comes back from a long pause at the game time it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/frame_clock.h"
#include "platform/loop/world.h"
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
        case Step::Tick: EXPECT_NEAR(clock.tick(s.at), s.dt, 1e-6); break;
      }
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

}  // namespace
}  // namespace sbs
