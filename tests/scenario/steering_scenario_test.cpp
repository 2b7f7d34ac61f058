// The runner's pointer moves (`press X Y` while the pointer is held) steer the man as far at every
// --dt, as a finger does on any display; `drag` keeps its meaning (an axis applied in each step of
// its frame) on every window size. And the window's bot plays every level one after the other,
// through the five levels and round to level 1 again (driven here in-process).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "couple/player_control.h"
#include "game/autoplay.h"
#include "game/scene_loading.h"
#include "game_types.h"
#include "platform/app/headless.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "shared/startup_scene.h"
#include "support/run_process.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

double manX(const ProcessResult& r) {
  const std::vector<Json> dumps = r.of("dump");
  if (dumps.empty()) return NAN;
  return dumps.back()["nodes"]["tag:Player/Man"]["position"][0].get<double>();
}

// Presses at the centre, then moves the pointer `pixels` sideways at an even pace over half a
// second of frames of `hz`, then dumps the man.
std::string pointerDrag(int hz, double pixels) {
  std::ostringstream s;
  s << "press 270 480\nframes 1\n";
  const int frames = static_cast<int>(std::lround(0.5 * hz));
  for (int i = 1; i <= frames; ++i) s << "press " << 270.0 + pixels * i / frames << " 480\nframes 1\n";
  s << "frames 10\ndump tag:Player/Man\n";
  return s.str();
}

TEST(SteeringScenario, PointerMovesSteerAsFarAtEveryFrameTime) {
  // 60 px of the 540 px window to the left: 0.89 of the man's x, from -0.5 to -1.39.
  const double expected = -0.5 - 0.2 * 60.0 / 540.0 * 40.0;
  for (int hz : {30, 60, 90, 120, 144}) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    const ProcessResult r = runSidebyside({"--headless", "--level", "1", "--dt", std::to_string(1.0 / hz)},
                                          pointerDrag(hz, -60.0));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NEAR(manX(r), expected, 1e-3) << r.out;
  }
}

TEST(SteeringScenario, DragKeepsItsAxisOnEveryWindowSize) {
  // `drag V N` is an axis, not pixels: the same script steers the same on a phone-sized window.
  for (const std::string size : {"540x960", "390x844", "1280x720"}) {
    SCOPED_TRACE(size);
    const ProcessResult r = runSidebyside({"--headless", "--level", "1", "--size", size},
                                          "press\nframes 1\ndrag -2 3\nframes 5\ndump tag:Player/Man\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NEAR(manX(r), -0.5 - 0.2 * 2.0 * 3.0, 1e-4) << r.out;
  }
}

PlayerControl* coupleOf(World& world) {
  Node* n = world.scene() ? world.scene()->findWithTag("Player") : nullptr;
  return n ? n->getComponent<PlayerControl>() : nullptr;
}

TEST(SteeringScenario, TheWindowsBotPlaysEveryLevelOneAfterTheOther) {
  registerEngineTypes();
  registerGameTypes();
  RunnerOptions options;
  options.source = RunnerOptions::SceneSource::Level;
  options.level = 1;
  GameHooks hooks;
  hooks.levelScene = levelSceneName;
  hooks.onWorldCreated = installLevelFallback;
  CollectingSink sink;
  HeadlessSession session(options, hooks, sink);
  ASSERT_TRUE(session.open());
  World& world = session.world();

  // Each level the bot walks (its finger down, the couple moving), in the order they were played;
  // a retried level would show twice in a row.
  AutoplayLoop bot;
  std::vector<std::string> walked;
  for (int frame = 0; frame < 60 * 600 && walked.size() < 6; ++frame) {
    ASSERT_TRUE(bot.step(world)) << "the bot stopped at frame " << frame;
    session.frame();
    const PlayerControl* couple = coupleOf(world);
    const bool walking = couple && couple->steering && couple->walkSpeed > 0.0f;
    if (walking && (walked.empty() || walked.back() != world.scene()->name() ||
                    static_cast<int>(walked.size()) <= bot.endings()))
      walked.push_back(world.scene()->name());
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"level1", "level2", "level3", "level4", "level5", "level1"}));
  EXPECT_EQ(bot.endings(), 5);
  EXPECT_EQ(sink.of("ending").size(), 5u);
  EXPECT_TRUE(sink.of("error").empty());
}

}  // namespace
}  // namespace sbs::test
