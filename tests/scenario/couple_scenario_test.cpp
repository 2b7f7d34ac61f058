// The couple fixture played through the headless runner: the first press sets the couple walking,
// drags steer the man with the woman mirrored, the lane holds them, they join when the man comes
// inside the joining distance and part on a swipe; quitting reports the finished game and stores
// the level. One step per frame (--dt 0.02), so each drag frame is one steering step.
#include <gtest/gtest.h>

#include <fstream>

#include "support/run_process.h"

namespace sbs::test {
namespace {

constexpr double kEps = 1e-4;

const std::string kNodes = "tag:Player tag:Player/Man tag:Player/Woman tag:UIM";

// A fresh run of the fixture with a store file in its own folder.
struct CoupleRun {
  explicit CoupleRun(const std::string& script, const std::string& storeText = "") {
    store = tempDir() + "/store.json";
    if (!storeText.empty()) std::ofstream(store) << storeText;
    result = runSidebyside(
        {"--headless", "--scene-file", SBS_FIXTURES_DIR "/couple.json", "--store", store, "--dt", "0.02"},
        script);
  }
  Json storeFile() const {
    std::ifstream f(store);
    return f ? Json::parse(f, nullptr, false) : Json();
  }
  std::string store;
  ProcessResult result;
};

double x(const Json& node) { return node["position"][0].get<double>(); }
double z(const Json& node) { return node["position"][2].get<double>(); }
double localX(const Json& node) { return node["localPosition"][0].get<double>(); }
const Json& control(const Json& dump) { return dump["nodes"]["tag:Player"]["components"]["PlayerControl"]; }
const Json& man(const Json& dump) { return dump["nodes"]["tag:Player/Man"]; }
const Json& woman(const Json& dump) { return dump["nodes"]["tag:Player/Woman"]; }

void expectMirrored(const Json& dump) {
  EXPECT_NEAR(x(woman(dump)), -x(man(dump)), kEps);
  EXPECT_NEAR(z(woman(dump)), z(man(dump)), kEps);
}

TEST(CoupleScenario, WalkSteerMirrorClampJoinPartAndQuit) {
  const std::string dump = "dump " + kNodes + " \"tag:UIM/GemaWate/TAPTOPLAY\" \"tag:UIM/Game Interface\"\n";
  const CoupleRun run("frames 2\n" + dump +             // 0: frozen at the start
                      "press\nframes 10\n" + dump +     // 1: walking
                      "frames 50\n" + dump +            // 2: one second later
                      "drag -1 3\n" + dump +            // 3: three steps left
                      "drag -1 10\n" + dump +           // 4: held at the lane's edge
                      "drag 9 1\nframes 5\n" + dump +   // 5: one long step right, inside the joining distance
                      "drag 2 1\nframes 20\n" + dump +  // 6: a swipe right parts them
                      "quit\n");
  const ProcessResult& r = run.result;
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const auto dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 7u) << r.out;

  // Frozen: nothing moves before the press; the hint is shown and the end page hidden.
  EXPECT_NEAR(z(dumps[0]["nodes"]["tag:Player"]), 0.0, kEps);
  EXPECT_EQ(control(dumps[0])["MoveSpeed"], 0);
  EXPECT_NEAR(x(man(dumps[0])), -0.5, kEps);
  EXPECT_NEAR(x(woman(dumps[0])), 0.5, kEps);
  EXPECT_EQ(dumps[0]["nodes"]["tag:UIM/GemaWate/TAPTOPLAY"]["active"], true);
  EXPECT_EQ(dumps[0]["nodes"]["tag:UIM/Game Interface"]["active"], false);

  // The press: 4.5 units a second forward, the hint gone.
  EXPECT_EQ(control(dumps[1])["isControl"], true);
  EXPECT_EQ(dumps[1]["nodes"]["tag:UIM/GemaWate/TAPTOPLAY"]["active"], false);
  const double dz = z(dumps[2]["nodes"]["tag:Player"]) - z(dumps[1]["nodes"]["tag:Player"]);
  const double dt = dumps[2]["time"].get<double>() - dumps[1]["time"].get<double>();
  EXPECT_NEAR(dt, 1.0, 1e-6);
  EXPECT_NEAR(dz / dt, 4.5, 1e-3);
  EXPECT_GT(z(dumps[1]["nodes"]["tag:Player"]), 0.0);

