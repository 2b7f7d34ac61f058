// Limits on what asset files may ask for: number fields in range (a particle emitter that would
// hold two billion particles, a rate of 1e30, a number past a float), nesting and expansion that
// a hostile or mistaken file cannot turn into a crash or an endless build, and the files an
// Animator or a MeshRenderer names held to their own checks. The loader and `validate` report each
// with the same `file: /json/pointer: message` line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/assets/json_file.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_file.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/render/particles.h"
#include "support/test_support.h"
#include "unit/asset_probes.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// Writes small scenes and prefabs to a temporary folder, or takes fixture files, and checks that
// the validator and the loader refuse the same excess with the same line. Most cases go through
// expectOneLineEach, which writes one node to a scene file and passes it to verdicts, where both
// readers run on it. Problems are turned into text and mostly compared whole, so the wording of a
// message is part of what is tested. Other tests set emitters directly in code, read the ranges
// out of the level format document, or push nesting and prefab expansion just past their limits.
std::string limitsAssets() { return std::string(SBS_FIXTURES_DIR) + "/limits/assets"; }

// A throwaway assets folder for generated scenes.
struct Scratch {
  // The process id keeps test processes running side by side apart, and remove_all clears what a
  // process with the same id may have left. Within one process the name is always the same, so
  // only one Scratch may be alive at a time: a second would wipe the first one's files.
  Scratch() {
    root = fs::temp_directory_path() / ("sbs_limits_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Scenes go one folder down because verdicts() takes the folder above a scene's own as the
    // assets folder.
    fs::create_directories(root / "levels");
  }
  ~Scratch() { fs::remove_all(root); }
  // A copy would delete the folder when it goes away, while the first object still uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string write(const std::string& name, const std::string& text) const {
    std::string path = (root / "levels" / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // caller can read the file straight away. An existing file of that name is overwritten.
    std::ofstream(path) << text;
    return path;
  }
  fs::path root;
};

std::vector<std::string> linesOf(const Problems& problems) {
  std::vector<std::string> out;
  for (const Problem& p : problems) out.push_back(formatProblem(p));
  return out;
}

// Every error line a world logged.
std::vector<std::string> errorsOf(const TestWorld& tw) {
  std::vector<std::string> out;
  for (const auto& e : tw.sink.of("error")) out.push_back(e["text"].get<std::string>());
  return out;
}

// Compares whole lines, not parts of them, so a message with anything added or missing does not
// count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One node of a scene, and the problem line validate and the loader each give for it after
// "FILE: " ("" for a node that is fine).
struct NodeCase {
  // Raw JSON text of the node, pasted as it is between the brackets of a scene's "nodes" list, so
  // its place is always /nodes/0.
  const char* node;
  const char* expected;
};

class AssetLimitsTest : public ::testing::Test {
 protected:
  // Each node in a scene file of its own: `validate` and the loader give exactly its line.
  static void expectOneLineEach(const std::vector<NodeCase>& cases);

  // Cases name their components as text, so the types have to be registered before a file is read.
  // gtest runs this before each test, so both calls are repeated within one process.
  void SetUp() override {
    registerEngineTypes();
    registerAssetProbes();
  }

