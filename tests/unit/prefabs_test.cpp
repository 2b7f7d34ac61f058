// The prefabs behind the pool names: every name the game asks the pool for has its file, the file
// passes the checker, and the pool makes a complete object from it (no empty stand-in, no error
// line). Effects carry a particle emitter; gifts the gift marker, a trigger volume, the tag of
// whose gift they are and the floor ring of that colour; heart shapes their marker and hearts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game_types.h"
#include "platform/assets/json_file.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"
#include "track/markers.h"
#include "track/object_pool_manager.h"
#include "track/power_up.h"

namespace sbs::test {
namespace {

enum class Kind { Effect, ManGift, WomanGift, Shape };

struct PoolName {
  const char* name;
  Kind kind;
};

// The gift pairs go man's first, woman's second, as the track generator places them.
const std::vector<PoolName>& poolNames() {
  static const std::vector<PoolName> names = {
      {"HitDebuff", Kind::Effect},
      {"Heart filled with", Kind::Effect},
      {"Heart-broken", Kind::Effect},
      {"FX_Death", Kind::Effect},
      {"FX_Death2", Kind::Effect},
      {"Basketball", Kind::ManGift},
      {"Lipstick", Kind::WomanGift},
      {"Hat_Man", Kind::ManGift},
      {"Hat_Woman", Kind::WomanGift},
      {"Shoe_Man", Kind::ManGift},
      {"High_heeled_shoes", Kind::WomanGift},
      {"Watch", Kind::ManGift},
      {"necklace", Kind::WomanGift},
      {"Skirt_Man", Kind::ManGift},
      {"Skirt_Woman", Kind::WomanGift},
      {"Wallet", Kind::ManGift},
      {"Lady_bag", Kind::WomanGift},
      {"tobacco pipe", Kind::ManGift},
      {"perfume", Kind::WomanGift},
      {"zaoxing1", Kind::Shape},
      {"zaoxing2", Kind::Shape},
      {"zaoxing3", Kind::Shape},
      {"zaoxing4", Kind::Shape},
      {"zaoxing5", Kind::Shape},
      {"zaoxing6", Kind::Shape},
  };
  return names;
}

std::string prefabPath(const std::string& name) {
  return std::string(SBS_ASSETS_DIR) + "/Prefabs/" + name + ".json";
}

class PrefabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    auto scene = std::make_unique<Scene>("prefabs");
    pool_ = scene->addRoot("Pool")->addComponent<ObjectPoolManager>();
    tw_.world->setScene(std::move(scene));
  }
  TestWorld tw_;
  ObjectPoolManager* pool_ = nullptr;
};

TEST_F(PrefabsTest, EveryPoolNameHasACheckedFileAndMakesACompleteObject) {
  for (const PoolName& p : poolNames()) {
    SCOPED_TRACE(p.name);
    const std::string path = prefabPath(p.name);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    for (const Problem& problem : validateFile(path)) ADD_FAILURE() << formatProblem(problem);

    tw_.sink.lines.clear();
    Node* n = pool_->GetObject(p.name);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->name, p.name);
    EXPECT_TRUE(tw_.sink.of("error").empty()) << tw_.sink.of("error").front().dump();

    // Something to see: every drawn part names its material (a forgotten one draws plain white).
    std::vector<MeshRenderer*> renderers;
    n->getComponentsInChildren(renderers, true);
    EXPECT_FALSE(renderers.empty());
    for (MeshRenderer* r : renderers) {
      EXPECT_FALSE(r->materialNames.empty()) << r->node()->path();
      EXPECT_TRUE(MeshRenderer::isPrimitiveMesh(r->mesh) || tw_.world->resources().mesh(r->mesh))
          << r->node()->path() << ": " << r->mesh;
    }
  }
}

TEST_F(PrefabsTest, EachKindCarriesWhatTheGameFindsItBy) {
  for (const PoolName& p : poolNames()) {
    SCOPED_TRACE(p.name);
    Node* n = pool_->GetObject(p.name);
    switch (p.kind) {
      case Kind::Effect:
        EXPECT_NE(n->getComponentInChildren<ParticleEmitter>(), nullptr);
        EXPECT_EQ(n->getComponentInChildren<PowerUp>(true), nullptr) << "the clearing would take it";
        EXPECT_EQ(n->getComponentInChildren<HeartShapeMarker>(true), nullptr) << "the clearing would take it";
        break;
      case Kind::ManGift:
      case Kind::WomanGift: {
        const bool man = p.kind == Kind::ManGift;
        EXPECT_EQ(n->tag, man ? "ManItem" : "WomanItem");
        EXPECT_NE(n->getComponent<PowerUp>(), nullptr);
        auto* volume = n->getComponent<Collider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger);
        Node* ring = n->find("Ring");
        ASSERT_NE(ring, nullptr);
        auto* ringLook = ring->getComponent<MeshRenderer>();
        ASSERT_NE(ringLook, nullptr);
        ASSERT_EQ(ringLook->materialNames.size(), 1u);
        EXPECT_EQ(ringLook->materialNames.front(), man ? "RingBlue" : "RingPink");
        break;
      }
      case Kind::Shape: {
        EXPECT_NE(n->getComponent<HeartShapeMarker>(), nullptr);
        EXPECT_EQ(n->getComponentInChildren<PowerUp>(true), nullptr);
        EXPECT_GE(n->childCount(), 5u) << "an arrangement of hearts";
        break;
      }
    }
  }
}

// Every prefab "NAME" that document `j` places, however deep.
void placedPrefabs(const Json& j, std::set<std::string>& out) {
  if (j.is_object())
    if (auto p = j.find("prefab"); p != j.end() && p->is_string()) out.insert(p->get<std::string>());
  if (j.is_structured())
    for (const auto& item : j) placedPrefabs(item, out);
}

// A file under Prefabs that no pool name asks for and no level or prefab places is a leftover or
// a misspelt name.
TEST(PrefabFiles, EveryFileIsAPoolNameOrPlacedByALevel) {
  std::set<std::string> names;
  for (const PoolName& p : poolNames()) names.insert(p.name);
  const std::string assets = SBS_ASSETS_DIR;
  for (const char* folder : {"/levels", "/Prefabs"})
    for (const auto& entry : std::filesystem::directory_iterator(assets + folder)) {
      Problems problems;
      const std::optional<Json> doc = readJsonFile(entry.path().string(), problems);
      ASSERT_TRUE(doc) << entry.path();
      placedPrefabs(*doc, names);
    }
  for (const auto& entry : std::filesystem::directory_iterator(assets + "/Prefabs")) {
    const std::filesystem::path& file = entry.path();
    EXPECT_EQ(file.extension(), ".json") << file;
    EXPECT_TRUE(names.count(file.stem().string()))
        << file.filename() << " is no pool name and nothing places it";
  }
}

}  // namespace
}  // namespace sbs::test
