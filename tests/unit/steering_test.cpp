// Steering as the hand meets it: a finger's drag moves the man as far at every refresh rate (each
// pixel is applied by exactly one physics step), half the window's width is the whole lane on any
// window, and on a desktop the steering keys move him at a steady speed while Space or Enter taps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "couple_scene.h"
#include "platform/loop/world.h"

namespace sbs::test {
namespace {

constexpr float kStartX = -0.5f;  // where Init puts the man
constexpr float kDragFactor = 0.2f;

// Frame times of a display at `hz`, or (hz 0) jittered between a 144 Hz and a 30 Hz frame, with a
// few long stalls, for `seconds`.
std::vector<float> frameTimes(int hz, double seconds) {
  std::vector<float> out;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(1.0f / 144.0f, 1.0f / 30.0f);
  double t = 0.0;
  while (t < seconds) {
    float dt = hz > 0 ? 1.0f / static_cast<float>(hz) : jitter(random);
    if (hz == 0 && out.size() % 17 == 16) dt = 0.07f;  // a stall: several steps in one frame
    out.push_back(dt);
    t += dt;
  }
  return out;
}

// Presses, then moves the finger `pixels` to the side at an even pace over `seconds` of frames at
// `hz`, then holds it still for a while (or, with `flick`, lifts it with the last move). Returns
// the man's x.
float dragAt(CoupleScene& s, int hz, float pixels, double seconds, bool flick = false) {
  const Vec2 start(270.0f, 480.0f);
  s.world().input().queuePointerDown(start);
  s.tw.frames(1, 1.0f / static_cast<float>(hz > 0 ? hz : 60));
  double t = 0.0;
  const std::vector<float> times = frameTimes(hz, seconds);
  for (size_t i = 0; i < times.size(); ++i) {
    t += times[i];
    const float done = static_cast<float>(std::fmin(t / seconds, 1.0));
    s.world().input().queuePointerMove(Vec2(start.x + pixels * done, start.y));
    if (flick && i + 1 == times.size()) s.world().input().queuePointerUp();
    s.tw.frames(1, times[i]);
  }
  s.tw.frames(10, 1.0f / 60.0f);  // still: nothing left over moves him later
  return s.man->position().x;
}

TEST(Steering, TheSameDragMovesTheManAsFarAtEveryRefreshRate) {
  // 60 px to the left over half a second on the 540 px wide window: 60 / 540 of the width is
  // 4.44 axis units, 0.89 of the man's x, so he ends at -1.39 (clear of the lane's edge and of the
  // joining distance, so nothing but the drag moves him).
  const float expected = kStartX - kDragFactor * (60.0f / 540.0f) * 40.0f;
  for (int hz : {30, 60, 90, 120, 144, 0}) {
    for (bool flick : {false, true}) {
      SCOPED_TRACE((hz > 0 ? std::to_string(hz) + " Hz" : std::string("jittered frames")) +
                   (flick ? ", lifted with the last move" : ", held still after"));
      CoupleScene s;
      EXPECT_NEAR(dragAt(s, hz, -60.0f, 0.5, flick), expected, 1e-4f);
      EXPECT_FALSE(s.world().input().getMouseButton(0) && flick) << "the lift came";
    }
  }
}

TEST(Steering, AQuarterOfTheWindowsWidthIsHalfTheLaneOnEveryWindow) {
  // Half the width is the whole lane (x from -2 to 2); a quarter of it, two units, is what fits
  // from the start at -0.5 inward of the edge without the clamp or the join getting in the way.
  struct Case {
    Vec2 size;
    int hz;
  };
  const Case cases[] = {{{540, 960}, 60},   {{390, 844}, 120}, {{360, 800}, 90},
                        {{1280, 720}, 144}, {{820, 1180}, 60}, {{2560, 1440}, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.size.x)) + "x" +
                 std::to_string(static_cast<int>(c.size.y)));
    CoupleScene s;
    s.world().setScreenSize(c.size);
    // An eighth of the width: a quarter of the lane, one unit.
    EXPECT_NEAR(dragAt(s, c.hz, -c.size.x / 8.0f, 0.3), kStartX - 1.0f, 1e-4f);
  }
}

TEST(Steering, AScriptedAxisStillActsInEachStepOfItsFrame) {
  // Scripts and the bot size their axis per step: a frame of three steps with axis 1 moves the man
  // three times 0.2, and a frame without a step does not move him at all.
  CoupleScene s;
  s.press();
  s.world().input().queueAxis(-1.0f);
  s.tw.frames(1, 0.06f);
  EXPECT_NEAR(s.man->position().x, kStartX - 0.6f, 1e-5f);
  s.world().input().queueAxis(-1.0f);
  s.tw.frames(1, 0.001f);
  EXPECT_NEAR(s.man->position().x, kStartX - 0.6f, 1e-5f);
}