  // What `validate` and the scene loader each say about the scene file at `path`, a file of the
  // levels/ folder of an assets folder.
  struct Verdicts {
    std::vector<std::string> validate;
    std::vector<std::string> loader;
    // Whether the loader returned a scene, kept apart from its problems so that a refusal is
    // checked both as a line and as a null result.
    bool loaded = false;
  };
  static Verdicts verdicts(const std::string& path) {
    Verdicts v;
    v.validate = linesOf(validateFile(path));
    WorldSettings settings;
    // Two steps up from the file: for X/levels/one.json the assets folder is X. A path with fewer
    // folders would give the wrong root.
    settings.assetsDir = fs::path(path).parent_path().parent_path().string();
    TestWorld tw(settings);
    Problems problems;
    // The loaded scene is dropped at once; only whether there was one is kept. A new world for
    // each call means that nothing cached from an earlier file can answer for this one.
    v.loaded = tw.world->resources().loadSceneFile(path, problems) != nullptr;
    v.loader = linesOf(problems);
    return v;
  }
};

TEST_F(AssetLimitsTest, EachNumberOutOfRangeIsOneProblemLineForTheLoaderAndValidate) {
  // A value that its kind cannot hold is reported as such before the field's own range is looked
  // at: rate 1e30 is out of 0 to 1000, rate 1e39 is too large for a number. For the sum, 9000 +
  // 1000 x 1.5 = 10500 is refused, while 5000 + 1000 x 5 = 10000 is exactly at the cap and passes.
  // Items of a list count from 0.
  expectOneLineEach({
      // Every emitter field has its range, ends included.
      {R"({"components":[{"type":"ParticleEmitter","burstCount":2000000000}]})",
       "/nodes/0/components/0/burstCount: 2000000000 is out of range 0 to 10000"},
      {R"({"components":[{"type":"ParticleEmitter","burstCount":-1}]})",
       "/nodes/0/components/0/burstCount: -1 is out of range 0 to 10000"},
      {R"({"components":[{"type":"ParticleEmitter","burstCount":10000,"rate":0}]})", ""},
      {R"({"components":[{"type":"ParticleEmitter","rate":1e30}]})",
       "/nodes/0/components/0/rate: 1e+30 is out of range 0 to 1000"},
      {R"({"components":[{"type":"ParticleEmitter","rate":1e39}]})",
       "/nodes/0/components/0/rate: 1e+39 is too large for a number (at most about 3.4e38 either way)"},
      {R"({"components":[{"type":"ParticleEmitter","lifetime":1e30}]})",
       "/nodes/0/components/0/lifetime: 1e+30 is out of range 0 to 3600"},
      {R"({"components":[{"type":"ParticleEmitter","lifetime":-0.5}]})",
       "/nodes/0/components/0/lifetime: -0.5 is out of range 0 to 3600"},
      {R"({"components":[{"type":"ParticleEmitter","duration":4000}]})",
       "/nodes/0/components/0/duration: 4000 is out of range 0 to 3600"},
      {R"({"components":[{"type":"ParticleEmitter","startSize":-1}]})",
       "/nodes/0/components/0/startSize: -1 is out of range 0 to 100"},
      {R"({"components":[{"type":"ParticleEmitter","startSpeed":-1e5}]})",
       "/nodes/0/components/0/startSpeed: -100000 is out of range -1000 to 1000"},
      {R"({"components":[{"type":"ParticleEmitter","spreadAngle":181}]})",
       "/nodes/0/components/0/spreadAngle: 181 is out of range 0 to 180"},
      {R"({"components":[{"type":"ParticleEmitter","startColor":[1,0.5,2,1]}]})",
       "/nodes/0/components/0/startColor: item 2: 2 is out of range 0 to 1"},
      {R"({"components":[{"type":"ParticleEmitter","seed":4000000000}]})",
       "/nodes/0/components/0/seed: 4000000000 is out of range for an integer (-2147483648 to 2147483647)"},
      // Each field in range, together too many: rate x lifetime at 1e8 and far below.
      {R"({"components":[{"type":"ParticleEmitter","rate":1000,"lifetime":3600}]})",
       "/nodes/0/components/0: burstCount + rate x lifetime is 3600000 particles alive at once; an emitter "
       "holds at most 10000 (lower the burst, the rate or the lifetime)"},
      {R"({"components":[{"type":"ParticleEmitter","burstCount":9000,"rate":1000,"lifetime":1.5}]})",
       "/nodes/0/components/0: burstCount + rate x lifetime is 10500 particles alive at once; an emitter "
       "holds at most 10000 (lower the burst, the rate or the lifetime)"},
      {R"({"components":[{"type":"ParticleEmitter","burstCount":5000,"rate":1000,"lifetime":5}]})", ""},
      // Every other number field holds what its kind can: 32-bit integers, numbers a float holds.
      {R"({"components":[{"type":"FileProbe","count":3000000000}]})",
       "/nodes/0/components/0/count: 3000000000 is out of range for an integer (-2147483648 to 2147483647)"},
      {R"({"components":[{"type":"FileProbe","count":-3000000000}]})",
       "/nodes/0/components/0/count: -3000000000 is out of range for an integer (-2147483648 to 2147483647)"},
      {R"({"components":[{"type":"FileProbe","speed":-1e39}]})",
       "/nodes/0/components/0/speed: -1e+39 is too large for a number (at most about 3.4e38 either way)"},
      {R"({"components":[{"type":"FileProbe","speed":3e38}]})", ""},
      {R"({"components":[{"type":"FileProbe","offset":[0,1e39,0]}]})",
       "/nodes/0/components/0/offset: item 1: 1e+39 is too large for a number (at most about 3.4e38 either "
       "way)"},
      {R"({"components":[{"type":"BoxCollider","size":[1,1,1e300]}]})",
       "/nodes/0/components/0/size: item 2: 1e+300 is too large for a number (at most about 3.4e38 either "
       "way)"},
      {R"({"position":[0,0,1e39]})",
       "/nodes/0/position: item 2: 1e+39 is too large for a number (at most about 3.4e38 either way)"},
      {R"({"scale":[1e300,1,1]})",
       "/nodes/0/scale: item 0: 1e+300 is too large for a number (at most about 3.4e38 either way)"},
  });
}

// Fields whose sense has a range hold to it: colours 0 to 1, sizes and durations 0 or more,
// fractions 0 to 1, and a camera's clip planes far > near > 0, which only both fields together say.
TEST_F(AssetLimitsTest, FieldsWithASenseOfRangeHoldToIt) {
  // A fault in one field points at that field, a fault between two at the component. A farClip of
  // 0 is fine by its own range and fails only against nearClip, whose default of 0.3 is used as
  // the file leaves it out. A nearClip of -1 already fails its own range, and the rule for the
  // pair adds no second line.
  expectOneLineEach({
      {R"({"components":[{"type":"Camera","clearColor":[3e38,0,0,1]}]})",
       "/nodes/0/components/0/clearColor: item 0: 3e+38 is out of range 0 to 1"},
      {R"({"components":[{"type":"Light","color":[1,1,-0.1,1]}]})",
       "/nodes/0/components/0/color: item 2: -0.1 is out of range 0 to 1"},
      {R"({"components":[{"type":"Light","intensity":-1}]})",
       "/nodes/0/components/0/intensity: -1 is out of range 0 or more"},
      {R"({"components":[{"type":"Camera","farClip":0}]})",
       "/nodes/0/components/0: nearClip 0.3 and farClip 0: the camera needs farClip > nearClip > 0"},
      {R"({"components":[{"type":"Camera","nearClip":0,"farClip":100}]})",
       "/nodes/0/components/0: nearClip 0 and farClip 100: the camera needs farClip > nearClip > 0"},
      {R"({"components":[{"type":"Camera","nearClip":5,"farClip":5}]})",
       "/nodes/0/components/0: nearClip 5 and farClip 5: the camera needs farClip > nearClip > 0"},
      {R"({"components":[{"type":"Camera","nearClip":-1,"farClip":100}]})",
       "/nodes/0/components/0/nearClip: -1 is out of range 0 or more"},
      {R"({"components":[{"type":"Camera","nearClip":0.01,"farClip":0.02,"fieldOfView":179}]})", ""},
      {R"({"components":[{"type":"Camera","fieldOfView":180}]})",
       "/nodes/0/components/0/fieldOfView: 180 is out of range 1 to 179"},
      {R"({"components":[{"type":"Environment","fogStart":-5}]})",
       "/nodes/0/components/0/fogStart: -5 is out of range 0 or more"},
      {R"({"components":[{"type":"BoxCollider","size":[1,-1,1]}]})",
       "/nodes/0/components/0/size: item 1: -1 is out of range 0 or more"},
      {R"({"components":[{"type":"SphereCollider","radius":-0.5}]})",
       "/nodes/0/components/0/radius: -0.5 is out of range 0 or more"},
      {R"({"components":[{"type":"BlobShadow","opacity":1.5}]})",
       "/nodes/0/components/0/opacity: 1.5 is out of range 0 to 1"},
      {R"({"components":[{"type":"Canvas","matchWidthOrHeight":1.5,"referenceResolution":[1080,1920]}]})",
       "/nodes/0/components/0/matchWidthOrHeight: 1.5 is out of range 0 to 1"},
      {R"({"components":[{"type":"Canvas","referenceResolution":[0,1920]}]})",
       "/nodes/0/components/0/referenceResolution: item 0: 0 is out of range 1 or more"},
      {R"({"components":[{"type":"Pulse","period":-1}]})",
       "/nodes/0/components/0/period: -1 is out of range 0 or more"},
      {R"({"components":[{"type":"BoxCollider","size":[0,0,0]},{"type":"Light","intensity":0}]})", ""},
  });
}

void AssetLimitsTest::expectOneLineEach(const std::vector<NodeCase>& cases) {
  // One folder serves all cases. Each writes one.json again, so the path in the expected line is
  // the same throughout.
  const Scratch scratch;
  for (const NodeCase& c : cases) {
    // Adds the node's text to each failure below, since all cases fail at the same source lines.
    SCOPED_TRACE(c.node);
    const std::string path =
        scratch.write("one.json", std::string(R"({"name":"one","nodes":[)") + c.node + "]}");
    const Verdicts v = verdicts(path);
    if (*c.expected == '\0') {
      // gtest evaluates the streamed text only when the check fails, so front() is never called on
      // an empty list.
      EXPECT_TRUE(v.validate.empty()) << v.validate.front();
      EXPECT_TRUE(v.loaded);
      continue;
    }
    const std::vector<std::string> expected = {path + ": " + c.expected};
    // Comparing whole lists checks the wording and also that there is no second line, for instance
    // a follow-up caused by the same bad number.
    EXPECT_EQ(v.validate, expected);
    EXPECT_EQ(v.loader, expected);
    EXPECT_FALSE(v.loaded);
  }
}

// The rate of 1000 and the lifetime of 1000 s are each within range; only their product, a million
// particles, is over the cap of 10000. The prefab's pointer starts at /components, because a
// prefab file is itself the node, where a scene has /nodes/0 in front.
TEST_F(AssetLimitsTest, AnEffectPrefabOverTheCapIsNeverTaken) {
  // The pool takes effects from their prefabs while the game runs: one refused there is logged and
  // gives nothing, never a crash mid-play.
  const fs::path root = fs::temp_directory_path() / ("sbs_limits_fx_" + std::to_string(::getpid()));
  fs::create_directories(root / "Prefabs");
  // Again a temporary stream, so the file is complete on disk before the world below looks for it.
  std::ofstream(root / "Prefabs" / "Spray.json")
      << R"({"components":[{"type":"ParticleEmitter","rate":1000,"lifetime":1e3}]})";
  WorldSettings settings;
  settings.assetsDir = root.string();
  TestWorld tw(settings);
  // The caller gets null and the reason goes to the error log, so code that places effects has to
  // cope with a null result.
  EXPECT_EQ(tw.world->resources().instantiate("Prefabs/Spray"), nullptr);
  EXPECT_TRUE(
      contains(errorsOf(tw), (root / "Prefabs" / "Spray.json").string() +
                                 ": /components/0: burstCount + rate x lifetime is 1000000 particles "
                                 "alive at once; an emitter holds at most 10000 (lower the burst, the "
                                 "rate or the lifetime)"));
  fs::remove_all(root);
}

TEST(ParticleLimits, SettingsMadeInCodePastTheCapAreCutToItAndNeverCrash) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    int burstCount;
    float rate;
    float lifetime;
    // Half a second is 25 steps of 0.02 s. The ordinary effect gives 24 + 6 x 0.5 = 27, and none
    // has died as each lives 1.2 s. The infinite lifetime gives 10 + 4 x 0.5 = 12.
    size_t alive;  // after the burst and half a second of emission
    bool refused;  // in a file
  };
  const size_t cap = ParticleEmitter::kMaxParticles;
  // Infinity times 0 is NaN, and no comparison puts NaN above the cap, yet the case of an infinite
  // rate that lives no time must be refused. A rate that is itself NaN must not be, and adds no
  // particles to the burst of 3. A single plain comparison of the sum with the cap cannot satisfy
  // both.
  const Case cases[] = {
      {"a burst of two billion", 2000000000, 0.0f, 1.0f, cap, true},
      {"rate x lifetime of 1e8", 0, 1e6f, 100.0f, cap, true},
      {"a rate of 1e30", 0, 1e30f, 2.0f, cap, true},
      {"an infinite lifetime", 10, 4.0f, inf, 12, true},
      {"an infinite rate that lives no time", 0, inf, 0.0f, cap, true},
      {"an infinite rate and lifetime", 0, inf, inf, cap, true},
      {"a rate that is not a number", 3, nan, 1.0f, 3, false},
      {"a negative burst and rate", -50, -10.0f, 1.0f, 0, false},
      {"an ordinary effect", 24, 6.0f, 1.2f, 27, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleEmitter e;
    e.burstCount = c.burstCount;
    e.rate = c.rate;
    e.lifetime = c.lifetime;
    // Keeps the emitter going for the whole half second, whatever its default duration is.
    e.looping = true;
    e.play();
    for (int i = 0; i < 25; ++i) e.simulate(0.02f);
    EXPECT_EQ(e.particles().size(), c.alive);
    // The memory set aside is held to the cap too. Reserving room for two billion particles would
    // fail even if the number alive were cut afterwards.
    EXPECT_LE(e.particles().capacity(), cap);
    // tooManyProblem() gives an empty text when the settings fit. Code may run settings that a
    // file may not hold: they are cut to the cap instead of refused.
    EXPECT_EQ(!e.tooManyProblem().empty(), c.refused) << e.tooManyProblem();
  }
}

