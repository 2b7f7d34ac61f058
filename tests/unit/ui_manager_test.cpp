// The in-game overlay: what creation and the first frame leave on screen, the love gauge drawn from
// the couple's meter (every row boundary of its table, and the values it ignores), the level and
// diamond labels, the touch hint, and an overlay that keeps working with pieces of its tree missing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_components.h"
#include "support/test_support.h"
#include "ui/ui_manager.h"

namespace sbs::test {
namespace {

// The couple fixture: the couple, its camera, the overlay tree, the end area and the track.
class UIManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    Problems problems;
    scene_ = tw_.world->resources().loadSceneFile(SBS_FIXTURES_DIR "/couple.json", problems);
    ASSERT_NE(scene_, nullptr) << (problems.empty() ? "" : formatProblem(problems.front()));
  }

  // Hands the scene to the world (creation) and runs the first frame (the first-frame steps).
  void start() {
    tw_.world->setScene(std::move(scene_));
    tw_.frames(1);
    ui_ = tw_.world->scene()->findWithTag("UIM")->getComponent<UIManager>();
    pc_ = tw_.world->scene()->findWithTag("Player")->getComponent<PlayerControl>();
    ASSERT_NE(ui_, nullptr);
    ASSERT_NE(pc_, nullptr);
  }

  Scene& scene() { return scene_ ? *scene_ : *tw_.world->scene(); }
  Node& ui(const std::string& path) {
    Node* n = scene().find("Canvas/" + path);
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  Image& image(const std::string& name) { return *ui("Slider/Love_Fill/" + name).getComponent<Image>(); }
  Text& text(const std::string& path) { return *ui(path).getComponent<Text>(); }
  bool glowShown() { return ui("Slider/Love_Fill/CardglowType").activeSelf(); }

  void showHeart(float heart) {
    pc_->love = heart;
    ui_->redrawLoveGauge();
  }

  TestWorld tw_;
  std::unique_ptr<Scene> scene_;
  UIManager* ui_ = nullptr;
  PlayerControl* pc_ = nullptr;
};

TEST_F(UIManagerTest, CreationHidesTheEndPageAndTheFirstFrameEmptiesTheGaugeAndShowsTheDiamonds) {
  // Paint the overlay as an artist might leave it in the editor.
  for (const char* name : {"RightLove", "LeftLove", "RightLine", "LeftLine"}) image(name).fillAmount = 0.5f;
  ui("Slider/Love_Fill/CardglowType").setActive(true);
  text("GemaWate/ZuanShi/NumText").text = "99";
  ASSERT_TRUE(ui("Game Interface").activeSelf());

  tw_.world->setScene(std::move(scene_));
  // Created, not yet started: only the end page has changed.
  EXPECT_FALSE(ui("Game Interface").activeSelf());
  EXPECT_FLOAT_EQ(image("RightLove").fillAmount, 0.5f);
  EXPECT_EQ(text("GemaWate/ZuanShi/NumText").text, "99");

  tw_.frames(1);
  for (const char* name : {"RightLove", "LeftLove", "RightLine", "LeftLine"})
    EXPECT_EQ(image(name).fillAmount, 0.0f) << name;
  EXPECT_FALSE(glowShown());
  EXPECT_EQ(text("GemaWate/ZuanShi/NumText").text, "0");
  EXPECT_FALSE(ui("Game Interface").activeSelf());
  EXPECT_TRUE(ui("GemaWate/TAPTOPLAY").activeSelf());
}

TEST_F(UIManagerTest, InitRedrawsTheDiamondCountAndHidesAnOpenEndPage) {
  start();
  showHeart(12.5f);
  ui("Game Interface").setActive(true);
  PlayerInfo::of(*tw_.world).PlayerCoin = 37;
  ui_->Init();
  EXPECT_FALSE(ui("Game Interface").activeSelf());
  EXPECT_EQ(image("RightLove").fillAmount, 0.0f);
  EXPECT_EQ(image("LeftLine").fillAmount, 0.0f);
  EXPECT_FALSE(glowShown());
  EXPECT_EQ(text("GemaWate/ZuanShi/NumText").text, "37");
}

struct GaugeCase {
  float heart;
  bool unchanged;  // the gauge keeps what it showed before
  float love;      // both love images
  float line;      // both line images
  bool glow;
};

// Before each case the gauge shows a meter of 5: lines at 0.5, hearts empty, no glow.
constexpr float kBeforeHeart = 5.0f;
constexpr GaugeCase kBefore{kBeforeHeart, false, 0.0f, 0.5f, false};

TEST_F(UIManagerTest, GaugeFollowsTheMeterInWholeStepsAndIgnoresValuesWithoutARow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const GaugeCase cases[] = {
      {12.01f, false, 1.0f, 1.0f, true},  // only the top row is strict
      {12.0f, false, 0.5f, 1.0f, false}, {inf, false, 1.0f, 1.0f, true},
      {11.0f, false, 0.5f, 1.0f, false}, {10.99f, false, 0.0f, 1.0f, false},
      {10.0f, false, 0.0f, 1.0f, false}, {9.99f, false, 0.0f, 0.9f, false},
      {8.0f, false, 0.0f, 0.8f, false},  {7.99f, false, 0.0f, 0.7f, false},
      {2.0f, false, 0.0f, 0.2f, false},  {1.2f, false, 0.0f, 0.1f, false},
      {1.0f, false, 0.0f, 0.1f, false},  {0.999f, true, 0, 0, false},
      {0.6f, true, 0, 0, false},         {-1.0f, true, 0, 0, false},
      {-inf, true, 0, 0, false},         {nan, true, 0, 0, false},
      {0.0f, false, 0.0f, 0.0f, false},  {-0.0f, false, 0.0f, 0.0f, false},
  };
  start();
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE("Heart = " + std::to_string(c.heart));
    showHeart(kBeforeHeart);
    showHeart(c.heart);
    const GaugeCase& want = c.unchanged ? kBefore : c;
    EXPECT_EQ(image("RightLove").fillAmount, want.love);
    EXPECT_EQ(image("LeftLove").fillAmount, want.love);
    EXPECT_EQ(image("RightLine").fillAmount, want.line);
    EXPECT_EQ(image("LeftLine").fillAmount, want.line);
    EXPECT_EQ(glowShown(), want.glow);
  }
}

