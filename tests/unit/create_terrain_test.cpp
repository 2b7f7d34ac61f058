// The track generator: the course reset on the track fixture (doors, end scenes, buttons, stair
// blocks, "stairs", picked gifts) at level start and after a played course, the gate swinging open
// over a second, the end scenes, the gift pairs across rows and their sides, heart shapes, giving
// generated objects back to the pool, the shuffle, a track with its pieces missing, and the scene
// checks that name each missing piece.
#include <gtest/gtest.h>

#include "support/contract_cases.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "support/test_support.h"
#include "track/create_terrain.h"
#include "track/markers.h"
#include "track/object_pool_manager.h"
#include "track/power_up.h"

namespace sbs::test {
namespace {

constexpr float kEps = 1e-4f;
const std::string kFixture = SBS_FIXTURES_DIR "/track.json";

bool sameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }
// The local turn about y, in (-180, 180].
float yaw(const Node& n) {
  const float y = n.localEulerAngles().y;
  return y > 180.0f ? y - 360.0f : y;
}

// The track fixture: the track root "Track" with two button groups (a nine-block FloorButton1 and
// a three-block FloorButton5 whose third block is switched off), a "Stairs1" lift, three gifts
// under the obstacle root (the first and third listed in pickedGifts), and the pool node "Pool".
class CreateTerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    Problems problems;
    scene_ = tw_.world->resources().loadSceneFile(kFixture, problems);
    ASSERT_NE(scene_, nullptr);
    ASSERT_TRUE(problems.empty()) << formatProblem(problems.front());
  }

  // Creation, then the first frame (the reset runs before it).
  void start() {
    tw_.world->setScene(std::move(scene_));
    tw_.frames(1);
    ct_ = node("").getComponent<CreateTerrain>();
    ASSERT_NE(ct_, nullptr);
  }

  Scene& scene() { return scene_ ? *scene_ : *tw_.world->scene(); }
  Node& node(const std::string& path) {
    Node* n = scene().find(path.empty() ? "Track" : "Track/" + path);
    if (!n) throw std::runtime_error("the track fixture has no node " + path);
    return *n;
  }
  Node& pool() { return *scene().find("Pool"); }
  size_t errorCount() const { return tw_.sink.of("error").size(); }

  TestWorld tw_;
  std::unique_ptr<Scene> scene_;
  CreateTerrain* ct_ = nullptr;
};

// What the reset leaves, node by node.
struct ResetRow {
  const char* path;
  bool active;
  float localY;  // NAN: not checked
};

const ResetRow kResetState[] = {
    {"End/Scence1", false, NAN},
    {"End/Scence2", false, NAN},
    {"End/Scence3", false, NAN},
    {"ButtonGroup1/Button", true, 0.05f},
    {"ButtonGroup1/End", true, NAN},
    {"ButtonGroup1/Flights/Cube1", false, -3.18f},
    {"ButtonGroup1/Flights/Cube5", false, -3.18f},
    {"ButtonGroup1/Flights/Cube9", false, -3.18f},
    {"ButtonGroup5/Button", true, 0.05f},
    {"ButtonGroup5/End", true, NAN},
    {"ButtonGroup5/Flights/Cube1", false, -3.18f},
    {"ButtonGroup5/Flights/Cube2", false, -3.18f},
    {"Lift/stairs", true, NAN},
    {"ZhangAi/Gift1", true, NAN},  // picked, listed: shown again
    {"ZhangAi/Gift3", true, NAN},
    {"ZhangAi/Gift2", false, NAN},  // not listed (a diamond parks in the pool): stays hidden
};

void expectResetState(const std::function<Node&(const std::string&)>& node) {
  for (const ResetRow& row : kResetState) {
    SCOPED_TRACE(row.path);
    Node& n = node(row.path);
    EXPECT_EQ(n.activeSelf(), row.active);
    if (!std::isnan(row.localY)) {
      EXPECT_NEAR(n.localPosition().y, row.localY, kEps);
    }
  }
  for (const char* door : {"End/Door/Men1/pCylinder18", "End/Door/Men1/pCylinder17"})
    EXPECT_TRUE(sameRotation(node(door).localRotation(), Quat(1, 0, 0, 0))) << door;
}

