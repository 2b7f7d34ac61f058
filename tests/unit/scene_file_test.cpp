// Scene and prefab files: what a file says reaches the nodes and components, node references
// resolve once the tree exists, prefab instances take their overrides, and every fault in a file
// is reported at its JSON pointer without stopping at the first and without crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "platform/assets/json_file.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_file.h"
#include "platform/engine_types.h"
#include "platform/physics/physics.h"
#include "platform/services/event_sink.h"
#include "support/test_support.h"
#include "unit/asset_probes.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so no newline translation takes place. A file that cannot
// be opened gives an empty string and no error, so the caller has to check for that, as
// GarbledInputsNeverCrash does.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name keeps tests of one process apart and the process id keeps parallel runs apart. Removing
// the folder first clears what an earlier run with the same id left behind, for instance when an
// ASSERT returned before that test's own clean-up. The caller deletes the folder at the end.
std::string tempFolder(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("sbs_scene_file_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

class SceneFileTest : public ::testing::Test {
 protected:
  // Runs before each test, since component types have to be registered before a file can name
  // them. Both calls are therefore repeated within one process.
  void SetUp() override {
    registerEngineTypes();
    registerAssetProbes();
  }

  // Points a world at the fixture assets. Tests that delete prefab files or write their own fill
  // in a WorldSettings with a temporary folder instead.
  WorldSettings settings() const {
    WorldSettings s;
    s.assetsDir = fixtureAssets();
    return s;
  }

  // Builds an inline scene document, prefabs from the fixture assets.
  Problems problemsOf(const std::string& text) {
    Problems problems;
    // A new library for each call, so no prefab parsed for one document carries over to the next.
    PrefabLibrary prefabs(fixtureAssets());
    // The build runs only when the text parsed, so a syntax error is not followed by problems from
    // a build. The built scene is dropped at the end of the statement; callers look at the
    // problems alone.
    if (auto doc = parseJsonText(text, "inline.json", problems))
      buildScene(*doc, "inline.json", prefabs, problems);
    return problems;
  }
};

TEST_F(SceneFileTest, FieldsAndReferencesFromAFileReachTheScene) {
  TestWorld t(settings());
  Problems problems;
  // The test owns the returned scene, and the raw Node and component pointers below point into it,
  // so it has to outlive them. It is declared after the world and is therefore destroyed before
  // it.
  std::unique_ptr<Scene> scene =
      t.world->resources().loadSceneFile(fixtureAssets() + "/levels/roundtrip.json", problems);
  ASSERT_TRUE(scene) << (problems.empty() ? "" : formatProblem(problems.front()));
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(scene->name(), "roundtrip");

  Node* couple = scene->find("Couple");
  ASSERT_TRUE(couple);
  EXPECT_EQ(couple->tag, "Player");
  EXPECT_EQ(couple->layer(), 8);  // named by the file's own layer table
  EXPECT_EQ(couple->localPosition(), Vec3(0, 0, 9));
  // The angle is compared with a tolerance, while position and scale have to match exactly.
  EXPECT_NEAR(couple->localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(couple->localScale(), Vec3(2, 2, 2));
  // The file's layer names reach the world's layer table.
  EXPECT_EQ(t.world->physics().layers().layerIndex("OcclusionTran"), 8);

  auto* probe = couple->getComponent<FileProbe>();
  ASSERT_TRUE(probe);
  EXPECT_FLOAT_EQ(probe->speed, 4.5f);
  EXPECT_EQ(probe->count, 3);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->label, "hello");
  EXPECT_EQ(probe->offset, Vec3(1, 2, 3));
  EXPECT_EQ(probe->tint, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(probe->words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(probe->target.get(), scene->find("Couple/Man"));
  // The size is asserted before indexing. An entry without a node keeps its slot: the list has
  // three items and the third is null, so the positions of the others do not shift.
  ASSERT_EQ(probe->targets.size(), 3u);
  EXPECT_EQ(probe->targets[0].get(), scene->find("Couple/Woman"));  // an inactive node resolves too
  EXPECT_EQ(probe->targets[1].get(), scene->find("Camera"));        // a root after this one
  EXPECT_TRUE(probe->targets[2].isNull());

  Node* man = scene->find("Couple/Man");
  Node* woman = scene->find("Couple/Woman");
  EXPECT_EQ(man->layer(), 2);
  EXPECT_EQ(man->getComponent<FileMarker>()->value, 7);
  EXPECT_EQ(man->tag, "Untagged");
  EXPECT_TRUE(man->activeSelf());
  // find returned Woman although she is inactive. A node's active flag and a component's enabled
  // flag are separate settings, so both are checked.
  EXPECT_FALSE(woman->activeSelf());
  EXPECT_FALSE(woman->getComponent<FileMarker>()->enabled());
  EXPECT_EQ(scene->find("Camera")->layer(), 2);  // "Ignore Raycast", a built-in name
}

TEST_F(SceneFileTest, APrefabInstanceTakesItsOverridesAndKeepsItsOwnReferences) {
  TestWorld t(settings());
  Problems problems;
  std::unique_ptr<Scene> scene =
      t.world->resources().loadSceneFile(fixtureAssets() + "/levels/roundtrip.json", problems);
  ASSERT_TRUE(scene);
  // The two instances are reached by position, as the third and fourth roots, so the count has to
  // hold before indexing.
  ASSERT_EQ(scene->roots().size(), 4u);

  Node* gift1 = scene->roots()[2].get();
  EXPECT_EQ(gift1->name, "Gift1");                   // overridden
  EXPECT_EQ(gift1->tag, "Gift");                     // from the prefab
  EXPECT_EQ(gift1->layer(), 4);                      // from the prefab
  EXPECT_EQ(gift1->localPosition(), Vec3(5, 0, 0));  // overridden
  ASSERT_TRUE(gift1->find("Body/Hat"));

  // An entry of a type the prefab root has changes that component instead of adding one.
  std::vector<FileMarker*> markers;
  // Collects from gift1 and everything below it, so a second marker added next to the prefab's own
  // would make the count 2. The value 9 replaces the prefab's 3, which gift2 still shows further
  // down.
  gift1->getComponentsInChildren(markers, true);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->value, 9);
  // Fields the instance does not mention keep the prefab's values; its references point into
  // this instance.
  auto* probe = gift1->getComponent<FileProbe>();
  ASSERT_TRUE(probe);
  EXPECT_FLOAT_EQ(probe->speed, 2.0f);
  EXPECT_EQ(probe->label, "gift");
  // Both gifts contain a Body/Hat, so comparing names would prove nothing. The pointer has to
  // equal the node found from gift1 itself.
  EXPECT_EQ(probe->target.get(), gift1->find("Body/Hat"));
  ASSERT_EQ(probe->targets.size(), 2u);
  EXPECT_EQ(probe->targets[0].get(), gift1);  // "." is the prefab root
  EXPECT_EQ(probe->targets[1].get(), gift1->find("Body"));
  // A type the root lacks is added; its references are written in the scene, so they start at the
  // scene's roots.
  auto* watcher = gift1->getComponent<FileWatcher>();
  ASSERT_TRUE(watcher);
  EXPECT_FLOAT_EQ(watcher->weight, 0.25f);
  EXPECT_EQ(watcher->watch.get(), scene->find("Camera"));

  // A plain instance is the prefab as written, with references of its own.
  Node* gift2 = scene->roots()[3].get();
  EXPECT_EQ(gift2->name, "Gift");
  EXPECT_EQ(gift2->localPosition(), Vec3(0, 1, 0));
  // Still the prefab's 3 although gift1, built from the same prefab earlier in the file, was set
  // to 9: overrides must not write into what the instances share.
  EXPECT_EQ(gift2->getComponent<FileMarker>()->value, 3);
  EXPECT_FALSE(gift2->getComponent<FileWatcher>());
  EXPECT_EQ(gift2->getComponent<FileProbe>()->target.get(), gift2->find("Body/Hat"));
}

// A level changes the inside of a placed prefab with child entries named like the copy's children:
// such an entry changes that child as a placing node changes the copy's root, however deep and
// through a prefab placed inside the prefab. Entries that place a prefab, or that name no child
// the copy came with, add nodes.
TEST_F(SceneFileTest, AChildEntryNamedLikeAChildOfTheCopyChangesThatChild) {
  Problems problems;
  PrefabLibrary prefabs(fixtureAssets());
  // The first Wheel entry and Load match children of the Cart copy, and Load is itself a placed
  // Gift, so its Body entry reaches through two prefabs. The last entry is also called Wheel but
  // has a "prefab" key, so it adds a node. Plain is outside any copy and serves as the contrast.
  const std::optional<Json> doc = parseJsonText(R"({"nodes": [
      {"prefab": "Cart", "children": [
        {"name": "Wheel", "position": [1, 2, 3],
         "components": [{"type": "FileMarker", "value": 5}, {"type": "FileProbe", "target": "Cart/Load/Body"}],
         "children": [{"name": "Hub", "active": false}, {"name": "Spoke"}]},
        {"name": "Load", "components": [{"type": "FileMarker", "value": 8}],
         "children": [{"name": "Body", "children": [{"name": "Bow"}]}]},
        {"name": "Spare"}, {"name": "Spare"},
        {"prefab": "Gift", "name": "Wheel"}]},
      {"name": "Plain", "children": [{"name": "B"}, {"name": "B"}]}]})",
                                                "inline.json", problems);
  ASSERT_TRUE(doc);
  const SceneBuild built = buildScene(*doc, "inline.json", prefabs, problems);
  ASSERT_TRUE(problems.empty()) << formatProblem(problems.front());
  // The build result owns the scene, so built has to stay in scope while this reference and the
  // node pointers are used.
  Scene& scene = *built.scene;

  Node* cart = scene.find("Cart");
  ASSERT_TRUE(cart);
  std::vector<std::string> names;
  for (const auto& c : cart->children()) names.push_back(c->name);
  // The changed children keep their places at the front and the added ones follow in file order.
  // The second Spare does not merge into the first, because an entry matches only children the
  // copy came with, not those added by an earlier entry.
  EXPECT_EQ(names, (std::vector<std::string>{"Wheel", "Load", "Spare", "Spare", "Wheel"}));

  Node* wheel = cart->children()[0].get();
  EXPECT_EQ(wheel->localPosition(), Vec3(1, 2, 3));
  std::vector<FileMarker*> markers;
  // Walks the component list instead of calling getComponent, so that a duplicate marker on this
  // node would be counted.
  for (const auto& c : wheel->components())
    if (auto* m = dynamic_cast<FileMarker*>(c.get())) markers.push_back(m);
  ASSERT_EQ(markers.size(), 1u);  // the prefab's marker, changed, not a second one
  EXPECT_EQ(markers[0]->value, 5);
  ASSERT_TRUE(wheel->getComponent<FileProbe>());  // a type the child lacks is added
  EXPECT_EQ(wheel->getComponent<FileProbe>()->target.get(), scene.find("Cart/Load/Body"));
  // One Hub plus the new Spoke. Had the Hub entry added a node beside an existing Hub, there would
  // be three.
  ASSERT_EQ(wheel->childCount(), 2u);
  EXPECT_FALSE(wheel->find("Hub")->activeSelf());
  EXPECT_TRUE(wheel->find("Spoke"));
  // The recorded place of a component that the scene changed is the scene's entry, not the line in
  // the prefab, so a later message about it points at the text that set the value last.
  EXPECT_EQ(built.places.at(markers[0]).where, "/nodes/0/children/0/components/0");

  // Into the Gift placed inside the Cart: its root and its own child change, its references stay.
  Node* load = cart->children()[1].get();
  EXPECT_EQ(load->getComponent<FileMarker>()->value, 8);
  EXPECT_EQ(load->getComponent<FileProbe>()->label, "gift");
  Node* body = load->find("Body");
  // Hat comes from the Gift prefab and Bow is added by the scene, two levels below the Cart.
  ASSERT_EQ(body->childCount(), 2u);
  EXPECT_TRUE(body->find("Hat"));
  EXPECT_TRUE(body->find("Bow"));
  // The prefab's own reference still leads to the Hat of this copy after the overrides around it
  // were applied.
  EXPECT_EQ(load->getComponent<FileProbe>()->target.get(), load->find("Body/Hat"));

  // The tag comes from the Gift prefab, which shows that this Wheel is a placed Gift and not the
  // Cart's wheel under another index.
  EXPECT_EQ(cart->children()[4]->tag, "Gift");       // a placed prefab is always a new node
  EXPECT_EQ(scene.find("Plain")->childCount(), 2u);  // outside a copy, every entry adds
}

