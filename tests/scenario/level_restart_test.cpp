// A level started again plays as it did the first time: after a fall and Retry every stair flight
// lifts the couple again, and the same input from a level's first frame gives the same walk after
// Retry or Continue as from a fresh start. Only the progress carries over: the level number and
// the diamonds (with the gifts for both, which stay taken).
//
// The walks are the kept scripts of tests/levels, cut where they need to be; the pits are read from
// the level files, so a moved pit or a new level needs no change here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kLevelsDir = SBS_FIXTURES_DIR "/../levels";
const std::string kLevelFiles = SBS_FIXTURES_DIR "/../../assets/levels";
const std::string kRetry = "click \"tag:UIM/Game Interface/ZuanShi/Retry\"\n";
const std::string kContinue = "click \"tag:UIM/Game Interface/ZuanShi/Continue\"\n";
constexpr double kWalkSpeed = 4.5;
constexpr int kFramesPerSecond = 60;  // the runner's default frame time

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string keptScript(int level, const std::string& ending) {
  return readFile(kLevelsDir + "/level" + std::to_string(level) + "-" + ending + ".txt");
}

// The world z of every pit (a node tagged "Dead") of a level file, in file order. The course is
// laid out unturned along z, so the positions of the ancestors add up.
void collectPits(const Json& node, double parentZ, std::vector<double>& out) {
  const double z = parentZ + (node.contains("position") ? node["position"][2].get<double>() : 0.0);
  if (node.value("tag", "") == "Dead") out.push_back(z);
  if (node.contains("children"))
    for (const Json& child : node["children"]) collectPits(child, z, out);
}

std::vector<double> pitsOf(int level) {
  const Json scene = Json::parse(readFile(kLevelFiles + "/level" + std::to_string(level) + ".json"));
  std::vector<double> pits;
  for (const Json& node : scene["nodes"]) collectPits(node, 0.0, pits);
  std::sort(pits.begin(), pits.end());
  return pits;
}

// The input of a script's first `frames` frames: its commands up to there (a longer one shortened),
// without the waiting and dumping it ends with.
std::string firstFrames(const std::string& script, int frames) {
  std::istringstream in(script);
  std::string out;
  int played = 0;
  for (std::string line; played < frames && std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command;
    if (!(words >> command)) continue;
    if (command == "seconds" || command == "dump") break;
    std::string first;
    int count = 0;
    if (command == "frames") words >> count;
    if (command == "drag") words >> first >> count;
    if (played + count > frames) {
      count = frames - played;
      line = command + (first.empty() ? "" : " " + first) + " " + std::to_string(count);
    }
    out += line + "\n";
    played += count;
  }
  return out;
}

// Frames a walk from the start needs to be `ahead` units past `z` (the walk slows only in a jump
// point's short drop, which the margins allow for).
int framesTo(double z, double ahead) { return static_cast<int>((z + ahead) / kWalkSpeed * kFramesPerSecond); }

// The man from the lane's edge to the middle, as far in as he goes unjoined (x -0.5, the woman at
// 0.5): clear of a floor button up to 1.4 wide at x ±1.5, so no flight rises and the next pit takes
// the couple. Six frames hold five
// physics steps whatever their phase, so each drag moves him five times its step.
const std::string kToTheMiddle = "drag -25 6\ndrag 1.7 6\n";

const std::string kDumpCouple = "dump tag:Player tag:Player/Man\n";

struct Couple {
  double manY = 0.0, z = 0.0;  // a pit sinks the two characters, not the couple's root
  bool canControl = false;
};

Couple coupleIn(const Json& dump) {
  const Json& player = dump["nodes"]["tag:Player"];
  return {dump["nodes"]["tag:Player/Man"]["position"][1].get<double>(), player["position"][2].get<double>(),
          player["components"]["PlayerControl"]["canControl"].get<bool>()};
}

// `script` with `dump` after every `every` frames of its input (a long wait cut into pieces) and at
// its end.
std::string withDumps(const std::string& script, int every, const std::string& dump) {
  std::istringstream in(script);
  std::string out;
  int sinceDump = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string command, first;
    int count = 0;
    words >> command;
    if (command == "frames") {
      for (words >> count; sinceDump + count >= every; count -= every - sinceDump, sinceDump = 0)
        out += "frames " + std::to_string(every - sinceDump) + "\n" + dump;
      if (count > 0) out += "frames " + std::to_string(count) + "\n";
      sinceDump += count;
      continue;
    }
    out += line + "\n";
    if (command == "drag") words >> first >> count;
    sinceDump += count;
    if (sinceDump >= every) {
      out += dump;
      sinceDump = 0;
    }
  }
  return out + dump;
}

