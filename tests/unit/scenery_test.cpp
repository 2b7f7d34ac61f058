// The scenery and camera behaviours: the background turning per physics step, the endless spinner's
// angles over time, the second camera's pose, and the fading of scenery between the camera and the
// man (fade curve, restore, several blockers, shared renderers, destroyed blockers, what is never
// faded, material copies made once and freed), their field tables and their scene checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "scenery/backdrop_spin.h"
#include "scenery/rotate_z.h"
#include "scenery/second_camera.h"
#include "scenery/show_stairs.h"
#include "scenery/transparent_control.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

// With the default fade of 0.2 s down to 0.1, one such frame is a twelfth of the fade: 0.9 / 12 =
// 0.075 of alpha.
constexpr float kFrame = 1.0f / 60.0f;
// This is a layer index; the control stores it as a mask, 1 << 8 = 256.
constexpr int kOcclusionLayer = 8;
const char* const kSeeThrough = "VelkShader/OcclusionTransparent";
const Color kBrick{0.8f, 0.3f, 0.2f, 1.0f};

// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle between the two, so the limit lets through about half a degree.
bool sameRotation(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }

bool loggedError(const CollectingSink& sink, const std::string& part) {
  // An entry without a "text" value counts as empty text, so it is passed over instead of failing
  // the search.
  for (const auto& e : sink.of("error"))
    if (e.value("text", "").find(part) != std::string::npos) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// BackdropSpin

TEST(BackdropSpin, TurnsTwoDegreesAboutItsOwnNegativeZPerPhysicsStep) {
  struct Case {
    float step;
    float degreesPerSecond;
  };
  // Both cases run for one second. At 0.02 s that is 50 steps of 2 degrees, or 100; at 0.01 s it
  // is 100 steps, or 200. A turn scaled by time would give the same angle in both.
  for (const Case c : {Case{0.02f, 100.0f}, Case{0.01f, 200.0f}}) {
    SCOPED_TRACE(c.step);
    WorldSettings settings;
    settings.fixedStep = c.step;
    TestWorld tw(settings);
    auto scene = std::make_unique<Scene>("s");
    // A turned parent and a turned node: the turn must be about the node's own axis.
    Node* parent = scene->addRoot("Backdrop");
    parent->setLocalEulerAngles({0, 90, 0});
    Node* bg = parent->addChild("BG");
    bg->setLocalEulerAngles({30, 0, 0});
    bg->addComponent<BackdropSpin>();
    const Quat start = bg->rotation();
    tw.world->setScene(std::move(scene));
    // Rounding, not truncation, because the float quotient may land just under the whole number
    // and cost a step.
    const int steps = static_cast<int>(std::lround(1.0f / c.step));
    tw.frames(steps, c.step);  // one step per frame
    // The turn is multiplied on the right, which applies it about the node's own axis. On the left
    // it would turn about the world's axis and give another result for this tilted node.
    const Quat expected = start * quatAngleAxis(c.degreesPerSecond, Vec3(0, 0, -1));
    EXPECT_TRUE(sameRotation(bg->rotation(), expected));
    EXPECT_TRUE(sameRotation(parent->rotation(), quatFromEuler({0, 90, 0})));  // parent untouched
  }
}

TEST(BackdropSpin, StandsStillWhileSwitchedOff) {
  TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* bg = scene->addRoot("BG");
  // It is switched off before the world gets the scene, so no step can slip in first. Ten active
  // steps would have turned the node by 20 degrees.
  bg->addComponent<BackdropSpin>()->setEnabled(false);
  tw.world->setScene(std::move(scene));
  tw.frames(10, 0.02f);
  EXPECT_TRUE(sameRotation(bg->rotation(), Quat(1, 0, 0, 0)));
}

// ---------------------------------------------------------------------------------------------
// RotateZ

TEST(RotateZ, SpinsAFullTurnEveryTwoSecondsWithTheDefaultEasingForever) {
  TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* spinner = scene->addRoot("Spinner");
  const Quat start = quatFromEuler({0, 90, 0});  // the spin is about its own z, not the world's
  spinner->setLocalRotation(start);
  spinner->addComponent<RotateZ>();
  tw.world->setScene(std::move(scene));
  // Out-quad: share of the turn at time u of a 2 s run is 1 - (1 - u/2)^2.
  struct Case {
    int frames;  // of 0.02 s, counted from the start
    float degrees;
  };
  // 25 frames are 0.5 s: 1 - 0.75^2 = 0.4375 of a turn, or 157.5 degrees. 100 frames end the first
  // turn, which looks like 0. 150 frames are 1 s into the second run, and 525 frames (10.5 s) are
  // 0.5 s into the sixth, so they repeat earlier angles.
  const Case cases[] = {
      {25, 360.0f * 0.4375f}, {50, 270.0f}, {100, 0.0f}, {150, 270.0f}, {525, 360.0f * 0.4375f}};
  int done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // The frame counts in the table are totals, so each case runs just the frames since the one
    // before.
    tw.frames(c.frames - done, 0.02f);
    done = c.frames;
    EXPECT_TRUE(sameRotation(spinner->localRotation(), start * quatAngleAxis(c.degrees, Vec3(0, 0, 1))));
  }
}