TEST_F(SceneFileTest, MalformedJsonIsOneProblemWithFileLineAndColumn) {
  const std::string dir = tempFolder("malformed");
  const std::string path = dir + "/bad.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(path) << "{\n  \"name\": \"x\",\n  \"nodes\": [,]\n}\n";
  TestWorld t(settings());
  Problems problems;
  EXPECT_FALSE(t.world->resources().loadSceneFile(path, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, path);
  // Lines and columns count from 1. In the third line two spaces, "nodes" with its quotes, the
  // colon, a space and the bracket take up columns 1 to 12, so the stray comma is at 13.
  EXPECT_EQ(problems[0].where, "line 3, column 13");
  EXPECT_NE(problems[0].message.find("malformed JSON"), std::string::npos);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the text
  // starts with this prefix.
  EXPECT_EQ(formatProblem(problems[0]).rfind(path + ": line 3, column 13: malformed JSON", 0), 0u);

  // A separate list, so that the count of one covers the missing file alone.
  Problems missing;
  EXPECT_FALSE(t.world->resources().loadSceneFile(dir + "/absent.json", missing));
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].file, dir + "/absent.json");
  fs::remove_all(dir);
}

// One fault per document; each must be the only problem, at the right place, saying what is wrong.
TEST_F(SceneFileTest, EachFaultIsOneProblemAtItsPointer) {
  // One faulty document, the JSON pointer expected for its problem, and a piece of text the
  // message has to contain.
  struct Case {
    const char* doc;
    const char* where;
    const char* says;
  };
  // A pointer names the innermost key at fault, with "/" inside a key written as "~1", so "a/b"
  // ends in a~1b. Where a key is missing there is nothing to point at, so the enclosing object is
  // named: the component for "type", and the empty pointer, meaning the whole document, for
  // "nodes". A bad list item is reported at the field, with its index in the message. The Gift
  // case with target "Body/Hat" fails although the instance has such a node, because a path
  // written in the scene starts at the scene's roots.
  const Case cases[] = {
      {R"({"nodes":[{"name":"A","components":[{"type":"NoSuchType"}]}]})", "/nodes/0/components/0/type",
       "unknown component type \"NoSuchType\""},
      {R"({"nodes":[{"components":[{"type":"FileProbx"}]}]})", "/nodes/0/components/0/type",
       "did you mean \"FileProbe\""},
      {R"({"nodes":[{"components":[{"type":"FileProbe","sped":1}]}]})", "/nodes/0/components/0/sped",
       "FileProbe has no field \"sped\" (did you mean \"speed\"?)"},
      {R"({"nodes":[{"components":[{"type":"FileMarker","zzz":1}]}]})", "/nodes/0/components/0/zzz",
       "(its fields: value)"},
      {R"({"nodes":[{"components":[{"type":"FileProbe","speed":"fast"}]}]})", "/nodes/0/components/0/speed",
       "expected a number, got a string"},
      {R"({"nodes":[{"components":[{"type":"FileProbe","count":1.5}]}]})", "/nodes/0/components/0/count",
       "expected an integer"},
      {R"({"nodes":[{"components":[{"type":"FileProbe","offset":[1,2]}]}]})", "/nodes/0/components/0/offset",
       "expected an array of 3 numbers"},
      {R"({"nodes":[{"components":[{"type":"FileProbe","hits":3}]}]})", "/nodes/0/components/0/hits",
       "run-time state"},
      {R"({"nodes":[{"components":[{"type":"FileProbe","target":"Nobody"}]}]})",
       "/nodes/0/components/0/target", "no node at path \"Nobody\""},
      {R"({"nodes":[{"name":"A","components":[{"type":"FileProbe","targets":["A",7]}]}]})",
       "/nodes/0/components/0/targets", "item 1"},
      {R"({"nodes":[{"components":[{"type":"FileMarker","enabled":1}]}]})", "/nodes/0/components/0/enabled",
       "expected a boolean"},
      {R"({"nodes":[{"components":[{"value":1}]}]})", "/nodes/0/components/0", "no \"type\""},
      {R"({"nodes":[{"components":[{"type":5}]}]})", "/nodes/0/components/0/type", "got an integer"},
      {R"({"nodes":[{"components":["FileMarker"]}]})", "/nodes/0/components/0",
       "expected a component object"},
      {R"({"nodes":[{"components":{"type":"FileMarker"}}]})", "/nodes/0/components", "expected an array"},
      {R"({"nodes":[{"name":"A","postion":[0,0,0]}]})", "/nodes/0/postion",
       "unknown node key \"postion\" (did you mean \"position\"?)"},
      {R"({"nodes":[{"name":"A","children":[{"name":"B"},{"name":"C","a/b":1}]}]})",
       "/nodes/0/children/1/a~1b", "unknown node key \"a/b\""},
      {R"({"nodes":[{"position":[1,2]}]})", "/nodes/0/position",
       "expected an array of 3 numbers, got an array"},
      {R"({"nodes":[{"rotation":"up"}]})", "/nodes/0/rotation",
       "expected an array of 3 numbers, got a string"},
      {R"({"nodes":[{"scale":[1,"2",3]}]})", "/nodes/0/scale", "expected an array of 3 numbers"},
      {R"({"nodes":[{"name":7}]})", "/nodes/0/name", "expected a string, got an integer"},
      {R"({"nodes":[{"tag":null}]})", "/nodes/0/tag", "expected a string, got null"},
      {R"({"nodes":[{"active":"yes"}]})", "/nodes/0/active", "expected a boolean"},
      {R"({"nodes":[{"layer":32}]})", "/nodes/0/layer", "layer 32 is out of range 0-31"},
      {R"({"nodes":[{"layer":-1}]})", "/nodes/0/layer", "out of range"},
      {R"({"nodes":[{"layer":"Watr"}]})", "/nodes/0/layer", "unknown layer \"Watr\""},
      {R"({"nodes":[{"layer":1.5}]})", "/nodes/0/layer", "expected a layer number 0-31 or a layer name"},
      {R"({"layers":{"8":"X"},"nodes":[{"layer":"Y"}]})", "/nodes/0/layer", "X"},  // lists the known names
      {R"({"layers":{"eight":"X"},"nodes":[]})", "/layers/eight", "not a number 0-31"},
      {R"({"layers":{"2":"Mine"},"nodes":[]})", "/layers/2", "built-in \"Ignore Raycast\""},
      {R"({"layers":{"9":""},"nodes":[]})", "/layers/9", "expected a layer name"},
      {R"({"layers":{"9":"UI"},"nodes":[]})", "/layers/9", "used twice"},
      {R"({"layers":[],"nodes":[]})", "/layers", "expected an object of layer names"},
      {R"({"nodes":[3]})", "/nodes/0", "expected a node object, got an integer"},
      {R"({"nodes":{}})", "/nodes", "expected an array of nodes"},
      {R"({"nodes":[],"nodez":[]})", "/nodez", "unknown scene key \"nodez\""},
      {R"({"name":"x"})", "", "a scene needs \"nodes\""},
      {R"({"name":1,"nodes":[]})", "/name", "expected a string"},
      {R"([])", "", "expected a scene object"},
      {R"({"nodes":[{"prefab":"NoSuchPrefab"}]})", "/nodes/0/prefab", "no prefab \"NoSuchPrefab\""},
      {R"({"nodes":[{"prefab":"../Gift"}]})", "/nodes/0/prefab", "prefab name refused"},
      {R"({"nodes":[{"prefab":"Sub/Gift"}]})", "/nodes/0/prefab", "path separator"},
      {R"({"nodes":[{"prefab":""}]})", "/nodes/0/prefab", "empty"},
      {R"({"nodes":[{"prefab":3}]})", "/nodes/0/prefab", "expected a prefab name"},
      {R"({"nodes":[{"prefab":"Gift","components":[{"type":"FileProbe","target":"Body/Hat"}]}]})",
       "/nodes/0/components/0/target", "paths start at a scene root"},
      {R"({"nodes":[{"prefab":"Gift","children":[{"name":"Body","postion":[0,0,0]}]}]})",
       "/nodes/0/children/0/postion", "unknown node key \"postion\""},
      {R"({"nodes":[{"prefab":"Gift","children":[{"name":"Body","children":[{"name":"Hat","components":[{"type":"FileMarker","valu":1}]}]}]}]})",
       "/nodes/0/children/0/children/0/components/0/valu", "FileMarker has no field \"valu\""},
  };
  for (const Case& c : cases) {
    const Problems problems = problemsOf(c.doc);
    // Exactly one: a fault must neither go unnoticed nor set off follow-on problems. The ASSERT
    // leaves the test at the first wrong count, while the EXPECT checks below let the remaining
    // cases run.
    ASSERT_EQ(problems.size(), 1u) << c.doc << "\n" << (problems.empty() ? "" : formatProblem(problems[0]));
    EXPECT_EQ(problems[0].file, "inline.json") << c.doc;
    EXPECT_EQ(problems[0].where, c.where) << c.doc;
    // Only a part of the message is compared, so wording around it may change without breaking the
    // case.
    EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << c.doc << "\n" << problems[0].message;
  }
}

