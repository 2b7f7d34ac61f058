// The scripts behind docs/screenshots: each must still show what its picture is named for, so the
// pictures in docs/how-to-play.md stay true when a level changes. A script is played as
// tools/screenshots.sh plays it: levelN-KIND.txt on level N (KIND.txt on level 1), with a store
// holding {"Level": N} and the runner options of its "# screenshot:" line, headless, with a dump
// appended. Its KIND (start, together, gauge, edge, wedding, dance, parting, end-page, retry, or one
// of the effects: heart-flight, gauge-beat, flourish, pool-splash, pit-dust, confetti, hud-intro,
// retry-fade, continue-fade, arrival) says what the last frame must show, a "-WxH" after it the
// screen it is drawn on (its --size), and every picture has its script and every script its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// Both folder paths end in a slash, so file names are appended to them as they are.
const std::string kPictures = SBS_ASSETS_DIR "/../docs/screenshots/";
const std::string kScripts = kPictures + "scripts/";
// Appended straight after a script's own text, so a script has to end in a newline or its last
// command would run into this one. Selectors with a space in a node name are quoted. play() looks
// each node up by the same selector without the quotes, so a node it is to read must be listed
// here first.
const std::string kDump =
    "dump tag:Player \"tag:UIM/Game Interface\" \"tag:UIM/Game Interface/Text\" tag:Terrain/End/Scence1 "
    "tag:Terrain/End/Scence2 tag:Terrain/End/Scence3 tag:UIM/GemaWate/Level/LevelText tag:Player/Man "
    "tag:Player/Woman tag:UIM/HeartFlight tag:UIM/HudIntro tag:UIM/Fade tag:Player/Flourish "
    "tag:Player/PitDust tag:Player/PoolSplash tag:Player/CameraShake tag:Player/Confetti\n";

// A script's file name taken apart: "level3-edge-1080x1920" gives level 3, kind "edge" and size
// "1080x1920", while plain "start" gives level 1, kind "start" and no size.
struct Script {
  std::string name;  // the file name without .txt
  int level = 1;
  std::string kind;
  std::string size;  // WIDTHxHEIGHT when the name ends in it
};

Script scriptNamed(const std::string& name) {
  // The whole name is the kind until a level prefix or a size suffix is found to cut off.
  Script s{name, 1, name, ""};
  std::smatch m;
  if (std::regex_match(name, m, std::regex("level([0-9]+)-(.+)"))) {
    s.level = std::stoi(m[1]);
    s.kind = m[2];
  }
  // The match keeps iterators into the string it was run on. Matching a copy lets s.kind be
  // overwritten below while m[2] is still to be read.
  const std::string kind = s.kind;
  if (std::regex_match(kind, m, std::regex("(.+)-([0-9]+x[0-9]+)"))) {
    s.kind = m[1];
    s.size = m[2];
  }
  return s;
}

// A script without a level prefix plays on level 1 and its picture says so: "start" draws
// level1-start.png, "level2-start" draws level2-start.png.
std::string pictureOf(const Script& s) {
  return s.name.rfind("level", 0) == 0 ? s.name + ".png" : "level1-" + s.name + ".png";
}

// The options of the "# screenshot:" line that tools/screenshots.sh takes.
std::vector<std::string> screenshotOptions(const std::string& text) {
  std::vector<std::string> out;
  std::smatch m;
  // Only the first such line counts, and it must begin a line of the script. Group 1 is the line
  // start, so the options are in group 2. A script without the line gets an empty list.
  if (!std::regex_search(text, m, std::regex("(^|\n)# screenshot:([^\n]*)"))) return out;
  // The regex iterator below points into this string and at the regex, so both are named locals
  // that outlive the loop.
  const std::string line = m[2];
  const std::regex option("(--dt|--seed|--size) ([^ ]+)");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it) {
    // Flag and value go in as two entries, "--size 1080x1920" as "--size", "1080x1920". The list
    // therefore always has an even length, which play() counts on when it steps through it in
    // twos.
    out.push_back((*it)[1]);
    out.push_back((*it)[2]);
  }
  return out;
}

