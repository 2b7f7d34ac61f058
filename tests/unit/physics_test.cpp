// Trigger contacts: begin and end exactly once, switch-offs that end contacts before the call
// returns, tree changes inside contact callbacks, bodies, and the world-space shapes the contact
// pass compares (rotated and scaled volumes).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "support/test_support.h"

namespace sbs {
namespace {

std::vector<std::string>* g_log = nullptr;

// Writes "<node>:<hook>:<other name>:<other tag>" for every contact call into the test's log, and
// runs an optional action from inside the call.
class ContactProbe : public Behaviour {
  SBS_COMPONENT(ContactProbe)
 public:
  void onStart() override { note("start"); }
  void onContactBegin(Node& other) override {
    note("begin:" + other.name + ":" + other.tag);
    if (onBegin) onBegin(*this, other);
  }
  void onContactEnd(Node& other) override {
    note("end:" + other.name + ":" + other.tag);
    if (onEnd) onEnd(*this, other);
  }
  void note(const std::string& what) {
    if (g_log) g_log->push_back((label.empty() ? node()->name : label) + ":" + what);
  }
  std::string label;  // written in place of the node's name
  std::function<void(ContactProbe&, Node&)> onBegin;
  std::function<void(ContactProbe&, Node&)> onEnd;
};

const TypeInfo& ContactProbe::staticType() {
  static const TypeInfo type = TypeBuilder<ContactProbe>("ContactProbe").build();
  return type;
}

// Runs an action in every physics step, before the contact pass.
class StepHook : public Behaviour {
  SBS_COMPONENT(StepHook)
 public:
  void onFixedUpdate() override {
    if (action) action(*this);
  }
  std::function<void(StepHook&)> action;
};

const TypeInfo& StepHook::staticType() {
  static const TypeInfo type = TypeBuilder<StepHook>("StepHook").build();
  return type;
}

using Log = std::vector<std::string>;

class ContactTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }

  // A walking body: a sphere of radius 0.5.
  Node* addWalker(Scene& scene, const Vec3& at, const std::string& name = "Walker") {
    Node* n = scene.addRoot(name);
    n->setPosition(at);
    n->addComponent<Body>();
    n->addComponent<SphereCollider>();
    n->addComponent<ContactProbe>();
    return n;
  }
  // A thin trigger gate across the track, 0.5 deep along z.
  Node* addGate(Scene& scene, const std::string& name, float z, const std::string& tag = "Gate") {
    Node* n = scene.addRoot(name);
    n->tag = tag;
    n->setPosition({0, 0, z});
    auto* box = n->addComponent<BoxCollider>();
    box->setSize({3, 2, 0.5f});
    box->isTrigger = true;
    n->addComponent<ContactProbe>();
    return n;
  }
  void load(std::unique_ptr<Scene> scene) { tw.world->setScene(std::move(scene)); }
  void step() { tw.world->frame(0.02f); }  // exactly one physics step
  Log linesOf(const std::string& node) const {
    Log out;
    for (const auto& l : log)
      if (l.rfind(node + ":", 0) == 0 && l != node + ":start") out.push_back(l.substr(node.size() + 1));
    return out;
  }
  Log contactLines() const {
    Log out;
    for (const auto& l : log)
      if (l.find(":start") == std::string::npos) out.push_back(l);
    return out;
  }

  Log log;
  test::TestWorld tw;
};

TEST_F(ContactTest, WalkingThroughAGateBeginsAndEndsOnceEachOnBothSides) {
  auto scene = std::make_unique<Scene>("s");
  Node* walker = addWalker(*scene, {0, 0, 0});
  addGate(*scene, "Gate", 5.0f);
  std::vector<float> beginZ, endZ;
  walker->getComponent<ContactProbe>()->onBegin = [&](ContactProbe& self, Node&) {
    beginZ.push_back(self.node()->position().z);
  };
  walker->getComponent<ContactProbe>()->onEnd = [&](ContactProbe& self, Node&) {
    endZ.push_back(self.node()->position().z);
  };
  load(std::move(scene));
  for (int i = 0; i < 40; ++i) {
    walker->setPosition({0, 0, 0.25f * static_cast<float>(i)});
    step();
  }
  // The body's side hears first, then the volume's; each exactly once.
  EXPECT_EQ(contactLines(), (Log{"Walker:begin:Gate:Gate", "Gate:begin:Walker:Untagged",
                                 "Walker:end:Gate:Gate", "Gate:end:Walker:Untagged"}));
  // The gate spans z 4.75..5.25; the sphere first touches it at 4.25 and has left it at 6.
  EXPECT_EQ(beginZ, (std::vector<float>{4.25f}));
  EXPECT_EQ(endZ, (std::vector<float>{6.0f}));
  EXPECT_EQ(tw.world->physics().contactCount(), 0u);
}

