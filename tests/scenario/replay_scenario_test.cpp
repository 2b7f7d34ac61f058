// Replays through the runner: every kept replay of tests/replays plays back to the dump lines its
// recording printed (a change to the game that plays one differently fails here, and the kept
// replay shows the run); a replay recorded with --record plays back to the same lines, through a
// link too; the level after Continue, and the attempt after Retry, replay as recorded; and a
// replay that is damaged, cut short, foreign or no replay at all is refused with a message and
// exit 2, never played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input/replay.h"
#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

const fs::path kReplays = fs::path(SBS_FIXTURES_DIR) / ".." / "replays";
const std::string kLevels = SBS_FIXTURES_DIR "/../levels";

std::string readFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string scratch(const std::string& name, const std::string& text) {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "sbs-replays-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()) ? pattern : "/tmp");
  }();
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// The dump lines of a run, as text, one a line.
std::string dumpsOf(const ProcessResult& r) {
  std::string out;
  for (const Json& line : r.of("dump")) out += line.dump() + "\n";
  return out;
}

std::vector<std::string> keptReplays() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kReplays))
    if (entry.path().extension() == ".replay") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class KeptReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(KeptReplay, PlaysBackToTheDumpLinesItsRecordingPrinted) {
  const fs::path replay = kReplays / (GetParam() + ".replay");
  const fs::path dumps = kReplays / (GetParam() + ".dumps");
  ASSERT_TRUE(fs::exists(dumps)) << dumps << " holds the lines the recording printed";
  // A replay recorded where no script dumped (the page) comes with the dumps taken after it.
  const fs::path after = kReplays / (GetParam() + ".after.txt");
  std::vector<std::string> args{"--headless", "--replay", replay.string()};
  if (fs::exists(after)) args.insert(args.end(), {"--script", after.string()});
  const ProcessResult r = runSidebyside(args);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Dump lines are JSON: compared as the runner writes them, after one parse each side.
  std::string expected;
  std::istringstream lines(readFile(dumps));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) expected += Json::parse(line).dump() + "\n";
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(dumpsOf(r), expected) << "the replay " << replay.string() << " no longer plays as recorded";
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptReplay, ::testing::ValuesIn(keptReplays()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           std::string name = p.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A kept script's run recorded, then replayed: the same dump lines; and so from a link holding it.
TEST(Replays, ARecordedRunReplaysToItsDumpLinesFromAFileOrALink) {
  const std::string recorded = scratch("wedding.replay", "");
  const std::string script = readFile(kLevels + "/level2-wedding.txt") + "dump tag:Player\n";
  const ProcessResult original = runSidebyside({"--headless", "--level", "2", "--record", recorded}, script);
  ASSERT_EQ(original.exitCode, 0) << original.out;
  ASSERT_EQ(original.of("dump").size(), 2u);
  const std::string text = readFile(recorded);
  EXPECT_LT(text.size(), 1200u) << "a level's run is small";

  const ProcessResult replayed = runSidebyside({"--headless", "--replay", recorded});
  EXPECT_EQ(replayed.exitCode, 0) << replayed.out;
  EXPECT_EQ(dumpsOf(replayed), dumpsOf(original));

  // What a link carries: the fragment of a shared address, in a file as a person pastes it.
  const std::string link = scratch("link.replay", "https://example.org/sidebyside/?from=chat#replay=" + text);
  const ProcessResult fromLink = runSidebyside({"--headless", "--replay", link});
  EXPECT_EQ(fromLink.exitCode, 0) << fromLink.out;
  EXPECT_EQ(dumpsOf(fromLink), dumpsOf(original));

  // A script after the replay goes on from where it ended.
  const ProcessResult then = runSidebyside({"--headless", "--replay", recorded}, "dump tag:Player\n");
  ASSERT_EQ(then.of("dump").size(), 3u);
  EXPECT_EQ(then.of("dump")[2].dump(), original.of("dump")[1].dump());
}

// Continue and Retry inside one recorded session: each level is a line of its own, and the level
// after Continue, replayed alone in a fresh world, prints what it printed in the session.
TEST(Replays, TheLevelAfterContinueReplaysAloneAsItPlayedInTheSession) {
  const std::string session = readFile(kReplays / "session-continue.replay");
  const size_t newline = session.find('\n');
  ASSERT_NE(newline, std::string::npos);
  const std::string second = scratch("level2.replay", session.substr(newline + 1));
  const ProcessResult alone = runSidebyside({"--headless", "--replay", second});
  EXPECT_EQ(alone.exitCode, 0) << alone.out;
  std::vector<std::string> kept;
  std::istringstream lines(readFile(kReplays / "session-continue.dumps"));
  for (std::string line; std::getline(lines, line);) kept.push_back(Json::parse(line).dump());
  ASSERT_EQ(kept.size(), 4u);
  const std::vector<Json> dumps = alone.of("dump");
  ASSERT_EQ(dumps.size(), 3u) << "the level-2 dumps of the session";
  for (size_t i = 0; i < dumps.size(); ++i) EXPECT_EQ(dumps[i].dump(), kept[i + 1]);
  EXPECT_EQ(dumps.front()["scene"], "level2");
  EXPECT_EQ(dumps.front()["progress"]["PlayerLv"], 2) << "the progress the level started with";
}

// What the runner says of a replay it cannot play, and that it plays none of it.
TEST(Replays, ADamagedForeignOrMissingReplayIsRefusedWithAMessage) {
  const std::string good = readFile(kReplays / "level1-wedding.replay");
  Replay foreign;
  std::string why;
  ASSERT_TRUE(decodeReplay(good, foreign, why)) << why;
  foreign.version = "0.0.1";
  foreign.commit = "v0.0.1";
  std::string flipped = good;
  flipped[40] = flipped[40] == 'Q' ? 'R' : 'Q';
  struct Case {
    const char* name;
    std::string path;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"another version", scratch("foreign.replay", encodeReplay(foreign)),
       "recorded by version 0.0.1 (commit v0.0.1), and this is version"},
      {"one character changed", scratch("flipped.replay", flipped), "damaged: its check does not match"},
      {"cut short", scratch("cut.replay", good.substr(0, good.size() / 2)),
       "damaged: its check does not match"},
      {"a script, not a replay", kLevels + "/level1-wedding.txt", "no replay"},
      {"not a replay", scratch("hello.replay", "aGVsbG8gd29ybGQ\n"), "no replay: it does not start as one"},
      {"an empty file", scratch("empty.replay", ""), "holds no replay"},
      {"a second line damaged", scratch("second.replay", good + good.substr(0, 30) + "\n"),
       "line 2: the replay is damaged"},
      {"a folder", kReplays.string(), "is a folder"},
      {"no such file", scratch("x", "") + ".missing", "cannot read the replay"},
      {"an endless device", "/dev/zero", "cannot read the replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = runSidebyside({"--headless", "--replay", c.path});
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_TRUE(r.of("dump").empty() && r.of("scene").empty()) << "nothing of it played: " << r.out;
    const std::vector<Json> errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0].value("text", "").find(c.says), std::string::npos) << errors[0].dump();
  }
  // A replay's own settings are not to be overridden.
  const ProcessResult mixed =
      runSidebyside({"--headless", "--replay", kReplays.string() + "/level1-wedding.replay", "--seed", "4"});
  EXPECT_EQ(mixed.exitCode, 2);
}

}  // namespace
}  // namespace sbs::test
