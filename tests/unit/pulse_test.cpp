// Pulse: the hint's beat in game time, about the node's pivot, back to the node's own size when
// hidden.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/ui/pulse.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"

namespace sbs {
namespace {

constexpr float kDt = 0.02f;  // 60 frames: one 1.2 s beat

class PulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    auto scene = std::make_unique<Scene>("ui");
    Node* canvas = scene->addRoot("Canvas");
    canvas->addComponent<Canvas>();
    hand = canvas->addChild("Hand");
    auto* rt = hand->addComponent<RectTransform>();
    rt->sizeDelta = {100, 100};
    hand->setLocalScale(Vec3(2.0f));  // its own size, which the beat grows from
    pulse = hand->addComponent<Pulse>();
    pulse->period = 1.2f;
    pulse->amount = 0.25f;
    tw.world->setScene(std::move(scene));
  }
  float scale() const { return hand->localScale().x; }

  // The world owns the scene once SetUp has moved it in; the two pointers below only borrow from
  // it and stay valid while that scene lives.
  test::TestWorld tw;
  Node* hand = nullptr;
  Pulse* pulse = nullptr;
};

TEST_F(PulseTest, GrowsByItsAmountHalfwayThroughEachPeriodAndSettlesAtItsEnd) {
  struct Case {
    int frames;  // from the start of the beat
    float scale;
  };
  // 2 * (1 + 0.25 * (1 - cos(2 pi t / 1.2)) / 2)
  const Case cases[] = {{15, 2.25f}, {30, 2.5f}, {45, 2.25f}, {60, 2.0f}, {90, 2.5f}};
  // The rows count frames from the start of the beat, so each one runs only the difference: 15,
  // 15, 15, 15, then 30. Fifteen frames are 0.3 s, a quarter of the beat, where the cosine is 0
  // and the scale 2 * 1.125 = 2.25. Ninety are 1.8 s, the middle of the second beat, so 2.5 again.
  int ran = 0;
  for (const Case& c : cases) {
    tw.frames(c.frames - ran, kDt);
    ran = c.frames;
    EXPECT_NEAR(scale(), c.scale, 1e-3f) << "after " << c.frames << " frames";
  }
}

TEST_F(PulseTest, GrowsAboutThePivotSoTheCentreStaysPut) {
  const Vec2 before = tw.world->ui().screenRect(*hand).center();
  const float width = tw.world->ui().screenRect(*hand).width;
  // Thirty frames are 0.6 s, half a beat, where the factor peaks at 1 + 0.25.
  tw.frames(30, kDt);
  const Rect grown = tw.world->ui().screenRect(*hand);
  EXPECT_NEAR(grown.width, width * 1.25f, 0.01f);
  EXPECT_NEAR(grown.center().x, before.x, 0.01f);
  EXPECT_NEAR(grown.center().y, before.y, 0.01f);
}

TEST_F(PulseTest, HiddenItGetsItsOwnSizeBackAndShownAgainTheBeatStartsOver) {
  tw.frames(30, kDt);
  hand->setActive(false);
  // No frame runs in between, so the size has to come back within setActive itself.
  EXPECT_FLOAT_EQ(scale(), 2.0f);
  hand->setActive(true);
  tw.frames(15, kDt);
  EXPECT_NEAR(scale(), 2.25f, 1e-3f);
}

// The factor multiplies the node's own size, so 1 means no change. At 0.3 s a beat of period -1
// would show: 1 + 0.5 * (1 + 0.309) / 2 is about 1.33.
TEST(PulseBeat, APeriodOfZeroOrLessKeepsTheNodeStill) {
  Pulse p;
  p.amount = 0.5f;
  for (const float period : {0.0f, -1.0f}) {
    p.period = period;
    EXPECT_EQ(p.factorAt(0.3), 1.0f) << period;
  }
}

}  // namespace
}  // namespace sbs
