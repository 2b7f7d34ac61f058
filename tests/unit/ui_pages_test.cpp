// The page over the scene at the end of an attempt: its two faces (which nodes show, texts,
// tints, and the order of the steps where a behaviour on the page can see it), the delays of the
// end and retry pages, Continue (one level change a second later: level raised and stored, the
// diamond count logged, the next of the five level scenes requested) and Retry (the same level
// again in place), the click handlers installed once, and a manager whose page is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "support/test_support.h"
#include "track/create_terrain.h"
#include "ui/ui_manager.h"

namespace sbs::test {

// Calls `onEnabled` whenever its node becomes active: lets a test look at the page half-way
// through showing it.
class PageProbe : public Behaviour {
  SBS_COMPONENT(PageProbe)
 public:
  std::function<void()> onEnabled;
  void onEnable() override {
    if (onEnabled) onEnabled();
  }
};

const TypeInfo& PageProbe::staticType() {
  static const TypeInfo type = TypeBuilder<PageProbe>("PageProbe").build();
  return type;
}

namespace {

constexpr float kDt = 0.05f;
const Color kEndTint{1.0f, 0.48f, 1.0f, 0.5f};
const Color kRetryTint{0.65f, 0.7f, 0.71f, 0.5f};

int framesFor(double seconds) { return static_cast<int>(seconds / kDt + 0.5); }

// The couple fixture (couple, overlay with its page, end area, track), started with one frame.
// Scene loads the level advance requests are recorded instead of carried out, so the test can
// still look at the scene that asked.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerEngineTypes();
    registerGameTypes();
    Problems problems;
    scene_ = tw_.world->resources().loadSceneFile(SBS_FIXTURES_DIR "/couple.json", problems);
    ASSERT_NE(scene_, nullptr) << (problems.empty() ? "" : formatProblem(problems.front()));
  }

  // The couple loads the level from the store at creation, so a level is set there.
  void start(int level = 1) {
    tw_.world->services().store().set("Level", level);
    tw_.world->setScene(std::move(scene_));
    tw_.world->sceneLoader = [this](const std::string& name) {
      requested_.push_back(name);
      return std::unique_ptr<Scene>();
    };
    frames(1);
    ui_ = tw_.world->scene()->findWithTag("UIM")->getComponent<UIManager>();
    pc_ = tw_.world->scene()->findWithTag("Player")->getComponent<PlayerControl>();
    ASSERT_NE(ui_, nullptr);
    ASSERT_NE(pc_, nullptr);
  }
  void frames(int n) { tw_.frames(n, kDt); }