// ---------------------------------------------------------------------------------------------
// SecondCamera and ShowStairs

TEST(SecondCamera, SitsAtItsFixedPoseUnderItsParentOnceAtStart) {
  TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* rig = scene->addRoot("Rig");
  rig->setPosition({3, 0, 10});
  rig->setLocalEulerAngles({0, 180, 0});
  Node* cam = rig->addChild("Camera2");
  // This pose is there to be overwritten: the start has to replace it, not add to it.
  cam->setLocalPosition({9, 9, 9});
  cam->setLocalEulerAngles({0, 45, 0});
  auto* second = cam->addComponent<SecondCamera>();
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  EXPECT_NEAR(glm::length(cam->localPosition() - Vec3(0, 2.8f, -4.64f)), 0.0f, 1e-5f);
  EXPECT_TRUE(sameRotation(cam->localRotation(), quatFromEuler({22, 0, 0})));
  // Behind its turned parent in the world.
  EXPECT_NEAR(glm::length(cam->position() - Vec3(3, 2.8f, 14.64f)), 0.0f, 1e-4f);

  // After the start the pose is left alone, and SecondCameraMove changes nothing.
  cam->setLocalPosition({1, 2, 3});
  second->SecondCameraMove();
  // The same method is called once more through the type's method table, the way by name.
  SecondCamera::staticType().method("SecondCameraMove")->call(*second);
  tw.frames(5);
  EXPECT_EQ(cam->localPosition(), Vec3(1, 2, 3));
}

