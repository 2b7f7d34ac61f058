// What `sidebyside validate` says about a level that lacks a piece the couple controller or the
// overlay looks up: the couple fixture is whole, and each table row takes one piece away and names
// the exact report, at the component that makes the lookup.
#include <gtest/gtest.h>

#include "support/contract_cases.h"

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "couple/player_control.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// Checks that validation and the running game agree on which nodes and components PlayerControl
// and UIManager need. The tests edit a JSON copy of the couple fixture, taking one piece away
// through the helpers below, and look at the reports that follow. One test compares hand-written
// messages. Another goes through each behaviour's lookup table, loads the edited scene, runs a
// frame and compares the members that were filled with what validateFile names. The fixture itself
// has to pass without a problem, or the edited copies would prove little.
const std::string kFixture = SBS_FIXTURES_DIR "/couple.json";
// Where the fixture writes the two behaviours.
const std::string kAtPlayerControl = "/nodes/0/components/0";
// A position, not a name: second node, second component. Reordering the fixture, or removing
// something that stands before it, would make the expected places wrong.
const std::string kAtUIManager = "/nodes/1/components/1";

// The node at a slash path of names in a scene document.
Json& nodeAt(Json& doc, const std::string& path) {
  Json* list = &doc["nodes"];
  Json* found = nullptr;
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    // From the second name on, the search moves to the children of the node just found. A node
    // without children gives a null list, so nothing is found and the throw below reports the
    // whole path. If siblings share a name, the last one is taken.
    if (found) list = found->contains("children") ? &(*found)["children"] : nullptr;
    found = nullptr;
    if (list)
      for (auto& n : *list)
        if (n.value("name", "") == name) found = &n;
    if (!found) throw std::runtime_error("the fixture has no node " + path);
  }
  return *found;
}

void removeNode(Json& doc, const std::string& path) {
  const size_t slash = path.rfind('/');
  // Splits at the last slash: "Couple/Woman" looks for "Woman" among the children of "Couple",
  // while "Terrain" has no slash and is looked for among the top nodes.
  Json& siblings = slash == std::string::npos ? doc["nodes"] : nodeAt(doc, path.substr(0, slash))["children"];
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].value("name", "") == name) {
      // Erasing moves the later siblings down by one, so the loop ends here and removes one node
      // at most.
      siblings.erase(i);
      return;
    }
  throw std::runtime_error("the fixture has no node " + path);
}

void removeComponent(Json& doc, const std::string& path, const std::string& type) {
  Json& components = nodeAt(doc, path)["components"];
  for (size_t i = 0; i < components.size(); ++i)
    if (components[i]["type"] == type) {
      components.erase(i);
      return;
    }
  // A fixture that has changed makes the case fail loudly instead of testing a document from which
  // nothing was taken.
  throw std::runtime_error("the fixture's node " + path + " has no " + type);
}

// Every node of the document with the tag, made untagged.
void untag(Json& nodes, const std::string& tag) {
  for (auto& n : nodes) {
    // Goes on after a match, since a second node with the tag would still satisfy the lookup and
    // no report would come.
    if (n.value("tag", "") == tag) n["tag"] = "Untagged";
    if (n.contains("children")) untag(n["children"], tag);
  }
}

class SceneContractsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, so when the tests share a process these registrations are
    // repeated and have to allow it.
    registerEngineTypes();
    registerGameTypes();
    // The process id keeps test programs running at the same time out of each other's directory,
    // which TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("sbs_contracts_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const Json& doc) {
    const std::string path = (dir_ / "couple.json").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned. Each call writes over the same file.
    std::ofstream(path) << doc.dump(2);
    return path;
  }

  fs::path dir_;
};

TEST_F(SceneContractsTest, TheCoupleFixtureMeetsEveryContract) {
  std::ostringstream out;
  // The report is captured so that a failure prints which contract the fixture broke.
  EXPECT_EQ(runValidate({kFixture}, out), 0) << out.str();
}

TEST_F(SceneContractsTest, EachMissingPieceIsNamedOnceAtTheBehaviourThatLooksForIt) {
  const std::string pc = "PlayerControl looks for ";
  const std::string ui = "UIManager looks for ";
  // A lost node is reported at the highest missing step of its path: without "Slider" the report
  // names "Slider" and not the images below it. A node that is there but lacks its component gets
  // the "on its child" wording instead.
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
         // With its tag gone the couple's node can only be called by its name, hence "of
         // \"Couple\"" in the report. The overlay reaches the couple by tag, so the same edit
         // gives it a report of its own.
         nodeAt(d, "Couple")["tag"] = "Untagged";
         removeNode(d, "Couple/Woman");
       },
       {{kAtPlayerControl, pc + "a child \"Woman\" of \"Couple\""},
        {kAtUIManager, ui + "an active node tagged \"Player\""}}},
  };
  expectContractProblems(kFixture, cases);
}