TEST(Steering, HoverBeforeThePressSteersNothing) {
  // The mouse moves about before the button goes down in a frame without a step; the press must
  // not carry that movement into the first step that steers.
  CoupleScene s;
  s.press();
  s.release();
  s.world().input().queuePointerMove(Vec2(100.0f, 480.0f));
  s.world().input().queuePointerMove(Vec2(20.0f, 480.0f));
  s.world().input().queuePointerDown(Vec2(20.0f, 480.0f));
  s.tw.frames(1, 0.001f);
  s.tw.frames(3, 0.02f);
  EXPECT_FLOAT_EQ(s.man->position().x, kStartX);
}

// --- keys ------------------------------------------------------------------------------------

TEST(Steering, ASteeringKeyStartsTheWalkAndMovesTheManSteadilyAtEveryRefreshRate) {
  for (int hz : {30, 60, 144, 0}) {
    SCOPED_TRACE(hz > 0 ? std::to_string(hz) + " Hz" : std::string("jittered frames"));
    CoupleScene s;
    World& w = s.world();
    w.input().queueSteerKeys(-1);
    const std::vector<float> times = frameTimes(hz, 0.4);
    // The press lands in the first frame; the steps after it steer.
    s.tw.frames(1, times[0]);
    EXPECT_TRUE(s.pc->steering);
    EXPECT_EQ(s.pc->walkSpeed, 4.5f);
    int steps = 0;
    for (size_t i = 1; i < times.size(); ++i) {
      steps += w.fixedStepsFor(times[i]);
      s.tw.frames(1, times[i]);
    }
    const float perStep = kDragFactor * Input::kKeyAxisPerSecond * w.settings().fixedStep;
    EXPECT_NEAR(s.man->position().x, kStartX - perStep * static_cast<float>(steps), 1e-4f);

    // Let go: he stays where he is and the walk goes on.
    w.input().queueSteerKeys(0);
    s.tw.frames(1, 1.0f / 60.0f);
    const float x = s.man->position().x;
    s.tw.frames(20, 1.0f / 60.0f);
    EXPECT_FALSE(s.pc->steering);
    EXPECT_FLOAT_EQ(s.man->position().x, x);
    EXPECT_EQ(s.pc->walkSpeed, 4.5f);
  }
}

TEST(Steering, KeysAndTheMouseShareOneFinger) {
  CoupleScene s;
  Input& in = s.world().input();
  // The mouse holds the pointer; a steering key adds its movement but presses nothing, and its
  // release leaves the mouse holding on.
  in.queuePointerDown(Vec2(270.0f, 480.0f));
  s.step();
  in.queueSteerKeys(1);
  s.step();
  EXPECT_FALSE(in.getMouseButtonDown(0));
  in.queueSteerKeys(0);
  s.step();
  EXPECT_FALSE(in.getMouseButtonUp(0));
  EXPECT_TRUE(in.getMouseButton(0));
  in.queuePointerUp();
  s.step();
  EXPECT_TRUE(in.getMouseButtonUp(0));

  // A key holds it; the mouse button going up (pressed elsewhere) lets go of nothing, and the
  // key's release ends the hold.
  in.queueSteerKeys(-1);
  s.step();
  EXPECT_TRUE(in.getMouseButtonDown(0));
  EXPECT_EQ(in.pressSource(), Input::PressSource::SteerKey);
  in.queuePointerUp();
  s.step();
  EXPECT_TRUE(in.getMouseButton(0));
  in.queueSteerKeys(0);
  s.step();
  EXPECT_TRUE(in.getMouseButtonUp(0));

  // A key tap is a press and a release over two frames, even with a steering key changing in
  // between; held by a steering key, the tap presses nothing.
  in.queueKeyTap();
  s.step();
  EXPECT_TRUE(in.getMouseButtonDown(0));
  EXPECT_EQ(in.pressSource(), Input::PressSource::KeyTap);
  s.step();
  EXPECT_TRUE(in.getMouseButtonUp(0));
  in.queueSteerKeys(1);
  s.step();
  in.queueKeyTap();
  s.step();
  EXPECT_FALSE(in.getMouseButtonDown(0));
  s.step();
  EXPECT_TRUE(in.getMouseButton(0)) << "the tap's end does not lift the steering key's hold";
}

TEST(Steering, SpaceOrEnterStartsTheWalkAsATapDoes) {
  CoupleScene s;
  s.world().input().queueKeyTap();
  s.steps(2);
  EXPECT_EQ(s.pc->walkSpeed, 4.5f);
  EXPECT_FALSE(s.pc->steering) << "the tap is over: steering stops, the walk goes on";
  EXPECT_FALSE(s.hint->activeSelf());
}

}  // namespace
}  // namespace sbs::test