TEST(ShowStairs, IsAnEmptyBehaviourThatLeavesItsNodeAlone) {
  registerEngineTypes();
  registerGameTypes();
  const TypeInfo* type = TypeRegistry::global().find("ShowStairs");
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->fields.empty());
  EXPECT_TRUE(type->methods.empty());
  TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* stairs = scene->addRoot("Stairs");
  stairs->setPosition({1, 2, 3});
  // The component is made by the type found in the registry, not by its C++ class, so the lookup
  // at the end also shows that the registered factory builds a ShowStairs.
  stairs->addComponent(type->create());
  tw.world->setScene(std::move(scene));
  tw.frames(3);
  EXPECT_EQ(stairs->position(), Vec3(1, 2, 3));
  EXPECT_TRUE(stairs->activeSelf());
  EXPECT_NE(stairs->getComponent<ShowStairs>(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// TransparentControl

// The camera at (0, 1, -10) looks at the man at the origin; the sight line runs to (0, 1, 0).
class TransparentControlTest : public ::testing::Test {
 protected:
  // Builds the scene without handing it to the world, so a test can still add blockers or change
  // the control before start().
  TransparentControlTest() : scene_(std::make_unique<Scene>("s")) {
    Render& render = tw.world->render();
    brick = render.defineMaterial("Brick", render.shader("Standard"), {{"_Color", kBrick}});
    stone = render.defineMaterial("Stone", render.shader("Unlit"));
    // The control finds its layer by this name, so it has to be set before the scene starts.
    tw.world->physics().layers().setLayerName(kOcclusionLayer, "OcclusionTran");
    Node* couple = scene_->addRoot("Couple");
    // The man is looked up as a child "Man" of the node with this tag; both names matter to the
    // control.
    couple->tag = "Player";
    man = couple->addChild("Man");
    camera = scene_->addRoot("Camera");
    camera->setPosition({0, 1, -10});
    control = camera->addComponent<TransparentControl>();
  }

  // A box volume of side 1 with a renderer on it.
  Node* addBlocker(const std::string& name, const Vec3& at, int layer = kOcclusionLayer,
                   std::vector<std::string> materials = {"Brick"}) {
    Node* n = scene_->addRoot(name);
    n->setPosition(at);
    n->setLayer(layer);
    n->addComponent<BoxCollider>();
    // Materials are given by name and have to match those defined in the constructor.
    n->addComponent<MeshRenderer>()->materialNames = std::move(materials);
    return n;
  }
  // Hands the scene to the world and leaves scene_ null, so addBlocker() must not be called
  // afterwards. The nodes are the same objects, and the pointers to them stay usable.
  void start() { tw.world->setScene(std::move(scene_)); }

  // Reads what is drawn now: the renderer's own copy while it fades, the shared material
  // otherwise.
  static float alpha(MeshRenderer& r, size_t i = 0) { return r.drawnMaterials()[i]->color("_Color").w; }
  // Looks at the copies and the shader but not at alpha, so it is already true in the first frame
  // of a fade, when alpha is still 1.
  static bool faded(MeshRenderer& r) {
    return r.hasOwnMaterials() && r.drawnMaterials()[0]->shader->name == kSeeThrough;
  }

  // Declared before scene_ and so destroyed after it: a scene that was never started goes away
  // while its world still exists.
  TestWorld tw;
  std::unique_ptr<Scene> scene_;
  Material* brick = nullptr;
  Material* stone = nullptr;
  Node* man = nullptr;
  Node* camera = nullptr;
  TransparentControl* control = nullptr;
};

TEST_F(TransparentControlTest, FindsTheManAndTheLayerMaskBeforeTheFirstFrame) {
  control->transparentLayer = 5;  // values from the scene are replaced
  start();
  tw.frames(1);
  EXPECT_EQ(control->targetObject.get(), man);
  // The value is a bit mask, 256, not the layer index 8.
  EXPECT_EQ(control->transparentLayer, 1 << kOcclusionLayer);
  EXPECT_FLOAT_EQ(control->height, 1.0f);
  EXPECT_FLOAT_EQ(control->destTransparent, 0.1f);
  EXPECT_FLOAT_EQ(control->fadeInTime, 0.2f);
}

TEST_F(TransparentControlTest, BlockerSwitchesShaderFirstThenFadesByFrameToTheFloor) {
  MeshRenderer& wall = *addBlocker("Wall", {0, 1, -5})->getComponent<MeshRenderer>();
  start();
  tw.frames(1, kFrame);
  ASSERT_TRUE(faded(wall));
  // The frame that switches the shader does not lower alpha yet; the first drop comes one frame
  // later.
  EXPECT_FLOAT_EQ(alpha(wall), 1.0f);
  EXPECT_EQ(control->transparentDic.size(), 1u);
  // The shared material is untouched: only this renderer's copy changes.
  EXPECT_EQ(brick->shader->name, "Standard");
  // Counted after the copy exists, so any further material made during the fade would show as a
  // difference.
  const size_t liveWhileFading = Material::liveCount();
  for (int k = 1; k <= 20; ++k) {
    SCOPED_TRACE(k);
    tw.frames(1, kFrame);
    // k counts the frames after the switch: k = 4 gives 0.7 and k = 11 gives 0.175. From k = 12 on
    // the alpha rests at the floor of 0.1.
    EXPECT_NEAR(alpha(wall), k < 12 ? 1.0f - 0.075f * static_cast<float>(k) : 0.1f, 1e-4f);
  }
  const Color c = wall.drawnMaterials()[0]->color("_Color");
  EXPECT_EQ(Vec3(c), Vec3(kBrick));  // red, green and blue kept
  EXPECT_EQ(brick->color("_Color"), kBrick);
  EXPECT_EQ(Material::liveCount(), liveWhileFading);  // the copies are made once, not per frame
}

TEST_F(TransparentControlTest, SceneryOnTheLayerGetsItsCopiesAtTheStartAndFadesWithoutNewOnes) {
  Node* wallNode = addBlocker("Wall", {0, 1, 20});  // behind the man: off the line for now
  MeshRenderer& wall = *wallNode->getComponent<MeshRenderer>();
  MeshRenderer& other = *addBlocker("Other", {0, 1, 30}, 0)->getComponent<MeshRenderer>();
  const size_t before = Material::liveCount();
  start();
  tw.frames(1, kFrame);
  // The copy is made at the start although nothing blocks the view yet, and it is not in use: the
  // renderer still draws its shared material.
  EXPECT_EQ(Material::liveCount(), before + 1);  // the wall's copy; nothing for another layer
  EXPECT_FALSE(wall.hasOwnMaterials());
  EXPECT_FALSE(other.hasOwnMaterials());
  EXPECT_TRUE(control->transparentDic.empty());
  EXPECT_TRUE(control->clearList.empty());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    wallNode->setPosition({0, 1, -5});
    // The first frame switches the shader and the second takes off 0.075, leaving 0.925. A copy
    // that kept its alpha from the round before would be at 0.85 here in the second round.
    tw.frames(2, kFrame);
    ASSERT_TRUE(faded(wall));
    EXPECT_NEAR(alpha(wall), 0.925f, 1e-4f);
    wallNode->setPosition({0, 1, 20});
    tw.frames(1, kFrame);
    EXPECT_FALSE(wall.hasOwnMaterials());
    EXPECT_EQ(Material::liveCount(), before + 1);
  }
}

TEST_F(TransparentControlTest, ARendererWithTwoMaterialsFadesTwiceAsFastItsSecondAhead) {
  MeshRenderer& wall =
      *addBlocker("Wall", {0, 1, -5}, kOcclusionLayer, {"Brick", "Stone"})->getComponent<MeshRenderer>();
  start();
  // One switching frame and one fading frame. Both materials move the same fade along by 0.075
  // each, so the first gets 0.925 and the second, a step later, 0.85.
  tw.frames(2, kFrame);
  ASSERT_EQ(wall.drawnMaterials().size(), 2u);
  EXPECT_EQ(wall.drawnMaterials()[1]->shader->name, kSeeThrough);
  EXPECT_NEAR(alpha(wall, 0), 0.925f, 1e-4f);
  EXPECT_NEAR(alpha(wall, 1), 0.85f, 1e-4f);
  // Seven frames in all, six of them fading: the first material is at step 11, 1 - 0.825 = 0.175,
  // and the second at step 12, the floor.
  tw.frames(5, kFrame);
  EXPECT_NEAR(alpha(wall, 0), 0.175f, 1e-4f);
  EXPECT_NEAR(alpha(wall, 1), 0.1f, 1e-4f);
  tw.frames(1, kFrame);
  EXPECT_NEAR(alpha(wall, 0), 0.1f, 1e-4f);
}

TEST_F(TransparentControlTest, BlockerThatMovesAwayGetsItsSharedMaterialsBackAtOnceAndStartsOverLater) {
  Node* wallNode = addBlocker("Wall", {0, 1, -5});
  MeshRenderer& wall = *wallNode->getComponent<MeshRenderer>();
  const size_t before = Material::liveCount();
  start();
  tw.frames(6, kFrame);
  ASSERT_TRUE(faded(wall));
  // Kept to compare addresses later, when the wall fades a second time.
  const Material* copy = wall.drawnMaterials()[0];
  EXPECT_EQ(Material::liveCount(), before + 1);
  // The box now spans x from 4.5 to 5.5, well off the sight line at x = 0.
  wallNode->setPosition({5, 1, -5});
  tw.frames(1, kFrame);
  EXPECT_FALSE(wall.hasOwnMaterials());
  ASSERT_EQ(wall.drawnMaterials().size(), 1u);
  EXPECT_EQ(wall.drawnMaterials()[0], brick);
  EXPECT_FLOAT_EQ(alpha(wall), 1.0f);  // no fade back
  EXPECT_TRUE(control->transparentDic.empty());
  EXPECT_EQ(Material::liveCount(), before + 1);  // the copy is kept for the next fade
  // The list still holds the wall after the frame that let go of it, while transparentDic is
  // already empty.
  ASSERT_EQ(control->clearList.size(), 1u);
  EXPECT_EQ(control->clearList[0].get(), &wall);

  // Back on the line: the same copy, made fresh again, and a fade from the start, without a new
  // material.
  wallNode->setPosition({0, 1, -5});
  tw.frames(1, kFrame);
  ASSERT_TRUE(faded(wall));
  // The same address shows reuse. The alpha of 1 below shows that the copy was reset, as five
  // fading frames had left it at 0.625.
  EXPECT_EQ(wall.drawnMaterials()[0], copy);
  EXPECT_FLOAT_EQ(alpha(wall), 1.0f);
  EXPECT_EQ(Vec3(wall.drawnMaterials()[0]->color("_Color")), Vec3(kBrick));
  tw.frames(1, kFrame);
  EXPECT_NEAR(alpha(wall), 0.925f, 1e-4f);
  EXPECT_EQ(Material::liveCount(), before + 1);
}

TEST_F(TransparentControlTest, OnlyScenerySeenOnTheSightLineOnItsLayerFades) {
  // A volume with its renderers on children, one of them switched off.
  Node* group = scene_->addRoot("Group");
  group->setPosition({0, 1, -7});
  group->setLayer(kOcclusionLayer);
  // The volume that is hit has no renderer itself, so the fade has to reach the ones on its
  // children, leaving out the inactive one.
  group->addComponent<BoxCollider>();
  MeshRenderer& shown = *group->addChild("Shown")->addComponent<MeshRenderer>();
  shown.materialNames = {"Brick"};
  Node* hiddenNode = group->addChild("Hidden");
  hiddenNode->setActive(false);
  MeshRenderer& hidden = *hiddenNode->addComponent<MeshRenderer>();
  hidden.materialNames = {"Brick"};

  struct Case {
    const char* name;
    Vec3 at;
    int layer;
    bool fades;
  };
  // The sight line runs at x = 0, y = 1 from z = -10 to z = 0, and each box reaches 0.5 from its
  // centre. The box under the line ends at y = -0.5, the one beside it starts at x = 1.5, and the
  // one behind the man starts at z = 2.5.
  const Case cases[] = {
      {"OnTheLine", {0, 1, -3}, kOcclusionLayer, true},
      {"OtherLayer", {0, 1, -4}, 0, false},
      {"BehindTheMan", {0, 1, 3}, kOcclusionLayer, false},
      {"BesideTheLine", {2, 1, -5}, kOcclusionLayer, false},
      {"UnderTheLine", {0, -1, -5}, kOcclusionLayer, false},
  };
  std::vector<MeshRenderer*> renderers;
  for (const Case& c : cases)
    renderers.push_back(addBlocker(c.name, c.at, c.layer)->getComponent<MeshRenderer>());
  start();
  tw.frames(3, kFrame);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(faded(*renderers[i]), cases[i].fades);
  }
  EXPECT_TRUE(faded(shown));
  EXPECT_FALSE(hidden.hasOwnMaterials());
  // The two entries are "OnTheLine" and "Shown".
  EXPECT_EQ(control->transparentDic.size(), 2u);
}

