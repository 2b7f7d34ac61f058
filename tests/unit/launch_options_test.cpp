// The window's command line: what it takes (--store, --size, --autoplay and one scene option, with
// the headless runner's rules for their values) and what it refuses, with the message a player sees.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/app/window.h"
#include "platform/loop/world.h"

namespace sbs {
namespace {

using Source = RunnerOptions::SceneSource;

TEST(WindowOptions, TakesTheSceneOptionsBesideStoreSizeAndAutoplay) {
  struct Case {
    std::vector<std::string> args;
    Source source;
    int level;
    std::string scene, sceneFile, store;
    Vec2 size;
    bool autoplay;
    bool reducedMotion = false;
  };
  const Vec2 portrait{540.0f, 960.0f};
  const Case cases[] = {
      {{}, Source::Startup, 1, "", "", "", portrait, false},
      {{"--level", "3"}, Source::Level, 3, "", "", "", portrait, false},
      {{"--level", "12", "--autoplay"}, Source::Level, 12, "", "", "", portrait, true},
      {{"--reduced-motion", "--level", "2"}, Source::Level, 2, "", "", "", portrait, false, true},
      {{"--scene", "demo", "--size", "360x640"}, Source::Name, 1, "demo", "", "", {360.0f, 640.0f}, false},
      {{"--store", "s.json", "--scene-file", "my level.json"},
       Source::File,
       1,
       "",
       "my level.json",
       "s.json",
       portrait,
       false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    WindowOptions o;
    std::string error;
    ASSERT_TRUE(parseWindowOptions(c.args, o, error)) << error;
    // Loaded, or played headless without a display, as the runner would with the same options.
    const RunnerOptions r = runnerOptionsOf(o);
    auto expectCase = [&c](const auto& got) {
      EXPECT_EQ(got.source, c.source);
      EXPECT_EQ(got.level, c.level);
      EXPECT_EQ(got.scene, c.scene);
      EXPECT_EQ(got.sceneFile, c.sceneFile);
      EXPECT_EQ(got.store, c.store);
      EXPECT_EQ(got.size, c.size);
      EXPECT_EQ(got.autoplay, c.autoplay);
      EXPECT_EQ(got.reducedMotion, c.reducedMotion);
    };
    expectCase(o);
    expectCase(r);
    EXPECT_EQ(headlessWorldSettings(r).reducedMotion, c.reducedMotion);
  }
}

TEST(WindowOptions, RefusesWhatARunnerScriptOrTwoScenesWouldNeed) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--level"}, "--level needs a value"},
      {{"--level", "two"}, "--level needs a whole number"},
      {{"--level", "2.5"}, "--level needs a whole number"},
      {{"--scene-file"}, "--scene-file needs a value"},
      {{"--level", "2", "--scene", "demo"}, "at most one of --level, --scene and --scene-file"},
      {{"--scene-file", "a.json", "--level", "1"}, "at most one of"},
      {{"--script", "play.txt"}, "not \"--script\""},
      {{"--level", "1", "--seed", "3"}, "not \"--seed\""},
      {{"--dt", "0.02"}, "not \"--dt\""},
      {{"--size", "360"}, "--size needs WIDTHxHEIGHT"},
      {{"play"}, "unknown command \"play\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    WindowOptions o;
    std::string error;
    EXPECT_FALSE(parseWindowOptions(c.args, o, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(WindowOptions, VerboseIsTheWindowsOwnAndLeavesTheRestAsParsed) {
  WindowOptions o;
  std::string error;
  ASSERT_TRUE(parseWindowOptions({"--level", "3", "--verbose", "--size", "360x640"}, o, error)) << error;
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.level, 3);
  EXPECT_EQ(o.size, Vec2(360.0f, 640.0f));
  WindowOptions quiet;
  ASSERT_TRUE(parseWindowOptions({"--level", "3"}, quiet, error)) << error;
  EXPECT_FALSE(quiet.verbose);
  // A value-taking option followed by --verbose lacks its value, as it would without it.
  EXPECT_FALSE(parseWindowOptions({"--level", "--verbose"}, o, error));
  EXPECT_NE(error.find("--level needs"), std::string::npos) << error;
}

// Without --verbose the window's stderr keeps what a player must see (errors) and what the
// window tests wait for at the end of a bot's run (the ending); the pulses and logs of play go.
TEST(WindowSink, WithoutVerboseOnlyErrorsAndTheEndingReachStderr) {
  const Json events[] = {
      {{"event", "error"}, {"text", "bad"}},       {{"event", "ending"}, {"name", "wedding"}},
      {{"event", "haptic"}, {"kind", "peek"}},     {{"event", "log"}, {"text", "hi"}},
      {{"event", "analytics"}, {"name", "start"}}, {{"event", "scene"}, {"name", "level1"}},
  };
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    std::ostringstream out;
    WindowSink sink(out, verbose);
    for (const Json& e : events) sink.emit(e);
    std::istringstream lines(out.str());
    std::vector<std::string> shown;
    for (std::string l; std::getline(lines, l);) shown.push_back(Json::parse(l).value("event", ""));
    const std::vector<std::string> expected =
        verbose ? std::vector<std::string>{"error", "ending", "haptic", "log", "analytics", "scene"}
                : std::vector<std::string>{"error", "ending"};
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
}  // namespace sbs