TEST(ParticleLimits, TheRangesInTheLevelFormatAreTheOnesFilesAreHeldTo) {
  // Rows of the table under "### Particle emitters": | `field` | MIN to MAX ... | default |
  std::ifstream doc(std::string(SBS_FIXTURES_DIR) + "/../../docs/level-format.md");
  // An unopened stream would give no lines at all, so the test stops here and names the document
  // it needs.
  ASSERT_TRUE(doc) << "docs/level-format.md";
  const TypeInfo& type = ParticleEmitter::staticType();
  std::string line;
  bool inSection = false;
  int rows = 0;
  while (std::getline(doc, line)) {
    // A second- or third-level heading switches the section on or off, and only the exact title
    // switches it on. A change to that title leaves no rows, which the count at the end catches.
    if (line.rfind("### ", 0) == 0 || line.rfind("## ", 0) == 0) inSection = line == "### Particle emitters";
    // Only rows whose first cell starts with a backtick are fields, which passes over the table's
    // heading row and the line of dashes.
    if (!inSection || line.rfind("| `", 0) != 0) continue;
    // For "| `rate` | 0 to 1000" the name starts at index 3 and the closing backtick is at 7, so 4
    // characters are taken.
    const std::string name = line.substr(3, line.find('`', 3) - 3);
    const FieldInfo* field = type.field(name);
    ASSERT_NE(field, nullptr) << line;
    ++rows;
    // The search from index 3 skips the bar that opens the row and finds the one before the second
    // cell. In the rate row that is index 9, so the range text starts at 11.
    const std::string range = line.substr(line.find("| ", 3) + 2);
    // A field described this way must have no range of its own, being limited only by what an
    // integer holds.
    if (range.rfind("any whole number", 0) == 0) {
      EXPECT_FALSE(field->range) << line;
      continue;
    }
    ASSERT_TRUE(field->range) << line;
    double min = 0, max = 0;
    // The prefix is 10 characters long. Without skipping it, sscanf would take the 4 as the
    // minimum and then fail to find "to".
    const size_t numbers = range.rfind("4 numbers ", 0) == 0 ? 10 : 0;  // "4 numbers 0 to 1"
    ASSERT_EQ(std::sscanf(range.c_str() + numbers, "%lf to %lf", &min, &max), 2) << line;
    // Compared exactly, since both sides are meant to be the same written number. Changing a range
    // in the code therefore means changing the document in the same step.
    EXPECT_EQ(min, field->range->min) << line;
    EXPECT_EQ(max, field->range->max) << line;
  }
  size_t numberFields = 0;
  // Each comparison counts as 0 or 1. The loop above finds rows without a field, and this total
  // finds number fields that have no row.
  for (const FieldInfo& f : type.fields)
    numberFields += f.kind == FieldKind::Int || f.kind == FieldKind::Float || f.kind == FieldKind::Rgba;
  EXPECT_EQ(static_cast<size_t>(rows), numberFields) << "every number field has its row";
}