TEST_F(SceneFileTest, ProblemsInsideAPrefabNameThePrefabFile) {
  // Loop contains an instance of itself. The problem is placed at the entry that closes the cycle,
  // inside the prefab file, and the message spells out the chain of names.
  const Problems cycle = problemsOf(R"({"nodes":[{"prefab":"Loop"}]})");
  ASSERT_EQ(cycle.size(), 1u);
  EXPECT_EQ(cycle[0].file, fixtureAssets() + "/Prefabs/Loop.json");
  // Pointers into a prefab file start at its single root node, so there is no leading /nodes/0 as
  // in a scene.
  EXPECT_EQ(cycle[0].where, "/children/0/prefab");
  EXPECT_NE(cycle[0].message.find("instances itself (Loop -> Loop)"), std::string::npos) << cycle[0].message;

  // Instanced twice, its fault is still listed once.
  const Problems faulty = problemsOf(R"({"nodes":[{"prefab":"Faulty"},{"prefab":"Faulty"}]})");
  ASSERT_EQ(faulty.size(), 1u);
  EXPECT_EQ(faulty[0].file, fixtureAssets() + "/Prefabs/Faulty.json");
  EXPECT_EQ(faulty[0].where, "/components/0/valu");
}

TEST_F(SceneFileTest, ABrokenFileListsEveryProblem) {
  TestWorld t(settings());
  Problems problems;
  const std::string path = fixtureAssets() + "/levels/broken.json";
  // A file with any of these faults yields no scene, yet reading goes on past the first one so
  // that they are all listed.
  EXPECT_FALSE(t.world->resources().loadSceneFile(path, problems));
  std::vector<std::string> places;
  // A problem in the scene file itself is noted by its pointer alone; one from another file gets
  // that file's name in front, which keeps /components/0/valu in Faulty.json distinct from a place
  // in the scene.
  for (const auto& p : problems)
    places.push_back((p.file == path ? "" : fs::path(p.file).filename().string()) + p.where);
  // Sorted so that the order in which problems are found does not matter. "Faulty.json" comes last
  // because "/" sorts before letters.
  std::sort(places.begin(), places.end());
  const std::vector<std::string> expected = {
      "/layers/40",
      "/nodes/0/components/0/type",
      "/nodes/0/components/1/speed",
      "/nodes/0/components/1/target",
      "/nodes/1/children/0/prefab",
      "/nodes/1/children/1/prefab",
      "/nodes/1/colour",
      "/nodes/1/layer",
      "/nodes/1/position",
      "Faulty.json/components/0/valu",
  };
  EXPECT_EQ(places, expected);
}

