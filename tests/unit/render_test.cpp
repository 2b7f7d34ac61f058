// The render data model: shaders by name, the material library, shared materials against a
// renderer's own copies, camera projection and particle emission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "support/test_support.h"

namespace sbs {
namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// Lookup takes the exact, case-sensitive full name. A wrong case, a cut-off path or an empty name
// gives null, not a default shader.
TEST(RenderShaders, LookupByName) {
  test::TestWorld tw;
  Render& render = tw.world->render();
  struct Case {
    const char* name;
    bool exists, transparent;
  };
  const Case cases[] = {{"Standard", true, false},
                        {"Unlit", true, false},
                        {"VelkShader/OcclusionTransparent", true, true},
                        {"standard", false, false},
                        {"VelkShader/Occlusion", false, false},
                        {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shader* s = render.shader(c.name);
    // Both directions are checked here: a missing shader and an unexpected one each end the test
    // before the pointer is used.
    ASSERT_EQ(s != nullptr, c.exists);
    if (!s) continue;
    EXPECT_EQ(s->name, c.name);
    EXPECT_EQ(s->transparent(), c.transparent);
  }
  // The transparent shader names the material colour it blends by, which is why the tests below
  // fade a copy through the alpha of "_Color".
  EXPECT_EQ(render.shader("VelkShader/OcclusionTransparent")->blendColor, "_Color");
}

TEST(RenderMaterials, ColoursFallBackToTheShaderDefaults) {
  test::TestWorld tw;
  Render& render = tw.world->render();
  // A null shader means Standard. No colours are given, so whatever the material reports next
  // comes from that shader.
  Material* m = render.defineMaterial("Plain", nullptr);
  EXPECT_EQ(m->shader, render.shader("Standard"));
  // hasColor also counts the shader's defaults: "_Color" is there, as opaque white, although the
  // material never set it.
  EXPECT_TRUE(m->hasColor("_Color"));
  EXPECT_EQ(m->color("_Color"), Color(1.0f));
  EXPECT_FALSE(m->hasColor("_EmissionColor"));
  // A colour that neither the material nor its shader knows reads as all zeros, alpha included,
  // instead of failing.
  EXPECT_EQ(m->color("_EmissionColor"), Color(0.0f));
  m->setColor("_EmissionColor", kBlue);
  m->shader = render.shader("VelkShader/OcclusionTransparent");  // a shader change keeps colours
  EXPECT_EQ(m->color("_EmissionColor"), kBlue);
  // Defining the name again updates the same material.
  EXPECT_EQ(render.defineMaterial("Plain", render.shader("Unlit"), {{"_Color", kRed}}), m);
  EXPECT_EQ(m->shader, render.shader("Unlit"));
  EXPECT_EQ(m->color("_Color"), kRed);
  // Redefining replaces the set of colours and does not merge it: the blue emission set above is
  // gone.
  EXPECT_FALSE(m->hasColor("_EmissionColor"));
  EXPECT_EQ(render.material("plain"), nullptr);
}

// Two renderers in one scene share "Red": wall draws Red and Blue, post only Red. A change made
// for wall that leaked into the shared material would therefore show up on post.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Render& render = tw.world->render();
    red = render.defineMaterial("Red", render.shader("Standard"), {{"_Color", kRed}});
    blue = render.defineMaterial("Blue", render.shader("Standard"), {{"_Color", kBlue}});
    auto scene = std::make_unique<Scene>("s");
    wall = scene->addRoot("Wall")->addComponent<MeshRenderer>();
    // The order of the names is the order of the slots, so index 0 is Red and index 1 is Blue in
    // the lists below.
    wall->materialNames = {"Red", "Blue"};
    post = scene->addRoot("Post")->addComponent<MeshRenderer>();
    post->materialNames = {"Red"};
    // The scene is handed over only after it is complete. The nodes do not move with the pointer,
    // so wall and post remain valid.
    tw.world->setScene(std::move(scene));
  }

  test::TestWorld tw;
  // Borrowed pointers: the materials come from the render library and the renderers from the
  // scene, so none of them may be used once tw is gone.
  Material *red = nullptr, *blue = nullptr;
  MeshRenderer *wall = nullptr, *post = nullptr;
};

