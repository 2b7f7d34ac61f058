// Render tests: scenes built in code, drawn offscreen with OpenGL ES (Mesa under Xvfb), checked
// at the pixels where the camera projects known objects. Without a display the suite fails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "platform/app/window_context.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/offscreen_target.h"
#include "platform/render/mesh_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace sbs {
namespace {

using test::glShared;

// Each test fills a fresh world through the fixture's add helpers, calls draw() to render its
// current state into a shared target and copy the pixels back, then compares colours at points
// from project() or the UI's screenRect(). The window, renderer and target sit in static pointers
// that the derived parameterised suites use too, while the world and its scene are rebuilt in
// SetUp. A camera has to be added before project() is called, and renderer statistics describe the
// latest draw, so they are read straight after it. World screen size and target size are both kW
// by kH, which lets projected and UI coordinates index the picture directly.
constexpr int kW = 180, kH = 320;

// A copy of the target's pixels, four bytes each, row by row with row 0 at the top of the screen.
// Being a copy, it stays valid after later draws, so a test can hold several and compare them.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color at(Vec2 p) const {
    // The fraction is cut off, then the point is clamped: x = 90.7 reads column 90, and a point
    // off the screen reads the nearest edge pixel instead of running past the buffer.
    const int x = std::clamp(static_cast<int>(p.x), 0, width - 1),
              y = std::clamp(static_cast<int>(p.y), 0, height - 1);
    // Row offset plus column, times four bytes: in a picture 180 wide, (90, 160) gives (160 * 180
    // + 90) * 4 = 115560.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
  }
};

// Straight-line distance in RGB with alpha ignored, from 0 to about 1.73 (black to white). A limit
// of 0.05 allows a single channel to be off by about 12 of 255 steps.
float distance(const Color& a, const Color& b) { return glm::length(Vec3(a) - Vec3(b)); }

