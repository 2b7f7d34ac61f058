// Ray casts and the layer table: nearest hit and all hits in order, rays that start inside a
// volume, layer masks with "Ignore Raycast", and layer names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/tween/tweens.h"
#include "support/recorded_checks.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// Checks where rays meet box, sphere and capsule volumes, which volumes a cast may see, and how
// layers and collider fields are named and written. The ray tests share one fixture: a test first
// builds nodes in a scene that the fixture still owns, then hands that scene to the world and
// casts through the physics it gets back. Two parameterised fixtures build on it, one for rays
// that start inside a volume and one for exact surface distances and normals. The layer table and
// collider field tests at the end need neither a scene nor a world.
class RaycastTest : public ::testing::Test {
 protected:
  // The reference is bound to the Scene object, not to the pointer, so scene_ has to be declared
  // before scene and thus initialised first.
  RaycastTest() : scene_(std::make_unique<Scene>("s")), scene(*scene_) {}

  // The box is centred on the given point, so a ray along +z from the origin meets it at z minus
  // half its depth: a unit box at z 3 is hit at 2.5. The scene owns the returned node.
  Node* addBox(const std::string& name, const Vec3& at, const Vec3& size = Vec3(1.0f), int layer = 0) {
    Node* n = scene.addRoot(name);
    n->setPosition(at);
    n->setLayer(layer);
    n->addComponent<BoxCollider>()->setSize(size);
    return n;
  }
  // Call this once per test: the move leaves scene_ empty, while the reference scene still names
  // the same object, now held by the world.
  Physics& load() {
    tw.world->setScene(std::move(scene_));
    return tw.world->physics();
  }

  test::TestWorld tw;
  std::unique_ptr<Scene> scene_;
  Scene& scene;
};

std::vector<std::string> namesOf(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const auto& h : hits) out.push_back(h.node->name);
  return out;
}

TEST_F(RaycastTest, CastAllReturnsHitsNearestFirstWithinTheLength) {
  // Registered far to near, so the order must come from the distances.
  addBox("Far", {0, 0, 9});
  addBox("Near", {0, 0, 3});
  addBox("Middle", {0, 0, 6});
  Physics& physics = load();
  std::vector<RaycastHit> hits;
  EXPECT_EQ(physics.raycastAll({0, 0, 0}, {0, 0, 2}, 100.0f, hits), 3);
  EXPECT_EQ(namesOf(hits), (std::vector<std::string>{"Near", "Middle", "Far"}));
  // The direction passed in is 2 long, yet the distance is in world units: the front face stands
  // at 3 - 0.5 = 2.5. Left unnormalised, the ray would give 1.25.
  EXPECT_FLOAT_EQ(hits[0].distance, 2.5f);
  EXPECT_FLOAT_EQ(hits[1].distance, 5.5f);
  EXPECT_EQ(hits[0].point, Vec3(0, 0, 2.5f));
  EXPECT_EQ(hits[0].normal, Vec3(0, 0, -1));
  EXPECT_EQ(hits[0].collider, hits[0].node->getComponent<BoxCollider>());

  // Middle's front face is at 6 - 0.5 = 5.5, exactly the limit, and Far's at 8.5 is beyond it. The
  // vector still held three hits, so this also shows that a cast replaces old results.
  EXPECT_EQ(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 5.5f, hits), 2);  // a hit at the limit counts
  EXPECT_EQ(namesOf(hits), (std::vector<std::string>{"Near", "Middle"}));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit));
  EXPECT_EQ(hit.node->name, "Near");
  // 2.4 stops just short of the face at 2.5. The hit still holds Near from the cast before, so the
  // null node below proves that a miss clears it.
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 2.4f, hit));
  EXPECT_EQ(hit.node, nullptr);
  test::RecordedChecks checks;  // no direction is a misuse, checked, and a miss without checks
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 0}, 100.0f, hit));
  EXPECT_TRUE(checks.fired());
}

// A ray from inside a volume never hits that volume, whatever its shape; it does hit the next.
struct InsideCase {
  const char* name;
  // Puts the collider on a node at the origin, which is also where the inside ray starts.
  std::function<void(Node&)> make;
};
// GoogleTest finds this by its name and argument types and prints the case name in its messages.
void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }

// RaycastTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RayFromInsideTest : public RaycastTest, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(RayFromInsideTest, SkipsTheVolumeItStartsIn) {
  Node* around = scene.addRoot("Around");
  GetParam().make(*around);
  addBox("Ahead", {0, 0, 5});
  Physics& physics = load();
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 10.0f, hit));
  EXPECT_EQ(hit.node->name, "Ahead");
  std::vector<RaycastHit> hits;
  // Only Ahead is counted, so the list of all hits leaves out the surrounding volume too, even
  // though the ray crosses its far side on the way out.
  EXPECT_EQ(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 10.0f, hits), 1);
  // From outside, the same volume is hit first.
  ASSERT_TRUE(physics.raycast({0, 0, -3}, {0, 0, 1}, 10.0f, hit));
  // From z -3 the box and the sphere are met after 2 units at z -1, and the capsule after 1.5.
  // Ahead, at 7.5, is also within reach, so the nearer one has to win.
  EXPECT_EQ(hit.node->name, "Around");
}

INSTANTIATE_TEST_SUITE_P(Physics, RayFromInsideTest,
                         ::testing::Values(InsideCase{"Box",
                                                      [](Node& n) {
                                                        n.addComponent<BoxCollider>()->setSize({2, 2, 2});
                                                      }},
                                           InsideCase{"Sphere",
                                                      [](Node& n) {
                                                        n.addComponent<SphereCollider>()->setRadius(1.0f);
                                                      }},
                                           InsideCase{"Capsule",
                                                      [](Node& n) {
                                                        auto* c = n.addComponent<CapsuleCollider>();
                                                        // Direction 2 lays the capsule along z, so the ray
                                                        // runs down its axis and leaves through the rounded
                                                        // end at z 1.5.
                                                        c->setDirection(2);
                                                        c->setHeight(3.0f);
                                                      }},
                                           InsideCase{"TurnedBox",
                                                      [](Node& n) {
                                                        // With this turn the ray is not parallel to any side
                                                        // of the box in the xz plane, and it leaves at about
                                                        // z 1.15 (1 / cos 30) instead of 1.
                                                        n.setEulerAngles({0, 30, 0});
                                                        n.addComponent<BoxCollider>()->setSize({2, 2, 2});
                                                      }}),
                         [](const auto& param) { return std::string(param.param.name); });

// Where a ray meets each shape: distance and outward normal.
struct SurfaceCase {
  const char* name;
  std::function<void(Node&)> make;
  Vec3 origin;
  Vec3 direction;
  // Measured along the normalised direction, from the origin to the first surface.
  float distance;
  Vec3 normal;
};
void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class RaySurfaceTest : public RaycastTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(RaySurfaceTest, HitsWhereTheShapeIs) {
  const SurfaceCase& c = GetParam();
  c.make(*scene.addRoot("Target"));
  Physics& physics = load();
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(c.origin, c.direction, 100.0f, hit));
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
  // The hit point has to agree with the distance; normalising the direction here keeps the check
  // right for a direction of any length but zero.
  EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * c.distance)), 0.0f, 1e-4f);
}

// About 0.7071, the size of both components of a unit normal on a face turned by 45 degrees.
const float kHalfRoot2 = std::sqrt(0.5f);