TEST_F(TransparentControlTest, HeightRaisesTheSightLineAboveTheMan) {
  MeshRenderer& low = *addBlocker("Low", {0, 0.2f, -0.5f})->getComponent<MeshRenderer>();
  // "Low" spans y from -0.3 to 0.7 and z from -1 to 0. The line rises from 1 to 3 and is at 2.8
  // when it reaches the box.
  control->height = 3.0f;  // the line now ends at (0, 3, 0) and passes well above "Low"
  start();
  tw.frames(2, kFrame);
  EXPECT_FALSE(faded(low));
  // The end point is now at y = -2.9 + 3 = 0.1, so the line falls to 0.19 at z = -1 and goes into
  // the box.
  man->setPosition({0, -2.9f, 0});  // the man moves: the line follows him down through "Low"
  tw.frames(1, kFrame);
  EXPECT_TRUE(faded(low));
}

TEST_F(TransparentControlTest, SeveralBlockersFadeAndComeBackEachOnItsOwn) {
  Node* nearNode = addBlocker("Near", {0, 1, -7});
  MeshRenderer& nearWall = *nearNode->getComponent<MeshRenderer>();
  MeshRenderer& farWall = *addBlocker("Far", {0, 1, -3})->getComponent<MeshRenderer>();
  start();
  // One switching frame and two fading ones: 1 - 2 * 0.075 = 0.85 for both walls.
  tw.frames(3, kFrame);
  EXPECT_NEAR(alpha(nearWall), 0.85f, 1e-4f);
  EXPECT_NEAR(alpha(farWall), 0.85f, 1e-4f);
  nearNode->setActive(false);  // gone from the line: the ray no longer meets it
  tw.frames(1, kFrame);
  EXPECT_FALSE(nearWall.hasOwnMaterials());
  // The far wall goes on from where it was, a third step down, undisturbed by the other's return.
  EXPECT_NEAR(alpha(farWall), 0.775f, 1e-4f);
  EXPECT_EQ(control->transparentDic.size(), 1u);
}