TEST_F(UIManagerTest, AFirstSmallGiftLeavesTheEmptyGaugeAndASecondShowsOneTenth) {
  start();
  showHeart(0.6f);
  EXPECT_EQ(image("RightLine").fillAmount, 0.0f);
  showHeart(0.6f + 0.6f);
  EXPECT_FLOAT_EQ(image("RightLine").fillAmount, 0.1f);
  EXPECT_FLOAT_EQ(image("LeftLine").fillAmount, 0.1f);
}

TEST_F(UIManagerTest, TheGlowGoesOutWhenTheMeterFallsBackToTwelve) {
  start();
  showHeart(13.0f);
  ASSERT_TRUE(glowShown());
  showHeart(12.0f);
  EXPECT_FALSE(glowShown());
  EXPECT_EQ(image("RightLove").fillAmount, 0.5f);
}

TEST_F(UIManagerTest, LevelLabelReadsLevelAndTheNumber) {
  start();
  for (int level : {1, 7, 12, 105}) {
    PlayerInfo::of(*tw_.world).PlayerLv = level;
    ui_->UpdateLevelText();
    EXPECT_EQ(text("GemaWate/Level/LevelText").text, "Level " + std::to_string(level));
  }
  // The end page's own level label is a different node.
  EXPECT_EQ(text("Game Interface/LevelText").text, "Level 1");
}

TEST_F(UIManagerTest, DiamondCounterShowsTheCountInDigitsOnly) {
  start();
  for (int coins : {0, 9, 10, 1234}) {
    PlayerInfo::of(*tw_.world).PlayerCoin = coins;
    ui_->updateDiamondCounter();
    EXPECT_EQ(text("GemaWate/ZuanShi/NumText").text, std::to_string(coins));
  }
}

TEST_F(UIManagerTest, HideTeachingHidesTheHintOnceAndASecondPressChangesNothing) {
  start();
  ASSERT_TRUE(ui("GemaWate/TAPTOPLAY").activeSelf());
  ui_->hideTapToPlay();
  EXPECT_FALSE(ui("GemaWate/TAPTOPLAY").activeSelf());
  ui_->hideTapToPlay();
  EXPECT_FALSE(ui("GemaWate/TAPTOPLAY").activeSelf());
  // Only the hint goes: the rest of the in-game group stays.
  EXPECT_TRUE(ui("GemaWate").activeInHierarchy());
  EXPECT_TRUE(ui("GemaWate/ZuanShi/NumText").activeInHierarchy());
  // Nothing brings it back: not a reset of the overlay.
  ui_->Init();
  EXPECT_FALSE(ui("GemaWate/TAPTOPLAY").activeSelf());
}

// Pieces of the overlay's tree taken away: the overlay draws what is left and never crashes.
TEST(UIManagerMissingPieces, DrawsWhatIsThereAndSkipsTheRest) {
  registerEngineTypes();
  registerGameTypes();
  TestWorld tw;
  auto scene = std::make_unique<Scene>("partial");
  Node* couple = scene->addRoot("Couple");
  couple->tag = "Player";
  auto* pc = couple->addComponent<PlayerControl>();
  Node* canvas = scene->addRoot("Canvas");
  canvas->tag = "UIM";
  auto* ui = canvas->addComponent<UIManager>();
  Node* fill = canvas->addChild("Slider")->addChild("Love_Fill");
  auto* rightLine = fill->addChild("RightLine")->addComponent<Image>();
  fill->addChild("LeftLine");  // no Image
  tw.world->setScene(std::move(scene));
  tw.frames(2);

  EXPECT_EQ(rightLine->fillAmount, 0.0f);
  pc->love = 4.5f;
  ui->redrawLoveGauge();
  EXPECT_FLOAT_EQ(rightLine->fillAmount, 0.4f);
  ui->updateDiamondCounter();
  ui->UpdateLevelText();
  ui->hideTapToPlay();
  ui->Init();
  EXPECT_EQ(rightLine->fillAmount, 0.0f);
}

TEST(UIManagerMissingPieces, WithoutACoupleTheGaugeStaysAsItIs) {
  registerEngineTypes();
  registerGameTypes();
  TestWorld tw;
  auto scene = std::make_unique<Scene>("alone");
  Node* canvas = scene->addRoot("Canvas");
  auto* ui = canvas->addComponent<UIManager>();
  auto* right =
      canvas->addChild("Slider")->addChild("Love_Fill")->addChild("RightLove")->addComponent<Image>();
  tw.world->setScene(std::move(scene));
  tw.frames(1);
  right->fillAmount = 0.5f;
  ui->redrawLoveGauge();
  EXPECT_EQ(right->fillAmount, 0.5f);
}

}  // namespace
}  // namespace sbs::test
