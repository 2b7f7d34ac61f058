// The frame list, read without a GPU: culling, batches, the see-through order, text layout, and
// the poses drawn between fixed steps.
#include "platform/render/frame_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/loop/fixed_step_motion.h"
#include "platform/render/camera.h"
#include "platform/render/gl/ui_atlas.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace sbs {
namespace {

// Moves its node along +z at a steady speed in every fixed step, as the couple walks.
class StepWalker : public Behaviour {
  SBS_COMPONENT(StepWalker)
 public:
  void onFixedUpdate() override {
    Vec3 p = node()->localPosition();
    p.z += speed * world()->deltaTime();
    node()->setLocalPosition(p);
    if (turn != 0.0f) node()->setLocalRotation(node()->localRotation() * quatAngleAxis(turn, Vec3(0, 1, 0)));
  }
  float speed = 4.5f;
  float turn = 0.0f;  // degrees per step
};

const TypeInfo& StepWalker::staticType() {
  static const TypeInfo type = TypeBuilder<StepWalker>("StepWalker").build();
  return type;
}

// Runs an action in every fixed step.
class StepAction : public Behaviour {
  SBS_COMPONENT(StepAction)
 public:
  void onFixedUpdate() override {
    if (action) action(*node());
  }
  std::function<void(Node&)> action;
};

const TypeInfo& StepAction::staticType() {
  static const TypeInfo type = TypeBuilder<StepAction>("StepAction").build();
  return type;
}

const UiAtlas& atlas() {
  static const UiAtlas* built = [] {
    auto* a = new UiAtlas();
    std::string error;
    EXPECT_TRUE(a->build(assetsDirOf("") + "/fonts/Comfortaa-Bold.ttf", error)) << error;
    return a;
  }();
  return *built;
}

struct Fixture {
  test::TestWorld tw;
  std::unique_ptr<Scene> scene = std::make_unique<Scene>("frame list");
  Node* camera = nullptr;
  FrameList list;