TEST_F(AssetLimitsTest, NestingPastTheLimitIsOneClearProblemAndNoDeepWalk) {
  const Scratch scratch;
  // 16,000 levels in about 32 KB, as children and as an array inside a field: once crashed validate.
  std::string children, arrays;
  for (int i = 0; i < 16000; ++i) children += R"({"children":[)";
  for (int i = 0; i < 16000; ++i) children += "]}";
  for (int i = 0; i < 16000; ++i) arrays += "[";
  for (int i = 0; i < 16000; ++i) arrays += "]";
  const std::string deepChildren = scratch.write("children.json", R"({"nodes":[)" + children + "]}");
  const std::string deepArrays = scratch.write(
      "arrays.json", R"({"nodes":[{"components":[{"type":"BoxCollider","size":)" + arrays + "}]}]}");
  EXPECT_LT(fs::file_size(deepArrays), 33000u);
  for (const std::string& path : {deepChildren, deepArrays}) {
    const Verdicts v = verdicts(path);
    ASSERT_EQ(v.validate.size(), 1u) << path;
    // Only the part after the position is compared, because the place where the limit is passed
    // differs between the two files.
    EXPECT_NE(v.validate[0].find(": arrays and objects nested more than 512 deep"), std::string::npos)
        << v.validate[0];
    EXPECT_EQ(v.loader, v.validate);
  }

  // Within what JSON may nest but deeper than nodes may: the loader's limit, and validate looks no
  // deeper either (the mesh named down there is not checked, as the node is never built).
  std::string nodes;
  // Every round opens an object and an array, so 230 rounds nest 460 deep. With 2 levels around
  // them and 3 for the innermost component that makes 465, under the 512 that JSON may nest, while
  // 230 nodes are over the 200 allowed.
  for (int i = 0; i < 230; ++i) nodes += R"({"children":[)";
  nodes += R"({"components":[{"type":"MeshRenderer","mesh":"Meshes/nowhere"}]})";
  for (int i = 0; i < 230; ++i) nodes += "]}";
  const std::string deepNodes = scratch.write("nodes.json", R"({"nodes":[)" + nodes + "]}");
  const Verdicts v = verdicts(deepNodes);
  std::string at = "/nodes/0";
  // The loop runs once more than kMaxNodeDepth, so the pointer has 201 steps below the root node:
  // the first node past the limit, not the deepest one in the file.
  for (int i = 0; i <= kMaxNodeDepth; ++i) at += "/children/0";
  const std::vector<std::string> expected = {deepNodes + ": " + at + ": nodes nested more than 200 deep"};
  EXPECT_EQ(v.validate, expected);
  EXPECT_EQ(v.loader, expected);
}