TEST_F(CreateTerrainTest, CreationFindsItsPiecesAndTheFirstFrameResetsTheCourse) {
  tw_.world->setScene(std::move(scene_));
  CreateTerrain* ct = node("").getComponent<CreateTerrain>();
  EXPECT_EQ(ct->obstacleRoot.get(), &node("ZhangAi"));
  EXPECT_EQ(ct->partingScene.get(), &node("End/Scence1"));
  EXPECT_EQ(ct->weddingScene.get(), &node("End/Scence2"));
  EXPECT_EQ(ct->danceScene.get(), &node("End/Scence3"));
  EXPECT_EQ(ct->leftDoor.get(), &node("End/Door/Men1/pCylinder18"));
  EXPECT_EQ(ct->rightDoor.get(), &node("End/Door/Men1/pCylinder17"));
  // Created only: the scenes are still shown and the door still open.
  EXPECT_TRUE(node("End/Scence2").activeSelf());
  EXPECT_FALSE(sameRotation(node("End/Door/Men1/pCylinder18").localRotation(), Quat(1, 0, 0, 0)));

  tw_.frames(1);
  expectResetState([this](const std::string& p) -> Node& { return node(p); });
  // The button keeps its x and z; the reset only raises it.
  EXPECT_NEAR(node("ButtonGroup1/Button").localPosition().x, 0.5f, kEps);
  EXPECT_NEAR(node("ButtonGroup1/Button").localPosition().z, 0.25f, kEps);
  EXPECT_NEAR(node("ButtonGroup1/Flights/Cube4").localPosition().z, 5.0f, kEps);
  // A block that was already switched off is not one of the reset's: it keeps its place.
  EXPECT_FALSE(node("ButtonGroup5/Flights/Cube3").activeSelf());
  EXPECT_NEAR(node("ButtonGroup5/Flights/Cube3").localPosition().y, 1.0f, kEps);
  EXPECT_EQ(errorCount(), 0u);
}

TEST_F(CreateTerrainTest, InitAfterAPlayedCourseResetsEverythingAndKeepsThePickedList) {
  start();
  // Play the course: both buttons pressed and their flights up, the end reached, a lift taken, a
  // gift picked again.
  for (const char* group : {"ButtonGroup1", "ButtonGroup5"}) {
    Node& button = node(std::string(group) + "/Button");
    button.setLocalPosition({button.localPosition().x, -0.1f, button.localPosition().z});
    node(std::string(group) + "/End").setActive(false);
  }
  for (int k = 1; k <= 9; ++k) {
    Node& block = node("ButtonGroup1/Flights/Cube" + std::to_string(k));
    block.setActive(true);
    block.setLocalPosition({0, 0.16f, block.localPosition().z});
  }
  for (int k = 1; k <= 2; ++k) node("ButtonGroup5/Flights/Cube" + std::to_string(k)).setActive(true);
  node("Lift/stairs").setActive(false);
  ct_->OpenTheDoor();
  tw_.frames(90);
  ct_->showWeddingScene();
  node("ZhangAi/Gift1").setActive(false);
  ct_->pickedGifts.push_back(&node("ZhangAi/Gift1"));

  ct_->Init();
  expectResetState([this](const std::string& p) -> Node& { return node(p); });
  ASSERT_EQ(ct_->pickedGifts.size(), 3u);  // not emptied: the gift picked twice is listed twice
  EXPECT_EQ(ct_->pickedGifts[2].get(), &node("ZhangAi/Gift1"));
}

