// WomanContacts: what happens when the woman's trigger volume begins to touch a tagged volume. It
// sits on the woman's carrier (the child "Woman" of the couple's root, the node with her Body and
// trigger collider), so effects hung over the woman follow her. She is the man's near twin:
//
//   tag          the woman's reaction
//   "WomanItem"  Heart += 0.6; the gift is hidden and listed for the course reset; gauge, outfits
//                by stage (the animators keep their "Heart"); "Heart filled with" 1.5 above her
//   "ManItem"    Heart -= 0.6, not below 0; gift as above; gauge, animators' "Heart", outfits;
//                "Heart-broken" at 2.5
//   "Diamond"    pop; one more diamond; the diamond back to the pool; "FX_Death" where it was
//   "Diamond2"   the same with "FX_Death2"
//   "Button"     the group's flights rise and the button sinks, the "PoolDown" pool is switched
//                off and untagged; no pulse, "BasicZoneYellow" stays
//   "Pool"       the gauge redrawn and "HitDebuff" over her, again at the first physics step more
//                than 0.8 s later while she stays; her pools never change Heart
//
// The tags are tested in that order; she has no reaction to "End", "JumpPos", "Dead" or
// "BothItem" (those act through the man). Her gifts give no haptic pulse. The overlay (tag "UIM")
// and the track (tag "Terrain") are found at creation, the couple at each gift; a missing one is
// skipped by the reactions that need it, and `sidebyside validate` names it.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/node.h"

namespace sbs {

class PlayerControl;
class CreateTerrain;

class WomanContacts : public Behaviour {
  SBS_COMPONENT(WomanContacts)

 public:
  Handle<CreateTerrain> track;  // the track generator; replaced at creation

  // What it finds (at creation, at gifts), and what the scene check asks of a level.
  static const LookupTable<WomanContacts>& lookups();

  void onCreate() override;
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
  void onWomanItem(Node& gift);
  void onManItem(Node& gift);
  void onDiamond(Node& diamond);
  void onPool(const Node& water);
  // What a pool shows over her: at the entry and at each drain tick.
  void showPoolHit();
  void findCouple();
  void findOverlay();

  // The sets of the lookup table: at creation, the couple at a gift, the overlay again.
  static constexpr unsigned kAtCreation = 1;
  static constexpr unsigned kAtGift = 2;
  static constexpr unsigned kOverlayAgain = 4;

  Handle<PlayerControl> pc;
  Handle<Component> uim;
  NodeRef Terrain;
  bool inPool_ = false;
  double lastDrainTime_ = 0.0;  // game time of the entry or the last drain tick
};

}  // namespace sbs
