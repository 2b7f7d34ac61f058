// The built-in assets folder is one setting for the whole program: the browser bundle moves it to
// where its packaged files are mounted, and every reader (scenes, prefabs, meshes, animator
// controllers) must follow, or the bundle finds its scenes and loses its animations.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animation.h"
#include "platform/anim/controller_file.h"
#include "platform/assets/resources.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// Moves the built-in folder for one test and puts it back.
class BuiltInAssetsDir : public ::testing::Test {
 protected:
  BuiltInAssetsDir() : saved_(assetsDirOf("")) { setBuiltInAssetsDir(SBS_FIXTURES_DIR); }
  ~BuiltInAssetsDir() override { setBuiltInAssetsDir(saved_); }

 private:
  std::string saved_;
};

TEST_F(BuiltInAssetsDir, EveryReaderOfAWorldWithoutASettingFollowsIt) {
  test::TestWorld tw;
  World& world = *tw.world;
  EXPECT_EQ(assetsDirOf(""), SBS_FIXTURES_DIR);
  EXPECT_EQ(world.resources().assetsDir(), SBS_FIXTURES_DIR);
  EXPECT_EQ(world.animation().controllerPath("walker"), std::string(SBS_FIXTURES_DIR) + "/anim/walker.json");
  // Read from the moved folder: the walker controller exists only among the fixtures.
  EXPECT_NE(world.animation().controller("walker"), nullptr);
  EXPECT_TRUE(tw.sink.of("error").empty());
}

TEST_F(BuiltInAssetsDir, AWorldsOwnSettingStillWins) {
  WorldSettings settings;
  settings.assetsDir = "elsewhere";
  test::TestWorld tw(settings);
  EXPECT_EQ(tw.world->resources().assetsDir(), "elsewhere");
  EXPECT_EQ(tw.world->animation().controllerPath("walker"), "elsewhere/anim/walker.json");
}

}  // namespace
}  // namespace sbs