std::string show(const Color& c) {
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

// Suites derived from this fixture inherit its static pointers as well as its helpers, so they all
// draw with the same GL objects.
class RenderTest : public ::testing::Test {
 protected:
  // One window, renderer and target for the whole process, shared with every render test file
  // (see gl_fixture.h) and freed once, after the last test.
  static void SetUpTestSuite() {
    // GoogleTest runs this once per suite, derived suites included; once the pointers are filled,
    // later suites keep them.
    if (window_) return;
    test::GlShared& gl = glShared();
    window_ = gl.window.get();
    renderer_ = gl.renderer.get();
    target_ = gl.target(kW, kH);
    // Kept as text so that SetUp can report the same reason in each test, not just in the first
    // one.
    setupError_ = gl.error;
  }

 protected:
  void SetUp() override {
    // No display or no ES 3 context must fail loudly, never skip.
    ASSERT_TRUE(setupError_.empty()) << "render tests need a display with OpenGL ES 3 (run under xvfb-run): "
                                     << setupError_;
    // Reached only when the assertion above holds. A fatal failure in SetUp also makes GoogleTest
    // skip the test body, so no body runs without a world.
    makeWorld();
  }

  // A fresh world with an empty scene, reading files from `assetsDir` (the game's by default).
  void makeWorld(const std::string& assetsDir = "") {
    WorldSettings s;
    // Must match the size passed to the renderer in draw(), otherwise project() and screenRect()
    // would give points in another scale than the picture's pixels.
    s.screenSize = {static_cast<float>(kW), static_cast<float>(kH)};
    s.persistentStore = false;
    s.assetsDir = assetsDir;
    // Replaces any earlier world. A test that calls makeWorld() itself has to do so before adding
    // nodes or materials, since those belong to the world they were made in.
    tw_ = std::make_unique<test::TestWorld>(s);
    auto scene = std::make_unique<Scene>("render");
    // Taken before the move below, which leaves the local pointer null. The world owns the scene;
    // scene_ just borrows it.
    scene_ = scene.get();
    world().setScene(std::move(scene));
  }

  World& world() { return *tw_->world; }
  Render& render() { return world().render(); }

  // A camera 6 units behind the origin and 2 up, looking at it.
  Camera* addCamera(float pitch = 18.43f) {
    // The default pitch is atan(2 / 6) = 18.43 degrees downwards, which puts the origin in the
    // middle of the screen. With pitch 0 the camera looks level along +z from height 2, so things
    // at y = 2 lie on the horizon.
    Node* n = scene_->addRoot(std::make_unique<Node>("Camera"));
    n->tag = "MainCamera";
    n->setPosition({0, 2, -6});
    n->setEulerAngles({pitch, 0, 0});
    return n->addComponent<Camera>();
  }
  void addLight() {
    Node* n = scene_->addRoot(std::make_unique<Node>("Light"));
    n->setEulerAngles({50, 30, 0});  // from the front left, as the art asks
    n->addComponent<Light>();
  }
  Node* addMesh(const std::string& name, const std::string& mesh, const std::string& material, Vec3 at,
                Vec3 scale = Vec3(1.0f)) {
    // The node is a root, so its local scale is also its world scale. The mesh is either a
    // primitive's name such as "box" or a file path such as "Meshes/heart".
    Node* n = scene_->addRoot(std::make_unique<Node>(name));
    n->setPosition(at);
    n->setLocalScale(scale);
    auto* r = n->addComponent<MeshRenderer>();
    r->mesh = mesh;
    r->materialNames = {material};
    return n;
  }
  void material(const std::string& name, const char* shader, Color color) {
    // Goes into the current world's Render under `name`, the same string addMesh() puts in
    // materialNames.
    render().defineMaterial(name, render().shader(shader), {{"_Color", color}});
  }
  Node* addCanvas() {
    Node* n = scene_->addRoot(std::make_unique<Node>("Canvas"));
    n->addComponent<Canvas>();
    return n;
  }
  // A UI child of `parent` at the centre, `size` reference pixels.
  Node* addUi(Node* parent, const std::string& name, Vec2 size, Vec2 at = Vec2(0.0f)) {
    Node* n = parent->addChild(name);
    auto* rt = n->addComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->anchoredPosition = at;
    return n;
  }

  Picture draw() {
    // Binding comes first so that the renderer draws into the offscreen target which readPixels()
    // then reads. No update step runs here: the picture shows the world exactly as the test left
    // it.
    target_->bind();
    renderer_->draw(world(), kW, kH);
    return {kW, kH, target_->readPixels()};
  }
  Vec2 project(Vec3 p) {
    // Needs a main camera in the scene, so addCamera() comes first. The depth in z is dropped;
    // what remains is a pixel position with y growing downwards, as Picture::at expects.
    const Vec3 s = render().mainCamera()->worldToScreenPoint(p, world().settings().screenSize);
    return {s.x, s.y};
  }

  static GlWindow* window_;
  static GlRenderer* renderer_;
  static OffscreenTarget* target_;
  static std::string setupError_;
  std::unique_ptr<test::TestWorld> tw_;
  Scene* scene_ = nullptr;
};

GlWindow* RenderTest::window_ = nullptr;
GlRenderer* RenderTest::renderer_ = nullptr;
OffscreenTarget* RenderTest::target_ = nullptr;
std::string RenderTest::setupError_;

TEST_F(RenderTest, SkyIsPeachAtTheHorizonAndLilacAbove) {
  addCamera(0.0f);  // looking level: the middle row is the horizon, the top row 30 degrees up
  const Picture p = draw();
  const RenderLook& look = renderer_->look;
  // Row 161 of 320 is just below the middle, so the sample sits at the horizon and not in the
  // gradient above it.
  const Color horizon = p.at({kW / 2.0f, kH / 2.0f + 1.0f}), top = p.at({kW / 2.0f, 0.0f});
  EXPECT_LT(distance(horizon, look.skyHorizon), 0.05f) << show(horizon);
  EXPECT_LT(distance(top, look.skyTop), 0.08f) << show(top);
  // The checks above follow whatever colours the look holds; these two pin the hues themselves, so
  // changing the look to a grey sky would fail here.
  EXPECT_GT(top.z, top.x) << "lilac above: more blue than red";
  EXPECT_GT(horizon.x, horizon.z) << "peach at the horizon: more red than blue";
}

TEST_F(RenderTest, ASceneEnvironmentGivesItsOwnSkyAndFog) {
  addCamera(0.0f);
  addLight();
  Node* n = scene_->addRoot(std::make_unique<Node>("Dusk"));
  auto* env = n->addComponent<Environment>();
  env->skyHorizon = {0.9f, 0.45f, 0.3f, 1.0f};
  env->skyTop = {0.1f, 0.1f, 0.35f, 1.0f};
  env->fogStart = 5.0f;
  env->fogEnd = 12.0f;
  material("Black", "Standard", {0, 0, 0, 1});
  // The box centre is 26 units from the camera at z = -6, well past the fog end of 12. Without fog
  // its black would be 1.05 away from this horizon colour, far over the 0.1 allowed below.
  Node* box = addMesh("Box", "box", "Black", {0, 0.5f, 20}, Vec3(2.0f));
  const Picture p = draw();
  const Color horizon = p.at({kW / 2.0f, kH / 2.0f + 1.0f}), top = p.at({kW / 2.0f, 0.0f});
  EXPECT_LT(distance(horizon, env->skyHorizon), 0.06f) << show(horizon);
  EXPECT_LT(distance(top, env->skyTop), 0.08f) << show(top);
  EXPECT_LT(distance(p.at(project(box->position())), env->skyHorizon), 0.1f)
      << "past the scene's own fog end a black box melts into its horizon";

  // Switched off, the renderer's own look is back.
  n->setActive(false);
  const Color again = draw().at({kW / 2.0f, 0.0f});
  EXPECT_LT(distance(again, renderer_->look.skyTop), 0.08f) << show(again);
}

class PrimitiveRenderTest : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrimitiveRenderTest, RedPrimitiveIsRedAtItsProjectedCentre) {
  addCamera();
  addLight();
  material("Red", "Standard", {1, 0, 0, 1});
  // The shape sits at the origin, where the camera looks down at it, so even the flat plane turns
  // its face to the camera and covers the sampled pixel.
  addMesh("Thing", GetParam(), "Red", {0, 0, 0}, Vec3(1.5f));
  const Picture p = draw();
  const Color c = p.at(project({0, 0, 0}));
  // The red limit is well under 1 because Standard is shaded; the low green and blue limits are
  // what tell the red shape from the bright sky.
  EXPECT_GT(c.x, 0.45f) << show(c);
  EXPECT_LT(c.y, 0.12f) << show(c);
  EXPECT_LT(c.z, 0.12f) << show(c);
  // And it is an object, not a red screen: the top corner is still sky.
  EXPECT_GT(p.at({2, 2}).y, 0.5f) << show(p.at({2, 2}));
}

