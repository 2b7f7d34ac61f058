// The man's contacts: each tag's reaction on the meter (with the clamp at 0 only after the woman's
// gift), the pulses, the outfits and the animators' "Heart", the effects and their height; the
// pool's entry, its drain period and the together poses; the end gate's three endings with their
// headlines and the end page 7 s later; the jump drop, the floor button and the pit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/scene_contracts.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/tween/tweens.h"
#include "track/floor_button.h"
#include "track/timer_to_pool.h"
#include "unit/contacts_scene.h"

namespace sbs::test {
namespace {

constexpr float kSentinelFill = 0.77f;  // a fill the gauge never draws: a redraw replaces it

struct GiftCase {
  const char* tag;
  float heart;
  float expected;
  const char* effect;  // over the man
  float height;
  const char* outfit;  // the man's outfit after the refresh
  bool listedForReset;
};

TEST(ManColiderTest, GiftsChangeTheMeterRefreshTheStageAndShowTheirEffect) {
  const GiftCase cases[] = {
      {"ManItem", 7.5f, 8.1f, "Heart filled with", 1.5f, "TshiftMan", true},
      {"WomanItem", 3.5f, 2.9f, "Heart-broken", 2.5f, "sailor_suit_man", true},
      {"WomanItem", 0.2f, 0.0f, "Heart-broken", 2.5f, "sailor_suit_man", true},  // clamped, not -0.4
      {"BothItem", 2.0f, 3.2f, "Heart filled with", 1.5f, "Shift_jersey", false},
      {"BothItem", 12.0f, 13.2f, "Heart filled with", 1.5f, "TshiftMan", false},  // no upper bound
  };
  for (const GiftCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << " at " << c.heart);
    ContactsScene s;
    s.pc->love = c.heart;
    s.loveLine->fillAmount = kSentinelFill;
    Node* gift = s.add(c.tag, "Basketball");
    s.touchMan(*gift);

    EXPECT_FLOAT_EQ(s.pc->love, c.expected);
    EXPECT_GE(s.pc->love, 0.0f);
    EXPECT_EQ(s.haptics("pop"), 1u);
    EXPECT_NE(s.loveLine->fillAmount, kSentinelFill) << "gauge redrawn";
    EXPECT_EQ(s.manOutfit(), c.outfit);
    EXPECT_FLOAT_EQ(s.manAm->getFloat("Heart"), c.expected);
    EXPECT_FLOAT_EQ(s.womanAm->getFloat("Heart"), c.expected);
    Node* effect = s.effectOver(*s.man, c.effect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->localPosition(), Vec3(0.0f, c.height, 0.0f));
    EXPECT_NE(effect->getComponent<TimerToPool>(), nullptr);

    EXPECT_FALSE(gift->activeSelf());
    const bool listed = !s.ct->pickedGifts.empty() && s.ct->pickedGifts.back().get() == gift;
    EXPECT_EQ(listed, c.listedForReset);
    // A one-person gift stays where it stood for the reset; a gift for both goes back to the pool.
    EXPECT_EQ(gift->parent() == s.pool->node(), !c.listedForReset);
  }
}

TEST(ManColiderTest, DiamondsCountGoBackToThePoolAndLeaveTheirEffectWhereTheyWere) {
  for (auto [tag, effectName] : {std::pair{"Diamond", "FX_Death"}, std::pair{"Diamond2", "FX_Death2"}}) {
    SCOPED_TRACE(tag);
    ContactsScene s;
    s.pc->love = 4.0f;
    Node* diamond = s.add(tag, "Gem", 12.0f);
    diamond->setPosition({1.0f, 0.5f, 12.0f});
    s.touchMan(*diamond);

    EXPECT_EQ(PlayerInfo::of(s.world()).PlayerCoin, 1);
    EXPECT_EQ(s.diamonds->text, "1");
    EXPECT_EQ(s.haptics("pop"), 1u);
    EXPECT_FLOAT_EQ(s.pc->love, 4.0f);
    EXPECT_FALSE(diamond->activeSelf());
    EXPECT_EQ(diamond->parent(), s.pool->node());
    Node* effect = s.track->find(effectName);
    ASSERT_NE(effect, nullptr) << "the effect stays under the track root";
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(effect->position(), Vec3(1.0f, 0.5f, 12.0f));
    EXPECT_NE(effect->getComponent<TimerToPool>(), nullptr);
  }
}

TEST(ManColiderTest, PoolEntryTakesOneWithoutFloorAndShowsTheDebuff) {
  ContactsScene s;
  s.loveLine->fillAmount = kSentinelFill;
  Node* pool = s.add("Pool", "Water");
  s.touchMan(*pool);
  EXPECT_TRUE(s.manColider->inPool());
  EXPECT_EQ(s.manColider->inPoolTime(), s.world().time());
  EXPECT_FLOAT_EQ(s.pc->love, -1.0f);
  EXPECT_EQ(s.haptics("pop"), 1u);
  EXPECT_EQ(s.manOutfit(), "sailor_suit_man");
  EXPECT_FLOAT_EQ(s.manAm->getFloat("Heart"), -1.0f);
  EXPECT_EQ(s.loveLine->fillAmount, kSentinelFill) << "the gauge has no row for a negative meter";
  Node* debuff = s.effectOver(*s.man, "HitDebuff");
  ASSERT_NE(debuff, nullptr);
  EXPECT_EQ(debuff->localPosition(), Vec3(0.0f, 1.5f, 0.0f));

  s.manColider->onContactEnd(*pool);
  EXPECT_FALSE(s.manColider->inPool());
}

// The game time of each physics step in which the meter fell, over `steps` steps.
std::vector<double> lossTimes(ContactsScene& s, int steps) {
  std::vector<double> times;
  float last = s.pc->love;
  for (int i = 0; i < steps; ++i) {
    s.step();
    if (s.pc->love < last) times.push_back(s.world().time());
    last = s.pc->love;
  }
  return times;
}

TEST(ManColiderTest, PoolDrainsOneAtTheFirstStepMoreThanPointEightSecondsAfterTheLastLoss) {
  // At the start of a play, and 35 minutes into one, where a float clock reading is off by more
  // than a step's rounding and a loss came at exactly 0.8 s now and then.
  for (const double start : {0.0, 2100.0}) {
    SCOPED_TRACE(testing::Message() << "clock started at " << start << " s");
    ContactsScene s(start);
    s.pc->love = 100.0f;
    Node* pool = s.add("Pool", "Water");
    s.touchMan(*pool);
    const double entry = s.world().time();
    const std::vector<double> losses = lossTimes(s, 1000);  // 20 s
    ASSERT_GE(losses.size(), 20u);
    double previous = entry;
    for (double t : losses) {
      EXPECT_GT(t - previous, 0.8 + 1e-6) << "a loss at " << t;
      EXPECT_LE(t - previous, 0.8 + 0.02 + 1e-6) << "the first step past 0.8 s, not a later one";
      previous = t;
    }
    EXPECT_FLOAT_EQ(s.pc->love, 100.0f - 1.0f - static_cast<float>(losses.size()));
    EXPECT_EQ(s.haptics("pop"), 1u + losses.size());

    // Out of the pool: the drain stops.
    s.manColider->onContactEnd(*pool);
    EXPECT_TRUE(lossTimes(s, 100).empty());
  }
}

TEST(ManColiderTest, PoolLossesOfAJoinedCoupleOnTwoOrSixChangeTheirPose) {
  struct Case {
    float heart;
    bool together;
    const char* womanState;  // "" : not played by the pool
    const char* manState;
    bool sideBySide;
  };
  const Case cases[] = {
      {3.0f, true, "SadWalk", "SadWalk", false},
      {7.0f, true, "NvYou", "manZuo", true},
      {3.0f, false, "", "", false},
      {7.0f, false, "", "", false},
      {3.0001f, true, "", "", false},  // lands near 2, not on it
      {7.0001f, true, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heart << (c.together ? " together" : " apart"));
    ContactsScene s;
    s.pc->love = c.heart;
    s.pc->holdingHands = c.together;
    s.manAm->play("NormalWalk");
    s.womanAm->play("NormalWalk");
    s.man->setLocalPosition({-1.0f, 0.0f, 0.0f});
    s.woman->setLocalPosition({1.0f, 0.0f, 0.0f});
    s.touchMan(*s.add("Pool", "Water"));
    EXPECT_FLOAT_EQ(s.pc->love, c.heart - 1.0f);
    EXPECT_EQ(s.womanAm->currentState(), *c.womanState ? c.womanState : "NormalWalk");
    EXPECT_EQ(s.manAm->currentState(), *c.manState ? c.manState : "NormalWalk");
    // The side step is two 0.2 s tweens of the carriers' local x (the joined couple's own
    // placement takes over the carriers once the steps run, so the tweens are read here).
    EXPECT_EQ(s.world().tweens().isTweening(*s.woman), c.sideBySide);
    EXPECT_EQ(s.world().tweens().isTweening(*s.man), c.sideBySide);
    if (c.sideBySide) {
      s.world().tweens().update(0.2f);
      EXPECT_NEAR(s.woman->localPosition().x, 0.35f, 1e-5f);
      EXPECT_NEAR(s.man->localPosition().x, -0.35f, 1e-5f);
    }
  }
}

// The pose a pool leaves a joined pair in at 6 must survive the frames that follow: the
// controllers switch state by "TLR", so sides that still say how the pair joined would turn both
// back within the frame. The pair joins for real here (a drag that brings the man inside the
// joining distance), walking, with its animators running as after the first press.
TEST(ManColiderTest, ThePoolsSideBySidePoseHoldsOverTheFramesAfter) {
  struct Case {
    const char* what;
    float heartAtJoining;
    float drag;  // the joining step's pointer movement: its sign is the side the man came from
    int manTlrJoined, womanTlrJoined;
  } const cases[] = {
      {"friends joined from the right", 5.0f, -0.5f, 2, 1},
      {"friends joined from the left", 5.0f, 0.5f, 1, 2},
      {"lovers, fallen to 7 while joined", 8.0f, 0.5f, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ContactsScene s;
    s.manAm->setSpeed(1.0f);
    s.womanAm->setSpeed(1.0f);
    s.pc->love = c.heartAtJoining;
    s.pc->steering = true;
    const float from = c.drag < 0.0f ? 0.45f : -0.45f;  // just outside the joining distance
    s.man->setLocalPosition({from, 0.0f, 0.0f});
    s.woman->setLocalPosition({-from, 0.0f, 0.0f});
    s.world().input().queueAxis(c.drag);
    s.step();
    ASSERT_TRUE(s.pc->joinPlaced);
    ASSERT_EQ(s.manAm->getInteger("TLR"), c.manTlrJoined);
    ASSERT_EQ(s.womanAm->getInteger("TLR"), c.womanTlrJoined);
    s.pc->steering = false;  // the finger lifts; they walk on joined
    s.steps(5);

    s.pc->love = 7.0f;
    s.touchMan(*s.add("Pool", "Water"));
    ASSERT_FLOAT_EQ(s.pc->love, 6.0f);
    // 0.6 s in the pool: past the 0.2 s side step, short of the next loss at 0.8 s.
    for (int frame = 1; frame <= 30; ++frame) {
      s.step();
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      ASSERT_EQ(s.manAm->currentState(), "manZuo");
      ASSERT_EQ(s.womanAm->currentState(), "NvYou");
      ASSERT_EQ(s.manAm->getInteger("TLR"), 1) << "the man is on the left";
      ASSERT_EQ(s.womanAm->getInteger("TLR"), 2) << "the woman is on the right";
    }
    EXPECT_FLOAT_EQ(s.pc->love, 6.0f);
    EXPECT_NEAR(s.man->localPosition().x, -0.35f, 1e-5f);
    EXPECT_NEAR(s.woman->localPosition().x, 0.35f, 1e-5f);
    EXPECT_TRUE(s.pc->joinPlaced) << "still joined";
  }
}

TEST(ManColiderTest, AReusedEffectKeepsOneTimerAndGoesBackAgainAfterThreeSeconds) {
  ContactsScene s;
  s.pc->love = 20.0f;
  Node* pool = s.add("Pool", "Water");
  s.touchMan(*pool);
  Node* debuff = s.effectOver(*s.man, "HitDebuff");
  ASSERT_NE(debuff, nullptr);
  s.manColider->onContactEnd(*pool);
  s.steps(151);  // 3.02 s: back in the pool
  EXPECT_EQ(debuff->parent(), s.pool->node());

  s.touchMan(*pool);
  EXPECT_EQ(s.effectOver(*s.man, "HitDebuff"), debuff) << "the pool hands the same effect out again";
  std::vector<TimerToPool*> timers;
  debuff->getComponentsInChildren<TimerToPool>(timers, true);
  EXPECT_EQ(timers.size(), 1u);
  s.manColider->onContactEnd(*pool);
  s.steps(140);
  EXPECT_EQ(debuff->parent(), s.man) << "a fresh 3 s from the new activation";
  s.steps(11);
  EXPECT_EQ(debuff->parent(), s.pool->node());
}

TEST(ManColiderTest, EndGateStopsTheCoupleAndStartsTheEndingOfTheStage) {
  struct Case {
    float heart;
    const char* scene;     // shown end scene
    const char* headline;  // the end page's text
    const char* outfit;    // the man's outfit once the gate is reached
  };
  const Case cases[] = {
      {8.0f, "Scence2", "Sweet Love", "Wedding_Suit"}, {3.0f, "Scence1", "See You Again", "sailor_suit_man"},
      {3.6f, "Scence3", "Party Time", "Shift_jersey"},  // the dance keeps what they wear
      {7.4f, "Scence3", "Party Time", "Shift_jersey"}, {-1.0f, "Scence1", "See You Again", "sailor_suit_man"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heart);
    ContactsScene s;
    s.pc->love = c.heart;
    s.pc->showFriendsOutfits();
    s.pc->walkSpeed = 4.5f;
    s.pc->steering = true;
    Node* page = s.scene().findWithTag("UIM")->find("Game Interface");
    ASSERT_FALSE(page->activeSelf());
    s.touchMan(*s.endArea);
    EXPECT_EQ(s.pc->walkSpeed, 0.0f);
    EXPECT_FALSE(s.pc->steering);
    EXPECT_FALSE(s.pc->canSteer);
    EXPECT_EQ(s.manOutfit(), c.outfit);
    for (const char* name : {"Scence1", "Scence2", "Scence3"})
      EXPECT_EQ(s.endArea->find(name)->activeSelf(), std::string(name) == c.scene) << name;
    EXPECT_EQ(s.headline->text, c.headline);
    EXPECT_EQ(s.haptics("pop") + s.haptics("peek"), 0u);
    EXPECT_TRUE(s.world().tweens().isTweening(*s.track->find("End/Door/Men1/pCylinder18")));

    s.steps(345);  // 6.9 s
    EXPECT_FALSE(page->activeSelf());
    s.steps(10);
    EXPECT_TRUE(page->activeSelf()) << "the end page 7 s after the gate";
  }
}

TEST(ManColiderTest, JumpPointBringsTheCoupleDownSlowerThenLandsThem) {
  for (float startY : {2.0f, 0.0f}) {
    SCOPED_TRACE(startY);
    ContactsScene s;
    s.root->setLocalPosition({0.0f, startY, 0.0f});
    s.touchMan(*s.add("JumpPos", "Jump"));
    EXPECT_FALSE(s.pc->canSteer);
    EXPECT_EQ(s.pc->walkSpeed, 3.0f);
    EXPECT_TRUE(s.manAm->getBool("Landing"));
    EXPECT_TRUE(s.womanAm->getBool("Landing"));
    s.steps(25);  // halfway, linear
    EXPECT_NEAR(s.root->localPosition().y, startY / 2.0f, 0.05f);
    EXPECT_FALSE(s.pc->canSteer);
    s.steps(26);
    EXPECT_NEAR(s.root->localPosition().y, 0.0f, 1e-5f);
    EXPECT_TRUE(s.pc->canSteer);
    EXPECT_FALSE(s.manAm->getBool("Landing"));
    EXPECT_FALSE(s.womanAm->getBool("Landing"));
    EXPECT_EQ(s.pc->walkSpeed, 4.5f);
  }
}

// A button group: the button, its yellow zone, a hidden flights node with a member 5 flight (three
// blocks), and a "PoolDown" pool whose volume is a tagged "Pool".
struct ButtonGroup {
  Node* group;
  Node* button;
  Node* zone;
  Node* flights;
  Node* poolVolume;
  BoxCollider* poolBox;
};

ButtonGroup addButtonGroup(ContactsScene& s, bool withFlight) {
  ButtonGroup g{};
  g.group = s.track->addChild("ButtonGroup");
  g.button = g.group->addChild("Button");
  g.button->tag = "Button";
  g.zone = g.group->addChild("BasicZoneYellow");
  g.group->addChild("End")->addChild("BigEnd");
  g.flights = g.group->addChild("Flights");
  g.flights->setActive(false);
  if (withFlight) {
    g.flights->addComponent<FloorButton5>();
    for (const char* b : {"Cube1", "Cube2", "Cube3"}) {
      Node* block = g.flights->addChild(b);
      block->setLocalPosition({0.0f, -3.18f, 0.0f});
      block->setActive(false);
    }
  }
  Node* poolDown = s.track->addChild("DrainedPool");
  poolDown->tag = "PoolDown";
  g.poolVolume = poolDown->addChild("Cube.003");
  g.poolVolume->tag = "Pool";
  g.poolBox = g.poolVolume->addComponent<BoxCollider>();
  return g;
}

TEST(ManColiderTest, FloorButtonRaisesTheFlightsHidesTheZoneAndSwitchesThePoolOff) {
  for (bool withFlight : {true, false}) {
    SCOPED_TRACE(withFlight ? "with a flight" : "flights without stair behaviours");
    ContactsScene s;
    ButtonGroup g = addButtonGroup(s, withFlight);
    s.touchMan(*g.button);
    EXPECT_EQ(s.haptics("pop"), 1u);
    EXPECT_TRUE(g.flights->activeSelf());
    EXPECT_FALSE(g.zone->activeSelf());
    EXPECT_FALSE(g.poolBox->enabled());
    EXPECT_EQ(g.poolVolume->tag, "Untagged");
    if (withFlight) {
      EXPECT_TRUE(g.flights->find("Cube1")->activeSelf()) << "the flight started";
    }
    s.steps(25);  // 0.5 s
    EXPECT_NEAR(g.button->localPosition().y, -0.18f, 1e-5f);
  }
}

TEST(ManColiderTest, FloorButtonWithoutADrainedPoolSkipsThePoolStep) {
  ContactsScene s;
  ButtonGroup g = addButtonGroup(s, true);
  g.poolVolume->parent()->tag = "Untagged";
  s.touchMan(*g.button);
  EXPECT_TRUE(g.poolBox->enabled());
  EXPECT_EQ(g.poolVolume->tag, "Pool");
  EXPECT_FALSE(g.zone->activeSelf());
}

TEST(ManColiderTest, ADrainedPoolSwitchedOffUnderTheManEndsHisDrain) {
  ContactsScene s;
  s.man->addComponent<Body>();
  s.man->addComponent<CapsuleCollider>()->isTrigger = true;
  ButtonGroup g = addButtonGroup(s, false);
  g.poolVolume->setPosition(s.man->position());
  g.poolBox->setSize(Vec3(2.0f));
  s.pc->love = 5.0f;
  s.step();  // the physics pass finds him in the water
  ASSERT_TRUE(s.manColider->inPool());
  EXPECT_FLOAT_EQ(s.pc->love, 4.0f);

  s.touchMan(*g.button);
  EXPECT_FALSE(s.manColider->inPool()) << "switching the volume off ended his contact";
  s.steps(100);
  EXPECT_FLOAT_EQ(s.pc->love, 4.0f);
}

TEST(ManColiderTest, PitSinksTheCoupleAndShowsTheRetryPageAfterOnePointFiveSeconds) {
  ContactsScene s;
  s.pc->walkSpeed = 4.5f;
  s.pc->steering = true;
  Node* page = s.scene().findWithTag("UIM")->find("Game Interface");
  s.touchMan(*s.add("Dead", "Pit"));
  EXPECT_EQ(s.haptics("peek"), 1u);
  EXPECT_EQ(s.haptics("pop"), 0u);
  EXPECT_EQ(s.pc->walkSpeed, 0.0f);
  EXPECT_FALSE(s.pc->canSteer);
  EXPECT_TRUE(s.pc->steering) << "steering is left as it was";
  EXPECT_EQ(s.manAm->currentState(), "ManLanding");
  EXPECT_EQ(s.womanAm->currentState(), "WomanLanding");
  s.steps(70);  // 1.4 s
  EXPECT_FALSE(page->activeSelf());
  s.steps(10);
  EXPECT_TRUE(page->activeSelf()) << "the retry page 1.5 s after the fall";
  s.steps(40);  // past the 2 s sink
  EXPECT_NEAR(s.man->localPosition().y, -3.0f, 1e-5f);
  EXPECT_NEAR(s.woman->localPosition().y, -3.0f, 1e-5f);
}

TEST(ManColiderTest, LooksUpTheCoupleTrackAndOverlayBeforeTheFirstFrame) {
  ContactsScene s;
  EXPECT_EQ(s.manColider->controller(), s.pc);
  EXPECT_EQ(s.manColider->track.get(), s.ct);
  EXPECT_NE(s.manColider->overlay(), nullptr);
  EXPECT_TRUE(s.world().services().haptics.initialised());
  EXPECT_FALSE(s.manColider->inPool());
}

}  // namespace
}  // namespace sbs::test