TEST_F(RendererTest, OwnMaterialsAreCopiedOnceAndLeaveTheSharedOnesAlone) {
  EXPECT_EQ(wall->sharedMaterials(), (std::vector<Material*>{red, blue}));
  EXPECT_EQ(post->sharedMaterial(), red);

  // The count covers all materials alive in the process, so the tests compare it with an earlier
  // reading and not with a fixed number.
  const size_t before = Material::liveCount();
  // The first call to materials() makes one copy for each slot. From then on the renderer draws
  // the copies, while sharedMaterials() still gives the originals.
  const std::vector<Material*> own = wall->materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(Material::liveCount(), before + 2);
  EXPECT_NE(own[0], red);
  EXPECT_EQ(own[0]->name, "Red (Instance)");
  EXPECT_EQ(own[0]->color("_Color"), kRed);
  EXPECT_EQ(wall->materials(), own);  // the same copies, no new ones
  EXPECT_EQ(Material::liveCount(), before + 2);
  EXPECT_EQ(wall->drawnMaterials(), own);

  // One copy changes its colour and the other its shader, so both kinds of edit are shown to stay
  // out of the shared materials.
  own[0]->setColor("_Color", Color(1, 0, 0, 0.1f));
  own[1]->shader = tw.world->render().shader("VelkShader/OcclusionTransparent");
  EXPECT_EQ(red->color("_Color"), kRed);
  EXPECT_EQ(blue->shader, tw.world->render().shader("Standard"));
  EXPECT_EQ(post->drawnMaterials(), (std::vector<Material*>{red}));
  EXPECT_EQ(wall->sharedMaterials(), (std::vector<Material*>{red, blue}));
}

TEST_F(RendererTest, AssigningSharedMaterialsFreesTheCopiesAtOnce) {
  const std::vector<Material*> saved = wall->sharedMaterials();
  const size_t before = Material::liveCount();
  // The handle turns false when the material it refers to is freed, so the test can ask about the
  // copy without touching a dangling pointer.
  Handle<Material> copy = wall->materials()[0];
  ASSERT_TRUE(copy);
  // Even assigning the list the renderer already has drops the copies. This is how a caller undoes
  // its edits: save the shared list, change the copies, assign the list back.
  wall->setSharedMaterials(saved);
  EXPECT_FALSE(copy);
  EXPECT_EQ(Material::liveCount(), before);
  EXPECT_FALSE(wall->hasOwnMaterials());
  EXPECT_EQ(wall->drawnMaterials(), saved);
  EXPECT_EQ(wall->materialNames, (std::vector<std::string>{"Red", "Blue"}));
  // Asking again makes fresh copies.
  EXPECT_NE(wall->materials()[0], nullptr);
  EXPECT_EQ(Material::liveCount(), before + 2);
  // Destroying the renderer frees its copies too.
  tw.world->destroy(wall->node());
  // The count is read after a frame has run, so the test does not require the copies to be gone
  // the moment destroy returns.
  tw.world->frame(0.01f);
  EXPECT_EQ(Material::liveCount(), before);
}

// Parking sets a renderer's copies aside without freeing them. The next materials() call hands
// back the same objects, refilled from the shared materials, so pointers survive but edits do not.
TEST_F(RendererTest, ParkedCopiesDrawTheSharedOnesAndComeBackAsFreshCopies) {
  const std::vector<Material*> own = wall->materials();
  const size_t withCopies = Material::liveCount();
  const Shader* seeThrough = tw.world->render().shader("VelkShader/OcclusionTransparent");
  own[0]->setColor("_Color", Color(1, 0, 0, 0.1f));
  own[1]->shader = seeThrough;
  wall->parkOwnMaterials();
  EXPECT_FALSE(wall->hasOwnMaterials());
  EXPECT_EQ(wall->drawnMaterials(), (std::vector<Material*>{red, blue}));
  EXPECT_EQ(Material::liveCount(), withCopies);  // kept, not freed

  // A shared material changed while they were parked: the copies come back as copies of it now.
  blue->setColor("_Color", Color(0, 0, 0.5f, 1));
  // The same addresses as before, so no new materials were allocated.
  EXPECT_EQ(wall->materials(), own);
  EXPECT_EQ(Material::liveCount(), withCopies);
  // The alpha of 0.1 set before parking is gone; the copy is opaque red again.
  EXPECT_EQ(own[0]->color("_Color"), kRed);
  // The shader is refreshed as well as the colours: the see-through one is replaced by the shared
  // material's Standard.
  EXPECT_EQ(own[1]->shader, blue->shader);
  EXPECT_EQ(own[1]->color("_Color"), Color(0, 0, 0.5f, 1));
  EXPECT_EQ(wall->drawnMaterials(), own);

  // New names drop parked copies as they drop drawn ones.
  Handle<Material> copy = own[0];
  wall->parkOwnMaterials();
  // This is a plain field write, with no call that could free anything, so the renderer has to
  // notice the changed names by the time materials() is asked again.
  wall->materialNames = {"Blue"};
  EXPECT_EQ(wall->materials().size(), 1u);
  EXPECT_FALSE(copy);
}