  Fixture() {
    camera = scene->addRoot("Camera");
    camera->tag = "MainCamera";
    camera->addComponent<Camera>();  // at the origin, looking down +z
    Render& render = tw.world->render();
    render.defineMaterial("Lit", render.shader("Standard"), {{"_Color", {0.8f, 0.3f, 0.2f, 1.0f}}});
    render.defineMaterial("Flat", render.shader("Unlit"), {{"_Color", {0.2f, 0.3f, 0.8f, 1.0f}}});
    render.defineMaterial("Glass", render.shader("VelkShader/OcclusionTransparent"),
                          {{"_Color", {1.0f, 1.0f, 1.0f, 0.5f}}});
  }
  Node* mesh(const std::string& name, const char* shape, const char* material, Vec3 at,
             Node* parent = nullptr) {
    Node* n = parent ? parent->addChild(name) : scene->addRoot(name);
    n->setLocalPosition(at);
    auto* r = n->addComponent<MeshRenderer>();
    r->mesh = shape;
    r->materialNames = {material};
    return n;
  }
  void start() { tw.world->setScene(std::move(scene)); }
  const FrameList& build(FrameList::Motion motion = FrameList::Motion::Current) {
    list.build(*tw.world, atlas(), RenderLook{}, 540, 960, motion);
    return list;
  }
};

std::vector<float> zsOf(const FrameList& list, const std::vector<MeshBatch>& batches) {
  std::vector<float> zs;
  for (const MeshBatch& b : batches)
    for (uint32_t i = b.first; i < b.first + b.count; ++i) zs.push_back(list.instances[i].model[3].z);
  return zs;
}

TEST(FrameList, LeavesOutWhatTheCameraCannotSee) {
  Fixture f;
  f.mesh("Ahead", "box", "Lit", {0, 0, 10});
  f.mesh("Behind", "box", "Lit", {0, 0, -10});
  f.mesh("FarToTheSide", "box", "Lit", {40, 0, 10});
  f.mesh("PastTheFog", "box", "Lit", {0, 0, 400});
  f.start();
  const FrameList& list = f.build();
  EXPECT_EQ(list.culled, 3);
  EXPECT_EQ(zsOf(list, list.opaqueBatches), std::vector<float>{10.0f});
}

TEST(FrameList, BatchesGroupByMeshAndShader) {
  Fixture f;
  // Interleaved in creation order; near enough that the spheres draw at full detail.
  f.mesh("Box1", "box", "Lit", {-1, 0, 5});
  f.mesh("Ball1", "sphere", "Lit", {0, 0, 5});
  f.mesh("FlatBox1", "box", "Flat", {1, 0, 5});
  f.mesh("Box2", "box", "Lit", {-1, 1, 6});
  f.mesh("Ball2", "sphere", "Lit", {0, 1, 6});
  f.mesh("Box3", "box", "Lit", {-1, 2, 7});
  f.mesh("FlatBox2", "box", "Flat", {1, 1, 6});
  f.start();
  const FrameList& list = f.build();
  struct Expected {
    uint32_t mesh;
    bool lit;
    std::vector<float> zs;
  };
  const std::vector<Expected> expected{{0, true, {5, 6, 7}}, {1, true, {5, 6}}, {0, false, {5, 6}}};
  ASSERT_EQ(list.opaqueBatches.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const MeshBatch& b = list.opaqueBatches[i];
    EXPECT_EQ(b.mesh, expected[i].mesh) << i;
    EXPECT_EQ(b.lit, expected[i].lit) << i;
    EXPECT_EQ(zsOf(list, {b}), expected[i].zs) << i;
  }
  EXPECT_TRUE(list.seeThroughBatches.empty());
}

TEST(FrameList, SeeThroughMeshesComeFarToNearAfterTheOpaqueOnes) {
  Fixture f;
  f.mesh("Near", "box", "Glass", {0, 0, 4});
  f.mesh("Far", "box", "Glass", {0, 0, 20});
  f.mesh("Solid", "box", "Lit", {2, 0, 8});
  f.mesh("Middle", "sphere", "Glass", {0, 0, 9});
  f.mesh("AlsoFar", "box", "Glass", {1, 0, 16});
  f.start();
  const FrameList& list = f.build();
  EXPECT_EQ(zsOf(list, list.seeThroughBatches), (std::vector<float>{20, 16, 9, 4}));
  // A run of equal keys is one batch even here: the two far boxes share one call.
  EXPECT_EQ(list.seeThroughBatches.size(), 3u);
  ASSERT_EQ(list.opaqueBatches.size(), 1u);
  EXPECT_EQ(list.opaqueBatches[0].first, 0u);
  EXPECT_EQ(list.seeThroughBatches[0].first, 1u);
}

TEST(FrameList, TextIsLaidOutInsideItsRectByItsAlignment) {
  struct Case {
    const char* alignment;
    int horizontal;  // where the glyphs sit across the rect: -1 left, 0 centre, 1 right
    int vertical;    // -1 top, 0 middle, 1 bottom (y down)
  } cases[] = {{"top left", -1, -1}, {"center", 0, 0}, {"bottom right", 1, 1}, {"middle left", -1, 0}};
  for (const Case& c : cases) {
    Fixture f;
    Node* canvas = f.scene->addRoot("Canvas");
    canvas->addComponent<Canvas>();
    Node* label = canvas->addChild("Label");
    label->addComponent<RectTransform>()->sizeDelta = {800, 400};
    auto* text = label->addComponent<Text>();
    text->text = "LEVEL 12\nTAP TO PLAY";
    text->fontSize = 60;
    text->alignment = c.alignment;
    f.start();
    const FrameList& list = f.build();
    ASSERT_FALSE(list.ui.empty()) << c.alignment;
    // The world's screen is 540 x 960 like the framebuffer, so the rect is in the same pixels.
    const Rect rect = f.tw.world->ui().screenRect(*label);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const UiVertex& v : list.ui) {
      lo = glm::min(lo, v.pos);
      hi = glm::max(hi, v.pos);
    }
    // A glyph's quad carries the distance field's padding around its ink: 60 points on the
    // half-scale canvas are 30 pixels, of the 48 the font is baked at.
    const float pad = UiAtlas::kPadding * 30.0f / UiAtlas::kGlyphPixels + 0.5f;
    EXPECT_GE(lo.x, rect.x - pad) << c.alignment;
    EXPECT_GE(lo.y, rect.y - pad) << c.alignment;
    EXPECT_LE(hi.x, rect.x + rect.width + pad) << c.alignment;
    EXPECT_LE(hi.y, rect.y + rect.height + pad) << c.alignment;
    // Free space on each side shows the alignment: none on the aligned side, equal when centred.
    const float left = lo.x - rect.x, right = rect.x + rect.width - hi.x;
    const float top = lo.y - rect.y, bottom = rect.y + rect.height - hi.y;
    const auto side = [](float before, float after) {
      if (std::abs(before - after) < 0.2f * (before + after) + 4.0f) return 0;
      return before < after ? -1 : 1;
    };
    EXPECT_EQ(side(left, right), c.horizontal) << c.alignment << " " << left << " " << right;
    EXPECT_EQ(side(top, bottom), c.vertical) << c.alignment << " " << top << " " << bottom;
    EXPECT_EQ(list.uiQuads, 16) << "one quad per glyph, none for spaces: LEVEL12 TAPTOPLAY";
  }
}