TEST_F(SceneFileTest, ResourcesLoadScenesByNameAndReportThroughTheLog) {
  TestWorld t(settings());
  Resources& resources = t.world->resources();
  // levels/ first; the world's scene requests go through the same loader.
  t.world->requestScene("roundtrip");
  // The request is made before a frame has run, and the scene is examined only after one has.
  t.frames(1);
  ASSERT_TRUE(t.world->scene());
  EXPECT_EQ(t.world->scene()->name(), "roundtrip");
  // Exactly one create call: loading and then entering the world must not create a component
  // twice.
  EXPECT_EQ(t.world->scene()->find("Gift1")->getComponent<FileWatcher>()->createCalls, 1);
  EXPECT_TRUE(t.sink.of("error").empty());

  struct Case {
    const char* name;
    const char* says;
  };
  // loadScene takes a bare name, so even "levels/roundtrip", whose file is there, is refused for
  // its separator.
  const Case refused[] = {
      {"nowhere", "no scene \"nowhere\""},
      {"../../etc/passwd", "cannot load scene \"../../etc/passwd\""},
      {"levels/roundtrip", "path separator"},
      {"", "empty"},
  };
  for (const Case& c : refused) {
    // The log is emptied before each call, so the count of one belongs to this name.
    t.sink.lines.clear();
    EXPECT_FALSE(resources.loadScene(c.name)) << c.name;
    const auto errors = t.sink.of("error");
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0]["text"].get<std::string>().find(c.says), std::string::npos) << errors[0]["text"];
  }

  // A file with problems: one error line per problem, each `file: /pointer: message`.
  t.sink.lines.clear();
  EXPECT_FALSE(resources.loadScene("broken"));
  const auto errors = t.sink.of("error");
  // The same ten problems that ABrokenFileListsEveryProblem lists by place, one log line each.
  ASSERT_EQ(errors.size(), 10u);
  // A prefix check: the first line names broken.json, and the slash after the colon begins the
  // JSON pointer.
  EXPECT_EQ(errors[0]["text"].get<std::string>().rfind(fixtureAssets() + "/levels/broken.json: /", 0), 0u);
}

