// What the love meter decides: the stage rule (strangers, friends, lovers), the outfits a stage
// wears, and the refresh the contact behaviours run after they change `Heart`.
//
//   pc.Heart += 0.6f;
//   RefreshLoveStage(pc);   // gauge, outfits by stage, animator "Heart"
//
// Every comparison is made on the single-precision meter itself, so 0.6 added five times (exactly
// 3.0f) is still strangers and the sixth addition makes friends.
#pragma once

namespace sbs {

class PlayerControl;

enum class LoveStage { Strangers, Friends, Lovers };

// Lovers from 8 up, strangers at 3 or less, friends in between (8 itself is lovers, 3 strangers).
LoveStage loveStageOf(float heart);
const char* loveStageName(LoveStage stage);

// Shows the outfit set of the couple's current stage; never the wedding set.
void ShowOutfitsByStage(PlayerControl& pc);

// After a change of the meter, in this order: redraw the love gauge, outfits by stage, the
// animators' "Heart" parameter.
void RefreshLoveStage(PlayerControl& pc);

}  // namespace sbs
