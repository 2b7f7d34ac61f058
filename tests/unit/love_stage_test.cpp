/*
 * Checks how the couple's love value turns into what the player sees: a stage, one pair of
 * outfits, the gauge and the walk. The tests write the value straight into the player control,
 * call the operation under test, and read the result back from the scene's nodes, gauge and
 * animators. Outfit checks go through one helper that lists the active outfit nodes, so a node
 * wrongly left on fails them too. Scenes are built inside the tests, one per row in the tables, so
 * no row inherits another's state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "couple/love_meter.h"
#include "couple_scene.h"

namespace sbs {
namespace {

using test::CoupleScene;

class LoveStageTest : public ::testing::Test {
 protected:
};

// The eight outfit nodes, by their paths under the couple's root.
const char* const kOutfits[] = {
    "Man/Man/Genesis8Male/TshiftMan",       "Woman/Women/Genesis8Female/TshiftWomen",
    "Man/Man/Genesis8Male/Wedding_Suit",    "Woman/Women/Genesis8Female/Wedding_dress",
    "Man/Man/Genesis8Male/Shift_jersey",    "Woman/Women/Genesis8Female/ShiftDress",
    "Man/Man/Genesis8Male/sailor_suit_man", "Woman/Women/Genesis8Female/sailor_suit",
};
// Each pair lists the man's node, then the woman's, in the order of kOutfits. activeOutfits()
// walks kOutfits in that same order, so its result can be compared with these lists directly.
const std::vector<std::string> kLovers = {kOutfits[0], kOutfits[1]};
const std::vector<std::string> kWedding = {kOutfits[2], kOutfits[3]};
const std::vector<std::string> kFriends = {kOutfits[4], kOutfits[5]};
const std::vector<std::string> kStrangers = {kOutfits[6], kOutfits[7]};

std::vector<std::string> activeOutfits(CoupleScene& s) {
  std::vector<std::string> on;
  for (const char* path : kOutfits)
    if (s.outfit(path)->activeSelf()) on.push_back(path);
  return on;
}

// Adds step by step instead of multiplying, since each float addition rounds and the total can
// differ from amount * n in its last bits, enough to land on the other side of a stage boundary.
float addedTimes(float amount, int n) {
  float heart = 0.0f;
  for (int i = 0; i < n; ++i) heart += amount;
  return heart;
}

TEST_F(LoveStageTest, TheStageRuleWorksOnTheSinglePrecisionMeter) {
  ASSERT_EQ(addedTimes(0.6f, 5), 3.0f) << "five gifts make exactly 3 in single precision";
  // The boundaries are uneven: exactly 3 is still Strangers, while exactly 8 is already Lovers.
  // nextafter gives the neighbouring float, so the rows beside 3 and 8 catch a boundary moved by
  // the smallest step. Thirteen gifts come to about 7.8 and fourteen to about 8.4.
  struct Case {
    const char* what;
    float heart;
    LoveStage stage;
    const std::vector<std::string>& outfits;
  } const cases[] = {
      {"nothing yet", 0.0f, LoveStage::Strangers, kStrangers},
      {"drained below zero", -1.0f, LoveStage::Strangers, kStrangers},
      {"0.6 five times", addedTimes(0.6f, 5), LoveStage::Strangers, kStrangers},
      {"0.6 six times", addedTimes(0.6f, 6), LoveStage::Friends, kFriends},
      {"just above 3", std::nextafter(3.0f, 4.0f), LoveStage::Friends, kFriends},
      {"0.6 thirteen times", addedTimes(0.6f, 13), LoveStage::Friends, kFriends},
      {"just below 8", std::nextafter(8.0f, 0.0f), LoveStage::Friends, kFriends},
      {"exactly 8", 8.0f, LoveStage::Lovers, kLovers},
      {"0.6 fourteen times", addedTimes(0.6f, 14), LoveStage::Lovers, kLovers},
      {"far above 8", 20.0f, LoveStage::Lovers, kLovers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(loveStageName(loveStageOf(c.heart)), loveStageName(c.stage));
    CoupleScene s;
    s.pc->showWeddingOutfits();  // whatever was shown before
    s.pc->love = c.heart;
    ShowOutfitsByStage(*s.pc);
    EXPECT_EQ(activeOutfits(s), c.outfits);
  }
}

TEST_F(LoveStageTest, EachOutfitOperationLeavesExactlyItsTwoNodesActive) {
  struct Case {
    const char* what;
    void (PlayerControl::*show)();
    const std::vector<std::string>& outfits;
  } const cases[] = {
      {"strangers'", &PlayerControl::showStrangersOutfits, kStrangers},
      {"friends'", &PlayerControl::showFriendsOutfits, kFriends},
      {"lovers'", &PlayerControl::showLoversOutfits, kLovers},
      {"wedding", &PlayerControl::showWeddingOutfits, kWedding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    // With all eight nodes on at the start, the call has to switch six off, not merely switch its
    // own two on.
    for (const char* path : kOutfits) s.outfit(path)->setActive(true);
    (s.pc->*c.show)();
    EXPECT_EQ(activeOutfits(s), c.outfits);
    // Tries the set after each of the four, itself included, and calls it twice, so the result may
    // depend neither on what was shown before nor on how often it is called.
    for (const Case& before : cases) {
      (s.pc->*before.show)();
      (s.pc->*c.show)();
      (s.pc->*c.show)();
      EXPECT_EQ(activeOutfits(s), c.outfits) << "after the " << before.what << " set";
    }
  }
}

// The outfits are already on at the second call, which must still log; skipping the announcement
// when nothing changes would leave one event and fail here.
TEST_F(LoveStageTest, TheWeddingOutfitsAreAnnouncedOnEveryCall) {
  CoupleScene s;
  s.pc->showWeddingOutfits();
  s.pc->showWeddingOutfits();
  const auto logs = s.tw.sink.of("log");
  ASSERT_EQ(logs.size(), 2u);
  for (const auto& line : logs) EXPECT_EQ(line["text"], "显示婚纱");
}

TEST_F(LoveStageTest, TheRefreshRedrawsTheGaugeShowsTheStageAndTellsTheAnimators) {
  CoupleScene s;
  s.step();
  s.pc->love = 4.0f;
  LoveMeter(*s.pc).refresh();
  EXPECT_FLOAT_EQ(s.loveLine->fillAmount, 0.4f);
  EXPECT_EQ(activeOutfits(s), kFriends);
  EXPECT_EQ(s.manAm->getFloat("Heart"), 4.0f);
  EXPECT_EQ(s.womanAm->getFloat("Heart"), 4.0f);

  // A change that crosses no stage boundary still redoes all three.
  s.loveLine->fillAmount = 0.9f;
  // With the gauge, both animators and the outfits now at odds with the meter, the checks below
  // pass only if refresh() writes all of them again.
  s.manAm->setFloat("Heart", 0.0f);
  s.womanAm->setFloat("Heart", 0.0f);
  s.pc->showWeddingOutfits();
  s.pc->love = 5.5f;
  LoveMeter(*s.pc).refresh();
  EXPECT_FLOAT_EQ(s.loveLine->fillAmount, 0.5f);
  EXPECT_EQ(activeOutfits(s), kFriends);
  EXPECT_EQ(s.manAm->getFloat("Heart"), 5.5f);
  EXPECT_EQ(s.womanAm->getFloat("Heart"), 5.5f);
}

TEST_F(LoveStageTest, TheWalkFollowsTheMeterOnceTheCoupleMoves) {
  // The controllers' own transitions: the sad walk gives way to the normal walk above 3, and back.
  struct Case {
    const char* what;
    float heart;
    const char* walk;
  } const cases[] = {
      {"strangers", 3.0f, "SadWalk"},
      {"friends", std::nextafter(3.0f, 4.0f), "NormalWalk"},
      {"lovers", 9.0f, "NormalWalk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoupleScene s;
    s.press();
    s.pc->love = c.heart;
    s.pc->setAnimatorsLove();
    s.steps(2);
    EXPECT_EQ(s.manAm->currentState(), c.walk);
    EXPECT_EQ(s.womanAm->currentState(), c.walk);
    // And back: the meter drained to strangers.
    s.pc->love = 1.0f;
    // In the strangers row the walk is SadWalk already, so this round checks that it stays; in the
    // other two it has to change back from NormalWalk.
    s.pc->setAnimatorsLove();
    s.steps(2);
    EXPECT_EQ(s.manAm->currentState(), "SadWalk");
    EXPECT_EQ(s.womanAm->currentState(), "SadWalk");
  }
}

}  // namespace
}  // namespace sbs
