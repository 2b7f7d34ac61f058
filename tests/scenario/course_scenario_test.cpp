// The course fixture through the command-line tools: both forms pass `sidebyside validate`, and a
// headless run of the couple walking straight after one press meets every tagged object in a row:
// the gift pair and the gift for both raise the meter, the diamonds count, the pool takes one on
// entry and one more on its drain tick, the two flights lift the couple and the jump points bring
// it down, the floor button raises its flight and switches the drained pool off, then either the
// pit sinks the couple and the retry page follows 1.5 s later, or (no pit) the end gate stops the
// couple, starts the parting its meter calls for and the end page follows 7 s later. Retry on the
// pit's page puts the couple back at the start with the diamonds kept. In the form without the pit,
// steering the man into or away from the rows of gifts past the floor button reaches each of the
// three endings, and Continue on its end page asks for the next level's scene.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kCourse = SBS_FIXTURES_DIR "/course.json";
const std::string kCourseNoPit = SBS_FIXTURES_DIR "/course_nopit.json";
constexpr double kSample = 0.1;  // seconds between two dumps

const char* const kSelectors[] = {
    "tag:Player",
    "tag:Player/Man",
    "\"tag:UIM/Game Interface\"",
    "\"tag:UIM/Game Interface/Text\"",
    "tag:Terrain/ButtonGroup1/Flights/Cube1",
    "tag:Terrain/DrainedPool/Cube.003",
    "tag:Terrain/End/Scence1",
    "tag:Terrain/End/Scence2",
    "tag:Terrain/End/Scence3",
};

const std::string kContinue = "click \"tag:UIM/Game Interface/ZuanShi/Continue\"\n";
const std::string kRetry = "click \"tag:UIM/Game Interface/ZuanShi/Retry\"\n";

std::string dumpLine() {
  std::string line = "dump";
  for (const char* s : kSelectors) line += std::string(" ") + s;
  return line + "\n";
}

// One press, then a dump every 0.1 s for `seconds`.
std::string walkStraight(double seconds) {
  std::string script = "press\nframes 1\nrelease\n";
  for (double t = 0.0; t < seconds; t += kSample) script += "seconds 0.1\n" + dumpLine();
  return script;
}

// On frame `frame` (counted from 1, 0.02 s each) the man is dragged by `axis`.
struct Steer {
  int frame;
  double axis;
};

// The finger down from the first frame and held (so steering takes effect on the frame it is
// given), the man dragged on the frames of `steers` and left in place otherwise, a dump every 0.1 s
// for `frames` frames; then Continue and a last dump 1.5 s later.
std::string steeredRun(const std::vector<Steer>& steers, int frames) {
  std::string script = "press\n";
  for (int f = 1; f <= frames; ++f) {
    const Steer* steer = nullptr;
    for (const Steer& s : steers)
      if (s.frame == f) steer = &s;
    script += steer ? "drag " + std::to_string(steer->axis) + " 1\n" : "frames 1\n";
    if (f % 5 == 0) script += dumpLine();
  }
  // The finger is lifted before the tap: with multi-touch off, a tap needs the finger up first.
  // After Continue the next level is open, whose course has other nodes: only the couple is read.
  return script + "release\nframes 1\n" + kContinue + "seconds 1.5\ndump tag:Player\n";
}

// What one dump says of the couple and the course.
struct Sample {
  int frame;
  double time;
  double z, y;
  double heart;
  double moveSpeed;
  bool canControl;
  bool isControl;
  bool manInPool;
  double manLocalY;
  int coins;
  int level;
  bool pageShown;
  std::string headline;
  bool cube1Shown;
  double cube1Y;
  bool drainedPoolOn;
  std::string poolTag;
  bool scence[3];
};

std::vector<Sample> samples(const ProcessResult& r) {
  std::vector<Sample> out;
  for (const Json& d : r.of("dump")) {
    const Json& n = d["nodes"];
    if (!n.contains("tag:Terrain/ButtonGroup1/Flights/Cube1")) continue;  // not a course sample
    const Json& player = n["tag:Player"];
    const Json& pc = player["components"]["PlayerControl"];
    const Json& man = n["tag:Player/Man"];
    Sample s{};
    s.frame = d["frame"].get<int>();
    s.time = d["time"].get<double>();
    s.z = player["position"][2].get<double>();
    s.y = player["position"][1].get<double>();
    s.heart = pc["Heart"].get<double>();
    s.moveSpeed = pc["MoveSpeed"].get<double>();
    s.canControl = pc["canControl"].get<bool>();
    s.isControl = pc["isControl"].get<bool>();
    s.manInPool = man["components"]["ManColider"]["isInPool"].get<bool>();
    s.manLocalY = man["localPosition"][1].get<double>();
    s.coins = d["progress"]["PlayerCoin"].get<int>();
    s.level = d["progress"]["PlayerLv"].get<int>();
    s.pageShown = n["tag:UIM/Game Interface"]["active"].get<bool>();
    s.headline = n["tag:UIM/Game Interface/Text"]["components"]["Text"]["text"].get<std::string>();
    const Json& cube1 = n["tag:Terrain/ButtonGroup1/Flights/Cube1"];
    s.cube1Shown = cube1["active"].get<bool>();
    s.cube1Y = cube1["localPosition"][1].get<double>();
    const Json& volume = n["tag:Terrain/DrainedPool/Cube.003"];
    s.drainedPoolOn = volume["components"]["BoxCollider"]["enabled"].get<bool>();
    s.poolTag = volume["tag"].get<std::string>();
    for (int k = 0; k < 3; ++k) {
      const Json& sc = n["tag:Terrain/End/Scence" + std::to_string(k + 1)];
      s.scence[k] = sc["active"].get<bool>();
    }
    out.push_back(s);
  }
  return out;
}