  Scene& scene() { return scene_ ? *scene_ : *tw_.world->scene(); }
  Node& ui(const std::string& path) {
    Node* n = scene().find("Canvas/" + path);
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  Node& page() { return ui("Game Interface"); }
  Node& continueNode() { return ui("Game Interface/ZuanShi/Continue"); }
  Node& retryNode() { return ui("Game Interface/ZuanShi/Retry"); }
  Button& continueButton() { return *continueNode().getComponent<Button>(); }
  Button& retryButton() { return *retryNode().getComponent<Button>(); }
  std::string& headline() { return ui("Game Interface/Text").getComponent<Text>()->text; }
  std::string& pageLevel() { return ui("Game Interface/LevelText").getComponent<Text>()->text; }
  Color& tint() { return ui("Game Interface/Image").getComponent<Image>()->color; }

  // A tap as a finger gives it: down and up over the button, one frame each.
  void tap(Node& button) {
    const Vec2 at = tw_.world->ui().screenRect(button).center();
    tw_.world->input().queuePointerMove(at);
    tw_.world->input().queuePointerDown(at);
    frames(1);
    tw_.world->input().queuePointerUp();
    frames(1);
  }

  std::vector<std::string> logTexts() const {
    std::vector<std::string> out;
    for (const Json& l : tw_.sink.of("log")) out.push_back(l["text"].get<std::string>());
    return out;
  }
  int storedLevel() { return tw_.world->services().store().get("Level", -1); }

  TestWorld tw_;
  std::unique_ptr<Scene> scene_;
  UIManager* ui_ = nullptr;
  PlayerControl* pc_ = nullptr;
  std::vector<std::string> requested_;
};

TEST_F(PagesTest, EndPageShowsContinueTheLevelJustPlayedAndThePinkTintAndKeepsTheHeadline) {
  start(6);
  pageLevel() = "Level ?";
  ui_->SetEndText("Sweet Love");
  ui_->ShowEndPage();
  EXPECT_TRUE(page().activeSelf());
  EXPECT_TRUE(continueNode().activeInHierarchy());
  EXPECT_FALSE(retryNode().activeSelf());
  EXPECT_EQ(headline(), "Sweet Love");
  EXPECT_EQ(pageLevel(), "Level 6");
  EXPECT_EQ(tint(), kEndTint);
}

// The page's level label as the scene builds it reads "Level 1" at every level: the retry page
// writes the level being retried over it, as the end page writes the level just completed.
TEST_F(PagesTest, RetryPageShowsRetryTryAgainTheGreyTintAndTheCurrentLevel) {
  start(6);
  pageLevel() = "Level 1";
  ui_->SetEndText("Party Time");
  ui_->ShowRetryPage();
  EXPECT_TRUE(page().activeSelf());
  EXPECT_FALSE(continueNode().activeSelf());
  EXPECT_TRUE(retryNode().activeInHierarchy());
  EXPECT_EQ(headline(), "TRY AGAIN");
  EXPECT_EQ(pageLevel(), "Level 6");
  EXPECT_EQ(tint(), kRetryTint);
}

TEST_F(PagesTest, TheTwoFacesFollowEachOtherWithoutLeavingTheOthersButton) {
  start();
  ui_->ShowRetryPage();
  ui_->SetEndText("See You Again");
  ui_->ShowEndPage();
  EXPECT_TRUE(continueNode().activeSelf());
  EXPECT_FALSE(retryNode().activeSelf());
  EXPECT_EQ(headline(), "See You Again");
  EXPECT_EQ(tint(), kEndTint);
  ui_->ShowRetryPage();
  EXPECT_FALSE(continueNode().activeSelf());
  EXPECT_TRUE(retryNode().activeSelf());
  EXPECT_EQ(tint(), kRetryTint);
}

// What a behaviour on the page sees while it is being shown: each face writes its level label
// before the page opens; the end page turns Continue on before Retry off, and tints last; the retry
// page turns Continue off before Retry on, then writes the headline and the tint.
TEST_F(PagesTest, EachFaceTakesItsStepsInOrder) {
  struct Seen {
    std::string label, headline;
    bool continueShown = false, retryShown = false;
    Color tint{0.0f};
  };
  std::map<std::string, Seen> seen;  // what each probe saw when its node came on
  for (const char* who : {"page", "continue", "retry"}) {
    Node& n = std::string(who) == "page"       ? page()
              : std::string(who) == "continue" ? continueNode()
                                               : retryNode();
    n.addComponent<PageProbe>()->onEnabled = [&, name = std::string(who)] {
      seen[name] = {pageLevel(), headline(), continueNode().activeSelf(), retryNode().activeSelf(), tint()};
    };
  }
  start(3);
  const Color sceneTint = tint();
  ui_->SetEndText("Sweet Love");

  continueNode().setActive(false);
  retryNode().setActive(true);
  seen.clear();
  ui_->ShowEndPage();
  ASSERT_EQ(seen.count("page"), 1u);
  EXPECT_EQ(seen["page"].label, "Level 3");
  EXPECT_FALSE(seen["page"].continueShown);
  EXPECT_EQ(seen["page"].tint, sceneTint);
  ASSERT_EQ(seen.count("continue"), 1u);
  EXPECT_TRUE(seen["continue"].retryShown) << "Retry goes off after Continue comes on";
  EXPECT_EQ(seen["continue"].tint, sceneTint) << "the tint comes last";

  ui_->HideEndPage();
  retryNode().setActive(false);
  continueNode().setActive(true);
  tint() = sceneTint;
  pageLevel() = "Level 1";
  seen.clear();
  ui_->ShowRetryPage();
  ASSERT_EQ(seen.count("page"), 1u);
  EXPECT_EQ(seen["page"].label, "Level 3");
  EXPECT_TRUE(seen["page"].continueShown) << "the page opens before Continue goes off";
  EXPECT_EQ(seen["page"].headline, "Sweet Love");
  ASSERT_EQ(seen.count("retry"), 1u);
  EXPECT_FALSE(seen["retry"].continueShown) << "Continue goes off before Retry comes on";
  EXPECT_EQ(seen["retry"].headline, "Sweet Love") << "the headline comes after the buttons";
  EXPECT_EQ(seen["retry"].tint, sceneTint);
  EXPECT_EQ(headline(), "TRY AGAIN");
  EXPECT_EQ(tint(), kRetryTint);
}

TEST_F(PagesTest, EndPageOpensSevenSecondsAfterItIsScheduledAndRetryPageAfterOneAndAHalf) {
  struct Case {
    const char* name;
    void (UIManager::*schedule)();
    double delay;
    bool continueShown;
  };
  for (const Case& c : {Case{"end", &UIManager::showEndPageLater, 7.0, true},
                        Case{"retry", &UIManager::showRetryPageLater, 1.5, false}}) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    Problems problems;
    tw.world->setScene(tw.world->resources().loadSceneFile(SBS_FIXTURES_DIR "/couple.json", problems));
    tw.frames(1, kDt);
    Node* uim = tw.world->scene()->findWithTag("UIM");
    UIManager* ui = uim->getComponent<UIManager>();
    Node* pageNode = uim->find("Game Interface");
    (ui->*c.schedule)();
    tw.frames(framesFor(c.delay) - 1, kDt);
    EXPECT_FALSE(pageNode->activeSelf()) << "one frame early";
    tw.frames(1, kDt);
    EXPECT_TRUE(pageNode->activeSelf());
    EXPECT_EQ(uim->find("Game Interface/ZuanShi/Continue")->activeSelf(), c.continueShown);
    EXPECT_TRUE(tw.sink.of("error").empty());
  }
}