// Names are looked up when they change, not every frame: whatever changes after the first frame
// drawn must show in the next one, and a renderer out of view must not keep a stale answer for
// when it comes into view.
TEST(FrameList, ChangedNamesAndColoursShowInTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(Fixture&, MeshRenderer&)> change;
    uint32_t mesh;  // expected afterwards
    bool lit, seeThrough;
    Color color;
  };
  const Color lit{0.8f, 0.3f, 0.2f, 1.0f}, flat{0.2f, 0.3f, 0.8f, 1.0f};
  const std::vector<Case> cases{
      {"nothing", [](Fixture&, MeshRenderer&) {}, 0, true, false, lit},
      {"mesh name", [](Fixture&, MeshRenderer& r) { r.mesh = "cylinder"; }, 3, true, false, lit},
      {"a name that is no mesh draws a box", [](Fixture&, MeshRenderer& r) { r.mesh = "teapot"; }, 0, true,
       false, lit},
      {"material name", [](Fixture&, MeshRenderer& r) { r.materialNames = {"Flat"}; }, 0, false, false, flat},
      {"the shared material's colour",
       [](Fixture& f, MeshRenderer&) {
         f.tw.world->render().material("Lit")->setColor("_Color", {0.1f, 0.9f, 0.1f, 1.0f});
       },
       0,
       true,
       false,
       {0.1f, 0.9f, 0.1f, 1.0f}},
      {"a colour set for the first time",
       [](Fixture& f, MeshRenderer& r) {
         Render& render = f.tw.world->render();
         render.defineMaterial("Plain", render.shader("Standard"));
         r.materialNames = {"Plain"};
         f.build();  // drawn once in the shader's white
         render.material("Plain")->setColor("_Color", {0.5f, 0.5f, 0.0f, 1.0f});
       },
       0,
       true,
       false,
       {0.5f, 0.5f, 0.0f, 1.0f}},
      {"the material's shader",
       [](Fixture&, MeshRenderer& r) {
         Material* own = r.materials().front();
         own->shader = r.world()->render().shader("VelkShader/OcclusionTransparent");
         own->setColor("_Color", {1.0f, 1.0f, 1.0f, 0.25f});
       },
       0,
       true,
       true,
       {1.0f, 1.0f, 1.0f, 0.25f}},
      {"its colours replaced",
       [flat](Fixture&, MeshRenderer& r) {
         r.materials().front()->setColors({{"_Color", flat}});
       },
       0, true, false, flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Node* n = f.mesh("Thing", "box", "Lit", {0, 0, 5});
    Node* away = f.mesh("Away", "box", "Lit", {0, 0, -5});  // behind the camera
    f.start();
    f.build();
    auto& r = *n->getComponent<MeshRenderer>();
    c.change(f, r);
    c.change(f, *away->getComponent<MeshRenderer>());
    away->setLocalPosition({0, 0, 6});  // and now in view, behind Thing
    const FrameList& list = f.build();
    const auto& batches = c.seeThrough ? list.seeThroughBatches : list.opaqueBatches;
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].mesh, c.mesh);
    EXPECT_EQ(batches[0].lit, c.lit);
    ASSERT_EQ(batches[0].count, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      const Color got = list.instances[batches[0].first + i].color;
      EXPECT_NEAR(glm::length(got - c.color), 0.0f, 1e-6f) << i;
    }
  }
}