INSTANTIATE_TEST_SUITE_P(Meshes, PrimitiveRenderTest,
                         ::testing::Values("box", "sphere", "capsule", "cylinder", "cone", "plane"));

TEST_F(RenderTest, UnlitDrawsItsColourExactlyAndStandardIsShaded) {
  addCamera();
  addLight();
  const Color blue{0.2f, 0.6f, 0.9f, 1.0f};
  material("Flat", "Unlit", blue);
  material("Lit", "Standard", blue);
  addMesh("Left", "sphere", "Flat", {-1.2f, 0, 0});
  addMesh("Right", "sphere", "Lit", {1.2f, 0, 0});
  const Picture p = draw();
  // Allows about 5 of 255 steps: enough for rounding, too little for any visible shading.
  EXPECT_LT(distance(p.at(project({-1.2f, 0, 0})), blue), 0.02f) << show(p.at(project({-1.2f, 0, 0})));
  // The light comes from the left (its forward leans right): the lit sphere's left side is the
  // brighter one.
  const Color litLeft = p.at(project({1.2f - 0.35f, 0, -0.2f})),
              litRight = p.at(project({1.2f + 0.35f, 0, -0.2f}));
  EXPECT_GT(litLeft.z, litRight.z + 0.05f) << show(litLeft) << " vs " << show(litRight);
}

struct SeeThroughCase {
  float alpha;
  bool redShows;
};

class SeeThroughRenderTest : public RenderTest, public ::testing::WithParamInterface<SeeThroughCase> {};

TEST_P(SeeThroughRenderTest, OcclusionTransparentBlendsByColourAlpha) {
  addCamera();
  addLight();
  material("Red", "Standard", {1, 0, 0, 1});
  material("Glass", "VelkShader/OcclusionTransparent", {1, 1, 1, GetParam().alpha});
  addMesh("Behind", "box", "Red", {0, 0, 1.5f}, Vec3(1.2f));
  // Raised by 0.3 so that it covers the sampled point. The line from the camera at (0, 2, -6) to
  // the red box's centre (0, 0, 1.5) passes the glass's front face, z = -2.3, at y = 1.01; the 1.6
  // box spans y from -0.5 to 1.1 there.
  addMesh("Front", "box", "Glass", {0, 0.3f, -1.5f}, Vec3(1.6f));
  const Picture p = draw();
  const Color c = p.at(project({0, 0, 1.5f}));
  if (GetParam().redShows) {
    // Before shading, white at alpha 0.3 over red gives 0.3 * (1, 1, 1) + 0.7 * (1, 0, 0) = (1,
    // 0.3, 0.3). Red must therefore lead green clearly, yet green can't be near zero.
    EXPECT_GT(c.x, c.y + 0.25f) << "red shows through: " << show(c);
    EXPECT_GT(c.y, 0.12f) << "and the glass tints it: " << show(c);
  } else {
    // Green tells the two boxes apart: the white front has plenty of it, the red box behind has
    // almost none.
    EXPECT_GT(c.y, 0.5f) << "an opaque front hides the red: " << show(c);
  }
}