TEST(JsonDepth, ArraysAndObjectsNestAtMost512DeepOutsideStrings) {
  struct Case {
    std::string text;
    const char* where;  // of the one problem, or "" when the text parses
  };
  const auto nest = [](int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
  };
  const Case cases[] = {
      {nest(512, ""), ""},
      {nest(513, ""), "line 1, column 513"},
      {"{\"a\":\n" + nest(600, "1") + "}", "line 2, column 512"},
      {nest(10, "\"" + std::string(2000, '[') + "\""), ""},                     // brackets in a string
      {R"(["a \" [[[[[[ \\",)" + std::string(600, '['), "line 1, column 530"},  // escapes
  };
  // An empty place means that the text must parse; otherwise there must be exactly one problem,
  // compared as a whole line.
  for (const Case& c : cases) {
    Problems problems;
    // parseJsonText returns an optional, so a refusal shows as no value and the reason is found in
    // problems.
    const bool parsed = parseJsonText(c.text, "t.json", problems).has_value();
    if (*c.where == '\0') {
      EXPECT_TRUE(parsed) << (problems.empty() ? "" : formatProblem(problems[0]));
      continue;
    }
    EXPECT_FALSE(parsed);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(formatProblem(problems[0]),
              std::string("t.json: ") + c.where + ": arrays and objects nested more than 512 deep");
  }
}

