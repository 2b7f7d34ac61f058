#include "ui/ui_manager.h"

#include <string>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "shared/love_stage.h"
#include "track/create_terrain.h"

namespace sbs {

namespace {

// References to other components show in dumps as the path of the node that carries them.
Json componentPath(const Component* c) { return componentRefJson(c); }

void setFill(Image* image, float amount) {
  if (image) image->fillAmount = amount;
}

}  // namespace

const TypeInfo& UIManager::staticType() {
  static const TypeInfo type =
      TypeBuilder<UIManager>("UIManager")
          .computed("PC", FieldKind::Ref, [](const UIManager& u) { return componentPath(u.couple); })
          .computed("CT", FieldKind::Ref, [](const UIManager& u) { return componentPath(u.track); })
          .state("SliderLoveFill", &UIManager::loveGaugeFill)
          .computed("RightLove", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.RightLove); })
          .computed("LeftLove", FieldKind::Ref, [](const UIManager& u) { return componentPath(u.LeftLove); })
          .computed("RightLine", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.RightLine); })
          .computed("LeftLine", FieldKind::Ref, [](const UIManager& u) { return componentPath(u.LeftLine); })
          .computed("ZhuanShiNumText", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.diamondCounter); })
          .computed("LevelText", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.LevelText); })
          .computed("EndText", FieldKind::Ref, [](const UIManager& u) { return componentPath(u.EndText); })
          .state("GameInterface", &UIManager::endPage)
          .state("GemaWate", &UIManager::hud)
          .computed("EndImage", FieldKind::Ref, [](const UIManager& u) { return componentPath(u.EndImage); })
          .computed("ContinueButton", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.ContinueButton); })
          .computed("RetryButton", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.RetryButton); })
          .computed("GILVText", FieldKind::Ref,
                    [](const UIManager& u) { return componentPath(u.endLevelText); })
          .state("Teaching", &UIManager::tapToPlay)
          .state("HeartFX", &UIManager::gaugeGlow)
          .method("Init", &UIManager::Init)
          .method("InitSlide", &UIManager::initLoveGauge)
          .method("ChangeSlideAndHandle", &UIManager::redrawLoveGauge)
          .method("UpdateZhuanShiText", &UIManager::updateDiamondCounter)
          .method("UpdateLevelText", &UIManager::UpdateLevelText)
          .method("HideTeaching", &UIManager::hideTapToPlay)
          .method("InvokeShowEndPage", &UIManager::showEndPageLater)
          .method("InvokeShowRetryPage", &UIManager::showRetryPageLater)
          .method("ShowEndPage", &UIManager::ShowEndPage)
          .method("ShowRetryPage", &UIManager::ShowRetryPage)
          .method("UpdateGILVText", &UIManager::updateEndLevelText)
          .method("HideEndPage", &UIManager::HideEndPage)
          .method("HideRetryPage", &UIManager::HideRetryPage)
          .method("ChangeScene", &UIManager::ChangeScene)
          .build();
  return type;
}

// In the order the scene check names what is missing.
const LookupTable<UIManager>& UIManager::lookups() {
  static const auto table = LookupTable<UIManager>("UIM")
                                .tag("Player", &UIManager::couple)
                                .tag("Terrain", &UIManager::track)
                                .child("Slider/Love_Fill", &UIManager::loveGaugeFill)
                                .child("Slider/Love_Fill/RightLove", &UIManager::RightLove)
                                .child("Slider/Love_Fill/LeftLove", &UIManager::LeftLove)
                                .child("Slider/Love_Fill/RightLine", &UIManager::RightLine)
                                .child("Slider/Love_Fill/LeftLine", &UIManager::LeftLine)
                                .child("GemaWate", &UIManager::hud)
                                .child("GemaWate/ZuanShi/NumText", &UIManager::diamondCounter)
                                .child("GemaWate/Level/LevelText", &UIManager::LevelText)
                                .child("Game Interface", &UIManager::endPage)
                                .child("Game Interface/ZuanShi/Continue", &UIManager::ContinueButton)
                                .child("Game Interface/ZuanShi/Retry", &UIManager::RetryButton)
                                .child("Game Interface/LevelText", &UIManager::endLevelText)
                                .child("Game Interface/Text", &UIManager::EndText)
                                .child("Game Interface/Image", &UIManager::EndImage)
                                .child("GemaWate/TAPTOPLAY", &UIManager::tapToPlay)
                                .child("Slider/Love_Fill/CardglowType", &UIManager::gaugeGlow);
  return table;
}

