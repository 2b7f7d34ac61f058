// The game window played the way a person plays it: xdotool moves the X pointer, holds and clicks
// its button and presses Esc on the real window (on the render tests' Xvfb display), while the test
// reads the JSON lines the game writes on stderr. Where the game writes nothing (a page coming up)
// the test looks at the window's pixels, as the player would. Where to click comes from level 1's
// own layout, laid out in a world of the window's size, so a moved button moves the clicks too.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/run_process.h"
#include "support/test_support.h"
#include "x_screen.h"

namespace sbs {
namespace {

// How long any one wait may take. Mesa draws in software under Xvfb, so a walk that takes half a
// minute on a desktop can take several on a loaded machine; a wait never asserts a time.
constexpr double kPatience = 120.0;
constexpr int kWidth = 540, kHeight = 960;  // the window's size when no --size is given

// Below the node tagged "UIM" (the canvas the game's UI manager sits on).
constexpr const char* kRetry = "Game Interface/ZuanShi/Retry";

// Runs `xdotool ARGS`; true when it succeeds, with what it printed in `out`. `timeout` keeps a
// --sync search that never matches from hanging the suite.
bool xdotool(const std::string& args, std::string* out = nullptr) {
  const std::string cmd =
      "timeout " + std::to_string(static_cast<int>(kPatience)) + " xdotool " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string text;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  if (out) *out = text;
  return pclose(p) == 0;
}

bool haveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

using Match = std::function<bool(const Json&)>;

Match event(const std::string& name) {
  return [name](const Json& l) { return l.is_object() && l.value("event", "") == name; };
}
Match haptic(const std::string& kind) {
  return [kind](const Json& l) { return event("haptic")(l) && l.value("kind", "") == kind; };
}
Match sceneLoaded(const std::string& name) {
  return [name](const Json& l) { return event("scene")(l) && l.value("name", "") == name; };
}

// A button of level 1 as the window lays it out: where it is and the colour it is drawn in.
struct ButtonLook {
  Rect rect;
  Color colour;
};

ButtonLook level1Button(const std::string& path, Vec2 screen = {kWidth, kHeight}) {
  registerEngineTypes();
  registerGameTypes();
  WorldSettings s;
  s.screenSize = screen;
  s.persistentStore = false;
  test::TestWorld tw(s);
  ButtonLook look{};
  if (auto scene = tw.world->resources().loadScene("level1")) {
    tw.world->setScene(std::move(scene));
    Node* canvas = tw.world->scene()->findWithTag("UIM");
    if (Node* n = canvas ? canvas->find(path) : nullptr) {
      look.rect = tw.world->ui().screenRect(*n);
      if (const Image* image = n->getComponent<Image>()) look.colour = image->color;
    }
  }
  return look;
}

std::string fileText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The value the store file holds under `key`, -1 when it has none.
int storedValue(const std::string& path, const std::string& key) {
  const Json j = Json::parse(fileText(path), nullptr, false);
  return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : -1;
}

int storedLevel(const std::string& path) { return storedValue(path, "Level"); }

std::vector<std::string> withVerbose(std::vector<std::string> args) {
  args.emplace_back("--verbose");
  return args;
}

// The game in its window, and what a player does to it.
class PlayedWindow {
 public:
  // --verbose: the tests follow the game by its haptic, scene and analytics lines.
  explicit PlayedWindow(std::vector<std::string> args) : game_(withVerbose(std::move(args))) {}
  // A test that failed while holding the button must not leave it down for the next one.
  ~PlayedWindow() {
    if (held_) release();
  }

  // Waits for the window on the screen and for the scene in it.
  ::testing::AssertionResult opened(const std::string& scene = "level1") {
    if (!game_.started()) return ::testing::AssertionFailure() << "sidebyside did not start";
    std::string ids;
    if (!xdotool("search --sync --onlyvisible --all --pid " + std::to_string(game_.pid()) +
                     " --name '^Side by Side$'",
                 &ids))
      return failure("no window named \"Side by Side\" (xdotool: " + ids + ")");
    window_ = ids.substr(0, ids.find('\n'));
    return waitFor("the scene " + scene, sceneLoaded(scene));
  }

  ::testing::AssertionResult waitFor(const std::string& what, const Match& match) {
    if (game_.waitForLine(match, kPatience)) return ::testing::AssertionSuccess();
    return failure("no line for " + what);
  }

