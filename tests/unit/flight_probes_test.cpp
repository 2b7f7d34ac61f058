// Level 1's walked stair flights lift the couple whatever its lane position and pose. For the man
// at every x of the lane with the woman at his mirror, for the joined poses of each stage, the
// parted pair and a pair halfway through a parting, at several frame times and with the couple
// arriving at two phases of the physics step, walking through a flight lifts the couple's root to
// the flight's top, and exactly one probe of the flight starts the lift (two would run two lifts).
// Each case loads the shipped level and puts the couple just before the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "couple/climb_stairs.h"
#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

const std::string kLevel = SBS_ASSETS_DIR "/levels/level1.json";

struct Flight {
  const char* name;
  float z;
  float topY;
  float liftSeconds;
};

constexpr Flight kFlights[] = {{"Stairs2", 46.0f, 1.5f, 2.0f}, {"stairs", 80.0f, 1.0f, 1.8f}};
constexpr float kFrameTimes[] = {1.0f / 60.0f, 0.02f, 0.03f, 0.05f};

// Where the carriers stand (local x) and whether the pair is joined.
struct Pose {
  std::string what;
  float man;
  float woman;
  bool joined;
};

std::vector<Pose> poses() {
  std::vector<Pose> out;
  for (int k = -20; k <= 20; ++k) {
    const float x = static_cast<float>(k) * 0.1f;
    out.push_back({"apart", x, -x, false});
  }
  for (float x : {-1.95f, -1.75f, -1.5f, -0.25f, 0.25f, 1.25f, 1.55f, 1.8f, 1.95f})
    out.push_back({"apart", x, -x, false});
  out.push_back({"strangers joined from the left", -0.5f, 0.5f, true});
  out.push_back({"strangers joined from the right", 0.5f, -0.5f, true});
  out.push_back({"friends joined on the left", -0.35f, 0.35f, true});
  out.push_back({"friends joined on the right", 0.35f, -0.35f, true});
  out.push_back({"lovers' close pose", 0.0f, 0.05f, true});
  out.push_back({"lovers halfway through parting right", 0.275f, -0.25f, true});
  out.push_back({"lovers halfway through parting left", -0.275f, 0.3f, true});
  out.push_back({"parted right", 0.55f, -0.55f, false});
  out.push_back({"parted left", -0.55f, 0.55f, false});
  return out;
}

struct Outcome {
  int lifts = 0;      // probes of the flight that started a lift
  float topY = 0.0f;  // the highest the root got
};

Outcome walkThrough(const Flight& flight, const Pose& pose, float frameTime, float phase) {
  TestWorld tw;
  Problems problems;
  std::unique_ptr<Scene> scene = tw.world->resources().loadSceneFile(kLevel, problems);
  if (!scene) throw std::runtime_error("level1 does not load");
  tw.world->setScene(std::move(scene));
  tw.frames(1, frameTime);

  Node* root = tw.world->scene()->findWithTag("Player");
  PlayerControl& pc = *root->getComponent<PlayerControl>();
  // Walking, the finger up: nothing steers, joins or parts the pair on the way.
  pc.walkSpeed = 4.5f;
  pc.holdingHands = pc.joinPlaced = pose.joined;
  pc.mayJoinAgain = !pose.joined;
  root->setPosition(Vec3(0.0f, 0.0f, flight.z - 1.5f - phase));
  pc.manCarrier->setLocalPosition(Vec3(pose.man, 0.0f, 0.0f));
  pc.womanCarrier->setLocalPosition(Vec3(pose.woman, 0.0f, 0.0f));

  std::vector<ClimbStairs*> probes;
  tw.world->scene()->forEachNode([&](Node& n) {
    if (ClimbStairs* c = n.getComponent<ClimbStairs>();
        c && n.name == flight.name && n.position().z == flight.z)
      probes.push_back(c);
  });
  if (probes.empty()) throw std::runtime_error(std::string("level1 has no flight ") + flight.name);

  // Through the foot of the flight and up to its top, short of the jump point that brings the
  // couple down again.
  Outcome out;
  const int frames = static_cast<int>(std::ceil((2.0f / 4.5f + flight.liftSeconds) / frameTime));
  for (int f = 0; f < frames; ++f) {
    tw.frames(1, frameTime);
    out.topY = std::max(out.topY, root->localPosition().y);
  }
  for (const ClimbStairs* c : probes) out.lifts += c->startClimb ? 1 : 0;
  return out;
}

