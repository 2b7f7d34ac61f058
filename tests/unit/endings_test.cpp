// The three endings of the couple: where the camera, the carriers and the root go, when the final
// animations start, which side the sequence takes, what a reset does to an ending under way and
// what an end area with pieces missing still plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "couple_scene.h"
#include "game/scene_contracts.h"
#include "platform/tween/tweens.h"

namespace sbs {
namespace {

using test::CoupleScene;

// The end area of the tests, at z 50; the marks' world positions follow.
constexpr Vec3 kEndArea{0.0f, 0.0f, 50.0f};
// The height of 0.3 differs from the expected 0.1 for the man and -0.1 for the woman, so an ending
// that took the mark's y would miss its targets.
constexpr Vec3 kWeddingPlace{0.0f, 0.3f, 52.0f};  // the mark's x and y are not read
// The x of 1 is off centre on purpose of the check: the pair is expected at x 0.5 and -0.5, so
// adding the mark's x would show up as a miss of 1.
constexpr Vec3 kDancePlace{1.0f, 0.0f, 56.0f};
constexpr Vec3 kPartingPlace{0.0f, 0.0f, 60.0f};
constexpr Vec3 kEndPos1{-4.0f, 0.0f, 66.0f};
constexpr Vec3 kEndPos2{4.0f, 0.5f, 66.0f};
constexpr Vec3 kCameraStart{0.0f, 4.0f, -7.2f};

// Walks the slash-separated path down from `end`, reusing a child that exists and adding one that
// does not. That is how the three marks under "Scence1" come to share one parent. Only the last
// node of the path is positioned.
void addMark(Node* end, const std::string& path, const Vec3& world) {
  Node* at = end;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // Without a further slash the count is npos, so substr takes the rest of the path as the last
    // name.
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    Node* next = at->find(name);
    at = next ? next : at->addChild(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  at->setPosition(world);
}

void addEndMarks(Scene&, CoupleScene& s) {
  // The end area is moved before its marks are placed, because a later move of the parent would
  // carry the marks away from the world positions the tests expect.
  s.end->setPosition(kEndArea);
  addMark(s.end, "Scence2/StartPos", kWeddingPlace);
  addMark(s.end, "Scence3/StartPos", kDancePlace);
  addMark(s.end, "Scence1/StartPos", kPartingPlace);
  addMark(s.end, "Scence1/EndPos1", kEndPos1);
  addMark(s.end, "Scence1/EndPos2", kEndPos2);
}

struct EndingsScene : CoupleScene {
  // `alter` changes the scene before it starts (to leave a piece out, say).
  explicit EndingsScene(const std::function<void(CoupleScene&)>& alter = {})
      : CoupleScene([](World&) {},
                    [&](Scene& scene, CoupleScene& s) {
                      // The marks go in first, so that `alter` can find one of them and rename it.
                      addEndMarks(scene, s);
                      if (alter) alter(s);
                    }) {}
  // What the end gate leaves: the couple walking (animations running), stopped, out of control.
  // The meter is a lovers' one unless told otherwise (the controllers' walks follow it).
  void reachEndGate(const Vec3& rootPos, float manX, float womanX, float heart = 9.0f) {
    press();
    // The meter is set before setAnimatorsLove, so the walks are chosen for this value and not for
    // the one the scene started with.
    pc->love = heart;
    pc->setAnimatorsLove();
    // With no speed and no steering, the movements measured afterwards come from the ending itself
    // and not from the couple's ordinary walk.
    pc->walkSpeed = 0.0f;
    pc->steering = false;
    pc->canSteer = false;
    root->setPosition(rootPos);
    man->setLocalPosition(Vec3(manX, 0.0f, 0.0f));
    woman->setLocalPosition(Vec3(womanX, 0.0f, 0.0f));
  }
  // Rounds to the nearest whole number of steps. With steps of 0.02 s, 0.76 s is 38 steps; a plain
  // cast could lose one when the float quotient falls just below 38.
  void seconds(float t) { steps(static_cast<int>(std::lround(t / kStep))); }
};

// Gives the angle of the rotation that separates two orientations, whatever its axis. For a 90
// degree difference the dot product is about 0.707, its arc cosine is 45 degrees, and doubling
// gives 90.
float degreesBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped.
  const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  // Rounding can push the dot product slightly above 1, where acos would return NaN; the min
  // prevents that.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
}

// Each argument is evaluated once into a local copy, and the do/while makes the macro a single
// statement. The failure text carries the source expression and the axis, which helps where loops
// run the same check for several cases.
#define EXPECT_VEC_NEAR(actual, expected, tol)       \
  do {                                               \
    const Vec3 a_ = (actual), e_ = (expected);       \
    EXPECT_NEAR(a_.x, e_.x, tol) << #actual << " x"; \
    EXPECT_NEAR(a_.y, e_.y, tol) << #actual << " y"; \
    EXPECT_NEAR(a_.z, e_.z, tol) << #actual << " z"; \
  } while (0)

// A positive angle turns a walker who faces +z toward +x, a negative one toward -x.
Quat yaw(float degrees) { return quatFromEuler(Vec3(0.0f, degrees, 0.0f)); }

// --- the wedding and the dance ------------------------------------------------------------------

struct FaceToFaceEnding {
  const char* what;
  // A member pointer lets one loop run both endings against the same timeline.
  void (PlayerControl::*start)();
  float markZ;
  // Added to the mark's z: the wedding pair stands at 52 - 0.05 = 51.95, the dance pair exactly at
  // 56.
  float zOffset;
  float manX;  // |x| of the man at the place; the woman stands at the mirror
  float manY;
  float womanY;
  // The camera's expected local position at 3 s, when the pair arrives.
  Vec3 camera;
  const char* manFinale;
  const char* womanFinale;
  bool leavesJoinedPose;  // the wedding first goes back to walking apart, the dance does not
};

struct Side {
  const char* what;
  float manX, womanX;
  Vec3 root;
  // The expected side, written out by hand instead of computed from manX and womanX, so that the
  // tie at 0.2 states its own answer: left.
  bool manRight;
};

TEST(EndingsTest, WeddingAndDanceBringThePairFaceToFaceAtTheirPlaceAndStartTheFinaleOnArrival) {
  const FaceToFaceEnding endings[] = {
      {"wedding", &PlayerControl::walkToWeddingPlace, kWeddingPlace.z, -0.05f, 0.25f, 0.1f, -0.1f,
       Vec3(0.0f, 2.25f, 9.9f), "ManKiss", "WomanKiss", true},
      {"dance", &PlayerControl::walkToDancePlace, kDancePlace.z, 0.0f, 0.5f, 0.1f, 0.1f,
       Vec3(0.0f, 2.25f, 8.0f), "ManDance", "WomanDance", false},
  };
  const Side sides[] = {
      {"man on the right", 0.3f, -0.3f, Vec3(0.0f, 0.0f, 40.0f), true},
      {"man on the left", -0.55f, 0.55f, Vec3(0.0f, 0.0f, 40.0f), false},
      {"joined lovers: man at 0, woman at 0.05, so the man is on the left", 0.0f, 0.05f,
       Vec3(0.0f, 0.0f, 40.0f), false},
      {"side by side at the same x counts as left", 0.2f, 0.2f, Vec3(0.0f, 0.0f, 40.0f), false},
      {"lifted by a stair flight: the targets are world heights, not offsets", 0.3f, -0.3f,
       Vec3(0.0f, 1.5f, 44.0f), true},
  };
  for (const FaceToFaceEnding& e : endings) {
    for (const Side& side : sides) {
      SCOPED_TRACE(std::string(e.what) + ", " + side.what);
      EndingsScene s;
      s.reachEndGate(side.root, side.manX, side.womanX);
      // A joined lovers' pose under way.
      s.manAm->play("CloseWalk");
      s.womanAm->play("CloseWalk");
      s.manAm->setInteger("TLR", 3);
      s.womanAm->setInteger("TLR", 3);

      (s.pc->*e.start)();
      // Checked before any step runs, so the change back to walking apart has to happen within the
      // start call itself.
      if (e.leavesJoinedPose) {
        EXPECT_EQ(s.manAm->currentState(), "NormalWalk");
        EXPECT_EQ(s.womanAm->currentState(), "NormalWalk");
        EXPECT_EQ(s.manAm->getInteger("TLR"), 0);
        EXPECT_EQ(s.womanAm->getInteger("TLR"), 0);
      } else {
        EXPECT_EQ(s.manAm->currentState(), "CloseWalk");
        EXPECT_EQ(s.manAm->getInteger("TLR"), 3);
      }
      // Read after the start, since the two endings differ here: "NormalWalk" for the wedding,
      // "CloseWalk" for the dance.
      const std::string walking = s.manAm->currentState();

      s.seconds(1.0f);
      EXPECT_LT(degreesBetween(s.camera->rotation(), quatFromEuler(Vec3(13.66f, 0.0f, 0.0f))), 0.01f)
          << "the camera has turned after 1 s";

      const float sign = side.manRight ? 1.0f : -1.0f;
      // World positions. For the wedding with the man on the right this is (0.25, 0.1, 51.95),
      // with the woman at (-0.25, -0.1, 51.95). The same values hold when the root stands at
      // height 1.5.
      const Vec3 manTarget(sign * e.manX, e.manY, e.markZ + e.zOffset);
      const Vec3 womanTarget(-sign * e.manX, e.womanY, e.markZ + e.zOffset);

      // 1 s plus 1.98 s is 2.98 s, one step short of the arrival. Together with the step below
      // this pins the arrival to 3 s, neither earlier nor later.
      s.seconds(1.98f);
      EXPECT_EQ(s.manAm->currentState(), walking) << "no finale before the arrival";
      EXPECT_GT(glm::length(s.man->position() - manTarget), 1e-5f);

      s.step();  // 3 s: arrival
      EXPECT_VEC_NEAR(s.man->position(), manTarget, 1e-4f);
      EXPECT_VEC_NEAR(s.woman->position(), womanTarget, 1e-4f);
      EXPECT_VEC_NEAR(s.camera->localPosition(), e.camera, 1e-4f);
      EXPECT_EQ(s.manAm->currentState(), e.manFinale) << "the finale starts as the man's turn begins";
      EXPECT_EQ(s.womanAm->currentState(), e.womanFinale);
      // The finale and the turn start on the same step, so the man still has his identity rotation
      // here; the turn is complete half a second later.
      EXPECT_LT(degreesBetween(s.man->localRotation(), Quat(1, 0, 0, 0)), 0.01f) << "not turned yet";

      s.seconds(0.5f);
      // Facing each other: the one on the right looks toward -x.
      EXPECT_LT(degreesBetween(s.man->localRotation(), yaw(-sign * 90.0f)), 0.01f);
      EXPECT_LT(degreesBetween(s.woman->localRotation(), yaw(sign * 90.0f)), 0.01f);
      // The turn must not move him off the spot he reached.
      EXPECT_VEC_NEAR(s.man->position(), manTarget, 1e-4f);
    }
  }
}

TEST(EndingsTest, TheEndViewsTurnTheCameraInTheWorldWhateverItHangsFrom) {
  struct Case {
    const char* what;
    void (PlayerControl::*start)();
    Vec3 worldEuler;
    // When the turn must be complete: 1 s for the wedding and the dance, 2 s for the parting.
    float seconds;
  } const cases[] = {
      {"wedding", &PlayerControl::walkToWeddingPlace, Vec3(13.66f, 0.0f, 0.0f), 1.0f},
      {"dance", &PlayerControl::walkToDancePlace, Vec3(13.66f, 0.0f, 0.0f), 1.0f},
      {"parting", &PlayerControl::walkApart, Vec3(46.6f, 0.0f, 0.0f), 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingsScene s;
    s.reachEndGate(Vec3(0.0f, 0.0f, 40.0f), -0.5f, 0.5f);
    // A camera rig turned aside: a local turn would end up off by the rig's own 30 degrees.
    Node* rig = s.root->addChild("CameraRig");
    rig->setLocalEulerAngles(Vec3(0.0f, 30.0f, 0.0f));
    // Only the world rotation is checked below, so the camera's position under the rig plays no
    // part in the result.
    s.camera->setParent(rig);
    (s.pc->*c.start)();
    s.seconds(c.seconds);
    EXPECT_LT(degreesBetween(s.camera->rotation(), quatFromEuler(c.worldEuler)), 0.01f);
  }
}

// --- the parting --------------------------------------------------------------------------------

TEST(EndingsTest, PartingWalksToThePlaceThenEachStepsAsideAndWalksOffToItsOwnSide) {
  // Timeline of the parting: the root walks to its place until 1.5 s, the pair steps aside and
  // turns until 2 s, then each walks off for 6 or 8 s. The camera's move runs alongside for 3 s
  // and its turn for 2 s.
  struct Case {
    const char* what;
    float manX, womanX;
    bool manRight;
    // One duration for both carriers, decided by the man's side, so the two arrive at their
    // separate marks on the same step.
    float walkOff;
  } const cases[] = {
      {"man on the right: 6 s walk-off", 0.5f, -0.5f, true, 6.0f},
      {"man on the left: 8 s walk-off", -0.5f, 0.5f, false, 8.0f},
      {"a tie counts as left", 0.5f, 0.5f, false, 8.0f},
  };
  // The walk-off marks move after the ending starts; the walk-offs go where they are at 2 s.
  const Vec3 markShift(0.0f, 0.0f, 3.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingsScene s;
    s.reachEndGate(Vec3(0.0f, 0.0f, 30.0f), c.manX, c.womanX, 2.0f);
    // Kept to compare at the end, so the test does not depend on which walk a meter of 2 selects.
    const std::string walk = s.manAm->currentState();
    s.pc->walkApart();

    // About half of the 1.5 s walk: the root should be near z 30 + 30 * 0.507 = 45.2. An eased
    // curve would generally miss this tight tolerance.
    s.seconds(0.76f);
    // Linear: the root and the camera are exactly their share of the way.
    EXPECT_NEAR(s.root->position().z, 30.0f + (kPartingPlace.z - 30.0f) * (0.76f / 1.5f), 1e-3f);
    // The camera is at 0.76 / 3, about a quarter of its way: y is near 4 + 9 * 0.253 = 6.28.
    EXPECT_VEC_NEAR(s.camera->localPosition(), glm::mix(kCameraStart, Vec3(0.0f, 13.0f, 0.5f), 0.76f / 3.0f),
                    1e-3f);

    s.seconds(0.24f);  // 1 s
    Node* endPos1 = s.end->find("Scence1/EndPos1");
    Node* endPos2 = s.end->find("Scence1/EndPos2");
    // Moved while the root is still walking. A target stored when the ending started would lead to
    // z 66 instead of 69 and fail the final checks.
    endPos1->setPosition(kEndPos1 + markShift);
    endPos2->setPosition(kEndPos2 + markShift);

    s.seconds(0.5f);  // 1.5 s: at the place, the side-step starts
    EXPECT_NEAR(s.root->position().z, kPartingPlace.z, 1e-4f);
    const float sign = c.manRight ? 1.0f : -1.0f;
    // Local to the root: half a unit to his own side and 2 ahead, which is z 62 in the world once
    // the root stands at 60.
    const Vec3 manStep(sign * 0.5f, 0.0f, 2.0f);
    const Vec3 womanStep(-sign * 0.5f, 0.0f, 2.0f);
    // Taken on the step where the side-step starts, as the base for the share checked next. In the
    // tie case the man crosses over: from x 0.5 toward -0.5 he is at 0.02 after 0.24 s.
    const Vec3 manFrom = s.man->localPosition();

    s.seconds(0.24f);
    EXPECT_VEC_NEAR(s.man->localPosition(), glm::mix(manFrom, manStep, 0.24f / 0.5f), 1e-3f);

    s.seconds(0.26f);  // 2 s: side-stepped, turned toward its own side, walking off
    EXPECT_VEC_NEAR(s.man->localPosition(), manStep, 1e-4f);
    EXPECT_VEC_NEAR(s.woman->localPosition(), womanStep, 1e-4f);
    EXPECT_LT(degreesBetween(s.man->localRotation(), yaw(sign * 20.0f)), 0.01f);
    EXPECT_LT(degreesBetween(s.woman->localRotation(), yaw(-sign * 20.0f)), 0.01f);
    EXPECT_LT(degreesBetween(s.camera->rotation(), quatFromEuler(Vec3(46.6f, 0.0f, 0.0f))), 0.01f);

    // The one on the right walks to EndPos2, the one on the left to EndPos1.
    const Vec3 manEnd = (c.manRight ? kEndPos2 : kEndPos1) + markShift;
    const Vec3 womanEnd = (c.manRight ? kEndPos1 : kEndPos2) + markShift;
    // World position, because the walk-off goes to a mark outside the root; it starts where the
    // side-step ended.
    const Vec3 manStart = s.man->position();
    s.seconds(c.walkOff / 2.0f);
    EXPECT_VEC_NEAR(s.man->position(), glm::mix(manStart, manEnd, 0.5f), 1e-3f);
    // One step short of the arrival, so the step below proves the exact length of 6 or 8 s.
    s.seconds(c.walkOff / 2.0f - 0.02f);
    EXPECT_GT(glm::length(s.woman->position() - womanEnd), 1e-3f) << "still walking";
    s.step();
    EXPECT_VEC_NEAR(s.man->position(), manEnd, 1e-4f);
    EXPECT_VEC_NEAR(s.woman->position(), womanEnd, 1e-4f);
    EXPECT_EQ(s.manAm->currentState(), walk) << "the parting plays no animation";
    EXPECT_EQ(s.womanAm->currentState(), walk);
  }
}

// --- a reset during an ending ------------------------------------------------------------------

TEST(EndingsTest, InitStopsAnEndingUnderWayAndNoneOfItsCallbacksRunsLater) {
  struct Case {
    const char* what;
    void (PlayerControl::*start)();
    // Each time falls inside the named stage: 2 s is before the arrival at 3 s, 1 s before the
    // place at 1.5 s, 1.7 s within the side-step, and 4 s within the walk-off that ends at 8 s.
    float resetAt;
  } const cases[] = {
      {"wedding, walking in", &PlayerControl::walkToWeddingPlace, 2.0f},
      {"dance, walking in", &PlayerControl::walkToDancePlace, 2.0f},
      {"parting, walking to the place", &PlayerControl::walkApart, 1.0f},
      {"parting, stepping aside", &PlayerControl::walkApart, 1.7f},
      {"parting, walking off", &PlayerControl::walkApart, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingsScene s;
    s.reachEndGate(Vec3(0.0f, 0.0f, 40.0f), 0.3f, -0.3f);
    (s.pc->*c.start)();
    s.seconds(c.resetAt);
    s.pc->Init();
    // Longer than any of these endings had left to run, so a movement or callback that survived
    // the reset would have shown its effect by now.
    s.seconds(12.0f);
    EXPECT_VEC_NEAR(s.root->position(), Vec3(0.0f), 1e-6f);
    // The reset places the man on the left, although this test had put him on the right at 0.3.
    EXPECT_VEC_NEAR(s.man->localPosition(), Vec3(-0.5f, 0.0f, 0.0f), 1e-6f);
    EXPECT_VEC_NEAR(s.woman->localPosition(), Vec3(0.5f, 0.0f, 0.0f), 1e-6f);
    EXPECT_LT(degreesBetween(s.man->localRotation(), Quat(1, 0, 0, 0)), 0.01f);
    EXPECT_LT(degreesBetween(s.woman->localRotation(), Quat(1, 0, 0, 0)), 0.01f);
    EXPECT_VEC_NEAR(s.camera->localPosition(), kCameraStart, 1e-6f);
    // A finale started by a leftover arrival callback would leave "ManKiss" or "ManDance" here.
    EXPECT_EQ(s.manAm->currentState(), "SadWalk");
    EXPECT_EQ(s.womanAm->currentState(), "SadWalk");
  }
}

// --- an end area with pieces missing -----------------------------------------------------------

TEST(EndingsTest, AnEndingWithAPieceMissingPlaysWhatItCanWithoutCrashing) {
  struct Case {
    const char* what;
    // Pieces are taken away by changing a name or a tag: the node stays in the scene, but the
    // lookup by path or tag no longer finds it.
    std::function<void(CoupleScene&)> takeAway;  // before the scene starts
    void (PlayerControl::*start)();
    std::function<void(EndingsScene&)> check;  // 12 s after the start
  } const cases[] = {
      {"wedding without its place: the camera swings, the pair stays and does not kiss",
       [](CoupleScene& s) { s.end->find("Scence2/StartPos")->name = "Elsewhere"; },
       &PlayerControl::walkToWeddingPlace,
       [](EndingsScene& s) {
         EXPECT_VEC_NEAR(s.camera->localPosition(), Vec3(0.0f, 2.25f, 9.9f), 1e-4f);
         EXPECT_VEC_NEAR(s.man->localPosition(), Vec3(0.3f, 0.0f, 0.0f), 1e-6f);
         // The finale hangs on the arrival, so without a place to arrive at he keeps the walk that
         // the start of the wedding put him in.
         EXPECT_EQ(s.manAm->currentState(), "NormalWalk");
       }},
      {"dance with no end area", [](CoupleScene& s) { s.end->tag = "Untagged"; },
       &PlayerControl::walkToDancePlace,
       [](EndingsScene& s) {
         EXPECT_VEC_NEAR(s.camera->localPosition(), Vec3(0.0f, 2.25f, 8.0f), 1e-4f);
         // Still the offset reachEndGate gave her: with no target she is not moved at all, while
         // the camera has made its full swing.
         EXPECT_VEC_NEAR(s.woman->localPosition(), Vec3(-0.3f, 0.0f, 0.0f), 1e-6f);
       }},
      {"wedding without a camera: the pair still meets and kisses",
       [](CoupleScene& s) { s.camera->tag = "Untagged"; }, &PlayerControl::walkToWeddingPlace,
       [](EndingsScene& s) {
         // He started at x 0.3 against her -0.3, so he counts as on the right and ends at +0.25, z
         // 51.95.
         EXPECT_VEC_NEAR(s.man->position(), Vec3(0.25f, 0.1f, kWeddingPlace.z - 0.05f), 1e-4f);
         EXPECT_EQ(s.manAm->currentState(), "ManKiss");
       }},
      {"dance without the woman: the man still arrives and both controllers he reaches play",
       [](CoupleScene& s) { s.woman->name = "Nobody"; }, &PlayerControl::walkToDancePlace,
       [](EndingsScene& s) {
         // The side needs both carriers: with one, the man counts as on the left.
         EXPECT_VEC_NEAR(s.man->position(), Vec3(-0.5f, 0.1f, kDancePlace.z), 1e-4f);
         EXPECT_EQ(s.manAm->currentState(), "ManDance");
       }},
      {"parting without its place: the pair steps aside where it stands and walks off",
       [](CoupleScene& s) { s.end->find("Scence1/StartPos")->name = "Elsewhere"; }, &PlayerControl::walkApart,
       [](EndingsScene& s) {
         // The root never leaves the z it was given, but the later stages still follow, as the
         // next two checks show.
         EXPECT_NEAR(s.root->position().z, 40.0f, 1e-6f);
         EXPECT_VEC_NEAR(s.man->position(), kEndPos2, 1e-4f);
         EXPECT_VEC_NEAR(s.woman->position(), kEndPos1, 1e-4f);
       }},
      {"parting without EndPos2: the one bound there turns and stays, the other walks off",
       [](CoupleScene& s) { s.end->find("Scence1/EndPos2")->name = "Elsewhere"; }, &PlayerControl::walkApart,
       [](EndingsScene& s) {
         // He keeps the end of his side-step: x 0.5, and z 60 + 2 = 62.
         EXPECT_VEC_NEAR(s.man->position(), Vec3(0.5f, 0.0f, kPartingPlace.z + 2.0f), 1e-4f);
         EXPECT_LT(degreesBetween(s.man->localRotation(), yaw(20.0f)), 0.01f);
         EXPECT_VEC_NEAR(s.woman->position(), kEndPos1, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingsScene s(c.takeAway);
    s.reachEndGate(Vec3(0.0f, 0.0f, 40.0f), 0.3f, -0.3f);
    (s.pc->*c.start)();
    // Enough for the longest ending possible here: 2 s up to the walk-off plus at most 8 s of
    // walking.
    s.seconds(12.0f);
    c.check(s);
  }
}

// --- the scene check ---------------------------------------------------------------------------

TEST(EndingsTest, TheSceneCheckNamesEachEndMarkTheEndingsLookFor) {
  // Compares the complete list of messages, so an additional problem fails the test just as an
  // absent one does.
  struct Case {
    const char* what;
    const char* removed;  // path under the end area; null: nothing
    std::vector<std::string> expected;
  } const cases[] = {
      {"every mark there", nullptr, {}},
      {"no dance place",
       "Scence3/StartPos",
       {"PlayerControl looks for a child \"Scence3/StartPos\" of the node tagged \"End\""}},
      {"no parting scene: named once, not once per mark",
       "Scence1",
       {"PlayerControl looks for a child \"Scence1\" of the node tagged \"End\""}},
      {"no second walk-off mark",
       "Scence1/EndPos2",
       {"PlayerControl looks for a child \"Scence1/EndPos2\" of the node tagged \"End\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EndingsScene s;
    if (c.removed) {
      s.world().destroy(s.end->find(c.removed));
      // A step runs between the destroy and the check, so a removal that is completed during the
      // world's update has taken effect.
      s.step();
    }
    Problems problems;
    // No ending is started: the check looks at the scene's nodes alone.
    checkPlayerControlContract(*s.world().scene(), *s.root, problems);
    std::vector<std::string> got;
    for (const Problem& p : problems) got.push_back(p.message);
    // With "Scence1" gone its three marks are gone too, yet one message is expected, for the
    // parent.
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace sbs