// The reflected field "materials" is the list of shared names, not the copies, so reading it gives
// "Red" and "Blue" even while copies exist.
TEST_F(RendererTest, WritingTheMaterialsFieldReplacesTheSharedListAndDropsCopies) {
  Handle<Material> copy = wall->materials()[0];
  const FieldInfo* f = MeshRenderer::staticType().field("materials");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(readField(*f, *wall, {}), Json::array({"Red", "Blue"}));
  // writeField returns an empty string on success and a message otherwise, so the refusal below is
  // tested as "not empty".
  EXPECT_EQ(writeField(*f, *wall, Json::array({"Blue"}), {}), "");
  EXPECT_EQ(wall->sharedMaterials(), (std::vector<Material*>{blue}));
  EXPECT_FALSE(copy);
  EXPECT_NE(writeField(*f, *wall, "Blue", {}), "");  // one name is not a list
}

TEST_F(RendererTest, MissingMaterialIsReportedOnceAndDrawsWithTheDefault) {
  Render& render = tw.world->render();
  post->materialNames = {"Red", "Chrome"};
  // The fallback works slot by slot: Red stays in its place and only the unknown name draws with
  // the default material.
  EXPECT_EQ(post->sharedMaterials(), (std::vector<Material*>{red, &render.defaultMaterial()}));
  // Two more lookups of the missing name, so that an error line for each lookup would make the
  // count below 3 and not 1.
  post->sharedMaterials();
  post->drawnMaterials();
  const auto errors = tw.sink.of("error");
  ASSERT_EQ(errors.size(), 1u);
  const std::string text = errors[0]["text"];
  EXPECT_NE(text.find("Post"), std::string::npos);
  EXPECT_NE(text.find("Chrome"), std::string::npos);
  EXPECT_EQ(render.defaultMaterial().shader, render.shader("Standard"));
  // Defined later (a scene file's materials), the name is found from then on.
  Material* chrome = render.defineMaterial("Chrome", nullptr);
  // A failed lookup is not remembered as final: the same renderer finds Chrome without its names
  // being set again.
  EXPECT_EQ(post->sharedMaterials(), (std::vector<Material*>{red, chrome}));
}

TEST_F(RendererTest, LiveRenderersAreListedForDrawing) {
  Render& render = tw.world->render();
  // The order matters too: wall was added to the scene before post.
  EXPECT_EQ(render.renderers(), (std::vector<MeshRenderer*>{wall, post}));
  wall->node()->setActive(false);
  EXPECT_EQ(render.renderers(), (std::vector<MeshRenderer*>{post}));
  post->setEnabled(false);
  EXPECT_TRUE(render.renderers().empty());
  // Only wall returns, because post's own enabled flag is still off. The node's active state and
  // the component's flag must both be on for a renderer to be listed.
  wall->node()->setActive(true);
  EXPECT_EQ(render.renderers(), (std::vector<MeshRenderer*>{wall}));
}

// Writes a value to each listed field through the type registry and expects the same value back,
// as a scene file would need.
TEST(RenderTypes, EveryComponentIsRegisteredWithItsFields) {
  registerEngineTypes();
  struct Case {
    const char* type;
    const char* field;
    Json value;
  };
  // Values such as 0.5 and 45 are exact as floats, so comparing with == works. A value like 0.1
  // would come back slightly changed if the field is a float.
  const Case cases[] = {{"MeshRenderer", "mesh", "sphere"},
                        {"Camera", "fieldOfView", 45},
                        {"Camera", "clearColor", Json::array({0, 0, 0, 1})},
                        {"Light", "intensity", 0.5},
                        {"ParticleEmitter", "burstCount", 12},
                        {"ParticleEmitter", "startColor", Json::array({1, 0.5, 0.5, 1})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    const TypeInfo* type = TypeRegistry::global().find(c.type);
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->field(c.field), nullptr);
    // The component belongs to no node or scene, so these fields must be readable and writable
    // without a world.
    auto component = type->create();
    EXPECT_EQ(writeField(*type->field(c.field), *component, c.value, {}), "");
    EXPECT_EQ(readField(*type->field(c.field), *component, {}), c.value);
  }
  EXPECT_TRUE(MeshRenderer::isPrimitiveMesh("capsule"));
  EXPECT_FALSE(MeshRenderer::isPrimitiveMesh("Couple.mesh"));
}

