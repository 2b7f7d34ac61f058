// The scene's object pool: which node a request hands out (earliest given back first, then a new
// one from the prefab), reuse without new objects, stale entries, where given-back and handed-out
// nodes stand, the single instance across scene changes, and names that have no prefab or are
// not plain names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game_types.h"
#include "platform/engine_types.h"
#include "platform/render/particles.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"
#include "track/object_pool_manager.h"

namespace sbs::test {
namespace {

// Allows a small distance, since a world position that has passed through a moved and turned
// parent comes back with rounding.
bool near(const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; }

bool isRoot(const Scene& scene, const Node* n) {
  for (const auto& r : scene.roots())
    if (r.get() == n) return true;
  return false;
}

// A scene with the pool on a moved and turned node, and two loose nodes A and B named "HitDebuff"
// (a name with a prefab), so handing out a parked node and making a new one look different.
class ObjectPoolTest : public ::testing::Test {
 protected:
  // The types are registered before any component is added. The two loose nodes carry no
  // components, so a ParticleEmitter on a node shows that it came from the prefab.
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    auto scene = std::make_unique<Scene>("pool");
    Node* poolNode = scene->addRoot("Pool");
    // With the pool away from the origin and turned, a node that kept its local place on being
    // parked would end up somewhere else in the world, and the position checks would notice.
    poolNode->setPosition({10, 0, -4});
    poolNode->setEulerAngles({0, 90, 0});
    pool_ = poolNode->addComponent<ObjectPoolManager>();
    a_ = scene->addRoot("HitDebuff");
    b_ = scene->addRoot("HitDebuff");
    a_->setPosition({1, 2, 3});
    b_->setPosition({-1, 0, 7});
    // The world takes over the scene here. The raw pointers kept by the fixture own nothing and
    // hold only while that scene and those nodes exist.
    tw_.world->setScene(std::move(scene));
  }
  Scene& scene() { return *tw_.world->scene(); }

  TestWorld tw_;
  ObjectPoolManager* pool_ = nullptr;
  Node* a_ = nullptr;
  Node* b_ = nullptr;
};

TEST_F(ObjectPoolTest, HandsOutEarliestGivenBackFirstThenMakesANewNode) {
  pool_->AddObjectToPool("HitDebuff", a_);
  pool_->AddObjectToPool("HitDebuff", b_);
  // The pool is a queue, not a stack: a_ went in first and comes out first.
  EXPECT_EQ(pool_->GetObject("HitDebuff"), a_);
  EXPECT_EQ(pool_->GetObject("HitDebuff"), b_);
  Node* made = pool_->GetObject("HitDebuff");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, a_);
  EXPECT_NE(made, b_);
  EXPECT_EQ(made->name, "HitDebuff");
  EXPECT_NE(made->getComponent<ParticleEmitter>(), nullptr) << "a new node comes from the prefab";
  EXPECT_TRUE(tw_.sink.of("error").empty());
}

TEST_F(ObjectPoolTest, HandedOutNodeIsActiveAtTheRootWhereItWasParked) {
  a_->setEulerAngles({0, 30, 0});
  // Read before parking, so that the later comparison is with the world rotation the node had
  // while loose.
  const Quat turned = a_->rotation();
  pool_->AddObjectToPool("HitDebuff", a_);
  Node* out = pool_->GetObject("HitDebuff");
  ASSERT_EQ(out, a_);
  EXPECT_TRUE(out->activeInHierarchy());
  EXPECT_EQ(out->parent(), nullptr);
  EXPECT_TRUE(isRoot(scene(), out));
  EXPECT_TRUE(near(out->position(), {1, 2, 3}));
  // A quaternion and its negative are the same turn, hence the absolute value. The dot product is
  // the cosine of half the angle between the two, so 0.9999 allows about 1.6 degrees.
  EXPECT_GT(std::abs(glm::dot(out->rotation(), turned)), 0.9999f);
}

TEST_F(ObjectPoolTest, GivenBackNodeIsInactiveUnderThePoolWithItsWorldPlaceKept) {
  Node* holder = scene().addRoot("Holder");
  holder->setPosition({0, 5, 0});
  // Changing parent keeps the world place. Had the local position been kept instead, the node
  // would now stand at (1, 7, 3) and the last check would fail.
  a_->setParent(holder);
  pool_->AddObjectToPool("HitDebuff", a_);
  EXPECT_FALSE(a_->activeSelf());
  EXPECT_EQ(a_->parent(), pool_->node());
  EXPECT_TRUE(near(a_->position(), {1, 2, 3}));
}