INSTANTIATE_TEST_SUITE_P(Alphas, SeeThroughRenderTest,
                         ::testing::Values(SeeThroughCase{0.3f, true}, SeeThroughCase{1.0f, false}));

TEST_F(RenderTest, FarObjectsMeltIntoTheSky) {
  addCamera(0.0f);
  addLight();
  // Drawn before the box exists, as the reference for what the sky looks like at the same pixel.
  const Picture empty = draw();
  material("Black", "Standard", {0, 0, 0, 1});
  Node* box = addMesh("Far", "box", "Black", {0, 2, 300}, Vec3(40.0f));
  const Vec2 at = project(box->position());
  const Picture fogged = draw();
  EXPECT_LT(distance(fogged.at(at), empty.at(at)), 0.03f) << show(fogged.at(at));
  // At y = 2 and x = 0 the box stays on the camera's axis, so both positions project to the same
  // pixel and `at` still fits the empty picture. Only the distance changes, from 306 units to 14.
  box->setPosition({0, 2, 8});
  box->setLocalScale(Vec3(2.0f));
  const Picture near = draw();
  EXPECT_GT(distance(near.at(project(box->position())), empty.at(at)), 0.5f) << "a near black box is black";
}

TEST_F(RenderTest, BlobShadowDarkensTheGroundUnderItsNode) {
  addCamera();
  addLight();
  // Unlit, so light can't cause a brightness difference between the two sampled points; what
  // remains is the shadow.
  material("Ground", "Unlit", {0.9f, 0.85f, 0.7f, 1});
  addMesh("Ground", "plane", "Ground", {0, 0, 0}, Vec3(30.0f, 1.0f, 30.0f));
  Node* holder = scene_->addRoot(std::make_unique<Node>("Holder"));
  holder->setPosition({0, 0.8f, 0});
  auto* shadow = holder->addComponent<BlobShadow>();
  shadow->radius = 0.8f;
  shadow->opacity = 0.5f;
  // The second point is 2.5 from the holder's axis, well outside the shadow's radius of 0.8.
  const Vec2 under = project({0, 0, 0}), aside = project({2.5f, 0, 0});
  const Picture p = draw();
  EXPECT_LT(p.at(under).x, p.at(aside).x - 0.2f) << show(p.at(under)) << " vs " << show(p.at(aside));
  // The counter-check: with the component off, both points must match, which shows that the
  // darkening came from the shadow.
  shadow->setEnabled(false);
  const Picture gone = draw();
  EXPECT_LT(distance(gone.at(under), gone.at(aside)), 0.02f);
}

TEST_F(RenderTest, ParticlesDrawAsBillboardsInTheirColour) {
  addCamera();
  Node* n = scene_->addRoot(std::make_unique<Node>("Sparks"));
  n->setPosition({0, 0.5f, 0});
  auto* e = n->addComponent<ParticleEmitter>();
  // A still cloud at one known place: the burst supplies all the particles, rate 0 adds none,
  // speed 0 keeps them at the node, and the long lifetime keeps them alive. No update runs between
  // play() and draw(), so the burst has to exist as soon as play() returns.
  e->burstCount = 20;
  e->rate = 0;
  e->startSpeed = 0;
  e->startSize = 1.0f;
  e->startColor = {0.1f, 0.9f, 0.2f, 1.0f};
  e->lifetime = 10.0f;
  e->play();
  const Picture p = draw();
  const Color c = p.at(project({0, 0.5f, 0}));
  EXPECT_GT(c.y, 0.8f) << show(c);
  EXPECT_LT(c.x, 0.2f) << show(c);
}