// True when taking away what `gone` names also takes away what `e` names: the same tag, or the
// same path below the owner or a path under it.
bool below(const LookupList::Entry& e, const LookupList::Entry& gone) {
  // Path and tag lookups are taken as independent. A path in a table must therefore not lead to a
  // branch that holds the only node with a tag from the same table, or that tag's entry would be
  // expected filled and come out empty.
  if (e.from != gone.from) return false;
  if (e.from == LookupList::From::Tag) return e.tag == gone.tag;
  // The added slash makes this a test of whole names: losing "Man" also loses "Man/Man", but not a
  // sibling whose name merely begins with "Man".
  return e.path == gone.path || e.path.rfind(gone.path + "/", 0) == 0;
}

// The lookups the game makes and the ones validate asks for are one table: for every entry of the
// couple controller's and the overlay's tables, taking away the piece it names leaves exactly that
// member empty after creation, and validate names the piece at that behaviour.
template <class B>
void expectEachEntryIsBothFilledAndChecked(const std::string& ownerName, const std::string& where,
                                           const std::function<std::string(Json&)>& write) {
  const LookupTable<B>& table = B::lookups();
  // An empty table would leave just the round that removes nothing, and the test would pass
  // without trying a lookup.
  ASSERT_FALSE(table.entries().empty());
  // Runs one round more than there are entries: with three, rounds 0 to 2 each take one away and
  // round 3 keeps the scene whole.
  for (size_t i = 0; i <= table.entries().size(); ++i) {
    const bool whole = i == table.entries().size();  // the last round takes nothing away
    // Read afresh in each round, so removals do not add up.
    std::ifstream in(kFixture);
    Json doc = Json::parse(in);
    std::string expected;
    if (!whole) {
      const LookupList::Entry& e = table.entries()[i];
      SCOPED_TRACE(e.tag + " " + e.path);
      // These are the two kinds of lookup that the branches below know how to take away; another
      // kind stops the test here.
      ASSERT_TRUE(e.from == LookupList::From::Owner || e.from == LookupList::From::Tag);
      if (e.from == LookupList::From::Owner) {
        removeNode(doc, ownerName + "/" + e.path);
        expected = "a child \"" + e.path + "\" of the node tagged \"" + table.ownerTag() + "\"";
      } else {
        untag(doc["nodes"], e.tag);
        expected = "an active node tagged \"" + e.tag + "\"";
      }
    }
    const std::string file = write(doc);

    TestWorld tw;
    Problems problems;
    std::unique_ptr<Scene> scene = tw.world->resources().loadSceneFile(file, problems);
    ASSERT_NE(scene, nullptr);
    tw.world->setScene(std::move(scene));
    // The members are filled when the behaviours are created, so a frame has to run before they
    // are looked at.
    tw.frames(1);
    // Found by name, because the rounds change tags and nodes below the owner but leave its name
    // alone.
    Node* owner = tw.world->scene()->find(ownerName);
    ASSERT_NE(owner, nullptr);
    const B* behaviour = owner->getComponent<B>();
    ASSERT_NE(behaviour, nullptr);
    // In the whole round i is one past the end. The check below therefore tests `whole` first, and
    // the || keeps entries()[i] from being read.
    for (size_t k = 0; k < table.entries().size(); ++k)
      EXPECT_EQ(table.filled(*behaviour, k), whole || !below(table.entries()[k], table.entries()[i]))
          << "entry " << k << " with entry " << i << " taken away";

    // Keeps the reports made at this behaviour; the same missing piece may also be reported
    // elsewhere.
    std::vector<std::string> named;
    for (const Problem& p : validateFile(file))
      if (p.where == where) named.push_back(p.message);
    if (whole) {
      // The message after << is evaluated only when the check fails, so front() is not called on
      // an empty list.
      EXPECT_TRUE(named.empty()) << named.front();
    } else {
      const std::string line = std::string(B::staticType().name) + " looks for " + expected;
      // Asks for the exact line but allows others beside it; the table of cases above is where
      // full lists of reports are given.
      EXPECT_NE(std::find(named.begin(), named.end(), line), named.end()) << line;
    }
  }
}

TEST_F(SceneContractsTest, EachLookupTableEntryIsWhatCreationFillsAndWhatValidateNames) {
  // The lambda's name hides the fixture's method, so the call inside needs this-> to reach it.
  const auto write = [this](const Json& doc) { return this->write(doc); };
  // The node name and the place in the document must point to the same behaviour, since one is
  // used to inspect the members and the other to pick out the reports.
  expectEachEntryIsBothFilledAndChecked<PlayerControl>("Couple", kAtPlayerControl, write);
  expectEachEntryIsBothFilledAndChecked<UIManager>("Canvas", kAtUIManager, write);
}

}  // namespace
}  // namespace sbs::test
