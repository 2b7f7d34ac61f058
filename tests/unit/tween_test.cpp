// Tweens: easing curves, timing against frame time, exact landing on the target, loops and
// endless spins, kills, nodes that are inactive or destroyed, and callbacks that change the set
// of tweens while the tweens are being advanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/tween/tweens.h"
#include "support/recorded_checks.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// --- easing curves ---------------------------------------------------------------------------

struct EaseCase {
  Ease curve;
  float t;
  float expected;
};

TEST(EaseTest, CurvesMatchTheirFormulas) {
  const EaseCase cases[] = {
      {Ease::Linear, 0.0f, 0.0f},
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::Linear, 1.0f, 1.0f},
      {Ease::InQuad, 0.25f, 0.0625f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InQuad, 0.75f, 0.5625f},
      {Ease::OutQuad, 0.25f, 0.4375f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.75f, 0.9375f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.5f, 0.5f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InOutQuad, 0.9f, 0.98f},
      {Ease::OutBack, 0.25f, 0.8174097f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      // Outside [0, 1] the curves hold their ends.
      {Ease::OutQuad, -0.5f, 0.0f},
      {Ease::InQuad, 1.5f, 1.0f},
      {Ease::InOutQuad, 2.0f, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-6f) << easeName(c.curve) << " at t=" << c.t;
}

// A pop into place: past the target by about a tenth, then back, and exactly there at the end.
TEST(EaseTest, OutBackOvershootsALittleAndSettlesExactly) {
  EXPECT_EQ(ease(Ease::OutBack, 0.0f), 0.0f);
  EXPECT_EQ(ease(Ease::OutBack, 1.0f), 1.0f);
  float peak = 0.0f;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, ease(Ease::OutBack, static_cast<float>(i) / 100.0f));
  EXPECT_GT(peak, 1.09f);
  EXPECT_LT(peak, 1.11f);
  EXPECT_STREQ(easeName(Ease::OutBack), "OutBack");
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad}) {
    // Both ends are compared exactly, unlike the tolerance in the formula test: a curve that
    // stopped at 0.9999999 would fail here.
    EXPECT_EQ(ease(e, 0.0f), 0.0f) << easeName(e);
    EXPECT_EQ(ease(e, 1.0f), 1.0f) << easeName(e);
    // And never runs backwards on the way.
    float last = 0.0f;
    for (int i = 1; i <= 100; ++i) {
      const float v = ease(e, static_cast<float>(i) / 100.0f);
      // Equal neighbours are allowed, so a curve may stand still between steps but must not drop.
      // The last step is 100 / 100, which is exactly 1.
      EXPECT_GE(v, last) << easeName(e) << " at step " << i;
      last = v;
    }
  }
}

// --- tweens in a world -----------------------------------------------------------------------

// Difference of two angles in degrees, folded into [0, 180].
float angleGap(float a, float b) {
  // The fold handles angles on either side of the wrap: 350 and 10 differ by 340, which becomes
  // 20, and -45 against 315 differs by a whole turn, which becomes 0.
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

// True when the two rotations are the same (q and -q are).
bool sameRotation(const Quat& a, const Quat& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-5f; }

// Every test starts with the same small tree: "Node" under "Parent", so that world and local
// values can be made to differ, and "Other" as a separate root that shows whether one node's
// tweens affect another's.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scene = std::make_unique<Scene>("tweens");
    parent = scene->addRoot("Parent");
    node = parent->addChild("Node");
    other = scene->addRoot("Other");
    // Only the owning pointer moves here, not the Scene itself, so the raw node pointers taken
    // above stay usable. They own nothing and are good only until their node is destroyed.
    tw.world->setScene(std::move(scene));
  }
  Tweens& tweens() { return tw.world->tweens(); }

  test::TestWorld tw;
  Node* parent = nullptr;
  Node* node = nullptr;
  Node* other = nullptr;
};