  // Waits until the window shows `colour` at every point; the way to see a page come up.
  ::testing::AssertionResult waitForColour(const std::string& what, const std::vector<Vec2>& points,
                                           Color colour) {
    const unsigned long id = std::stoul(window_);
    for (int tries = 0; tries < static_cast<int>(kPatience * 10); ++tries) {
      bool all = true;
      for (Vec2 p : points) {
        Color c;
        all = all && screen_.pixel(id, static_cast<int>(p.x), static_cast<int>(p.y), c) &&
              glm::length(Vec3(c) - Vec3(colour)) < 0.1f;
      }
      if (all) return ::testing::AssertionSuccess();
      game_.waitForLine([](const Json&) { return false; }, 0.1);  // a pause that keeps reading its lines
      if (!game_.running()) break;
    }
    return failure(what + " never showed");
  }

  // The pointer goes down at `at` (window pixels) and stays down.
  bool press(Vec2 at) {
    held_ = true;
    return xdotool("mousemove --window " + window_ + " " + coords(at) + " mousedown 1");
  }
  bool release() {
    held_ = false;
    return xdotool("mouseup 1");
  }
  bool click(Vec2 at) { return xdotool("mousemove --window " + window_ + " " + coords(at) + " click 1"); }
  // A key, with the pointer over the window so it goes to it (no window manager gives focus).
  bool key(const std::string& name) {
    return xdotool("mousemove --window " + window_ + " " + coords({kWidth / 2, kHeight / 2}) + " key " +
                   name);
  }
  bool escape() { return key("Escape"); }
  // Waits until the store file holds `value` under `key`.
  ::testing::AssertionResult waitForStored(const std::string& store, const std::string& key, int value) {
    for (int tries = 0; tries < static_cast<int>(kPatience * 10); ++tries) {
      if (storedValue(store, key) == value) return ::testing::AssertionSuccess();
      game_.waitForLine([](const Json&) { return false; }, 0.1);
      if (!game_.running()) break;
    }
    return failure("the store never held " + key + " " + std::to_string(value) + ": " + fileText(store));
  }
  std::string geometry() {
    std::string text;
    xdotool("getwindowgeometry " + window_, &text);
    return text;
  }

  // The keyboard focus, given to the window or taken away to no window at all; the window
  // iconified or brought back. The display has no window manager: the test does its part.
  bool focus(bool on) { return screen_.focus(on ? std::stoul(window_) : 0); }
  bool iconify(bool on) { return screen_.setIconic(std::stoul(window_), on); }

  // The window's colours on a grid over all of it: what changes when anything on it moves.
  std::vector<Color> picture() {
    std::vector<Color> colours;
    const unsigned long id = std::stoul(window_);
    for (int y = kHeight / 16; y < kHeight; y += kHeight / 8)
      for (int x = kWidth / 10; x < kWidth; x += kWidth / 5) {
        Color c;
        colours.push_back(screen_.pixel(id, x, y, c) ? c : Color(-1.0f));
      }
    return colours;
  }
  // Reads its lines meanwhile, so the game never blocks on a full pipe.
  void wait(double seconds) {
    game_.waitForLine([](const Json&) { return false; }, seconds);
  }
  // Waits until two pictures a moment apart are the same; `still` is that picture.
  ::testing::AssertionResult waitForStill(const std::string& what, std::vector<Color>& still) {
    for (int tries = 0; tries < static_cast<int>(kPatience * 2) && game_.running(); ++tries) {
      still = picture();
      wait(0.5);
      if (picture() == still) return ::testing::AssertionSuccess();
    }
    return failure(what + ": the window never stood still");
  }
  ::testing::AssertionResult waitForChange(const std::string& what, const std::vector<Color>& from) {
    for (int tries = 0; tries < static_cast<int>(kPatience * 10) && game_.running(); ++tries) {
      if (picture() != from) return ::testing::AssertionSuccess();
      wait(0.1);
    }
    return failure(what + ": the window never changed");
  }

  test::RunningProcess& game() { return game_; }

 private:
  static std::string coords(Vec2 p) {
    return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
  }
  ::testing::AssertionResult failure(const std::string& text) {
    return ::testing::AssertionFailure() << text << "; the game wrote:\n" << game_.output();
  }

  test::RunningProcess game_;
  test::XScreen screen_;
  std::string window_;
  bool held_ = false;
};

class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(haveXdotool()) << "the window play-through drives the window with xdotool: install it "
                                  "(apt-get install xdotool; ./test installs it)";
    ASSERT_TRUE(test::XScreen().open()) << "no X display: the render tests run under xvfb-run";
    store_ = test::tempDir() + "/store.json";
  }
  std::string store_;
};