class FlightProbes : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
  }
};

TEST_P(FlightProbes, LiftTheCoupleOnceInEveryLanePositionAndPose) {
  const Flight& flight = kFlights[std::get<0>(GetParam())];
  const float frameTime = kFrameTimes[std::get<1>(GetParam())];
  std::ostringstream missed, twice;
  int cases = 0, failed = 0;
  for (const Pose& pose : poses()) {
    for (float phase : {0.0f, 0.045f}) {
      const Outcome o = walkThrough(flight, pose, frameTime, phase);
      ++cases;
      const bool lifted = std::fabs(o.topY - flight.topY) < 1e-4f;
      if (o.lifts == 1 && lifted) continue;
      ++failed;
      std::ostringstream& list = o.lifts == 0 ? missed : twice;
      list << "\n  " << pose.what << " (man " << pose.man << ", woman " << pose.woman << "), phase " << phase
           << ": " << o.lifts << " lifts, root at y " << o.topY;
    }
  }
  EXPECT_EQ(failed, 0) << flight.name << " at z " << flight.z << ", frames of " << frameTime
                       << " s: " << failed << " of " << cases << " cases fail"
                       << "\nnot lifted:" << missed.str()
                       << "\nlifted more than once or not to the top:" << twice.str();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
  static const char* const kFrameNames[] = {"60fps", "20ms", "30ms", "50ms"};
  return std::string(kFlights[std::get<0>(p.param)].name) + "_" + kFrameNames[std::get<1>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Level1, FlightProbes,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, 4)), caseName);

// A probe casts for the couple only: a volume that crosses the ray of a flight far ahead (a block
// left across it) lifts nobody, and the flight the couple walks through still lifts it, once.
TEST(FlightProbeReach, AVolumeAcrossAFarFlightsRayLiftsNobodyAndTheNearFlightStillLifts) {
  registerEngineTypes();
  registerGameTypes();
  TestWorld tw;
  Problems problems;
  std::unique_ptr<Scene> scene = tw.world->resources().loadSceneFile(kLevel, problems);
  ASSERT_NE(scene, nullptr);
  tw.world->setScene(std::move(scene));
  tw.frames(1, 0.02f);
  Node* root = tw.world->scene()->findWithTag("Player");
  PlayerControl& pc = *root->getComponent<PlayerControl>();
  pc.walkSpeed = 4.5f;
  std::vector<ClimbStairs*> near, far;
  tw.world->scene()->forEachNode([&](Node& n) {
    ClimbStairs* c = n.getComponent<ClimbStairs>();
    if (!c || !c->stepRayUpper.get()) return;
    const float z = c->stepRayUpper.get()->position().z;
    if (std::fabs(z - kFlights[0].z) < 2.0f) near.push_back(c);
    if (std::fabs(z - kFlights[1].z) < 2.0f) far.push_back(c);
  });
  ASSERT_FALSE(near.empty());
  ASSERT_FALSE(far.empty());
  for (const ClimbStairs* c : far) {
    Node* block = tw.world->scene()->addRoot("Block");
    block->setPosition(c->stepRayUpper.get()->position() + kProbeDirection * (kProbeLength * 0.5f));
    block->addComponent<BoxCollider>()->setSize(Vec3(0.4f));
  }

  root->setPosition(Vec3(0.0f, 0.0f, kFlights[0].z - 6.0f));
  int lifts = 0;
  for (int f = 0; f < 200; ++f) {
    tw.frames(1, 0.02f);
    for (const ClimbStairs* c : far) EXPECT_FALSE(c->startClimb) << "lifted by a block at frame " << f;
  }
  for (const ClimbStairs* c : near) lifts += c->startClimb ? 1 : 0;
  EXPECT_EQ(lifts, 1) << "probes of the walked flight that started a lift";
  EXPECT_GT(root->localPosition().y, 0.5f) << "the walked flight did not lift the couple";
}

}  // namespace
}  // namespace sbs::test
