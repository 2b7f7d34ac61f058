// The cosmetic effects through the headless runner, on level 1's kept scripts: each shows at the
// event it belongs to (the dumps show its node at work), none shows under --reduced-motion, and
// the game plays the same with and without them. The scripts run with a dump after every frame of
// the effects' nodes, the couple and the page's headline.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "couple/love_meter.h"
#include "support/run_process.h"

namespace sbs::test {
namespace {

const std::string kDump =
    "dump tag:Player tag:UIM/HeartFlight tag:UIM/HudIntro tag:UIM/Fade tag:UIM/Fade/Cover "
    "tag:Player/Flourish "
    "tag:Player/PitDust tag:Player/PoolSplash tag:Player/CameraShake tag:Player/Confetti "
    "\"tag:UIM/Game Interface/Text\"\n";

// The kept script with a dump after every frame it runs (a `seconds` wait is dumped once, at its
// end), then `tail` the same way.
std::string traced(const std::string& keptScript, const std::string& tail) {
  std::ifstream in(std::string(SBS_FIXTURES_DIR "/../levels/") + keptScript);
  std::stringstream text;
  text << in.rdbuf() << "\n" << tail;
  std::string out;
  std::string line;
  while (std::getline(text, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command == "dump") continue;
    if (command == "frames") {
      int n = 0;
      words >> n;
      for (int i = 0; i < n; ++i) out += "frames 1\n" + kDump;
    } else {
      out += line + "\n" + kDump;
    }
  }
  return out;
}

// One dump, read down to what the tests look at.
struct Shot {
  int frame = 0;
  std::string scene;
  float heart = 0;
  Json couple;  // the whole dump of the couple's node
  std::string headline;
  bool flying = false, beating = false, intro = false;
  float cover = 0;
  std::string phase;
  bool coverShown = false;
  int bursts = 0, puffs = 0;
  bool spreading = false, tinting = false, shaking = false, raining = false;
};

std::vector<Shot> shotsOf(const ProcessResult& r) {
  std::vector<Shot> shots;
  for (const Json& d : r.of("dump")) {
    const Json& n = d["nodes"];
    Shot s;
    s.frame = d["frame"].get<int>();
    s.scene = d["scene"].get<std::string>();
    s.couple = n["tag:Player"];
    // Where the couple is drawn is not the rules' business: the shake moves the view, the dust
    // and the bursts widen what is drawn under the couple.
    s.couple.erase("screenRect");
    s.heart = n["tag:Player"]["components"]["PlayerControl"]["Heart"].get<float>();
    s.headline = n["tag:UIM/Game Interface/Text"]["components"]["Text"]["text"].get<std::string>();
    s.flying = n["tag:UIM/HeartFlight"]["components"]["HeartFlight"]["flying"].get<bool>();
    s.beating = n["tag:UIM/HeartFlight"]["components"]["HeartFlight"]["beating"].get<bool>();
    s.intro = n["tag:UIM/HudIntro"]["components"]["HudIntro"]["playing"].get<bool>();
    s.cover = n["tag:UIM/Fade"]["components"]["ScreenFade"]["cover"].get<float>();
    s.phase = n["tag:UIM/Fade"]["components"]["ScreenFade"]["phase"].get<std::string>();
    s.coverShown = n["tag:UIM/Fade/Cover"]["activeInHierarchy"].get<bool>();
    s.bursts = n["tag:Player/Flourish"]["components"]["StageFlourish"]["bursts"].get<int>();
    s.puffs = n["tag:Player/PitDust"]["components"]["PitDust"]["puffs"].get<int>();
    s.spreading = n["tag:Player/PoolSplash"]["components"]["PoolSplash"]["spreading"].get<bool>();
    s.tinting = n["tag:Player/PoolSplash"]["components"]["PoolSplash"]["tinting"].get<bool>();
    s.shaking = n["tag:Player/CameraShake"]["components"]["CameraShake"]["shaking"].get<bool>();
    s.raining = n["tag:Player/Confetti"]["components"]["WeddingConfetti"]["raining"].get<bool>();
    shots.push_back(std::move(s));
  }
  return shots;
}

struct Played {
  ProcessResult result;
  std::vector<Shot> shots;
};

Played play(const std::string& keptScript, const std::string& tail, bool reducedMotion) {
  std::vector<std::string> args{"--headless", "--level", "1"};
  if (reducedMotion) args.push_back("--reduced-motion");
  Played run{runSidebyside(args, traced(keptScript, tail)), {}};
  run.shots = shotsOf(run.result);
  return run;
}

const std::string kContinueTail = "click \"tag:UIM/Game Interface/ZuanShi/Continue\"\nframes 120\n";
const std::string kRetryTail = "click \"tag:UIM/Game Interface/ZuanShi/Retry\"\nframes 40\n";
constexpr int kFlightFrames = 34;  // HeartFlight::kFlightSeconds at 60 frames a second, and one

TEST(Juice, TheWeddingShowsItsEffectsEachAtItsEvent) {
  const Played run = play("level1-wedding.txt", kContinueTail, false);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.out.substr(0, 2000);
  const auto& s = run.shots;
  ASSERT_GT(s.size(), 2000u);

  // The interface pops in at the start and has settled within a second.
  EXPECT_TRUE(s[1].intro);
  int lastRise = -1000;
  int rises = 0;
  int stageChanges = 0;
  size_t gate = 0;
  size_t click = 0;
  for (size_t i = 1; i < s.size() && s[i].scene == "level1"; ++i) {
    const Shot& was = s[i - 1];
    const Shot& now = s[i];
    if (now.frame >= 60) {
      EXPECT_FALSE(now.intro) << "frame " << now.frame;
    }
    // A right gift raises the meter: a heart leaves for the gauge that frame, and flies no longer
    // than its flight, then the gauge beats.
    if (now.heart > was.heart) {
      ++rises;
      lastRise = now.frame;
      EXPECT_TRUE(now.flying) << "frame " << now.frame;
    }
    if (now.flying) {
      EXPECT_LE(now.frame - lastRise, kFlightFrames) << "frame " << now.frame;
    }
    if (was.flying && !now.flying && !(now.heart > was.heart)) {
      EXPECT_TRUE(now.beating) << "frame " << now.frame;
    }
    // A new stage's outfits burst once.
    if (loveStageOf(now.heart) != loveStageOf(was.heart)) ++stageChanges;
    EXPECT_EQ(now.bursts, stageChanges) << "frame " << now.frame;
    // The confetti starts with the wedding, at the gate.
    if (!gate && now.headline == "Sweet Love" && was.headline != "Sweet Love") gate = i;
    EXPECT_EQ(now.raining, gate != 0) << "frame " << now.frame;
    if (!click && now.phase != "idle") click = i;
    EXPECT_EQ(now.puffs, 0);
    EXPECT_FALSE(now.spreading || now.shaking);
  }
  EXPECT_GE(rises, 10);
  EXPECT_EQ(stageChanges, 2) << "strangers to friends to lovers";
  ASSERT_NE(gate, 0u);
  ASSERT_NE(click, 0u);

  // Continue: the screen dims over the second before the next level and that level opens under
  // the cover, which clears; its interface pops in again.
  size_t next = click;
  while (next < s.size() && s[next].scene == "level1") ++next;
  ASSERT_LT(next, s.size()) << "the level changed";
  EXPECT_EQ(s[click].phase, "waiting");
  EXPECT_GT(s[next - 1].cover, 0.9f) << "covered when the scene goes";
  EXPECT_TRUE(s[next - 1].coverShown);
  EXPECT_EQ(s[next].scene, "level2");
  EXPECT_EQ(s[next].cover, 1.0f);
  EXPECT_EQ(s[next].phase, "clearing");
  EXPECT_TRUE(s[next].intro);
  EXPECT_EQ(s.back().phase, "idle");
  EXPECT_FALSE(s.back().coverShown);
}

TEST(Juice, ThePitRunSplashesInPoolsShakesAtTheFallAndFadesAtRetry) {
  const Played run = play("level1-pit.txt", kRetryTail, false);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.out.substr(0, 2000);
  const auto& s = run.shots;
  int splashes = 0;
  size_t fall = 0;
  size_t retry = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    const Shot& was = s[i - 1];
    const Shot& now = s[i];
    // A splash starts only as a pool takes its first love (the entry), never on its own.
    if (now.spreading && !was.spreading) {
      ++splashes;
      EXPECT_LT(now.heart, was.heart) << "frame " << now.frame;
      EXPECT_TRUE(now.tinting);
    }
    if (!fall && now.puffs == 1) {
      fall = i;
      EXPECT_TRUE(now.shaking) << "the shake starts with the dust";
    }
    if (!fall) {
      EXPECT_FALSE(now.shaking);
    }
    if (fall && now.frame - s[fall].frame > 30) {
      EXPECT_FALSE(now.shaking) << "a short shake";
    }
    if (!retry && now.phase != "idle") retry = i;
  }
  EXPECT_EQ(splashes, 3) << "level 1's pit route crosses three pools";
  ASSERT_NE(fall, 0u);
  EXPECT_EQ(s.back().puffs, 1);
  // Retry: the couple is back at the start in the very frame the cover is full, which then clears.
  ASSERT_NE(retry, 0u);
  EXPECT_EQ(s[retry].cover, 1.0f);
  EXPECT_TRUE(s[retry].coverShown);
  EXPECT_EQ(s[retry].phase, "clearing");
  EXPECT_EQ(s[retry].couple["localPosition"], Json::array({0, 0, 0}));
  EXPECT_NE(s[retry - 1].couple["localPosition"], Json::array({0, 0, 0}));
  EXPECT_EQ(s.back().phase, "idle");
  EXPECT_FALSE(s.back().coverShown);
}

TEST(Juice, ReducedMotionLeavesEveryEffectOutAndPlaysTheSame) {
  for (const auto& [script, tail] :
       {std::pair{"level1-wedding.txt", kContinueTail}, std::pair{"level1-pit.txt", kRetryTail}}) {
    SCOPED_TRACE(script);
    const Played moving = play(script, tail, false);
    const Played still = play(script, tail, true);
    ASSERT_EQ(still.result.exitCode, 0);
    ASSERT_EQ(still.shots.size(), moving.shots.size());
    for (size_t i = 0; i < still.shots.size(); ++i) {
      const Shot& s = still.shots[i];
      ASSERT_FALSE(s.flying || s.beating || s.intro || s.coverShown || s.spreading || s.tinting ||
                   s.shaking || s.raining)
          << "frame " << s.frame;
      ASSERT_EQ(s.phase, "idle") << "frame " << s.frame;
      ASSERT_EQ(s.bursts + s.puffs, 0) << "frame " << s.frame;
      // The effects are cosmetic: the couple, the meter and the page are the same frame by frame.
      ASSERT_EQ(s.couple, moving.shots[i].couple) << "frame " << s.frame;
      ASSERT_EQ(s.headline, moving.shots[i].headline) << "frame " << s.frame;
      ASSERT_EQ(s.scene, moving.shots[i].scene) << "frame " << s.frame;
    }
  }
  // And the kept script itself prints the same lines either way.
  const std::string kept = std::string(SBS_FIXTURES_DIR "/../levels/level1-wedding.txt");
  const ProcessResult a = runSidebyside({"--headless", "--level", "1", "--script", kept});
  const ProcessResult b = runSidebyside({"--headless", "--level", "1", "--reduced-motion", "--script", kept});
  EXPECT_EQ(a.out, b.out);
}

}  // namespace
}  // namespace sbs::test
