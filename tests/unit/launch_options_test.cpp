// The window's command line: what it takes (--store, --size, --autoplay and one scene option, with
// the headless runner's rules for their values) and what it refuses, with the message a player sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/window.h"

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
  };
  const Vec2 portrait{540.0f, 960.0f};
  const Case cases[] = {
      {{}, Source::Startup, 1, "", "", "", portrait, false},
      {{"--level", "3"}, Source::Level, 3, "", "", "", portrait, false},
      {{"--level", "12", "--autoplay"}, Source::Level, 12, "", "", "", portrait, true},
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
    };
    expectCase(o);
    expectCase(r);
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

}  // namespace
}  // namespace sbs