TEST_F(CreateTerrainTest, TheDoorsSwingOpenOverOneSecondAndInitClosesThemAtOnce) {
  start();
  Node& door1 = node("End/Door/Men1/pCylinder18");
  Node& door2 = node("End/Door/Men1/pCylinder17");
  const Quat open1 = quatFromEuler({0, 90, 0});
  const Quat open2 = quatFromEuler({0, -90, 0});
  ct_->OpenTheDoor();
  tw_.frames(25, 0.02f);  // half way: on the move, not there yet
  EXPECT_FALSE(sameRotation(door1.localRotation(), open1));
  EXPECT_FALSE(sameRotation(door1.localRotation(), Quat(1, 0, 0, 0)));
  // Opposite ways: door 1 turns to +y, door 2 to -y.
  EXPECT_GT(yaw(door1), 1.0f);
  EXPECT_LT(yaw(door2), -1.0f);
  tw_.frames(25, 0.02f);
  EXPECT_TRUE(sameRotation(door1.localRotation(), open1));
  EXPECT_TRUE(sameRotation(door2.localRotation(), open2));

  ct_->Init();
  EXPECT_TRUE(sameRotation(door1.localRotation(), Quat(1, 0, 0, 0)));
  EXPECT_TRUE(sameRotation(door2.localRotation(), Quat(1, 0, 0, 0)));

  // A reset during the swing closes the gate for good: the swing does not carry on.
  ct_->OpenTheDoor();
  tw_.frames(10, 0.02f);
  ct_->Init();
  tw_.frames(60, 0.02f);
  EXPECT_TRUE(sameRotation(door1.localRotation(), Quat(1, 0, 0, 0)));
  EXPECT_TRUE(sameRotation(door2.localRotation(), Quat(1, 0, 0, 0)));
}

TEST_F(CreateTerrainTest, EachEndingShowsExactlyItsOwnScene) {
  struct Case {
    const char* what;
    void (CreateTerrain::*op)();
    bool shown[3];
  };
  const Case cases[] = {
      {"parting", &CreateTerrain::showPartingScene, {true, false, false}},
      {"wedding", &CreateTerrain::showWeddingScene, {false, true, false}},
      {"dance", &CreateTerrain::showDanceScene, {false, false, true}},
      {"none", &CreateTerrain::hideEndScenes, {false, false, false}},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* s : {"End/Scence1", "End/Scence2", "End/Scence3"}) node(s).setActive(true);
    (ct_->*c.op)();
    EXPECT_EQ(node("End/Scence1").activeSelf(), c.shown[0]);
    EXPECT_EQ(node("End/Scence2").activeSelf(), c.shown[1]);
    EXPECT_EQ(node("End/Scence3").activeSelf(), c.shown[2]);
  }
}

// --- generator operations --------------------------------------------------------------------

const char* const kPairNames[7][2] = {
    {"Basketball", "Lipstick"},  {"Hat_Man", "Hat_Woman"},     {"Shoe_Man", "High_heeled_shoes"},
    {"Watch", "necklace"},       {"Skirt_Man", "Skirt_Woman"}, {"Wallet", "Lady_bag"},
    {"tobacco pipe", "perfume"},
};

// The pool primed with one gift node per name (carrying the gift marker), so the pairs come from
// the pool's lists rather than from resources.
class GeneratorTest : public CreateTerrainTest {
 protected:
  void SetUp() override {
    CreateTerrainTest::SetUp();
    start();
    poolManager_ = pool().getComponent<ObjectPoolManager>();
    ASSERT_EQ(ObjectPoolManager::of(tw_.world.get()), poolManager_);
  }
  Node* park(const std::string& name, bool giftMarker, bool shapeMarker) {
    Node* n = scene().addRoot(name);
    if (giftMarker) n->addComponent<PowerUp>();
    if (shapeMarker) n->addComponent<HeartShapeMarker>();
    poolManager_->AddObjectToPool(name, n);
    return n;
  }
  ObjectPoolManager* poolManager_ = nullptr;
};

