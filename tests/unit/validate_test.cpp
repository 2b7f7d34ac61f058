// `sidebyside validate`: the kind of each file is recognised, every problem is printed as
// `file: /json/pointer: message`, the exit code says whether there was any, and scenes are held to
// the contracts behaviours register.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"
#include "unit/asset_probes.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// A throwaway assets folder: <tmp>/assets/{levels,Prefabs}.
struct TempAssets {
  explicit TempAssets(const std::string& name) {
    root = fs::temp_directory_path() / ("sbs_validate_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets/levels");
    fs::create_directories(root / "assets/Prefabs");
  }
  ~TempAssets() { fs::remove_all(root); }
  std::string write(const std::string& relative, const std::string& text) const {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path root;
};

class ValidateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerAssetProbes();
  }
};

TEST_F(ValidateTest, GoodFilesAreOkAndExitZero) {
  const std::vector<std::string> files = {fixtureAssets() + "/levels/roundtrip.json",
                                          fixtureAssets() + "/Prefabs/Gift.json"};
  std::ostringstream out;
  EXPECT_EQ(runValidate(files, out), 0) << out.str();
  EXPECT_EQ(out.str(), "ok: " + files[0] + "\nok: " + files[1] + "\n");
}

TEST_F(ValidateTest, ProblemsArePrintedOnePerLineAndExitOne) {
  const std::string broken = fixtureAssets() + "/levels/broken.json";
  const std::string good = fixtureAssets() + "/Prefabs/Gift.json";
  const Problems problems = validateFile(broken);
  ASSERT_EQ(problems.size(), 10u);

  std::ostringstream out;
  EXPECT_EQ(runValidate({broken, good}, out), 1);
  std::string expected;
  for (const auto& p : problems) expected += formatProblem(p) + "\n";
  expected += "ok: " + good + "\n";
  EXPECT_EQ(out.str(), expected);
  EXPECT_NE(out.str().find(broken + ": /nodes/1/position: expected an array of 3 numbers, got an array\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find(fixtureAssets() + "/Prefabs/Faulty.json: /components/0/valu: "),
            std::string::npos);
}

TEST_F(ValidateTest, TheKindOfFileComesFromTheFile) {
  TempAssets t("kinds");
  // A prefab is one node; its faults are at pointers from its root.
  const std::string prefab = t.write("assets/Prefabs/P.json", R"({"name":"P","colour":1})");
  Problems problems = validateFile(prefab);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].where, "/colour");
  // References in a prefab start at its root, not at a scene root.
  const std::string refs = t.write("assets/Prefabs/R.json",
                                   R"({"name":"R","children":[{"name":"Hat"}],
                                       "components":[{"type":"FileProbe","target":"Hat","targets":["","."]}]})");
  EXPECT_TRUE(validateFile(refs).empty());
  const std::string badRef =
      t.write("assets/Prefabs/B.json", R"({"name":"B","components":[{"type":"FileProbe","target":"B"}]})");
  problems = validateFile(badRef);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("paths start at the prefab root"), std::string::npos);

  // Prefabs named by a scene come from the assets folder the scene sits in.
  const std::string scene =
      t.write("assets/levels/s.json", R"({"nodes":[{"prefab":"R"},{"prefab":"Gift"}]})");
  problems = validateFile(scene);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].where, "/nodes/1/prefab");
  EXPECT_NE(problems[0].message.find(t.root.string() + "/assets/Prefabs/Gift.json"), std::string::npos);

  // Under an "anim" folder a file is an animator controller, whatever it looks like.
  const std::string sceneShaped = R"({"name":"x","nodes":[]})";
  EXPECT_TRUE(validateFile(t.write("assets/levels/plain.json", sceneShaped)).empty());
  problems = validateFile(fixtureAssets() + "/anim/NotAController.json");
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].file, fixtureAssets() + "/anim/NotAController.json");

  // Not an object at all, unreadable, malformed.
  problems = validateFile(t.write("assets/levels/list.json", "[1, 2]"));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("expected a scene"), std::string::npos);
  problems = validateFile((t.root / "absent.json").string());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("cannot read"), std::string::npos);
  problems = validateFile(t.root.string());
  ASSERT_EQ(problems.size(), 1u);
  problems = validateFile(t.write("assets/levels/cut.json", "{\"nodes\": ["));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].where.rfind("line 1, column ", 0), 0u) << problems[0].where;
}

class ContractProbe : public Component {
  SBS_COMPONENT(ContractProbe)
};