TEST_F(AssetLimitsTest, APrefabTreeThatMultipliesStopsAtTheCapNamingTheChain) {
  // Ten small prefabs, each with ten children placing the next: 10^10 nodes if built out.
  const std::string level = limitsAssets() + "/levels/fan.json";
  const std::string fan0 = limitsAssets() + "/Prefabs/Fan0.json";
  const std::string says =
      "the tree expands to more than 20000 nodes (through prefabs Fan0 -> Fan1 -> Fan2 -> Fan3 -> Fan4 -> "
      "Fan5 -> Fan6 -> Fan7 -> Fan8 -> Fan9); a scene or prefab may hold at most 20000";
  // The build has to stop while it is expanding. Building everything first and counting afterwards
  // would never finish with this many nodes.
  const Verdicts v = verdicts(level);
  // The problem is placed at the scene's own node that starts the chain. The message carries the
  // prefab names, since a pointer into the scene cannot reach inside them.
  const std::vector<std::string> expected = {level + ": /nodes/1/prefab: " + says};
  EXPECT_EQ(v.validate, expected);
  EXPECT_EQ(v.loader, expected);
  EXPECT_FALSE(v.loaded);
  // The prefab file itself, placed as a prefab at run time too.
  EXPECT_EQ(linesOf(validateFile(fan0)),
            std::vector<std::string>{fan0 + ": /children/0/prefab: " + says.substr(0, says.find("Fan0")) +
                                     says.substr(says.find("Fan1"))});
  WorldSettings settings;
  settings.assetsDir = limitsAssets();
  TestWorld tw(settings);
  // At run time the chain starts with Fan0 again, as it is being placed by name. When the file
  // itself is validated, above, Fan0 is the document and the chain begins at Fan1, which is why
  // its name is cut out of the expected text there.
  EXPECT_EQ(tw.world->resources().instantiate("Prefabs/Fan0"), nullptr);
  EXPECT_TRUE(contains(errorsOf(tw), "Prefabs/Fan0: /: " + says));
}

