// What `sidebyside validate` says about a level that lacks a piece the couple controller or the
// overlay looks up: the couple fixture is whole, and each table row takes one piece away and names
// the exact report, at the component that makes the lookup.
#include <gtest/gtest.h>

#include "support/contract_cases.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game_types.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/scene/type_info.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// SBS_FIXTURES_DIR is a string literal, joined to the file name at compile time.
const std::string kFixture = SBS_FIXTURES_DIR "/couple.json";
// Where the fixture writes the two behaviours.
const std::string kAtPlayerControl = "/nodes/0/components/0";
// These paths count positions and not names, so a node or component put in front of either
// behaviour in the fixture shifts them and every expected report with them.
const std::string kAtUIManager = "/nodes/1/components/1";

// The node at a slash path of names in a scene document.
Json& nodeAt(Json& doc, const std::string& path) {
  // `list` holds the siblings to search and `found` the match on the level above. For
  // "Canvas/Slider" the first round searches the top-level nodes for Canvas, the second searches
  // the children of Canvas for Slider.
  Json* list = &doc["nodes"];
  Json* found = nullptr;
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    // A match without children leaves no list, so the next name on the path ends in the error
    // below.
    if (found) list = found->contains("children") ? &(*found)["children"] : nullptr;
    found = nullptr;
    if (list)
      for (auto& n : *list)
        if (n.value("name", "") == name) found = &n;
    // A path that no longer fits the fixture stops the test; otherwise the row would go on with a
    // document it never changed.
    if (!found) throw std::runtime_error("the fixture has no node " + path);
  }
  // The reference points into `doc`, so an edit through it changes the document itself; it must
  // not be kept across an erase in the same array.
  return *found;
}

void removeNode(Json& doc, const std::string& path) {
  const size_t slash = path.rfind('/');
  // The last slash splits parent from name: "Couple/Man" searches the children of Couple for Man,
  // and a path without a slash searches the top-level nodes.
  Json& siblings = slash == std::string::npos ? doc["nodes"] : nodeAt(doc, path.substr(0, slash))["children"];
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].value("name", "") == name) {
      // The erase moves later siblings down by one, so the loop ends here. Behind a removed
      // top-level node the positions in the paths change too; Terrain can go because it stands
      // after both behaviours.
      siblings.erase(i);
      return;
    }
  throw std::runtime_error("the fixture has no node " + path);
}

void removeComponent(Json& doc, const std::string& path, const std::string& type) {
  Json& components = nodeAt(doc, path)["components"];
  for (size_t i = 0; i < components.size(); ++i)
    if (components[i]["type"] == type) {
      // Components behind the erased one move down as well, which changes their position in a
      // report.
      components.erase(i);
      return;
    }
  throw std::runtime_error("the fixture's node " + path + " has no " + type);
}

class SceneContractsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    dir_ = fs::temp_directory_path() / ("sbs_contracts_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const Json& doc) {
    const std::string path = (dir_ / "couple.json").string();
    std::ofstream(path) << doc.dump(2);
    return path;
  }

  fs::path dir_;
};

// The unchanged fixture has to pass first: only then does a problem in the table below come from
// that row's edit alone. The collected output is shown when the result is not 0.
TEST_F(SceneContractsTest, TheCoupleFixtureMeetsEveryContract) {
  std::ostringstream out;
  EXPECT_EQ(runValidate({kFixture}, out), 0) << out.str();
}