TEST_F(PagesTest, ContinueWaitsASecondWithThePageUpThenAdvancesTheLevelOnce) {
  start(2);
  PlayerInfo::of(*tw_.world).PlayerCoin = 3;
  ui_->ShowEndPage();
  tap(continueNode());
  tap(continueNode());       // a second, quick tap
  continueButton().click();  // and one from code, which a disabled button ignores as well
  EXPECT_FALSE(continueButton().interactable);
  EXPECT_TRUE(continueNode().activeSelf()) << "disabled, still shown";
  EXPECT_TRUE(page().activeSelf());
  EXPECT_EQ(PlayerInfo::of(*tw_.world).PlayerLv, 2);
  EXPECT_TRUE(requested_.empty());

  frames(framesFor(1.0));
  EXPECT_EQ(PlayerInfo::of(*tw_.world).PlayerLv, 3);
  EXPECT_EQ(storedLevel(), 3);
  EXPECT_EQ(requested_, std::vector<std::string>{"level3"});
  EXPECT_FALSE(page().activeSelf());
  EXPECT_EQ(ui("GemaWate/Level/LevelText").getComponent<Text>()->text, "Level 3");
  EXPECT_EQ(ui("GemaWate/ZuanShi/NumText").getComponent<Text>()->text, "3");
  const auto logs = logTexts();
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "3"), 1) << "the diamond count, as the whole line";

  frames(framesFor(3.0));
  EXPECT_EQ(PlayerInfo::of(*tw_.world).PlayerLv, 3) << "one level change for all the taps";
  EXPECT_EQ(requested_.size(), 1u);
}

