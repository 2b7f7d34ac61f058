// The love meter's one owner: the stage rule (strangers, friends, lovers), what a gift or a pool
// does to the meter, the outfits a stage wears, and the one refresh every contact runs after a
// change. The meter itself is the couple's `love` (the level files' "Heart").
//
//   LoveMeter meter(pc);
//   meter.gain(0.6f);
//   meter.refresh();   // the gauge (through GameEvent::LoveChanged), outfits by stage, the
//                      // animators' "Heart"
//
// Every comparison is made on the single-precision meter itself, so 0.6 added five times (exactly
// 3.0f) is still strangers and the sixth addition makes friends.
#pragma once

#include "shared/love_stage.h"

namespace sbs {

class Node;
class PlayerControl;

// Lovers from 8 up, strangers at 3 or less, friends in between (8 itself is lovers, 3 strangers).
LoveStage loveStageOf(float heart);

// The man's outfit shown now (one of the four sets), or null.
const Node* shownOutfit(const PlayerControl& pc);

// Shows the outfit set of the couple's current stage; never the wedding set. A change of outfits
// is raised as GameEvent::OutfitsChanged (its sound, the flourish).
void ShowOutfitsByStage(PlayerControl& pc);

class LoveMeter {
 public:
  explicit LoveMeter(PlayerControl& couple) : couple_(couple) {}

  // What the animators' "Heart" does at a refresh: copied, or left for the next refresh that
  // copies it (the woman's gift leaves it).
  enum class Animators { Copy, Leave };

  void gain(float amount);
  // A gift for the other one takes love but never below 0; a pool has no floor.
  void loseToZero(float amount);
  void lose(float amount);

  // After a change, in this order: the gauge, outfits by stage, the animators' "Heart".
  void refresh(Animators animators = Animators::Copy);

 private:
  PlayerControl& couple_;
};

}  // namespace sbs