TEST_F(TweenTest, CompletesOnceOnTheLastFrameExactlyOnTheTarget) {
  const Vec3 target{1.3f, -2.7f, 0.1f};
  int completed = 0;
  tweens().moveLocal(*node, target, 1.0f).onComplete([&] { ++completed; });
  tw.frames(59);
  EXPECT_EQ(completed, 0);
  // With the default OutQuad at 59/60 the remaining part is (1/60)², so x is still about 0.0004
  // short of 1.3. The inequality therefore has to be exact, and a looser comparison could take
  // this for an arrival.
  EXPECT_NE(node->localPosition(), target);
  tw.frames(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(node->localPosition(), target);  // exactly, not nearly
  // Running on past the end shows that the callback does not fire a second time and that the
  // finished tween has left the set.
  tw.frames(30);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens().activeCount(), 0u);
  EXPECT_FALSE(tweens().isTweening(*node));
}

TEST_F(TweenTest, OneSecondTakesAsManyFramesAsFitInASecond) {
  // Float frame times do not sum to exactly 1: 50 frames of 0.02f come to 0.99999998.
  const struct {
    float dt;
    int frames;
  } cases[] = {{1.0f / 60.0f, 60}, {0.02f, 50}, {1.0f / 30.0f, 30}, {0.05f, 20}, {0.1f, 10}};
  for (const auto& c : cases) {
    // Each case must travel the full distance again. Without the reset, x would already be 4 from
    // the case before and the final check would prove nothing.
    node->setLocalPosition({0, 0, 0});
    bool done = false;
    tweens().moveLocalAxis(*node, Axis::X, 4.0f, 1.0f).onComplete([&] { done = true; });
    // Stopping one frame short checks both sides of the end: a tween that finishes early fails
    // here, and one that needs an extra frame fails after the next call.
    tw.frames(c.frames - 1, c.dt);
    EXPECT_FALSE(done) << "dt " << c.dt << " ended early";
    tw.frames(1, c.dt);
    EXPECT_TRUE(done) << "dt " << c.dt << " did not end on frame " << c.frames;
    EXPECT_EQ(node->localPosition().x, 4.0f);
  }
}