TEST_F(RenderTest, ImageColoursItsRectOverTheScene) {
  addCamera();
  addLight();
  material("Red", "Standard", {1, 0, 0, 1});
  addMesh("Box", "box", "Red", {0, 0, 0}, Vec3(3.0f));
  Node* ui = addUi(addCanvas(), "Panel", {400, 300});
  ui->addComponent<Image>()->color = {0.1f, 0.2f, 0.9f, 1.0f};
  const Rect r = world().ui().screenRect(*ui);
  const Picture p = draw();
  EXPECT_LT(distance(p.at(r.center()), {0.1f, 0.2f, 0.9f, 1}), 0.02f) << "UI draws over the box";
  // Half the height below the centre is the rect's bottom edge; 6 pixels more clears it while
  // staying on the large box behind.
  EXPECT_GT(p.at(r.center() + Vec2(0, r.height * 0.5f + 6)).x, 0.4f) << "below the rect the red box shows";
}

struct FillCase {
  const char* method;
  // Its meaning depends on the method, as the cases below show: horizontal fills from the left (0)
  // or right (1), vertical from the bottom (0) or top (1), radial clockwise from the bottom (0) or
  // top (2).
  int origin;
  float amount;
  Vec2 filled;  // points in the rect, 0..1 from the top left
  Vec2 empty;
};

class FillRenderTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillRenderTest, FillAmountShowsThePartItSays) {
  const FillCase& f = GetParam();
  addCamera();
  Node* ui = addUi(addCanvas(), "Bar", {600, 600});
  auto* image = ui->addComponent<Image>();
  // Black against the bright sky: a filled point has a colour length near 0 and an empty one shows
  // sky, well above 0.5. The sprite tests rely on the same contrast.
  image->color = {0.0f, 0.0f, 0.0f, 1.0f};
  image->fillMethod = f.method;
  image->fillOrigin = f.origin;
  image->fillAmount = f.amount;
  const Rect r = world().ui().screenRect(*ui);
  const Picture p = draw();
  // Turns a fraction of the rect into a pixel: {0.25, 0.5} is a quarter of the width from the left
  // and half the height down.
  const auto at = [&](Vec2 t) { return p.at(r.min() + t * Vec2(r.width, r.height)); };
  EXPECT_LT(glm::length(Vec3(at(f.filled))), 0.05f) << f.method << ": filled part " << show(at(f.filled));
  EXPECT_GT(glm::length(Vec3(at(f.empty))), 0.5f) << f.method << ": empty part " << show(at(f.empty));
}