// The overlay draws what has a live Image or Text, in scene order whatever order they came in,
// later on top; it follows moves in the tree and enable changes.
TEST(FrameList, TheOverlayDrawsItsImagesInSceneOrder) {
  Fixture f;
  Node* canvas = f.scene->addRoot("Canvas");
  canvas->addComponent<Canvas>();
  // Told apart by their widths: A 10, B 20, C 30, D 40 reference pixels.
  const auto image = [&](Node* parent, const char* name, float width) {
    Node* n = parent->addChild(name);
    n->addComponent<RectTransform>()->sizeDelta = {width, 10};
    n->addComponent<Image>();
    return n;
  };
  Node* a = image(canvas, "A", 10);
  Node* b = image(canvas, "B", 20);
  Node* c = image(b, "C", 30);  // inside B: after it
  f.start();
  // Each image is one quad of six vertices, its first two along its top edge.
  const auto order = [&] {
    const FrameList& list = f.build();
    const float perPixel = f.tw.world->ui().screenRect(*a).width / 10.0f;
    std::string names;
    for (size_t v = 0; v + 1 < list.ui.size(); v += 6)
      names +=
          static_cast<char>('A' - 1 + std::lround((list.ui[v + 1].pos.x - list.ui[v].pos.x) / perPixel / 10));
    return names;
  };
  EXPECT_EQ(order(), "ABC");
  a->setParent(c);  // now the last in scene order
  EXPECT_EQ(order(), "BCA");
  Node* d = image(canvas, "D", 40);  // the last child of the canvas
  EXPECT_EQ(order(), "BCAD");
  b->setParent(d);  // B, and C and A with it, now below D
  EXPECT_EQ(order(), "DBCA");
  c->setActive(false);  // C and A under it go
  b->getComponent<Image>()->setEnabled(false);
  EXPECT_EQ(order(), "D");
  c->setActive(true);
  b->getComponent<Image>()->setEnabled(true);
  EXPECT_EQ(order(), "DBCA");
  // A text on a node that has an image too draws once, after the image.
  auto* text = b->addComponent<Text>();
  text->text = "I";
  text->color = {1, 1, 1, 1};
  f.build();
  EXPECT_EQ(f.list.uiQuads, 5) << "four images and one glyph";
}

// The camera's drawn z, frame by frame at 60 Hz, over `frames` frames (and their advances).
std::vector<float> cameraAdvances(test::TestWorld& tw, FrameList& list, FrameList::Motion motion, int frames,
                                  std::vector<float>* riderAdvances = nullptr) {
  std::vector<float> advances;
  float last = 0.0f, lastRider = 0.0f;
  for (int k = 0; k <= frames; ++k) {
    tw.frames(1);
    list.build(*tw.world, atlas(), RenderLook{}, 540, 960, motion);
    const float z = list.cameraPos.z;
    // The view matrix says the same as the position.
    EXPECT_NEAR(Vec3(glm::inverse(list.view)[3]).z, z, 1e-3f);
    const float rider = riderAdvances ? zsOf(list, list.opaqueBatches).at(0) : 0.0f;
    if (k > 0) {
      advances.push_back(z - last);
      if (riderAdvances) riderAdvances->push_back(rider - lastRider);
    }
    last = z;
    lastRider = rider;
  }
  return advances;
}

void expectEven(const std::vector<float>& advances, float speed, const char* what) {
  const float mean =
      std::accumulate(advances.begin(), advances.end(), 0.0f) / static_cast<float>(advances.size());
  EXPECT_NEAR(mean, speed / 60.0f, 0.01f) << what;
  const auto [least, most] = std::minmax_element(advances.begin(), advances.end());
  EXPECT_GT(*least, 0.9f * mean) << what;
  EXPECT_LT(*most, 1.1f * mean) << what;
}

