/*
 * Sorts the love meter into three stages, picks the matching outfit set, and passes a changed
 * meter on to gauge, outfits and animators.
 */
#include "couple/love_stages.h"

#include "couple/player_control.h"
#include "ui/ui_manager.h"

namespace sbs {

LoveStage loveStageOf(float heart) {
  if (heart >= 8.0f) return LoveStage::Lovers;
  if (heart <= 3.0f) return LoveStage::Strangers;
  return LoveStage::Friends;
}

const char* loveStageName(LoveStage stage) {
  switch (stage) {
    case LoveStage::Strangers: return "strangers";
    case LoveStage::Friends: return "friends";
    case LoveStage::Lovers: return "lovers";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "?";
}

void ShowOutfitsByStage(PlayerControl& pc) {
  switch (loveStageOf(pc.Heart)) {
    case LoveStage::Lovers: pc.ShowQingLvFu(); break;
    case LoveStage::Strangers: pc.ShowMoShengRen(); break;
    case LoveStage::Friends: pc.ShowPengYou(); break;
  }
}

void RefreshLoveStage(PlayerControl& pc) {
  // Without an overlay only the gauge is skipped.
  if (pc.UIM) pc.UIM->ChangeSlideAndHandle();
  ShowOutfitsByStage(pc);
  pc.SetAnimator();
}

}  // namespace sbs