// Points inside a button, clear of its label, where its own colour shows.
std::vector<Vec2> insideEdges(const Rect& r) {
  const float dx = r.width * 0.06f, dy = r.height * 0.15f;
  return {{r.x + dx, r.y + dy},
          {r.x + r.width - dx, r.y + dy},
          {r.x + dx, r.y + r.height - dy},
          {r.x + r.width - dx, r.y + r.height - dy}};
}

TEST_F(WindowPlay, TheWalkFallsIntoThePitAndRetryStartsItAgain) {
  const ButtonLook retry = level1Button(kRetry);
  ASSERT_GT(retry.rect.width, 0.0f) << kRetry << " is not in level1's layout";
  const Vec2 middle{kWidth / 2, kHeight / 2};

  PlayedWindow w({"--store", store_});
  ASSERT_TRUE(w.opened());
  EXPECT_NE(w.geometry().find(std::to_string(kWidth) + "x" + std::to_string(kHeight)), std::string::npos)
      << w.geometry();

  ASSERT_TRUE(w.press(middle));
  ASSERT_TRUE(w.waitFor("the fall into the pit", haptic("peek")));
  ASSERT_TRUE(w.release());
  ASSERT_TRUE(w.waitForColour("the Retry button", insideEdges(retry.rect), retry.colour));
  ASSERT_TRUE(w.click(retry.rect.center()));

  // The walk starts over from the beginning: held down again, it reaches the pit again.
  ASSERT_TRUE(w.press(middle));
  ASSERT_TRUE(w.waitFor("a second fall into the pit", haptic("peek")));
  ASSERT_TRUE(w.release());
  ASSERT_TRUE(w.escape());
  ASSERT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
  EXPECT_TRUE(w.game().waitForLine(
      [](const Json& l) { return event("analytics")(l) && l.value("name", "") == "game_finished"; }, 0.0))
      << "Esc ran no quit steps:\n"
      << w.game().output();
  EXPECT_EQ(storedLevel(store_), 1) << fileText(store_);
}

// Space and Enter do what a tap does: Space starts the walk (which ends in the pit when nobody
// steers), Enter presses Retry on the retry page, and Space starts the walk over.
TEST_F(WindowPlay, SpaceAndEnterTapToWalkAndToRetry) {
  const ButtonLook retry = level1Button(kRetry);
  ASSERT_GT(retry.rect.width, 0.0f) << kRetry << " is not in level1's layout";
  PlayedWindow w({"--store", store_});
  ASSERT_TRUE(w.opened());
  ASSERT_TRUE(w.key("space"));
  ASSERT_TRUE(w.waitFor("the fall into the pit", haptic("peek")));
  ASSERT_TRUE(w.waitForColour("the Retry button", insideEdges(retry.rect), retry.colour));
  ASSERT_TRUE(w.key("Return"));
  w.wait(1.0);  // the couple back at the start, waiting for a tap
  ASSERT_TRUE(w.key("space"));
  ASSERT_TRUE(w.waitFor("a second fall into the pit", haptic("peek")));
  ASSERT_TRUE(w.escape());
  ASSERT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
  EXPECT_EQ(storedLevel(store_), 1) << fileText(store_);
}

// A player who turns to another window, or iconifies this one, finds the game where they left it:
// while away the picture stands still (no game frames, no particles), back it plays on. The walk
// is held down throughout, so a game that went on while away would show it.
TEST_F(WindowPlay, LosingFocusOrIconifyingPausesTheGameAndComingBackResumesIt) {
  PlayedWindow w({"--store", store_});
  ASSERT_TRUE(w.opened());
  ASSERT_TRUE(w.focus(true));  // as a window manager gives a new window the focus
  ASSERT_TRUE(w.press({kWidth / 2, kHeight / 2}));
  ASSERT_TRUE(w.waitForChange("the walk", w.picture()));

  struct Away {
    const char* what;
    std::function<bool(PlayedWindow&, bool)> set;
  } const ways[] = {
      {"the focus lost", [](PlayedWindow& pw, bool away) { return pw.focus(!away); }},
      {"iconified", [](PlayedWindow& pw, bool away) { return pw.iconify(away); }},
  };
  for (const Away& a : ways) {
    SCOPED_TRACE(a.what);
    ASSERT_TRUE(a.set(w, true));
    std::vector<Color> still;
    ASSERT_TRUE(w.waitForStill("away", still));
    w.wait(1.5);
    EXPECT_TRUE(w.picture() == still) << "the game went on while away";
    ASSERT_TRUE(a.set(w, false));
    ASSERT_TRUE(w.waitForChange("back", still));
  }
  ASSERT_TRUE(w.release());
  ASSERT_TRUE(w.escape());
  EXPECT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
}