TEST_F(SceneContractsTest, EachMissingPieceIsNamedOnceAtTheBehaviourThatLooksForIt) {
  // Each report opens with the component that makes the lookup, so these two beginnings also tell
  // which of the two paths belongs to the row.
  const std::string pc = "PlayerControl looks for ";
  const std::string ui = "UIManager looks for ";
  // A row holds a title, an edit and the reports expected after it. When a parent is missing, the
  // report names the shortest path that fails: without the gauge it is "Slider", not
  // "Slider/Love_Fill/RightLove". When UIManager itself is removed, its own lookups go with it,
  // and only PlayerControl reports.
  const std::vector<ContractCase> cases = {
      {"no node tagged UIM",
       [](Json& d) { nodeAt(d, "Canvas")["tag"] = "Untagged"; },
       {{kAtPlayerControl, pc + "an active node tagged \"UIM\""}}},
      {"the overlay without its behaviour",
       [](Json& d) { removeComponent(d, "Canvas", "UIManager"); },
       {{kAtPlayerControl, pc + "a UIManager on the node tagged \"UIM\" (\"Canvas\")"}}},
      {"no right love image node",
       [](Json& d) { removeNode(d, "Canvas/Slider/Love_Fill/RightLove"); },
       {{kAtUIManager, ui + "a child \"Slider/Love_Fill/RightLove\" of the node tagged \"UIM\""}}},
      {"right love without its Image",
       [](Json& d) { removeComponent(d, "Canvas/Slider/Love_Fill/RightLove", "Image"); },
       {{kAtUIManager,
         ui + "an Image on its child \"Slider/Love_Fill/RightLove\" (under the node tagged \"UIM\")"}}},
      {"no gauge at all: named once, not once per image",
       [](Json& d) { removeNode(d, "Canvas/Slider"); },
       {{kAtUIManager, ui + "a child \"Slider\" of the node tagged \"UIM\""}}},
      {"the Retry button without its Button",
       [](Json& d) { removeComponent(d, "Canvas/Game Interface/ZuanShi/Retry", "Button"); },
       {{kAtUIManager,
         ui + "a Button on its child \"Game Interface/ZuanShi/Retry\" (under the node tagged \"UIM\")"}}},
      {"the diamond counter without its Text",
       [](Json& d) { removeComponent(d, "Canvas/GemaWate/ZuanShi/NumText", "Text"); },
       {{kAtUIManager,
         ui + "a Text on its child \"GemaWate/ZuanShi/NumText\" (under the node tagged \"UIM\")"}}},
      {"no touch hint",
       [](Json& d) { removeNode(d, "Canvas/GemaWate/TAPTOPLAY"); },
       {{kAtUIManager, ui + "a child \"GemaWate/TAPTOPLAY\" of the node tagged \"UIM\""}}},
      {"no man's carrier: his animator and outfits are not listed again",
       [](Json& d) { removeNode(d, "Couple/Man"); },
       {{kAtPlayerControl, pc + "a child \"Man\" of the node tagged \"Player\""}}},
      {"a missing outfit node",
       [](Json& d) { removeNode(d, "Couple/Woman/Women/Genesis8Female/ShiftDress"); },
       {{kAtPlayerControl,
         pc + "a child \"Woman/Women/Genesis8Female/ShiftDress\" of the node tagged \"Player\""}}},
      {"the man without his Animator",
       [](Json& d) { removeComponent(d, "Couple/Man/Man", "Animator"); },
       {{kAtPlayerControl, pc + "an Animator on its child \"Man/Man\" (under the node tagged \"Player\")"}}},
      {"no camera tag",
       [](Json& d) { nodeAt(d, "Couple/Main Camera")["tag"] = "Untagged"; },
       {{kAtPlayerControl, pc + "an active node tagged \"MainCamera\""}}},
      {"an inactive end area",
       [](Json& d) { nodeAt(d, "End")["active"] = false; },
       {{kAtPlayerControl, pc + "an active node tagged \"End\" (the one in the scene is inactive)"}}},
      {"no track",
       [](Json& d) { removeNode(d, "Terrain"); },
       {{kAtUIManager, ui + "an active node tagged \"Terrain\""}}},
      {"the track without its generator",
       [](Json& d) { removeComponent(d, "Terrain", "CreateTerrain"); },
       {{kAtUIManager, ui + "a CreateTerrain on the node tagged \"Terrain\" (\"Terrain\")"}}},
      {"the couple untagged: the overlay misses it, the couple's own lookups name its node",
       [](Json& d) {
         // Two edits together show how the wording changes. PlayerControl can still search below
         // its own node, so it names "Couple" where other rows say the node tagged "Player".
         // UIManager depends on the tag and reports that alone, without a second line for the
         // missing Woman.
         nodeAt(d, "Couple")["tag"] = "Untagged";
         removeNode(d, "Couple/Woman");
       },
       {{kAtPlayerControl, pc + "a child \"Woman\" of \"Couple\""},
        {kAtUIManager, ui + "an active node tagged \"Player\""}}},
  };
  // The shared helper takes the path of the fixture and not a loaded document, and checks the rows
  // against it.
  expectContractProblems(kFixture, cases);
}

}  // namespace
}  // namespace sbs::test
