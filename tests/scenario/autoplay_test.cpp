// The autoplay bot through the runner (`--headless --level 1 --autoplay`, store in memory): it
// plays the first level to one ending line, with no error line, and the same run twice; the
// ending it names is the end scene the track shows; steering to the gifts and the floor button
// earns the wedding at the default frame time, where a straight walk ends in the pit; a script
// after the bot clicks with a finger of its own; and a scene without a couple is an error, not a
// hang.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kScenes = "tag:Terrain/End/Scence1 tag:Terrain/End/Scence2 tag:Terrain/End/Scence3";

std::vector<std::string> autoplay(const std::string& dt) {
  std::vector<std::string> args = {"--headless", "--level", "1", "--autoplay"};
  if (!dt.empty()) args.insert(args.end(), {"--dt", dt});
  return args;
}

// The end scene each ending shows (Scence1 = 0); the pit shows none.
int scenceOf(const std::string& ending) {
  if (ending == "parting") return 0;
  if (ending == "wedding") return 1;
  if (ending == "dance") return 2;
  return -1;
}

TEST(Autoplay, PlaysLevel1ToOneEndingTheSameWayEachRun) {
  // The default frame time, the fixed step itself, and frames of several physics steps each.
  for (const std::string dt : {"", "0.02", "0.05"}) {
    SCOPED_TRACE("dt " + (dt.empty() ? std::string("default") : dt));
    // The script runs after the bot: it shows what the track looks like at the ending line.
    const ProcessResult a = runSidebyside(autoplay(dt), "dump " + kScenes + "\n");
    const ProcessResult b = runSidebyside(autoplay(dt), "dump " + kScenes + "\n");
    ASSERT_EQ(a.exitCode, 0) << a.out;
    EXPECT_TRUE(a.of("error").empty()) << a.out;
    EXPECT_EQ(a.out, b.out);

    const std::vector<Json> endings = a.of("ending");
    ASSERT_EQ(endings.size(), 1u) << a.out;
    const std::string name = endings[0]["name"].get<std::string>();
    const int scence = scenceOf(name);
    ASSERT_TRUE(scence >= 0 || name == "pit") << "unknown ending \"" << name << "\"";

    const std::vector<Json> dumps = a.of("dump");
    ASSERT_EQ(dumps.size(), 1u) << a.out;
    for (int k = 0; k < 3; ++k) {
      const Json& node = dumps[0]["nodes"]["tag:Terrain/End/Scence" + std::to_string(k + 1)];
      EXPECT_EQ(node["active"].get<bool>(), k == scence) << name << ", Scence" << k + 1;
    }
  }
}

TEST(Autoplay, SteeringForGiftsAndTheButtonEarnsTheWedding) {
  const ProcessResult r = runSidebyside(autoplay(""));
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const std::vector<Json> endings = r.of("ending");
  ASSERT_EQ(endings.size(), 1u) << r.out;
  EXPECT_EQ(endings[0]["name"], "wedding") << r.out;
  EXPECT_GE(endings[0]["heart"].get<double>(), 8.0);  // the wedding's share of love
  // The meter is printed as its shortest text at four decimals at most, never as 28.200000000000003.
  const std::size_t at = r.out.find("\"heart\":");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string number = r.out.substr(at + 8, r.out.find_first_of(",}", at) - at - 8);
  const std::size_t point = number.find('.');
  EXPECT_TRUE(point == std::string::npos || number.size() - point - 1 <= 4) << number;
}

TEST(Autoplay, AScriptAfterTheBotClicksContinueWithAFingerOfItsOwn) {
  // The bot held its finger down all run; once it is done, a click must be a press and release
  // of the script's own, or the end page's Continue never hears it.
  const ProcessResult r = runSidebyside(
      autoplay(""), "click \"tag:UIM/Game Interface/ZuanShi/Continue\"\nseconds 1.5\ndump tag:UIM\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_EQ(r.of("ending").size(), 1u) << r.out;
  const std::vector<Json> dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 1u) << r.out;
  EXPECT_EQ(dumps[0]["store"]["Level"], 2) << "Continue raised and stored the level";
  EXPECT_EQ(dumps[0]["progress"]["PlayerLv"], 2);
}

TEST(Autoplay, ASceneWithoutACoupleIsAnError) {
  const ProcessResult r = runSidebyside({"--headless", "--scene", "demo", "--autoplay"});
  EXPECT_EQ(r.exitCode, 1) << r.out;
  ASSERT_EQ(r.of("error").size(), 1u) << r.out;
  EXPECT_NE(r.of("error")[0]["text"].get<std::string>().find("autoplay"), std::string::npos);
  EXPECT_TRUE(r.of("ending").empty());
}

}  // namespace
}  // namespace sbs::test
