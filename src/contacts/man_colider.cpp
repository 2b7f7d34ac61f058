#include "contacts/man_colider.h"

#include <string>

#include "contacts/contact_steps.h"
#include "contacts/pit_dust.h"
#include "contacts/pool_splash.h"
#include "couple/love_stages.h"
#include "couple/player_control.h"
#include "game/sound_names.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "scenery/camera_shake.h"
#include "scenery/wedding_confetti.h"
#include "track/create_terrain.h"
#include "track/object_pool_manager.h"
#include "ui/heart_flight.h"
#include "ui/ui_manager.h"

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
constexpr float kWalkSpeed = 4.5f;

// The pit.
constexpr float kSinkY = -3.0f;
constexpr float kSinkSeconds = 2.0f;

Json pathOf(const Component* c) { return componentRefJson(c); }

using safe::play;
using safe::setBool;
using safe::setInt;

// Confetti over the wedding's place, where the ending brings the couple.
void celebrateWedding(const PlayerControl& couple) {
  EndMarks marks;
  if (const Node* end = couple.End.get()) EndMarks::lookups().resolve(*end, marks);
  if (const Node* place = marks.wedding.get()) WeddingConfetti::Celebrate(*place);
}

}  // namespace

const TypeInfo& ManColider::staticType() {
  static const TypeInfo type =
      TypeBuilder<ManColider>("ManColider")
          .computed("pc", FieldKind::Ref, [](const ManColider& m) { return pathOf(m.pc.get()); })
          .computed("uim", FieldKind::Ref, [](const ManColider& m) { return pathOf(m.uim.get()); })
          .computed("CT", FieldKind::Ref, [](const ManColider& m) { return pathOf(m.CT.get()); })
          .state("Terrain", &ManColider::Terrain)
          .state("isInPool", &ManColider::isInPool)
          // Shown as the float it always was: dumps read the same.
          .computed("InPoolTime", FieldKind::Float,
                    [](const ManColider& c) { return floatJson(static_cast<float>(c.InPoolTime)); })
          .build();
  return type;
}

// --- set-up ------------------------------------------------------------------------------------

PlayerControl* ManColider::controller() const { return pc.get(); }
UIManager* ManColider::overlay() const { return uim.get(); }

// The couple and the overlay are looked up again at a gift for the woman (kAtGift).
const LookupTable<ManColider>& ManColider::lookups() {
  static const auto table = LookupTable<ManColider>()
                                .ancestors(&ManColider::pc)
                                .tag("Terrain", &ManColider::Terrain)
                                .in(kAtStart)
                                .tag("Terrain", &ManColider::CT)
                                .in(kAtStart)
                                .tag("UIM", &ManColider::uim);
  return table;
}

void ManColider::onStart() {
  lookups().resolve(*this);
  world()->services().haptics.init();
}

void ManColider::findCoupleAndOverlay() { lookups().resolve(*this, kAtGift); }

// --- tag dispatch --------------------------------------------------------------------------------

void ManColider::onContactBegin(Node& other) {
  const std::string& tag = other.tag;
  if (tag == "ManItem") onManItem(other);
  if (tag == "WomanItem") onWomanItem(other);
  if (tag == "Diamond") takeDiamond(other, kDiamondEffect, Terrain.get(), uim.get());
  if (tag == "Diamond2") takeDiamond(other, kDiamond2Effect, Terrain.get(), uim.get());
  if (tag == "End") onEnd();
  if (tag == "JumpPos") onJumpPos();
  if (tag == "Button") pressFloorButton(other, /*byMan=*/true);
  if (tag == "Pool") {
    onPool();
    PoolSplash::At(other);
  }
  if (tag == "Dead") onDead();
  if (tag == "BothItem") onBothItem(other);
}

void ManColider::onContactEnd(Node& other) {
  if (other.tag == "Pool") isInPool = false;
}

// --- gifts ---------------------------------------------------------------------------------------

void ManColider::onManItem(Node& gift) {
  world()->services().haptics.pop();
  PlayerControl* couple = pc.get();
  if (couple) couple->Heart += kGiftLove;
  takeGift(CT.get(), gift);
  if (couple) refreshStage(*couple, uim.get());
  showEffectOver(*node(), kHeartEffect, kHeartEffectHeight);
  HeartFlight::Launch(*node());
}

void ManColider::onWomanItem(Node& gift) {
  findCoupleAndOverlay();
  world()->services().haptics.pop();
  PlayerControl* couple = pc.get();
  if (couple) {
    couple->Heart -= kGiftLove;
    if (couple->Heart < 0.0f) couple->Heart = 0.0f;
  }
  takeGift(CT.get(), gift);
  if (couple) refreshStage(*couple, uim.get());
  showEffectOver(*node(), kBrokenHeartEffect, kBrokenHeartEffectHeight);
}

void ManColider::onBothItem(Node& gift) {
  world()->services().haptics.pop();
  PlayerControl* couple = pc.get();
  if (couple) couple->Heart += kBothGiftLove;
  // Not listed for the course reset: a gift for both is used up.
  if (ObjectPoolManager* pool = ObjectPoolManager::Instance())
    pool->AddObjectToPool(gift.name, &gift);
  else
    gift.setActive(false);
  if (couple) refreshStage(*couple, uim.get());
  showEffectOver(*node(), kHeartEffect, kHeartEffectHeight);
  HeartFlight::Launch(*node());
}