// Every lookup is made once, here. A piece the scene lacks stays empty and whatever needs it is
// skipped later; `sidebyside validate` and the scene loader report the gap from the same table.
void UIManager::onCreate() {
  lookups().resolve(*this);
  if (Node* share = node()->find("Game Interface/Share")) shareButton = share->getComponent<Button>();
  if (Node* best = node()->find("BestRun")) bestRunButton = best->getComponent<Button>();

  // The end page belongs to the end of a level; during play it stays hidden.
  if (Node* page = endPage.get()) page->setActive(false);
  listenWhileAlive(*this, Listener::Overlay, *this);
}

void UIManager::onDestroy() { stopListening(*this, *this); }

void UIManager::onGameEvent(const GameEventInfo& event) {
  switch (event.what) {
    case GameEvent::LoveChanged: redrawLoveGauge(); break;
    case GameEvent::DiamondTaken: updateDiamondCounter(); break;
    case GameEvent::FellInPit: showRetryPageLater(); break;
    case GameEvent::EndReached:
      endedInWedding = event.to == static_cast<int>(LoveStage::Lovers);
      SetEndText(event.text ? event.text : "");
      showEndPageLater();
      break;
    case GameEvent::LevelShown: UpdateLevelText(); break;
    case GameEvent::Pressed: hideTapToPlay(); break;
    default: break;
  }
}

// The Continue and Retry handlers of the end page are installed right after Init, so the page's
// buttons work from the first frame on.
void UIManager::onStart() {
  Init();
  installClickHandlers();
  // At the start screen, a level with a best wedding kept offers to play it.
  World* w = world();
  const bool best =
      w && w->recorder() && w->bestRuns.has && w->scene() && w->bestRuns.has(w->scene()->name());
  if (bestRunButton && bestRunButton->node()) bestRunButton->node()->setActive(best);
}

void UIManager::Init() {
  if (Node* page = endPage.get()) page->setActive(false);
  initLoveGauge();
  updateDiamondCounter();
}

void UIManager::initLoveGauge() {
  setFill(RightLove, 0.0f);
  setFill(LeftLove, 0.0f);
  setFill(RightLine, 0.0f);
  setFill(LeftLine, 0.0f);
  if (Node* glow = gaugeGlow.get()) glow->setActive(false);
}

// The gauge shows the meter in whole steps: tenths of the two lines from 1 to 10, the two hearts
// half full from 11 and full (with the glow) above 12. Values it has no row for (between 0 and 1,
// negative, not a number) leave it as it was; only an exact zero clears it.
void UIManager::redrawLoveGauge() {
  if (!couple) return;
  const float heart = couple->love;
  float love = 0.0f;
  float line = 0.0f;
  bool glow = false;
  if (heart > 12.0f) {
    love = 1.0f;
    line = 1.0f;
    glow = true;
  } else if (heart >= 11.0f) {
    love = 0.5f;
    line = 1.0f;
  } else if (heart >= 10.0f) {
    line = 1.0f;
  } else if (heart >= 1.0f) {
    // heart lies in [1, 10) here, so its whole part is a step from 1 to 9.
    line = static_cast<float>(static_cast<int>(heart)) / 10.0f;
  } else if (heart == 0.0f) {
    // Both zeros land here: -0.0 compares equal to 0.
  } else {
    return;
  }
  setFill(RightLove, love);
  setFill(LeftLove, love);
  setFill(RightLine, line);
  setFill(LeftLine, line);
  if (Node* fx = gaugeGlow.get()) fx->setActive(glow);
}

void UIManager::updateDiamondCounter() {
  if (diamondCounter) diamondCounter->text = std::to_string(progress().PlayerCoin);
}

// The in-game label and the page's label read the same.
const PlayerInfo& UIManager::progress() const {
  static const PlayerInfo kNone;  // outside a world: level 1, no diamonds
  World* w = world();
  return w ? PlayerInfo::of(*w) : kNone;
}

std::string UIManager::levelLabel() const { return "Level " + std::to_string(progress().PlayerLv); }

void UIManager::UpdateLevelText() {
  if (LevelText) LevelText->text = levelLabel();
}

void UIManager::hideTapToPlay() {
  if (Node* hint = tapToPlay.get()) hint->setActive(false);
  if (bestRunButton && bestRunButton->node()) bestRunButton->node()->setActive(false);
}

}  // namespace sbs
