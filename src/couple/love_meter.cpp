#include "couple/love_meter.h"

#include <optional>

#include "couple/player_control.h"
#include "platform/loop/world.h"
#include "shared/game_events.h"

namespace sbs {

LoveStage loveStageOf(float heart) {
  if (heart >= 8.0f) return LoveStage::Lovers;
  if (heart <= 3.0f) return LoveStage::Strangers;
  return LoveStage::Friends;
}

const Node* shownOutfit(const PlayerControl& pc) {
  for (const NodeRef* set :
       {&pc.strangersOutfitMan, &pc.friendsOutfitMan, &pc.loversOutfitMan, &pc.weddingOutfitMan})
    if (const Node* n = set->get(); n && n->activeSelf()) return n;
  return nullptr;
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

int stageNumber(std::optional<LoveStage> stage) { return stage ? static_cast<int>(*stage) : -1; }

void raise(PlayerControl& pc, const GameEventInfo& event) {
  if (World* world = pc.world()) GameEvents::of(*world).raise(event);
}

}  // namespace

void ShowOutfitsByStage(PlayerControl& pc) {
  const Node* outfitBefore = shownOutfit(pc);
  const std::optional<LoveStage> before = stageShown(pc);
  switch (loveStageOf(pc.love)) {
    case LoveStage::Lovers: pc.showLoversOutfits(); break;
    case LoveStage::Strangers: pc.showStrangersOutfits(); break;
    case LoveStage::Friends: pc.showFriendsOutfits(); break;
  }
  // A change of outfits is a moment of the game: a flourish for a closer stage, a sigh for a
  // cooler one.
  if (shownOutfit(pc) == outfitBefore) return;
  GameEventInfo changed{GameEvent::OutfitsChanged, pc.node()};
  changed.from = stageNumber(before);
  changed.to = stageNumber(stageShown(pc));
  raise(pc, changed);
}

void LoveMeter::gain(float amount) { couple_.love += amount; }

void LoveMeter::loseToZero(float amount) {
  couple_.love -= amount;
  if (couple_.love < 0.0f) couple_.love = 0.0f;
}

void LoveMeter::lose(float amount) { couple_.love -= amount; }

void LoveMeter::refresh(Animators animators) {
  raise(couple_, {GameEvent::LoveChanged, couple_.node()});
  ShowOutfitsByStage(couple_);
  if (animators == Animators::Copy) couple_.setAnimatorsLove();
}

}  // namespace sbs
