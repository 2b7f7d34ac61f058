// Loading scenes by name with the level fallback: a level scene that does not exist loads level1
// (logged), a level scene that exists loads itself, other names and level1 itself are left to the
// loader, and with level1 missing too the load fails with one error naming both scenes. Each test
// works on its own small assets folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/scene_loading.h"
#include "game_types.h"
#include "platform/engine_types.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// An assets folder holding the given level scenes (each a scene with one root named after it).
class LevelFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    // The process id and the test's name make the folder unique, so tests run side by side in
    // several processes do not share files.
    dir_ = fs::temp_directory_path() / ("sbs_levels_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left its files here, and a stale level1.json would turn an
    // expected failure into a load.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "levels");
    fs::create_directories(dir_ / "scenes");
  }
  // The world is still alive at this point; it goes later, with the fixture's members.
  void TearDown() override { fs::remove_all(dir_); }

  // For "level1" this writes a scene named level1 whose root is "level1-root", so a test can tell
  // from the root which file was loaded. The stream is a temporary, so the file is flushed and
  // closed by the end of the statement. The folder must be "levels" or "scenes", as SetUp creates
  // no other.
  void addScene(const std::string& folder, const std::string& name) {
    std::ofstream(dir_ / folder / (name + ".json"))
        << R"({"name": ")" << name << R"(", "nodes": [{"name": ")" << name << R"(-root"}]})";
  }

  // Builds the world on first use and keeps it for the test. The load, error and log helpers all
  // come through here, so messages add up over a whole test.
  TestWorld& world() {
    if (!tw_) {
      WorldSettings settings;
      settings.assetsDir = dir_.string();
      tw_ = std::make_unique<TestWorld>(settings);
      installLevelFallback(*tw_->world);
    }
    return *tw_;
  }
  std::unique_ptr<Scene> load(const std::string& name) { return world().world->sceneLoader(name); }
  std::vector<Json> errors() { return world().sink.of("error"); }
  std::vector<Json> logs() { return world().sink.of("log"); }

  fs::path dir_;
  std::unique_ptr<TestWorld> tw_;
};

TEST_F(LevelFallbackTest, AMissingLevelLoadsLevel1AndSaysSo) {
  addScene("levels", "level1");
  std::unique_ptr<Scene> scene = load("level3");
  ASSERT_NE(scene, nullptr);
  // The root's name proves that level1's file was read under the request for level3.
  EXPECT_NE(scene->find("level1-root"), nullptr);
  EXPECT_TRUE(errors().empty());
  ASSERT_EQ(logs().size(), 1u);
  const std::string text = logs()[0]["text"];
  EXPECT_NE(text.find("\"level3\""), std::string::npos) << text;
  EXPECT_NE(text.find("level1"), std::string::npos) << text;
}

TEST_F(LevelFallbackTest, ExistingScenesLoadThemselvesFromEitherFolder) {
  addScene("levels", "level1");
  addScene("levels", "level3");
  // level4 lies only in the other folder, so a fallback that looked at "levels" alone would
  // wrongly replace it.
  addScene("scenes", "level4");
  for (const char* name : {"level1", "level3", "level4"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Scene> scene = load(name);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->find(std::string(name) + "-root"), nullptr);
  }
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(logs().empty());
}

TEST_F(LevelFallbackTest, WithoutLevel1TheLoadFailsWithOneErrorNamingBothScenes) {
  EXPECT_EQ(load("level3"), nullptr);
  ASSERT_EQ(errors().size(), 1u);
  const std::string text = errors()[0]["text"];
  EXPECT_NE(text.find("\"level3\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"level1\""), std::string::npos) << text;
  EXPECT_NE(text.find(dir_.string()), std::string::npos) << "names where it looked: " << text;
}

TEST_F(LevelFallbackTest, OtherNamesAndLevel1ItselfAreNotReplaced) {
  addScene("levels", "level1");
  // level1 is present here, so a name wrongly taken for a level would give a scene instead of
  // null.
  for (const char* name : {"demo2", "levelx", "level", "Level3"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(load(name), nullptr);
  }
  EXPECT_EQ(errors().size(), 4u) << "each missing name reported by the loader";
  fs::remove(dir_ / "levels" / "level1.json");
  // level1 must not fall back to itself: its failure adds one error to the four before.
  EXPECT_EQ(load("level1"), nullptr);
  EXPECT_EQ(errors().size(), 5u);
}

TEST_F(LevelFallbackTest, ARequestedLevelSceneFallsBackToo) {
  addScene("levels", "level1");
  World& w = *world().world;
  w.setScene(std::make_unique<Scene>("start"));
  w.requestScene("level5");
  world().frames(1);
  ASSERT_NE(w.scene(), nullptr);
  // The running scene carries the name from the loaded file, not the requested "level5".
  EXPECT_EQ(w.scene()->name(), "level1");
}

TEST(LevelSceneName, IsLevelFollowedByDigits) {
  struct Case {
    const char* name;
    bool level;
  };
  // At least one digit is needed and nothing may follow the digits; case matters, and a minus sign
  // is not a digit.
  for (const Case& c : {Case{"level1", true}, Case{"level12", true}, Case{"level0", true},
                        Case{"level", false}, Case{"level-1", false}, Case{"level3a", false},
                        Case{"Level3", false}, Case{"xlevel3", false}, Case{"", false}}) {
    EXPECT_EQ(isLevelSceneName(c.name), c.level) << c.name;
  }
}

}  // namespace
}  // namespace sbs::test
