// Where a program finds its assets: what a person chose first, then the installed share folder
// beside bin/, then a build tree's marker; an explicit choice that is wrong stops the search.
#include "platform/assets/assets_location.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sbs {
namespace {

namespace fs = std::filesystem;

// A scratch folder holding an installed prefix, a source tree with a build inside it, and a few
// broken layouts, all made of empty folders and files.
class AssetsLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sbs-assets-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    assets(root / "prefix/share/sidebyside/assets");
    file(root / "prefix/bin/sidebyside", "");
    assets(root / "tree/assets");
    file(root / "tree/build/ci/sidebyside-assets.path", "../../assets\n");
    file(root / "tree/build/ci/sidebyside", "");
    file(root / "tree/build/ci/tests/unit_tests", "");
    // Written on another system: a CR before the newline, spaces after the path.
    assets(root / "crlf/assets");
    file(root / "crlf/out/sidebyside-assets.path", "../assets  \r\n");
    file(root / "crlf/out/sidebyside", "");
    // An installed folder without its prefabs is no assets folder: the marker is used instead.
    fs::create_directories(root / "half/share/sidebyside/assets/levels");
    assets(root / "half/src/assets");
    file(root / "half/bin/sidebyside-assets.path", "../src/assets\n");
    file(root / "half/bin/sidebyside", "");
    file(root / "stale/bin/sidebyside-assets.path", "../gone/assets\n");
    file(root / "stale/bin/sidebyside", "");
    file(root / "bare/bin/sidebyside", "");
    fs::create_directories(root / "empty");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  static void assets(const fs::path& dir) {
    fs::create_directories(dir / "levels");
    fs::create_directories(dir / "Prefabs");
  }
  static void file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string at(const std::string& relative) const { return (root / relative).string(); }

  fs::path root;
};

bool mentions(const AssetsLookup& lookup, const std::string& text) {
  for (const auto& place : lookup.looked)
    if (place.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(AssetsLocation, EachLayoutFindsItsFolderInOrder) {
  struct Case {
    const char* name;
    std::string option, env, executable, found;
  };
  const Case cases[] = {
      {"installed", "", "", "prefix/bin/sidebyside", "prefix/share/sidebyside/assets"},
      {"build tree, marker beside the program", "", "", "tree/build/ci/sidebyside", "tree/assets"},
      {"build tree, marker in a parent folder", "", "", "tree/build/ci/tests/unit_tests", "tree/assets"},
      {"marker written with CR LF", "", "", "crlf/out/sidebyside", "crlf/assets"},
      {"half an installed folder", "", "", "half/bin/sidebyside", "half/src/assets"},
      {"the environment over the installed folder", "", at("tree/assets"), "prefix/bin/sidebyside",
       "tree/assets"},
      {"--assets over the environment", at("crlf/assets"), at("tree/assets"), "prefix/bin/sidebyside",
       "crlf/assets"},
      {"--assets where nothing is found", at("tree/assets"), "", "bare/bin/sidebyside", "tree/assets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AssetsLookup lookup = findAssetsDir(c.option, c.env, root / c.executable);
    ASSERT_FALSE(lookup.dir.empty()) << describeMissingAssets(lookup);
    EXPECT_TRUE(fs::equivalent(lookup.dir, root / c.found)) << lookup.dir;
  }
}

TEST_F(AssetsLocation, AWrongChoiceIsAnErrorNotAReasonToLookElsewhere) {
  struct Case {
    const char* name;
    std::string option, env, said;
  };
  // The installed folder beside the program would be found; each choice must hide it.
  const Case cases[] = {
      {"--assets names no folder", at("nowhere"), "", "--assets"},
      {"--assets names a folder without levels", at("empty"), at("tree/assets"), "no levels/"},
      {"the environment names no folder", "", at("nowhere"), kAssetsEnvVariable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AssetsLookup lookup = findAssetsDir(c.option, c.env, root / "prefix/bin/sidebyside");
    EXPECT_EQ(lookup.dir, "");
    EXPECT_TRUE(mentions(lookup, c.said)) << describeMissingAssets(lookup);
    EXPECT_FALSE(mentions(lookup, "share/sidebyside")) << describeMissingAssets(lookup);
  }
}

TEST_F(AssetsLocation, NothingFoundSaysEveryPlaceItLooked) {
  const AssetsLookup bare = findAssetsDir("", "", root / "bare/bin/sidebyside");
  EXPECT_EQ(bare.dir, "");
  const std::string text = describeMissingAssets(bare);
  EXPECT_NE(text.find(at("bare/share/sidebyside/assets")), std::string::npos) << text;
  EXPECT_NE(text.find(at("bare/bin/sidebyside-assets.path")), std::string::npos) << text;
  EXPECT_NE(text.find(at("bare/sidebyside-assets.path")), std::string::npos) << text;
  EXPECT_NE(text.find("--assets DIR"), std::string::npos) << text;

  // A marker whose folder went away names both the marker and where it pointed.
  const AssetsLookup stale = findAssetsDir("", "", root / "stale/bin/sidebyside");
  EXPECT_EQ(stale.dir, "");
  EXPECT_TRUE(mentions(stale, at("stale/gone/assets"))) << describeMissingAssets(stale);
  EXPECT_TRUE(mentions(stale, at("stale/bin/sidebyside-assets.path"))) << describeMissingAssets(stale);
}

TEST(AssetsLocationOfThisBuild, TheTestProgramFindsTheSourceTreesAssetsThroughTheMarker) {
  const fs::path executable = currentExecutable();
  ASSERT_FALSE(executable.empty());
  const AssetsLookup lookup = findAssetsDir("", "", executable);
  ASSERT_FALSE(lookup.dir.empty()) << describeMissingAssets(lookup);
  EXPECT_TRUE(fs::equivalent(lookup.dir, SBS_ASSETS_DIR)) << lookup.dir;
}

}  // namespace
}  // namespace sbs