// The couple walks in fixed steps of 0.02 s and frames come every 1/60 s: drawn where the last step
// left it, the camera that rides with the couple advances 0.09 five frames running, then stands
// still. Drawn between the last two steps, it advances the same every frame.
TEST(FrameList, TheCameraAdvancesEvenlyEveryFrameAt60Hz) {
  for (const FrameList::Motion motion : {FrameList::Motion::Interpolated, FrameList::Motion::Current}) {
    Fixture f;
    Node* couple = f.scene->addRoot("Couple");
    couple->addComponent<StepWalker>();
    f.camera->setParent(couple);
    f.camera->setLocalPosition({0, 2.8f, -4.64f});
    f.mesh("Man", "capsule", "Lit", {0.5f, 1, 0}, couple);
    f.start();
    f.tw.frames(3);
    std::vector<float> manAdvances;
    const std::vector<float> advances = cameraAdvances(f.tw, f.list, motion, 30, &manAdvances);
    if (motion == FrameList::Motion::Interpolated) {
      expectEven(advances, 4.5f, "a fixture");
      // What rides with the couple moves with the camera, so it stands still on screen.
      for (size_t i = 0; i < advances.size(); ++i) EXPECT_NEAR(manAdvances[i], advances[i], 1e-4f) << i;
    } else {
      EXPECT_FLOAT_EQ(*std::min_element(advances.begin(), advances.end()), 0.0f)
          << "every sixth frame has no step";
    }
    // Drawing changed nothing of the simulation: the couple stands where its steps put it.
    const double steps = std::floor(34.0 / 60.0 / 0.02 + 1e-6);
    EXPECT_NEAR(couple->position().z, 0.09 * steps, 1e-3);
  }
}

TEST(FrameList, TheCameraAdvancesEvenlyOnAWalkThroughLevel1) {
  registerEngineTypes();
  registerGameTypes();
  test::TestWorld tw;
  Problems problems;
  std::unique_ptr<Scene> scene =
      tw.world->resources().loadSceneFile(SBS_ASSETS_DIR "/levels/level1.json", problems);
  ASSERT_TRUE(scene) << "level1 does not load";
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  Node* root = tw.world->scene()->findWithTag("Player");
  ASSERT_TRUE(root);
  Camera* camera = tw.world->render().mainCamera();
  ASSERT_TRUE(camera && camera->node()->isDescendantOf(root)) << "the camera rides with the couple";
  root->getComponent<PlayerControl>()->walkSpeed = 4.5f;  // walking, as after the first touch
  tw.frames(3);
  FrameList list;
  expectEven(cameraAdvances(tw, list, FrameList::Motion::Interpolated, 30), 4.5f, "level 1");
}

// Where things are drawn between steps: at alpha of the way from their pose before the last step,
// their children with them, everything else where it is.
TEST(FrameList, DrawsWhatTheStepsMovedBetweenItsLastTwoPoses) {
  Fixture f;
  Node* walker = f.mesh("Walker", "box", "Lit", {0, 0, 10});
  auto* walk = walker->addComponent<StepWalker>();
  walk->speed = 50.0f;  // 1 unit per step
  walk->turn = 90.0f;
  Node* rider = f.mesh("Rider", "box", "Flat", {0, 0, 2}, walker);
  Node* still = f.mesh("Still", "box", "Glass", {-2, 0, 10});
  f.start();
  // One step (z 10 -> 11, a quarter turn), then half a step more in the accumulator.
  f.tw.world->frame(0.02f);
  f.tw.world->frame(0.01f);
  ASSERT_NEAR(f.tw.world->stepAlpha(), 0.5f, 1e-4f);
  EXPECT_EQ(f.tw.world->motion().movedCount(), 1u);
  const FrameList& list = f.build(FrameList::Motion::Interpolated);
  ASSERT_EQ(list.opaqueBatches.size(), 2u);
  const Mat4 walkerDrawn = list.instances[list.opaqueBatches[0].first].model;
  const Mat4 riderDrawn = list.instances[list.opaqueBatches[1].first].model;
  const Mat4 stillDrawn = list.instances[list.seeThroughBatches.at(0).first].model;
  EXPECT_NEAR(walkerDrawn[3].z, 10.5f, 1e-4f);
  // Half of the quarter turn: 45 degrees about y, so +z of the walker points along (1, 0, 1).
  EXPECT_NEAR(glm::dot(glm::normalize(Vec3(walkerDrawn[2])), glm::normalize(Vec3(1, 0, 1))), 1.0f, 1e-4f);
  // The rider keeps its place on the walker: 2 along the walker's drawn forward.
  const Vec3 expectedRider = Vec3(walkerDrawn[3]) + 2.0f * Vec3(walkerDrawn[2]);
  EXPECT_NEAR(glm::length(Vec3(riderDrawn[3]) - expectedRider), 0.0f, 1e-4f);
  EXPECT_EQ(stillDrawn, still->worldMatrix());
  // The nodes themselves stay where the step left them.
  EXPECT_NEAR(walker->position().z, 11.0f, 1e-5f);
  EXPECT_NEAR(rider->position().x, 2.0f, 1e-4f);
  // Drawn as they are: the pose after the step.
  const FrameList& current = f.build(FrameList::Motion::Current);
  EXPECT_EQ(current.instances[current.opaqueBatches[0].first].model, walker->worldMatrix());
}