TEST_F(AssetLimitsTest, TheNodeCapCountsEveryNodeEndsIncluded) {
  // Builds the document in memory, with every node a root and no prefabs, so the number asked for
  // is the number of nodes counted.
  const auto plainNodes = [](int count) {
    Json doc = {{"name", "many"}, {"nodes", Json::array()}};
    for (int i = 0; i < count; ++i) doc["nodes"].push_back({{"name", "N"}});
    return doc;
  };
  PrefabLibrary prefabs(limitsAssets());
  Problems atCap;
  // Exactly at the cap there must be a scene and no problem. Roots count towards the cap like any
  // other node.
  const SceneBuild full = buildScene(plainNodes(kMaxExpandedNodes), "many.json", prefabs, atCap);
  EXPECT_TRUE(atCap.empty());
  // Stops here when there is no scene, since the next line reads through the pointer.
  ASSERT_TRUE(full.scene);
  EXPECT_EQ(full.scene->roots().size(), static_cast<size_t>(kMaxExpandedNodes));
  Problems past;
  // One node more is refused at /nodes/20000, which is the 20001st as indexes start at 0. The
  // message has no chain of prefabs because none took part.
  buildScene(plainNodes(kMaxExpandedNodes + 1), "many.json", prefabs, past);
  EXPECT_EQ(linesOf(past), std::vector<std::string>{"many.json: /nodes/20000: the tree expands to more than "
                                                    "20000 nodes; a scene or prefab may hold at most 20000"});
}

