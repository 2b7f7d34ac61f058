#include "couple/player_control.h"

#include <string>

#include "couple/love_stages.h"
#include "couple/player_info.h"
#include "game/sound_names.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_manager.h"

namespace sbs {

namespace {

// Tuning of the walk and the steering.
constexpr float kWalkSpeed = 4.5f;
constexpr float kDragFactor = 0.2f;
constexpr float kLaneHalfWidth = 2.0f;
constexpr float kJoinDistance = 0.4f;
constexpr float kSwipe = 0.2f;
constexpr float kPartedX = 0.55f;
constexpr float kPartingSeconds = 0.25f;

using safe::getInt;
using safe::play;
using safe::setActive;
using safe::setBool;
using safe::setFloat;
using safe::setInt;
using safe::setLocalPosition;
using safe::setSpeed;

template <class T>
Json componentPath(const Handle<T>& h) {
  return componentRefJson(h.get());
}

}  // namespace

const TypeInfo& PlayerControl::staticType() {
  static const TypeInfo type =
      TypeBuilder<PlayerControl>("PlayerControl")
          .state("ManTrs", &PlayerControl::ManTrs)
          .state("WomanTrs", &PlayerControl::WomanTrs)
          .computed("ManAm", FieldKind::Ref, [](const PlayerControl& p) { return componentPath(p.ManAm); })
          .computed("WomanAm", FieldKind::Ref,
                    [](const PlayerControl& p) { return componentPath(p.WomanAm); })
          .field("isControl", &PlayerControl::isControl)
          .field("isTogether", &PlayerControl::isTogether)
          .field("togethered", &PlayerControl::togethered)
          .field("canControl", &PlayerControl::canControl)
          .field("canNextMove", &PlayerControl::canNextMove)
          .field("isUpStair", &PlayerControl::isUpStair)
          .field("MoveSpeed", &PlayerControl::MoveSpeed)
          .field("length", &PlayerControl::length)
          .field("swip", &PlayerControl::swip)
          .field("pos", &PlayerControl::pos)
          .field("thresholdValeu", &PlayerControl::thresholdValeu)
          .field("threshold", &PlayerControl::threshold)
          .field("Heart", &PlayerControl::Heart)
          .state("End", &PlayerControl::End)
          .state("hunsha1", &PlayerControl::hunsha1)
          .state("hunsha2", &PlayerControl::hunsha2)
          .state("qinglvfu1", &PlayerControl::qinglvfu1)
          .state("qinglvfu2", &PlayerControl::qinglvfu2)
          .state("moshengren1", &PlayerControl::moshengren1)
          .state("moshengren2", &PlayerControl::moshengren2)
          .state("pengyou1", &PlayerControl::pengyou1)
          .state("pengyou2", &PlayerControl::pengyou2)
          .state("Camera1", &PlayerControl::Camera1)
          .computed("UIM", FieldKind::Ref, [](const PlayerControl& p) { return componentPath(p.UIM); })
          .field("stepRayUpper", &PlayerControl::stepRayUpper)
          .method("Init", &PlayerControl::Init)
          .method("ShowMoShengRen", &PlayerControl::ShowMoShengRen)
          .method("ShowPengYou", &PlayerControl::ShowPengYou)
          .method("ShowQingLvFu", &PlayerControl::ShowQingLvFu)
          .method("ShowHunSha", &PlayerControl::ShowHunSha)
          .method("SetAnimator", &PlayerControl::SetAnimator)
          .method("EndDance", &PlayerControl::EndDance)
          .method("EndKiss", &PlayerControl::EndKiss)
          .method("EndMoveAn", &PlayerControl::EndMoveAn)
          .method("EndMoveHunliPos", &PlayerControl::EndMoveHunliPos)
          .method("EndMoveDancePos", &PlayerControl::EndMoveDancePos)
          .method("EndMoveFenDao", &PlayerControl::EndMoveFenDao)
          .build();
  return type;
}

// --- creation ----------------------------------------------------------------------------------

// In the order the scene check names what is missing: the carriers, their animators, the end
// area, the outfits, the camera and the overlay.
const LookupTable<PlayerControl>& PlayerControl::lookups() {
  static const auto table = LookupTable<PlayerControl>("Player")
                                .child("Man", &PlayerControl::ManTrs)
                                .child("Woman", &PlayerControl::WomanTrs)
                                .child("Man/Man", &PlayerControl::ManAm)
                                .child("Woman/Women", &PlayerControl::WomanAm)
                                .tag("End", &PlayerControl::End)
                                .child("Man/Man/Genesis8Male/Wedding_Suit", &PlayerControl::hunsha1)
                                .child("Woman/Women/Genesis8Female/Wedding_dress", &PlayerControl::hunsha2)
                                .child("Man/Man/Genesis8Male/TshiftMan", &PlayerControl::qinglvfu1)
                                .child("Woman/Women/Genesis8Female/TshiftWomen", &PlayerControl::qinglvfu2)
                                .child("Man/Man/Genesis8Male/sailor_suit_man", &PlayerControl::moshengren1)
                                .child("Woman/Women/Genesis8Female/sailor_suit", &PlayerControl::moshengren2)
                                .child("Man/Man/Genesis8Male/Shift_jersey", &PlayerControl::pengyou1)
                                .child("Woman/Women/Genesis8Female/ShiftDress", &PlayerControl::pengyou2)
                                .tag("MainCamera", &PlayerControl::Camera1)
                                .tag("UIM", &PlayerControl::UIM);
  return table;
}

const LookupTable<EndMarks>& EndMarks::lookups() {
  // In the order the wedding, the dance and the parting read them.
  static const auto table = LookupTable<EndMarks>("End")
                                .child("Scence2/StartPos", &EndMarks::wedding)
                                .child("Scence3/StartPos", &EndMarks::dance)
                                .child("Scence1/StartPos", &EndMarks::parting)
                                .child("Scence1/EndPos1", &EndMarks::partingEnd1)
                                .child("Scence1/EndPos2", &EndMarks::partingEnd2);
  return table;
}

void PlayerControl::onCreate() {
  World& w = *world();
  Services& services = w.services();
  services.screen.multiTouchEnabled = false;
  services.screen.neverSleep = true;
  // The level held in memory: the store is read below, so the first scene of a run reports 1.
  services.analytics.gameStarted(std::to_string(PlayerInfo::PlayerLv));

  lookups().resolve(*this);

  PlayerInfo::useStore(&services.store());
  PlayerInfo::init();

  Init();
}

// --- start state -------------------------------------------------------------------------------

void PlayerControl::Init() {
  Node* root = node();
  Node* man = ManTrs.get();
  Node* woman = WomanTrs.get();
  Node* camera = Camera1.get();

  // A reset must hold: a lift, a fall or a parting still under way would otherwise carry on
  // moving the couple away from the start.
  if (World* w = world()) {
    for (Node* n : {root, man, woman, camera})
      if (n) w->tweens().kill(*n);
  }

  root->setLocalPosition(Vec3(0.0f));
  if (man) man->setLocalPosition(Vec3(-0.5f, 0.0f, 0.0f));
  if (woman) woman->setLocalPosition(Vec3(0.5f, 0.0f, 0.0f));

  MoveSpeed = 0.0f;
  pos = 0.0f;
  thresholdValeu = kLaneHalfWidth;
  threshold = kJoinDistance;

  if (man) man->setLocalEulerAngles(Vec3(0.0f));
  if (woman) woman->setLocalEulerAngles(Vec3(0.0f));

  canControl = true;
  isControl = false;
  isUpStair = false;

  setInt(WomanAm, "TLR", 0);
  setInt(ManAm, "TLR", 0);
  setFloat(WomanAm, "Heart", 0.0f);
  setBool(ManAm, "Landing", false);
  setBool(WomanAm, "Landing", false);
  setFloat(ManAm, "Heart", 0.0f);

  play(ManAm, "SadWalk");
  play(WomanAm, "SadWalk");

  setBool(ManAm, "Togethered", false);
  setBool(WomanAm, "Togethered", false);

  // Frozen until the first press.
  setSpeed(ManAm, 0.0f);
  setSpeed(WomanAm, 0.0f);

  ShowMoShengRen();

  if (camera) {
    camera->setLocalPosition(Vec3(0.0f, 4.0f, -7.2f));
    camera->setLocalEulerAngles(Vec3(20.0f, 0.0f, 0.0f));
  }

  Heart = 0.0f;
}

void PlayerControl::onStart() {
  if (UIM) UIM->UpdateLevelText();
  ShowMoShengRen();
  if (Node* camera = Camera1.get()) camera->setActive(true);
}

// --- pointer -----------------------------------------------------------------------------------

void PlayerControl::onUpdate() {
  Input& input = world()->input();
  // A press on a button of the overlay (the speaker) is the button's, not the start of a walk.
  if (input.getMouseButtonDown(0) && canControl && !world()->ui().pressedButton()) {
    if (MoveSpeed == 0.0f) world()->audio().play(sounds::kStart);  // the tap that sets them off
    isControl = true;
    if (UIM) UIM->HideTeaching();
    MoveSpeed = kWalkSpeed;
    setSpeed(ManAm, 1.0f);
    setSpeed(WomanAm, 1.0f);
  }
  // Lifting the finger ends steering only: the couple walks on.
  if (input.getMouseButtonUp(0) && canControl) isControl = false;
}

// --- physics step ------------------------------------------------------------------------------

void PlayerControl::onFixedUpdate() {
  World& w = *world();
  Node& root = *node();

  Vec3 rootPos = root.position();
  rootPos.z += MoveSpeed * w.deltaTime();
  root.setPosition(rootPos);

  Node* man = ManTrs.get();
  Node* woman = WomanTrs.get();
  if (!man) return;  // nothing to steer, join or part without the man

  const float movement = w.input().getAxis("Mouse X");

  if (isControl) {
    swip = man->position().x + kDragFactor * movement;
    pos += kDragFactor * movement;
    // Joined or parting, the drag still counts towards the parting swipe but moves nobody.
    if (!isTogether) {
      if (swip <= -thresholdValeu)
        swip = -thresholdValeu;
      else if (swip >= thresholdValeu)
        swip = thresholdValeu;
      const Vec3 manPos = man->position();
      man->setPosition(Vec3(swip, manPos.y, manPos.z));
      if (woman) woman->setPosition(Vec3(-swip, manPos.y, manPos.z));
    }
  }

  const float manX = man->localPosition().x;
  if (manX > -threshold && manX < threshold && isControl && canNextMove && !isTogether) isTogether = true;

  if ((manX < -threshold || manX > threshold) && (getInt(ManAm, "TLR") == 1 || getInt(WomanAm, "TLR") == 1)) {
    play(ManAm, "NormalWalk");
    play(WomanAm, "NormalWalk");
    setInt(ManAm, "TLR", 0);
    setInt(WomanAm, "TLR", 0);
  }

  if (isTogether && !togethered) {
    togethered = true;
    w.audio().play(sounds::kJoin);
    setBool(ManAm, "Togethered", true);
    placeJoinedPair(movement);
    length = pos;
  }

  if (togethered) {
    canNextMove = false;
    const float d = pos - length;
    if (d > kSwipe || d < -kSwipe) {
      startParting(d > kSwipe);
      setInt(WomanAm, "TLR", 0);
      setInt(ManAm, "TLR", 0);
      play(ManAm, "NormalWalk");
      play(WomanAm, "NormalWalk");
      length = pos;
    }
  }

  if (isUpStair) {
    // Compared in double precision: a man already put at -1.8f reads as just inside -1.8 and is
    // put there again, which changes nothing.
    const double m = man->localPosition().x;
    if (m < -0.5 && m > -1.8) {
      man->setLocalPosition(Vec3(-1.8f, 0.0f, 0.0f));
      setLocalPosition(WomanTrs, Vec3(1.8f, 0.0f, 0.0f));
    } else if (m > 0.5 && m < 1.8) {
      man->setLocalPosition(Vec3(1.8f, 0.0f, 0.0f));
      setLocalPosition(WomanTrs, Vec3(-1.8f, 0.0f, 0.0f));
    }
  }
}

void PlayerControl::placeJoinedPair(float movement) {
  const bool rightward = movement > 0.0f;  // no movement counts as leftward
  switch (loveStageOf(Heart)) {
    case LoveStage::Lovers:
      setLocalPosition(ManTrs, Vec3(0.0f, 0.0f, 0.0f));
      setLocalPosition(WomanTrs, Vec3(0.05f, 0.0f, 0.0f));
      setInt(ManAm, "TLR", 3);
      setInt(WomanAm, "TLR", 3);
      break;
    case LoveStage::Strangers:
      // Held apart at their start spacing: each keeps the side it came from.
      setLocalPosition(ManTrs, Vec3(rightward ? -0.5f : 0.5f, 0.0f, 0.0f));
      setLocalPosition(WomanTrs, Vec3(rightward ? 0.5f : -0.5f, 0.0f, 0.0f));
      break;
    case LoveStage::Friends:
      setLocalPosition(ManTrs, Vec3(rightward ? -0.35f : 0.35f, 0.0f, 0.0f));
      setLocalPosition(WomanTrs, Vec3(rightward ? 0.35f : -0.35f, 0.0f, 0.0f));
      // "TLR" 1 is the character on the left of the pair, 2 the one on the right.
      if (rightward) {
        setInt(WomanAm, "TLR", 2);
        play(WomanAm, "NvYou");
        setInt(ManAm, "TLR", 1);
        play(ManAm, "manZuo");
      } else {
        setInt(WomanAm, "TLR", 1);
        play(WomanAm, "nvZuo");
        setInt(ManAm, "TLR", 2);
        play(ManAm, "menYou");
      }
      break;
  }
}

void PlayerControl::startParting(bool swipeRight) {
  world()->audio().play(sounds::kPart);
  Tweens& tweens = world()->tweens();
  const float manTarget = swipeRight ? kPartedX : -kPartedX;
  Node* man = ManTrs.get();
  Node* woman = WomanTrs.get();
  Tween manTween, womanTween;
  if (man) manTween = tweens.moveLocalAxis(*man, Axis::X, manTarget, kPartingSeconds).ease(Ease::Linear);
  if (woman)
    womanTween = tweens.moveLocalAxis(*woman, Axis::X, -manTarget, kPartingSeconds).ease(Ease::Linear);

  // The woman's tween ends the parting; without her the man's does, so the pair never stays
  // stuck joined.
  Handle<PlayerControl> self(this);
  auto end = [self] {
    if (PlayerControl* pc = self.get()) pc->onPartingEnd();
  };
  if (woman)
    womanTween.onComplete(end);
  else if (man)
    manTween.onComplete(end);
}

void PlayerControl::onPartingEnd() {
  canNextMove = true;
  isTogether = false;
  togethered = false;
  setBool(ManAm, "Togethered", false);
}

// --- outfits -----------------------------------------------------------------------------------

void PlayerControl::showOutfitSet(const NodeRef& man, const NodeRef& woman) {
  for (NodeRef PlayerControl::*outfit :
       {&PlayerControl::qinglvfu1, &PlayerControl::qinglvfu2, &PlayerControl::hunsha1,
        &PlayerControl::hunsha2, &PlayerControl::pengyou1, &PlayerControl::pengyou2,
        &PlayerControl::moshengren1, &PlayerControl::moshengren2}) {
    const NodeRef& ref = this->*outfit;
    setActive(ref, &ref == &man || &ref == &woman);
  }
}

void PlayerControl::ShowMoShengRen() { showOutfitSet(moshengren1, moshengren2); }
void PlayerControl::ShowPengYou() { showOutfitSet(pengyou1, pengyou2); }
void PlayerControl::ShowQingLvFu() { showOutfitSet(qinglvfu1, qinglvfu2); }

void PlayerControl::ShowHunSha() {
  world()->services().log.debug("显示婚纱");
  showOutfitSet(hunsha1, hunsha2);
}

void PlayerControl::SetAnimator() {
  setFloat(ManAm, "Heart", Heart);
  setFloat(WomanAm, "Heart", Heart);
}

// --- quit --------------------------------------------------------------------------------------

void PlayerControl::onQuit() {
  world()->services().analytics.gameFinished(true, static_cast<double>(PlayerInfo::PlayerCoin),
                                             std::to_string(PlayerInfo::PlayerLv));
  PlayerInfo::SavePlayerLevel();
}

}  // namespace sbs