TEST_F(SceneFileTest, InstantiateByResourceName) {
  TestWorld t(settings());
  Resources& resources = t.world->resources();
  // Here names carry their folder and no extension, unlike the bare names loadScene accepts.
  EXPECT_TRUE(resources.exists("Prefabs/Gift"));
  EXPECT_TRUE(resources.exists("levels/roundtrip"));
  EXPECT_FALSE(resources.exists("Prefabs/NoSuch"));
  // Followed as a path, this would end at levels/roundtrip, which was just found. The name is
  // refused, not resolved.
  EXPECT_FALSE(resources.exists("Prefabs/../levels/roundtrip"));
  EXPECT_FALSE(resources.exists("../assets/Prefabs/Gift"));

  std::unique_ptr<Node> a = resources.instantiate("Prefabs/Gift");
  std::unique_ptr<Node> b = resources.instantiate("Prefabs/Gift");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name, "Gift");
  // The caller owns the new node, which has neither a parent nor a scene until it is placed
  // somewhere.
  EXPECT_FALSE(a->parent());
  EXPECT_FALSE(a->scene());
  // References resolve inside the new tree even without a scene, and each copy gets its own Hat.
  EXPECT_EQ(a->getComponent<FileProbe>()->target.get(), a->find("Body/Hat"));
  EXPECT_EQ(b->getComponent<FileProbe>()->target.get(), b->find("Body/Hat"));
  EXPECT_TRUE(t.sink.of("error").empty());

  struct Case {
    const char* name;
    const char* says;
  };
  const Case refused[] = {
      {"Prefabs/NoSuch", "Prefabs/NoSuch"},
      {"Prefabs/../../x", "path separator"},
      {"Prefabs/..", "not a plain name"},
      {"Prefabs/a/b", "path separator"},
      {"/etc/passwd", "cannot instantiate \"/etc/passwd\""},
      {"levels/roundtrip", "only prefabs"},
      {"Prefabs/Loop", "instances itself"},
  };
  for (const Case& c : refused) {
    t.sink.lines.clear();
    EXPECT_FALSE(resources.instantiate(c.name)) << c.name;
    const auto errors = t.sink.of("error");
    // Unlike a refused scene name, the number of error lines is left open here. They are joined,
    // and the expected text may be in any of them.
    ASSERT_FALSE(errors.empty()) << c.name;
    std::string all;
    for (const auto& e : errors) all += e["text"].get<std::string>() + "\n";
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
  }
}