// Default shapes give the plain numbers: a sphere of radius 0.5 seen from 5 away is hit at 4.5,
// and a capsule reaching 1 up from its centre is hit from above at 4. The side ray at y 0.4 meets
// the straight part of the capsule, which spans -0.5 to 0.5, so its normal has no upward
// component.
INSTANTIATE_TEST_SUITE_P(
    Physics, RaySurfaceTest,
    ::testing::Values(
        SurfaceCase{"SphereFront",
                    [](Node& n) { n.addComponent<SphereCollider>(); },
                    {0, 0, -5},
                    {0, 0, 1},
                    4.5f,
                    {0, 0, -1}},
        SurfaceCase{"SphereScaledByItsNode",
                    [](Node& n) {
                      // The radius becomes 0.5 * 3 = 1.5 in all directions, so a ray along x hits
                      // at 5 - 1.5 = 3.5, although the x scale is 1.
                      n.setLocalScale({1, 3, 1});  // the largest scale sets the radius
                      n.addComponent<SphereCollider>();
                    },
                    {-5, 0, 0},
                    {1, 0, 0},
                    3.5f,
                    {-1, 0, 0}},
        SurfaceCase{"CapsuleSide",
                    [](Node& n) { n.addComponent<CapsuleCollider>(); },  // upright, 2 tall, radius 0.5
                    {-5, 0.4f, 0},
                    {1, 0, 0},
                    4.5f,
                    {-1, 0, 0}},
        SurfaceCase{"CapsuleTop",
                    [](Node& n) { n.addComponent<CapsuleCollider>(); },
                    {0, 5, 0},
                    {0, -1, 0},
                    4.0f,
                    {0, 1, 0}},
        // Turned 45 degrees about z, a 2-unit box is a diamond in the xy plane: |x| + |y| <= sqrt 2.
        SurfaceCase{"BoxTurnedAboutZ",
                    [](Node& n) {
                      // At y 0.5 the left edge of the diamond is at x = -(sqrt 2 - 0.5), about
                      // -0.914, so the distance is about 4.086. That edge faces left and up.
                      n.setEulerAngles({0, 0, 45});
                      n.addComponent<BoxCollider>()->setSize({2, 2, 2});
                    },
                    {-5, 0.5f, 0},
                    {1, 0, 0},
                    5.0f - (std::sqrt(2.0f) - 0.5f),
                    {-kHalfRoot2, kHalfRoot2, 0}},
        SurfaceCase{"BoxCentreOffset",
                    [](Node& n) {
                      // The box spans z 1.5 to 2.5 while its node stays at 0, so the ray coming
                      // down from z 10 travels 7.5.
                      n.addComponent<BoxCollider>()->setCenter({0, 0, 2});
                    },
                    {0, 0, 10},
                    {0, 0, -1},
                    7.5f,
                    {0, 0, 1}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RaycastTest, LayerMaskAndIgnoreRaycast) {
  // Hidden stands nearest, so it would be the first hit of any cast whose mask let it through.
  addBox("Hidden", {0, 0, 2}, Vec3(1.0f), kIgnoreRaycastLayer);
  addBox("Wall", {0, 0, 4});
  addBox("Glass", {0, 0, 6}, Vec3(1.0f), 8);
  Physics& physics = load();
  physics.layers().setLayerName(8, "OcclusionTran");
  const Vec3 from(0, 0, 0);
  const Vec3 ahead(0, 0, 1);
  RaycastHit hit;

  ASSERT_TRUE(physics.raycast(from, ahead, 100.0f, hit));  // default mask: all but "Ignore Raycast"
  EXPECT_EQ(hit.node->name, "Wall");
  // A mask that is passed in replaces the default instead of narrowing it, so the ignored layer
  // can be asked for by its bit.
  ASSERT_TRUE(physics.raycast(from, ahead, 100.0f, hit, 1 << kIgnoreRaycastLayer));
  EXPECT_EQ(hit.node->name, "Hidden");
  ASSERT_TRUE(physics.raycast(from, ahead, 100.0f, hit, kAllLayers));
  EXPECT_EQ(hit.node->name, "Hidden");

  std::vector<RaycastHit> hits;
  EXPECT_EQ(physics.raycastAll(from, ahead, 100.0f, hits), 2);
  EXPECT_EQ(namesOf(hits), (std::vector<std::string>{"Wall", "Glass"}));
  // The layer must have been named before this, because an unknown name gives -1, which is no
  // valid shift count.
  const int occlusion = 1 << physics.layers().layerIndex("OcclusionTran");
  EXPECT_EQ(physics.raycastAll(from, ahead, 100.0f, hits, occlusion), 1);
  EXPECT_EQ(namesOf(hits), (std::vector<std::string>{"Glass"}));
  EXPECT_EQ(
      physics.raycastAll(from, ahead, 100.0f, hits, physics.layers().layerMask({"Default", "OcclusionTran"})),
      2);
  // An empty mask matches nothing; it does not stand for the default.
  EXPECT_EQ(physics.raycastAll(from, ahead, 100.0f, hits, 0), 0);
}

TEST_F(RaycastTest, SeesTriggersButOnlyLiveColliders) {
  Node* trigger = addBox("Trigger", {0, 0, 2});
  trigger->getComponent<BoxCollider>()->isTrigger = true;
  Node* off = addBox("Off", {0, 0, 3});
  Node* asleep = addBox("Asleep", {0, 0, 4});
  addBox("Wall", {0, 0, 5});
  Physics& physics = load();
  // Both are switched off after loading with no frame run before the cast, so the query itself has
  // to respect the current state.
  off->getComponent<BoxCollider>()->setEnabled(false);
  asleep->setActive(false);
  std::vector<RaycastHit> hits;
  physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, hits);
  EXPECT_EQ(namesOf(hits), (std::vector<std::string>{"Trigger", "Wall"}));
  // Again no step runs in between. Asleep returns to its place by distance, between Trigger at 2
  // and Wall at 5, while Off stays out.
  asleep->setActive(true);
  physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, hits);
  EXPECT_EQ(namesOf(hits), (std::vector<std::string>{"Trigger", "Asleep", "Wall"}));
}