// The first sample at or past `z`.
const Sample& at(const std::vector<Sample>& all, double z) {
  for (const Sample& s : all)
    if (s.z >= z) return s;
  return all.back();
}

// The first sample for which `pred` holds, if any.
template <class Pred>
std::optional<Sample> first(const std::vector<Sample>& all, Pred pred) {
  for (const Sample& s : all)
    if (pred(s)) return s;
  return std::nullopt;
}

size_t hapticCount(const ProcessResult& r, const std::string& kind) {
  size_t n = 0;
  for (const Json& h : r.of("haptic")) n += h["kind"] == kind ? 1 : 0;
  return n;
}

ProcessResult run(const std::string& fixture, double seconds) {
  return runSidebyside({"--headless", "--scene-file", fixture, "--dt", "0.02"}, walkStraight(seconds));
}

// What both forms share up to the floor button and its drained pool.
void expectTheCourseUpToTheButton(const std::vector<Sample>& all) {
  // The gift pair: each takes the gift on its own side (+0.6 each).
  EXPECT_NEAR(at(all, 5.5).heart, 1.2, 1e-4);
  // The gift for both, taken by the man only.
  EXPECT_NEAR(at(all, 8.5).heart, 2.4, 1e-4);
  EXPECT_EQ(at(all, 9.0).coins, 0);
  EXPECT_EQ(at(all, 13.5).coins, 2);
  // The pool: one at the entry, one at the drain tick (about 1 s inside), none after.
  EXPECT_TRUE(at(all, 15.0).manInPool);
  EXPECT_NEAR(at(all, 15.0).heart, 1.4, 1e-4);
  EXPECT_FALSE(at(all, 19.0).manInPool);
  EXPECT_NEAR(at(all, 19.0).heart, 0.4, 1e-4);
  // The narrow flight lifts to 1 and its jump point brings the couple down; the same for the wide
  // flight at 1.5.
  double narrowTop = 0.0, wideTop = 0.0;
  for (const Sample& s : all) {
    if (s.z > 21.0 && s.z < 31.0) narrowTop = std::max(narrowTop, s.y);
    if (s.z > 36.0 && s.z < 46.0) wideTop = std::max(wideTop, s.y);
  }
  EXPECT_NEAR(narrowTop, 1.0, 1e-3);
  EXPECT_NEAR(wideTop, 1.5, 1e-3);
  EXPECT_NEAR(at(all, 34.5).y, 0.0, 1e-4);
  EXPECT_NEAR(at(all, 49.5).y, 0.0, 1e-4);
  const Sample& jumping = at(all, 32.0);
  EXPECT_FALSE(jumping.canControl);
  EXPECT_DOUBLE_EQ(jumping.moveSpeed, 3.0);
  EXPECT_TRUE(at(all, 35.0).canControl);
  // The floor button: its flight below the floor until pressed, then up; the drained pool off.
  const Sample& beforeButton = at(all, 49.5);
  EXPECT_FALSE(beforeButton.cube1Shown);
  EXPECT_TRUE(beforeButton.drainedPoolOn);
  EXPECT_EQ(beforeButton.poolTag, "Pool");
  const Sample& afterButton = at(all, 53.5);
  EXPECT_TRUE(afterButton.cube1Shown);
  EXPECT_NEAR(afterButton.cube1Y, 0.16, 1e-4);
  EXPECT_FALSE(afterButton.drainedPoolOn);
  EXPECT_EQ(afterButton.poolTag, "Untagged");
  // Walking through the switched-off pool costs nothing.
  EXPECT_NEAR(at(all, 57.5).heart, 0.4, 1e-4);
}

TEST(CourseScenario, BothFormsValidate) {
  const ProcessResult r = runSidebyside({"validate", kCourse, kCourseNoPit});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("ok: " + kCourse), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ok: " + kCourseNoPit), std::string::npos) << r.out;
}

