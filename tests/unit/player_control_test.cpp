/*
 * Steps a couple scene through pointer input and fixed time steps, then checks what the controller
 * did to the man, the woman, the animators, the camera and the analytics. Input goes in through
 * `press`, `drag` and `release`, or a test writes the controller's fields directly to reach a
 * state without playing up to it. Table cases build a fresh scene in each pass of the loop, so no
 * case inherits the join flags or drag totals of the one before. Positions are mostly local to the
 * couple's root: the root carries the walk along z, while the pair moves sideways below it. The
 * numbers hang together: joining happens inside 0.4, a parted pair stands at 0.55, and a drag
 * moves the man by 0.2 times the axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "couple_scene.h"
#include "platform/tween/tweens.h"

namespace sbs {
namespace {

using test::CoupleScene;

class PlayerControlTest : public ::testing::Test {};

float manX(CoupleScene& s) { return s.man->localPosition().x; }
float womanX(CoupleScene& s) { return s.woman->localPosition().x; }

// Puts the man at local x (the woman at the mirror) and runs one step with `axis`, steering
// unless told otherwise.
void stepFrom(CoupleScene& s, float x, float axis, bool control = true) {
  s.man->setLocalPosition(Vec3(x, 0.0f, 0.0f));
  s.woman->setLocalPosition(Vec3(-x, 0.0f, 0.0f));
  s.pc->steering = control;
  s.drag(axis);
}

// Joins a pair of friends from the right without pointer movement: man at 0.35, woman at -0.35,
// `length` = `pos` = 0.
void joinFriends(CoupleScene& s) {
  s.pc->love = 5.0f;
  stepFrom(s, 0.1f, 0.0f);
  ASSERT_TRUE(s.pc->joinPlaced);
  ASSERT_FLOAT_EQ(s.pc->dragAtJoin, 0.0f);
}

// --- creation and the start state ----------------------------------------------------------

TEST_F(PlayerControlTest, CreationReportsTheLevelInMemoryAndThenLoadsTheStore) {
  // The event carries the level held in memory before the store is read. With 1 in memory and 7
  // stored, it reports "1", yet `PlayerLv` and the label end at 7. With nothing stored, the level
  // in memory stays and the store must answer with it afterwards.
  struct Case {
    const char* what;
    int32_t inMemory;
    std::optional<int> stored;
    const char* reported;
    int32_t loaded;
  } const cases[] = {
      {"first run, fresh store", 1, std::nullopt, "1", 1},
      {"first scene of a run, level 7 stored", 1, 7, "1", 7},
      {"after a level change", 3, 3, "3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s([&](World& w) {
      PlayerInfo::of(w).PlayerLv = c.inMemory;
      if (c.stored) w.services().store().set("Level", *c.stored);
    });
    const auto started = s.tw.sink.of("analytics");
    // Exactly one event, so creating the scene must not report the start twice.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["name"], "game_started");
    EXPECT_EQ(started[0]["level"], c.reported);
    EXPECT_EQ(PlayerInfo::of(s.world()).PlayerLv, c.loaded);
    EXPECT_EQ(s.world().services().store().get("Level"), c.loaded);
    EXPECT_FALSE(s.world().services().screen.multiTouchEnabled);
    EXPECT_TRUE(s.world().services().screen.neverSleep);
    s.step();
    EXPECT_EQ(s.levelText->text, "Level " + std::to_string(c.loaded));
  }
}

// First disturbs the fields, animator parameters, poses, outfits and camera that `Init` must
// restore, so that a forgotten reset shows up as a leftover value below.
TEST_F(PlayerControlTest, InitPutsEverythingBackAndStopsRunningTweens) {
  CoupleScene s;
  PlayerControl& pc = *s.pc;
  s.press();
  s.drag(-3.0f);
  pc.love = 9.0f;
  pc.setAnimatorsLove();
  pc.showLoversOutfits();
  pc.laneHalfWidth = 1.0f;
  pc.joinDistance = 0.1f;
  pc.canSteer = false;
  pc.climbing = true;
  s.manAm->setInteger("TLR", 2);
  s.manAm->setBool("Landing", true);
  s.womanAm->setBool("Landing", true);
  s.manAm->setBool("Togethered", true);
  s.womanAm->setBool("Togethered", true);
  s.man->setLocalEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  s.camera->setLocalPosition(Vec3(1.0f, 1.0f, 1.0f));
  // A fall, a lift and a parting still under way when the reset comes.
  Tweens& tweens = s.world().tweens();
  tweens.moveLocalAxis(*s.root, Axis::Y, -10.0f, 1.0f);
  tweens.moveLocalAxis(*s.man, Axis::X, 1.5f, 1.0f);
  tweens.moveLocalAxis(*s.woman, Axis::X, -1.5f, 1.0f);
  tweens.moveLocalAxis(*s.camera, Axis::Z, 5.0f, 1.0f);
  // Five steps of 0.02 s use up only 0.1 s of the one-second tweens, so they are still running
  // when `Init` is called.
  s.steps(5);

  pc.Init();
  // Sixty steps are 1.2 s, longer than the 0.9 s the tweens had left. A tween that survived `Init`
  // would have carried its node to its target by now and failed the position checks.
  s.steps(60);  // without a press, nothing may move any more

  EXPECT_EQ(s.root->localPosition(), Vec3(0.0f));
  EXPECT_EQ(s.man->localPosition(), Vec3(-0.5f, 0.0f, 0.0f));
  EXPECT_EQ(s.woman->localPosition(), Vec3(0.5f, 0.0f, 0.0f));
  EXPECT_NEAR(glm::length(s.man->localEulerAngles()), 0.0f, 1e-4f);
  EXPECT_NEAR(s.camera->localPosition().y, 4.0f, 1e-6f);
  EXPECT_NEAR(s.camera->localPosition().z, -7.2f, 1e-6f);
  EXPECT_NEAR(s.camera->localEulerAngles().x, 20.0f, 1e-3f);
  EXPECT_EQ(pc.walkSpeed, 0.0f);
  EXPECT_EQ(pc.dragTotal, 0.0f);
  EXPECT_EQ(pc.laneHalfWidth, 2.0f);
  EXPECT_EQ(pc.joinDistance, 0.4f);
  EXPECT_EQ(pc.love, 0.0f);
  EXPECT_TRUE(pc.canSteer);
  EXPECT_FALSE(pc.steering);
  EXPECT_FALSE(pc.climbing);
  // Both animators must be back in the start state at speed 0, with the parameters cleared as
  // well; a leftover `TLR` or `Landing` could otherwise steer the next round's transitions.
  for (Animator* am : {s.manAm, s.womanAm}) {
    SCOPED_TRACE(am->controllerName());
    EXPECT_EQ(am->currentState(), "SadWalk");
    EXPECT_EQ(am->speed(), 0.0f);
    EXPECT_EQ(am->getInteger("TLR"), 0);
    EXPECT_EQ(am->getFloat("Heart"), 0.0f);
    EXPECT_FALSE(am->getBool("Landing"));
    EXPECT_FALSE(am->getBool("Togethered"));
  }
  EXPECT_TRUE(s.outfit("Man/Man/Genesis8Male/sailor_suit_man")->activeSelf());
  EXPECT_FALSE(s.outfit("Man/Man/Genesis8Male/TshiftMan")->activeSelf());
}

// --- pointer --------------------------------------------------------------------------------

TEST_F(PlayerControlTest, TheCoupleStandsFrozenUntilTheFirstPress) {
  // Positions are compared exactly, not with a tolerance, because before the first press they must
  // not be written with even a tiny change.
  struct Case {
    const char* what;
    float axis;
    bool release;
  } const cases[] = {
      {"no pointer", 0.0f, false},
      {"drag right", 4.0f, false},
      {"drag left", -4.0f, false},
      {"a release without a press", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    if (c.release) s.world().input().queuePointerUp();
    for (int i = 0; i < 30; ++i) s.drag(c.axis);
    EXPECT_EQ(s.root->position(), Vec3(0.0f));
    EXPECT_EQ(manX(s), -0.5f);
    EXPECT_EQ(womanX(s), 0.5f);
    EXPECT_EQ(s.pc->walkSpeed, 0.0f);
    EXPECT_FALSE(s.pc->steering);
    EXPECT_TRUE(s.hint->activeSelf()) << "the touch hint stays until the first press";
    for (Animator* am : {s.manAm, s.womanAm}) {
      EXPECT_EQ(am->speed(), 0.0f);
      EXPECT_EQ(am->currentState(), "SadWalk");
      // Speed 0 has to hold the clip itself: after 30 frames the walk is still at its very
      // beginning.
      EXPECT_EQ(am->normalizedTime(), 0.0f);
    }
  }
}

TEST_F(PlayerControlTest, APressStartsWalkingAndAReleaseOnlyEndsSteering) {
  CoupleScene s;
  s.press();
  EXPECT_TRUE(s.pc->steering);
  EXPECT_EQ(s.pc->walkSpeed, 4.5f);
  EXPECT_FALSE(s.hint->activeSelf());
  EXPECT_EQ(s.manAm->speed(), 1.0f);
  EXPECT_EQ(s.womanAm->speed(), 1.0f);

  s.steps(10);
  // Ten steps at 4.5 units per second and 0.02 s each give 0.9. The frame of the press adds
  // nothing, because its step runs before the press is seen.
  EXPECT_NEAR(s.root->position().z, 10 * 4.5f * CoupleScene::kStep, 1e-5f);

  s.release();
  EXPECT_FALSE(s.pc->steering);
  EXPECT_EQ(s.pc->walkSpeed, 4.5f);
  for (int i = 0; i < 10; ++i) s.drag(-5.0f);
  // The 21 steps are the ten before, the one in the frame of the release and the ten drags after
  // it: 21 * 4.5 * 0.02 = 1.89.
  EXPECT_NEAR(s.root->position().z, 21 * 4.5f * CoupleScene::kStep, 1e-5f) << "walks on without a finger";
  EXPECT_EQ(manX(s), -0.5f) << "no steering after the release";
}

// `canSteer` gates both pointer events. A blocked press neither starts the walk nor hides the
// hint, and a blocked release leaves `steering` as it was, so code that takes control away for a
// while must expect steering to be still on afterwards.
TEST_F(PlayerControlTest, PressAndReleaseChangeNothingWhileControlIsBlocked) {
  CoupleScene s;
  s.pc->canSteer = false;
  s.press();
  s.steps(5);
  EXPECT_FALSE(s.pc->steering);
  EXPECT_EQ(s.pc->walkSpeed, 0.0f);
  EXPECT_TRUE(s.hint->activeSelf());
  EXPECT_EQ(s.manAm->speed(), 0.0f);
  EXPECT_EQ(s.root->position(), Vec3(0.0f));
  s.release();
  EXPECT_FALSE(s.pc->steering);

  // Steering that was on when control was taken away survives a release...
  s.pc->canSteer = true;
  s.press();
  s.pc->canSteer = false;
  s.release();
  EXPECT_TRUE(s.pc->steering);
  // ...so it resumes as soon as control returns.
  s.pc->canSteer = true;
  s.drag(-2.0f);
  // The axis of -2 is scaled by 0.2, so the man moves by -0.4 from -0.5.
  EXPECT_NEAR(manX(s), -0.9f, 1e-6f);
}

// --- steering -------------------------------------------------------------------------------

TEST_F(PlayerControlTest, DraggingMovesThePairMirroredWithinTheLane) {
  // The clamp works on the man's position: -0.5 + 0.2 * -10 = -2.5 is held at -2, or at -1 on a
  // narrow flight. To the right, the first step of the wide case goes from -0.5 to 1.5 and so
  // jumps over the joining zone, which is why the pair is not holding hands at the end.
  struct Case {
    const char* what;
    float lane;
    float axis;
    int steps;
    float manX;
  } const cases[] = {
      {"left", 2.0f, -2.0f, 1, -0.9f},
      {"left, held at the lane", 2.0f, -10.0f, 3, -2.0f},
      {"right past the middle, held at the lane", 2.0f, 10.0f, 3, 2.0f},
      {"narrow flight, left", 1.0f, -10.0f, 1, -1.0f},
      {"narrow flight, right", 1.0f, 10.0f, 2, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    s.press();
    s.pc->laneHalfWidth = c.lane;
    float pos = 0.0f;
    for (int i = 0; i < c.steps; ++i) {
      s.drag(c.axis);
      // Summed step by step, as the controller does it, so that the float rounding is the same and
      // the exact comparison below holds.
      pos += 0.2f * c.axis;
    }
    EXPECT_NEAR(manX(s), c.manX, 1e-6f);
    EXPECT_NEAR(womanX(s), -c.manX, 1e-6f);
    EXPECT_EQ(s.pc->dragTotal, pos) << "the drag counts in full, whatever the clamp does";
    EXPECT_FALSE(s.pc->holdingHands);
  }
}

TEST_F(PlayerControlTest, TheWomanTakesTheMansHeightAndDepth) {
  CoupleScene s;
  s.press();
  // Gives the man a height and depth the woman does not have, so equality afterwards can only come
  // from the controller copying them.
  s.man->setLocalPosition(Vec3(-0.8f, 0.3f, 0.25f));
  s.drag(-1.0f);
  EXPECT_NEAR(s.woman->position().x, -s.man->position().x, 1e-6f);
  EXPECT_NEAR(s.woman->position().y, 0.3f, 1e-6f);
  // World z includes the distance the root has walked, so she is compared with the man and not
  // with 0.25.
  EXPECT_NEAR(s.woman->position().z, s.man->position().z, 1e-6f);
}

// --- joining --------------------------------------------------------------------------------

TEST_F(PlayerControlTest, ThePairJoinsOnlyStrictlyInsideTheJoiningDistance) {
  // The limit is strict: |x| < 0.4 joins and 0.4 itself does not. `std::nextafter` gives the
  // neighbouring float, so a change from < to <= fails here. Steering and `mayJoinAgain` are both
  // needed as well; lacking either one, the pair stays apart even at 0.1.
  struct Case {
    const char* what;
    float x;
    bool control;
    bool mayJoinAgain;
    bool joins;
  } const cases[] = {
      {"exactly -0.4", -0.4f, true, true, false},
      {"exactly 0.4", 0.4f, true, true, false},
      {"just inside -0.4", std::nextafter(-0.4f, 0.0f), true, true, true},
      {"just inside 0.4", std::nextafter(0.4f, 0.0f), true, true, true},
      {"in the middle", 0.0f, true, true, true},
      {"not steering", 0.1f, false, true, false},
      {"joining not allowed yet", 0.1f, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    s.pc->mayJoinAgain = c.mayJoinAgain;
    stepFrom(s, c.x, 0.0f, c.control);
    EXPECT_EQ(s.pc->holdingHands, c.joins);
    EXPECT_EQ(s.pc->joinPlaced, c.joins);
  }
}

TEST_F(PlayerControlTest, ARightwardDragFromTheStartJoinsOncePastMinus04) {
  CoupleScene s;
  s.press();
  s.drag(0.3f);  // the man at -0.44
  EXPECT_FALSE(s.pc->holdingHands);
  s.drag(0.3f);  // -0.38
  EXPECT_TRUE(s.pc->holdingHands);
  // Strangers are held apart, each on the side it came from.
  EXPECT_EQ(manX(s), -0.5f);
  EXPECT_EQ(womanX(s), 0.5f);
}

// Love picks the pose: up to and including 3 strangers, between 3 and 8 friends, from 8 on lovers.
// For the first two, an axis above 0 puts the man on the left, and zero or less on the right.
// `TLR` is 1 for a friend on the left, 2 for one on the right, 3 for lovers and 0 for strangers.
// Only friends have a state played directly, so lovers and strangers still show "SadWalk" here.
TEST_F(PlayerControlTest, TheJoiningPoseFollowsTheStageAndTheDragDirection) {
  struct Case {
    const char* what;
    float heart;
    float axis;
    float manX, womanX;
    int manTlr, womanTlr;
    const char* manState;
    const char* womanState;
  } const cases[] = {
      {"lovers, rightward", 8.0f, 0.5f, 0.0f, 0.05f, 3, 3, "SadWalk", "SadWalk"},
      {"lovers, leftward", 8.0f, -0.5f, 0.0f, 0.05f, 3, 3, "SadWalk", "SadWalk"},
      {"lovers far above 8, still", 20.0f, 0.0f, 0.0f, 0.05f, 3, 3, "SadWalk", "SadWalk"},
      {"strangers at 3, rightward", 3.0f, 0.5f, -0.5f, 0.5f, 0, 0, "SadWalk", "SadWalk"},
      {"strangers, leftward", 3.0f, -0.5f, 0.5f, -0.5f, 0, 0, "SadWalk", "SadWalk"},
      {"strangers, still counts as leftward", 0.0f, 0.0f, 0.5f, -0.5f, 0, 0, "SadWalk", "SadWalk"},
      {"friends just above 3, rightward", std::nextafter(3.0f, 4.0f), 0.5f, -0.35f, 0.35f, 1, 2, "manZuo",
       "NvYou"},
      {"friends just below 8, leftward", std::nextafter(8.0f, 0.0f), -0.5f, 0.35f, -0.35f, 2, 1, "menYou",
       "nvZuo"},
      {"friends, still counts as leftward", 5.0f, 0.0f, 0.35f, -0.35f, 2, 1, "menYou", "nvZuo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;  // animators frozen: the states seen are those the controller played
    s.pc->love = c.heart;
    // A total that is not zero proves that joining records the current total as its reference.
    // With an axis of 0.5, the step adds 0.1 and the reference becomes 0.8, not 0.7.
    s.pc->dragTotal = 0.7f;
    stepFrom(s, -0.1f, c.axis);
    ASSERT_TRUE(s.pc->joinPlaced);
    EXPECT_FLOAT_EQ(manX(s), c.manX);
    EXPECT_FLOAT_EQ(womanX(s), c.womanX);
    EXPECT_EQ(s.manAm->getInteger("TLR"), c.manTlr);
    EXPECT_EQ(s.womanAm->getInteger("TLR"), c.womanTlr);
    EXPECT_EQ(s.manAm->currentState(), c.manState);
    EXPECT_EQ(s.womanAm->currentState(), c.womanState);
    EXPECT_TRUE(s.manAm->getBool("Togethered"));
    EXPECT_FALSE(s.womanAm->getBool("Togethered")) << "only the man's controller is told";
    EXPECT_EQ(s.pc->dragAtJoin, s.pc->dragTotal);
    EXPECT_FALSE(s.pc->mayJoinAgain);
  }
}

// While joined, a drag still adds to `dragTotal`, which is what parting is measured by, but it no
// longer reaches the positions.
TEST_F(PlayerControlTest, DragsMoveNobodyWhileJoined) {
  CoupleScene s;
  joinFriends(s);
  s.drag(0.5f);  // a swipe of 0.1: not enough to part
  EXPECT_FLOAT_EQ(manX(s), 0.35f);
  EXPECT_FLOAT_EQ(womanX(s), -0.35f);
  EXPECT_FLOAT_EQ(s.pc->dragTotal, 0.1f);
}

// A 1 in either animator is enough to reset both, and only strictly beyond 0.4. At exactly 0.4 the
// pair neither joins nor is cleared. There is no steering here, so the case at 0.2 cannot join and
// overwrite the marks.
TEST_F(PlayerControlTest, ALeftSideStateIsClearedOnceTheManIsOutside) {
  struct Case {
    const char* what;
    float x;
    int manTlr, womanTlr;
    bool cleared;
  } const cases[] = {
      {"man marked left, outside", 0.8f, 1, 0, true},
      {"woman marked left, outside on the left", -0.8f, 0, 1, true},
      {"right marks only", 0.8f, 2, 2, false},
      {"inside the joining distance", 0.2f, 1, 2, false},
      {"exactly at the distance", 0.4f, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    s.manAm->setInteger("TLR", c.manTlr);
    s.womanAm->setInteger("TLR", c.womanTlr);
    s.man->setLocalPosition(Vec3(c.x, 0.0f, 0.0f));
    s.step();
    EXPECT_EQ(s.manAm->getInteger("TLR"), c.cleared ? 0 : c.manTlr);
    EXPECT_EQ(s.womanAm->getInteger("TLR"), c.cleared ? 0 : c.womanTlr);
    const char* state = c.cleared ? "NormalWalk" : "SadWalk";
    EXPECT_EQ(s.manAm->currentState(), state);
    EXPECT_EQ(s.womanAm->currentState(), state);
  }
}

// --- parting --------------------------------------------------------------------------------

TEST_F(PlayerControlTest, ASwipeBeyond02SinceJoiningPartsThePair) {
  struct Case {
    const char* what;
    float swipe;
    bool parts;
    float manTo;
  } const cases[] = {
      {"exactly 0.2 right", 0.2f, false, 0.0f},
      {"exactly 0.2 left", -0.2f, false, 0.0f},
      {"just beyond 0.2 right", std::nextafter(0.2f, 1.0f), true, 0.55f},
      {"just beyond 0.2 left", std::nextafter(-0.2f, -1.0f), true, -0.55f},
      {"a long swipe right", 1.5f, true, 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    joinFriends(s);
    s.pc->steering = false;
    // Written directly with steering off, because going through the axis would multiply by 0.2 and
    // might miss the exact boundary value.
    s.pc->dragTotal = c.swipe;
    s.step();
    if (!c.parts) {
      s.steps(20);
      EXPECT_TRUE(s.pc->joinPlaced);
      EXPECT_EQ(s.manAm->getInteger("TLR"), 2);
      EXPECT_FLOAT_EQ(manX(s), 0.35f);
      EXPECT_EQ(s.pc->dragAtJoin, 0.0f);
      continue;
    }
    // Under way: still joined, the poses already dropped.
    EXPECT_TRUE(s.pc->holdingHands);
    EXPECT_TRUE(s.pc->joinPlaced);
    EXPECT_FALSE(s.pc->mayJoinAgain);
    // The reference moves to the current total as soon as the parting starts. The difference is
    // then 0, so the following steps do not start the same parting again.
    EXPECT_EQ(s.pc->dragAtJoin, c.swipe);
    EXPECT_EQ(s.manAm->getInteger("TLR"), 0);
    EXPECT_EQ(s.womanAm->getInteger("TLR"), 0);
    EXPECT_EQ(s.manAm->currentState(), "NormalWalk");
    EXPECT_EQ(s.womanAm->currentState(), "NormalWalk");
    s.steps(13);  // 0.26 s: the 0.25 s tweens have ended
    EXPECT_FLOAT_EQ(manX(s), c.manTo);
    EXPECT_FLOAT_EQ(womanX(s), -c.manTo);
    // The flags clear only when the tweens have ended, so the pair cannot join again halfway
    // through its parting.
    EXPECT_FALSE(s.pc->holdingHands);
    EXPECT_FALSE(s.pc->joinPlaced);
    EXPECT_TRUE(s.pc->mayJoinAgain);
    EXPECT_FALSE(s.manAm->getBool("Togethered"));
    // A parted pair stands outside the joining distance: steering on the spot does not rejoin.
    s.pc->steering = true;
    s.drag(0.0f);
    EXPECT_FALSE(s.pc->holdingHands);
  }
}

TEST_F(PlayerControlTest, TheJoinedStateSurvivesInit) {
  struct Case {
    const char* what;
    float length;
    bool partsAtOnce;
    float manTo;
  } const cases[] = {
      {"joined near the reference", 0.1f, false, 0.0f},
      {"joined exactly 0.2 away", 0.2f, false, 0.0f},
      {"joined after a long drag right", 0.3f, true, -0.55f},
      {"joined after a long drag left", -0.3f, true, 0.55f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    s.pc->love = 5.0f;
    s.pc->dragTotal = c.length;
    stepFrom(s, 0.1f, 0.0f);
    ASSERT_EQ(s.pc->dragAtJoin, c.length);

    s.pc->Init();
    EXPECT_TRUE(s.pc->holdingHands);
    EXPECT_TRUE(s.pc->joinPlaced);
    EXPECT_FALSE(s.pc->mayJoinAgain);
    EXPECT_EQ(s.pc->dragAtJoin, c.length);
    EXPECT_EQ(s.pc->dragTotal, 0.0f);

    s.press();  // the step of this frame runs before the press is seen
    if (!c.partsAtOnce) {
      // The total becomes 0.05, a difference of -0.05 or -0.15 from the two references, so no
      // parting starts. The pair stays where `Init` put it, because joined drags move nobody.
      s.drag(0.25f);  // a drag of 0.05 moves nobody
      EXPECT_EQ(manX(s), -0.5f);
      EXPECT_EQ(womanX(s), 0.5f);
      EXPECT_TRUE(s.pc->joinPlaced);
      continue;
    }
    EXPECT_EQ(s.pc->dragAtJoin, 0.0f) << "parted in the first step after Init";
    s.steps(13);
    EXPECT_FLOAT_EQ(manX(s), c.manTo);
    EXPECT_FLOAT_EQ(womanX(s), -c.manTo);
    EXPECT_FALSE(s.pc->holdingHands);
    EXPECT_TRUE(s.pc->mayJoinAgain);
  }
}

// --- stairs ---------------------------------------------------------------------------------

TEST_F(PlayerControlTest, OnAWideFlightThePairIsPutOnTheStairSides) {
  struct Case {
    const char* what;
    float manX;
    bool moved;
    float manTo;
  } const cases[] = {
      {"left of the middle", -1.0f, true, -1.8f},
      {"right of the middle", 1.0f, true, 1.8f},
      {"just outside 0.5 on the left", std::nextafter(-0.5f, -1.0f), true, -1.8f},
      {"just short of 1.8 on the right", 1.79f, true, 1.8f},
      {"already at the side: put there again", -1.8f, true, -1.8f},
      {"at the side on the right: put there again", 1.8f, true, 1.8f},
      {"exactly 0.5", 0.5f, false, 0.0f},
      {"exactly -0.5", -0.5f, false, 0.0f},
      {"in the middle", 0.2f, false, 0.0f},
      {"outside the side", -1.9f, false, 0.0f},
      {"far outside on the right", 2.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    s.pc->climbing = true;
    // The height and depth show a correction even where x is already 1.8: a corrected man has both
    // set to 0, an untouched one keeps 0.3 and 0.2.
    const Vec3 manStart(c.manX, 0.3f, 0.2f);
    const Vec3 womanStart(0.7f, 0.1f, 0.0f);  // a marker: only a correction moves her
    s.man->setLocalPosition(manStart);
    s.woman->setLocalPosition(womanStart);
    s.step();
    if (c.moved) {
      EXPECT_EQ(s.man->localPosition(), Vec3(c.manTo, 0.0f, 0.0f));
      EXPECT_EQ(s.woman->localPosition(), Vec3(-c.manTo, 0.0f, 0.0f));
    } else {
      EXPECT_EQ(s.man->localPosition(), manStart);
      EXPECT_EQ(s.woman->localPosition(), womanStart);
    }
  }
}

// The same place, -1.0, is corrected while `climbing` is set; here it is not, so the man keeps his
// x.
TEST_F(PlayerControlTest, OffTheFlightThereIsNoStairCorrection) {
  CoupleScene s;
  s.man->setLocalPosition(Vec3(-1.0f, 0.0f, 0.0f));
  s.step();
  EXPECT_EQ(manX(s), -1.0f);
}

// --- quit -----------------------------------------------------------------------------------

// Remembers how many analytics lines had been sent at each write.
class WitnessStore : public MemoryStore {
 public:
  // Keeps only a reference, so the sink must outlive the store.
  explicit WitnessStore(const CollectingSink& sink) : sink_(sink) {}
  void set(const std::string& key, int value) override {
    // The count is taken at the moment of the write, before the value is passed on, which turns
    // the order of event and write into a number that can be checked later.
    writes.push_back({key, value, sink_.of("analytics").size()});
    MemoryStore::set(key, value);
  }
  struct Write {
    std::string key;
    int value;
    size_t analyticsBefore;
  };
  std::vector<Write> writes;

 private:
  const CollectingSink& sink_;
};

TEST_F(PlayerControlTest, QuittingReportsTheGameFinishedAndThenStoresTheLevel) {
  CoupleScene s;
  auto store = std::make_unique<WitnessStore>(s.tw.sink);
  // The raw pointer is taken before the move, since `store` is empty after it and the test still
  // has to read the recorded writes.
  WitnessStore* witness = store.get();
  s.world().services().setStore(std::move(store));
  PlayerInfo& progress = PlayerInfo::of(s.world());
  // The progress object is given the store separately, so that the level it saves on quitting goes
  // through the witness.
  progress.useStore(witness);
  progress.PlayerLv = 4;
  progress.PlayerCoin = 3;

  s.world().quit();

  const auto analytics = s.tw.sink.of("analytics");
  // The first event is the "game_started" from creating the scene; quitting adds the second.
  ASSERT_EQ(analytics.size(), 2u);
  EXPECT_EQ(analytics[1]["name"], "game_finished");
  EXPECT_EQ(analytics[1]["completed"], true);
  EXPECT_EQ(analytics[1]["score"], 3.0);
  EXPECT_EQ(analytics[1]["level"], "4");
  // Only the level is written on quitting; the three coins appear as the score in the event but
  // not in the store.
  ASSERT_EQ(witness->writes.size(), 1u);
  EXPECT_EQ(witness->writes[0].key, "Level");
  EXPECT_EQ(witness->writes[0].value, 4);
  EXPECT_EQ(witness->writes[0].analyticsBefore, 2u) << "the event goes out before the level is stored";
}

// --- the scene around the couple ------------------------------------------------------------

TEST_F(PlayerControlTest, AFullRoundLogsNothing) {
  // The shipped controllers must have every state, parameter and posed node the controller uses,
  // or the animators report it.
  CoupleScene s;
  s.press();
  s.pc->love = 5.0f;
  s.pc->setAnimatorsLove();
  s.steps(40);
  // Three drags of 0.04 take the man from -0.5 to -0.38, so the third one is the first inside 0.4.
  for (int i = 0; i < 3; ++i) s.drag(0.2f);  // join as friends
  ASSERT_TRUE(s.pc->joinPlaced);
  s.steps(30);
  // A swipe of 0.4 is beyond the 0.2 limit, so the pair parts to the right, and the 30 steps (0.6
  // s) let the 0.25 s tweens finish.
  s.drag(2.0f);  // part
  s.steps(30);
  s.pc->love = 9.0f;
  s.pc->setAnimatorsLove();
  // Moves the man by -0.6, from 0.55 to -0.05, which is inside the joining distance again.
  s.drag(-3.0f);  // back inside: join as lovers
  ASSERT_TRUE(s.pc->joinPlaced);
  s.steps(30);
  s.manAm->setBool("Landing", true);
  s.womanAm->setBool("Landing", true);
  s.steps(30);
  s.manAm->setBool("Landing", false);
  s.womanAm->setBool("Landing", false);
  s.steps(30);
  s.pc->showWeddingOutfits();
  // Played by name and stepped for 0.2 s each, so that a missing state or posed node would be
  // reported in the sink.
  for (const char* state : {"ManKiss", "ManDance", "ManLanding"}) {
    s.manAm->play(state);
    s.steps(10);
  }
  for (const char* state : {"WomanKiss", "WomanDance", "WomanLanding"}) {
    s.womanAm->play(state);
    s.steps(10);
  }
  s.pc->Init();
  s.steps(10);
  s.world().quit();

  // The message after the check is only evaluated on failure, so `front()` is not called on an
  // empty list.
  EXPECT_TRUE(s.tw.sink.of("error").empty()) << s.tw.sink.of("error").front().dump();
  const auto logs = s.tw.sink.of("log");
  // One ordinary log line is expected, with exactly this text; a second one fails the test.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["text"], "显示婚纱");
}

// The root has neither children nor animators, so input, joining, outfits, `Init` and quitting all
// run with the parts absent. The test must reach its end without an error line and still send both
// analytics events.
TEST_F(PlayerControlTest, ACoupleWithoutItsPartsStillWalks) {
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("bare");
  Node* root = scene->addRoot("Couple");
  root->tag = "Player";
  // The pointer stays valid after the scene is handed over, because moving the `unique_ptr` does
  // not move the scene it owns.
  auto* pc = root->addComponent<PlayerControl>();
  tw.world->setScene(std::move(scene));

  tw.world->input().queuePointerDown(Vec2(10.0f, 10.0f));
  tw.frames(1, CoupleScene::kStep);
  pc->love = 5.0f;
  for (int i = 0; i < 5; ++i) {
    tw.world->input().queueAxis(1.0f);
    tw.frames(1, CoupleScene::kStep);
  }
  pc->showWeddingOutfits();
  pc->showFriendsOutfits();
  pc->setAnimatorsLove();
  pc->climbing = true;
  pc->Init();
  tw.frames(5, CoupleScene::kStep);
  tw.world->quit();

  // The speed is 0 because `Init` ran last and no press followed it.
  EXPECT_EQ(pc->walkSpeed, 0.0f);
  EXPECT_TRUE(tw.sink.of("error").empty());
  EXPECT_EQ(tw.sink.of("analytics").size(), 2u);
}

}  // namespace
}  // namespace sbs
