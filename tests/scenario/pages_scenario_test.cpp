// The retry page and the level scenes through the headless runner. The pit fixture is the couple
// fixture with the man's contacts and a pit across the track 3 units ahead: walking into it shows
// the retry page 1.5 s later, and a tap on Retry puts the couple back at the start of the same
// level. A level whose scene does not exist falls back on level1 (with level1 missing as well the
// run names both and fails; the unit tests of the fallback cover that with their own assets).
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kPage = "\"tag:UIM/Game Interface\"";
const std::string kRetry = "\"tag:UIM/Game Interface/ZuanShi/Retry\"";
const std::string kContinue = "\"tag:UIM/Game Interface/ZuanShi/Continue\"";
const std::string kHeadline = "\"tag:UIM/Game Interface/Text\"";

// Walks into the pit (the man meets it about 0.5 s after the press), waits for the page, dumps,
// taps Retry and dumps again.
const std::string kPitScript = R"(press
seconds 0.1
release
seconds 1.6
dump "tag:UIM/Game Interface" "tag:UIM/Game Interface/ZuanShi/Retry" "tag:UIM/Game Interface/ZuanShi/Continue" "tag:UIM/Game Interface/Text" tag:Player
seconds 1
dump "tag:UIM/Game Interface" "tag:UIM/Game Interface/ZuanShi/Retry" "tag:UIM/Game Interface/ZuanShi/Continue" "tag:UIM/Game Interface/Text" tag:Player
click "tag:UIM/Game Interface/ZuanShi/Retry"
dump "tag:UIM/Game Interface" tag:Player
)";

TEST(RetryPage, APitShowsTheRetryPageAndRetryRestartsTheLevelInPlace) {
  const std::string store = tempDir() + "/store.json";
  std::ofstream(store) << R"({"Level": 4})";
  const ProcessResult r = runSidebyside(
      {"--headless", "--scene-file", SBS_FIXTURES_DIR "/pit.json", "--store", store, "--dt", "0.02"},
      kPitScript);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 3u) << r.out;
  ASSERT_EQ(r.of("haptic").size(), 1u) << "the man met the pit once";

  const Json& early = dumps[0]["nodes"];
  EXPECT_FALSE(early[kPage.substr(1, kPage.size() - 2)]["active"].get<bool>()) << "not before 1.5 s";

  const Json& shown = dumps[1]["nodes"];
  auto at = [](const Json& nodes, const std::string& quoted) -> const Json& {
    return nodes[quoted.substr(1, quoted.size() - 2)];
  };
  EXPECT_TRUE(at(shown, kPage)["active"].get<bool>());
  EXPECT_TRUE(at(shown, kRetry)["activeInHierarchy"].get<bool>());
  EXPECT_FALSE(at(shown, kContinue)["active"].get<bool>());
  EXPECT_EQ(at(shown, kHeadline)["components"]["Text"]["text"], "TRY AGAIN");
  EXPECT_FALSE(shown["tag:Player"]["components"]["PlayerControl"]["canControl"].get<bool>());

  const Json& after = dumps[2];
  EXPECT_FALSE(at(after["nodes"], kPage)["active"].get<bool>());
  const Json& couple = after["nodes"]["tag:Player"];
  EXPECT_EQ(couple["localPosition"], Json::array({0, 0, 0}));
  EXPECT_TRUE(couple["components"]["PlayerControl"]["canControl"].get<bool>());
  EXPECT_EQ(after["scene"], "pit") << "nothing was loaded";
  EXPECT_EQ(after["progress"]["PlayerLv"], 4);
  EXPECT_EQ(after["progress"]["PlayerCoin"], 0);
  EXPECT_EQ(after["store"]["Level"], 4);
}