TEST_F(SceneFileTest, PrefabFilesAreReadOnce) {
  const std::string dir = tempFolder("cache");
  fs::create_directories(dir + "/Prefabs");
  fs::copy_file(fixtureAssets() + "/Prefabs/Gift.json", dir + "/Prefabs/Gift.json");
  WorldSettings s;
  s.assetsDir = dir;
  TestWorld t(s);
  ASSERT_TRUE(t.world->resources().instantiate("Prefabs/Gift"));
  // With the file gone, the next instantiate can succeed only from what the first one kept in
  // memory.
  fs::remove(dir + "/Prefabs/Gift.json");
  EXPECT_TRUE(t.world->resources().instantiate("Prefabs/Gift"));  // parsed once, kept by name
  t.world->resources().clearCache();
  // Clearing the cache forces another read from disk, which now fails.
  EXPECT_FALSE(t.world->resources().instantiate("Prefabs/Gift"));
  fs::remove_all(dir);
}

TEST_F(SceneFileTest, WorldsShareParsedFilesUntilTheirTextChanges) {
  const std::string dir = tempFolder("shared");
  const std::string path = dir + "/level.json";
  // Rewrites the file from scratch. The stream is a temporary, so the new text is on disk when the
  // call returns.
  auto write = [&](const std::string& name) {
    std::ofstream(path, std::ios::trunc) << R"({"name": ")" << name << R"(", "nodes": [{"name": "A"}]})";
  };
  write("one");
  Problems problems;
  const std::shared_ptr<const Json> first = readJsonFileShared(path, problems);
  ASSERT_TRUE(first);
  // Compares the pointers, not the contents: both calls have to hand out the same parsed document.
  EXPECT_EQ(readJsonFileShared(path, problems), first) << "the same text is not parsed again";
  {
    TestWorld a(settings());
    // Both worlds exist before the file changes. World a loads "one", then b has to see "two", so
    // sharing between worlds may not outlast a change of the text. As the two names have equal
    // length, file size cannot reveal the change.
    TestWorld b(settings());
    ASSERT_TRUE(a.world->resources().loadSceneFile(path, problems));
    write("two");  // the same size, saved within the same clock tick as likely as not
    auto scene = b.world->resources().loadSceneFile(path, problems);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->name(), "two");
  }
  EXPECT_TRUE(problems.empty());
  // A broken file is reported in full every time, never served from what it was before.
  std::ofstream(path, std::ios::trunc) << "{\n  \"nodes\": [,]\n}\n";
  // The second pass shows that a failed read leaves nothing behind that would hide or shorten the
  // next report.
  for (int i = 0; i < 2; ++i) {
    Problems broken;
    EXPECT_FALSE(readJsonFileShared(path, broken));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].where, "line 2, column 13");
  }
  fs::remove(path);
  Problems missing;
  // A deleted file has to fail as well, although its text was parsed and shared earlier.
  EXPECT_FALSE(readJsonFileShared(path, missing));
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].message, "cannot read the file");
  fs::remove_all(dir);
}