TEST_F(ContactTest, OverlapsFoundInOneStepAreDeliveredInRegistrationOrder) {
  auto scene = std::make_unique<Scene>("s");
  // Registered out of z order on purpose: the order must not depend on where they stand.
  addGate(*scene, "C", 0.2f);
  addGate(*scene, "A", -0.2f);
  addGate(*scene, "B", 0.0f);
  Node* walker = addWalker(*scene, {0, 0, -20});
  load(std::move(scene));
  step();
  walker->setPosition({0, 0, 0});
  step();
  EXPECT_EQ(linesOf("Walker"), (Log{"begin:C:Gate", "begin:A:Gate", "begin:B:Gate"}));
  walker->setPosition({0, 0, 20});
  step();
  EXPECT_EQ(linesOf("Walker"),
            (Log{"begin:C:Gate", "begin:A:Gate", "begin:B:Gate", "end:C:Gate", "end:A:Gate", "end:B:Gate"}));
}

// Each way of switching a volume off must end its contact before the call returns, while the
// volume's node still carries its tag; a later step must not end it again.
struct SwitchOff {
  const char* name;
  std::function<void(Node& gate, World& world)> apply;
};
void PrintTo(const SwitchOff& c, std::ostream* os) { *os << c.name; }

class SwitchOffTest : public ContactTest, public ::testing::WithParamInterface<SwitchOff> {};