  // Steering: 0.2 of the axis per step, the woman mirrored at the man's depth.
  EXPECT_NEAR(x(man(dumps[3])), -0.5 - 3 * 0.2, kEps);
  expectMirrored(dumps[3]);
  // The lane holds them at ±2.
  EXPECT_NEAR(x(man(dumps[4])), -2.0, kEps);
  EXPECT_NEAR(x(woman(dumps[4])), 2.0, kEps);
  expectMirrored(dumps[4]);
  for (const auto& d : dumps) {
    EXPECT_LE(std::abs(x(man(d))), 2.0 + kEps);
    EXPECT_LE(std::abs(x(woman(d))), 2.0 + kEps);
  }

  // Joined: the man came inside ±0.4; strangers are held at their start spacing, each on the
  // side it came from.
  EXPECT_EQ(control(dumps[5])["isTogether"], true);
  EXPECT_EQ(control(dumps[5])["togethered"], true);
  EXPECT_NEAR(localX(man(dumps[5])), -0.5, kEps);
  EXPECT_NEAR(localX(woman(dumps[5])), 0.5, kEps);

  // Parted: a swipe right beyond 0.2 sends the man right and the woman left, to ±0.55.
  EXPECT_EQ(control(dumps[6])["isTogether"], false);
  EXPECT_EQ(control(dumps[6])["togethered"], false);
  EXPECT_EQ(control(dumps[6])["canNextMove"], true);
  EXPECT_NEAR(localX(man(dumps[6])), 0.55, kEps);
  EXPECT_NEAR(localX(woman(dumps[6])), -0.55, kEps);
  // The walk went on through it all.
  EXPECT_GT(z(dumps[6]["nodes"]["tag:Player"]), z(dumps[5]["nodes"]["tag:Player"]));

  // The overlay saw the same couple and still shows an empty gauge and the start labels.
  const Json& overlay = dumps[6]["nodes"]["tag:UIM"]["components"]["UIManager"];
  EXPECT_EQ(overlay["PC"], "Couple");
  EXPECT_EQ(overlay["Teaching"], "Canvas/GemaWate/TAPTOPLAY");

  // Quitting: the finished-game line after the last dump, and the level in the store file.
  const auto finished = r.of("analytics");
  ASSERT_EQ(finished.size(), 2u) << r.out;
  EXPECT_EQ(finished[0]["name"], "game_started");
  EXPECT_EQ(finished[1]["name"], "game_finished");
  EXPECT_EQ(finished[1]["completed"], true);
  EXPECT_EQ(finished[1]["level"], "1");
  EXPECT_EQ(r.lines.back(), finished[1]);
  const Json stored = run.storeFile();
  ASSERT_TRUE(stored.is_object()) << run.store;
  EXPECT_EQ(stored.value("Level", -1), 1);
}

TEST(CoupleScenario, AStoredLevelIsLoadedAtStartShownAndStoredAgainAtQuit) {
  const CoupleRun run("frames 2\ndump \"tag:UIM/GemaWate/Level/LevelText\"\nquit\n",
                      R"({"Level": 4, "Teaching": 0})");
  const ProcessResult& r = run.result;
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.of("error").empty()) << r.out;
  const auto dumps = r.of("dump");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["nodes"]["tag:UIM/GemaWate/Level/LevelText"]["components"]["Text"]["text"], "Level 4");
  const auto analytics = r.of("analytics");
  ASSERT_EQ(analytics.size(), 2u) << r.out;
  // The start event carries the level held in memory before the store is read; the finish, the
  // stored one.
  EXPECT_EQ(analytics[0]["level"], "1");
  EXPECT_EQ(analytics[1]["level"], "4");
  EXPECT_EQ(run.storeFile().value("Level", -1), 4);
}

}  // namespace
}  // namespace sbs::test