TEST(CourseScenario, ThePitSinksTheCoupleAndTheRetryPageFollowsOnePointFiveSecondsLater) {
  const ProcessResult r = run(kCourse, 17.0);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const std::vector<Sample> all = samples(r);
  ASSERT_FALSE(all.empty());
  expectTheCourseUpToTheButton(all);

  const auto fall = first(all, [](const Sample& s) { return s.moveSpeed == 0.0 && s.z > 55.0; });
  ASSERT_TRUE(fall.has_value()) << "the couple never stopped at the pit";
  EXPECT_NEAR(fall->z, 59.25, 0.3) << "stopped on touching the pit";
  EXPECT_FALSE(fall->canControl);
  EXPECT_FALSE(fall->pageShown);
  const auto page = first(all, [](const Sample& s) { return s.pageShown; });
  ASSERT_TRUE(page.has_value()) << "no retry page";
  EXPECT_NEAR(page->time - fall->time, 1.5, kSample + 1e-6);
  EXPECT_EQ(page->headline, "TRY AGAIN");
  EXPECT_NEAR(all.back().manLocalY, -3.0, 1e-4) << "sunk into the pit";
  for (bool shown : all.back().scence) EXPECT_FALSE(shown) << "no ending after a fall";

  EXPECT_EQ(hapticCount(r, "peek"), 1u);
  // The man's gift, the gift for both, two diamonds, two pool losses and the button.
  EXPECT_EQ(hapticCount(r, "pop"), 7u);
}

TEST(CourseScenario, WithoutThePitTheEndGateStartsTheEndingAndTheEndPageFollowsSevenSecondsLater) {
  const ProcessResult r = run(kCourseNoPit, 23.0);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const std::vector<Sample> all = samples(r);
  ASSERT_FALSE(all.empty());
  expectTheCourseUpToTheButton(all);

  const auto gate = first(all, [](const Sample& s) { return s.moveSpeed == 0.0 && s.z > 55.0; });
  ASSERT_TRUE(gate.has_value()) << "the couple never stopped at the gate";
  EXPECT_FALSE(gate->canControl);
  EXPECT_NEAR(gate->heart, 0.4, 1e-4);
  // A meter of 0.4 is strangers: the parting, its end scene and its headline.
  EXPECT_TRUE(gate->scence[0]);
  EXPECT_FALSE(gate->scence[1]);
  EXPECT_FALSE(gate->scence[2]);
  EXPECT_EQ(gate->headline, "See You Again");
  EXPECT_FALSE(gate->pageShown);
  const auto page = first(all, [](const Sample& s) { return s.pageShown; });
  ASSERT_TRUE(page.has_value()) << "no end page";
  EXPECT_NEAR(page->time - gate->time, 7.0, kSample + 1e-6);
  EXPECT_EQ(page->headline, "See You Again");

  EXPECT_EQ(hapticCount(r, "peek"), 0u);
  EXPECT_EQ(hapticCount(r, "pop"), 7u);
}

TEST(CourseScenario, RetryAfterThePitPutsTheCoupleBackAtTheStartWithTheDiamondsKept) {
  const std::string script = walkStraight(17.0) + kRetry + dumpLine() + "seconds 1\n" + dumpLine();
  const ProcessResult r = runSidebyside({"--headless", "--scene-file", kCourse, "--dt", "0.02"}, script);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const std::vector<Sample> all = samples(r);
  ASSERT_GE(all.size(), 3u);

  const Sample& page = all[all.size() - 3];
  ASSERT_TRUE(page.pageShown) << "the retry page was not up when Retry was tapped";
  EXPECT_EQ(page.headline, "TRY AGAIN");
  EXPECT_EQ(page.coins, 2);
  EXPECT_GT(page.z, 55.0);

  for (const Sample* s : {&all[all.size() - 2], &all.back()}) {
    SCOPED_TRACE(s == &all.back() ? "one second after Retry" : "right after Retry");
    EXPECT_FALSE(s->pageShown);
    EXPECT_DOUBLE_EQ(s->z, 0.0);
    EXPECT_DOUBLE_EQ(s->y, 0.0);
    EXPECT_DOUBLE_EQ(s->manLocalY, 0.0) << "still sunk";
    EXPECT_DOUBLE_EQ(s->heart, 0.0);
    // Frozen at the start until the next press: the tap on Retry does not start the walk.
    EXPECT_DOUBLE_EQ(s->moveSpeed, 0.0);
    EXPECT_TRUE(s->canControl);
    EXPECT_FALSE(s->isControl);
    // The diamonds and the level are kept: the same level is played again.
    EXPECT_EQ(s->coins, 2);
    EXPECT_EQ(s->level, 1);
  }
  EXPECT_EQ(r.of("scene").size(), 1u) << "Retry loads nothing";
}