TEST_F(TransparentControlTest, ARendererUnderTwoBlockingVolumesFadesOnce) {
  Node* outer = scene_->addRoot("Outer");
  outer->setPosition({0, 1, -6});
  outer->setLayer(kOcclusionLayer);
  outer->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 1));
  Node* inner = outer->addChild("Inner");
  // Puts the inner box at z = -4 in the world, so the line meets both volumes. The renderer can be
  // reached twice: as a child of the outer one and on the inner one itself.
  inner->setLocalPosition({0, 0, 2});
  inner->setLayer(kOcclusionLayer);
  inner->addComponent<BoxCollider>();
  MeshRenderer& shared = *inner->addComponent<MeshRenderer>();
  shared.materialNames = {"Brick"};
  start();
  tw.frames(2, kFrame);
  EXPECT_EQ(control->transparentDic.size(), 1u);
  // Two steps in the same frame would have given 0.85.
  EXPECT_NEAR(alpha(shared), 0.925f, 1e-4f);  // one fade step per frame, not one per hit
}

TEST_F(TransparentControlTest, ABlockerDestroyedWhileFadedIsForgottenAndItsCopiesFreed) {
  Node* wall = addBlocker("Wall", {0, 1, -5});
  // Taken before the start, when the wall has no copy yet, so coming back to this number means
  // that the copy was freed.
  const size_t before = Material::liveCount();
  start();
  tw.frames(4, kFrame);
  ASSERT_EQ(control->transparentDic.size(), 1u);
  // The wall pointer must not be used after the next frame, which is when the node goes away.
  tw.world->destroy(wall);
  tw.frames(1, kFrame);  // destroyed at the end of this frame
  tw.frames(2, kFrame);
  EXPECT_TRUE(control->transparentDic.empty());
  EXPECT_EQ(Material::liveCount(), before);
  // A new blocker in its place fades from the start.
  MeshRenderer& next =
      *tw.world->scene()->addRoot(std::make_unique<Node>("Next"))->addComponent<MeshRenderer>();
  // The scene belongs to the running world by now, so this blocker is put together by hand through
  // the world's scene and not with addBlocker().
  next.materialNames = {"Brick"};
  Node* nextNode = next.node();
  nextNode->setPosition({0, 1, -5});
  nextNode->setLayer(kOcclusionLayer);
  nextNode->addComponent<BoxCollider>();
  tw.frames(2, kFrame);
  EXPECT_NEAR(alpha(next), 0.925f, 1e-4f);
}

