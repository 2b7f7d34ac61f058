#include "couple/love_stages.h"

#include <optional>

#include "couple/player_control.h"
#include "game/sound_names.h"
#include "platform/audio/audio.h"
#include "platform/loop/world.h"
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

namespace {

// The stage whose outfits the couple wears now, judged by the man's; none when he wears none of
// the three (the wedding's, or a scene without outfits).
std::optional<LoveStage> stageShown(const PlayerControl& pc) {
  const auto shown = [](const NodeRef& outfit) { return outfit && outfit->activeSelf(); };
  if (shown(pc.loversOutfitMan)) return LoveStage::Lovers;
  if (shown(pc.friendsOutfitMan)) return LoveStage::Friends;
  if (shown(pc.strangersOutfitMan)) return LoveStage::Strangers;
  return std::nullopt;
}

}  // namespace

void ShowOutfitsByStage(PlayerControl& pc) {
  const std::optional<LoveStage> before = stageShown(pc);
  const LoveStage stage = loveStageOf(pc.love);
  switch (stage) {
    case LoveStage::Lovers: pc.showLoversOutfits(); break;
    case LoveStage::Strangers: pc.showStrangersOutfits(); break;
    case LoveStage::Friends: pc.showFriendsOutfits(); break;
  }
  // A change of outfits is a moment of the game: a flourish for a closer stage, a sigh for a
  // cooler one.
  World* world = pc.world();
  if (world && before && *before != stage && stageShown(pc) == stage)
    world->audio().play(stage > *before ? sounds::kStageUp : sounds::kStageDown);
}

void RefreshLoveStage(PlayerControl& pc) {
  if (pc.overlay) pc.overlay->redrawLoveGauge();
  ShowOutfitsByStage(pc);
  pc.setAnimatorsLove();
}

}  // namespace sbs