TEST_F(RaycastTest, FollowsVolumesThatMovedSinceTheLastStep) {
  Node* box = addBox("Box", {0, 0, 5});
  // Spans z -100 to 100 with its top at -1 + 0.1 = -0.9, so the level rays at y 0 pass above it.
  Node* floor = addBox("Floor", {0, -1, 0}, {2, 0.2f, 200});  // longer than a sweep cell
  Physics& physics = load();
  // Lets a frame run with the box at its old place; the move after it is followed by no step, so
  // the casts have to pick it up themselves.
  tw.frames(1);
  box->setPosition({3, 0, 5});
  RaycastHit hit;
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit));
  ASSERT_TRUE(physics.raycast({3, 0, 0}, {0, 0, 1}, 100.0f, hit));
  EXPECT_EQ(hit.node, box);
  // A long volume far from the ray's origin along z is still found.
  ASSERT_TRUE(physics.raycast({0, 5, 90}, {0, -1, 0}, 100.0f, hit));
  EXPECT_EQ(hit.node, floor);
  // From y 5 down to the floor's top at -0.9.
  EXPECT_NEAR(hit.distance, 5.9f, 1e-4f);
}

TEST_F(RaycastTest, VolumesMovedFarAlongTheTrackAreFoundWhereTheyAreNow) {
  // The volumes are kept sorted along z; one moved past many others (by its parent, by a tween,
  // between steps or not) must be found at its new place and no longer at its old one, and the
  // others keep their order for the nearest-first results.
  Node* holder = scene.addRoot("Holder");
  Node* mover = holder->addChild("Mover");
  mover->addComponent<BoxCollider>();
  mover->setLocalPosition({0, 0, 2});
  // The row stands at x 3, z 4 to 23, clear of the downward rays cast at x 0.
  for (int i = 0; i < 20; ++i) addBox("Row" + std::to_string(i), {3, 0, 4.0f + static_cast<float>(i)});
  Physics& physics = load();
  tw.frames(1);
  RaycastHit hit;
  std::vector<RaycastHit> hits;
  ASSERT_TRUE(physics.raycast({0, 5, 2}, {0, -1, 0}, 10.0f, hit));
  EXPECT_EQ(hit.node, mover);

  // The mover's local z of 2 puts it at 17.2 in the world, between Row13 at 17 and Row14 at 18.
  // Rows 0 to 13 come before it, hence index 14 among 21 hits.
  holder->setLocalPosition({3, 0, 15.2f});  // into the row, between Row13 and Row14
  EXPECT_FALSE(physics.raycast({0, 5, 2}, {0, -1, 0}, 10.0f, hit));
  EXPECT_EQ(physics.raycastAll({3, 0, 0}, {0, 0, 1}, 30.0f, hits), 21);
  EXPECT_EQ(namesOf(hits)[14], "Mover");
  EXPECT_EQ(namesOf(hits)[13], "Row13");
  EXPECT_EQ(namesOf(hits)[15], "Row14");

  // The tween's -20 is the holder's final local z, not an offset, so the mover ends at -20 + 2 =
  // -18 with x still 3.
  tw.world->tweens().moveLocalAxis(*holder, Axis::Z, -20.0f, 0.1f).ease(Ease::Linear);
  tw.frames(30);
  EXPECT_EQ(physics.raycastAll({3, 0, 0}, {0, 0, 1}, 30.0f, hits), 20) << "gone from the row";
  ASSERT_TRUE(physics.raycast({3, 5, -18}, {0, -1, 0}, 10.0f, hit));
  EXPECT_EQ(hit.node, mover);
}

