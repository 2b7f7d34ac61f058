// A pit the floor still runs over cannot be seen: `validate` warns at the pit, names the floor and
// where it covers the pit, and still passes the file. Level 3 as shipped (its sand ends at the
// pit's near edge and starts again at its far edge) is fine; the same level with its sand run on
// over the pit, or laid in one piece, is not. The pit's own dark hole and the floor's edges beside
// the lane are not floor over it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/pit_cover.h"
#include "game/scene_contracts.h"
#include "game_types.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/scene/type_info.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

const std::string kLevel3 = SBS_ASSETS_DIR "/levels/level3.json";

Json readJson(const std::string& path) {
  std::ifstream f(path);
  return Json::parse(f);
}

Json& child(Json& node, const std::string& name) {
  for (Json& c : node["children"])
    if (c.value("name", "") == name) return c;
  ADD_FAILURE() << "no child " << name;
  return node;
}

Json& root(Json& scene, const std::string& name) {
  for (Json& n : scene["nodes"])
    if (n.value("name", "") == name) return n;
  ADD_FAILURE() << "no node " << name;
  return scene;
}

class PitCoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    registerSceneContracts();
    // Not a "levels" folder: its prefabs are the built-in ones.
    dir = fs::temp_directory_path() / ("sbs_pit_cover_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const Json& scene) {
    const std::string path = (dir / "level.json").string();
    std::ofstream(path) << scene.dump(2);
    return path;
  }

  fs::path dir;
};

TEST_F(PitCoverTest, ValidateWarnsAboutAPitTheFloorRunsOver) {
  struct Case {
    const char* what;
    const char* sand;  // the sand box moved, or null for none
    double y, z, length;
    const char* covered;  // the stretch of the pit it covers in the warning, or null for none
  } const cases[] = {
      {"as shipped", nullptr, 0, 0, 0, nullptr},
      {"the first sand run on to the pit's middle", "SandA", -0.05, 57.75, 127.5, "119.5 to 121.5"},
      {"one sand for the whole track", "SandA", -0.05, 135.5, 283.0, "119.5 to 123.5"},
      {"a sand raised a little above the floor still counts", "SandB", -0.02, 200.0, 160.0, "120 to 123.5"},
      {"a sand sunk well below the floor is no floor", "SandA", -0.5, 135.5, 283.0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json scene = readJson(kLevel3);
    if (c.sand) {
      Json& sand = child(child(root(scene, "Track"), "Ground"), c.sand);
      sand["position"] = {0.0, c.y, c.z};
      sand["scale"][2] = c.length;
    }
    const std::string path = write(scene);
    std::ostringstream out;
    EXPECT_EQ(runValidate({path}, out), 0) << out.str();
    if (!c.covered) {
      EXPECT_EQ(out.str(), "ok: " + path + "\n");
      continue;
    }
    const std::string warning = "pit \"Pit\" at z 121.5: the floor \"Track/Ground/" + std::string(c.sand) +
                                "\" (z " + c.covered +
                                ") runs over it (the pit is z 119.5 to 123.5), so it cannot be seen; end the "
                                "floor at the pit's near edge and start it again at its far edge";
    EXPECT_NE(out.str().find(": warning: " + warning + "\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("ok: " + path + "\n"), std::string::npos) << out.str();
  }
}

}  // namespace
}  // namespace sbs::test