// --- pools ---------------------------------------------------------------------------------------

void ManColider::onPool() {
  isInPool = true;
  world()->audio().play(sounds::kSplash);
  InPoolTime = world()->time();
  loseInPool();
}

void ManColider::onFixedUpdate() {
  if (!isInPool) return;
  const double now = world()->time();
  if (!poolDrainDue(now, InPoolTime)) return;
  InPoolTime = now;
  loseInPool();
}

void ManColider::loseInPool() {
  PlayerControl* couple = pc.get();
  if (couple) couple->Heart -= kPoolLoss;  // no floor: a pool can take the meter below 0
  world()->services().haptics.pop();
  world()->audio().play(sounds::kDrain);
  if (couple) {
    refreshStage(*couple, uim.get());
    togetherCases();
  }
  showEffectOver(*node(), kDebuffEffect, kDebuffEffectHeight);
}

void ManColider::togetherCases() {
  PlayerControl& couple = *pc.get();
  if (!couple.isTogether) return;
  // Exact comparisons: only whole-number losses from a whole-number meter land on these values.
  if (couple.Heart == kSadHeart) {
    play(couple.WomanAm, "SadWalk");
    play(couple.ManAm, "SadWalk");
  } else if (couple.Heart == kSideHeart) {
    // Side by side with the man on the left, as a pair that joined from his left stands, and with
    // the "TLR" sides that go with that pose (1 the one on the left, 2 the one on the right): the
    // controllers follow "TLR", and a pair that joined the other way round, or as lovers, still
    // carries its old sides, which would turn both straight back to the pose they came in with.
    setInt(couple.WomanAm, "TLR", kRightOfPair);
    play(couple.WomanAm, "NvYou");
    setInt(couple.ManAm, "TLR", kLeftOfPair);
    play(couple.ManAm, "manZuo");
    Tweens& tweens = world()->tweens();
    if (Node* woman = couple.WomanTrs.get()) tweens.moveLocalAxis(*woman, Axis::X, kSideOffset, kSideSeconds);
    if (Node* man = couple.ManTrs.get()) tweens.moveLocalAxis(*man, Axis::X, -kSideOffset, kSideSeconds);
  }
}

// --- course events -------------------------------------------------------------------------------

void ManColider::onEnd() {
  PlayerControl* couple = pc.get();
  if (!couple) return;
  couple->MoveSpeed = 0.0f;
  couple->isControl = false;
  couple->canControl = false;

  CreateTerrain* track = CT.get();
  const char* text = nullptr;
  switch (loveStageOf(couple->Heart)) {
    case LoveStage::Lovers:
      couple->ShowHunSha();
      couple->EndMoveHunliPos();
      if (track) {
        track->OpenTheDoor();
        track->ShowScenceTwo();
      }
      text = "Sweet Love";
      world()->audio().play(sounds::kWedding);
      celebrateWedding(*couple);
      break;
    case LoveStage::Strangers:
      couple->ShowMoShengRen();
      couple->EndMoveFenDao();
      if (track) {
        track->OpenTheDoor();
        track->ShowScenceOne();
      }
      text = "See You Again";
      world()->audio().play(sounds::kParting);
      break;
    case LoveStage::Friends:
      // The dance keeps the friends' outfits they walked in with.
      couple->EndMoveDancePos();
      if (track) {
        track->OpenTheDoor();
        track->ShowScenceThree();
      }
      text = "Party Time";
      world()->audio().play(sounds::kDance);
      break;
  }
  if (UIManager* ui = uim.get()) {
    ui->SetEndText(text);
    ui->InvokeShowEndPage();
  }
}

void ManColider::onJumpPos() {
  PlayerControl* couple = pc.get();
  if (!couple) return;
  couple->canControl = false;
  Handle<PlayerControl> landing(couple);
  world()
      ->tweens()
      .moveLocalAxis(*couple->node(), Axis::Y, 0.0f, kDropSeconds)
      .ease(Ease::Linear)
      .onComplete([landing] {
        PlayerControl* c = landing.get();
        if (!c) return;
        c->canControl = true;
        setBool(c->ManAm, "Landing", false);
        setBool(c->WomanAm, "Landing", false);
        c->MoveSpeed = kWalkSpeed;
      });
  setBool(couple->ManAm, "Landing", true);
  setBool(couple->WomanAm, "Landing", true);
  couple->MoveSpeed = kDropSpeed;
}

void ManColider::onDead() {
  world()->services().haptics.peek();
  world()->audio().play(sounds::kPit);
  PlayerControl* couple = pc.get();
  if (couple) {
    couple->MoveSpeed = 0.0f;
    couple->canControl = false;
    play(couple->ManAm, "ManLanding");
    play(couple->WomanAm, "WomanLanding");
    Tweens& tweens = world()->tweens();
    if (Node* man = couple->ManTrs.get()) tweens.moveLocalAxis(*man, Axis::Y, kSinkY, kSinkSeconds);
    if (Node* woman = couple->WomanTrs.get()) tweens.moveLocalAxis(*woman, Axis::Y, kSinkY, kSinkSeconds);
  }
  PitDust::Puff(*node());
  CameraShake::Shake();
  if (UIManager* ui = uim.get()) ui->InvokeShowRetryPage();
}

}  // namespace sbs
