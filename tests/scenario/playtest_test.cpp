// `sidebyside playtest`: what it prints for a level, the same figures for any number of jobs, and
// bad options refused before anything plays.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

std::vector<std::string> linesOf(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Level 1 has the gate and one pit: both kinds of player end in more than one way, and the figures
// of each kind hang together (shares that add up, falls that match the pit's share, quartiles in
// order).
TEST(Playtest, PrintsTheEndingsTheMeterAndTheFallsOfEachKind) {
  const ProcessResult r = runSidebyside({"playtest", "--level", "1", "--players", "40", "--jobs", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<std::string> lines = linesOf(r.out);
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[0], "playtest: level1, 40 walks of each kind, seed 1");
  const std::regex endings(
      "(careless|casual): wedding ([0-9]+)%, dance ([0-9]+)%, parting ([0-9]+)%, pit ([0-9]+)% \\(40 "
      "walks\\)");
  const std::regex meter(
      "  meter at the gate: mean (-?[0-9.]+), quartiles (-?[0-9.]+) / (-?[0-9.]+) / (-?[0-9.]+)"
      " \\(([0-9]+) at the gate\\)");
  const std::regex falls("  falls: pit at z 127.0: ([0-9]+)");
  for (size_t k = 0; k < 2; ++k) {
    const std::string kind = k == 0 ? "careless" : "casual";
    SCOPED_TRACE(kind);
    std::smatch e, m, f;
    ASSERT_TRUE(std::regex_match(lines[1 + 3 * k], e, endings)) << lines[1 + 3 * k];
    EXPECT_EQ(e[1], kind);
    const int wedding = std::stoi(e[2]), dance = std::stoi(e[3]), parting = std::stoi(e[4]),
              pit = std::stoi(e[5]);
    EXPECT_NEAR(wedding + dance + parting + pit, 100, 2);
    ASSERT_TRUE(std::regex_match(lines[2 + 3 * k], m, meter)) << lines[2 + 3 * k];
    const double q1 = std::stod(m[2]), q2 = std::stod(m[3]), q3 = std::stod(m[4]);
    EXPECT_LE(q1, q2);
    EXPECT_LE(q2, q3);
    const int atGate = std::stoi(m[5]);
    ASSERT_TRUE(std::regex_match(lines[3 + 3 * k], f, falls)) << lines[3 + 3 * k];
    EXPECT_EQ(atGate + std::stoi(f[1]), 40);
    EXPECT_NEAR(std::stoi(f[1]) * 100.0 / 40.0, pit, 0.5 + 1e-9);
    EXPECT_NEAR(atGate * 100.0 / 40.0, wedding + dance + parting, 1.5);
  }
  EXPECT_TRUE(std::regex_match(lines[7], std::regex("time: 80 walks in [0-9.]+ s with 3 jobs"))) << lines[7];
}

// Walks played by forked copies come back in order: every figure is the same for any number of
// jobs, and another seed draws other walks.
TEST(Playtest, GivesTheSameFiguresWhateverTheNumberOfJobs) {
  std::string first;
  for (const char* jobs : {"1", "3", "8"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ProcessResult r = runSidebyside({"playtest", "--level", "4", "--players", "24", "--jobs", jobs});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::string kept;
    for (const std::string& line : linesOf(r.out))
      if (line.rfind("time:", 0) != 0) kept += line + "\n";
    if (first.empty()) first = kept;
    EXPECT_EQ(kept, first);
  }
  EXPECT_NE(first.find("falls: pit at z 70.0: "), std::string::npos) << first;
  EXPECT_NE(first.find(", pit at z 175.5: "), std::string::npos) << first;
  const ProcessResult other = runSidebyside({"playtest", "--level", "4", "--players", "24", "--seed", "2"});
  ASSERT_EQ(other.exitCode, 0) << other.out;
  std::string kept;
  for (const std::string& line : linesOf(other.out))
    if (line.rfind("time:", 0) != 0 && line.rfind("playtest:", 0) != 0) kept += line + "\n";
  EXPECT_EQ(first.find(kept), std::string::npos) << "seed 2 drew the same walks as seed 1\n" << kept;
}

TEST(Playtest, RefusesBadOptionsAndScenesThatDoNotLoad) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"playtest"},
                                             {"playtest", "--level"},
                                             {"playtest", "--level", "1", "--players", "0"},
                                             {"playtest", "--level", "1", "--jobs", "0"},
                                             {"playtest", "--level", "1", "--beam", "2"},
                                             {"playtest", "--scene", "demo"}}) {
    const ProcessResult r = runSidebyside(args);
    EXPECT_EQ(r.exitCode, 2) << args.back() << "\n" << r.out;
    EXPECT_EQ(r.out, "") << "nothing plays after a bad option";
  }
  const ProcessResult missing =
      runSidebyside({"playtest", "--scene-file", SBS_FIXTURES_DIR "/no-such-level.json"});
  EXPECT_EQ(missing.exitCode, 1) << missing.out;
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace sbs::test