TEST_F(SceneFileTest, EachLoadedSceneSetsTheWorldsLayerNames) {
  const std::string dir = tempFolder("layers");
  fs::create_directories(dir + "/levels");
  fs::create_directories(dir + "/Prefabs");
  std::ofstream(dir + "/levels/named.json") << R"({"layers":{"8":"OcclusionTran"},"nodes":[]})";
  std::ofstream(dir + "/levels/plain.json") << R"({"nodes":[]})";
  std::ofstream(dir + "/Prefabs/Wall.json") << R"({"layer":"OcclusionTran"})";
  WorldSettings s;
  s.assetsDir = dir;
  TestWorld t(s);
  Resources& resources = t.world->resources();
  // This reference is taken before any scene is loaded and read after each load, so loading has to
  // update this same table.
  const LayerTable& layers = t.world->physics().layers();

  EXPECT_FALSE(resources.instantiate("Prefabs/Wall"));  // no scene has named the layer yet
  ASSERT_TRUE(resources.loadScene("named"));
  EXPECT_EQ(layers.layerIndex("OcclusionTran"), 8);
  EXPECT_EQ(layers.layerIndex("Ignore Raycast"), 2);
  // The prefab that failed above now builds, so neither the failure nor an unknown layer name is
  // remembered. The name is looked up in the table the loaded scene has set.
  std::unique_ptr<Node> wall = resources.instantiate("Prefabs/Wall");
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->layer(), 8);

  ASSERT_TRUE(resources.loadScene("plain"));  // a scene without the name: it is gone
  // An unknown name gives -1. Loading replaces the names given by the previous scene instead of
  // adding to them, while the built-in ones stay.
  EXPECT_EQ(layers.layerIndex("OcclusionTran"), -1);
  EXPECT_EQ(layers.layerIndex("Ignore Raycast"), 2);
  fs::remove_all(dir);
}

