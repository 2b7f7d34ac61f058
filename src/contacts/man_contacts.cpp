#include "contacts/man_contacts.h"

#include <string>

#include "contacts/contact_steps.h"
#include "couple/love_meter.h"
#include "couple/player_control.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "shared/game_events.h"
#include "track/create_terrain.h"
#include "track/object_pool_manager.h"

namespace sbs {

namespace {

constexpr float kPoolLoss = 1.0f;

// Joined in a pool with the meter at exactly these values, the couple changes pose.
constexpr float kSadHeart = 2.0f;
constexpr float kSideHeart = 6.0f;
constexpr float kSideOffset = 0.35f;
constexpr float kSideSeconds = 0.2f;
constexpr int kLeftOfPair = 1;  // "TLR" of a joined character
constexpr int kRightOfPair = 2;

// The jump point's drop and the walk after it.
constexpr float kDropSeconds = 1.0f;
constexpr float kDropSpeed = 3.0f;

// The pit.
constexpr float kSinkY = -3.0f;
constexpr float kSinkSeconds = 2.0f;

Json pathOf(const Component* c) { return componentRefJson(c); }

using safe::play;
using safe::setBool;
using safe::setInt;

// The wedding's place, where the ending brings the couple (and the confetti falls).
const Node* weddingPlace(const PlayerControl& couple) {
  EndMarks marks;
  if (const Node* end = couple.endArea.get()) EndMarks::lookups().resolve(*end, marks);
  return marks.wedding.get();
}

}  // namespace

const TypeInfo& ManContacts::staticType() {
  static const TypeInfo type =
      TypeBuilder<ManContacts>("ManColider")
          .computed("pc", FieldKind::Ref, [](const ManContacts& m) { return pathOf(m.pc.get()); })
          .computed("uim", FieldKind::Ref, [](const ManContacts& m) { return pathOf(m.uim.get()); })
          .computed("CT", FieldKind::Ref, [](const ManContacts& m) { return pathOf(m.track.get()); })
          .state("Terrain", &ManContacts::Terrain)
          .state("isInPool", &ManContacts::inPool_)
          // Shown as the float it always was: dumps read the same.
          .computed("InPoolTime", FieldKind::Float,
                    [](const ManContacts& c) { return floatJson(static_cast<float>(c.lastDrainTime_)); })
          .build();
  return type;
}

// --- set-up ------------------------------------------------------------------------------------

PlayerControl* ManContacts::controller() const { return pc.get(); }
Component* ManContacts::overlay() const { return uim.get(); }

// The couple and the overlay are looked up again at a gift for the woman (kAtGift).
const LookupTable<ManContacts>& ManContacts::lookups() {
  static const auto table = LookupTable<ManContacts>()
                                .ancestors(&ManContacts::pc)
                                .tag("Terrain", &ManContacts::Terrain)
                                .in(kAtStart)
                                .tag("Terrain", &ManContacts::track)
                                .in(kAtStart)
                                .tag("UIM", "UIManager", &ManContacts::uim);
  return table;
}

void ManContacts::onStart() {
  lookups().resolve(*this);
  world()->services().haptics.init();
}

void ManContacts::findCoupleAndOverlay() { lookups().resolve(*this, kAtGift); }

// --- tag dispatch --------------------------------------------------------------------------------

void ManContacts::onContactBegin(Node& other) {
  const std::string& tag = other.tag;
  if (tag == "ManItem") onManItem(other);
  if (tag == "WomanItem") onWomanItem(other);
  if (tag == "Diamond") takeDiamond(other, kDiamondEffect, Terrain.get());
  if (tag == "Diamond2") takeDiamond(other, kDiamond2Effect, Terrain.get());
  if (tag == "End") onEnd();
  if (tag == "JumpPos") onJumpPos();
  if (tag == "Button") pressFloorButton(other, /*byMan=*/true);
  if (tag == "Pool") onPool(other);
  if (tag == "Dead") onDead();
  if (tag == "BothItem") onBothItem(other);
}

void ManContacts::onContactEnd(Node& other) {
  if (other.tag == "Pool") inPool_ = false;
}

// --- gifts ---------------------------------------------------------------------------------------

void ManContacts::onManItem(Node& gift) {
  world()->services().haptics.pop();
  PlayerControl* couple = pc.get();
  if (couple) LoveMeter(*couple).gain(kGiftLove);
  takeGift(track.get(), gift);
  if (couple) LoveMeter(*couple).refresh();
  showEffectOver(*node(), kHeartEffect, kHeartEffectHeight);
  announce(*this, {GameEvent::HeartTaken, node()});
}

void ManContacts::onWomanItem(Node& gift) {
  findCoupleAndOverlay();
  world()->services().haptics.pop();
  PlayerControl* couple = pc.get();
  if (couple) LoveMeter(*couple).loseToZero(kGiftLove);
  takeGift(track.get(), gift);
  if (couple) LoveMeter(*couple).refresh();
  showEffectOver(*node(), kBrokenHeartEffect, kBrokenHeartEffectHeight);
}

void ManContacts::onBothItem(Node& gift) {
  world()->services().haptics.pop();
  PlayerControl* couple = pc.get();
  if (couple) LoveMeter(*couple).gain(kBothGiftLove);
  // Not listed for the course reset: a gift for both is used up.
  if (ObjectPoolManager* pool = ObjectPoolManager::of(world()))
    pool->AddObjectToPool(gift.name, &gift);
  else
    gift.setActive(false);
  if (couple) LoveMeter(*couple).refresh();
  showEffectOver(*node(), kHeartEffect, kHeartEffectHeight);
  announce(*this, {GameEvent::HeartTaken, node()});
}

// --- pools ---------------------------------------------------------------------------------------

void ManContacts::onPool(const Node& water) {
  inPool_ = true;
  GameEventInfo entered{GameEvent::PoolEntered, node(), &water};
  entered.byMan = true;
  announce(*this, entered);
  lastDrainTime_ = world()->time();
  loseInPool();
}

void ManContacts::onFixedUpdate() {
  if (!inPool_) return;
  const double now = world()->time();
  if (!poolDrainDue(now, lastDrainTime_)) return;
  lastDrainTime_ = now;
  loseInPool();
}

void ManContacts::loseInPool() {
  PlayerControl* couple = pc.get();
  if (couple) LoveMeter(*couple).lose(kPoolLoss);  // no floor: a pool can take the meter below 0
  world()->services().haptics.pop();
  GameEventInfo drained{GameEvent::PoolDrained, node()};
  drained.byMan = true;
  announce(*this, drained);
  if (couple) {
    LoveMeter(*couple).refresh();
    togetherCases();
  }
  showEffectOver(*node(), kDebuffEffect, kDebuffEffectHeight);
}

void ManContacts::togetherCases() {
  PlayerControl& couple = *pc.get();
  if (!couple.holdingHands) return;
  // Exact comparisons: only whole-number losses from a whole-number meter land on these values.
  if (couple.love == kSadHeart) {
    play(couple.womanAnimator, "SadWalk");
    play(couple.manAnimator, "SadWalk");
  } else if (couple.love == kSideHeart) {
    // Side by side with the man on the left, as a pair that joined from his left stands, and with
    // the "TLR" sides that go with that pose (1 the one on the left, 2 the one on the right): the
    // controllers follow "TLR", and a pair that joined the other way round, or as lovers, still
    // carries its old sides, which would turn both straight back to the pose they came in with.
    setInt(couple.womanAnimator, "TLR", kRightOfPair);
    play(couple.womanAnimator, "NvYou");
    setInt(couple.manAnimator, "TLR", kLeftOfPair);
    play(couple.manAnimator, "manZuo");
    Tweens& tweens = world()->tweens();
    if (Node* woman = couple.womanCarrier.get())
      tweens.moveLocalAxis(*woman, Axis::X, kSideOffset, kSideSeconds);
    if (Node* man = couple.manCarrier.get()) tweens.moveLocalAxis(*man, Axis::X, -kSideOffset, kSideSeconds);
  }
}

// --- course events -------------------------------------------------------------------------------

void ManContacts::onEnd() {
  PlayerControl* couple = pc.get();
  if (!couple) return;
  couple->walkSpeed = 0.0f;
  couple->steering = false;
  couple->canSteer = false;

  CreateTerrain* generator = track.get();
  const LoveStage stage = loveStageOf(couple->love);
  GameEventInfo ended{GameEvent::EndReached, node()};
  ended.to = static_cast<int>(stage);
  switch (stage) {
    case LoveStage::Lovers:
      couple->showWeddingOutfits();
      couple->walkToWeddingPlace();
      if (generator) {
        generator->OpenTheDoor();
        generator->showWeddingScene();
      }
      ended.text = "Sweet Love";
      ended.place = weddingPlace(*couple);
      break;
    case LoveStage::Strangers:
      couple->showStrangersOutfits();
      couple->walkApart();
      if (generator) {
        generator->OpenTheDoor();
        generator->showPartingScene();
      }
      ended.text = "See You Again";
      break;
    case LoveStage::Friends:
      // The dance keeps the friends' outfits they walked in with.
      couple->walkToDancePlace();
      if (generator) {
        generator->OpenTheDoor();
        generator->showDanceScene();
      }
      ended.text = "Party Time";
      break;
  }
  // The ending's sound, the wedding's confetti, the headline and the end page 7 s later.
  announce(*this, ended);
}

void ManContacts::onJumpPos() {
  PlayerControl* couple = pc.get();
  if (!couple) return;
  couple->canSteer = false;
  Handle<PlayerControl> landing(couple);
  world()
      ->tweens()
      .moveLocalAxis(*couple->node(), Axis::Y, 0.0f, kDropSeconds)
      .ease(Ease::Linear)
      .onComplete([landing] {
        PlayerControl* c = landing.get();
        if (!c) return;
        c->canSteer = true;
        setBool(c->manAnimator, "Landing", false);
        setBool(c->womanAnimator, "Landing", false);
        c->walkSpeed = PlayerControl::kWalkSpeed;
      });
  setBool(couple->manAnimator, "Landing", true);
  setBool(couple->womanAnimator, "Landing", true);
  couple->walkSpeed = kDropSpeed;
}

void ManContacts::onDead() {
  world()->services().haptics.peek();
  // The sound, the dust at his feet, the shake and the retry page 1.5 s later.
  announce(*this, {GameEvent::FellInPit, node()});
  PlayerControl* couple = pc.get();
  if (couple) {
    couple->walkSpeed = 0.0f;
    couple->canSteer = false;
    play(couple->manAnimator, "ManLanding");
    play(couple->womanAnimator, "WomanLanding");
    Tweens& tweens = world()->tweens();
    if (Node* man = couple->manCarrier.get()) tweens.moveLocalAxis(*man, Axis::Y, kSinkY, kSinkSeconds);
    if (Node* woman = couple->womanCarrier.get()) tweens.moveLocalAxis(*woman, Axis::Y, kSinkY, kSinkSeconds);
  }
}

}  // namespace sbs
