// The page shown over the scene when an attempt ends, in its two faces (the end page after an
// ending, the retry page after a fall), the Continue and Retry handlers and the level advance.
#include <string>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "platform/audio/audio.h"
#include "platform/input/replay_recorder.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "shared/sound_names.h"
#include "shared/startup_scene.h"
#include "track/create_terrain.h"
#include "ui/screen_fade.h"
#include "ui/ui_manager.h"

namespace sbs {

namespace {

// The backdrop's tint tells the two faces apart at a glance: pink after an ending, grey after a fall.
const Color kEndPageTint{1.0f, 0.48f, 1.0f, 0.5f};
const Color kRetryPageTint{0.65f, 0.7f, 0.71f, 0.5f};

using safe::setActive;

void setButtonShown(Button* button, bool on) {
  if (button && button->node()) button->node()->setActive(on);
}

// A pressed button that waits stays pressed to the eye (the look it had under the finger), so a
// second tap is not tempted by a page that seems to ignore the first.

// Continue leaves the page up this long before the next level.
constexpr float kLevelChangeSeconds = 1.0f;

void showPressed(Button* button) {
  Node* n = button ? button->node() : nullptr;
  if (!n) return;
  if (Image* image = n->getComponent<Image>())
    image->color = Color(Vec3(image->color) * Button::kPressedShade, image->color.w);
  n->setLocalScale(n->localScale() * Button::kPressedScale);
}

}  // namespace

void UIManager::SetEndText(const std::string& text) {
  if (EndText) EndText->text = text;
}

// The ending plays for 7 s before the page covers it.
void UIManager::showEndPageLater() { invoke("ShowEndPage", 7.0f); }

// The fall into the pit shows for a moment before the page offers a retry.
void UIManager::showRetryPageLater() { invoke("ShowRetryPage", 1.5f); }

// The headline was set by the end gate; the level shown is the one just completed.
void UIManager::ShowEndPage() {
  updateEndLevelText();
  setActive(endPage, true);
  setButtonShown(ContinueButton, true);
  setButtonShown(RetryButton, false);
  if (EndImage) EndImage->color = kEndPageTint;
  world()->audio().play(sounds::kEndPage);
  markRunEnd();
  // The run to the ending can go to a friend where the front end can send it.
  World* w = world();
  ReplayRecorder* recorder = w->recorder();
  setButtonShown(shareButton, recorder && w->shareReplay);
  // A wedding is offered as the level's best run, with its meter; the front end keeps the highest.
  const Replay* run = recorder ? recorder->finished() : nullptr;
  if (run && couple && w->bestRuns.offer && endedInWedding) w->bestRuns.offer(*run, couple->love);
}

// The walk's replay, when the world records one, is the run up to the page that ends it.
void UIManager::markRunEnd() {
  if (ReplayRecorder* recorder = world()->recorder()) recorder->markEnd();
}

// A retry stays on the same level, and the page says which: left alone, its label would show
// whatever the scene was built with ("Level 1") at every level.
void UIManager::ShowRetryPage() {
  updateEndLevelText();
  setActive(endPage, true);
  setButtonShown(ContinueButton, false);
  setButtonShown(RetryButton, true);
  setButtonShown(shareButton, false);
  if (EndText) EndText->text = "TRY AGAIN";
  if (EndImage) EndImage->color = kRetryPageTint;
  world()->audio().play(sounds::kRetryPage);
  markRunEnd();
}

void UIManager::updateEndLevelText() {
  if (endLevelText) endLevelText->text = levelLabel();
}

void UIManager::HideEndPage() { setActive(endPage, false); }

void UIManager::HideRetryPage() { setActive(endPage, false); }

// Each button keeps exactly one handler of ours: whatever listeners the scene or an earlier
// install left are dropped first. The handlers hold the manager by handle, so a button that
// outlives it does nothing when clicked.
void UIManager::installClickHandlers() {
  const Handle<UIManager> self(this);
  if (bestRunButton) {
    bestRunButton->removeAllListeners();
    bestRunButton->addListener([self] {
      if (UIManager* ui = self.get()) ui->OnBestRun();
    });
  }
  if (shareButton) {
    shareButton->removeAllListeners();
    shareButton->addListener([self] {
      if (UIManager* ui = self.get()) ui->OnShare();
    });
  }
  // Only one of them shows at a time; Space or Enter presses whichever does.
  if (ContinueButton) {
    ContinueButton->submitKey = true;
    ContinueButton->removeAllListeners();
    ContinueButton->addListener([self] {
      if (UIManager* ui = self.get()) ui->OnContinue();
    });
  }
  if (RetryButton) {
    RetryButton->submitKey = true;
    RetryButton->removeAllListeners();
    RetryButton->addListener([self] {
      if (UIManager* ui = self.get()) ui->OnRetry();
    });
  }
}

// The page stays up for a second with Continue disabled and shown pressed, then the level
// advances. A disabled button ignores the click even when it is clicked from code, so two clicks
// make one level change (and darken it once).
void UIManager::OnContinue() {
  if (ContinueButton && !ContinueButton->interactable) return;
  world()->audio().play(sounds::kClick);
  invoke("ChangeScene", kLevelChangeSeconds);
  world()->audio().fadeOutMusic(0.9f);  // gone before the next level's starts
  ScreenFade::DimBeforeLevelChange(kLevelChangeSeconds);
  if (ContinueButton) {
    ContinueButton->interactable = false;
    showPressed(ContinueButton);
  }
}

void UIManager::OnShare() {
  World* w = world();
  ReplayRecorder* recorder = w ? w->recorder() : nullptr;
  const Replay* run = recorder ? recorder->finished() : nullptr;
  if (!run || !w->shareReplay) return;
  w->audio().play(sounds::kClick);
  w->shareReplay(*run);
}

void UIManager::OnBestRun() {
  World* w = world();
  if (!w || !w->bestRuns.play || !w->scene()) return;
  w->audio().play(sounds::kClick);
  w->bestRuns.play(w->scene()->name());
}

// The same level again, in place: nothing is loaded and the progress values stay as they are.
void UIManager::OnRetry() {
  world()->audio().play(sounds::kClick);
  ScreenFade::CoverAndClear();  // the jump back to the start happens under it
  HideRetryPage();
  Init();
  if (track) track->Init();
  if (couple) couple->Init();
  // The attempt starts from its next frame as the level did from its first: the same steps for the
  // same input, whatever the frames before the tap.
  world()->restartStepClock();
}

// The couple and the track are reset before the request and the couple once more after it: the
// request only takes effect once this returns, so until then the old scene keeps running.
void UIManager::ChangeScene() {
  World* w = world();
  if (!w) return;  // run by the world's scheduler: never without one
  PlayerInfo& progress = PlayerInfo::of(*w);
  progress.AddPlayerLevel();
  UpdateLevelText();
  HideEndPage();
  w->services().store().set("Level", progress.PlayerLv);
  progress.init();
  if (couple) couple->Init();
  if (track) {
    track->Init();
    track->forgetPickedGifts();
  }
  w->requestScene(levelSceneName(progress.PlayerLv));
  if (couple) couple->Init();
  w->services().log.debug(std::to_string(progress.PlayerCoin));
  updateDiamondCounter();
}

}  // namespace sbs
