// The track fixture through the command-line tools: it passes `sidebyside validate`, and a headless
// run shows the course reset before the first frame (gate closed, end scenes hidden, buttons raised
// with their groups' End shown, the raised blocks back below the floor, the lift's stairs shown,
// the listed gifts shown again) in the dump of the track.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kFixture = SBS_FIXTURES_DIR "/track.json";
constexpr double kEps = 1e-4;

TEST(TrackScenario, TheFixtureValidates) {
  const ProcessResult r = runSidebyside({"validate", kFixture});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("ok: " + kFixture), std::string::npos) << r.out;
}

TEST(TrackScenario, AHeadlessRunShowsTheTrackInItsResetState) {
  struct Row {
    const char* selector;
    bool active;
    double localY;  // < -100: not checked
  };
  const Row rows[] = {
      {"tag:Terrain/End/Scence1", false, -999},
      {"tag:Terrain/End/Scence2", false, -999},
      {"tag:Terrain/End/Scence3", false, -999},
      {"tag:Terrain/ButtonGroup1/Button", true, 0.05},
      {"tag:Terrain/ButtonGroup1/End", true, -999},
      {"tag:Terrain/ButtonGroup1/Flights/Cube1", false, -3.18},
      {"tag:Terrain/ButtonGroup1/Flights/Cube9", false, -3.18},
      {"tag:Terrain/ButtonGroup5/Button", true, 0.05},
      {"tag:Terrain/ButtonGroup5/End/BigEnd", true, -999},
      {"tag:Terrain/ButtonGroup5/Flights/Cube2", false, -3.18},
      {"tag:Terrain/Lift/stairs", true, -999},
      {"tag:Terrain/ZhangAi/Gift1", true, -999},
      {"tag:Terrain/ZhangAi/Gift2", false, -999},
      {"tag:Terrain/End/Door/Men1/pCylinder18", true, -999},
      {"tag:Terrain/End/Door/Men1/pCylinder17", true, -999},
      {"tag:Terrain/ButtonGroup5/Flights", true, -999},
  };
  std::string script = "frames 1\ndump tag:Terrain";
  for (const Row& row : rows) script += std::string(" \"") + row.selector + "\"";
  script += "\n";
  const ProcessResult r = runSidebyside({"--headless", "--scene-file", kFixture, "--dt", "0.02"}, script);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const auto dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 1u) << r.out;
  const Json& nodes = dumps[0]["nodes"];

  const Json& ct = nodes["tag:Terrain"]["components"]["CreateTerrain"];
  EXPECT_EQ(ct["ZhangAi"], "Track/ZhangAi");
  EXPECT_EQ(ct["Scence2"], "Track/End/Scence2");
  EXPECT_EQ(ct["Door1"], "Track/End/Door/Men1/pCylinder18");
  EXPECT_EQ(ct["Door2"], "Track/End/Door/Men1/pCylinder17");
  EXPECT_TRUE(ct["obj1"].is_null());
  EXPECT_EQ(ct["ZhangAis"], Json::array({"Track/ZhangAi/Gift1", "Track/ZhangAi/Gift3"}));

  for (const Row& row : rows) {
    SCOPED_TRACE(row.selector);
    const Json& n = nodes[row.selector];
    ASSERT_TRUE(n.is_object()) << nodes.dump();
    EXPECT_EQ(n["active"], row.active);
    if (row.localY > -100) {
      EXPECT_NEAR(n["localPosition"][1].get<double>(), row.localY, kEps);
    }
  }
  // The fixture leaves the gate open; the reset closes it.
  for (const char* door : {"tag:Terrain/End/Door/Men1/pCylinder18", "tag:Terrain/End/Door/Men1/pCylinder17"})
    for (int axis = 0; axis < 3; ++axis) {
      const double a = nodes[door]["localEulerAngles"][axis].get<double>();
      EXPECT_TRUE(std::abs(a) < kEps || std::abs(a - 360.0) < kEps) << door << " " << a;
    }
  // The three-block flight lists its blocks and its big end piece by path.
  const Json& flight = nodes["tag:Terrain/ButtonGroup5/Flights"]["components"]["ButtonColidr5"];
  EXPECT_EQ(flight["objs"],
            Json::array({"Track/ButtonGroup5/Flights/Cube1", "Track/ButtonGroup5/Flights/Cube2",
                         "Track/ButtonGroup5/Flights/Cube3"}));
  EXPECT_EQ(flight["BigEnd"], "Track/ButtonGroup5/End/BigEnd");
  EXPECT_TRUE(nodes["tag:Terrain/ButtonGroup5/Flights/Cube2"]["components"].contains("Cube"));
}

}  // namespace
}  // namespace sbs::test