TEST_F(GeneratorTest, EachPairKindPutsItsTwoGiftsOnOppositeSidesOfItsRow) {
  struct Row {
    int i;
    float z;
  };
  const Row rows[] = {{0, 10.0f}, {3, 40.0f}, {1, 20.0f}, {-1, 0.0f}};
  uint32_t seed = 1;
  for (int listi = 1; listi <= 7; ++listi)
    for (const Row& row : rows) {
      SCOPED_TRACE("kind " + std::to_string(listi) + " row " + std::to_string(row.i));
      Node* first = park(kPairNames[listi - 1][0], true, false);
      Node* second = park(kPairNames[listi - 1][1], true, false);
      // The side follows the parity of a draw from 1 to 99 of the shared generator.
      tw_.world->services().random.seed(++seed);
      Random same(seed);
      const bool odd = same.range(1, 100) % 2 == 1;

      ct_->placeGiftPair(row.i, listi);
      ASSERT_EQ(ct_->pairFirst(), first);
      ASSERT_EQ(ct_->pairSecond(), second);
      for (Node* gift : {first, second}) {
        EXPECT_EQ(gift->parent(), &node("ZhangAi"));
        EXPECT_TRUE(gift->activeSelf());
        // World coordinates: the obstacle root stands 5 units down the track.
        EXPECT_NEAR(gift->position().z, row.z, kEps);
        EXPECT_NEAR(gift->localPosition().z, row.z - 5.0f, kEps);
        EXPECT_NEAR(gift->position().y, 0.0f, kEps);
      }
      EXPECT_NEAR(first->position().x, odd ? -1.6f : 1.6f, kEps);
      EXPECT_NEAR(second->position().x, -first->position().x, kEps);
    }
  EXPECT_EQ(errorCount(), 0u);
}

TEST_F(GeneratorTest, BothSidesComeUpAcrossDraws) {
  bool seen[2] = {false, false};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    park("Watch", true, false);
    park("necklace", true, false);
    tw_.world->services().random.seed(seed);
    ct_->placeGiftPair(0, 4);
    seen[ct_->pairFirst()->position().x < 0 ? 0 : 1] = true;
  }
  EXPECT_TRUE(seen[0]);
  EXPECT_TRUE(seen[1]);
}

TEST_F(GeneratorTest, AKindOutsideOneToSevenReplacesTheLastPairOrDoesNothingBeforeAny) {
  const size_t before = node("ZhangAi").childCount();
  for (int listi : {0, 8, -3}) ct_->placeGiftPair(2, listi);
  EXPECT_EQ(ct_->pairFirst(), nullptr);
  EXPECT_EQ(node("ZhangAi").childCount(), before);
  EXPECT_EQ(errorCount(), 0u);  // the pool was not asked for anything

  Node* first = park("Wallet", true, false);
  Node* second = park("Lady_bag", true, false);
  ct_->placeGiftPair(0, 6);
  ct_->placeGiftPair(4, 9);  // the same two, moved to row 4
  EXPECT_EQ(ct_->pairFirst(), first);
  EXPECT_NEAR(first->position().z, 50.0f, kEps);
  EXPECT_NEAR(second->position().z, 50.0f, kEps);
  EXPECT_NEAR(first->position().x, -second->position().x, kEps);
  EXPECT_EQ(node("ZhangAi").childCount(), before + 2);
}

TEST_F(GeneratorTest, SelcetObjTakesThePairInactiveAndLeavesItWhereThePoolPutIt) {
  Node* first = park("Hat_Man", true, false);
  park("Hat_Woman", true, false);
  ct_->takeGiftPair(2);
  ASSERT_EQ(ct_->pairFirst(), first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(ct_->pairSecond()->activeSelf());
  EXPECT_EQ(first->parent(), nullptr);  // at the scene root
}

TEST_F(GeneratorTest, HeartShapesGoUnderTheObstacleRootAtTheirDistance) {
  for (int i : {0, 7, -1}) ct_->placeHeartShape(i, 30);
  EXPECT_EQ(node("ZhangAi").childCount(), 3u);
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    Node* shape = park("zaoxing" + std::to_string(i), false, true);
    ct_->placeHeartShape(i, 10 * i);
    EXPECT_EQ(shape->parent(), &node("ZhangAi"));
    EXPECT_TRUE(shape->activeSelf());
    EXPECT_NEAR(glm::length(shape->localPosition() - Vec3(0, 0, 10.0f * static_cast<float>(i))), 0.0f, kEps);
  }
}

