// The options of the level tools (solve, playtest): what each takes, and the message that refuses
// a bad one, so a designer's typo never plays a level with settings they did not ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playtest.h"
#include "game/solver.h"

namespace sbs {
namespace {

// Parses into two separate objects: the first shows each given value landing in its member, the
// second what an option left out falls back to. Scene, seed and step size go into the nested
// runner options, while players and jobs sit in PlaytestOptions itself.
TEST(PlaytestOptions, TakesTheSceneThePlayersTheSeedAndTheJobs) {
  PlaytestOptions o;
  std::string error;
  ASSERT_TRUE(
      parsePlaytestOptions({"--level", "4", "--players", "30", "--seed", "7", "--jobs", "2"}, o, error))
      << error;
  EXPECT_EQ(o.runner.source, RunnerOptions::SceneSource::Level);
  EXPECT_EQ(o.runner.level, 4);
  EXPECT_EQ(o.players, 30);
  EXPECT_EQ(o.runner.seed, 7u);
  EXPECT_EQ(o.jobs, 2);

  PlaytestOptions f;
  ASSERT_TRUE(parsePlaytestOptions({"--scene-file", "my level.json", "--dt", "0.02"}, f, error)) << error;
  EXPECT_EQ(f.runner.source, RunnerOptions::SceneSource::File);
  EXPECT_EQ(f.runner.sceneFile, "my level.json");
  EXPECT_DOUBLE_EQ(f.runner.dt, 0.02);
  // Neither --players nor --jobs was given here, so these are defaults: exactly 200 players, but
  // for jobs just the lower bound of 1, so the test does not depend on which number is picked.
  EXPECT_EQ(f.players, 200);
  EXPECT_GE(f.jobs, 1);
}

TEST(PlaytestOptions, RefusesBadOnesWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of the error
  };
  const std::vector<Case> cases = {
      {{}, "playtest needs --level N or --scene-file PATH"},
      {{"--players", "10"}, "playtest needs --level N or --scene-file PATH"},
      {{"--scene", "demo"}, "unknown option \"--scene\""},
      {{"--level"}, "--level needs a value"},
      {{"--level", "1", "--players"}, "--players needs a value"},
      {{"--level", "1", "--players", "0"}, "--players needs a whole number from 1 to 100000, got \"0\""},
      {{"--level", "1", "--players", "12x"}, "--players needs a whole number from 1 to 100000, got \"12x\""},
      {{"--level", "1", "--jobs", "0"}, "--jobs needs a whole number from 1 to 256, got \"0\""},
      {{"--level", "1", "--jobs", "-3"}, "--jobs needs a whole number from 1 to 256"},
      {{"--level", "1", "--seed", "x"}, "--seed"},
      {{"--level", "1", "--out", "dir"}, "unknown option \"--out\""},
      {{"--level", "1", "--scene-file", "a.json"}, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    PlaytestOptions o;
    std::string error;
    EXPECT_FALSE(parsePlaytestOptions(c.args, o, error));
    // Needed for the last row, whose expected message is empty: find("") returns 0 on any string,
    // so the search below would pass even with no error text at all.
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The solver reads its options through the same code: its own still work, the playtest's do not.
TEST(SolveOptions, KeepTheirOwnOptions) {
  SolveOptions o;
  std::string error;
  ASSERT_TRUE(parseSolveOptions({"--level", "2", "--out", "dir", "--beam", "3", "--runs", "0", "--jobs", "1"},
                                o, error))
      << error;
  EXPECT_EQ(o.outDir, "dir");
  EXPECT_EQ(o.beam, 3);
  // Zero random runs is a legal value, while a beam of 0 is refused below: the lower bound differs
  // between options.
  EXPECT_EQ(o.randomRuns, 0);
  EXPECT_EQ(o.jobs, 1);
  // The same error string goes through both refusals and is compared whole each time, so a refusal
  // must replace the earlier text; appending to it would break the second comparison.
  EXPECT_FALSE(parseSolveOptions({"--level", "2", "--players", "3"}, o, error));
  EXPECT_EQ(error, "unknown option \"--players\"");
  EXPECT_FALSE(parseSolveOptions({"--level", "2", "--beam", "0"}, o, error));
  EXPECT_EQ(error, "--beam needs a whole number from 1 to 100000, got \"0\"");
}

}  // namespace
}  // namespace sbs