TEST_F(ObjectPoolTest, PlacedRequestSetsWorldPositionAndRotation) {
  pool_->AddObjectToPool("HitDebuff", a_);
  const Quat q = quatFromEuler({0, 45, 0});
  // The node was parked at (1, 2, 3), so both checks show that the place asked for wins over the
  // one it was parked with.
  Node* out = pool_->GetObject("HitDebuff", {4, 0, 9}, q);
  EXPECT_TRUE(near(out->position(), {4, 0, 9}));
  EXPECT_GT(std::abs(glm::dot(out->rotation(), q)), 0.9999f);
}

TEST_F(ObjectPoolTest, TakeAndReturnCyclesMakeNoNewObjects) {
  pool_->AddObjectToPool("HitDebuff", pool_->GetObject("HitDebuff"));  // warm up: one from the prefab
  // Counted after the warm-up, with one node parked. The loop ends in that same state, so the two
  // counts can be compared directly.
  const size_t live = ObjectRegistry::liveCount();
  Node* first = pool_->GetObject("HitDebuff");
  pool_->AddObjectToPool("HitDebuff", first);
  for (int i = 0; i < 50; ++i) {
    Node* n = pool_->GetObject("HitDebuff");
    EXPECT_EQ(n, first);
    pool_->AddObjectToPool("HitDebuff", n);
  }
  EXPECT_EQ(ObjectRegistry::liveCount(), live);
}

TEST_F(ObjectPoolTest, DestroyedFrontEntryIsReplacedAndTheNextStillWaits) {
  pool_->AddObjectToPool("HitDebuff", a_);
  pool_->AddObjectToPool("HitDebuff", b_);
  tw_.world->destroy(a_);
  // destroy() only marks the node; the frame carries the destruction out, leaving the pool with an
  // entry whose node is gone.
  tw_.frames(1);
  Node* made = pool_->GetObject("HitDebuff");
  EXPECT_NE(made, b_) << "a stale front entry is replaced by a new node, not by the next entry";
  EXPECT_EQ(made->name, "HitDebuff");
  // One request used up one stale entry, so b_ has moved to the front and is handed out now.
  EXPECT_EQ(pool_->GetObject("HitDebuff"), b_);
}

TEST_F(ObjectPoolTest, NodeGivenBackTwiceIsHandedOutOnce) {
  pool_->AddObjectToPool("HitDebuff", a_);
  pool_->AddObjectToPool("HitDebuff", a_);
  EXPECT_EQ(pool_->GetObject("HitDebuff"), a_);
  // A second entry for a_ must not hand it out while its first taker still has it; this request
  // gets another node.
  EXPECT_NE(pool_->GetObject("HitDebuff"), a_);
}

TEST_F(ObjectPoolTest, ListsAreKeptApartByName) {
  // The list is chosen by the name passed in, not by the node's own name, which is "HitDebuff"
  // here.
  pool_->AddObjectToPool("Diamond", a_);  // given back under a name nobody asks for
  Node* out = pool_->GetObject("HitDebuff");
  EXPECT_NE(out, a_);
  EXPECT_FALSE(a_->activeSelf());
  EXPECT_EQ(a_->parent(), pool_->node());
}

TEST_F(ObjectPoolTest, DestroyAllDestroysParkedNodesAndEmptiesTheLists) {
  pool_->AddObjectToPool("HitDebuff", a_);
  pool_->AddObjectToPool("HitDebuff", b_);
  // These references turn false once their nodes are destroyed; the raw pointers could not be
  // asked after the frame.
  NodeRef a(a_), b(b_);
  tw_.world->destroy(b_);  // already on its way out: skipped, not destroyed twice
  pool_->DestroyAll();
  tw_.frames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  Node* made = pool_->GetObject("HitDebuff");
  EXPECT_NE(made->getComponent<ParticleEmitter>(), nullptr);
}

TEST_F(ObjectPoolTest, PoolCannotParkTheNodeThatHoldsIt) {
  Node* holder = scene().addRoot("Holder");
  // The pool now sits below the holder. Parking the holder under the pool would make it a child of
  // its own descendant, so the request has to be refused and the holder left active.
  pool_->node()->setParent(holder);
  pool_->AddObjectToPool("Holder", holder);
  EXPECT_TRUE(holder->activeSelf());
  // The holder has the pool's node as its child, so a child count of 0 tells the new node from it.
  EXPECT_EQ(pool_->GetObject("Holder")->childCount(), 0u) << "a new empty node, not the holder";
  EXPECT_FALSE(tw_.sink.of("error").empty());
}