// What the dump says of the last frame, reduced to what the kinds are checked for. The defaults
// are what a test sees when the run gave no usable dump.
struct Shown {
  std::vector<std::string> options;  // of its "# screenshot:" line
  bool walking = false, together = false, raised = false, pageShown = false;
  bool atEdge = false;           // the man at an edge of the lane
  bool coupleInPicture = false;  // both wholly inside the picture
  std::string headline, label;
  // Stays -1 while none of the three is active.
  int scence = -1;  // the end scene shown, Scence1 = 0
  std::string scene;
  bool atStart = false;
  // What the effects are doing.
  bool flying = false, beating = false, intro = false, spreading = false, shaking = false, raining = false;
  int bursts = 0, puffs = 0;
  std::string fade;
};

// Runs one script in its own process and reads the single dump at its end. Failures of the run are
// recorded here with EXPECT, since ASSERT cannot be used in a function that returns a value; the
// caller still gets a Shown.
Shown play(const Script& script) {
  std::ifstream file(kScripts + script.name + ".txt");
  EXPECT_TRUE(file) << kScripts + script.name + ".txt";
  std::stringstream text;
  text << file.rdbuf();
  const std::string store = tempDir() + "/store.json";
  std::ofstream(store) << "{\"Level\": " << script.level << "}\n";
  std::vector<std::string> args = {"--headless", "--level", std::to_string(script.level), "--store", store};
  const std::vector<std::string> options = screenshotOptions(text.str());
  args.insert(args.end(), options.begin(), options.end());
  const ProcessResult r = runSidebyside(args, text.str() + kDump);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  Shown s;
  s.options = options;
  const std::vector<Json> dumps = r.of("dump");
  // Exactly one dump is expected, the appended one, so a script must not dump for itself.
  // Returning here keeps dumps[0] from being read when there is none.
  if (dumps.size() != 1) {
    ADD_FAILURE() << script.name << ": no dump\n" << r.out;
    return s;
  }
  const Json& n = dumps[0]["nodes"];
  const Json& pc = n["tag:Player"]["components"]["PlayerControl"];
  // Speed alone is not enough: the couple must also have moved more than 0.5 along z from the
  // origin.
  s.walking = pc["MoveSpeed"].get<double>() > 0.0 && n["tag:Player"]["position"][2].get<double>() > 0.5;
  s.together = pc["togethered"].get<bool>();
  s.raised = n["tag:Player"]["position"][1].get<double>() > 0.1;
  s.pageShown = n["tag:UIM/Game Interface"]["active"].get<bool>();
  s.headline = n["tag:UIM/Game Interface/Text"]["components"]["Text"]["text"].get<std::string>();
  s.label = n["tag:UIM/GemaWate/Level/LevelText"]["components"]["Text"]["text"].get<std::string>();
  for (int k = 0; k < 3; ++k)
    if (n["tag:Terrain/End/Scence" + std::to_string(k + 1)]["active"].get<bool>()) s.scence = k;
  // The lane's edges are at x = -2 and x = 2. The inner abs folds both sides into one, so -1.99999
  // is 0.00001 off and passes the 0.0001 tolerance.
  s.atEdge = std::abs(std::abs(n["tag:Player/Man"]["position"][0].get<double>()) - 2.0) < 1e-4;
  // The picture's size unless the script's options give a --size, which replaces both numbers:
  // "1080x1920" reads as 1080 and 1920.
  double width = 540, height = 960;
  for (size_t i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == "--size") std::sscanf(options[i + 1].c_str(), "%lfx%lf", &width, &height);
  // Starts true and can only be cleared: one of the two sticking out on any side is enough. A
  // rectangle that just touches the border still counts as inside.
  s.coupleInPicture = true;
  for (const char* who : {"tag:Player/Man", "tag:Player/Woman"}) {
    const Json& rect = n[who]["screenRect"];
    const double x = rect["x"].get<double>(), y = rect["y"].get<double>();
    s.coupleInPicture = s.coupleInPicture && x >= 0 && y >= 0 && x + rect["width"].get<double>() <= width &&
                        y + rect["height"].get<double>() <= height;
  }
  s.scene = dumps[0]["scene"].get<std::string>();
  // An exact comparison with no tolerance, on the local position: the couple must have been put
  // back, not merely be close.
  s.atStart = n["tag:Player"]["localPosition"] == Json::array({0, 0, 0});
  // Returns a reference into the dump, so n has to outlive its use. The node and component must
  // exist, as a const lookup does not add a missing key.
  const auto effect = [&n](const char* node, const char* type) -> const Json& {
    return n[node]["components"][type];
  };
  s.flying = effect("tag:UIM/HeartFlight", "HeartFlight")["flying"].get<bool>();
  s.beating = effect("tag:UIM/HeartFlight", "HeartFlight")["beating"].get<bool>();
  s.intro = effect("tag:UIM/HudIntro", "HudIntro")["playing"].get<bool>();
  s.fade = effect("tag:UIM/Fade", "ScreenFade")["phase"].get<std::string>();
  s.bursts = effect("tag:Player/Flourish", "StageFlourish")["bursts"].get<int>();
  s.puffs = effect("tag:Player/PitDust", "PitDust")["puffs"].get<int>();
  s.spreading = effect("tag:Player/PoolSplash", "PoolSplash")["spreading"].get<bool>();
  s.shaking = effect("tag:Player/CameraShake", "CameraShake")["shaking"].get<bool>();
  s.raining = effect("tag:Player/Confetti", "WeddingConfetti")["raining"].get<bool>();
  return s;
}