// The 0.6 radial case sits close to its limit: 0.6 of a turn is 216 degrees clockwise from the
// top. {0.3, 0.8} lies at about 214 degrees, just filled, and {0.25, 0.3} at about 309, empty.
INSTANTIATE_TEST_SUITE_P(Fills, FillRenderTest,
                         ::testing::Values(FillCase{"horizontal", 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
                                           FillCase{"horizontal", 1, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
                                           FillCase{"vertical", 0, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}},
                                           FillCase{"vertical", 1, 0.3f, {0.5f, 0.1f}, {0.5f, 0.6f}},
                                           // A quarter from the top, clockwise: the top right quadrant.
                                           FillCase{"radial", 2, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
                                           FillCase{"radial", 2, 0.6f, {0.3f, 0.8f}, {0.25f, 0.3f}},
                                           FillCase{"radial", 0, 0.25f, {0.25f, 0.75f}, {0.75f, 0.75f}}));

struct SpriteCase {
  const char* sprite;
  Vec2 inside, outside;  // 0..1 from the top left
};

class SpriteRenderTest : public RenderTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteRenderTest, SpriteShapeCoversItsInsideOnly) {
  addCamera();
  Node* ui = addUi(addCanvas(), "Icon", {700, 700});
  auto* image = ui->addComponent<Image>();
  image->color = {0, 0, 0, 1};
  image->sprite = GetParam().sprite;
  const Rect r = world().ui().screenRect(*ui);
  const Picture p = draw();
  const auto at = [&](Vec2 t) { return p.at(r.min() + t * Vec2(r.width, r.height)); };
  EXPECT_LT(glm::length(Vec3(at(GetParam().inside))), 0.05f) << GetParam().sprite;
  EXPECT_GT(glm::length(Vec3(at(GetParam().outside))), 0.5f) << GetParam().sprite;
}

// A plain filled square would pass each inside point, so the outside points carry the shape: for
// the heart, the notch at the top centre and the bottom left corner; for the rounded rect, the
// very tip of a corner.
INSTANTIATE_TEST_SUITE_P(Sprites, SpriteRenderTest,
                         ::testing::Values(SpriteCase{"heart", {0.5f, 0.5f}, {0.5f, 0.08f}},
                                           SpriteCase{"heart", {0.3f, 0.3f}, {0.1f, 0.9f}},
                                           SpriteCase{"roundedRect", {0.5f, 0.05f}, {0.02f, 0.02f}},
                                           SpriteCase{"gem", {0.5f, 0.5f}, {0.1f, 0.9f}},
                                           SpriteCase{"circle", {0.5f, 0.5f}, {0.05f, 0.05f}},
                                           SpriteCase{"hand", {0.45f, 0.75f}, {0.9f, 0.1f}}));

TEST_F(RenderTest, AWideRoundedRectKeepsRoundCornersOfOneSize) {
  // A button five times wider than tall: stretched whole, its corners would be long ellipses and
  // the top edge would still be curving 10 pixels in; drawn in nine parts, the corners are as wide
  // as they are tall and the edge is straight there.
  addCamera();
  Node* ui = addUi(addCanvas(), "Button", {900, 180});
  auto* image = ui->addComponent<Image>();
  image->color = {0, 0, 0, 1};
  image->sprite = "roundedRect";
  const Rect r = world().ui().screenRect(*ui);
  // The points below are measured in rect heights, so they test the corners only if the layout
  // really keeps the 900 to 180 shape.
  ASSERT_NEAR(r.width / r.height, 5.0f, 0.01f);
  const Picture p = draw();
  // If the sprite were stretched whole, 0.35 heights across would be 0.35 / 5 = 0.07 of the width,
  // which with 0.07 down lands in the curved corner. Drawn in parts, the same pixel is past the
  // corner and filled.
  const Color edge = p.at(r.min() + Vec2(r.height * 0.35f, r.height * 0.07f));
  const Color corner = p.at(r.min() + Vec2(r.height * 0.05f, r.height * 0.05f));
  const Color middle = p.at(r.center());
  EXPECT_LT(glm::length(Vec3(edge)), 0.05f) << show(edge);
  EXPECT_GT(glm::length(Vec3(corner)), 0.5f) << show(corner);
  EXPECT_LT(glm::length(Vec3(middle)), 0.05f) << show(middle);
}

TEST_F(RenderTest, TextDrawsWhiteLettersWithADarkRimInsideItsRect) {
  addCamera();
  Node* ui = addUi(addCanvas(), "Label", {900, 300});
  auto* text = ui->addComponent<Text>();
  text->text = "HELLO";
  text->fontSize = 160;
  text->color = {1, 1, 1, 1};
  text->alignment = "center";
  const Rect r = world().ui().screenRect(*ui);
  const Picture p = draw();
  int white = 0, dark = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const Color c = p.at({static_cast<float>(x), static_cast<float>(y)});
      // Each comparison adds 0 or 1. White needs all three channels above 0.95; dark needs a
      // colour length under 0.6, so a grey of 0.35 per channel, length 0.61, no longer counts.
      white += c.x > 0.95f && c.y > 0.95f && c.z > 0.95f;
      dark += glm::length(Vec3(c)) < 0.6f;
    }
  }
  EXPECT_GT(white, 50) << "white letters";
  EXPECT_GT(dark, 20) << "a dark rim around them";
  // Outside the rect nothing was drawn: the corners of the screen are sky.
  const Picture sky = [&] {
    text->text = "";
    return draw();
  }();
  EXPECT_LT(distance(p.at({1, 1}), sky.at({1, 1})), 0.01f);
  ui->setActive(false);
  const Picture none = draw();
  EXPECT_LT(distance(none.at(r.center()), sky.at(r.center())), 0.01f) << "empty text draws nothing";
  EXPECT_GT(distance(none.at(r.center()), p.at(r.center())), 0.1f) << "the centre had a letter";
}