TEST_F(WindowPlay, TheBotReachesAnEndingPressesContinueAndPlaysTheNextLevel) {
  PlayedWindow w({"--autoplay", "--store", store_});
  ASSERT_TRUE(w.opened());
  const Json* ending = w.game().waitForLine(event("ending"), kPatience);
  ASSERT_NE(ending, nullptr) << "the bot reached no ending:\n" << w.game().output();
  const std::string name = ending->value("name", "");
  EXPECT_TRUE(name == "wedding" || name == "dance" || name == "parting") << *ending;

  // The bot presses Continue itself and walks level 2 too: a gift picked there pulses.
  ASSERT_TRUE(w.waitFor("level 2 loaded", sceneLoaded("level2")));
  ASSERT_TRUE(w.waitFor("a gift on level 2", haptic("pop")));
  ASSERT_TRUE(w.escape());
  ASSERT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
  EXPECT_EQ(storedLevel(store_), 2) << fileText(store_);
}

TEST_F(WindowPlay, TheWindowOpensAtTheSizeAskedAndEscQuits) {
  PlayedWindow w({"--size", "360x640", "--store", store_});
  ASSERT_TRUE(w.opened());
  EXPECT_NE(w.geometry().find("360x640"), std::string::npos) << w.geometry();
  ASSERT_TRUE(w.escape());
  EXPECT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
}

// A terminal closed, a logout or Ctrl-C quit as Esc does, with the quit steps: in play, and while
// iconified (the paused loop waits for window events, and must still see the signal).
TEST_F(WindowPlay, AQuitSignalRunsTheQuitStepsAsEscDoes) {
  for (const bool iconified : {false, true}) {
    SCOPED_TRACE(iconified ? "iconified" : "in play");
    PlayedWindow w({"--store", store_});
    ASSERT_TRUE(w.opened());
    if (iconified) {
      ASSERT_TRUE(w.iconify(true));
      std::vector<Color> still;
      ASSERT_TRUE(w.waitForStill("iconified", still));
    }
    ::kill(w.game().pid(), SIGTERM);
    EXPECT_EQ(w.game().waitForExit(kPatience), 128 + SIGTERM) << w.game().output();
    EXPECT_TRUE(w.game().waitForLine(
        [](const Json& l) { return event("analytics")(l) && l.value("name", "") == "game_finished"; }, 0.0))
        << "the signal ran no quit steps:\n"
        << w.game().output();
  }
}

// M and the overlay's speaker button both toggle the mute, and the store keeps it for the next start.
TEST_F(WindowPlay, TheMKeyAndTheSpeakerButtonMuteAndTheStoreKeepsIt) {
  const ButtonLook speaker = level1Button("Mute");
  ASSERT_GT(speaker.rect.width, 0.0f) << "Mute is not in level1's layout";
  {
    PlayedWindow w({"--store", store_});
    ASSERT_TRUE(w.opened());
    ASSERT_TRUE(w.key("m"));
    ASSERT_TRUE(w.waitForStored(store_, "Mute", 1));
    ASSERT_TRUE(w.click(speaker.rect.center()));
    ASSERT_TRUE(w.waitForStored(store_, "Mute", 0));
    ASSERT_TRUE(w.key("m"));
    ASSERT_TRUE(w.waitForStored(store_, "Mute", 1));
    ASSERT_TRUE(w.escape());
    EXPECT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
  }
  PlayedWindow again({"--store", store_});
  ASSERT_TRUE(again.opened());
  ASSERT_TRUE(again.click(speaker.rect.center()));
  ASSERT_TRUE(again.waitForStored(store_, "Mute", 0)) << "read at start: one click unmutes";
  ASSERT_TRUE(again.escape());
  EXPECT_EQ(again.game().waitForExit(kPatience), 0) << again.game().output();
}

