// The first level drawn as the player sees it: the shipped level1 scene loaded through the asset
// library, run a few frames and drawn offscreen, checked at the pixels where the main camera
// projects the couple's clothes, a gift, the love gauge and an arch in front of the man. Colours
// come from assets/materials.json; lighting and fog shift them, hence the tolerances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "gl_fixture.h"
#include "platform/assets/resources.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "scenery/transparent_control.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace sbs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  Color at(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, width - 1),
              y = std::clamp(static_cast<int>(p.y), 0, height - 1);
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return Color(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
  }
};

float distance(const Color& a, const Color& b) { return glm::length(Vec3(a) - Vec3(b)); }

std::string show(const Color& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", static_cast<double>(c.x), static_cast<double>(c.y),
                static_cast<double>(c.z));
  return buf;
}

// Shaded white: bright and with no hue (the sky is peach and the sand is yellow).
bool whitish(const Color& c) {
  const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z});
  return lo > 0.55f && hi - lo < 0.12f;
}
// Shaded red: red well above green and blue.
bool reddish(const Color& c) { return c.x > 0.4f && c.x > c.y + 0.25f && c.x > c.z + 0.25f; }

class Level1RenderTest : public ::testing::Test {
 protected:
  static constexpr int kW = 360, kH = 640;

  static void SetUpTestSuite() { registerGameTypes(); }

  void SetUp() override {
    test::GlShared& gl = test::glShared();
    target_ = gl.target(kW, kH);
    ASSERT_TRUE(gl.error.empty() && target_) << "render tests need a display with OpenGL ES 3 (run under "
                                                "xvfb-run): "
                                             << gl.error;
    renderer_ = gl.renderer.get();
    WorldSettings s;
    s.screenSize = {static_cast<float>(kW), static_cast<float>(kH)};
    s.persistentStore = false;
    tw_ = std::make_unique<test::TestWorld>(s);
    world().services().store().set("Level", 1);
    auto scene = world().resources().loadScene("level1");
    ASSERT_NE(scene, nullptr) << "level1 does not load";
    world().setScene(std::move(scene));
    tw_->frames(5, kDt);
    pc_ = node("tag:Player")->getComponent<PlayerControl>();
    ASSERT_NE(pc_, nullptr);
  }

  World& world() { return *tw_->world; }
  // A node by path from the scene root, or from a tagged node ("tag:Player/Man").
  Node* node(const std::string& path) {
    Scene& scene = *world().scene();
    Node* n = nullptr;
    if (path.rfind("tag:", 0) == 0) {
      const size_t slash = path.find('/');
      n = scene.findWithTag(path.substr(4, slash == std::string::npos ? std::string::npos : slash - 4));
      if (n && slash != std::string::npos) n = n->find(path.substr(slash + 1));
    } else {
      n = scene.find(path);
    }
    EXPECT_NE(n, nullptr) << path;
    return n;
  }
  // Where a point in `n`'s own space lands on screen.
  Vec2 project(const Node& n, Vec3 local = Vec3(0.0f)) {
    const Vec3 s = world().render().mainCamera()->worldToScreenPoint(n.transformPoint(local),
                                                                     world().settings().screenSize);
    return {s.x, s.y};
  }
  Shot draw() {
    target_->bind();
    renderer_->draw(world(), kW, kH);
    return {kW, kH, target_->readPixels()};
  }

  // The man's and the woman's outfits, below their posed bodies.
  static constexpr const char* kMan = "tag:Player/Man/Man/Genesis8Male/";
  static constexpr const char* kWoman = "tag:Player/Woman/Women/Genesis8Female/";
  // The lower back of a torso box, off the middle where numbers and collars sit: the camera is
  // behind the couple.
  static constexpr Vec3 kLowerBack{0.3f, -0.3f, -0.5f};

  std::unique_ptr<test::TestWorld> tw_;
  OffscreenTarget* target_ = nullptr;
  GlRenderer* renderer_ = nullptr;
  PlayerControl* pc_ = nullptr;
};

TEST_F(Level1RenderTest, StrangersWearWhiteSailorTopsAndTheGiftForBothIsPink) {
  Node* manShirt = node(std::string(kMan) + "sailor_suit_man/Shirt");
  Node* womanBlouse = node(std::string(kWoman) + "sailor_suit/Blouse");
  Node* giftBox = node("tag:Terrain/ZhangAi/GiftForBoth1/Model/Box");
  ASSERT_TRUE(manShirt && womanBlouse && giftBox);
  ASSERT_TRUE(manShirt->activeInHierarchy() && womanBlouse->activeInHierarchy()) << "strangers at the start";
  const Shot shot = draw();
  const Color man = shot.at(project(*manShirt, kLowerBack)),
              woman = shot.at(project(*womanBlouse, kLowerBack));
  EXPECT_TRUE(whitish(man)) << "the man's sailor top " << show(man);
  EXPECT_TRUE(whitish(woman)) << "the woman's sailor top " << show(woman);
  // The gift turns and its gold ribbons cross its faces: some pixels around its middle are pink
  // (0.98, 0.6, 0.75, shaded and a little fogged).
  const Vec2 centre = project(*giftBox);
  int pink = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const Color c = shot.at(centre + Vec2(dx, dy));
      pink += c.x > 0.6f && c.x > c.y + 0.15f && c.z > c.y + 0.03f;
    }
  EXPECT_GT(pink, 5) << "the gift for both near " << show(shot.at(centre));
}