// Through its second of waiting Continue looks pressed: darker and a little smaller, once for all
// the taps, while the colour's alpha stays.
TEST_F(PagesTest, ContinueShowsItWasPressedWhileItWaits) {
  start(1);
  ui_->ShowEndPage();
  Image& image = *continueNode().getComponent<Image>();
  const Color idle = image.color;
  const Rect idleRect = tw_.world->ui().screenRect(continueNode());
  tap(continueNode());
  tap(continueNode());
  EXPECT_LT(image.color.x, idle.x * 0.8f);
  EXPECT_NEAR(image.color.x, idle.x * 0.7f, 1e-4f) << "darkened once";
  EXPECT_NEAR(image.color.y, idle.y * 0.7f, 1e-4f);
  EXPECT_EQ(image.color.w, idle.w);
  const Rect pressed = tw_.world->ui().screenRect(continueNode());
  EXPECT_NEAR(pressed.width, idleRect.width * 0.94f, 0.01f) << "sunk once";
  EXPECT_NEAR(pressed.center().y, idleRect.center().y, 0.01f);
}

TEST_F(PagesTest, ContinueRequestsTheNextOfTheFiveLevelScenes) {
  struct Case {
    int level;
    const char* scene;
  };
  for (const Case& c :
       {Case{1, "level2"}, Case{4, "level5"}, Case{5, "level1"}, Case{9, "level5"}, Case{10, "level1"}}) {
    SCOPED_TRACE(c.level);
    TestWorld tw;
    std::vector<std::string> requested;
    int storedAtRequest = -1;
    Problems problems;
    tw.world->services().store().set("Level", c.level);
    tw.world->setScene(tw.world->resources().loadSceneFile(SBS_FIXTURES_DIR "/couple.json", problems));
    World& world = *tw.world;
    world.sceneLoader = [&](const std::string& name) {
      requested.push_back(name);
      storedAtRequest = world.services().store().get("Level", -1);
      return std::unique_ptr<Scene>();
    };
    tw.frames(1, kDt);
    Node* uim = world.scene()->findWithTag("UIM");
    uim->getComponent<UIManager>()->ShowEndPage();
    uim->find("Game Interface/ZuanShi/Continue")->getComponent<Button>()->click();
    tw.frames(framesFor(1.0), kDt);
    EXPECT_EQ(requested, std::vector<std::string>{c.scene});
    EXPECT_EQ(storedAtRequest, c.level + 1) << "stored before the new scene is asked for";
    EXPECT_EQ(PlayerInfo::of(world).PlayerLv, c.level + 1);
  }
}

// The level advance resets the couple both before and after it asks for the scene; the old scene
// still runs until the frame ends, so the couple must stand at the start, frozen, love meter empty.
TEST_F(PagesTest, ContinueResetsTheCoupleAndTheTrackOfTheSceneItLeaves) {
  start();
  Node* door = scene().findWithTag("Terrain")->find("End/Door/Men1");
  ASSERT_NE(door, nullptr);
  pc_->love = 9.0f;
  pc_->walkSpeed = 4.5f;
  pc_->canSteer = false;
  pc_->node()->setLocalPosition(Vec3(0.0f, 0.0f, 30.0f));
  ui_->ShowEndPage();
  continueButton().click();
  frames(framesFor(1.0));
  ASSERT_EQ(requested_.size(), 1u);
  EXPECT_EQ(pc_->love, 0.0f);
  EXPECT_EQ(pc_->walkSpeed, 0.0f);
  EXPECT_TRUE(pc_->canSteer);
  EXPECT_EQ(pc_->node()->localPosition(), Vec3(0.0f));
}