// File names without their extension, from this folder only and not its subfolders. Sorted because
// a directory is listed in no particular order, and the tests should be.
std::vector<std::string> namesIn(const std::string& dir, const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The parameter is a script's file name without .txt.
class ScreenshotScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenshotScript, ShowsWhatItsPictureIsNamedFor) {
  const Script script = scriptNamed(GetParam());
  const Shown shown = play(script);
  const std::string& kind = script.kind;
  if (!script.size.empty()) {
    // The options hold flag and value side by side, so the value is the entry after the flag. The
    // size in the name is only a label; this check ties it to the size actually drawn.
    const auto at = std::find(shown.options.begin(), shown.options.end(), "--size");
    EXPECT_TRUE(at != shown.options.end() && at + 1 != shown.options.end() && at[1] == script.size)
        << script.name << ": its \"# screenshot:\" line must give --size " << script.size;
  }
  // The arrival is the next level's first moments.
  const int level = kind == "arrival" ? script.level + 1 : script.level;
  // Checked for every kind, so a script that ends on the wrong level fails whatever else it shows.
  // An arrival script of level 2 must read "Level 3".
  EXPECT_EQ(shown.label, "Level " + std::to_string(level)) << "the label on the picture";
  if (kind == "start") {
    EXPECT_FALSE(shown.walking) << "before the first touch";
    EXPECT_FALSE(shown.pageShown);
  } else if (kind == "together") {
    EXPECT_TRUE(shown.walking);
    EXPECT_TRUE(shown.together) << "hand in hand";
  } else if (kind == "gauge") {
    EXPECT_TRUE(shown.raised) << "on the first flight";
  } else if (kind == "edge") {
    EXPECT_TRUE(shown.walking);
    EXPECT_TRUE(shown.atEdge) << "the man at an edge of the lane";
    EXPECT_TRUE(shown.coupleInPicture) << "the whole width of the course in the picture";
  } else if (kind == "wedding" || kind == "dance" || kind == "parting") {
    // Indexes as in Shown::scence: parting is Scence1, wedding Scence2, dance Scence3.
    const int scence = kind == "parting" ? 0 : kind == "wedding" ? 1 : 2;
    EXPECT_EQ(shown.scence, scence) << "the end scene shown";
    EXPECT_FALSE(shown.pageShown) << "the scene, before the end page covers it";
  } else if (kind == "end-page") {
    EXPECT_TRUE(shown.pageShown);
    EXPECT_EQ(shown.headline, "Sweet Love");
  } else if (kind == "retry") {
    EXPECT_TRUE(shown.pageShown);
    EXPECT_EQ(shown.headline, "TRY AGAIN");
    // The headline alone would not show that no end scene was left switched on behind the page.
    EXPECT_EQ(shown.scence, -1);
  } else if (kind == "heart-flight") {
    EXPECT_TRUE(shown.flying) << "a heart on its way to the gauge";
  } else if (kind == "gauge-beat") {
    EXPECT_TRUE(shown.beating) << "the gauge swelling";
  } else if (kind == "flourish") {
    EXPECT_GE(shown.bursts, 1) << "the outfits' burst";
  } else if (kind == "pool-splash") {
    EXPECT_TRUE(shown.spreading) << "the ring on the water";
  } else if (kind == "pit-dust") {
    // Exactly one puff, where the flourish above accepts one burst or more.
    EXPECT_EQ(shown.puffs, 1) << "the dust of the fall";
    EXPECT_TRUE(shown.shaking) << "the view shaking";
  } else if (kind == "confetti") {
    EXPECT_TRUE(shown.raining);
    EXPECT_EQ(shown.scence, 1) << "over the wedding";
    EXPECT_FALSE(shown.pageShown);
  } else if (kind == "hud-intro") {
    EXPECT_TRUE(shown.intro) << "the interface popping in";
  } else if (kind == "retry-fade") {
    // The fade's two halves are told apart by phase: here the cover is lifting, while
    // continue-fade must be caught as it comes down.
    EXPECT_EQ(shown.fade, "clearing");
    EXPECT_TRUE(shown.atStart) << "the couple back at the start under the cover";
  } else if (kind == "continue-fade") {
    EXPECT_EQ(shown.fade, "dimming");
    EXPECT_TRUE(shown.pageShown);
  } else if (kind == "arrival") {
    EXPECT_EQ(shown.scene, "level" + std::to_string(level));
    EXPECT_EQ(shown.fade, "clearing");
    EXPECT_TRUE(shown.intro);
  } else {
    ADD_FAILURE() << script.name << ": name a script for what it shows: [levelN-]KIND[-WxH], KIND one of "
                  << "start, together, gauge, edge, wedding, dance, parting, end-page, retry";
    ADD_FAILURE()
        << script.name << ": name a script for what it shows: [levelN-]KIND, KIND one of start, "
        << "together, gauge, wedding, dance, parting, end-page, retry, heart-flight, gauge-beat, "
        << "flourish, pool-splash, pit-dust, confetti, hud-intro, retry-fade, continue-fade, arrival";
  }
}

