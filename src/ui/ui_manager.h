// The in-game overlay, on the node tagged "UIM": the love gauge drawn from the couple's `Heart`,
// the diamond counter, the level label and the touch hint; and the end page, hidden during play.
//
//   auto* ui = scene.findWithTag("UIM")->getComponent<UIManager>();
//   ui->redrawLoveGauge();   // after a change of the couple's Heart
//
// Every widget is found once, at creation. A piece the scene lacks is skipped by whatever needs
// it (the overlay never crashes on it); the scene loader and `sidebyside validate` report it.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/node.h"
#include "shared/game_events.h"

namespace sbs {

class PlayerControl;
class PlayerInfo;
class CreateTerrain;
class Image;
class Text;
class Button;

class UIManager : public Behaviour, public GameListener {
  SBS_COMPONENT(UIManager)

 public:
  // What creation finds, and what the scene check asks of a level.
  static const LookupTable<UIManager>& lookups();

  // --- operations ----------------------------------------------------------------------------
  void Init();
  void initLoveGauge();
  void redrawLoveGauge();
  void updateDiamondCounter();
  void UpdateLevelText();
  void hideTapToPlay();

  // End and retry pages (shown over the scene when an attempt ends).
  void SetEndText(const std::string& text);
  void showEndPageLater();    // the end page, 7 s later
  void showRetryPageLater();  // the retry page, 1.5 s later
  void ShowEndPage();
  void ShowRetryPage();
  void updateEndLevelText();
  void markRunEnd();
  void HideEndPage();
  void HideRetryPage();
  // Click handlers of the page's buttons (installed before the first frame).
  void OnContinue();
  void OnRetry();
  // The end page's Share: the level's finished run, handed to the front end (World::shareReplay).
  void OnShare();
  // The start screen's Best run: the level's best wedding, played by the front end.
  void OnBestRun();

  // --- hooks ---------------------------------------------------------------------------------
  void onCreate() override;
  void onStart() override;
  void onDestroy() override;
  // What play tells the overlay: the gauge, the counter, the labels, the hint and the pages.
  void onGameEvent(const GameEventInfo& event) override;

 private:
  // The level advance, run 1 s after a click on Continue.
  void ChangeScene();
  void installClickHandlers();
  // "Level " and the current level, as both level labels show it.
  std::string levelLabel() const;
  // The world's progress (its level and diamonds).
  const PlayerInfo& progress() const;

  // All found at creation (see lookups()).
  PlayerControl* couple = nullptr;
  CreateTerrain* track = nullptr;
  NodeRef loveGaugeFill;
  Image* RightLove = nullptr;
  Image* LeftLove = nullptr;
  Image* RightLine = nullptr;
  Image* LeftLine = nullptr;
  Text* diamondCounter = nullptr;
  Text* LevelText = nullptr;
  Text* EndText = nullptr;
  NodeRef endPage;
  NodeRef hud;
  Image* EndImage = nullptr;
  Button* ContinueButton = nullptr;
  Button* RetryButton = nullptr;
  Button* shareButton = nullptr;    // optional: a scene without one shares nothing
  Button* bestRunButton = nullptr;  // optional, as Share
  bool endedInWedding = false;      // the last end gate gave the wedding
  Text* endLevelText = nullptr;
  NodeRef tapToPlay;
  NodeRef gaugeGlow;
};

}  // namespace sbs