TEST_F(TransparentControlTest, AZeroFadeTimeGoesToTheFloorAtOnce) {
  control->fadeInTime = 0.0f;
  control->destTransparent = 0.3f;
  MeshRenderer& wall = *addBlocker("Wall", {0, 1, -5})->getComponent<MeshRenderer>();
  start();
  // Two frames even with no fade time, since the first still does nothing but switch the shader.
  tw.frames(2, kFrame);
  EXPECT_FLOAT_EQ(alpha(wall), 0.3f);
}

TEST_F(TransparentControlTest, SwitchedOffItGivesEveryFadedRendererItsLookBack) {
  MeshRenderer& wall = *addBlocker("Wall", {0, 1, -5})->getComponent<MeshRenderer>();
  const size_t before = Material::liveCount();
  start();
  tw.frames(3, kFrame);
  ASSERT_TRUE(faded(wall));
  // No frame runs between this call and the checks: the shared materials are put back within the
  // call itself.
  control->setEnabled(false);
  EXPECT_FALSE(wall.hasOwnMaterials());
  EXPECT_EQ(wall.drawnMaterials()[0], brick);
  EXPECT_TRUE(control->transparentDic.empty());
  EXPECT_EQ(Material::liveCount(), before + 1);  // kept, parked, for when it is switched on again
}