TEST(RenderTypes, AMeshNameOutsideThePrimitivesAndMeshFilesIsAnErrorNamingThem) {
  registerEngineTypes();
  const TypeInfo* type = TypeRegistry::global().find("MeshRenderer");
  ASSERT_NE(type, nullptr);
  // A bare component is enough here, because a mesh name is checked when it is written and not
  // first when something is drawn.
  auto component = type->create();
  const FieldInfo& mesh = *type->field("mesh");
  EXPECT_EQ(writeField(mesh, *component, "sphere", {}), "");
  EXPECT_EQ(writeField(mesh, *component, "sphre", {}),
            "expected one of \"box\", \"sphere\", \"capsule\", \"cylinder\", \"cone\", \"plane\" or "
            "\"Meshes/NAME\", "
            "got \"sphre\"");
  EXPECT_NE(writeField(mesh, *component, "Meshes/../heart", {}), "") << "no way out of the folder";
  EXPECT_EQ(readField(mesh, *component, {}), "sphere") << "a refused name leaves the mesh as it was";
  EXPECT_EQ(writeField(mesh, *component, "Meshes/heart", {}), "") << "a mesh file";
  EXPECT_EQ(readField(mesh, *component, {}), "Meshes/heart");
}

// --- camera ----------------------------------------------------------------------------------

TEST(RenderCamera, ProjectsAlongItsForwardAxisWithRightToTheRight) {
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* eye = scene->addRoot("Eye");
  // Both nodes carry a camera, but only this one has the tag that mainCamera() is expected to go
  // by.
  eye->tag = "MainCamera";
  Camera* cam = eye->addComponent<Camera>();
  Node* other = scene->addRoot("Other");
  other->addComponent<Camera>();
  tw.world->setScene(std::move(scene));
  EXPECT_EQ(tw.world->render().mainCamera(), cam);

  const Vec2 screen(540, 960);
  eye->setPosition({0, 1, -10});
  eye->setLocalScale({3, 3, 3});  // scale must not change the picture
  // The point lies on the view axis, so it lands in the middle of the 540 by 960 screen, at (270,
  // 480). The z of the result is the distance along the axis: 0 - (-10) = 10.
  const Vec3 centre = cam->worldToScreenPoint({0, 1, 0}, screen);
  EXPECT_NEAR(centre.x, 270, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  EXPECT_GT(cam->worldToScreenPoint({1, 1, 0}, screen).x, 270);
  // Screen y grows downwards, so a point higher in the world has a smaller y.
  EXPECT_LT(cam->worldToScreenPoint({0, 2, 0}, screen).y, 480);
  // A point 10 units behind the camera gives a negative z, which is how callers can tell it from
  // one in front.
  EXPECT_LT(cam->worldToScreenPoint({0, 1, -20}, screen).z, 0);
  // The top edge of the view is half the vertical field of view above the axis.
  const float top = std::tan(glm::radians(cam->fieldOfView * 0.5f)) * 10.0f;
  // At distance 10 the half height is tan(half the field of view) * 10, and a point that far above
  // the axis falls on pixel row 0.
  EXPECT_NEAR(cam->worldToScreenPoint({0, 1 + top, 0}, screen).y, 0, 1e-2f);

  // A yaw of 90 degrees turns forward from +z to +x. From (0, 1, -10) the point (10, 1, -10) is
  // then 10 units straight ahead.
  eye->setEulerAngles({0, 90, 0});  // now looking along +x
  const Vec3 ahead = cam->worldToScreenPoint({10, 1, -10}, screen);
  EXPECT_NEAR(ahead.x, 270, 1e-2f);
  EXPECT_NEAR(ahead.y, 480, 1e-2f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
}

// --- particles -------------------------------------------------------------------------------

// With fitAspect a point at the edge of the picture across at that shape stays at the edge on
// every narrower window, while at that shape and on wider windows nothing changes.
TEST(RenderCamera, AFitAspectKeepsThePictureWidthOnNarrowerWindows) {
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  Node* eye = scene->addRoot("Eye");
  Camera* cam = eye->addComponent<Camera>();
  tw.world->setScene(std::move(scene));
  eye->setPosition({0, 0, -10});
  // Half the picture's width at distance 10 is its half height times the aspect 540/960 = 0.5625.
  const float edgeX = std::tan(glm::radians(cam->fieldOfView * 0.5f)) * 10.0f * (540.0f / 960.0f);
  const Vec3 edge(edgeX, 0, 0);
  const Vec3 top(0, std::tan(glm::radians(cam->fieldOfView * 0.5f)) * 10.0f, 0);

  struct Case {
    Vec2 screen;
    float fitAspect;
    bool widthKept;  // else the vertical field of view is the camera's own
  };
  // 390x844 has aspect 0.462, narrower than 0.5625, so the vertical view must open by 0.5625 /
  // 0.462, about 1.22 times in its half-angle tangent, to keep the width. 600x800 is 0.75 and
  // stays as it is. A fitAspect of 0 turns the fitting off; the first case still keeps the edge
  // because the window itself has that shape.
  for (const Case& c :
       {Case{{540, 960}, 0.0f, true}, Case{{540, 960}, 0.5625f, true}, Case{{390, 844}, 0.5625f, true},
        Case{{360, 840}, 0.5625f, true}, Case{{390, 844}, 0.0f, false}, Case{{600, 800}, 0.5625f, false},
        Case{{844, 390}, 0.5625f, false}}) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " fit " << c.fitAspect);
    cam->fitAspect = c.fitAspect;
    const float aspect = c.screen.x / c.screen.y;
    if (c.widthKept) {
      EXPECT_NEAR(cam->worldToScreenPoint(edge, c.screen).x, c.screen.x, 1e-2f);
    } else {
      EXPECT_FLOAT_EQ(cam->fieldOfViewFor(aspect), cam->fieldOfView);
      EXPECT_NEAR(cam->worldToScreenPoint(top, c.screen).y, 0, 1e-2f);
    }
    // Fitting may only widen the vertical field, never narrow it, whatever the window.
    EXPECT_GE(cam->fieldOfViewFor(aspect), cam->fieldOfView);
  }
}