TEST_F(RenderTest, MeshesBatchByShaderAndMeshNotByMaterial) {
  addCamera();
  addLight();
  // Meshes change with each i and materials with every third, so any 21 shapes in a row cover all
  // 3 * 7 pairs. Batching by material would need 21 calls, which the count below would catch.
  const char* meshes[] = {"box", "sphere", "cylinder"};
  for (int k = 0; k < 7; ++k)
    material("M" + std::to_string(k), k % 2 ? "Unlit" : "Standard",
             {0.1f * static_cast<float>(k), 0.5f, 0.5f, 1});
  // A 20 x 15 wall of small shapes in front of the camera, all in view and all big enough on
  // screen for full detail.
  for (int i = 0; i < 300; ++i)
    addMesh("N" + std::to_string(i), meshes[i % 3], "M" + std::to_string((i / 3) % 7),
            {static_cast<float>(i % 20) * 0.2f - 1.9f, static_cast<float>(i / 20) * 0.2f + 0.5f, 0},
            Vec3(0.3f));
  draw();
  // The sky, then one call per (lit or unlit, mesh): six here.
  EXPECT_EQ(renderer_->stats().drawCalls, 1 + 6);
  // With none culled, all 300 shapes were drawn, so the low call count can't come from skipped
  // ones.
  EXPECT_EQ(renderer_->stats().meshInstances, 300);
  EXPECT_EQ(renderer_->stats().culled, 0);
}

TEST_F(RenderTest, OutOfViewMeshesAreSkippedAndFarRoundOnesDrawCoarse) {
  addCamera(0.0f);
  addLight();
  material("Red", "Unlit", {1, 0, 0, 1});
  addMesh("Near", "sphere", "Red", {-0.5f, 2, -4});
  addMesh("Far", "sphere", "Red", {0, 2, 60}, Vec3(2.0f));
  addMesh("FarBox", "box", "Red", {6, 2, 60});
  addMesh("Behind", "sphere", "Red", {0, 2, -12});
  addMesh("PastTheFog", "sphere", "Red", {0, 2, 200}, Vec3(5.0f));
  draw();
  // A reference to the renderer's own statistics, so the checks on it come before the second
  // draw() below.
  const RenderStats& stats = renderer_->stats();
  // The two are "Behind", 6 units behind the camera, and "PastTheFog", 206 units ahead.
  EXPECT_EQ(stats.culled, 2);
  EXPECT_EQ(stats.meshInstances, 3);
  const auto tris = [](const char* mesh, MeshDetail d) {
    return static_cast<int>(makePrimitiveMesh(mesh, d).indices.size() / 3);
  };
  // The sum shows which shape went coarse: the sphere 66 units away did, while the box at a
  // similar distance keeps full detail, as does the sphere 2 units away.
  EXPECT_EQ(stats.triangles, tris("sphere", MeshDetail::Full) + tris("sphere", MeshDetail::Coarse) +
                                 tris("box", MeshDetail::Full));
  // The coarse sphere is still a red ball where the camera projects it (Unlit, a little fogged).
  const Picture p = draw();
  const Color c = p.at(project({0, 2, 60}));
  EXPECT_GT(c.x, 0.6f) << show(c);
  EXPECT_LT(c.y, 0.5f) << show(c);
}

// --- mesh files ----------------------------------------------------------------------------

TEST_F(RenderTest, AHeartMeshFileIsRedInsideAndSkyAroundAndBetweenItsLobes) {
  addCamera();
  addLight();
  const Picture sky = draw();
  material("Red", "Standard", {1, 0, 0, 1});
  addMesh("Heart", "Meshes/heart", "Red", {0, 0, 0}, Vec3(2.0f));
  const Picture p = draw();
  // World positions on a heart scaled by 2, so halve them for the mesh's own coordinates. A box of
  // the same size would reach 1 unit each way and cover the points at (0, 0.75) and (0.6, -0.7),
  // so these two tell a heart from a box.
  const struct {
    const char* where;
    Vec3 at;
    bool red;
  } points[] = {
      {"the centre", {0, 0, 0}, true},
      {"the left lobe", {-0.5f, 0.5f, 0}, true},
      {"above the lobes' meeting point", {0, 0.75f, 0}, false},
      {"beside the point", {0.6f, -0.7f, 0}, false},
      {"past the widest part", {1.2f, 0.3f, 0}, false},
  };
  for (const auto& pt : points) {
    const Color c = p.at(project(pt.at));
    if (pt.red) {
      EXPECT_GT(c.x, 0.45f) << pt.where << " " << show(c);
      EXPECT_LT(c.y, 0.12f) << pt.where << " " << show(c);
    } else {
      EXPECT_LT(distance(c, sky.at(project(pt.at))), 0.02f) << pt.where << " " << show(c);
    }
  }
  // A mesh file that can't be found logs an error and draws a box instead, so an empty error list
  // confirms that the file itself was used.
  EXPECT_EQ(tw_->sink.of("error").size(), 0u);
}

