/*
 * Carries out the woman's side of touching a tagged volume: gifts move the love meter, diamonds
 * and floor buttons go to shared steps, and a pool redraws the gauge. Control enters through
 * onContactBegin(), which picks a reaction by tag. A pool reaches across calls: the contact sets
 * inPool_ and lastDrainTime_, onFixedUpdate() repeats the hit from them, and onContactEnd() stops
 * it. References come from one lookup table, resolved in part at creation and again during
 * reactions.
 */
#include "contacts/woman_contacts.h"

#include <string>

#include "contacts/contact_steps.h"
#include "couple/love_meter.h"
#include "couple/player_control.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "shared/game_events.h"
#include "track/create_terrain.h"

namespace sbs {

namespace {

Json pathOf(const Component* c) { return componentRefJson(c); }

}  // namespace

const TypeInfo& WomanContacts::staticType() {
  static const TypeInfo type =
      TypeBuilder<WomanContacts>("WomanColider")
          .computed("pc", FieldKind::Ref, [](const WomanContacts& w) { return pathOf(w.pc.get()); })
          .computed("uim", FieldKind::Ref, [](const WomanContacts& w) { return pathOf(w.uim.get()); })
          .state("Terrain", &WomanContacts::Terrain)
          .computed("CT", FieldKind::Ref, [](const WomanContacts& w) { return pathOf(w.track.get()); })
          .state("isInPool", &WomanContacts::inPool_)
          // Shown as the float it always was: dumps read the same.
          .computed("InPoolTime", FieldKind::Float,
                    [](const WomanContacts& c) { return floatJson(static_cast<float>(c.lastDrainTime_)); })
          .build();
  return type;
}

// --- set-up ------------------------------------------------------------------------------------

PlayerControl* WomanContacts::controller() const { return pc.get(); }
Component* WomanContacts::overlay() const { return uim.get(); }

// The couple is looked up at each gift, the overlay at creation and again at each gift and diamond.
const LookupTable<WomanContacts>& WomanContacts::lookups() {
  // The `.in(...)` bits say which resolve() calls fill a row, so kAtGift touches pc alone and
  // kOverlayAgain uim alone. The tag "Terrain" fills two fields: the node, passed on with
  // diamonds, and the CreateTerrain handle, passed on with gifts.
  static const auto table = LookupTable<WomanContacts>()
                                .ancestors(&WomanContacts::pc)
                                .in(kAtGift)
                                .tag("Terrain", &WomanContacts::Terrain)
                                .in(kAtCreation)
                                .tag("Terrain", &WomanContacts::track)
                                .in(kAtCreation)
                                .tag("UIM", "UIManager", &WomanContacts::uim)
                                .in(kAtCreation | kOverlayAgain);
  return table;
}

void WomanContacts::onCreate() { lookups().resolve(*this, kAtCreation); }

void WomanContacts::findCouple() { lookups().resolve(*this, kAtGift); }

void WomanContacts::findOverlay() { lookups().resolve(*this, kOverlayAgain); }

// --- tag dispatch --------------------------------------------------------------------------------

void WomanContacts::onContactBegin(Node& other) {
  // A reference to the node's own tag, and the tests are separate ifs, not a chain: a reaction
  // that retagged `other` would be seen by the tests below it.
  const std::string& tag = other.tag;
  if (tag == "WomanItem") onWomanItem(other);
  if (tag == "ManItem") onManItem(other);
  if (tag == "Diamond") onDiamond(other);
  if (tag == "Diamond2") takeDiamond(other, kDiamond2Effect, Terrain.get());
  if (tag == "Button") pressFloorButton(other, /*byMan=*/false);
  if (tag == "Pool") onPool(other);
}

void WomanContacts::onContactEnd(Node& other) {
  if (other.tag == "Pool") inPool_ = false;
}

// --- gifts ---------------------------------------------------------------------------------------

void WomanContacts::onWomanItem(Node& gift) {
  findCouple();
  PlayerControl* couple = pc.get();
  // The meter moves before refresh(), which picks the outfits from the value it finds. Without a
  // couple the rest of the reaction still runs.
  if (couple) LoveMeter(*couple).gain(kGiftLove);
  takeGift(track.get(), gift);
  findOverlay();
  // The animators' "Heart" is left for the next contact that sets it.
  if (couple) LoveMeter(*couple).refresh(LoveMeter::Animators::Leave);
  showEffectOver(*node(), kHeartEffect, kHeartEffectHeight);
  announce(*this, {GameEvent::HeartTaken, node()});
}

void WomanContacts::onManItem(Node& gift) {
  findCouple();
  PlayerControl* couple = pc.get();
  // Stops at 0: with 0.4 on the meter, a loss of 0.6 gives 0, not -0.2.
  if (couple) LoveMeter(*couple).loseToZero(kGiftLove);
  takeGift(track.get(), gift);
  findOverlay();
  if (couple) LoveMeter(*couple).refresh();
  showEffectOver(*node(), kBrokenHeartEffect, kBrokenHeartEffectHeight);
}

void WomanContacts::onDiamond(Node& diamond) {
  findOverlay();
  takeDiamond(diamond, kDiamondEffect, Terrain.get());
}

// --- pools ---------------------------------------------------------------------------------------

void WomanContacts::onPool(const Node& water) {
  inPool_ = true;
  announce(*this, {GameEvent::PoolEntered, node(), &water});
  // Entry counts as the first hit, so the wait for the next one starts here.
  lastDrainTime_ = world()->time();
  showPoolHit();
}

void WomanContacts::onFixedUpdate() {
  if (!inPool_) return;
  const double now = world()->time();
  if (!poolDrainDue(now, lastDrainTime_)) return;
  // Restarts the wait from this step, not from the moment the hit fell due: with the 0.8 s
  // interval, a hit at 10.82 s puts the next after 11.62 s, and a late step gives one hit, not
  // several.
  lastDrainTime_ = now;
  showPoolHit();
}

void WomanContacts::showPoolHit() {
  // The man's contact takes the love; hers shows the gauge as it stands.
  announce(*this, {GameEvent::LoveChanged, node()});
  showEffectOver(*node(), kDebuffEffect, kDebuffEffectHeight);
}

}  // namespace sbs