TEST_F(GeneratorTest, ClearZhangAiGivesTheActiveShapesAndGiftsBackUnderTheirOwnNames) {
  Node* shape = park("zaoxing2", false, true);
  ct_->placeHeartShape(2, 30);
  Node* gift = park("Basketball", true, false);
  Node* gift2 = park("Lipstick", true, false);
  ct_->placeGiftPair(1, 1);
  // A hidden shape under the root is not one of the active ones; a plain child is not generated.
  Node* hidden = park("zaoxing3", false, true);
  ct_->placeHeartShape(3, 40);
  hidden->setActive(false);

  ct_->returnCourseObjects();
  for (Node* n : {shape, gift, gift2}) {
    EXPECT_EQ(n->parent(), &pool()) << n->name;
    EXPECT_FALSE(n->activeSelf()) << n->name;
  }
  EXPECT_EQ(hidden->parent(), &node("ZhangAi"));
  EXPECT_EQ(node("ZhangAi/Gift1").parent(), &node("ZhangAi"));
  // Back in the lists they came from.
  EXPECT_EQ(poolManager_->GetObject("zaoxing2"), shape);
  EXPECT_EQ(poolManager_->GetObject("Lipstick"), gift2);
}

TEST_F(GeneratorTest, WithoutAPoolTheGeneratorSaysSoAndPlacesNothing) {
  tw_.world->destroy(&pool());
  tw_.frames(1);
  ASSERT_EQ(ObjectPoolManager::of(tw_.world.get()), nullptr);
  const size_t before = node("ZhangAi").childCount();
  ct_->placeGiftPair(0, 1);
  ct_->placeHeartShape(1, 10);
  ct_->returnCourseObjects();
  EXPECT_EQ(node("ZhangAi").childCount(), before);
  EXPECT_EQ(errorCount(), 3u);
}

// --- lists -----------------------------------------------------------------------------------

TEST(CreateTerrainShuffle, ShortListsAndPermutations) {
  struct Case {
    std::vector<int> list;
    bool fixed;  // the result is known exactly
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{}, true, {}},
      {{7}, true, {7}},
      {{1, 2}, true, {2, 1}},  // the only partner index is 0
      {{1, 2, 3, 4, 5, 6, 7, 8}, false, {}},
  };
  for (const Case& c : cases)
    for (int run = 0; run < 20; ++run) {
      SCOPED_TRACE(c.list.size());
      std::vector<int> list = c.list;
      std::vector<int>& back = CreateTerrain::Shuffle(list);
      EXPECT_EQ(&back, &list);  // the same list, reordered in place
      if (c.fixed) {
        EXPECT_EQ(list, c.expected);
      } else {
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.list);
        // The last element is always swapped with an earlier one.
        EXPECT_NE(list.back(), c.list.back());
      }
    }
}

TEST_F(CreateTerrainTest, ClearZhangAisLeavesAnEmptyListThatLaterPicksStillUse) {
  start();
  ct_->forgetPickedGifts();
  EXPECT_TRUE(ct_->pickedGifts.empty());
  node("ZhangAi/Gift1").setActive(false);
  node("ZhangAi/Gift3").setActive(false);
  ct_->Init();
  EXPECT_FALSE(node("ZhangAi/Gift1").activeSelf());  // dropped from the list, so not shown again
  ct_->pickedGifts.push_back(&node("ZhangAi/Gift3"));
  ct_->Init();
  EXPECT_TRUE(node("ZhangAi/Gift3").activeSelf());
}

// --- missing pieces --------------------------------------------------------------------------

