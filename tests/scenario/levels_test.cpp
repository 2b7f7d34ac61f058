// The kept level scripts and the solver that makes them.
//
// Every tests/levels/levelN-ENDING.txt (ENDING one of wedding, dance, parting, pit) replays on the
// runner with --level N from a fresh store and ends on the page of that ending: the end page with
// its headline, or the retry page after a fall. A new level's scripts need only their files.
//
// `sidebyside solve` on the course fixtures: without the pit it finds a script for each of the
// three endings, writes them, and each replays to its ending; with the pit (which no flight of the
// fixture carries the couple over) it proves the wedding and the dance out of reach of its gifts,
// finds the fall, misses the parting and says so with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

const std::string kLevelsDir = SBS_FIXTURES_DIR "/../levels";
const std::string kHeadline = "tag:UIM/Game Interface/Text";

const std::map<std::string, std::string> kHeadlineOf = {
    {"wedding", "Sweet Love"}, {"dance", "Party Time"}, {"parting", "See You Again"}, {"pit", "TRY AGAIN"}};

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The runner options a script's "# replay:" line gives besides the scene (--dt, --seed), so a
// script made with another frame time replays with it.
std::vector<std::string> replayOptions(const std::string& script) {
  std::vector<std::string> out;
  std::smatch m;
  if (!std::regex_search(script, m, std::regex("# replay:[^\n]*"))) return out;
  const std::string line = m.str();
  const std::regex option("(--dt|--seed) ([^ \n]+)");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1]);
    out.push_back((*it)[2]);
  }
  return out;
}

// Replays a script as a player's fresh install would and says which page it ends on: the
// headline of the last dump of the page's text, or why there is none.
std::string pageAfter(const std::vector<std::string>& scene, const std::string& scriptPath) {
  std::vector<std::string> args = {"--headless"};
  args.insert(args.end(), scene.begin(), scene.end());
  const std::vector<std::string> extra = replayOptions(readFile(scriptPath));
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"--store", tempDir() + "/store.json", "--script", scriptPath});
  const ProcessResult r = runSidebyside(args);
  if (r.exitCode != 0) return "exit " + std::to_string(r.exitCode) + ":\n" + r.out;
  if (!r.of("error").empty()) return "error lines:\n" + r.out;
  const std::vector<Json> dumps = r.of("dump");
  if (dumps.empty()) return "no dump";
  const Json& text = dumps.back()["nodes"][kHeadline];
  if (!text.is_object()) return "no page text in the dump";
  if (!text["activeInHierarchy"].get<bool>()) return "the page is not up";
  return text["components"]["Text"]["text"].get<std::string>();
}

std::vector<std::string> levelScripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kLevelsDir))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class LevelScript : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelScript, ReachesTheEndingItIsNamedFor) {
  std::smatch m;
  const std::string name = GetParam();
  ASSERT_TRUE(std::regex_match(name, m, std::regex("level([0-9]+)-(wedding|dance|parting|pit)\\.txt")))
      << name << ": name it levelN-ENDING.txt, ENDING one of wedding, dance, parting, pit";
  const std::string level = m[1];
  const std::string ending = m[2];
  EXPECT_EQ(pageAfter({"--level", level}, kLevelsDir + "/" + name), kHeadlineOf.at(ending));
}

INSTANTIATE_TEST_SUITE_P(Kept, LevelScript, ::testing::ValuesIn(levelScripts()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string id = fs::path(param.param).stem().string();
                           for (char& c : id)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return id;
                         });

TEST(LevelScripts, Level1HasOneForEachEnding) {
  const std::vector<std::string> names = levelScripts();
  for (const auto& [ending, headline] : kHeadlineOf)
    EXPECT_NE(std::find(names.begin(), names.end(), "level1-" + ending + ".txt"), names.end()) << ending;
}

// The solver's line for each ending ("wedding: found (...)"), by ending.
std::map<std::string, std::string> solverLines(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  std::string line;
  const std::regex ending("(wedding|dance|parting|pit): (.*)");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_match(line, m, ending)) lines[m[1]] = m[2];
  return lines;
}