// A node that changes parent inside a step (a gift picked up, the couple taking hands) has a
// local pose from before that means nothing under the new parent: it is drawn where it is, not
// swept through the space between.
TEST(FrameList, WhatChangesParentInAStepIsDrawnWhereItIs) {
  Fixture f;
  Node* from = f.scene->addRoot("From");
  from->setLocalPosition({-1, 0, 12});
  Node* to = f.scene->addRoot("To");
  to->setLocalPosition({0, 0, 12});
  to->setLocalEulerAngles({0, 90, 0});
  Node* item = f.mesh("Item", "box", "Lit", {0, 1, 0}, from);
  from->addComponent<StepAction>()->action = [&](Node&) {
    if (item->parent() == from) item->setParent(to, false);  // the same local pose, now under To
    item->setLocalPosition(item->localPosition() + Vec3(0, 0, 1));
  };
  f.start();
  f.tw.world->frame(0.02f);
  f.tw.world->frame(0.01f);
  const FrameList& list = f.build(FrameList::Motion::Interpolated);
  EXPECT_EQ(list.instances.at(list.opaqueBatches.at(0).first).model, item->worldMatrix());
  // In the next step it only moves, and is drawn between again.
  f.tw.world->frame(0.01f);
  f.tw.world->frame(0.01f);
  const FrameList& next = f.build(FrameList::Motion::Interpolated);
  const Vec3 drawn(next.instances.at(next.opaqueBatches.at(0).first).model[3]);
  EXPECT_NEAR(glm::length(drawn - (item->position() - 0.5f * to->forward())), 0.0f, 1e-4f);
}

// What every renderer's own bounds say the view sees, renderer by renderer: the list must draw
// exactly these, however it finds them.
std::vector<float> seenByEveryRenderer(World& world, const FrameList& list) {
  const ViewVolume view(list.viewProj, list.cameraPos, list.look.fogEnd, 1.0f);
  std::vector<float> zs;
  for (MeshRenderer* r : world.render().renderers())
    if (view.sees(boundsOfUnitShape(r->node()->worldMatrix()))) zs.push_back(r->node()->worldMatrix()[3].z);
  std::sort(zs.begin(), zs.end());
  return zs;
}

std::vector<float> drawnZs(const FrameList& list) {
  std::vector<float> zs;
  for (const MeshInstance& i : list.instances) zs.push_back(i.model[3].z);
  std::sort(zs.begin(), zs.end());
  return zs;
}