TEST(RenderParticles, BurstThenSteadyRateForTheDurationThenLifetimeEnds) {
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  auto* fx = scene->addRoot("Fx")->addComponent<ParticleEmitter>();
  // The expected counts follow from these numbers: 5 at once plus 10 a second for 1 second makes
  // 15, and each particle lives 2 seconds.
  fx->burstCount = 5;
  fx->rate = 10;
  fx->duration = 1.0f;
  fx->lifetime = 2.0f;
  fx->startSpeed = 2.0f;
  tw.world->setScene(std::move(scene));  // plays on activation
  Render& render = tw.world->render();
  ASSERT_EQ(render.emitters().size(), 1u);
  // The burst is there as soon as the scene is set, before any simulation step.
  EXPECT_EQ(fx->particles().size(), 5u);
  const float dt = 1.0f / 64.0f;  // exact in binary, so 64 steps are exactly one second
  for (int i = 0; i < 64; ++i) render.simulateParticles(dt);  // 1 s: ten more, then no more
  EXPECT_EQ(fx->particles().size(), 15u);
  // Playing means still emitting: it ends with the duration although 15 particles are in the air.
  EXPECT_FALSE(fx->isPlaying());
  for (const Particle& p : fx->particles()) {
    EXPECT_GT(p.velocity.y, 0.0f);  // the cone opens upwards
    EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
  }
  for (int i = 0; i < 64; ++i) render.simulateParticles(dt);  // the burst reaches its 2 s
  // At 2 seconds the 5 burst particles have used up their lifetime, while the 10 steady ones were
  // born later and remain.
  EXPECT_EQ(fx->particles().size(), 10u);
  for (int i = 0; i < 64; ++i) render.simulateParticles(dt);
  // At 3 seconds even a particle born at the end of the first second is 2 seconds old, so nothing
  // is left and the emitter is finished.
  EXPECT_FALSE(fx->isAlive());
}

// Emitters with equal settings must not draw from one shared random sequence, or the order in
// which they run would make them differ.
TEST(RenderParticles, SameSeedSameParticlesAndReactivationReplays) {
  test::TestWorld tw;
  auto scene = std::make_unique<Scene>("s");
  auto* a = scene->addRoot("A")->addComponent<ParticleEmitter>();
  auto* b = scene->addRoot("B")->addComponent<ParticleEmitter>();
  for (auto* e : {a, b}) e->burstCount = 8;
  tw.world->setScene(std::move(scene));
  tw.world->render().simulateParticles(0.1f);
  ASSERT_EQ(a->particles().size(), b->particles().size());
  // Positions are compared exactly, not within a tolerance, since equal seeds must give identical
  // results.
  for (size_t i = 0; i < a->particles().size(); ++i)
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
  // Deactivating the node throws the particles away, and activating it plays from the start, so
  // the count is the burst of 8 again and not a continuation.
  a->node()->setActive(false);
  EXPECT_TRUE(a->particles().empty());
  a->node()->setActive(true);
  EXPECT_EQ(a->particles().size(), 8u);
  EXPECT_TRUE(a->isPlaying());
}

}  // namespace
}  // namespace sbs