const TypeInfo& ContractProbe::staticType() {
  static const TypeInfo type = TypeBuilder<ContractProbe>("ContractProbe").build();
  return type;
}

TEST_F(ValidateTest, ContractsRunForEachComponentOfTheirType) {
  TypeRegistry::global().add(ContractProbe::staticType());
  std::vector<std::string> owners;
  static bool registered = false;  // the registry is global: once per process
  static std::vector<std::string>* seen = nullptr;
  seen = &owners;
  if (!registered) {
    registered = true;
    registerContract("ContractProbe", [](const Scene& scene, const Node& owner, Problems& problems) {
      if (seen) seen->push_back(owner.path());
      if (!scene.findWithTag("UIM")) problems.push_back({"", "", "needs an active node tagged UIM"});
    });
  }
  TempAssets t("contracts");
  t.write("assets/Prefabs/Holder.json", R"({"name":"Holder","children":[{"name":"In",
      "components":[{"type":"ContractProbe"}]}]})");
  const std::string without = t.write("assets/levels/without.json", R"({"nodes":[
      {"name":"A","components":[{"type":"FileMarker"},{"type":"ContractProbe"}]},
      {"prefab":"Holder"}]})");
  const Problems problems = validateFile(without);
  EXPECT_EQ(owners, (std::vector<std::string>{"A", "Holder/In"}));
  ASSERT_EQ(problems.size(), 2u);
  // Placed at the component as written, or at the node that instances the prefab holding it.
  EXPECT_EQ(formatProblem(problems[0]), without + ": /nodes/0/components/1: needs an active node tagged UIM");
  EXPECT_EQ(formatProblem(problems[1]), without + ": /nodes/1: needs an active node tagged UIM");

  const std::string with = t.write("assets/levels/with.json", R"({"nodes":[
      {"name":"A","components":[{"type":"ContractProbe"}]},{"name":"Ui","tag":"UIM"}]})");
  EXPECT_TRUE(validateFile(with).empty());
  std::ostringstream out;
  EXPECT_EQ(runValidate({with, without}, out), 1);
  seen = nullptr;
}

class LoadProbe : public Component {
  SBS_COMPONENT(LoadProbe)
};

const TypeInfo& LoadProbe::staticType() {
  static const TypeInfo type = TypeBuilder<LoadProbe>("LoadProbe").build();
  return type;
}

// A level that breaks a contract still loads and plays (behaviours skip the missing piece), but a
// run must show the gap as plainly as validate does: one error line per problem, at its component.
TEST_F(ValidateTest, LoadingASceneLogsEachContractProblemAndStillLoadsIt) {
  TypeRegistry::global().add(LoadProbe::staticType());
  static bool registered = false;
  if (!registered) {
    registered = true;
    registerContract("LoadProbe", [](const Scene& scene, const Node& owner, Problems& problems) {
      if (!scene.findWithTag("Needed"))
        problems.push_back({"", "", owner.name + " needs a node tagged Needed"});
    });
  }
  TempAssets t("load_contracts");
  const std::string without = t.write("assets/levels/without.json", R"({"nodes":[
      {"name":"A","components":[{"type":"LoadProbe"}]},
      {"name":"B","children":[{"name":"C","components":[{"type":"FileMarker"},{"type":"LoadProbe"}]}]}]})");
  const std::string with = t.write("assets/levels/with.json", R"({"nodes":[
      {"name":"A","components":[{"type":"LoadProbe"}]},{"name":"N","tag":"Needed"}]})");

  TestWorld tw;
  Problems problems;
  std::unique_ptr<Scene> scene = tw.world->resources().loadSceneFile(without, problems);
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(problems.empty()) << formatProblem(problems.front());
  std::vector<std::string> errors;
  for (const auto& e : tw.sink.of("error")) errors.push_back(e["text"]);
  EXPECT_EQ(errors,
            (std::vector<std::string>{without + ": /nodes/0/components/0: A needs a node tagged Needed",
                                      without + ": /nodes/1/children/0/components/1: C needs a node "
                                                "tagged Needed"}));

  // By name, through the level folder, the same lines appear exactly once each.
  WorldSettings settings;
  settings.assetsDir = (t.root / "assets").string();
  TestWorld byName(settings);
  EXPECT_NE(byName.world->resources().loadScene("without"), nullptr);
  EXPECT_EQ(byName.sink.of("error").size(), 2u);

  TestWorld clean;
  EXPECT_NE(clean.world->resources().loadSceneFile(with, problems), nullptr);
  EXPECT_TRUE(clean.sink.of("error").empty());
}

}  // namespace
}  // namespace sbs::test