TEST(Solver, FindsEachEndingOfTheCourseWithoutThePit) {
  const std::string course = SBS_FIXTURES_DIR "/course_nopit.json";
  const std::string out = tempDir() + "/scripts";
  const ProcessResult r = runSidebyside({"solve", "--scene-file", course, "--out", out});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  const std::map<std::string, std::string> lines = solverLines(r.out);
  EXPECT_EQ(lines.count("pit") ? lines.at("pit") : "", "none on this course") << r.out;
  for (const std::string ending : {"wedding", "dance", "parting"}) {
    SCOPED_TRACE(ending);
    const std::string file = out + "/course_nopit-" + ending + ".txt";
    ASSERT_TRUE(lines.count(ending)) << r.out;
    EXPECT_EQ(lines.at(ending).rfind("found (", 0), 0u) << lines.at(ending);
    EXPECT_NE(lines.at(ending).find("-> " + file), std::string::npos) << lines.at(ending);
    const std::string script = readFile(file);
    EXPECT_NE(script.find("# made by: sidebyside solve --scene-file " + course), std::string::npos) << script;
    EXPECT_EQ(pageAfter({"--scene-file", course}, file), kHeadlineOf.at(ending));
  }
  EXPECT_NE(r.out.find("runs/s)"), std::string::npos) << "no speed line\n" << r.out;
}

TEST(Solver, SaysWhichEndingsTheCourseWithThePitCannotReach) {
  const std::string course = SBS_FIXTURES_DIR "/course.json";
  const ProcessResult r = runSidebyside({"solve", "--scene-file", course, "--runs", "20"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const std::map<std::string, std::string> lines = solverLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  // Its gifts add up to 2.4 at most: both endings above the parting are out of reach.
  EXPECT_EQ(lines.at("wedding").rfind("cannot be reached: every gift together gives at most 2.4", 0), 0u)
      << lines.at("wedding");
  EXPECT_EQ(lines.at("dance").rfind("cannot be reached: every gift together gives at most 2.4", 0), 0u)
      << lines.at("dance");
  // Every walk ends in the pit, so the parting's gate is never met.
  EXPECT_EQ(lines.at("parting").rfind("not reached after ", 0), 0u) << lines.at("parting");
  EXPECT_EQ(lines.at("pit").rfind("found (", 0), 0u) << lines.at("pit");
  // Without --out the scripts follow the summary: the pit's, which replays to the retry page.
  const size_t at = r.out.find("# course-pit.txt");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string file = tempDir() + "/course-pit.txt";
  std::ofstream(file) << r.out.substr(at);
  EXPECT_EQ(pageAfter({"--scene-file", course}, file), "TRY AGAIN");
}

// Plans played by forked copies come back in the order one process plays them: the same scripts
// and the same counts for any number of jobs, the random plans (which the pit course needs) too.
TEST(Solver, FindsTheSameWhateverTheNumberOfJobs) {
  const std::string course = SBS_FIXTURES_DIR "/course.json";
  std::string first;
  for (const char* jobs : {"1", "3", "8"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ProcessResult r = runSidebyside({"solve", "--scene-file", course, "--runs", "20", "--jobs", jobs});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    // The summary's times and the speed line differ from run to run; the rest must not.
    std::string kept;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("solver:", 0) != 0)
        kept += std::regex_replace(line, std::regex(", [0-9.]+ s\\)"), ")") + "\n";
    if (first.empty()) first = kept;
    EXPECT_EQ(kept, first);
  }
  EXPECT_NE(first.find("# course-pit.txt"), std::string::npos) << first;
}

TEST(Solver, RefusesBadOptions) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"solve"},
                                             {"solve", "--level"},
                                             {"solve", "--level", "1", "--beam", "0"},
                                             {"solve", "--level", "1", "--jobs", "0"},
                                             {"solve", "--scene", "demo"}}) {
    const ProcessResult r = runSidebyside(args);
    EXPECT_EQ(r.exitCode, 2) << args.back() << "\n" << r.out;
  }
}

}  // namespace
}  // namespace sbs::test