TEST_F(ObjectPoolTest, MissingPrefabYieldsAnEmptyNodeOfThatNameAndALogLine) {
  Node* n = pool_->GetObject("NoSuchEffect");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->name, "NoSuchEffect");
  EXPECT_TRUE(n->components().empty());
  EXPECT_EQ(n->childCount(), 0u);
  EXPECT_TRUE(n->activeInHierarchy());
  EXPECT_TRUE(isRoot(scene(), n));
  bool named = false;
  for (const Json& line : tw_.sink.of("error"))
    named = named || line.dump().find("NoSuchEffect") != std::string::npos;
  EXPECT_TRUE(named);
}

// Each name would reach a real prefab if it were passed to the file system as it stands.
TEST_F(ObjectPoolTest, NamesThatAreNotPlainLoadNothing) {
  for (const char* name :
       {"../Prefabs/HitDebuff", "x/../HitDebuff", "..\\Prefabs\\HitDebuff", "./HitDebuff", "/HitDebuff"}) {
    SCOPED_TRACE(name);
    // Emptied for each name, so that an error logged for an earlier name cannot satisfy the check
    // for this one.
    tw_.sink.lines.clear();
    Node* n = pool_->GetObject(name);
    ASSERT_NE(n, nullptr);
    // The new node keeps the name exactly as asked for, even though that name was refused for
    // loading.
    EXPECT_EQ(n->name, name);
    EXPECT_TRUE(n->components().empty());
    EXPECT_EQ(n->childCount(), 0u);
    EXPECT_FALSE(tw_.sink.of("error").empty());
  }
}

// --- the single instance -------------------------------------------------------------------

TEST(ObjectPoolOutsideAScene, HandsOutWhatItWasGivenBackUnderItsOwnNode) {
  // A pool on a tree that no scene holds: nothing has a scene root to stand at, so what it hands
  // out, made or parked, stays under the pool's node.
  Node holder("Holder");
  auto* pool = holder.addComponent<ObjectPoolManager>();
  Node* made = pool->GetObject("HitDebuff");
  ASSERT_NE(made, nullptr);
  pool->AddObjectToPool("HitDebuff", made);
  EXPECT_FALSE(made->activeSelf());
  Node* again = pool->GetObject("HitDebuff");
  EXPECT_EQ(again, made);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->parent(), &holder);
}

TEST(ObjectPoolInstance, EmptyUntilAPoolIsCreatedAndAgainOnceItsSceneIsGone) {
  registerEngineTypes();
  TestWorld tw;
  auto scene = std::make_unique<Scene>("first");
  Node* poolNode = scene->addRoot("Pool");
  poolNode->setActive(false);  // not created while inactive
  auto* pool = poolNode->addComponent<ObjectPoolManager>();
  Node* parked = scene->addRoot("FX");
  tw.world->setScene(std::move(scene));
  EXPECT_EQ(ObjectPoolManager::of(tw.world.get()), nullptr);

  poolNode->setActive(true);
  EXPECT_EQ(ObjectPoolManager::of(tw.world.get()), pool);
  pool->AddObjectToPool("FX", parked);
  NodeRef parkedRef(parked);

  auto next = std::make_unique<Scene>("second");
  next->addRoot("Nothing");
  tw.world->setScene(std::move(next));
  EXPECT_EQ(ObjectPoolManager::of(tw.world.get()), nullptr);
  EXPECT_FALSE(parkedRef);

  auto third = std::make_unique<Scene>("third");
  auto* pool3 = third->addRoot("Pool")->addComponent<ObjectPoolManager>();
  tw.world->setScene(std::move(third));
  EXPECT_EQ(ObjectPoolManager::of(tw.world.get()), pool3);
}

TEST(ObjectPoolInstance, LatestCreatedPoolReplacesTheEarlierOne) {
  TestWorld tw;
  auto scene = std::make_unique<Scene>("two pools");
  scene->addRoot("PoolA")->addComponent<ObjectPoolManager>();
  auto* second = scene->addRoot("PoolB")->addComponent<ObjectPoolManager>();
  tw.world->setScene(std::move(scene));
  EXPECT_EQ(ObjectPoolManager::of(tw.world.get()), second);
}

}  // namespace
}  // namespace sbs::test