// Truncated and garbled versions of a good file, and every value of it swapped for values of other
// kinds: none may crash, and any failure is reported as problems naming the file.
TEST_F(SceneFileTest, GarbledInputsNeverCrash) {
  const std::string good = readText(fixtureAssets() + "/levels/roundtrip.json");
  ASSERT_FALSE(good.empty());
  PrefabLibrary prefabs(fixtureAssets());
  // Makes no demand that the text fails, since a garbled file may still be valid; it checks only
  // that each reported problem has a file and a message. An ASSERT in here returns from the
  // lambda, not from the test.
  auto check = [&](const std::string& text) {
    Problems problems;
    if (auto doc = parseJsonText(text, "fuzz.json", problems)) {
      // Held in a variable so that the scene is built, kept and then destroyed, which puts the
      // teardown of odd scenes under test too.
      SceneBuild build = buildScene(*doc, "fuzz.json", prefabs, problems);
      (void)build;
    }
    for (const auto& p : problems) {
      ASSERT_FALSE(p.file.empty());
      ASSERT_FALSE(p.message.empty());
    }
  };
  // Prefixes in steps of seven characters, beginning with the empty text.
  for (size_t n = 0; n < good.size(); n += 7) check(good.substr(0, n));
  // The fixed seed gives the same edits on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  // Mostly characters that mean something in JSON, plus a control character and the byte 0xff,
  // which cannot occur in UTF-8.
  const std::string noise = "{}[],:\"0123456789.-eE truefalsenull\\/\x01\xff";
  for (int round = 0; round < 400; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // The text must not be empty here, or the modulo would divide by zero. Up to three earlier
      // edits erase at most 8 characters each, 24 in all, so a fixture longer than that is enough.
      const size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = noise[rng() % noise.size()]; break;
        case 1: text.erase(at, 1 + rng() % 8); break;
        default: text.insert(at, 1, noise[rng() % noise.size()]); break;
      }
    }
    check(text);
  }
  // Structural: every value in turn replaced by each other kind of value.
  const Json doc = Json::parse(good);
  std::set<std::string> pointers;  // every leaf and every container above it
  // flatten turns the document into one object whose keys are the JSON pointers of its leaves.
  const Json flat = doc.flatten();
  // Each leaf is cut back one segment at a time: /nodes/0/name gives /nodes/0, then /nodes, and
  // the loop ends at the empty string. The whole document is thus never replaced, and the set
  // drops the containers that many leaves share.
  for (const auto& [leaf, value] : flat.items())
    for (std::string p = leaf; !p.empty(); p = p.substr(0, p.rfind('/'))) pointers.insert(p);
  // One or more values of each JSON kind, among them a number far beyond the range of int and
  // float, a path that climbs upwards, and an array that would be valid as a position. Some
  // replacements may therefore build without a problem.
  const Json replacements[] = {nullptr,
                               1,
                               -7,
                               1e300,
                               "x",
                               "../..",
                               Json::array(),
                               Json::object(),
                               true,
                               Json::array({1, 2, 3}),
                               Json::parse(R"({"type":"FileProbe"})")};
  for (const std::string& pointer : pointers)
    for (const Json& r : replacements) {
      // Starts from a fresh copy, so each document differs from the good one in a single place.
      Json mutated = doc;
      mutated[Json::json_pointer(pointer)] = r;
      Problems problems;
      buildScene(mutated, "fuzz.json", prefabs, problems);
      for (const auto& p : problems) ASSERT_EQ(p.file.empty(), false);
    }
  // Deep nesting is refused, not recursed into.
  std::string deep;
  // 5000 nested nodes, each the sole child of the one around it, then closed in the same number.
  for (int i = 0; i < 5000; ++i) deep += R"({"children":[)";
  deep += "{}";
  for (int i = 0; i < 5000; ++i) deep += "]}";
  Problems problems;
  // Either step may do the refusing, the parser or the build, as long as together they report
  // exactly one problem about the nesting.
  if (auto d = parseJsonText(R"({"nodes":[)" + deep + "]}", "deep.json", problems))
    buildScene(*d, "deep.json", prefabs, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("nested more than"), std::string::npos);
}

}  // namespace
}  // namespace sbs::test
