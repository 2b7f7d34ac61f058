// ManContacts: what happens when the man's trigger volume begins to touch a tagged volume. It sits
// on the man's carrier (the child "Man" of the couple's root, the node with his Body and trigger
// collider), so effects hung over the man follow him.
//
//   tag          the man's reaction
//   "ManItem"    pop; Heart += 0.6; the gift is hidden and listed for the course reset; stage
//                refresh; "Heart filled with" 1.5 above him
//   "WomanItem"  pop; Heart -= 0.6, not below 0; gift as above; stage refresh; "Heart-broken" at 2.5
//   "Diamond"    pop; one more diamond; the diamond back to the pool; "FX_Death" where it was
//   "Diamond2"   the same with "FX_Death2"
//   "End"        stop, take control away, start the ending of the stage, open the gate, show its
//                end scene, the headline and the end page 7 s later
//   "JumpPos"    the couple comes down to y 0 in 1 s at speed 3, then walks on at 4.5
//   "Button"     pop; the group's flights rise, the button sinks, "BasicZoneYellow" hides, the
//                "PoolDown" pool is switched off and untagged
//   "Pool"       Heart -= 1 (no floor) with pop, stage refresh, the together poses and "HitDebuff",
//                again at the first physics step more than 0.8 s after the last loss while he stays
//   "Dead"       peek; the couple stops and sinks 3 units; the retry page 1.5 s later
//   "BothItem"   pop; Heart += 1.2; the gift back to the pool; stage refresh; "Heart filled with"
//
// The tags are tested in that order. The stage refresh redraws the gauge, puts on the stage's
// outfits and copies Heart into the animators. The couple, the overlay (tag "UIM") and the track
// (tag "Terrain") are found before the first frame; a missing one is skipped by the reactions
// that need it, and `sidebyside validate` names it.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/node.h"

namespace sbs {

class PlayerControl;
class CreateTerrain;

class ManContacts : public Behaviour {
  SBS_COMPONENT(ManContacts)

 public:
  Handle<CreateTerrain> track;  // the track generator; replaced before the first frame

  // What it finds before the first frame, and what the scene check asks of a level.
  static const LookupTable<ManContacts>& lookups();

  void onStart() override;
  void onFixedUpdate() override;
  void onContactBegin(Node& other) override;
  void onContactEnd(Node& other) override;

  // For tests and the inspector.
  PlayerControl* controller() const;
  Component* overlay() const;  // the overlay found by tag "UIM", for the dump and the scene check
  bool inPool() const { return inPool_; }
  double inPoolTime() const { return lastDrainTime_; }

 private:
  // --- reactions, in the order the dispatch tests them ------------------------------------------
  void onManItem(Node& gift);
  void onWomanItem(Node& gift);
  void onEnd();
  void onJumpPos();
  void onPool(const Node& water);
  void onDead();
  void onBothItem(Node& gift);
  // A pool loss: at the entry and at each drain tick.
  void loseInPool();
  // The poses of a joined couple whose meter lands exactly on 2 or 6 in a pool.
  void togetherCases();
  // Looks the couple and the overlay up again (a gift for the woman does).
  void findCoupleAndOverlay();

  // The sets of the lookup table: before the first frame, and again at a gift for the woman.
  static constexpr unsigned kAtStart = 1;
  static constexpr unsigned kAtGift = 2;

  Handle<PlayerControl> pc;
  Handle<Component> uim;
  NodeRef Terrain;
  bool inPool_ = false;
  double lastDrainTime_ = 0.0;  // game time of the entry or the last drain tick
};

}  // namespace sbs