TEST_F(RenderTest, FileMeshesBatchLikePrimitivesOneCallPerLitAndMesh) {
  addCamera();
  addLight();
  material("Lit", "Standard", {0.9f, 0.3f, 0.4f, 1});
  material("Flat", "Unlit", {0.9f, 0.3f, 0.4f, 1});
  // The first 5 are boxes and the other 19 hearts, while odd and even numbers alternate between
  // lit and unlit, so all four pairs occur.
  for (int i = 0; i < 24; ++i)
    addMesh("H" + std::to_string(i), i < 5 ? "box" : "Meshes/heart", i % 2 ? "Lit" : "Flat",
            {static_cast<float>(i % 6) * 0.6f - 1.5f, static_cast<float>(i / 6) * 0.6f, 0}, Vec3(0.5f));
  draw();
  const MeshFile* heart = world().resources().mesh("Meshes/heart");
  ASSERT_NE(heart, nullptr);
  // The sky, then (lit, box), (lit, heart), (unlit, box), (unlit, heart).
  EXPECT_EQ(renderer_->stats().drawCalls, 1 + 4);
  EXPECT_EQ(renderer_->stats().meshInstances, 24);
  // Five boxes of 12 triangles make 60; the hearts' share is counted from the loaded file, so
  // editing the heart doesn't break the test.
  EXPECT_EQ(renderer_->stats().triangles, 5 * 12 + 19 * static_cast<int>(heart->mesh.indices.size() / 3));
}

TEST_F(RenderTest, AMissingMeshFileIsLoggedOnceAndDrawsTheBox) {
  addCamera();
  addLight();
  material("Red", "Standard", {1, 0, 0, 1});
  Node* n = addMesh("Lost", "Meshes/not_there", "Red", {0, 0.2f, 0}, Vec3(1.5f));
  const Picture missing = draw();
  // A second frame with the mesh still missing, to show that the error isn't logged again on each
  // draw.
  draw();
  const auto errors = tw_->sink.of("error");
  ASSERT_EQ(errors.size(), 1u);
  const std::string line = errors[0].dump();
  EXPECT_NE(line.find("Meshes/not_there.json"), std::string::npos) << line;
  // Changes the mesh on the same node, leaving transform, material and camera alone, so the two
  // pictures may differ only through the mesh.
  n->getComponent<MeshRenderer>()->mesh = "box";
  const Picture box = draw();
  int differing = 0;
  for (size_t i = 0; i < box.rgba.size(); ++i) differing += box.rgba[i] != missing.rgba[i];
  EXPECT_EQ(differing, 0) << "drawn exactly as a box";
  // Two pictures without any object would also be equal; this makes sure that a red box was really
  // there.
  EXPECT_GT(box.at(project({0, 0.2f, 0})).x, 0.45f);
}

TEST_F(RenderTest, ALongFileMeshWhoseCentreIsOutOfViewStaysDrawnWhileItsEndIsInView) {
  // A rod 10 long centred far to the left: a unit shape's sphere there would be culled, but the
  // rod's right end reaches into the middle of the picture.
  makeWorld(std::string(SBS_FIXTURES_DIR) + "/meshes");
  addCamera();
  addLight();
  material("Green", "Unlit", {0.1f, 0.8f, 0.2f, 1});
  // Ten units long and centred at x = -4.5, the rod runs from -9.5 to 0.5. At the origin's
  // distance the view reaches only about 2 units to each side, so the centre is well outside while
  // the right end crosses the middle.
  addMesh("Rod", "Meshes/rod", "Green", {-4.5f, 0, 0});
  addMesh("BoxThere", "box", "Green", {-4.5f, 0, 0}, Vec3(1.0f, 0.2f, 0.2f));
  const Picture p = draw();
  EXPECT_EQ(renderer_->stats().culled, 1) << "the box at the rod's centre is out of view";
  EXPECT_EQ(renderer_->stats().meshInstances, 1);
  EXPECT_EQ(renderer_->stats().triangles, 12) << "the rod's twelve";
  const Color end = p.at(project({0.0f, 0, 0}));
  EXPECT_LT(distance(end, {0.1f, 0.8f, 0.2f, 1}), 0.05f) << show(end);
  EXPECT_EQ(tw_->sink.of("error").size(), 0u);
}

}  // namespace
}  // namespace sbs
