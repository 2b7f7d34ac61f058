// Pointer input: edges that last one frame, the movement axis, quick taps and the first-finger
// rule for touch screens.
#include <gtest/gtest.h>

#include <array>

#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"
#include "support/test_support.h"

namespace sbs {
namespace {

class InputTest : public ::testing::Test {
 protected:
  Input& input() { return tw.world->input(); }
  void frame() { tw.world->frame(1.0f / 60.0f); }
  // down, up, held after one frame.
  std::array<bool, 3> state() {
    return {input().getMouseButtonDown(0), input().getMouseButtonUp(0), input().getMouseButton(0)};
  }
  using S = std::array<bool, 3>;

  test::TestWorld tw;  // 540 x 960 window
};

TEST_F(InputTest, PressedAndReleasedEdgesLastExactlyOneFrame) {
  input().queuePointerDown({100, 100});
  frame();
  EXPECT_EQ(state(), (S{true, false, true}));
  frame();
  EXPECT_EQ(state(), (S{false, false, true}));
  input().queuePointerUp();
  frame();
  EXPECT_EQ(state(), (S{false, true, false}));
  frame();
  EXPECT_EQ(state(), (S{false, false, false}));
  // Only button 0 exists.
  input().queuePointerDown({100, 100});
  frame();
  EXPECT_FALSE(input().getMouseButtonDown(1));
  EXPECT_FALSE(input().getMouseButton(1));
}

TEST_F(InputTest, PressAndReleaseQueuedForOneFrameAreBothSeen) {
  // A tap shorter than a frame.
  input().queuePointerDown({10, 20});
  input().queuePointerUp();
  frame();
  EXPECT_EQ(state(), (S{true, false, true}));
  frame();
  EXPECT_EQ(state(), (S{false, true, false}));
  frame();
  EXPECT_EQ(state(), (S{false, false, false}));

  // Lift and land again within one frame while held: release first, the new press next frame.
  input().queuePointerDown({10, 20});
  frame();
  input().queuePointerUp();
  input().queuePointerDown({300, 400});
  frame();
  EXPECT_EQ(state(), (S{false, true, false}));
  frame();
  EXPECT_EQ(state(), (S{true, false, true}));
  EXPECT_EQ(input().mousePosition(), Vec2(300, 400));
}

TEST_F(InputTest, MouseXIsMovementInWindowWidthsTimesTheAxisScale) {
  struct Case {
    float fromX, toX, expected;
  };
  // The window is 540 wide and the scale 40: 54 px is a tenth of the width, so 4.
  const Case cases[] = {{100, 154, 4.0f}, {300, 273, -2.0f}, {200, 200, 0.0f}, {0, 540, 40.0f}};
  for (const Case& c : cases) {
    input().queuePointerMove({c.fromX, 500});
    frame();
    input().queuePointerMove({(c.fromX + c.toX) * 0.5f, 480});  // two moves in one frame add up
    input().queuePointerMove({c.toX, 520});
    frame();
    EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), c.expected) << c.fromX << " -> " << c.toX;
    frame();  // still
    EXPECT_EQ(input().getAxis("Mouse X"), 0.0f);
  }
}

TEST_F(InputTest, LandingSomewhereElseIsNotMovement) {
  input().queuePointerMove({10, 10});
  frame();
  input().queuePointerDown({500, 10});
  frame();
  EXPECT_EQ(input().getAxis("Mouse X"), 0.0f);
  EXPECT_EQ(input().mousePosition(), Vec2(500, 10));
}

TEST_F(InputTest, QueuedAxisOverridesOneFrame) {
  input().queuePointerMove({100, 0});
  frame();
  input().queuePointerMove({154, 0});
  input().queueAxis(-3.0f);
  frame();
  EXPECT_FLOAT_EQ(input().getAxis("Mouse X"), -3.0f);
  frame();
  EXPECT_EQ(input().getAxis("Mouse X"), 0.0f);
}

TEST_F(InputTest, UnknownAxisGivesZeroAndOneError) {
  EXPECT_EQ(input().getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(input().getAxis("Horizontal"), 0.0f);
  const auto errors = tw.sink.of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("Horizontal"), std::string::npos);
}

TEST_F(InputTest, MultiTouchSwitchDecidesWhetherALaterFingerTakesThePointer) {
  struct Case {
    bool multiTouch;
    bool thirdFingerPresses;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.multiTouch ? "multi-touch on" : "multi-touch off");
    test::TestWorld local;
    Input& in = local.world->input();
    local.world->services().screen.multiTouchEnabled = c.multiTouch;
    auto frame = [&] { local.world->frame(1.0f / 60.0f); };

    in.queueTouch(1, TouchPhase::Began, {100, 100});
    frame();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    // A second finger never moves or presses the pointer while the first is down.
    in.queueTouch(2, TouchPhase::Began, {400, 800});
    frame();
    EXPECT_FALSE(in.getMouseButtonDown(0));
    in.queueTouch(2, TouchPhase::Moved, {450, 800});
    frame();
    EXPECT_EQ(in.mousePosition(), Vec2(100, 100));
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in.touchCount(), c.multiTouch ? 2 : 1);

    in.queueTouch(1, TouchPhase::Ended, {100, 100});
    frame();
    EXPECT_TRUE(in.getMouseButtonUp(0));
    // Finger 2 is still down: with multi-touch off a new finger waits until every finger lifts.
    in.queueTouch(3, TouchPhase::Began, {200, 200});
    frame();
    EXPECT_EQ(in.getMouseButtonDown(0), c.thirdFingerPresses);
    in.queueTouch(2, TouchPhase::Ended, {450, 800});
    in.queueTouch(3, TouchPhase::Ended, {200, 200});
    frame();
    frame();
    EXPECT_FALSE(in.getMouseButton(0));
    // Everything lifted: the next finger is the pointer in both modes.
    in.queueTouch(4, TouchPhase::Began, {50, 60});
    frame();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), Vec2(50, 60));
  }
}

TEST_F(InputTest, TouchTapInOneFrameGivesBothEdges) {
  tw.world->services().screen.multiTouchEnabled = false;
  input().queueTouch(7, TouchPhase::Began, {10, 10});
  input().queueTouch(7, TouchPhase::Ended, {12, 10});
  frame();
  EXPECT_EQ(state(), (S{true, false, true}));
  frame();
  EXPECT_EQ(state(), (S{false, true, false}));
  EXPECT_EQ(input().touchCount(), 0);
}

}  // namespace
}  // namespace sbs