// The page's own level label reads "Level 1" in the scene file whatever the level: the retry page
// must write the level being retried over it. The stored level has no scene yet, so level1 opens in
// its place (its pit is what the couple falls into), while the level played stays the stored one.
TEST(RetryPage, ShowsTheLevelBeingRetriedWhateverSceneIsPlayed) {
  for (const int level : {3, 7}) {
    SCOPED_TRACE("stored level " + std::to_string(level));
    const std::string store = tempDir() + "/store.json";
    std::ofstream(store) << R"({"Level": )" << level << "}";
    std::string script =
        "press\nseconds 0.1\nrelease\nseconds 30\ndump \"tag:UIM/Game Interface/LevelText\" ";
    script += kHeadline;
    script += " ";
    script += kRetry;
    // Level 1's course played on a store that has reached another level: the label must follow
    // the store, not the scene file.
    const ProcessResult r =
        runSidebyside({"--headless", "--level", "1", "--store", store, "--dt", "0.02"}, script + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto dumps = r.of("dump");
    ASSERT_EQ(dumps.size(), 1u) << r.out;
    ASSERT_EQ(dumps[0]["scene"], "level1");
    const Json& nodes = dumps[0]["nodes"];
    ASSERT_EQ(nodes["tag:UIM/Game Interface/Text"]["components"]["Text"]["text"], "TRY AGAIN")
        << "the walk ends in the pit";
    EXPECT_TRUE(nodes["tag:UIM/Game Interface/ZuanShi/Retry"]["activeInHierarchy"].get<bool>());
    EXPECT_EQ(nodes["tag:UIM/Game Interface/LevelText"]["components"]["Text"]["text"],
              "Level " + std::to_string(level));
  }
}

// The frame drawn right after Continue's level change is the new scene as it starts: its labels
// written and its glow put out, not the scene file's "Level 1", "0" and lit glow. The runner's dump
// comes after the frame, where the window and the screenshot draw, so the first dump after the
// second scene line is that picture.
TEST(LevelChange, TheFirstFrameOfTheNextLevelShowsItsStartedOverlay) {
  const std::string hud =
      "\"tag:UIM/GemaWate/Level/LevelText\" tag:UIM/GemaWate/ZuanShi/NumText "
      "tag:UIM/Slider/Love_Fill/CardglowType \"tag:UIM/Game Interface\"";
  std::string script = "click " + kContinue + "\n";
  for (int i = 0; i < 80; ++i) script += "frames 1\ndump " + hud + "\n";  // the change comes 1 s later
  const ProcessResult r = runSidebyside({"--headless", "--level", "1", "--autoplay"}, script);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(r.of("scene").size(), 2u) << "level1, then level1 again in place of level2: " << r.out;

  int scenes = 0;
  const Json* before = nullptr;
  const Json* after = nullptr;
  for (const Json& l : r.lines) {
    const std::string event = l.value("event", "");
    if (event == "scene") ++scenes;
    if (event != "dump") continue;
    if (scenes < 2) before = &l;
    if (scenes == 2 && !after) after = &l;
  }
  ASSERT_NE(before, nullptr) << r.out;
  ASSERT_NE(after, nullptr) << r.out;
  ASSERT_EQ((*after)["frame"].get<int>(), (*before)["frame"].get<int>() + 1) << "the frame of the swap";

  const Json& nodes = (*after)["nodes"];
  auto text = [&nodes](const std::string& sel) { return nodes[sel]["components"]["Text"]["text"]; };
  EXPECT_EQ((*after)["progress"]["PlayerLv"], 2);
  EXPECT_EQ(text("tag:UIM/GemaWate/Level/LevelText"), "Level 2");
  EXPECT_EQ(text("tag:UIM/GemaWate/ZuanShi/NumText"),
            std::to_string((*after)["progress"]["PlayerCoin"].get<int>()));
  EXPECT_FALSE(nodes["tag:UIM/Slider/Love_Fill/CardglowType"]["active"].get<bool>());
  EXPECT_FALSE(nodes["tag:UIM/Game Interface"]["active"].get<bool>());
}

bool mentions(const Json& line, const std::string& what) {
  return line.value("text", "").find(what) != std::string::npos;
}

// All five level scenes ship: the cycle opens each of them, and a scene named outside it is logged
// and level1 opens instead. (A missing level1 as well is one error naming both; the unit tests of
// the fallback cover that with their own assets folders.)
TEST(LevelFallback, LevelsFollowTheCycleAndAMissingLevelSceneOpensLevel1) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string storeText;
    std::string opens;    // the scene that opens
    std::string missing;  // the scene the log names as missing; empty: none is
  };
  // --level N follows the game's cycle of five scenes, as Continue and the stored level do; all
  // five ship, so only a level scene named outside the cycle is missing.
  for (const Case& c :
       {Case{"--level 3", {"--headless", "--level", "3"}, "", "level3", ""},
        Case{"--level 8 is level3", {"--headless", "--level", "8"}, "", "level3", ""},
        Case{"--level 5", {"--headless", "--level", "5"}, "", "level5", ""},
        Case{"--level 6 is level1", {"--headless", "--level", "6"}, "", "level1", ""},
        Case{"stored level 9 opens level4", {"--headless"}, R"({"Level": 9})", "level4", ""},
        Case{"--scene level6 falls back", {"--headless", "--scene", "level6"}, "", "level1", "\"level6\""}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    if (!c.storeText.empty()) {
      const std::string store = tempDir() + "/store.json";
      std::ofstream(store) << c.storeText;
      args.insert(args.end(), {"--store", store});
    }
    const ProcessResult r = runSidebyside(args, "frames 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(r.of("error").empty()) << r.out;
    bool named = false, fellBack = false;
    for (const auto& l : r.of("log")) {
      named = named || (!c.missing.empty() && mentions(l, c.missing));
      fellBack = fellBack || mentions(l, "loading level1 instead");
    }
    EXPECT_EQ(named, !c.missing.empty()) << "the missing scene is named in a log line: " << r.out;
    EXPECT_EQ(fellBack, !c.missing.empty()) << r.out;
    const auto scenes = r.of("scene");
    ASSERT_EQ(scenes.size(), 1u) << r.out;
    EXPECT_EQ(scenes[0]["name"], c.opens);
  }
}

}  // namespace
}  // namespace sbs::test
