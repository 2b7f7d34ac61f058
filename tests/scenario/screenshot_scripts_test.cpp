// The scripts behind docs/screenshots (tools/screenshots.sh plays each on level 1 at 0.02 s frames
// and draws its last frame): each must still show what its picture is named for, so the pictures
// in docs/how-to-play.md stay true when the level changes. Run headless, with a dump appended.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kScripts = SBS_ASSETS_DIR "/../docs/screenshots/scripts/";
const std::string kDump =
    "dump tag:Player \"tag:UIM/Game Interface\" \"tag:UIM/Game Interface/Text\" tag:Terrain/End/Scence1 "
    "tag:Terrain/End/Scence2 tag:Terrain/End/Scence3\n";

struct Shown {
  bool walking = false, together = false, raised = false, pageShown = false;
  std::string headline;
  int scence = -1;  // the end scene shown, Scence1 = 0
};

Shown play(const std::string& name) {
  std::ifstream file(kScripts + name + ".txt");
  EXPECT_TRUE(file) << kScripts + name + ".txt";
  std::stringstream text;
  text << file.rdbuf();
  const ProcessResult r =
      runSidebyside({"--headless", "--level", "1", "--dt", "0.02", "--store", tempDir() + "/store.json"},
                    text.str() + kDump);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  Shown s;
  const std::vector<Json> dumps = r.of("dump");
  if (dumps.size() != 1) {
    ADD_FAILURE() << name << ": no dump\n" << r.out;
    return s;
  }
  const Json& n = dumps[0]["nodes"];
  const Json& pc = n["tag:Player"]["components"]["PlayerControl"];
  s.walking = pc["MoveSpeed"].get<double>() > 0.0 && n["tag:Player"]["position"][2].get<double>() > 0.5;
  s.together = pc["togethered"].get<bool>();
  s.raised = n["tag:Player"]["position"][1].get<double>() > 0.1;
  s.pageShown = n["tag:UIM/Game Interface"]["active"].get<bool>();
  s.headline = n["tag:UIM/Game Interface/Text"]["components"]["Text"]["text"].get<std::string>();
  for (int k = 0; k < 3; ++k)
    if (n["tag:Terrain/End/Scence" + std::to_string(k + 1)]["active"].get<bool>()) s.scence = k;
  return s;
}

TEST(ScreenshotScripts, EachShowsWhatItsPictureIsNamedFor) {
  const Shown start = play("start");
  EXPECT_FALSE(start.walking) << "start: before the first touch";
  EXPECT_FALSE(start.pageShown);

  const Shown together = play("together");
  EXPECT_TRUE(together.walking);
  EXPECT_TRUE(together.together) << "together: hand in hand";

  EXPECT_TRUE(play("gauge").raised) << "gauge: on the first flight";

  struct Ending {
    const char* script;
    int scence;
  } endings[] = {{"wedding", 1}, {"dance", 2}, {"parting", 0}};
  for (const Ending& e : endings) EXPECT_EQ(play(e.script).scence, e.scence) << e.script;

  const Shown endPage = play("end-page");
  EXPECT_TRUE(endPage.pageShown);
  EXPECT_EQ(endPage.headline, "Sweet Love");

  const Shown retry = play("retry");
  EXPECT_TRUE(retry.pageShown);
  EXPECT_EQ(retry.headline, "TRY AGAIN");
  EXPECT_EQ(retry.scence, -1);
}

}  // namespace
}  // namespace sbs::test