// A long course walked by the camera: what stands still is found through cells along z, so a cell
// left out at either end of the view, or a wide thing kept in one cell, would go missing here.
TEST(FrameList, AWalkAlongALongCourseDrawsWhatEachRendererWouldSee) {
  Fixture f;
  for (int i = 0; i < 160; ++i) {
    const auto k = static_cast<float>(i);
    f.mesh("Box" + std::to_string(i), "box", "Lit", {static_cast<float>(i % 3) - 1.0f, 0, k * 2.5f});
    // Big ones seen while their centres are past the fog's end, or behind the near plane.
    if (i % 8 == 0)
      f.mesh("Big" + std::to_string(i), "box", "Lit", {0, 0, k * 2.5f + 1.0f})->setLocalScale(Vec3(8));
  }
  Node* wall = f.mesh("Wall", "box", "Flat", {0, 0, -40});
  wall->setLocalScale({4, 4, 60});  // reaches far along z from a centre behind the camera
  f.start();
  for (float z = -60.0f; z <= 420.0f; z += 7.3f) {
    f.camera->setLocalPosition({0, 2, z});
    const FrameList& list = f.build();
    ASSERT_EQ(drawnZs(list), seenByEveryRenderer(*f.tw.world, list)) << "camera at z " << z;
    EXPECT_EQ(list.culled + static_cast<int>(list.instances.size()),
              static_cast<int>(f.tw.world->render().renderers().size()));
  }
}