TEST_F(TweenTest, ValueHalfwayFollowsTheEase) {
  const struct {
    Ease curve;
    float halfway;
  } cases[] = {{Ease::Linear, 1.0f}, {Ease::OutQuad, 1.5f}, {Ease::InQuad, 0.5f}, {Ease::InOutQuad, 1.0f}};
  for (const auto& c : cases) {
    node->setLocalPosition({0, 0, 0});
    tweens().moveLocalAxis(*node, Axis::X, 2.0f, 1.0f).ease(c.curve);
    // 25 frames of 0.02 s are half of the one-second duration. From 0 to 2, OutQuad gives 2 × 0.75
    // = 1.5 there and InQuad gives 2 × 0.25 = 0.5.
    tw.frames(25, 0.02f);
    EXPECT_NEAR(node->localPosition().x, c.halfway, 1e-4f) << easeName(c.curve);
    // The tween is only half done. Left alive, it would go on writing x while the next case's
    // tween runs.
    tweens().kill(*node);
  }
  // Not setting an ease means OutQuad.
  node->setLocalPosition({0, 0, 0});
  tweens().moveLocalAxis(*node, Axis::X, 2.0f, 1.0f);
  tw.frames(25, 0.02f);
  EXPECT_NEAR(node->localPosition().x, 1.5f, 1e-4f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenIsMade) {
  node->setLocalPosition({0, 0, 0});
  tweens().moveLocalAxis(*node, Axis::X, 1.0f, 1.0f).ease(Ease::Linear);
  node->setLocalPosition({5, 0, 0});  // after making it, before it first moves
  tw.frames(25, 0.02f);
  // Half of the way from 0 to 1 is 0.5. Had the start been read on the first frame, after the node
  // was put at 5, the result would be 3.
  EXPECT_NEAR(node->localPosition().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, OneCoordinateLeavesTheOthersAlone) {
  node->setLocalPosition({5, 0, 7});
  tweens().moveLocalAxis(*node, Axis::Y, 3.0f, 0.5f);
  // Someone else moves z meanwhile; the tween must not write it back.
  tw.frames(10, 0.02f);
  node->setLocalPosition({5, node->localPosition().y, 9});
  // Together with the first 10 frames this makes 0.6 s, past the 0.5 s duration, so y must have
  // landed exactly on 3.
  tw.frames(20, 0.02f);
  EXPECT_EQ(node->localPosition(), Vec3(5, 3, 9));
}

TEST_F(TweenTest, WorldPositionTweensMoveInWorldSpaceUnderATransformedParent) {
  parent->setLocalPosition({10, 0, 0});
  parent->setLocalRotation(quatFromEuler({0, 90, 0}));
  parent->setLocalScale({2, 2, 2});
  node->setLocalPosition({1, 0, 0});
  // The parent's scale of 2 and quarter turn about y put the node 2 world units from the parent
  // along z, although its local offset is 1 along x. A tween that mixed up the two spaces would
  // miss both the midpoint and the target.
  const Vec3 start = node->position();
  const Vec3 target{1, 2, 3};
  tweens().move(*node, target, 1.0f).ease(Ease::Linear);
  tw.frames(25, 0.02f);
  const Vec3 half = glm::mix(start, target, 0.5f);
  EXPECT_NEAR(glm::distance(node->position(), half), 0.0f, 1e-4f);
  tw.frames(25, 0.02f);
  EXPECT_NEAR(glm::distance(node->position(), target), 0.0f, 1e-4f);

  // One world coordinate: world y and z stay where they are.
  const Vec3 before = node->position();
  // Under the quarter-turned parent, world x runs along the parent's local z, so moving one world
  // coordinate changes a different local one. The results pass through the parent's transform,
  // hence the tolerance.
  tweens().moveAxis(*node, Axis::X, -4.0f, 0.5f);
  tw.frames(25, 0.02f);
  EXPECT_NEAR(node->position().x, -4.0f, 1e-4f);
  EXPECT_NEAR(node->position().y, before.y, 1e-4f);
  EXPECT_NEAR(node->position().z, before.z, 1e-4f);
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
  // From 0 to 270 degrees about y the short way is -90, so halfway is 315, not 135.
  tweens().rotateLocalEuler(*node, {0, 270, 0}, 1.0f).ease(Ease::Linear);
  tw.frames(25, 0.02f);
  // The gap is folded because the same angle may be read back as -45 or as 315.
  EXPECT_LT(angleGap(node->localEulerAngles().y, 315.0f), 0.01f) << node->localEulerAngles().y;
  tw.frames(25, 0.02f);
  EXPECT_TRUE(sameRotation(node->localRotation(), quatFromEuler({0, 270, 0})));
}

TEST_F(TweenTest, WorldRotationEndsOnTheWorldTargetUnderARotatedParent) {
  parent->setLocalRotation(quatFromEuler({0, 90, 0}));
  const Quat target = quatFromEuler({0, 0, 90});
  tweens().rotate(*node, target, 0.5f);
  tw.frames(25, 0.02f);
  EXPECT_TRUE(sameRotation(node->rotation(), target));
  // This proves that the parent's rotation matters in the setup: with an unrotated parent, writing
  // the world target straight into the local rotation would pass the check above.
  EXPECT_FALSE(sameRotation(node->localRotation(), target));
}

TEST_F(TweenTest, EndlessSpinKeepsAddingItsAngle) {
  // 360 degrees about z every 2 s, forever.
  tweens().spinLocal(*node, {0, 0, 1}, 360.0f, 2.0f).ease(Ease::Linear).loops(-1).onComplete([] {
    ADD_FAILURE() << "an endless spin never completes";
  });
  const struct {
    float atSeconds;
    // The spin runs at 180 degrees per second and the expected angle is what remains after whole
    // turns: 2.5 s is 450 degrees, so 90, and 100.5 s is 18090 degrees, fifty turns and 90.
    float z;
  } cases[] = {{0.5f, 90}, {1.0f, 180}, {1.5f, 270}, {2.5f, 90}, {3.5f, 270}, {100.5f, 90}, {101.0f, 180}};
  float now = 0.0f;
  for (const auto& c : cases) {
    // Only the time since the previous case is run. Rounding matters because a float quotient may
    // fall just under a whole number, and truncating it would lose a frame, which is 3.6 degrees.
    const int frames = static_cast<int>(std::lround((c.atSeconds - now) / 0.02f));
    tw.frames(frames, 0.02f);
    now = c.atSeconds;
    EXPECT_LT(angleGap(node->localEulerAngles().z, c.z), 0.05f) << "at " << c.atSeconds << " s";
  }
  EXPECT_TRUE(tweens().isTweening(*node));
  // Still turning from frame to frame.
  const Quat before = node->localRotation();
  tw.frames(1, 0.02f);
  // One frame turns the node 3.6 degrees. The dot product is then cos(1.8°), about 0.9995, which
  // is below the limit at which sameRotation calls two rotations equal.
  EXPECT_FALSE(sameRotation(before, node->localRotation()));
}

TEST(TweenSpins, SpinsInStepAndOutOfStepEachTurnExactlyAsOneAlone) {
  // Spins of one frame that ask for the same turn share its working; each node must still end up
  // with exactly the rotation its spin gives in a world of its own, whatever spins come between.
  struct Spin {
    Vec3 axis;
    float degrees;
    int startFrame;  // made after this many frames
  };
  const Spin spins[] = {
      {{0, 1, 0}, 360.0f, 0}, {{0, 1, 0}, 360.0f, 0}, {{0, 0, 1}, 360.0f, 0},
      {{0, 1, 0}, 360.0f, 0}, {{0, 1, 0}, 360.0f, 3}, {{0, 1, 0}, -90.0f, 0},
  };
  constexpr size_t kSpins = std::size(spins);
  // World 0 runs them all; world 1 + i runs spin i alone.
  std::vector<std::unique_ptr<test::TestWorld>> worlds;
  std::vector<std::vector<Node*>> nodes(kSpins + 1);
  for (size_t w = 0; w <= kSpins; ++w) {
    worlds.push_back(std::make_unique<test::TestWorld>());
    auto scene = std::make_unique<Scene>("spins");
    for (size_t i = 0; i < kSpins; ++i) nodes[w].push_back(scene->addRoot("Spin" + std::to_string(i)));
    worlds[w]->world->setScene(std::move(scene));
  }
  for (int frame = 0; frame < 40; ++frame) {
    for (size_t i = 0; i < kSpins; ++i) {
      if (frame != spins[i].startFrame) continue;
      for (size_t w : {size_t{0}, 1 + i})
        worlds[w]
            ->world->tweens()
            .spinLocal(*nodes[w][i], spins[i].axis, spins[i].degrees, 2.0f)
            .ease(Ease::Linear);
    }
    for (auto& w : worlds) w->frames(1, 0.02f);
    for (size_t i = 0; i < kSpins; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(nodes[0][i]->localRotation(), nodes[1 + i][i]->localRotation()) << "frame " << frame;
    }
  }
  EXPECT_NE(nodes[0][0]->localRotation(), nodes[0][4]->localRotation());  // out of step indeed
}

TEST_F(TweenTest, RelativeSpinAddsAgainOnEachCountedLoopAndAboutTheNodesOwnAxis) {
  // The node is turned 90 degrees about x, so its own z axis is the world's -y.
  const Quat start = quatFromEuler({90, 0, 0});
  node->setLocalRotation(start);
  int completed = 0;
  tweens().spinLocal(*node, {0, 0, 1}, 90.0f, 1.0f).ease(Ease::Linear).loops(3).onComplete([&] {
    ++completed;
  });
  tw.frames(125, 0.02f);  // halfway through the third run
  // 2.5 runs of 90 degrees make 225, so each loop builds on the last instead of restarting. The
  // spin stands to the right of the start rotation, which turns about the node's own axis; the
  // reverse order would turn about the parent's z.
  EXPECT_TRUE(sameRotation(node->localRotation(), start * quatAngleAxis(225.0f, {0, 0, 1})));
  EXPECT_EQ(completed, 0);
  tw.frames(25, 0.02f);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(sameRotation(node->localRotation(), start * quatAngleAxis(270.0f, {0, 0, 1})));
  tw.frames(50, 0.02f);
  EXPECT_TRUE(sameRotation(node->localRotation(), start * quatAngleAxis(270.0f, {0, 0, 1})));
}

TEST_F(TweenTest, LoopsRestartFromTheStartValue) {
  int completed = 0;
  tweens().moveLocalAxis(*node, Axis::X, 1.0f, 1.0f).ease(Ease::Linear).loops(2).onComplete([&] {
    ++completed;
  });
  tw.frames(75, 0.02f);  // 1.5 s: halfway through the second run
  // Unlike a spin, a move begins again from its start value: the second run is at 0.5, where an
  // adding loop would have reached 1.5.
  EXPECT_NEAR(node->localPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(completed, 0);
  tw.frames(25, 0.02f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(node->localPosition().x, 1.0f);
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutTheCallback) {
  bool completed = false;
  tweens().moveLocalAxis(*node, Axis::X, 1.0f, 1.0f).onComplete([&] { completed = true; });
  tweens().spinLocal(*node, {0, 1, 0}, 360.0f, 1.0f).loops(-1);
  Tween onOther = tweens().moveLocalAxis(*other, Axis::X, 1.0f, 1.0f);
  tw.frames(10, 0.02f);
  tweens().kill(*node);
  const Vec3 where = node->localPosition();
  const Quat turned = node->localRotation();
  // Two seconds is twice the duration of the killed move, so its callback had ample time to fire,
  // and the other node's one-second tween has time to finish.
  tw.frames(100, 0.02f);
  EXPECT_FALSE(completed);
  EXPECT_EQ(node->localPosition(), where);
  EXPECT_EQ(node->localRotation(), turned);
  EXPECT_FALSE(tweens().isTweening(*node));
  // Another node's tween is untouched.
  EXPECT_FALSE(onOther.active());
  EXPECT_EQ(other->localPosition().x, 1.0f);
}

TEST_F(TweenTest, KillingOneTweenByItsHandleLeavesTheNodesOthers) {
  bool xDone = false, yDone = false;
  Tween x = tweens().moveLocalAxis(*node, Axis::X, 1.0f, 0.5f).onComplete([&] { xDone = true; });
  tweens().moveLocalAxis(*node, Axis::Y, 1.0f, 0.5f).onComplete([&] { yDone = true; });
  tw.frames(5, 0.02f);
  x.kill();
  EXPECT_FALSE(x.active());
  // No frame has run since the kill, so the count must drop at once and not at the next advance.
  EXPECT_EQ(tweens().activeCount(), 1u);
  tw.frames(30, 0.02f);
  EXPECT_FALSE(xDone);
  EXPECT_TRUE(yDone);
  EXPECT_EQ(node->localPosition().y, 1.0f);
  x.kill();                                    // a second kill of an ended tween does nothing
  Tween().ease(Ease::Linear).loops(3).kill();  // nor does anything on an empty handle
}

TEST_F(TweenTest, TweenOfADestroyedNodeEndsSilently) {
  bool completed = false;
  tweens().moveLocal(*node, {1, 1, 1}, 1.0f).onComplete([&] { completed = true; });
  tweens().spinLocal(*node, {0, 0, 1}, 360.0f, 1.0f).loops(-1);
  tw.frames(5);
  tw.world->destroy(node);
  // The node is gone, so the pointer is cleared to keep the rest of the test from using it.
  node = nullptr;
  tw.frames(100);
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, TweenOfAnInactiveNodeStillRuns) {
  // Only the parent is switched off, so the node is inactive through its parent while its own flag
  // is untouched.
  parent->setActive(false);
  bool completed = false;
  tweens().moveLocalAxis(*node, Axis::Z, 2.0f, 0.5f).onComplete([&] { completed = true; });
  tw.frames(30);
  EXPECT_TRUE(completed);
  EXPECT_EQ(node->localPosition().z, 2.0f);
}

TEST_F(TweenTest, CompletionCallbackMayKillAndMakeTweens) {
  bool otherCompleted = false, secondCompleted = false;
  Tween onOther =
      tweens().moveLocalAxis(*other, Axis::X, 5.0f, 1.0f).onComplete([&] { otherCompleted = true; });
  Tween first;
  Tween second;
  // The callback reaches the handles by reference, so they are declared beforehand. It runs during
  // a later frame, when the assignment to `first` has already happened.
  first = tweens().moveLocalAxis(*node, Axis::X, 1.0f, 0.2f).onComplete([&] {
    first.kill();  // itself, while completing
    onOther.kill();
    // The next leg starts where the first ended.
    second = tweens().moveLocalAxis(*node, Axis::X, 3.0f, 0.2f).ease(Ease::Linear).onComplete([&] {
      secondCompleted = true;
    });
  });
  tw.frames(10, 0.02f);
  EXPECT_FALSE(otherCompleted);
  EXPECT_TRUE(second.active());
  EXPECT_EQ(node->localPosition().x, 1.0f);  // made in a callback: first moves next frame
  tw.frames(5, 0.02f);
  // Five of the second leg's ten frames, linear from 1 to 3, give 2. This holds only if that tween
  // took its start value after the first had landed on 1.
  EXPECT_NEAR(node->localPosition().x, 2.0f, 1e-4f);
  tw.frames(5, 0.02f);
  EXPECT_TRUE(secondCompleted);
  EXPECT_EQ(node->localPosition().x, 3.0f);
  EXPECT_FALSE(otherCompleted);
}

TEST_F(TweenTest, ManyTweensMadeInACallbackDoNotDisturbTheOnesAfterIt) {
  // The callback grows the tween list past its reserve while the list is being walked.
  tweens().moveLocalAxis(*other, Axis::X, 1.0f, 0.0f).onComplete([&] {
    // The zero duration ends the outer tween on the first frame, so these thousand are added
    // during that walk. Their 10 s length keeps them all alive for the rest of the test.
    for (int i = 0; i < 1000; ++i) tweens().moveLocalAxis(*other, Axis::Y, 1.0f, 10.0f);
  });
  bool done = false;
  tweens().moveLocalAxis(*node, Axis::X, 2.0f, 1.0f).ease(Ease::Linear).onComplete([&] { done = true; });
  tw.frames(1, 0.02f);
  // One frame of 0.02 s on the linear way to 2 is 0.04, so the later tween was advanced exactly
  // once, neither skipped nor stepped twice.
  EXPECT_NEAR(node->localPosition().x, 0.04f, 1e-5f);
  // The thousand new tweens plus the node's own; the one that completed is no longer counted.
  EXPECT_EQ(tweens().activeCount(), 1001u);
  tw.frames(49, 0.02f);
  EXPECT_TRUE(done);
  EXPECT_EQ(node->localPosition().x, 2.0f);
}

int g_plainCalls = 0;
void plainCallback() { ++g_plainCalls; }

TEST_F(TweenTest, CallbacksOfAnySizeSurviveTheListGrowingAndAreFreedWithTheirTween) {
  // Captures below, at and above the room a tween keeps in place; each must be called once with
  // its data intact after the list has grown and shrunk around it, and be freed when its tween ends.
  auto token = std::make_shared<int>(0);
  std::vector<int> calls;
  std::array<char, 8> small{};
  std::array<char, TweenCallback::kRoom - 3 * sizeof(void*)> fits{};  // with &calls and token: the room
  std::array<char, 4 * TweenCallback::kRoom> large{};
  small.fill(1);
  fits.fill(2);
  large.fill(3);
  tweens().moveLocalAxis(*node, Axis::X, 1.0f, 0.5f).onComplete([&calls, small, token] {
    calls.push_back(small.back());
  });
  tweens().moveLocalAxis(*node, Axis::Y, 1.0f, 0.6f).onComplete([&calls, fits, token] {
    calls.push_back(fits.back());
  });
  tweens().moveLocalAxis(*node, Axis::Z, 1.0f, 0.7f).onComplete([&calls, large, token] {
    calls.push_back(large.back());
  });
  auto owned = std::make_unique<int>(4);
  tweens().moveLocalAxis(*other, Axis::X, 1.0f, 0.8f).onComplete([&calls, p = std::move(owned)] {
    calls.push_back(*p);
  });
  tweens().moveLocalAxis(*other, Axis::Y, 1.0f, 0.9f).onComplete(std::function<void()>());  // empty
  tweens().moveLocalAxis(*other, Axis::Z, 1.0f, 0.9f).onComplete(&plainCallback);
  Tween killed =
      tweens().moveLocal(*parent, Vec3(1.0f), 5.0f).onComplete([&calls, token] { calls.push_back(9); });
  EXPECT_EQ(token.use_count(), 5);
  // Enough short tweens to move every entry to new room, ending soon after.
  for (int i = 0; i < 1000; ++i) tweens().moveLocalAxis(*other, Axis::Y, 2.0f, 0.1f);
  killed.kill();
  tw.frames(60, 1.0f / 60.0f);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(g_plainCalls, 1);
  EXPECT_EQ(token.use_count(), 1);  // every copy freed: completed, killed
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, SpinAboutAZeroAxisIsReportedAndMakesNoTween) {
  test::RecordedChecks checks;
  Tween t = tweens().spinLocal(*node, {0, 0, 0}, 360.0f, 1.0f);
  EXPECT_TRUE(checks.fired());
  EXPECT_FALSE(t.active());
  EXPECT_EQ(tweens().activeCount(), 0u);
  const auto errors = tw.sink.of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("Parent/Node"), std::string::npos);
}

// --- endless spins ------------------------------------------------------------------------------

// Two worlds play the same spinner (a node with a child, the way a course's gems turn): in one the
// spin is endless, in the other it has a count of runs too large to end. Whatever is read, and
// whenever, must be the same.
struct SpinPair {
  struct Side {
    test::TestWorld tw;
    Node* spinner = nullptr;
    Node* part = nullptr;
    Tween spin;
  };
  explicit SpinPair(Ease curve = Ease::OutQuad) {
    for (int i = 0; i < 2; ++i) {
      Side& s = side[i];
      auto scene = std::make_unique<Scene>("spins");
      Node* holder = scene->addRoot("Holder");
      holder->setLocalRotation(quatFromEuler({-90, 30, 0}));
      s.spinner = holder->addChild("Spinner");
      s.spinner->setLocalPosition({0, 0.75f, 0});
      s.part = s.spinner->addChild("Part");
      s.part->setLocalPosition({0, 0, 0.12f});
      s.tw.world->setScene(std::move(scene));
      s.spin = s.tw.world->tweens().spinLocal(*s.spinner, {0, 0, 1}, 360.0f, 2.0f).ease(curve);
      s.spin.loops(i == 0 ? -1 : 1000000);
    }
  }
  void frames(int n, float dt = 0.02f) {
    for (Side& s : side) s.tw.frames(n, dt);
  }
  Side side[2];  // [0] endless, [1] counted
};

TEST(TweenEndlessSpins, ReadNowAndThenTheyMatchACountedSpin) {
  SpinPair pair;
  using Read = std::function<Mat4(const Node& spinner, const Node& part)>;
  const std::vector<std::pair<const char*, Read>> reads = {
      {"the part's world matrix", [](const Node&, const Node& p) { return p.worldMatrix(); }},
      {"the spinner's local rotation",
       [](const Node& s, const Node&) { return glm::mat4_cast(s.localRotation()); }},
      {"the part's world rotation", [](const Node&, const Node& p) { return glm::mat4_cast(p.rotation()); }},
      {"the spinner's world matrix", [](const Node& s, const Node&) { return s.worldMatrix(); }},
  };
  // Irregular gaps: frames in which nothing is read, one read after many frames, loop ends.
  const int gaps[] = {1, 1, 7, 1, 48, 3, 1, 100, 2, 1, 55, 1};
  size_t k = 0;
  for (int gap : gaps) {
    pair.frames(gap, k % 3 == 0 ? 0.02f : 1.0f / 60.0f);
    const auto& [what, read] = reads[k++ % reads.size()];
    const Mat4 endless = read(*pair.side[0].spinner, *pair.side[0].part);
    const Mat4 counted = read(*pair.side[1].spinner, *pair.side[1].part);
    ASSERT_EQ(endless, counted) << what << " after read " << k;
  }
  // A read part stays right: the next frames' moves reach the cached matrix.
  for (int i = 0; i < 5; ++i) {
    pair.frames(1);
    ASSERT_EQ(pair.side[0].part->worldMatrix(), pair.side[1].part->worldMatrix()) << "frame " << i;
    ASSERT_EQ(pair.side[0].part->transformVersion(), pair.side[1].part->transformVersion());
  }
}

TEST(TweenEndlessSpins, WritesFromElsewhereAnotherTweenAnEasingAndKillsActAsOnACountedSpin) {
  struct Change {
    const char* what;
    std::function<void(SpinPair::Side&)> change;
  };
  const std::vector<Change> changes = {
      {"a rotation set between two frames",
       [](SpinPair::Side& s) {
         s.spinner->setLocalRotation(quatFromEuler({0, 45, 0}));
       }},
      {"a second tween of the node",
       [](SpinPair::Side& s) {
         s.tw.world->tweens().rotateLocal(*s.spinner, quatFromEuler({0, 0, 90}), 0.5f);
       }},
      {"a new easing", [](SpinPair::Side& s) { s.spin.ease(Ease::Linear); }},
      {"a kill", [](SpinPair::Side& s) { s.spin.kill(); }},
      {"a kill of the node's tweens", [](SpinPair::Side& s) { s.tw.world->tweens().kill(*s.spinner); }},
  };
  for (const Change& c : changes) {
    SpinPair pair;
    pair.frames(13);
    for (SpinPair::Side& s : pair.side) c.change(s);
    ASSERT_EQ(pair.side[0].spinner->localRotation(), pair.side[1].spinner->localRotation()) << c.what;
    for (int i = 0; i < 60; i += 7) {
      pair.frames(7);
      ASSERT_EQ(pair.side[0].part->worldMatrix(), pair.side[1].part->worldMatrix())
          << c.what << ", frame " << i;
    }
  }
}

TEST(TweenEndlessSpins, ASpinnerDestroyedOrLeftInAWorldThatEndsKeepsNoLinkToTheTweens) {
  SpinPair pair;
  pair.frames(10);
  pair.side[0].tw.world->destroy(pair.side[0].spinner);
  pair.frames(2);
  EXPECT_EQ(pair.side[0].tw.world->tweens().activeCount(), 0u);
  // The world ends with its spinner still turning: the sanitizers' build sees any late call.
  SpinPair ended;
  ended.frames(10);
  ended.side[0].tw.world.reset();
}

}  // namespace
}  // namespace sbs