// The couple's root, where each dump found it: how far it has come and how high the flights have
// lifted it.
std::vector<Json> rootPath(const std::vector<Json>& dumps) {
  std::vector<Json> out;
  for (const Json& dump : dumps) out.push_back(dump["nodes"]["tag:Player"]["position"]);
  return out;
}

// Every level, every pit a walk down the middle falls into: the wedding's walk up to the pit before
// (or from the start) and then down the middle into this pit; Retry; the wedding's walk again, past this pit.
// Every flight lifts the couple in the second walk as in a fresh one, at the same steps and as high, the
// floor buttons' flights over the pits too (the couple would fall into the first one whose flight had lifted
// them before).
TEST(LevelRestart, AfterAFallAndRetryEveryFlightLiftsTheCoupleAgain) {
  int cases = 0, bridged = 0, secondPits = 0;
  for (int level = 1; level <= 5; ++level) {
    const std::vector<double> pits = pitsOf(level);
    const std::string wedding = keptScript(level, "wedding");
    ASSERT_FALSE(wedding.empty()) << "level " << level << " has no wedding script";
    for (size_t p = 0; p < pits.size(); ++p) {
      SCOPED_TRACE("level " + std::to_string(level) + ", pit " + std::to_string(p + 1) + " at z " +
                   std::to_string(pits[p]));
      const std::string fall =
          (p == 0 ? std::string("press\nframes 1\n") : firstFrames(wedding, framesTo(pits[p - 1], 15.0))) +
          kToTheMiddle + "seconds 60\n" + kDumpCouple;
      const std::string again =
          withDumps(firstFrames(wedding, framesTo(pits[p], 15.0)), 30, "dump tag:Player\n");
      const std::vector<std::string> args = {"--headless", "--level", std::to_string(level)};

      const ProcessResult fresh = runSidebyside(args, again);
      ASSERT_EQ(fresh.exitCode, 0) << fresh.out;
      const std::vector<Json> expected = rootPath(fresh.of("dump"));
      ASSERT_GT(expected.size(), 10u);
      ASSERT_GT(expected.back()[2].get<double>(), pits[p] + 4.0)
          << "the wedding's walk does not pass this pit";

      const ProcessResult r = runSidebyside(args, fall + kRetry + again);
      ASSERT_EQ(r.exitCode, 0) << r.out;
      EXPECT_TRUE(r.of("click-ignored").empty()) << "no retry page to tap:\n" << r.out;
      std::vector<Json> dumps = r.of("dump");
      ASSERT_EQ(dumps.size(), expected.size() + 1) << r.out;
      const Couple fell = coupleIn(dumps[0]);
      EXPECT_FALSE(fell.canControl) << "the first walk did not end";
      if (p == 0 && fell.z > pits[p] + 4.0) {
        // A floor button wide enough to reach every lane (levels 4 and 5 give their first one
        // 1.6) always bridges the first pit: no walk down one lane falls into it. The second pit,
        // after it, is where such a level's falls happen.
        ++bridged;
        continue;
      }
      EXPECT_NEAR(fell.z, pits[p] - 1.5, 1.5) << "the first walk ended elsewhere than in this pit";
      EXPECT_LT(fell.manY, -1.0) << "the couple did not sink";
      dumps.erase(dumps.begin());
      const std::vector<Json> path = rootPath(dumps);
      for (size_t i = 0; i < path.size(); ++i)
        if (path[i] != expected[i]) {
          ADD_FAILURE() << "after Retry the couple's root is at " << path[i].dump()
                        << " where a fresh walk has it at " << expected[i].dump() << " (dump " << i + 1
                        << " of the walk)";
          break;
        }
      ++cases;
      if (p == 1) ++secondPits;
    }
  }
  EXPECT_EQ(cases + bridged, 7) << "the five levels have seven pits";
  EXPECT_GE(cases, 5) << "only the first pit of a level can be bridged in every lane";
  EXPECT_GE(secondPits, 2) << "levels 4 and 5: a fall into the second pit, then button 1's flight again";
}

// The dumps' nodes: what the walk did, without the clock (the frame and game time, and the game
// times the pool contacts keep) and the progress, which differ.
std::vector<Json> walkOf(const ProcessResult& r) {
  std::vector<Json> out;
  for (const Json& dump : r.of("dump")) {
    if (!dump["nodes"].contains("tag:Player/Man")) continue;
    Json nodes = dump["nodes"];
    for (const char* character : {"tag:Player/Man", "tag:Player/Woman"})
      for (auto& [name, component] : nodes[character]["components"].items()) component.erase("InPoolTime");
    out.push_back(std::move(nodes));
  }
  return out;
}