TEST_F(Level1RenderTest, LoveGaugeLineFillsWithItsColourWhenHeartRises) {
  Node* line = node("Canvas/Slider/Love_Fill/RightLine");
  auto* ui = node("tag:UIM")->getComponent<UIManager>();
  ASSERT_TRUE(line && ui);
  tw_->frames(40, kDt);  // the gauge has popped in at the level's start
  const Rect r = world().ui().screenRect(*line);
  const Vec2 inLine = r.min() + Vec2(r.width * 0.3f, r.height * 0.5f);
  const Color fill = line->getComponent<Image>()->color;
  const Shot before = draw();
  EXPECT_GT(distance(before.at(inLine), fill), 0.15f) << "empty gauge " << show(before.at(inLine));
  pc_->love = 10.5f;  // a full line, no heart yet
  ui->redrawLoveGauge();
  const Shot after = draw();
  EXPECT_LT(distance(after.at(inLine), fill), 0.03f) << "filled line " << show(after.at(inLine));
}

TEST_F(Level1RenderTest, FriendsDressTheManInTheRedJersey) {
  Node* jersey = node(std::string(kMan) + "Shift_jersey/Jersey");
  Node* shirt = node(std::string(kMan) + "sailor_suit_man/Shirt");
  ASSERT_TRUE(jersey && shirt);
  const Vec2 chest = project(*shirt, kLowerBack);
  const Color stranger = draw().at(chest);
  EXPECT_FALSE(reddish(stranger)) << show(stranger);
  pc_->showFriendsOutfits();
  tw_->frames(1, kDt);
  const Color friendly = draw().at(project(*jersey, kLowerBack));
  EXPECT_TRUE(reddish(friendly)) << "jersey " << show(friendly);
}

TEST_F(Level1RenderTest, ArchInFrontOfTheManFadesSoHeShowsThrough) {
  Node* couple = node("tag:Player");
  Node* arch = node("Scenery/Props/GardenArch1");
  Node* hair = node(std::string(kMan) + "Body/HairCap");
  auto* sight = node("tag:MainCamera")->getComponent<TransparentControl>();
  ASSERT_TRUE(couple && arch && hair && sight);
  // The arch's top (z 24, y 2.4 to 3) crosses the line from the camera to the man's head when the
  // couple stands about four metres past it.
  couple->setPosition({0, 0, 28.1f});
  tw_->frames(30, kDt);  // well past the fade time
  const Vec2 head = project(*hair, {0, -0.2f, -0.5f});
  const Color faded = draw().at(head);
  sight->setEnabled(false);  // gives the arch its own look back
  tw_->frames(1, kDt);
  const Color hidden = draw().at(head);
  arch->setActive(false);
  tw_->frames(1, kDt);
  const Color bare = draw().at(head);
  ASSERT_GT(distance(hidden, bare), 0.3f)
      << "the arch covers the head: " << show(hidden) << " vs " << show(bare);
  EXPECT_LT(distance(faded, bare), 0.35f * distance(hidden, bare))
      << "faded " << show(faded) << ", arch " << show(hidden) << ", man " << show(bare);
}

// TAP TO PLAY reads on every level: white on its dark pill has at least 3:1 against the brightest
// point drawn behind the words (measured with the words taken away), whatever the level's sky and
// ground are.
TEST_F(Level1RenderTest, TapToPlayStandsOutOnEveryLevel) {
  const auto linear = [](float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  const auto luminance = [&](const Color& c) {
    return 0.2126f * linear(c.x) + 0.7152f * linear(c.y) + 0.0722f * linear(c.z);
  };
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level" + std::to_string(level));
    auto scene = world().resources().loadScene("level" + std::to_string(level));
    ASSERT_NE(scene, nullptr);
    world().setScene(std::move(scene));
    tw_->frames(5, kDt);
    Node* label = node("tag:UIM/GemaWate/TAPTOPLAY/Label");
    Node* backing = node("tag:UIM/GemaWate/TAPTOPLAY/Backing");
    ASSERT_TRUE(label && backing);
    Text* words = label->getComponent<Text>();
    ASSERT_EQ(words->text, "TAP TO PLAY");
    EXPECT_EQ(words->color, Color(1.0f)) << "white words";
    words->text.clear();
    const Shot shot = draw();
    // Inside the pill, clear of its round ends.
    const Rect r = world().ui().screenRect(*backing);
    float brightest = 0.0f;
    for (float y = r.y + r.height * 0.15f; y < r.y + r.height * 0.85f; y += 1.0f)
      for (float x = r.x + r.height * 0.5f; x < r.x + r.width - r.height * 0.5f; x += 1.0f)
        brightest = std::max(brightest, luminance(shot.at({x, y})));
    const float contrast = 1.05f / (brightest + 0.05f);
    EXPECT_GE(contrast, 3.0f) << "brightest behind the words " << brightest;
    std::printf("level%d: TAP TO PLAY at %.2f:1\n", level, static_cast<double>(contrast));
  }
}

}  // namespace
}  // namespace sbs