TEST_P(SwitchOffTest, EndsTheContactAtOnceWithTheOldTag) {
  auto scene = std::make_unique<Scene>("s");
  addWalker(*scene, {0, 0, 0});
  Node* holder = scene->addRoot("Holder");
  Node* gate = holder->addChild("Pool");
  gate->tag = "Pool";
  gate->addComponent<BoxCollider>()->setSize({3, 2, 2});
  gate->addComponent<ContactProbe>();
  load(std::move(scene));
  step();
  ASSERT_EQ(linesOf("Walker"), (Log{"begin:Pool:Pool"}));

  Handle<Node> handle = gate;
  GetParam().apply(*gate, *tw.world);
  if (Node* g = handle.get()) g->tag = "Untagged";  // what the game does right after switching a pool off
  EXPECT_EQ(linesOf("Walker"), (Log{"begin:Pool:Pool", "end:Pool:Pool"}));
  EXPECT_EQ(tw.world->physics().contactCount(), 0u);
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(linesOf("Walker"), (Log{"begin:Pool:Pool", "end:Pool:Pool"}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SwitchOffTest,
    ::testing::Values(SwitchOff{"ColliderDisabled",
                                [](Node& g, World&) { g.getComponent<BoxCollider>()->setEnabled(false); }},
                      SwitchOff{"ColliderDisabledThroughItsField",
                                [](Node& g, World&) {
                                  Collider* c = g.getComponent<BoxCollider>();
                                  writeField(*c->type().field("enabled"), *c, Json(false), {});
                                }},
                      SwitchOff{"NodeDeactivated", [](Node& g, World&) { g.setActive(false); }},
                      SwitchOff{"ParentDeactivated", [](Node& g, World&) { g.parent()->setActive(false); }},
                      // Destruction happens at the end of the frame; the contact ends then, node still whole.
                      SwitchOff{"NodeDestroyed",
                                [](Node& g, World& w) {
                                  w.destroy(&g);
                                  w.frame(0.0f);
                                }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ContactTest, SwitchingTheBodyColliderOffEndsTheContactForTheVolumeToo) {
  auto scene = std::make_unique<Scene>("s");
  Node* walker = addWalker(*scene, {0, 0, 0});
  walker->tag = "Player";
  addGate(*scene, "Gate", 0.0f);
  load(std::move(scene));
  step();
  walker->getComponent<SphereCollider>()->setEnabled(false);
  walker->tag = "Untagged";
  EXPECT_EQ(linesOf("Gate"), (Log{"begin:Walker:Player", "end:Walker:Player"}));
  walker->getComponent<SphereCollider>()->setEnabled(true);
  step();  // a fresh contact, found by the next pass
  EXPECT_EQ(linesOf("Gate"), (Log{"begin:Walker:Player", "end:Walker:Player", "begin:Walker:Untagged"}));
}

TEST_F(ContactTest, VolumeSwitchingItselfOffInsideItsBeginEndsForBothSidesOnce) {
  auto scene = std::make_unique<Scene>("s");
  addWalker(*scene, {0, 0, 0});
  Node* gift = addGate(*scene, "Gift", 0.0f, "ManItem");
  gift->getComponent<ContactProbe>()->onBegin = [](ContactProbe& self, Node&) {
    self.node()->getComponent<BoxCollider>()->setEnabled(false);
    self.note("after-switch-off");
  };
  load(std::move(scene));
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(contactLines(),
            (Log{"Walker:begin:Gift:ManItem", "Gift:begin:Walker:Untagged", "Walker:end:Gift:ManItem",
                 "Gift:end:Walker:Untagged", "Gift:after-switch-off"}));
}

TEST_F(ContactTest, BehavioursAfterTheOneThatSwitchedOffHearNeitherHalf) {
  auto scene = std::make_unique<Scene>("s");
  addWalker(*scene, {0, 0, 0});
  Node* gift = addGate(*scene, "Gift", 0.0f, "ManItem");
  gift->getComponent<ContactProbe>()->onBegin = [](ContactProbe& self, Node&) {
    self.node()->getComponent<BoxCollider>()->setEnabled(false);
  };
  gift->addComponent<ContactProbe>()->label = "Second";
  load(std::move(scene));
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(contactLines(), (Log{"Walker:begin:Gift:ManItem", "Gift:begin:Walker:Untagged",
                                 "Walker:end:Gift:ManItem", "Gift:end:Walker:Untagged"}));
}

TEST_F(ContactTest, VolumeHiddenByTheBodysBeginNeverHearsAHalfContact) {
  // The pick-up pattern: the character's handler hides the gift before the gift's own handlers ran.
  auto scene = std::make_unique<Scene>("s");
  Node* walker = addWalker(*scene, {0, 0, 0});
  addGate(*scene, "Gift", 0.0f, "ManItem");
  walker->getComponent<ContactProbe>()->onBegin = [](ContactProbe&, Node& other) { other.setActive(false); };
  load(std::move(scene));
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(contactLines(), (Log{"Walker:begin:Gift:ManItem", "Walker:end:Gift:ManItem"}));
}

TEST_F(ContactTest, SwitchingOffAPendingVolumeDropsItsBeginAndTheRestStillArrive) {
  auto scene = std::make_unique<Scene>("s");
  Node* walker = addWalker(*scene, {0, 0, -20});
  Node* first = addGate(*scene, "First", -0.2f);
  Node* second = addGate(*scene, "Second", 0.0f);
  addGate(*scene, "Third", 0.2f);
  // Hearing of the first, the walker switches the second off before its begin was delivered.
  walker->getComponent<ContactProbe>()->onBegin = [&](ContactProbe&, Node& other) {
    if (&other == first) second->setActive(false);
  };
  load(std::move(scene));
  step();
  walker->setPosition({0, 0, 0});
  step();
  EXPECT_EQ(contactLines(), (Log{"Walker:begin:First:Gate", "First:begin:Walker:Untagged",
                                 "Walker:begin:Third:Gate", "Third:begin:Walker:Untagged"}));
  log.clear();
  walker->getComponent<ContactProbe>()->onBegin = nullptr;
  second->setActive(true);
  step();
  EXPECT_EQ(contactLines(), (Log{"Walker:begin:Second:Gate", "Second:begin:Walker:Untagged"}));
}

TEST_F(ContactTest, DestroyingAndActivatingNodesInsideCallbacksNeverSkipsOrRepeats) {
  auto scene = std::make_unique<Scene>("s");
  Node* walker = addWalker(*scene, {0, 0, -20});
  Node* a = addGate(*scene, "A", -0.2f);
  Node* b = addGate(*scene, "B", 0.0f);
  addGate(*scene, "C", 0.2f);
  Node* late = addGate(*scene, "Late", 0.1f);
  late->setActive(false);
  Node* spare = scene->addRoot("Spare");
  bool done = false;
  a->getComponent<ContactProbe>()->onBegin = [&](ContactProbe& self, Node&) {
    if (done) return;
    done = true;
    self.world()->destroy(b);  // still there until the frame ends
    self.world()->destroy(self.node());
    late->setActive(true);  // overlaps now; found by the next pass
    spare->addComponent<SphereCollider>();
  };
  load(std::move(scene));
  step();
  walker->setPosition({0, 0, 0});
  step();
  EXPECT_EQ(contactLines(), (Log{"Walker:begin:A:Gate", "A:begin:Walker:Untagged", "Walker:begin:B:Gate",
                                 "B:begin:Walker:Untagged", "Walker:begin:C:Gate", "C:begin:Walker:Untagged",
                                 // end of that frame: the destroyed nodes end their contacts, in the
                                 // order they were destroyed
                                 "Walker:end:B:Gate", "B:end:Walker:Untagged", "Walker:end:A:Gate",
                                 "A:end:Walker:Untagged"}));
  log.clear();
  for (int i = 0; i < 3; ++i) step();
  // The node activated and the collider added inside the callback begin in the next pass.
  EXPECT_EQ(contactLines(),
            (Log{"Walker:begin:Late:Gate", "Late:begin:Walker:Untagged", "Walker:begin:Spare:Untagged"}));
  EXPECT_EQ(tw.world->physics().contactCount(), 3u);  // C, Late and Spare
}

TEST_F(ContactTest, ABehaviourMadeDuringTheStepStartsBeforeItsFirstContact) {
  auto scene = std::make_unique<Scene>("s");
  Node* walker = addWalker(*scene, {0, 0, -20});
  Node* gate = scene->addRoot("Gate");
  gate->addComponent<BoxCollider>();
  scene->addRoot("Spawner")->addComponent<StepHook>()->action = [&](StepHook&) {
    if (walker->position().z != 0.0f || gate->getComponent<ContactProbe>()) return;
    gate->addComponent<ContactProbe>();
  };
  load(std::move(scene));
  step();
  walker->setPosition({0, 0, 0});
  step();
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (Log{"Gate:start", "Gate:begin:Walker:Untagged"}));
}

TEST_F(ContactTest, DisabledBehavioursHearNothing) {
  auto scene = std::make_unique<Scene>("s");
  addWalker(*scene, {0, 0, 0});
  Node* gate = addGate(*scene, "Gate", 0.0f);
  gate->getComponent<ContactProbe>()->setEnabled(false);
  load(std::move(scene));
  step();
  EXPECT_EQ(linesOf("Gate"), Log{});
  EXPECT_EQ(linesOf("Walker"), (Log{"begin:Gate:Gate"}));
}

TEST_F(ContactTest, TwoBodiesMeetOnceAndABodyNeverTouchesItself) {
  auto scene = std::make_unique<Scene>("s");
  Node* man = addWalker(*scene, {0, 0, 0}, "Man");
  addWalker(*scene, {0.8f, 0, 0}, "Woman");
  // A second volume of the man's body, overlapping his first: no contact within one body.
  man->addChild("Hand")->addComponent<SphereCollider>()->setCenter({0.3f, 0, 0});
  load(std::move(scene));
  step();
  step();
  // The woman overlaps both of the man's volumes: one contact each, one begin per side each.
  EXPECT_EQ(contactLines(),
            (Log{"Man:begin:Woman:Untagged", "Woman:begin:Man:Untagged", "Woman:begin:Hand:Untagged"}));
  EXPECT_EQ(tw.world->physics().contactCount(), 2u);
}

TEST_F(ContactTest, AColliderBelongsToTheNearestEnabledBody) {
  auto scene = std::make_unique<Scene>("s");
  Node* outer = scene->addRoot("Outer");
  Body* outerBody = outer->addComponent<Body>();
  Node* inner = outer->addChild("Inner");
  Body* innerBody = inner->addComponent<Body>();
  Collider* leaf = inner->addChild("Leaf")->addComponent<SphereCollider>();
  Collider* own = outer->addComponent<SphereCollider>();
  load(std::move(scene));
  EXPECT_EQ(leaf->body(), innerBody);
  EXPECT_EQ(own->body(), outerBody);
  step();
  // Inner and outer are different bodies, so their overlapping volumes meet.
  EXPECT_TRUE(tw.world->physics().inContact(*leaf, *own));
  innerBody->setEnabled(false);
  EXPECT_EQ(leaf->body(), outerBody);
  step();
  EXPECT_FALSE(tw.world->physics().inContact(*leaf, *own));
}

TEST_F(ContactTest, NonBodyVolumesNeverContactEachOther) {
  auto scene = std::make_unique<Scene>("s");
  addGate(*scene, "G1", 0.0f);
  addGate(*scene, "G2", 0.1f);
  load(std::move(scene));
  step();
  EXPECT_EQ(contactLines(), Log{});
}

// World-space shapes: a probe body at a point either overlaps the target volume or not. Most of
// the misses sit inside the target's world-aligned bounding box, so only the true shape says no.
struct OverlapCase {
  const char* name;
  std::function<void(Node& target)> makeTarget;
  std::function<void(Node& probe)> makeProbe;
  Vec3 probeAt;
  bool overlaps;
};
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, ContactMatchesTheShape) {
  const OverlapCase& c = GetParam();
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* target = scene->addRoot("Target");
  c.makeTarget(*target);
  Node* probe = scene->addRoot("Probe");
  probe->setPosition(c.probeAt);
  probe->addComponent<Body>();
  c.makeProbe(*probe);
  tw.world->setScene(std::move(scene));
  tw.world->frame(0.02f);
  EXPECT_EQ(tw.world->physics().contactCount(), c.overlaps ? 1u : 0u);
}

void longBoxTurned45(Node& n) {  // 1 x 1 x 4, its length along the diagonal x = z
  n.setEulerAngles({0, 45, 0});
  n.addComponent<BoxCollider>()->setSize({1, 1, 4});
}
void longBoxUnderTurnedParent(Node& n) {  // the same volume, the turn coming from the parent
  n.setEulerAngles({0, 45, 0});
  n.addChild("Child")->addComponent<BoxCollider>()->setSize({1, 1, 4});
}
void smallSphere(Node& n) { n.addComponent<SphereCollider>()->setRadius(0.3f); }
void smallBox(Node& n) { n.addComponent<BoxCollider>()->setSize({0.6f, 0.6f, 0.6f}); }
void smallBoxTurned(Node& n) {
  n.setEulerAngles({0, 45, 0});
  n.addComponent<BoxCollider>()->setSize({0.6f, 0.6f, 0.6f});
}
void lyingCapsule(Node& n) {  // radius 0.2, 2 long along x
  auto* c = n.addComponent<CapsuleCollider>();
  c->setRadius(0.2f);
  c->setHeight(2.0f);
  c->setDirection(0);
}
void scaledSphere(Node& n) {  // radius 0.5 scaled by 2
  n.setLocalScale({2, 2, 2});
  n.addComponent<SphereCollider>();
}
void offsetBox(Node& n) {  // a unit box whose centre is 3 units right of its node
  n.addComponent<BoxCollider>()->setCenter({3, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(
    Physics, OverlapTest,
    ::testing::Values(
        OverlapCase{"SphereAlongTurnedBox", longBoxTurned45, smallSphere, {1.2f, 0, 1.2f}, true},
        OverlapCase{"SphereBesideTurnedBox", longBoxTurned45, smallSphere, {1.2f, 0, -1.2f}, false},
        OverlapCase{
            "SphereAlongBoxTurnedByParent", longBoxUnderTurnedParent, smallSphere, {1.2f, 0, 1.2f}, true},
        OverlapCase{
            "SphereBesideBoxTurnedByParent", longBoxUnderTurnedParent, smallSphere, {1.2f, 0, -1.2f}, false},
        OverlapCase{"BoxAlongTurnedBox", longBoxTurned45, smallBox, {1.2f, 0, 1.2f}, true},
        OverlapCase{"BoxBesideTurnedBox", longBoxTurned45, smallBox, {1.2f, 0, -1.2f}, false},
        // A turned probe box reaches 0.42 from its centre along x: 0.7 + 0.42 > 1 is past 1.
        OverlapCase{"TurnedBoxCornerInsideBox",
                    [](Node& n) {
                      n.addComponent<BoxCollider>()->setSize({2, 2, 2});
                    },
                    smallBoxTurned,
                    {1.35f, 0, 0},
                    true},
        OverlapCase{"TurnedBoxCornerShortOfBox",
                    [](Node& n) {
                      n.addComponent<BoxCollider>()->setSize({2, 2, 2});
                    },
                    smallBoxTurned,
                    {1.45f, 0, 0},
                    false},
        OverlapCase{"CapsuleTipReachesSphere", smallSphere, lyingCapsule, {1.25f, 0, 0}, true},
        OverlapCase{"CapsuleTipPassesBesideSphere", smallSphere, lyingCapsule, {1.25f, 0.32f, 0}, false},
        OverlapCase{"CapsuleAlongTurnedBox", longBoxTurned45, lyingCapsule, {1.8f, 0, 1.2f}, true},
        OverlapCase{"CapsuleBesideTurnedBox", longBoxTurned45, lyingCapsule, {1.2f, 0, -1.6f}, false},
        OverlapCase{"ScaledSphereReachesFarther", scaledSphere, smallSphere, {1.25f, 0, 0}, true},
        OverlapCase{"ScaledSphereEndsAtItsScaledRadius", scaledSphere, smallSphere, {1.35f, 0, 0}, false},
        OverlapCase{"BoxCentreOffsetFromItsNode", offsetBox, smallSphere, {3, 0, 0.7f}, true},
        OverlapCase{"NothingAtTheNodeOfAnOffsetBox", offsetBox, smallSphere, {0, 0, 0}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ContactTest, MovedVolumesAreSeenWhereTheyAreNow) {
  // The cached shapes must follow moves of the volume, of its parent, and edits of its size.
  auto scene = std::make_unique<Scene>("s");
  addWalker(*scene, {0, 0, 0});
  Node* holder = scene->addRoot("Holder");
  Node* gate = holder->addChild("Gate");
  gate->addComponent<ContactProbe>();
  auto* box = gate->addComponent<BoxCollider>();
  gate->setPosition({0, 0, 10});
  load(std::move(scene));
  Physics& physics = tw.world->physics();
  step();
  EXPECT_EQ(physics.contactCount(), 0u);
  holder->setPosition({0, 0, -10});  // the parent brings the gate to the walker
  step();
  EXPECT_EQ(physics.contactCount(), 1u);
  gate->setLocalPosition({5, 0, 10});
  step();
  EXPECT_EQ(physics.contactCount(), 0u);
  box->setSize({12, 1, 1});  // grown back over the walker
  step();
  EXPECT_EQ(physics.contactCount(), 1u);
  EXPECT_EQ(linesOf("Gate"), (Log{"begin:Walker:Untagged", "end:Walker:Untagged", "begin:Walker:Untagged"}));
}

// A shape edit tells physics at once: a ray cast right after it sees the new volume, with no
// contact pass in between, whether code set it or a file or tool wrote it through the type.
TEST_F(ContactTest, ShapeEditsAreSeenByTheVeryNextQuery) {
  auto scene = std::make_unique<Scene>("s");
  addWalker(*scene, {0, 0, 0});
  Node* gate = scene->addRoot("Gate");
  gate->setPosition({0, 0, 10});
  auto* box = gate->addComponent<BoxCollider>();
  auto* ball = scene->addRoot("Ball")->addComponent<SphereCollider>();
  ball->node()->setPosition({3, 0, 10});
  load(std::move(scene));
  step();
  Physics& physics = tw.world->physics();
  RaycastHit hit;
  const Vec3 eye{0, 0, 4};
  const Vec3 ahead{0, 0, 1};
  EXPECT_FALSE(physics.raycast(eye, ahead, 4.0f, hit));  // the gate's front is at 9.5
  box->setSize({1, 1, 12});                              // now from 4 to 16
  ASSERT_TRUE(physics.raycast(eye, ahead, 4.0f, hit));
  EXPECT_EQ(hit.node, gate);
  box->setCenter({0, 0, 5});  // from 9 to 21
  EXPECT_FALSE(physics.raycast(eye, ahead, 4.0f, hit));

  const Vec3 side{1, 0, 10};
  const Vec3 right{1, 0, 0};
  ASSERT_TRUE(physics.raycast(side, right, 5.0f, hit));  // the ball's near side is at x 2.5
  EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
  const FieldInfo* radius = SphereCollider::staticType().field("radius");
  ASSERT_NE(radius, nullptr);
  EXPECT_EQ(writeField(*radius, *ball, Json(1.5f), RefContext{}), "");
  ASSERT_TRUE(physics.raycast(side, right, 5.0f, hit));
  EXPECT_NEAR(hit.distance, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace sbs