// Something that stood still (and so sits in its cell) is drawn where it goes, however it is moved;
// something drawn that goes away is left out; a renderer switched off and on comes back.
TEST(FrameList, WhatStoodStillAndMovesIsDrawnWhereItGoes) {
  struct Case {
    const char* how;
    std::function<void(Fixture&, Node& item, Node& parent, Node& grandparent)> move;
  };
  const std::vector<Case> cases{
      {"itself",
       [](Fixture&, Node& item, Node&, Node&) {
         item.setLocalPosition({0, 0, 10});
       }},
      {"its parent",
       [](Fixture&, Node&, Node& parent, Node&) {
         parent.setLocalPosition({0, 0, -290});
       }},
      {"an ancestor",
       [](Fixture&, Node&, Node&, Node& grandparent) {
         grandparent.setLocalPosition({0, 0, -290});
       }},
      {"a new parent",
       [](Fixture& f, Node& item, Node&, Node&) {
         Node* near = f.tw.world->scene()->addRoot("Near");
         near->setLocalPosition({0, 0, -290});
         item.setParent(near, false);
       }},
      {"a step",
       [](Fixture& f, Node& item, Node&, Node&) {
         item.addComponent<StepAction>()->action = [](Node& n) {
           if (n.localPosition().z > 10.0f) n.setLocalPosition({0, 0, 10});
         };
         f.tw.world->frame(0.02f);
         f.tw.world->frame(0.0199f);  // drawn almost where the step took it, from out of view
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Fixture f;
    Node* grandparent = f.scene->addRoot("Grandparent");
    Node* parent = grandparent->addChild("Parent");
    Node* item = f.mesh("Item", "box", "Lit", {0, 0, 300}, parent);  // past the fog
    Node* shown = f.mesh("Shown", "box", "Flat", {0, 0, 12});
    f.start();
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(drawnZs(f.build(FrameList::Motion::Interpolated)), std::vector<float>{12.0f});
    c.move(f, *item, *parent, *grandparent);
    const FrameList& moved = f.build(FrameList::Motion::Interpolated);
    EXPECT_EQ(moved.instances.size(), 2u);
    EXPECT_EQ(drawnZs(f.build(FrameList::Motion::Current)), seenByEveryRenderer(*f.tw.world, f.list));
    // Still again, and it stays drawn once settled; the one drawn before goes out of view.
    f.tw.world->frame(0.02f);
    f.build(FrameList::Motion::Interpolated);
    shown->setLocalPosition({0, 0, 500});
    const FrameList& after = f.build(FrameList::Motion::Interpolated);
    ASSERT_EQ(after.instances.size(), 1u);
    EXPECT_NEAR(Vec3(after.instances[0].model[3]).z, item->position().z, 1e-4f);
    auto* renderer = item->getComponent<MeshRenderer>();
    renderer->setEnabled(false);
    EXPECT_TRUE(f.build().instances.empty());
    renderer->setEnabled(true);
    EXPECT_EQ(f.build().instances.size(), 1u);
  }
}

// A button looks pressed while the finger is down on it, before any click: its image darker, it and
// its label a little smaller about its centre. Slid off while still down, or lifted, it looks as
// before.
TEST(FrameList, AButtonLooksPressedWhileTheFingerIsDownOnIt) {
  Fixture f;
  Node* canvas = f.scene->addRoot("Canvas");
  canvas->addComponent<Canvas>();
  Node* button = canvas->addChild("Button");
  button->addComponent<RectTransform>()->sizeDelta = {400, 200};  // 200 x 100 window pixels
  button->addComponent<Image>()->color = {1.0f, 0.5f, 0.2f, 1.0f};
  button->addComponent<Button>();
  Node* label = button->addChild("Label");
  auto* labelRt = label->addComponent<RectTransform>();
  labelRt->sizeDelta = {100, 50};
  labelRt->anchoredPosition = {100, 0};  // 50 px right of the button's centre
  label->addComponent<Image>()->color = {1.0f, 1.0f, 1.0f, 1.0f};
  f.start();
  Input& input = f.tw.world->input();
  const Vec2 centre(270, 480);

  struct Look {
    float width, labelCentreX, red;
  };
  const auto look = [&] {
    const FrameList& list = f.build();
    EXPECT_EQ(list.ui.size(), 12u);
    // Each image is six vertices, the first two along its top edge.
    const auto width = [&](size_t first) { return list.ui[first + 1].pos.x - list.ui[first].pos.x; };
    return Look{width(0), (list.ui[6].pos.x + list.ui[7].pos.x) * 0.5f, list.ui[0].color.x};
  };
  const Look idle = look();
  EXPECT_FLOAT_EQ(idle.width, 200.0f);

  input.queuePointerDown(centre);
  f.tw.world->frame(1.0f / 60.0f);
  const Look held = look();
  EXPECT_NEAR(held.width, 200.0f * Button::kPressedScale, 1e-3f);
  EXPECT_NEAR(held.labelCentreX, 270.0f + 50.0f * Button::kPressedScale, 1e-3f) << "sunk about the button";
  EXPECT_NEAR(held.red, Button::kPressedShade, 1e-5f);
  EXPECT_FLOAT_EQ(button->getComponent<Image>()->color.x, 1.0f)
      << "only drawn so: the image keeps its colour";

  input.queuePointerMove({20, 20});  // slid off, still down: a release there clicks nothing
  f.tw.world->frame(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(look().width, 200.0f);
  input.queuePointerMove(centre);
  f.tw.world->frame(1.0f / 60.0f);
  EXPECT_NEAR(look().width, 200.0f * Button::kPressedScale, 1e-3f);
  input.queuePointerUp();
  f.tw.world->frame(1.0f / 60.0f);
  const Look after = look();
  EXPECT_FLOAT_EQ(after.width, 200.0f);
  EXPECT_FLOAT_EQ(after.red, 1.0f);
}

}  // namespace
}  // namespace sbs

namespace sbs {
namespace {

// A camera's view offset (a shake) moves only what is drawn: the view shifts along the camera's
// own axes, and the camera's node, which the game and the dumps read, stays where it is.
TEST(FrameList, AViewOffsetShiftsTheDrawnViewAndLeavesTheCameraNode) {
  Fixture f;
  f.camera->setLocalEulerAngles({0, 90, 0});  // looking down +x: its right is -z
  f.start();
  const Vec3 still = f.build().cameraPos;
  const Mat4 view = f.list.view;
  f.camera->getComponent<Camera>()->viewOffset = {0.25f, -0.1f, 0.0f};
  const FrameList& shaken = f.build();
  const Vec3 moved = shaken.cameraPos - still;
  EXPECT_NEAR(moved.z, -0.25f, 1e-5f) << "along the camera's right";
  EXPECT_NEAR(moved.y, -0.1f, 1e-5f) << "along its up";
  EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
  // A point seen from the shaken view sits where the still view puts it, less the offset.
  const Vec3 point(5.0f, 1.0f, 2.0f);
  const Vec3 a(view * Vec4(point, 1.0f));
  const Vec3 b(shaken.view * Vec4(point, 1.0f));
  EXPECT_NEAR(b.x, a.x - 0.25f, 1e-5f);
  EXPECT_NEAR(b.y, a.y + 0.1f, 1e-5f);
  EXPECT_NEAR(b.z, a.z, 1e-5f);
  EXPECT_EQ(f.camera->position(), Vec3(0.0f)) << "the node itself never moves";
}

}  // namespace
}  // namespace sbs
