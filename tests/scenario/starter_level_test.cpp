// assets/levels/starter.json is the level a designer copies to begin a new one, so it must stay a
// level that works: it validates without a problem or a warning, it holds one of each kind of
// course object (a floor button with the flight it raises over a pit and the pool it drains among
// them), and the solver reaches each of the three endings and the pit on it, each script replaying
// to its page with no error line on the way.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kStarter = SBS_ASSETS_DIR "/levels/starter.json";

TEST(StarterLevel, ValidatesWithoutAProblemOrAWarning) {
  const ProcessResult r = runSidebyside({"validate", kStarter});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "ok: " + kStarter + "\n");
}

TEST(StarterLevel, HoldsOneOfEachCourseObject) {
  // A selector that finds nothing is an error line, so a kind the starter lost shows by name.
  const ProcessResult r = runSidebyside(
      {"--headless", "--scene-file", kStarter, "--store", tempDir() + "/store.json"},
      "frames 1\ndump tag:ManItem tag:WomanItem tag:BothItem tag:Diamond tag:Pool tag:JumpPos tag:End "
      "Track/ZhangAi/Stairs2/stepRayUpper tag:Button tag:Dead tag:PoolDown/Cube.003 "
      "Track/ButtonGroup1/Flights/Cube1 Track/ButtonGroup1/Flights/stairs/stepRayUpper\n");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  ASSERT_EQ(r.of("dump").size(), 1u) << r.out;
}

std::string pageAfterReplay(const std::string& script) {
  const ProcessResult r = runSidebyside({"--headless", "--scene-file", kStarter, "--store",
                                         tempDir() + "/replay-store.json", "--script", script});
  if (r.exitCode != 0 || !r.of("error").empty()) return "exit " + std::to_string(r.exitCode) + ":\n" + r.out;
  const std::vector<Json> dumps = r.of("dump");
  if (dumps.empty()) return "no dump:\n" + r.out;
  const Json& text = dumps.back()["nodes"]["tag:UIM/Game Interface/Text"];
  if (!text.is_object() || !text["activeInHierarchy"].get<bool>()) return "no end page";
  return text["components"]["Text"]["text"].get<std::string>();
}

TEST(StarterLevel, TheSolverReachesEachEnding) {
  const std::string out = tempDir() + "/starter-scripts";
  const ProcessResult r = runSidebyside({"solve", "--scene-file", kStarter, "--out", out});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::map<std::string, std::string> lines;
  std::istringstream in(r.out);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, m, std::regex("(wedding|dance|parting|pit): (.*)"))) lines[m[1]] = m[2];
  const std::map<std::string, std::string> headlines = {
      {"wedding", "Sweet Love"}, {"dance", "Party Time"}, {"parting", "See You Again"}, {"pit", "TRY AGAIN"}};
  for (const auto& [ending, headline] : headlines) {
    SCOPED_TRACE(ending);
    EXPECT_EQ(lines[ending].rfind("found (", 0), 0u) << r.out;
    std::string script = out + "/starter-";
    script += ending + ".txt";
    ASSERT_TRUE(std::ifstream(script).good()) << r.out;
    EXPECT_EQ(pageAfterReplay(script), headline);
  }
}

}  // namespace
}  // namespace sbs::test