// The start screen's Best run plays the level's kept best wedding in the window itself, with the
// player's own game set aside; when its ending has been seen the game comes back where it was, and
// Esc then closes the window as ever.
TEST_F(WindowPlay, BestRunPlaysTheKeptWeddingInPlaceAndTheGameComesBack) {
  const std::string folder = store_.substr(0, store_.rfind('/')) + "/replays";
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  const std::string kept = fileText(SBS_ASSETS_DIR "/../tests/replays/level1-wedding.replay");
  ASSERT_FALSE(kept.empty());
  std::ofstream(folder + "/best-level1.replay") << "# love 9\n" << kept;
  const ButtonLook best = level1Button("BestRun");
  ASSERT_GT(best.rect.width, 0.0f) << "BestRun is not in level1's layout";

  PlayedWindow w({"--store", store_});
  ASSERT_TRUE(w.opened());
  ASSERT_TRUE(w.click(best.rect.center()));
  // The replay's own world loads level 1 afresh and walks it to the wedding.
  ASSERT_TRUE(w.waitFor("the best run's level", sceneLoaded("level1")));
  // The wedding's outfits go on at the gate: the run reached its wedding.
  const Match weddingDress = [](const Json& l) {
    return event("log")(l) && l.value("text", "") == "显示婚纱";
  };
  ASSERT_TRUE(w.waitFor("the best run's wedding", weddingDress)) << w.game().output();
  for (int i = 0; i < 600 && w.game().output().find("sidebyside: back to the game") == std::string::npos; ++i)
    w.game().waitForLine([](const Json&) { return false; }, 0.2);
  ASSERT_NE(w.game().output().find("sidebyside: back to the game"), std::string::npos) << w.game().output();
  ASSERT_TRUE(w.escape());
  const int status = w.game().waitForExit(kPatience);
  EXPECT_EQ(status, 0) << w.game().output();
  EXPECT_EQ(w.game().output().find("cannot be played"), std::string::npos) << w.game().output();
}

// The next start opens the stored level's scene by the game's cycle (7 is level 2), and the store
// keeps its value.
TEST_F(WindowPlay, AStoredLevelOpensItsSceneByTheCycle) {
  std::ofstream(store_) << R"({"Level":7,"Teaching":1})";
  PlayedWindow w({"--store", store_});
  ASSERT_TRUE(w.opened("level2"));
  ASSERT_TRUE(w.escape());
  EXPECT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
  EXPECT_EQ(storedLevel(store_), 7) << fileText(store_);
}

// A level designer opens the file being edited: the window shows that scene as it is on disk (here
// level 1 under another name), and a file with problems prints them as `sidebyside validate` does
// and exits 1 without opening a window.
TEST_F(WindowPlay, ASceneFileOpensInTheWindowAndOneWithProblemsIsReported) {
  Json level = Json::parse(fileText(SBS_ASSETS_DIR "/levels/level1.json"));
  level["name"] = "my_level";
  const std::string good = test::tempDir() + "/my_level.json";
  std::ofstream(good) << level.dump();
  {
    PlayedWindow w({"--scene-file", good, "--store", store_});
    ASSERT_TRUE(w.opened("my_level"));
    ASSERT_TRUE(w.escape());
    EXPECT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
  }

  level["nodes"][0]["postion"] = Json::array({0, 0, 0});
  const std::string bad = test::tempDir() + "/broken.json";
  std::ofstream(bad) << level.dump();
  test::RunningProcess game({"--scene-file", bad, "--store", store_, "--verbose"});
  EXPECT_EQ(game.waitForExit(kPatience), 1) << game.output();
  EXPECT_NE(game.output().find(bad + ": /nodes/0/postion: unknown node key"), std::string::npos)
      << game.output();
  for (const Json& l : game.lines()) EXPECT_NE(l.value("event", ""), "scene") << "nothing opened: " << l;
}

// --level N opens level N's scene by the game's cycle (8 is level 3), through the game's loader.
TEST_F(WindowPlay, ALevelOptionOpensThatLevelThroughTheGamesLoader) {
  PlayedWindow w({"--level", "8", "--store", store_});
  ASSERT_TRUE(w.opened("level3"));
  ASSERT_TRUE(w.escape());
  EXPECT_EQ(w.game().waitForExit(kPatience), 0) << w.game().output();
}

// Options the window does not take are refused before any window opens, with the usage.
TEST(WindowOptions, WhatTheWindowDoesNotTakeGivesTheUsageAndStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--size", "0x640"}, "--size needs WIDTHxHEIGHT"},
      {{"--autoplay", "--script", "play.txt"}, "\"--script\""},
      {{"--level", "2", "--scene-file", "a.json"}, "at most one of"},
      {{"play"}, "unknown command \"play\""},
  };
  for (const Case& c : cases) {
    test::RunningProcess game(c.args);
    EXPECT_EQ(game.waitForExit(kPatience), 2) << c.args.front() << "\n" << game.output();
    EXPECT_NE(game.output().find(c.says), std::string::npos) << game.output();
    EXPECT_NE(game.output().find("usage:"), std::string::npos) << game.output();
  }
}

}  // namespace
}  // namespace sbs