TEST(LayerTable, IndexByNameAndNamesByIndex) {
  LayerTable layers;
  struct Case {
    const char* name;
    int index;
  };
  // Lookup is case-sensitive, and an empty name finds nothing even though unnamed slots report an
  // empty name.
  for (const Case& c :
       {Case{"Default", 0}, Case{"TransparentFX", 1}, Case{"Ignore Raycast", 2}, Case{"Water", 4},
        Case{"UI", 5}, Case{"OcclusionTran", -1}, Case{"", -1}, Case{"default", -1}})
    EXPECT_EQ(layers.layerIndex(c.name), c.index) << c.name;

  EXPECT_TRUE(layers.setLayerName(8, "OcclusionTran"));
  EXPECT_EQ(layers.layerIndex("OcclusionTran"), 8);
  EXPECT_EQ(layers.layerName(8), "OcclusionTran");
  // Slot 3 exists but has no name, while 32 is past the last slot; reading either gives an empty
  // string.
  EXPECT_EQ(layers.layerName(3), "");
  EXPECT_EQ(layers.layerName(32), "");
  {
    test::RecordedChecks checks;  // a slot that is not there is a misuse, checked, and refused
    EXPECT_FALSE(layers.setLayerName(32, "Nowhere"));
    EXPECT_FALSE(layers.setLayerName(-1, "Nowhere"));
    // The number of recorded checks depends on whether asserts are built in; the two refusals
    // above hold either way.
    EXPECT_EQ(checks.failed().size(), kAssertsEnabled ? 2u : 0u);
  }
  EXPECT_EQ(layers.layerIndex("Nowhere"), -1);
  // A name that is not in the table adds no bit, so the result is 1 + 256 = 257.
  EXPECT_EQ(layers.layerMask({"Default", "OcclusionTran", "Unknown"}), (1 << 0) | (1 << 8));
  layers.reset();
  EXPECT_EQ(layers.layerIndex("OcclusionTran"), -1);
  EXPECT_EQ(kDefaultRaycastLayers & (1 << 2), 0);
  // Bit 31 is the sign bit of an int, so the test is for non-zero rather than for greater than
  // zero.
  EXPECT_NE(kDefaultRaycastLayers & (1 << 31), 0);
}

TEST(ColliderFields, FilesNameThemAndBadValuesAreRefusedWithAMessage) {
  // The collider belongs to no node here; its fields can be read and written all the same.
  CapsuleCollider capsule;
  const TypeInfo& type = capsule.type();
  for (const char* name : {"center", "isTrigger", "enabled", "radius", "height", "direction"})
    EXPECT_NE(type.field(name), nullptr) << name;
  EXPECT_EQ(readField(*type.field("direction"), capsule, {}), 1);
  // A successful write returns an empty string, while a value the field refuses throws, as the
  // cases below show.
  EXPECT_EQ(writeField(*type.field("direction"), capsule, Json(2), {}), "");
  EXPECT_EQ(capsule.direction(), 2);
  try {
    writeField(*type.field("direction"), capsule, Json(3), {});
    // Reached only if the write did not throw.
    ADD_FAILURE() << "direction 3 was accepted";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("direction 0 (x), 1 (y) or 2 (z), got 3"), std::string::npos)
        << e.what();
  }
  // The refused write left the earlier value in place.
  EXPECT_EQ(capsule.direction(), 2);
  EXPECT_THROW(writeField(*type.field("enabled"), capsule, Json("yes"), {}), std::exception);
  EXPECT_EQ(writeField(*type.field("enabled"), capsule, Json(false), {}), "");
  EXPECT_FALSE(capsule.enabled());
  BoxCollider box;
  EXPECT_EQ(readField(*box.type().field("size"), box, {}), Json::parse("[1,1,1]"));
  SphereCollider sphere;
  // 0.5 has an exact binary form, so comparing for equality is sound here.
  EXPECT_EQ(readField(*sphere.type().field("radius"), sphere, {}), 0.5);
}

}  // namespace
}  // namespace sbs