TEST_F(TransparentControlTest, WithoutTheManItStaysIdleAndLosingHimFreezesTheFade) {
  MeshRenderer& wall = *addBlocker("Wall", {0, 1, -5})->getComponent<MeshRenderer>();
  // Renamed before the start, so the search by name under the tagged node comes back empty.
  man->name = "Woman";  // the couple's root has no "Man"
  start();
  tw.frames(3, kFrame);
  EXPECT_FALSE(control->targetObject);
  EXPECT_FALSE(wall.hasOwnMaterials());

  // A man found at start and destroyed later: the fade stops where it is.
  TestWorld again;
  // A second world is needed because scene_ was already given away. Layer names and materials
  // belong to a world, so the fixture's set-up is repeated here.
  again.world->physics().layers().setLayerName(kOcclusionLayer, "OcclusionTran");
  again.world->render().defineMaterial("Brick", again.world->render().shader("Standard"),
                                       {{"_Color", kBrick}});
  auto scene = std::make_unique<Scene>("s");
  Node* couple = scene->addRoot("Couple");
  couple->tag = "Player";
  Node* theMan = couple->addChild("Man");
  Node* cam = scene->addRoot("Camera");
  cam->setPosition({0, 1, -10});
  auto* tc = cam->addComponent<TransparentControl>();
  Node* block = scene->addRoot("Wall");
  block->setPosition({0, 1, -5});
  block->setLayer(kOcclusionLayer);
  block->addComponent<BoxCollider>();
  MeshRenderer& r = *block->addComponent<MeshRenderer>();
  r.materialNames = {"Brick"};
  again.world->setScene(std::move(scene));
  again.frames(3, kFrame);
  again.world->destroy(theMan);
  again.frames(1, kFrame);
  // Read after the frame in which the man is destroyed, because he is still there for the control
  // during that frame.
  const float frozen = alpha(r);
  again.frames(5, kFrame);
  EXPECT_FALSE(tc->targetObject);
  EXPECT_FLOAT_EQ(alpha(r), frozen);
  // The wall keeps its entry and its faded look; losing the man does not restore it.
  EXPECT_EQ(tc->transparentDic.size(), 1u);
}

// Works without the fixture, whose constructor would give the layer its name.
TEST(TransparentControlLayer, AMissingLayerGivesBit31AndIsLogged) {
  TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* couple = scene->addRoot("Couple");
  couple->tag = "Player";
  couple->addChild("Man");
  Node* camera = scene->addRoot("Camera");
  auto* control = camera->addComponent<TransparentControl>();
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  // Bit 31 is the sign bit of a 32-bit int, so the mask reads as the smallest int.
  EXPECT_EQ(control->transparentLayer, INT_MIN);
  EXPECT_TRUE(loggedError(tw.sink, "no layer named \"OcclusionTran\""));
}

// ---------------------------------------------------------------------------------------------
// Scene files and scene checks

class SceneryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Scene files name their components by type, so the types have to be registered before a file
    // is loaded or checked.
    registerEngineTypes();
    registerGameTypes();
  }
  std::string writeTemp(const std::string& text) {
    // The process id keeps test processes that run at the same time from writing to each other's
    // file. A second call in one test overwrites the first file.
    path_ = std::filesystem::temp_directory_path() / ("scenery_" + std::to_string(getpid()) + ".json");
    // The stream is a temporary that closes at the end of this statement, so the text is fully
    // written before the path is returned.
    std::ofstream(path_) << text;
    return path_.string();
  }
  void TearDown() override {
    // The path is empty in tests that wrote no file.
    if (!path_.empty()) std::filesystem::remove(path_);
  }
  std::filesystem::path path_;
};