// Where two walks part: the first dump that differs and what differs in it, or empty.
std::string whereTheyPart(const std::vector<Json>& walk, const std::vector<Json>& expected) {
  if (walk.size() != expected.size())
    return std::to_string(walk.size()) + " dumps, expected " + std::to_string(expected.size());
  for (size_t i = 0; i < walk.size(); ++i)
    if (walk[i] != expected[i]) {
      const Json patch = Json::diff(expected[i], walk[i]);
      std::string out = "dump " + std::to_string(i + 1) + " differs:";
      for (size_t k = 0; k < patch.size() && k < 8; ++k) out += "\n  " + patch[k].dump();
      return out;
    }
  return "";
}

ProcessResult runFrom(int storedLevel, int level, const std::string& script) {
  const std::string store = tempDir() + "/store.json";
  std::ofstream(store) << "{\"Level\":" << storedLevel << "}";
  return runSidebyside({"--headless", "--level", std::to_string(level), "--store", store}, script);
}

// How many frames after the Continue tap the next level's scene is there: the first frame that a
// script given after them plays is that level's first.
int framesToNextScene(int storedLevel, int level, const std::string& before) {
  std::string script = before + kContinue;
  for (int i = 0; i < 200; ++i) script += "frames 1\ndump tag:Player\n";
  const ProcessResult r = runFrom(storedLevel, level, script);
  const std::vector<Json> dumps = r.of("dump");
  const std::string here = "level" + std::to_string(level);
  int frames = 0;
  for (const Json& dump : dumps) {
    if (!dump["nodes"].contains("tag:Player")) continue;  // the page dump the first walk ends with
    ++frames;
    if (dump["scene"] != here) return frames;
  }
  return -1;
}

// Level 4's wedding walk from its first frame: fresh, after Continue from level 3's wedding, and
// after Retry from a fall in level 4 whenever Retry is tapped. The couple's state all the way
// through is the same in each; the diamond count is not compared (it carries over).
TEST(LevelRestart, TheSameInputFromALevelsFirstFramePlaysTheSameAfterContinueOrRetry) {
  const std::string walk =
      withDumps(keptScript(4, "wedding"), 600, "dump tag:Player tag:Player/Man tag:Player/Woman\n");
  const ProcessResult fresh = runFrom(4, 4, walk);
  ASSERT_EQ(fresh.exitCode, 0) << fresh.out;
  const std::vector<Json> expected = walkOf(fresh);
  ASSERT_GT(expected.size(), 5u);
  EXPECT_GT(expected.back()["tag:Player"]["components"]["PlayerControl"]["Heart"].get<double>(), 8.0)
      << "the kept walk is a wedding";

  const std::string level3 = keptScript(3, "wedding");
  const int frames = framesToNextScene(3, 3, level3);
  ASSERT_GT(frames, 0) << "Continue did not bring level 4";
  const ProcessResult continued =
      runFrom(3, 3, level3 + kContinue + "frames " + std::to_string(frames) + "\n" + walk);
  ASSERT_EQ(continued.exitCode, 0) << continued.out;
  EXPECT_EQ(whereTheyPart(walkOf(continued), expected), "") << "after Continue";

  // After a fall, the diamonds and the gifts for both that the fall took stay taken, so the walk
  // after Retry is compared with itself: tapped Retry a frame or a few later (another phase of the
  // 50 Hz steps against the 60 Hz frames), it is the same walk.
  const std::string fall = keptScript(4, "pit");
  const ProcessResult retried = runFrom(4, 4, fall + kRetry + walk);
  ASSERT_EQ(retried.exitCode, 0) << retried.out;
  EXPECT_TRUE(retried.of("click-ignored").empty()) << retried.out;
  const std::vector<Json> afterRetry = walkOf(retried);
  ASSERT_GT(afterRetry.size(), 5u);
  for (int later = 1; later <= 4; ++later) {
    SCOPED_TRACE("Retry tapped " + std::to_string(later) + " frames later");
    const ProcessResult r = runFrom(4, 4, fall + "frames " + std::to_string(later) + "\n" + kRetry + walk);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(whereTheyPart(walkOf(r), afterRetry), "") << "after Retry";
  }
}

}  // namespace
}  // namespace sbs::test
