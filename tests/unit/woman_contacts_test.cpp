// The woman's contacts, where she differs from the man: her gifts give no pulse and refresh the
// stage in their own order (her own gift leaves the animators' "Heart" behind), a gift for both
// and the course events other than the button do nothing, her pools never change the meter but
// show the debuff and redraw the gauge at entry and on every drain tick, and her button press
// neither pulses nor hides the yellow zone.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/colliders.h"
#include "track/floor_button.h"
#include "track/timer_to_pool.h"
#include "unit/contacts_scene.h"

namespace sbs::test {
namespace {

constexpr float kSentinelFill = 0.77f;  // a fill the gauge never draws: a redraw replaces it

TEST(WomanColiderTest, GiftsChangeTheMeterWithoutAPulseAndRefreshInTheirOwnOrder) {
  struct Case {
    const char* tag;
    float heart;
    float expected;
    const char* effect;  // over the woman
    float height;
    const char* outfit;   // the woman's outfit after the gift
    float animatorHeart;  // the animators' "Heart" after the gift
  };
  const Case cases[] = {
      // Her own gift crosses into lovers, but the animators keep the meter they had.
      {"WomanItem", 7.5f, 8.1f, "Heart filled with", 1.5f, "TshiftWomen", 7.5f},
      {"ManItem", 3.5f, 2.9f, "Heart-broken", 2.5f, "sailor_suit", 2.9f},
      {"ManItem", 0.2f, 0.0f, "Heart-broken", 2.5f, "sailor_suit", 0.0f},  // clamped, not -0.4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << " at " << c.heart);
    ContactsScene s;
    s.pc->love = c.heart;
    s.pc->setAnimatorsLove();
    s.loveLine->fillAmount = kSentinelFill;
    Node* gift = s.add(c.tag, "Lipstick");
    s.touchWoman(*gift);

    EXPECT_FLOAT_EQ(s.pc->love, c.expected);
    EXPECT_EQ(s.womanColider->controller(), s.pc) << "looked up at the gift";
    EXPECT_EQ(s.haptics("pop") + s.haptics("peek"), 0u);
    EXPECT_NE(s.loveLine->fillAmount, kSentinelFill) << "gauge redrawn";
    Node* shown = nullptr;
    for (const auto& o : s.woman->find("Women/Genesis8Female")->children())
      if (o->activeSelf()) shown = o.get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, c.outfit);
    EXPECT_FLOAT_EQ(s.manAm->getFloat("Heart"), c.animatorHeart);
    EXPECT_FLOAT_EQ(s.womanAm->getFloat("Heart"), c.animatorHeart);
    Node* effect = s.effectOver(*s.woman, c.effect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->localPosition(), Vec3(0.0f, c.height, 0.0f));
    EXPECT_NE(effect->getComponent<TimerToPool>(), nullptr);
    EXPECT_FALSE(gift->activeSelf());
    ASSERT_FALSE(s.ct->pickedGifts.empty());
    EXPECT_EQ(s.ct->pickedGifts.back().get(), gift);
  }
}

TEST(WomanColiderTest, DiamondsCountAsTheMansDo) {
  for (auto [tag, effectName] : {std::pair{"Diamond", "FX_Death"}, std::pair{"Diamond2", "FX_Death2"}}) {
    SCOPED_TRACE(tag);
    ContactsScene s;
    Node* diamond = s.add(tag, "Gem");
    diamond->setPosition({-1.0f, 0.5f, 20.0f});
    s.touchWoman(*diamond);
    EXPECT_EQ(PlayerInfo::of(s.world()).PlayerCoin, 1);
    EXPECT_EQ(s.diamonds->text, "1");
    EXPECT_EQ(s.haptics("pop"), 1u) << "her one pulse";
    EXPECT_EQ(diamond->parent(), s.pool->node());
    Node* effect = s.track->find(effectName);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->position(), Vec3(-1.0f, 0.5f, 20.0f));
  }
}