// The folder is read when the tests are registered, so adding a script file adds a test with no
// change here.
INSTANTIATE_TEST_SUITE_P(Docs, ScreenshotScript, ::testing::ValuesIn(namesIn(kScripts, ".txt")),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string id = param.param;
                           // Test names may hold only letters, digits and underscores:
                           // "level2-end-page" becomes level2_end_page. Script names that differ
                           // only in punctuation would clash. The cast is needed because isalnum
                           // is undefined for negative char values.
                           for (char& c : id)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return id;
                         });

TEST(ScreenshotScripts, EveryPictureHasItsScriptAndEveryScriptItsPicture) {
  const std::vector<std::string> pictures = namesIn(kPictures, ".png");
  std::vector<std::string> drawn;
  for (const std::string& name : namesIn(kScripts, ".txt")) {
    // Dropped back to a bare name to compare with namesIn(), which strips the extension: script
    // "start" becomes "level1-start".
    const std::string picture = fs::path(pictureOf(scriptNamed(name))).stem().string();
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), picture), pictures.end())
        << name << ".txt draws " << picture << ".png, which is not in docs/screenshots";
    // Kept for the second loop, which checks the other direction: a picture that no script draws.
    drawn.push_back(picture);
  }
  // web-*.png are the browser's own pictures (its install prompt, the installed app), which
  // tools/app-screenshots.sh takes in chromium, not the game's screenshot command.
  for (const std::string& picture : pictures) {
    if (picture.rfind("web-", 0) == 0) continue;
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), picture), drawn.end())
        << picture << ".png has no script in docs/screenshots/scripts";
  }
}

}  // namespace
}  // namespace sbs::test
