// The first level through the command-line tools: the shipped file passes `sidebyside validate`;
// a fresh store opens it when no scene is named; the couple walking straight after the press (the
// careless player: inner lanes, the floor button on the man's outer lane left alone) crosses the
// whole course to the pit and gets the retry page, with no error line on the way; and a player who
// steers reaches each of the three endings: the man's outer lane for the rows of gifts on their own
// sides and the gifts for both, the inner lanes for the pools and the rows of swapped gifts, and
// the outer lane for the floor button, whose flight carries the couple over the pit.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kLevel = SBS_ASSETS_DIR "/levels/level1.json";
const std::string kPage = "\"tag:UIM/Game Interface\"";
const std::string kHeadline = "\"tag:UIM/Game Interface/Text\"";
const std::string kScenes = "tag:Terrain/End/Scence1 tag:Terrain/End/Scence2 tag:Terrain/End/Scence3";
constexpr double kPitZ = 126.0;   // the front of the pit, past the button's flight start
constexpr double kGateZ = 169.0;  // the man's volume meets the end gate just before z 170

std::vector<std::string> headless(const std::string& store) {
  return {"--headless", "--level", "1", "--store", store, "--dt", "0.02"};
}

TEST(Level1, ValidatesClean) {
  const ProcessResult r = runSidebyside({"validate", kLevel});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("ok: " + kLevel), std::string::npos) << r.out;
}

TEST(Level1, AFreshStoreStartsOnLevel1) {
  const ProcessResult r = runSidebyside({"--headless", "--store", tempDir() + "/store.json"}, "frames 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const std::vector<Json> scenes = r.of("scene");
  ASSERT_FALSE(scenes.empty()) << r.out;
  EXPECT_EQ(scenes[0]["name"], "level1");
}

// What one dump says of the couple, the end scenes and the page.
struct Sample {
  double z = 0.0, y = 0.0, heart = 0.0, moveSpeed = 0.0;
  bool pageShown = false;
  std::string headline;
  bool scence[3] = {false, false, false};
};

std::string dumpLine() { return "dump tag:Player " + kPage + " " + kHeadline + " " + kScenes + "\n"; }

std::vector<Sample> samples(const ProcessResult& r) {
  std::vector<Sample> out;
  for (const Json& d : r.of("dump")) {
    const Json& n = d["nodes"];
    const Json& player = n["tag:Player"];
    const Json& pc = player["components"]["PlayerControl"];
    Sample s;
    s.z = player["position"][2].get<double>();
    s.y = player["position"][1].get<double>();
    s.heart = pc["Heart"].get<double>();
    s.moveSpeed = pc["MoveSpeed"].get<double>();
    s.pageShown = n["tag:UIM/Game Interface"]["active"].get<bool>();
    s.headline = n["tag:UIM/Game Interface/Text"]["components"]["Text"]["text"].get<std::string>();
    for (int k = 0; k < 3; ++k)
      s.scence[k] = n["tag:Terrain/End/Scence" + std::to_string(k + 1)]["active"].get<bool>();
    out.push_back(s);
  }
  return out;
}

TEST(Level1, TheStraightWalkCrossesTheCourseToThePitAndItsRetryPage) {
  std::string script = "press\n";
  for (int k = 0; k < 90; ++k) script += "seconds 0.5\n" + dumpLine();
  const ProcessResult r = runSidebyside(headless(tempDir() + "/store.json"), script);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const std::vector<Sample> all = samples(r);
  ASSERT_EQ(all.size(), 90u) << r.out;

  // Both flights lift the couple on the way (the wide one to 1.5, the narrow one to 1).
  double top = 0.0;
  for (const Sample& s : all) top = std::max(top, s.y);
  EXPECT_NEAR(top, 1.5, 1e-3);

  const Sample& last = all.back();
  const bool fell = last.z > kPitZ - 1.0 && last.z < kPitZ + 2.0;
  const bool ended = last.z >= kGateZ;
  ASSERT_TRUE(fell || ended) << "the walk stopped at z " << last.z;
  EXPECT_DOUBLE_EQ(last.moveSpeed, 0.0);
  EXPECT_TRUE(last.pageShown);
  if (fell) {
    EXPECT_EQ(last.headline, "TRY AGAIN");
    for (bool shown : last.scence) EXPECT_FALSE(shown) << "an ending after a fall";
  } else {
    EXPECT_TRUE(last.scence[0] || last.scence[1] || last.scence[2]) << "the gate showed no end scene";
  }
}

// The man's lane from a frame on (counted from 1, 0.02 s each); `from` is where he is before the
// drag when a flight has moved him (the wide flight holds the pair at 1.8).
struct Lane {
  int frame;
  double x;
  double from = NAN;
};

// The finger is down from the first frame; each lane change is one drag on its frame (0.2 units
// of the man's x per unit of drag); a dump every 25 frames.
std::string steeredRun(const std::vector<Lane>& lanes, int frames) {
  std::map<int, double> drags;
  double x = -0.5;
  for (const Lane& l : lanes) {
    if (!std::isnan(l.from)) x = l.from;
    drags[l.frame] = (l.x - x) / 0.2;
    x = l.x;
  }
  std::string script = "press\n";
  for (int f = 1; f <= frames; ++f) {
    const auto it = drags.find(f);
    script += it != drags.end() ? "drag " + std::to_string(it->second) + " 1\n" : "frames 1\n";
    if (f % 25 == 0) script += dumpLine();
  }
  return script;
}

struct EndingCase {
  const char* name;
  std::vector<Lane> lanes;
  const char* headline;
  int scence;  // Scence1 = 0
  double minHeart, maxHeart;
};

TEST(Level1, ASteeringPlayerReachesEachEnding) {
  // Frames: 50 before the first row; 322 past the first pool, 365 past the swapped row; 690 after
  // the wide flight's landing; 1278 before the floor button; 1440 on its flight over the pit.
  const std::vector<EndingCase> cases = {
      {"wedding: own sides and the gifts for both, around the pools",
       {{50, -1.3}, {322, -0.5}, {365, -1.3}},
       "Sweet Love",
       1,
       8.0,
       100.0},
      {"dance: the first half on their own sides, then the inner lanes",
       {{50, -1.3}, {322, -0.5}, {365, -1.3}, {690, -0.5, -1.8}, {1278, -1.3}, {1440, -0.5, -1.0}},
       "Party Time",
       2,
       3.0 + 1e-4,
       8.0 - 1e-4},
      {"parting: the inner lanes, out only for the button",
       {{1278, -1.3}, {1440, -0.5, -1.0}},
       "See You Again",
       0,
       -100.0,
       3.0},
  };
  constexpr int kFrames = 2400;  // the gate at about 38.6 s, its end page 7 s later
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = runSidebyside(headless(tempDir() + "/store.json"), steeredRun(c.lanes, kFrames));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(r.of("error").empty()) << r.out;
    const std::vector<Sample> all = samples(r);
    ASSERT_FALSE(all.empty());
    const Sample& last = all.back();
    ASSERT_GE(last.z, kGateZ) << "stopped short of the gate (the pit?)";
    EXPECT_DOUBLE_EQ(last.moveSpeed, 0.0);
    EXPECT_GE(last.heart, c.minHeart);
    EXPECT_LE(last.heart, c.maxHeart);
    EXPECT_EQ(last.headline, c.headline);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(last.scence[k], k == c.scence) << "Scence" << k + 1;
    EXPECT_TRUE(last.pageShown) << "no end page 7 s after the gate";
  }
}

}  // namespace
}  // namespace sbs::test
