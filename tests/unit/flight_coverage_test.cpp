// Which lane positions a flight's probes are sure to see, and the warning `validate` gives for a
// flight that leaves some uncovered: the span one ray covers for round and box volumes, what is
// left of the lane, the flights of two fixtures (level 1's placement before and after its probes
// were spread over the lane, each with a button-raised flight whose probe meets its block), and
// that a warning neither fails validation nor becomes an error line when the level loads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "couple/climb_stairs.h"
#include "game/flight_coverage.h"
#include "game/scene_contracts.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

const std::string kBefore = SBS_FIXTURES_DIR "/flights_before.json";
const std::string kAfter = SBS_FIXTURES_DIR "/flights_after.json";

class FlightCoverageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    registerSceneContracts();
  }
};

TEST_F(FlightCoverageTest, ARayIsSureToCrossAVolumeThatStandsWhollyPastItsStartAndWithinItsReach) {
  struct Case {
    double x0;
    Section section;
    std::optional<Span> covered;
  } const cases[] = {
      // The couple's capsules, radius 0.25 at the ray's height.
      {0.0, {true, 0.25, 0.0}, Span{0.25, 1.25}},
      {-3.0, {true, 0.25, 0.0}, Span{-2.75, -1.75}},
      {-2.25, {true, 0.25, 0.0}, Span{-2.0, -1.0}},
      // Off the carrier's centre by 0.1: the carrier stands 0.1 to the left of the volume.
      {0.0, {true, 0.25, 0.1}, Span{0.15, 1.15}},
      // Wider than the ray is long: it always starts inside or falls short.
      {0.0, {true, 1.5, 0.0}, std::nullopt},
      // A box meets the ray at its face at every step.
      {0.0, {false, 0.2, 0.0}, Span{0.2, 1.45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x0);
    EXPECT_EQ(coveredBy(c.x0, c.section), c.covered);
  }
}

TEST_F(FlightCoverageTest, WhatIsLeftOfTheLaneIsEveryGapBetweenTheCoveredSpans) {
  const Span lane{-2.0, 2.0};
  struct Case {
    const char* what;
    std::vector<Span> covered;
    std::vector<Span> left;
  } const cases[] = {
      {"nothing", {}, {{-2.0, 2.0}}},
      {"level 1 before", {{0.25, 1.25}, {-2.75, -1.75}}, {{-1.75, 0.25}, {1.25, 2.0}}},
      {"four spans meeting end to end", {{1.0, 2.0}, {-2.0, -1.0}, {0.0, 1.0}, {-1.0, 0.0}}, {}},
      {"overlapping and past the lane", {{-3.0, 0.5}, {0.2, 3.0}}, {}},
      {"a gap at each end", {{-1.5, 1.5}}, {{-2.0, -1.5}, {1.5, 2.0}}},
      {"wholly outside", {{-4.0, -2.5}, {2.5, 4.0}}, {{-2.0, 2.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(uncovered(lane, c.covered), c.left);
  }
}

TEST_F(FlightCoverageTest, TheFixturesFlightsCoverTheLaneAfterAndNotBefore) {
  struct Case {
    const std::string* file;
    const char* path;
    bool checkable;
    std::vector<float> rays;
    std::vector<Span> missed;
  } const cases[] = {
      {&kBefore, "Course/Stairs2", true, {0.0f, -3.0f}, {{-1.75, 0.25}, {1.25, 2.0}}},
      {&kBefore, "Course/stairs", true, {0.0f, -3.0f}, {{-1.75, 0.25}, {1.25, 2.0}}},
      {&kAfter, "Course/Stairs2", true, {-0.25f, -2.25f, -1.25f, 0.75f}, {}},
      {&kAfter, "Course/stairs", true, {-0.25f, -2.25f, -1.25f, 0.75f}, {}},
      // Lifted when its block rises: not held to the lane.
      {&kBefore, "Course/ButtonGroup/stairs", false, {-3.6f}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " in " + *c.file);
    TestWorld tw;
    Problems problems;
    std::unique_ptr<Scene> scene = tw.world->resources().loadSceneFile(*c.file, problems);
    ASSERT_NE(scene, nullptr);
    const Node* probe = scene->find(c.path);
    ASSERT_NE(probe, nullptr);
    const FlightCoverage got = flightCoverage(*scene, *probe);
    EXPECT_EQ(got.checkable, c.checkable);
    EXPECT_EQ(got.rayX0, c.rays);
    EXPECT_EQ(got.manMissed, c.missed);
    EXPECT_EQ(got.womanMissed, c.missed);
  }
}

TEST_F(FlightCoverageTest, ValidateWarnsOncePerFlightAndStillPasses) {
  std::ostringstream out;
  EXPECT_EQ(runValidate({kBefore, kAfter}, out), 0) << out.str();
  const std::string tail =
      " may miss the man and the woman at x -1.75 to 0.25, 1.25 to 2 (the lane is -2 to 2)\n";
  EXPECT_EQ(out.str(),
            kBefore +
                ": /nodes/4/children/0/components/0: warning: flight \"Stairs2\" at z 46: its probes "
                "(rays from x 0, -3)" +
                tail + kBefore +
                ": /nodes/4/children/2/components/0: warning: flight \"stairs\" at z 80: its probes "
                "(rays from x 0, -3)" +
                tail + "ok: " + kBefore + "\nok: " + kAfter + "\n");
}

TEST_F(FlightCoverageTest, AWarningIsNoErrorWhenTheLevelLoads) {
  TestWorld tw;
  Problems problems;
  ASSERT_NE(tw.world->resources().loadSceneFile(kBefore, problems), nullptr);
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(tw.sink.of("error").empty());
  int warnings = 0;
  for (const Json& e : tw.sink.of("log"))
    warnings += e["text"].get<std::string>().find(": warning: flight ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 2);
}

TEST_F(FlightCoverageTest, AnErrorBesideAWarningStillFails) {
  const Problems problems = {{"a.json", "/x", "careful", true}, {"a.json", "/y", "broken", false}};
  EXPECT_TRUE(hasErrors(problems));
  EXPECT_FALSE(hasErrors({problems[0]}));
  EXPECT_EQ(formatProblem(problems[0]), "a.json: /x: warning: careful");
  EXPECT_EQ(formatProblem(problems[1]), "a.json: /y: broken");
}

}  // namespace
}  // namespace sbs::test