TEST_F(PagesTest, RetryRestartsTheLevelInPlaceAndKeepsTheLevelAndTheDiamonds) {
  start(4);
  const int storeBefore = storedLevel();
  PlayerInfo::of(*tw_.world).PlayerCoin = 5;  // two of them picked during the failed attempt
  Node& hint = ui("GemaWate/TAPTOPLAY");
  hint.setActive(false);  // the first press of the attempt hid it
  pc_->love = 12.5f;
  ui_->redrawLoveGauge();
  pc_->canSteer = false;
  pc_->node()->setLocalPosition(Vec3(0.0f, -3.0f, 20.0f));
  ui_->ShowRetryPage();

  tap(retryNode());
  EXPECT_FALSE(page().activeSelf());
  for (const char* name : {"RightLove", "LeftLove", "RightLine", "LeftLine"})
    EXPECT_EQ(ui(std::string("Slider/Love_Fill/") + name).getComponent<Image>()->fillAmount, 0.0f) << name;
  EXPECT_FALSE(ui("Slider/Love_Fill/CardglowType").activeSelf());
  EXPECT_EQ(ui("GemaWate/ZuanShi/NumText").getComponent<Text>()->text, "5");
  EXPECT_EQ(pc_->love, 0.0f);
  EXPECT_TRUE(pc_->canSteer);
  EXPECT_EQ(pc_->node()->localPosition(), Vec3(0.0f));
  EXPECT_FALSE(hint.activeSelf()) << "a retry does not bring the hint back";

  frames(framesFor(2.0));
  EXPECT_EQ(PlayerInfo::of(*tw_.world).PlayerLv, 4);
  EXPECT_EQ(PlayerInfo::of(*tw_.world).PlayerCoin, 5);
  EXPECT_EQ(storedLevel(), storeBefore);
  EXPECT_TRUE(requested_.empty());
}

TEST_F(PagesTest, HandlersAreInstalledOnceAndReplaceWhatTheButtonsHeld) {
  bool sceneListenerRan = false;
  continueButton().addListener([&] { sceneListenerRan = true; });
  retryButton().addListener([&] { sceneListenerRan = true; });
  start();
  EXPECT_EQ(continueButton().listenerCount(), 1);
  EXPECT_EQ(retryButton().listenerCount(), 1);
  ui_->onStart();  // installing again must not stack a second pair
  EXPECT_EQ(continueButton().listenerCount(), 1);
  EXPECT_EQ(retryButton().listenerCount(), 1);
  retryButton().click();
  continueButton().click();
  EXPECT_FALSE(sceneListenerRan);
}

TEST_F(PagesTest, TheDelayedPageCallsAreKnownByName) {
  start();
  for (const char* name : {"ShowEndPage", "ShowRetryPage", "ChangeScene"})
    EXPECT_NE(UIManager::staticType().method(name), nullptr) << name;
}

// A manager on a node without the page, the couple or the track: every operation skips what is
// missing, the level still advances and the scene is still asked for.
TEST(PagesWithoutTheirNodes, EveryOperationSkipsWhatIsMissing) {
  registerEngineTypes();
  registerGameTypes();
  TestWorld tw;
  std::vector<std::string> requested;
  auto scene = std::make_unique<Scene>("bare");
  Node* uim = scene->addRoot("UIM");
  uim->tag = "UIM";
  UIManager* ui = uim->addComponent<UIManager>();
  tw.world->setScene(std::move(scene));
  tw.world->sceneLoader = [&](const std::string& name) {
    requested.push_back(name);
    return std::unique_ptr<Scene>();
  };
  tw.frames(1, kDt);
  ui->SetEndText("Sweet Love");
  ui->ShowEndPage();
  ui->ShowRetryPage();
  ui->OnRetry();
  ui->OnContinue();
  ui->showEndPageLater();
  tw.frames(framesFor(8.0), kDt);
  EXPECT_EQ(PlayerInfo::of(*tw.world).PlayerLv, 2);
  EXPECT_EQ(tw.world->services().store().get("Level", -1), 2);
  EXPECT_EQ(requested, std::vector<std::string>{"level2"});
  EXPECT_TRUE(tw.sink.of("error").empty());
}

}  // namespace
}  // namespace sbs::test