namespace sbs::test {
namespace {

std::string joined(const Problems& problems) {
  std::string all;
  for (const Problem& p : problems) all += p.message + "\n";
  return all;
}

TEST(ContactContractTest, NamesWhatTheButtonAndDrainedPoolReactionsWouldMiss) {
  ContactsScene s;
  Node* group = s.track->addChild("BareGroup");
  group->addChild("Button")->tag = "Button";
  s.track->addChild("DrainedPool")->tag = "PoolDown";

  Problems man;
  checkManColiderContract(s.scene(), *s.man, man);
  const std::string manText = joined(man);
  EXPECT_NE(manText.find("ManColider looks for a child \"Flights\" of \"Track/BareGroup\""),
            std::string::npos)
      << manText;
  EXPECT_NE(manText.find("\"BasicZoneYellow\""), std::string::npos) << manText;
  EXPECT_NE(manText.find("\"Cube.003\""), std::string::npos) << manText;

  Problems woman;
  checkWomanColiderContract(s.scene(), *s.woman, woman);
  const std::string womanText = joined(woman);
  EXPECT_NE(womanText.find("WomanColider looks for a child \"Flights\""), std::string::npos) << womanText;
  EXPECT_EQ(womanText.find("BasicZoneYellow"), std::string::npos) << "her press leaves the zone alone";

  // A character's node without the couple's controller above it.
  Problems stray;
  checkManColiderContract(s.scene(), *s.track, stray);
  EXPECT_NE(joined(stray).find("looks for a PlayerControl on \"Track\""), std::string::npos) << joined(stray);
}

}  // namespace
}  // namespace sbs::test