TEST_F(SceneryFileTest, FixtureLoadsAndPlays) {
  const std::string fixture = SBS_FIXTURES_DIR "/scenery.json";
  EXPECT_TRUE(validateFile(fixture).empty());
  TestWorld tw;
  Problems problems;
  auto scene = tw.world->resources().loadSceneFile(fixture, problems);
  ASSERT_NE(scene, nullptr);
  ASSERT_TRUE(problems.empty()) << formatProblem(problems.front());
  // The reference is taken before the pointer is moved; the scene object itself stays where it is
  // and now belongs to the world.
  Scene& s = *scene;
  tw.world->setScene(std::move(scene));
  tw.frames(3, kFrame);
  auto* control = s.find("Rig/Camera")->getComponent<TransparentControl>();
  ASSERT_NE(control, nullptr);
  EXPECT_FLOAT_EQ(control->destTransparent, 0.25f);  // set in the file
  EXPECT_EQ(control->targetObject.get(), s.find("Couple/Man"));
  EXPECT_EQ(control->transparentDic.size(), 1u);
  EXPECT_TRUE(s.find("Gate")->getComponent<MeshRenderer>()->hasOwnMaterials());
  EXPECT_NEAR(glm::length(s.find("Rig/Camera2")->localPosition() - Vec3(0, 2.8f, -4.64f)), 0.0f, 1e-5f);
  // The dump's view of the fading: the renderer's path and how far it is.
  const Json dic = readField(*TransparentControl::staticType().field("transparentDic"), *control, {});
  ASSERT_EQ(dic.size(), 1u);
  EXPECT_EQ(dic[0]["renderer"], "Gate");
  EXPECT_EQ(dic[0]["isTransparent"], true);
}

// What is found at start is state: shown, never taken from a file (the inspector's read-only
// fields), while the tuning values are settings.
TEST_F(SceneryFileTest, FoundFieldsAreStateAndTuningFieldsAreSettings) {
  const TypeInfo& type = TransparentControl::staticType();
  struct Case {
    const char* field;
    bool readOnly;
  };
  for (const Case c : {Case{"targetObject", true}, Case{"height", false}, Case{"destTransparent", false},
                       Case{"fadeInTime", false}, Case{"transparentLayer", true},
                       Case{"transparentDic", true}, Case{"clearList", true}}) {
    SCOPED_TRACE(c.field);
    const FieldInfo* f = type.field(c.field);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->readOnly, c.readOnly);
  }
  // The scene has its tagged couple and its man, so the missing-man check stays quiet and the
  // read-only field is the one problem reported.
  const Problems problems = validateFile(writeTemp(R"({"name": "bad", "nodes": [
    {"name": "Couple", "tag": "Player", "children": [{"name": "Man"}]},
    {"name": "Camera", "components": [{"type": "TransparentControl", "transparentLayer": 4}]}]})"));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("\"transparentLayer\" of TransparentControl is run-time state"),
            std::string::npos)
      << problems[0].message;
}

TEST_F(SceneryFileTest, SceneChecksNameTheMissingMan) {
  struct Case {
    const char* name;
    const char* couple;
    const char* message;  // null: clean
  };
  const Case cases[] = {
      {"clean", R"({"name": "Couple", "tag": "Player", "children": [{"name": "Man"}]})", nullptr},
      {"no man", R"({"name": "Couple", "tag": "Player", "children": [{"name": "Woman"}]})",
       "TransparentControl looks for a child \"Man\" of the node tagged \"Player\""},
      {"no player", R"({"name": "Couple", "children": [{"name": "Man"}]})",
       "TransparentControl looks for an active node tagged \"Player\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The couple is node 0 and the camera node 1, which gives the place "/nodes/1/components/0"
    // expected below.
    const Problems problems =
        validateFile(writeTemp(std::string(R"({"name": "s", "nodes": [)") + c.couple +
                               R"(, {"name": "Camera", "components": [{"type": "TransparentControl"}]}]})"));
    // The clean case has no message to compare, so it ends here before the checks that expect one
    // problem.
    if (!c.message) {
      EXPECT_TRUE(problems.empty()) << formatProblem(problems.front());
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, c.message);
    // The problem is reported at the component that needs the man, not at the couple where he is
    // missing.
    EXPECT_EQ(problems[0].where, "/nodes/1/components/0");
  }
}

}  // namespace
}  // namespace sbs::test
