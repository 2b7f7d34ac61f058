/*
 * Answers the volumes the woman touches: gifts move the couple's meter up or down, diamonds and
 * buttons go to shared contact steps, and pools show a hit at entry and again while she stays. The
 * reaction is picked by tag when contact begins. A pool entry sets a flag and a time, which the
 * physics step reads to repeat the hit until the end of contact clears the flag. References come
 * from one lookup table resolved in parts, so a reaction resolves the part it needs before using
 * it.
 */
#include "contacts/woman_colider.h"

#include <string>

#include "contacts/contact_steps.h"
#include "contacts/pool_splash.h"
#include "couple/love_stages.h"
#include "couple/player_control.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "track/create_terrain.h"
#include "ui/heart_flight.h"
#include "ui/ui_manager.h"

namespace sbs {

namespace {

Json pathOf(const Component* c) { return componentRefJson(c); }

}  // namespace

const TypeInfo& WomanColider::staticType() {
  static const TypeInfo type =
      TypeBuilder<WomanColider>("WomanColider")
          .computed("pc", FieldKind::Ref, [](const WomanColider& w) { return pathOf(w.pc.get()); })
          .computed("uim", FieldKind::Ref, [](const WomanColider& w) { return pathOf(w.uim.get()); })
          .state("Terrain", &WomanColider::Terrain)
          .computed("CT", FieldKind::Ref, [](const WomanColider& w) { return pathOf(w.CT.get()); })
          .state("isInPool", &WomanColider::isInPool)
          // Shown as the float it always was: dumps read the same.
          .computed("InPoolTime", FieldKind::Float,
                    [](const WomanColider& c) { return floatJson(static_cast<float>(c.InPoolTime)); })
          .build();
  return type;
}

// --- set-up ------------------------------------------------------------------------------------

PlayerControl* WomanColider::controller() const { return pc.get(); }
UIManager* WomanColider::overlay() const { return uim.get(); }

// The couple is looked up at each gift, the overlay at creation and again at each gift and diamond.
const LookupTable<WomanColider>& WomanColider::lookups() {
  static const auto table = LookupTable<WomanColider>()
                                .ancestors(&WomanColider::pc)
                                .in(kAtGift)
                                .tag("Terrain", &WomanColider::Terrain)
                                .in(kAtCreation)
                                .tag("Terrain", &WomanColider::CT)
                                .in(kAtCreation)
                                .tag("UIM", &WomanColider::uim)
                                .in(kAtCreation | kOverlayAgain);
  return table;
}

// pc is not in this set, so controller() gives null until the first gift resolves it.
void WomanColider::onCreate() { lookups().resolve(*this, kAtCreation); }

void WomanColider::findCouple() { lookups().resolve(*this, kAtGift); }

void WomanColider::findOverlay() { lookups().resolve(*this, kOverlayAgain); }

// --- tag dispatch --------------------------------------------------------------------------------

void WomanColider::onContactBegin(Node& other) {
  const std::string& tag = other.tag;
  if (tag == "WomanItem") onWomanItem(other);
  if (tag == "ManItem") onManItem(other);
  if (tag == "Diamond") onDiamond(other);
  if (tag == "Diamond2") takeDiamond(other, kDiamond2Effect, Terrain.get(), uim.get());
  if (tag == "Button") pressFloorButton(other, /*byMan=*/false);
  if (tag == "Pool") {
    onPool();
    PoolSplash::At(other);
  }
}

void WomanColider::onContactEnd(Node& other) {
  if (other.tag == "Pool") isInPool = false;
}

// --- gifts ---------------------------------------------------------------------------------------

void WomanColider::onWomanItem(Node& gift) {
  findCouple();
  PlayerControl* couple = pc.get();
  // Raised before the redraw and outfitsByStage below, so both run with the new amount.
  if (couple) couple->Heart += kGiftLove;
  takeGift(CT.get(), gift);
  findOverlay();
  redrawGauge(uim.get());
  // The animators' "Heart" is left for the next contact that sets it.
  if (couple) outfitsByStage(*couple);
  showEffectOver(*node(), kHeartEffect, kHeartEffectHeight);
  HeartFlight::Launch(*node());
}

void WomanColider::onManItem(Node& gift) {
  findCouple();
  PlayerControl* couple = pc.get();
  if (couple) {
    couple->Heart -= kGiftLove;
    // The meter stops at zero here: 0.4 less a gift of 0.6 would be -0.2 and becomes 0.
    if (couple->Heart < 0.0f) couple->Heart = 0.0f;
  }
  takeGift(CT.get(), gift);
  // Has to come before the redraw, which is handed whatever uim holds at that moment.
  findOverlay();
  redrawGauge(uim.get());
  if (couple) {
    couple->SetAnimator();
    outfitsByStage(*couple);
  }
  showEffectOver(*node(), kBrokenHeartEffect, kBrokenHeartEffectHeight);
}

void WomanColider::onDiamond(Node& diamond) {
  findOverlay();
  takeDiamond(diamond, kDiamondEffect, Terrain.get(), uim.get());
}

// --- pools ---------------------------------------------------------------------------------------

void WomanColider::onPool() {
  isInPool = true;
  // The hit shown at entry starts the interval, so the next physics step does not show another at
  // once.
  InPoolTime = world()->time();
  showPoolHit();
}

void WomanColider::onFixedUpdate() {
  if (!isInPool) return;
  const double now = world()->time();
  if (!poolDrainDue(now, InPoolTime)) return;
  // The interval restarts from the step that ran, not from the moment it fell due, so a late step
  // shifts the later hits and they never catch up in a bunch. With 0.8 s and an entry at 10.0, a
  // step at 10.9 shows a hit and the next one comes after 11.7.
  InPoolTime = now;
  showPoolHit();
}

// Leaves the couple's Heart alone: the loss for a pool is taken in ManContacts::loseInPool, on the
// man's own contact.
void WomanColider::showPoolHit() {
  redrawGauge(uim.get());
  showEffectOver(*node(), kDebuffEffect, kDebuffEffectHeight);
}

}  // namespace sbs