TEST(CreateTerrainMissingPieces, ABareTrackResetsOpensAndGeneratesWithoutCrashing) {
  registerEngineTypes();
  registerGameTypes();
  TestWorld tw;
  auto scene = std::make_unique<Scene>("bare");
  Node* track = scene->addRoot("Track");
  track->tag = "Terrain";
  auto* ct = track->addComponent<CreateTerrain>();
  Node* button = scene->addRoot("LooseButton");  // a button with no group
  button->tag = "Button";
  Node* groupless = scene->addRoot("Group")->addChild("Button");  // a group without End or Flights
  groupless->tag = "Button";
  scene->addRoot("Lift")->tag = "Stairs1";  // no "stairs"
  Node* gone = scene->addRoot("Gone");
  ct->pickedGifts.push_back(gone);
  tw.world->setScene(std::move(scene));
  tw.world->destroy(gone);
  tw.frames(1);

  EXPECT_EQ(ct->obstacleRoot.get(), nullptr);
  ct->Init();
  ct->OpenTheDoor();
  ct->showWeddingScene();
  ct->placeGiftPair(0, 1);
  ct->placeGiftPair(0, 0);
  ct->placeHeartShape(1, 10);
  ct->returnCourseObjects();
  tw.frames(70);
  EXPECT_NEAR(button->localPosition().y, 0.05f, kEps);
  EXPECT_NEAR(groupless->localPosition().y, 0.05f, kEps);
}

// --- scene checks ----------------------------------------------------------------------------

// The node at a slash path of names in a scene document.
Json& nodeAt(Json& doc, const std::string& path) {
  Json* list = &doc["nodes"];
  Json* found = nullptr;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (found) list = &(*found)["children"];
    found = nullptr;
    for (auto& n : *list)
      if (n.value("name", "") == name) found = &n;
    if (!found) throw std::runtime_error("the fixture has no node " + path);
    if (slash == std::string::npos) return *found;
    start = slash + 1;
  }
}

void removeNode(Json& doc, const std::string& path) {
  const size_t slash = path.rfind('/');
  Json& siblings = nodeAt(doc, path.substr(0, slash))["children"];
  const std::string name = path.substr(slash + 1);
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].value("name", "") == name) {
      siblings.erase(i);
      return;
    }
  throw std::runtime_error("the fixture has no node " + path);
}

TEST(CreateTerrainContract, TheFixturePassesAndEachMissingPieceIsNamedAtItsBehaviour) {
  registerEngineTypes();
  registerGameTypes();
  EXPECT_TRUE(validateFile(kFixture).empty());

  const std::string ct = "/nodes/0/components/0";
  // FloorButton1 on ButtonGroup1/Flights, the group's third child once its End is gone.
  const std::string flight1 = "/nodes/0/children/2/children/2/components/0";
  const std::vector<ContractCase> cases = {
      {"no wedding scene",
       [](Json& d) { removeNode(d, "Track/End/Scence2"); },
       {{ct, "CreateTerrain looks for a child \"End/Scence2\" of the node tagged \"Terrain\""}}},
      {"no gate: its doors are not named again",
       [](Json& d) { removeNode(d, "Track/End/Door"); },
       {{ct, "CreateTerrain looks for a child \"End/Door\" of the node tagged \"Terrain\""}}},
      {"no obstacle root",
       [](Json& d) {
         removeNode(d, "Track/ZhangAi");
         nodeAt(d, "Track")["components"][0]["ZhangAis"] = Json::array();
       },
       {{ct, "CreateTerrain looks for a child \"ZhangAi\" of the node tagged \"Terrain\""}}},
      {"a button group without its flights node",
       [](Json& d) { removeNode(d, "Track/ButtonGroup5/Flights"); },
       {{ct, "CreateTerrain looks for a child \"Flights\" of \"Track/ButtonGroup5\""}}},
      {"a lift without its stairs",
       [](Json& d) { removeNode(d, "Track/Lift/stairs"); },
       {{ct, "CreateTerrain looks for a child \"stairs\" of \"Track/Lift\""}}},
      {"a group without its End: the reset and the flight both miss it",
       [](Json& d) { removeNode(d, "Track/ButtonGroup1/End"); },
       {{ct, "CreateTerrain looks for a child \"End\" of \"Track/ButtonGroup1\""},
        {flight1, "ButtonColidr1 looks for a child \"End\" of \"Track/ButtonGroup1\""}}},
  };
  expectContractProblems(kFixture, cases);
}

}  // namespace
}  // namespace sbs::test