TEST(WomanColiderTest, TagsThatActThroughTheManOnlyChangeNothing) {
  for (const char* tag : {"BothItem", "End", "JumpPos", "Dead"}) {
    SCOPED_TRACE(tag);
    ContactsScene s;
    s.pc->love = 5.0f;
    s.pc->walkSpeed = 4.5f;
    Node* thing = s.add(tag, "Thing");
    s.touchWoman(*thing);
    s.steps(100);
    EXPECT_FLOAT_EQ(s.pc->love, 5.0f);
    EXPECT_EQ(s.pc->walkSpeed, 4.5f);
    EXPECT_TRUE(s.pc->canSteer);
    EXPECT_TRUE(thing->activeSelf());
    EXPECT_EQ(thing->parent(), s.track);
    EXPECT_TRUE(s.tw.sink.of("haptic").empty());
    EXPECT_FALSE(s.scene().findWithTag("UIM")->find("Game Interface")->activeSelf());
  }
}

TEST(WomanColiderTest, HerPoolShowsTheDebuffAndRedrawsTheGaugeEachTickWithoutTouchingTheMeter) {
  // As the man's drain: from the start, and with the clock 35 minutes in.
  for (const double start : {0.0, 2100.0}) {
    SCOPED_TRACE(testing::Message() << "clock started at " << start << " s");
    ContactsScene s(start);
    s.pc->love = 5.0f;
    Node* pool = s.add("Pool", "Water");
    s.loveLine->fillAmount = kSentinelFill;
    s.touchWoman(*pool);
    EXPECT_TRUE(s.womanColider->inPool());
    EXPECT_NE(s.loveLine->fillAmount, kSentinelFill);
    Node* debuff = s.effectOver(*s.woman, "HitDebuff");
    ASSERT_NE(debuff, nullptr);
    EXPECT_EQ(debuff->localPosition(), Vec3(0.0f, 1.5f, 0.0f));

    // Each tick redraws the gauge: mark it and watch for the first step that replaces the mark.
    double last = s.world().time();
    int ticks = 0;
    s.loveLine->fillAmount = kSentinelFill;
    for (int i = 0; i < 1000; ++i) {
      s.step();
      if (s.loveLine->fillAmount == kSentinelFill) continue;
      const double now = s.world().time();
      EXPECT_GT(now - last, 0.8 + 1e-6);
      EXPECT_LE(now - last, 0.82 + 1e-6);
      EXPECT_EQ(s.womanColider->inPoolTime(), now);
      last = now;
      ++ticks;
      s.loveLine->fillAmount = kSentinelFill;
    }
    EXPECT_GE(ticks, 20);
    EXPECT_FLOAT_EQ(s.pc->love, 5.0f);
    EXPECT_TRUE(s.tw.sink.of("haptic").empty());

    s.womanColider->onContactEnd(*pool);
    EXPECT_FALSE(s.womanColider->inPool());
    s.steps(100);
    EXPECT_EQ(s.loveLine->fillAmount, kSentinelFill) << "no ticks out of the pool";
  }
}

TEST(WomanColiderTest, HerButtonRaisesTheFlightWithoutAPulseAndLeavesTheZone) {
  ContactsScene s;
  Node* group = s.track->addChild("ButtonGroup");
  Node* button = group->addChild("Button");
  button->tag = "Button";
  Node* zone = group->addChild("BasicZoneYellow");
  group->addChild("End")->addChild("BigEnd");
  Node* flights = group->addChild("Flights");
  flights->setActive(false);
  flights->addComponent<FloorButton5>();
  for (const char* b : {"Cube1", "Cube2", "Cube3"}) flights->addChild(b)->setActive(false);
  Node* volume = s.track->addChild("DrainedPool");
  volume->tag = "PoolDown";
  volume = volume->addChild("Cube.003");
  volume->tag = "Pool";
  auto* box = volume->addComponent<BoxCollider>();

  s.touchWoman(*button);
  EXPECT_TRUE(s.tw.sink.of("haptic").empty());
  EXPECT_TRUE(flights->activeSelf());
  EXPECT_TRUE(flights->find("Cube1")->activeSelf());
  EXPECT_TRUE(zone->activeSelf());
  EXPECT_FALSE(box->enabled());
  EXPECT_EQ(volume->tag, "Untagged");
  s.steps(25);
  EXPECT_NEAR(button->localPosition().y, -0.18f, 1e-5f);
}

TEST(WomanColiderTest, LooksUpTheTrackAndOverlayAtCreationAndTheCoupleOnlyAtAGift) {
  ContactsScene s;
  EXPECT_EQ(s.womanColider->track.get(), s.ct);
  EXPECT_NE(s.womanColider->overlay(), nullptr);
  EXPECT_EQ(s.womanColider->controller(), nullptr);
}

}  // namespace
}  // namespace sbs::test