TEST_F(AssetLimitsTest, ValidateHoldsControllersAndMeshFilesToTheirFilesAndTheLoaderToTheAssetsFolder) {
  const std::string level = limitsAssets() + "/levels/names.json";
  // The explanation appended to a refused controller name. It follows both refusals but not the
  // line for a missing file, whose name was well formed.
  const std::string hint = " (a controller is named by its file in anim/, without folder or \".json\")";
  const std::vector<std::string> refused = {
      level +
          ": /nodes/2/components/0/controller: animator controller \"/etc/idle\" refused: resource name "
          "\"/etc/idle\" contains a path separator" +
          hint,
      level +
          ": /nodes/3/components/0/controller: animator controller \"../..\" refused: resource name "
          "\"../..\" contains a path separator" +
          hint,
  };
  // Order counts in the comparison: validate gives the two names that the loader refuses first,
  // for nodes 2 and 3, and then the findings of its own file checks for nodes 1, 4 and 5.
  std::vector<std::string> expected = refused;
  expected.push_back(level +
                     ": /nodes/1/components/0/controller: no animator controller \"nosuch\" (looked for " +
                     limitsAssets() + "/anim/nosuch.json)");
  // A file that exists but does not load is reported at the field that names it, with the file's
  // own first problem quoted inside the line. The author of the scene sees both places at once.
  expected.push_back(level +
                     ": /nodes/4/components/0/controller: animator controller \"endless\" does not load "
                     "(1 problem, the first: " +
                     limitsAssets() +
                     "/anim/endless.json: /states/0/clip/duration: "
                     "1e+39 is too large for a number (at most about 3.4e38 either way))");
  // The value 1e20 would fit in a float, so it is the mesh file's own limit of a million either
  // way that refuses it. The pointer inside the quoted part is into the mesh file, not into the
  // scene.
  expected.push_back(level +
                     ": /nodes/5/components/0/mesh: mesh file \"Meshes/far\" does not load (1 problem, "
                     "the first: " +
                     limitsAssets() +
                     "/Meshes/far.json: /positions/1: 1e+20 is out of range "
                     "-1e6 to 1e6 (keep a mesh about 1 across: its node's scale sizes it))");
  const Verdicts v = verdicts(level);
  EXPECT_EQ(v.validate, expected);
  // Names that would leave anim/ are refused at load as well; a missing or broken file is the
  // running game's to log, as it always was.
  EXPECT_EQ(v.loader, refused);
}

}  // namespace
}  // namespace sbs::test
