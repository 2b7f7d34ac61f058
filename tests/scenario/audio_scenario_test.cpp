// A headless run is a run without a sound device: a whole level with its music, gifts, pools and
// ending plays silent and says so once, never once per sound. And every event of the game asks for
// its sound, device or not.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "couple/love_meter.h"
#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game/autoplay.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/audio/audio.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_system.h"
#include "support/run_process.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

TEST(AudioScenario, AHeadlessLevelPrintsOneAudioNoticeAndNoErrors) {
  const fs::path store =
      fs::temp_directory_path() / ("sbs_audio_run_" + std::to_string(::getpid()) + ".json");
  fs::remove(store);
  for (const char* ending : {"wedding", "pit"}) {
    const ProcessResult r =
        runSidebyside({"--headless", "--level", "1", "--store", store.string(), "--script",
                       SBS_FIXTURES_DIR "/../levels/level1-" + std::string(ending) + ".txt"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(r.of("error").empty()) << r.out;
    const std::vector<Json> notices = r.of("audio");
    ASSERT_EQ(notices.size(), 1u) << ending;
    EXPECT_EQ(notices[0]["text"], "no sound device; the game plays silent");
    fs::remove(store);
  }
}

// --- the sound of each game event --------------------------------------------------------------
//
// What the game asks the audio for, heard through its observer in a whole level played in this
// process: the level's start, the first tap, the speaker, the pick-ups, the stage changes, the
// ending and its page, Continue and the next level; the pit, its page, Retry and the tap after it.

class Heard {
 public:
  explicit Heard(World& world) {
    world.audio().setPlayObserver([this](std::string_view clip) { clips.emplace_back(clip); });
  }
  size_t count(std::string_view clip) const {
    return static_cast<size_t>(std::count(clips.begin(), clips.end(), clip));
  }
  // Where `clip` is first heard at or after `from`; npos when it is not.
  size_t find(std::string_view clip, size_t from = 0) const {
    const auto it = std::find(clips.begin() + static_cast<std::ptrdiff_t>(std::min(from, clips.size())),
                              clips.end(), clip);
    return it == clips.end() ? std::string::npos : static_cast<size_t>(it - clips.begin());
  }
  std::string all() const {
    std::string text;
    for (const std::string& c : clips) text += c + " ";
    return text;
  }
  std::vector<std::string> clips;
};

struct LevelRun {
  explicit LevelRun(const std::string& scene) : heard(*tw.world) {
    registerEngineTypes();
    registerGameTypes();
    World& w = *tw.world;
    w.setScene(w.resources().loadScene(scene));
    tw.frames(2);
  }
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  World& world() { return *tw.world; }
  Node* find(const std::string& path) {
    Node* canvas = world().scene() ? world().scene()->findWithTag("UIM") : nullptr;
    return canvas ? canvas->find(path) : nullptr;
  }
  void tap(Vec2 at) {
    world().input().queuePointerDown(at);
    tw.frames(1);
    world().input().queuePointerUp();
    tw.frames(1);
  }
  void tapNode(const std::string& path) {
    Node* n = find(path);
    ASSERT_NE(n, nullptr) << path;
    tap(world().ui().screenRect(*n).center());
  }
  bool pageShown() {
    Node* page = find("Game Interface");
    return page && page->activeInHierarchy();
  }
  // Frames until `done` or `seconds` of game time.
  template <class Done>
  bool runUntil(Done done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      if (done()) return true;
      tw.frames(1);
    }
    return done();
  }

  TestWorld tw;
  Heard heard;
};

TEST(AudioEvents, EachLevelStartsWithItsOwnMusicAndACall) {
  const char* moods[] = {"garden", "park", "city", "beach", "snow"};
  for (int level = 1; level <= 5; ++level) {
    LevelRun run("level" + std::to_string(level));
    const std::string music = std::string("music_") + moods[level - 1];
    EXPECT_EQ(run.world().audio().music(), music);
    EXPECT_EQ(run.heard.count(music), 1u) << run.heard.all();
    EXPECT_EQ(run.heard.count("level_start"), 1u) << run.heard.all();
  }
}

TEST(AudioEvents, AnEndingRunSoundsFromTheFirstTapToTheNextLevel) {
  LevelRun run("level1");
  run.tapNode("Mute");
  run.tapNode("Mute");
  EXPECT_EQ(run.heard.count("ui_toggle"), 2u) << "the speaker, both ways: " << run.heard.all();
  EXPECT_EQ(run.heard.count("start"), 0u) << "a tap on the speaker is not the first tap";
  const size_t before = run.heard.clips.size();

  Autoplay bot;
  int frames = 0;
  while (bot.step(run.world()) && frames < 60 * 120) {
    run.tw.frames(1);
    ++frames;
  }
  const std::string ending(bot.ending());
  ASSERT_TRUE(ending == "wedding" || ending == "dance" || ending == "parting") << ending;
  ASSERT_TRUE(run.runUntil([&] { return run.pageShown(); }, 10.0f));
  const Heard& h = run.heard;
  EXPECT_EQ(h.count("start"), 1u) << "one first tap, however often the bot steers: " << h.all();
  EXPECT_LT(h.find("start", before), h.find("diamond")) << h.all();
  EXPECT_GT(h.count("gift_right") + h.count("diamond"), 0u) << h.all();
  // The bot gathers love: each stage reached changes the outfits with a flourish.
  EXPECT_GE(h.count("stage_up"), 1u) << h.all();
  const size_t endingAt = h.find("ending_" + ending);
  ASSERT_NE(endingAt, std::string::npos) << h.all();
  EXPECT_EQ(h.find("page_end"), h.clips.size() - 1) << "the end page, last: " << h.all();
  EXPECT_EQ(h.count("page_retry"), 0u);

  run.tw.frames(60);  // the page comes up before a player taps it
  run.tapNode("Game Interface/ZuanShi/Continue");
  EXPECT_EQ(run.heard.clips.back(), "ui_click");
  run.tw.frames(57);
  EXPECT_EQ(run.world().audio().music(), "") << "the level's music has faded out before the next level";
  const size_t continued = run.heard.clips.size();
  ASSERT_TRUE(run.runUntil([&] { return run.world().scene()->name() == "level2"; }, 3.0f));
  run.tw.frames(2);
  EXPECT_NE(run.heard.find("music_park", continued), std::string::npos) << run.heard.all();
  EXPECT_NE(run.heard.find("level_start", continued), std::string::npos) << run.heard.all();
}

TEST(AudioEvents, APitRunSoundsTheFallItsPageAndTheRetry) {
  LevelRun run("level1");
  const Vec2 middle = run.world().settings().screenSize * 0.5f;
  run.tap(middle);  // the careless player: straight on to the pit
  ASSERT_TRUE(run.runUntil([&] { return run.pageShown(); }, 60.0f));
  const Heard& h = run.heard;
  const size_t pit = h.find("pit");
  ASSERT_NE(pit, std::string::npos) << h.all();
  EXPECT_EQ(h.find("page_retry"), h.clips.size() - 1) << "the retry page, after the fall: " << h.all();
  EXPECT_LT(pit, h.find("page_retry"));
  EXPECT_EQ(h.count("page_end"), 0u);
  run.tw.frames(60);
  run.tapNode("Game Interface/ZuanShi/Retry");
  EXPECT_EQ(run.heard.clips.back(), "ui_click");
  EXPECT_EQ(run.heard.count("level_start"), 1u) << "a retry is the same level going on";
  run.tap(middle);
  EXPECT_EQ(run.heard.count("start"), 2u) << "the tap after a retry sets them off again: " << run.heard.all();
}

// The outfits follow the meter; only a change of stage is heard, up or down.
TEST(AudioEvents, AStageChangeSoundsTheWayItGoes) {
  LevelRun run("level1");
  auto* couple = run.world().scene()->findWithTag("Player")->getComponent<PlayerControl>();
  ASSERT_NE(couple, nullptr);
  struct Step {
    float heart;
    const char* heard;  // nullptr: nothing
  };
  const Step steps[] = {{2.0f, nullptr},  {3.6f, "stage_up"},   {5.0f, nullptr},      {8.0f, "stage_up"},
                        {12.0f, nullptr}, {4.0f, "stage_down"}, {1.0f, "stage_down"}, {9.0f, "stage_up"}};
  for (const Step& s : steps) {
    const size_t before = run.heard.clips.size();
    couple->love = s.heart;
    LoveMeter(*couple).refresh();
    const std::vector<std::string> now(run.heard.clips.begin() + static_cast<std::ptrdiff_t>(before),
                                       run.heard.clips.end());
    EXPECT_EQ(now, s.heard ? std::vector<std::string>{s.heard} : std::vector<std::string>{}) << s.heart;
  }
}

}  // namespace
}  // namespace sbs::test