// The rows of gifts past the floor button in the form without the pit (ManItem at x -1.75, WomanItem
// at x 1.75, every 1.5 from z 53 to 62) are out of reach of the couple walking straight (man at
// -0.5, woman at 0.5). A drag of 7.5 moves the man 1.5 in one frame (the woman mirrors him), from
// -0.5 to the lane's edge at 2 or back, never into the middle where the pair would join. Frame 601
// (z about 51.1) comes after the floor button is pressed and before the first row; frame 657 (z
// about 56.1) is inside the third row and before the fourth. The couple comes to the rows with the
// meter at 0.4.
struct EndingCase {
  const char* name;
  std::vector<Steer> steers;
  std::vector<double> meter;  // the meter's values from the button to the end gate, in order
  const char* headline;
  int scence;  // the end scene shown (Scence1 = 0)
};

TEST(CourseScenario, SteeringThroughTheGiftRowsDecidesTheEndingAndContinueAsksForTheNextLevel) {
  const std::vector<EndingCase> cases = {
      // On each other's side every row costs 0.6 twice, and the meter stops at 0.
      {"parting: each takes the other's gifts", {{601, 7.5}, {602, 7.5}}, {0.4, 0.0}, "See You Again", 0},
      {"dance: three rows on their own sides, then back to the middle lanes",
       {{601, -7.5}, {657, 7.5}},
       {0.4, 1.6, 2.8, 4.0},
       "Party Time",
       2},
      {"wedding: all seven rows on their own sides",
       {{601, -7.5}},
       {0.4, 1.6, 2.8, 4.0, 5.2, 6.4, 7.6, 8.8},
       "Sweet Love",
       1},
  };
  constexpr int kFrames = 1150;  // 23 s: the gate at about 14.7 s, its end page 7 s later
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = runSidebyside({"--headless", "--scene-file", kCourseNoPit, "--dt", "0.02"},
                                          steeredRun(c.steers, kFrames));
    const std::vector<Sample> run = samples(r);
    ASSERT_GE(run.size(), 2u) << r.out;
    const std::vector<Json> dumps = r.of("dump");
    ASSERT_FALSE(dumps.empty());
    const Json& afterContinue = dumps.back();

    const auto steerFrame = first(run, [](const Sample& s) { return s.frame == 600; });
    ASSERT_TRUE(steerFrame.has_value());
    ASSERT_GT(steerFrame->z, 50.25) << "steering would start before the floor button";
    ASSERT_LT(steerFrame->z, 52.0) << "steering would start inside the first row";
    EXPECT_NEAR(steerFrame->heart, 0.4, 1e-4);

    std::vector<double> meter;
    for (const Sample& s : run)
      if (s.frame >= 600 && (meter.empty() || std::abs(s.heart - meter.back()) > 1e-4))
        meter.push_back(s.heart);
    ASSERT_EQ(meter.size(), c.meter.size());
    for (size_t k = 0; k < meter.size(); ++k) EXPECT_NEAR(meter[k], c.meter[k], 1e-4) << "meter value " << k;

    const auto gate = first(run, [](const Sample& s) { return s.moveSpeed == 0.0 && s.z > 60.0; });
    ASSERT_TRUE(gate.has_value()) << "the couple never stopped at the gate";
    EXPECT_FALSE(gate->canControl);
    EXPECT_NEAR(gate->heart, c.meter.back(), 1e-4);
    EXPECT_EQ(gate->headline, c.headline);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(gate->scence[k], k == c.scence) << "Scence" << k + 1;

    // The end page 7 s after the gate, not before.
    const auto page = first(run, [](const Sample& s) { return s.pageShown; });
    ASSERT_TRUE(page.has_value()) << "no end page";
    EXPECT_NEAR(page->time - gate->time, 7.0, kSample + 1e-6);
    EXPECT_EQ(page->headline, c.headline);
    EXPECT_TRUE(page->scence[c.scence]);
    EXPECT_EQ(page->level, 1);

    // Continue raises the level to 2, stores it and opens level2, the couple standing at its start.
    EXPECT_EQ(afterContinue["progress"]["PlayerLv"], 2);
    EXPECT_EQ(afterContinue["store"]["Level"], 2);
    EXPECT_EQ(afterContinue["scene"], "level2");
    EXPECT_DOUBLE_EQ(afterContinue["nodes"]["tag:Player"]["position"][2].get<double>(), 0.0)
        << "the couple stands at the start of the next level";
    const std::vector<Json> scenes = r.of("scene");
    ASSERT_EQ(scenes.size(), 2u) << r.out;
    EXPECT_EQ(scenes[1]["name"], "level2");
    EXPECT_TRUE(r.of("error").empty()) << r.out;
    EXPECT_EQ(r.exitCode, 0);
  }
}

}  // namespace
}  // namespace sbs::test
