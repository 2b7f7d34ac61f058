/*
 * Runs the couple: walking forward, steering as mirrored partners, joining hands, parting and
 * changing clothes. onUpdate() turns the pointer into `steering` and the walking speed;
 * onFixedUpdate() then moves the root, the two carriers under it, and the join state. That state
 * is a cycle: holdingHands is set when the pair comes close, joinPlaced once they are posed, and
 * onPartingEnd() clears both after a swipe has pulled them apart. Init() puts back the start pose
 * and also runs at creation, after the lookups it depends on; contacts and stairs write `love`,
 * `laneHalfWidth` and `climbing` from outside.
 */
#include "couple/player_control.h"

#include <string>

#include "couple/love_meter.h"
#include "couple/player_info.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/tween/tweens.h"
#include "platform/ui/ui_system.h"
#include "shared/game_events.h"
#include "shared/sound_names.h"

namespace sbs {

namespace {

// Tuning of the walk and the steering.
constexpr float kDragFactor = 0.2f;
// Equal to kFullLane in couple/climb_stairs.h, which a narrow flight gives back after its lift; if
// the two differed, the lane would change width after the first such climb.
constexpr float kLaneHalfWidth = 2.0f;
// Smaller than both the 0.5 start offset and kPartedX, so a pair just reset or just parted is out
// of joining range.
constexpr float kJoinDistance = 0.4f;
// Measured in scaled drag, like dragTotal: with kDragFactor 0.2, the pointer axis has to add up to
// a net movement of more than 1.0.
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
          .state("ManTrs", &PlayerControl::manCarrier)
          .state("WomanTrs", &PlayerControl::womanCarrier)
          .computed("ManAm", FieldKind::Ref,
                    [](const PlayerControl& p) { return componentPath(p.manAnimator); })
          .computed("WomanAm", FieldKind::Ref,
                    [](const PlayerControl& p) { return componentPath(p.womanAnimator); })
          .field("isControl", &PlayerControl::steering)
          .field("isTogether", &PlayerControl::holdingHands)
          .field("togethered", &PlayerControl::joinPlaced)
          .field("canControl", &PlayerControl::canSteer)
          .field("canNextMove", &PlayerControl::mayJoinAgain)
          .field("isUpStair", &PlayerControl::climbing)
          .field("MoveSpeed", &PlayerControl::walkSpeed)
          .field("length", &PlayerControl::dragAtJoin)
          .field("swip", &PlayerControl::manTargetX)
          .field("pos", &PlayerControl::dragTotal)
          .field("thresholdValeu", &PlayerControl::laneHalfWidth)
          .field("threshold", &PlayerControl::joinDistance)
          .field("Heart", &PlayerControl::love)
          .state("End", &PlayerControl::endArea)
          .state("hunsha1", &PlayerControl::weddingOutfitMan)
          .state("hunsha2", &PlayerControl::weddingOutfitWoman)
          .state("qinglvfu1", &PlayerControl::loversOutfitMan)
          .state("qinglvfu2", &PlayerControl::loversOutfitWoman)
          .state("moshengren1", &PlayerControl::strangersOutfitMan)
          .state("moshengren2", &PlayerControl::strangersOutfitWoman)
          .state("pengyou1", &PlayerControl::friendsOutfitMan)
          .state("pengyou2", &PlayerControl::friendsOutfitWoman)
          .state("Camera1", &PlayerControl::followCamera)
          .computed("UIM", FieldKind::Ref, [](const PlayerControl& p) { return componentPath(p.overlay); })
          .field("stepRayUpper", &PlayerControl::stepRayUpper)
          .method("Init", &PlayerControl::Init)
          .method("ShowMoShengRen", &PlayerControl::showStrangersOutfits)
          .method("ShowPengYou", &PlayerControl::showFriendsOutfits)
          .method("ShowQingLvFu", &PlayerControl::showLoversOutfits)
          .method("ShowHunSha", &PlayerControl::showWeddingOutfits)
          .method("SetAnimator", &PlayerControl::setAnimatorsLove)
          .method("EndDance", &PlayerControl::startDance)
          .method("EndKiss", &PlayerControl::startKiss)
          .method("EndMoveAn", &PlayerControl::letGoAndWalk)
          .method("EndMoveHunliPos", &PlayerControl::walkToWeddingPlace)
          .method("EndMoveDancePos", &PlayerControl::walkToDancePlace)
          .method("EndMoveFenDao", &PlayerControl::walkApart)
          .build();
  return type;
}

// --- creation ----------------------------------------------------------------------------------

// In the order the scene check names what is missing: the carriers, their animators, the end
// area, the outfits, the camera and the overlay.
const LookupTable<PlayerControl>& PlayerControl::lookups() {
  static const auto table =
      LookupTable<PlayerControl>("Player")
          .child("Man", &PlayerControl::manCarrier)
          .child("Woman", &PlayerControl::womanCarrier)
          .child("Man/Man", &PlayerControl::manAnimator)
          .child("Woman/Women", &PlayerControl::womanAnimator)
          .tag("End", &PlayerControl::endArea)
          .child("Man/Man/Genesis8Male/Wedding_Suit", &PlayerControl::weddingOutfitMan)
          .child("Woman/Women/Genesis8Female/Wedding_dress", &PlayerControl::weddingOutfitWoman)
          .child("Man/Man/Genesis8Male/TshiftMan", &PlayerControl::loversOutfitMan)
          .child("Woman/Women/Genesis8Female/TshiftWomen", &PlayerControl::loversOutfitWoman)
          .child("Man/Man/Genesis8Male/sailor_suit_man", &PlayerControl::strangersOutfitMan)
          .child("Woman/Women/Genesis8Female/sailor_suit", &PlayerControl::strangersOutfitWoman)
          .child("Man/Man/Genesis8Male/Shift_jersey", &PlayerControl::friendsOutfitMan)
          .child("Woman/Women/Genesis8Female/ShiftDress", &PlayerControl::friendsOutfitWoman)
          .tag("MainCamera", &PlayerControl::followCamera)
          .tag("UIM", "UIManager", &PlayerControl::overlay);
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
  PlayerInfo& progress = PlayerInfo::of(w);
  services.analytics.gameStarted(std::to_string(progress.PlayerLv));

  // Has to precede Init(), which poses the nodes and animators found here.
  lookups().resolve(*this);

  // The store is attached first because init() reads the saved progress from it.
  progress.useStore(&services.store());
  progress.init();

  Init();
}

// --- start state -------------------------------------------------------------------------------

void PlayerControl::Init() {
  Node* root = node();
  Node* man = manCarrier.get();
  Node* woman = womanCarrier.get();
  Node* camera = followCamera.get();

  // A reset must hold: a lift, a fall or a parting still under way would otherwise carry on
  // moving the couple away from the start.
  if (World* w = world()) {
    for (Node* n : {root, man, woman, camera})
      if (n) w->tweens().kill(*n);
  }

  root->setLocalPosition(Vec3(0.0f));
  if (man) man->setLocalPosition(Vec3(-0.5f, 0.0f, 0.0f));
  if (woman) woman->setLocalPosition(Vec3(0.5f, 0.0f, 0.0f));

  // Zero also marks the walk as not started: onUpdate() tests for it to play the starting sound.
  walkSpeed = 0.0f;
  dragTotal = 0.0f;
  laneHalfWidth = kLaneHalfWidth;
  joinDistance = kJoinDistance;

  if (man) man->setLocalEulerAngles(Vec3(0.0f));
  if (woman) woman->setLocalEulerAngles(Vec3(0.0f));

  canSteer = true;
  steering = false;
  climbing = false;

  setInt(womanAnimator, "TLR", 0);
  setInt(manAnimator, "TLR", 0);
  setFloat(womanAnimator, "Heart", 0.0f);
  setBool(manAnimator, "Landing", false);
  setBool(womanAnimator, "Landing", false);
  setFloat(manAnimator, "Heart", 0.0f);

  play(manAnimator, "SadWalk");
  play(womanAnimator, "SadWalk");

  setBool(manAnimator, "Togethered", false);
  setBool(womanAnimator, "Togethered", false);

  // Frozen until the first press.
  setSpeed(manAnimator, 0.0f);
  setSpeed(womanAnimator, 0.0f);

  // Called directly rather than through ShowOutfitsByStage(), which would judge by the old `love`,
  // cleared further down, and could raise OutfitsChanged for a reset.
  showStrangersOutfits();

  if (camera) {
    camera->setLocalPosition(Vec3(0.0f, 4.0f, -7.2f));
    camera->setLocalEulerAngles(Vec3(20.0f, 0.0f, 0.0f));
  }

  love = 0.0f;
}

void PlayerControl::onStart() {
  if (World* w = world()) GameEvents::of(*w).raise({GameEvent::LevelShown, node()});
  showStrangersOutfits();
  if (Node* camera = followCamera.get()) camera->setActive(true);
}

// --- pointer -----------------------------------------------------------------------------------

void PlayerControl::onUpdate() {
  Input& input = world()->input();
  // A press on a button of the overlay (the speaker) is the button's, not the start of a walk.
  if (input.getMouseButtonDown(0) && canSteer && !world()->ui().pressedButton()) {
    // Tested before walkSpeed is set below; presses made while walking stay silent.
    if (walkSpeed == 0.0f) world()->audio().play(sounds::kStart);  // the tap that sets them off
    steering = true;
    GameEvents::of(*world()).raise({GameEvent::Pressed, node()});
    walkSpeed = PlayerControl::kWalkSpeed;
    setSpeed(manAnimator, 1.0f);
    setSpeed(womanAnimator, 1.0f);
  }
  // Lifting the finger ends steering only: the couple walks on.
  if (input.getMouseButtonUp(0) && canSteer) steering = false;
}

// --- physics step ------------------------------------------------------------------------------

void PlayerControl::onFixedUpdate() {
  // The order of the parts matters: steering places the carriers, the join test reads where they
  // ended up, a new join is posed in the same step, the swipe is measured from the drag at that
  // moment, and the stair rule corrects x last.
  World& w = *world();
  Node& root = *node();

  Vec3 rootPos = root.position();
  // Speed times step length moves z alone; y is written back as read, so a stair lift under way
  // keeps its height.
  rootPos.z += walkSpeed * w.deltaTime();
  root.setPosition(rootPos);

  Node* man = manCarrier.get();
  Node* woman = womanCarrier.get();
  if (!man) return;  // nothing to steer, join or part without the man

  const float movement = w.input().getAxis("Mouse X");

  if (steering) {
    manTargetX = man->position().x + kDragFactor * movement;
    // Counts the whole drag, before the lane limit: with the man at 1.9 and a movement of 1.0, the
    // target 2.1 is cut to 2.0 but dragTotal still grows by 0.2.
    dragTotal += kDragFactor * movement;
    // Joined or parting, the drag still counts towards the parting swipe but moves nobody.
    if (!holdingHands) {
      if (manTargetX <= -laneHalfWidth)
        manTargetX = -laneHalfWidth;
      else if (manTargetX >= laneHalfWidth)
        manTargetX = laneHalfWidth;
      const Vec3 manPos = man->position();
      man->setPosition(Vec3(manTargetX, manPos.y, manPos.z));
      // Mirrored across world x = 0 and given the man's y and z, so limiting his x limits hers as
      // well and they stay level.
      if (woman) woman->setPosition(Vec3(-manTargetX, manPos.y, manPos.z));
    }
  }

  const float manX = man->localPosition().x;
  // Joining takes a finger on the screen: a pair that is near but not being steered stays as it
  // is, and mayJoinAgain holds off a new join until the last parting has finished.
  if (manX > -joinDistance && manX < joinDistance && steering && mayJoinAgain && !holdingHands)
    holdingHands = true;

  // A friends' join leaves one animator at "TLR" 1 and the other at 2, so testing both for 1
  // catches either arrangement. Joined friends stand 0.35 from the middle, inside 0.4, and keep
  // their pose; beyond that it is dropped.
  if ((manX < -joinDistance || manX > joinDistance) &&
      (getInt(manAnimator, "TLR") == 1 || getInt(womanAnimator, "TLR") == 1)) {
    play(manAnimator, "NormalWalk");
    play(womanAnimator, "NormalWalk");
    setInt(manAnimator, "TLR", 0);
    setInt(womanAnimator, "TLR", 0);
  }

  if (holdingHands && !joinPlaced) {
    joinPlaced = true;
    w.audio().play(sounds::kJoin);
    setBool(manAnimator, "Togethered", true);
    placeJoinedPair(movement);
    // Drag up to now brought them together and must not count towards the swipe that parts them.
    dragAtJoin = dragTotal;
  }

  if (joinPlaced) {
    mayJoinAgain = false;
    const float d = dragTotal - dragAtJoin;
    // Joined at a drag of 1.3, the pair parts to the right once the total passes 1.5, or to the
    // left below 1.1.
    if (d > kSwipe || d < -kSwipe) {
      startParting(d > kSwipe);
      setInt(womanAnimator, "TLR", 0);
      setInt(manAnimator, "TLR", 0);
      play(manAnimator, "NormalWalk");
      play(womanAnimator, "NormalWalk");
      // Restarts the swipe from here. The join flags stay set until the tween ends, so without
      // this the same drag would start the parting again on the following steps.
      dragAtJoin = dragTotal;
    }
  }

  if (climbing) {
    // Compared in double precision: a man already put at -1.8f reads as just inside -1.8 and is
    // put there again, which changes nothing.
    const double m = man->localPosition().x;
    // A man strictly between 0.5 and 1.8 on either side is moved out to 1.8. Steered from -1.8 to
    // -1.6, he is put back in the same step; strangers joined at exactly 0.5 and friends at 0.35
    // are left where they are.
    if (m < -0.5 && m > -1.8) {
      man->setLocalPosition(Vec3(-1.8f, 0.0f, 0.0f));
      setLocalPosition(womanCarrier, Vec3(1.8f, 0.0f, 0.0f));
    } else if (m > 0.5 && m < 1.8) {
      man->setLocalPosition(Vec3(1.8f, 0.0f, 0.0f));
      setLocalPosition(womanCarrier, Vec3(-1.8f, 0.0f, 0.0f));
    }
  }
}

void PlayerControl::placeJoinedPair(float movement) {
  // The direction of the drag tells which side he came from: moving right, he was on the left, so
  // he is put there and the woman on the right.
  const bool rightward = movement > 0.0f;  // no movement counts as leftward
  switch (loveStageOf(love)) {
    case LoveStage::Lovers:
      // Close enough that direction makes no difference; both get the same "TLR" and no clip is
      // played by name.
      setLocalPosition(manCarrier, Vec3(0.0f, 0.0f, 0.0f));
      setLocalPosition(womanCarrier, Vec3(0.05f, 0.0f, 0.0f));
      setInt(manAnimator, "TLR", 3);
      setInt(womanAnimator, "TLR", 3);
      break;
    case LoveStage::Strangers:
      // Held apart at their start spacing: each keeps the side it came from.
      setLocalPosition(manCarrier, Vec3(rightward ? -0.5f : 0.5f, 0.0f, 0.0f));
      setLocalPosition(womanCarrier, Vec3(rightward ? 0.5f : -0.5f, 0.0f, 0.0f));
      break;
    case LoveStage::Friends:
      setLocalPosition(manCarrier, Vec3(rightward ? -0.35f : 0.35f, 0.0f, 0.0f));
      setLocalPosition(womanCarrier, Vec3(rightward ? 0.35f : -0.35f, 0.0f, 0.0f));
      // "TLR" 1 is the character on the left of the pair, 2 the one on the right.
      if (rightward) {
        setInt(womanAnimator, "TLR", 2);
        play(womanAnimator, "NvYou");
        setInt(manAnimator, "TLR", 1);
        play(manAnimator, "manZuo");
      } else {
        setInt(womanAnimator, "TLR", 1);
        play(womanAnimator, "nvZuo");
        setInt(manAnimator, "TLR", 2);
        play(manAnimator, "menYou");
      }
      break;
  }
}

// The swipe decides the sides, not where they stood: friends posed with him at -0.35 and swiped
// right cross over, he to 0.55 and she to -0.55. Steering moves nobody meanwhile, because
// holdingHands is still set.
void PlayerControl::startParting(bool swipeRight) {
  world()->audio().play(sounds::kPart);
  Tweens& tweens = world()->tweens();
  const float manTarget = swipeRight ? kPartedX : -kPartedX;
  Node* man = manCarrier.get();
  Node* woman = womanCarrier.get();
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

// Reopens the cycle: steering moves the carriers again and a new join is allowed. The tween has
// left the pair at 0.55, beyond the 0.4 join distance, so they do not rejoin at once.
void PlayerControl::onPartingEnd() {
  mayJoinAgain = true;
  holdingHands = false;
  joinPlaced = false;
  setBool(manAnimator, "Togethered", false);
}

// --- outfits -----------------------------------------------------------------------------------

void PlayerControl::showOutfitSet(const NodeRef& man, const NodeRef& woman) {
  // Goes through the eight outfits and turns on the two whose addresses match the arguments.
  // Callers must pass this object's own members; a copied NodeRef would match none and hide its
  // outfit with the rest.
  for (NodeRef PlayerControl::*outfit :
       {&PlayerControl::loversOutfitMan, &PlayerControl::loversOutfitWoman, &PlayerControl::weddingOutfitMan,
        &PlayerControl::weddingOutfitWoman, &PlayerControl::friendsOutfitMan,
        &PlayerControl::friendsOutfitWoman, &PlayerControl::strangersOutfitMan,
        &PlayerControl::strangersOutfitWoman}) {
    const NodeRef& ref = this->*outfit;
    setActive(ref, &ref == &man || &ref == &woman);
  }
}

void PlayerControl::showStrangersOutfits() { showOutfitSet(strangersOutfitMan, strangersOutfitWoman); }
void PlayerControl::showFriendsOutfits() { showOutfitSet(friendsOutfitMan, friendsOutfitWoman); }
void PlayerControl::showLoversOutfits() { showOutfitSet(loversOutfitMan, loversOutfitWoman); }

void PlayerControl::showWeddingOutfits() {
  world()->services().log.debug("显示婚纱");
  showOutfitSet(weddingOutfitMan, weddingOutfitWoman);
}

void PlayerControl::setAnimatorsLove() {
  // The animators hold their own copy of the meter; after a change it keeps the old value until
  // this runs, which LoveMeter::refresh() does last, or leaves for a later refresh.
  setFloat(manAnimator, "Heart", love);
  setFloat(womanAnimator, "Heart", love);
}

// --- quit --------------------------------------------------------------------------------------

void PlayerControl::onQuit() {
  // The report takes level and coins from the same PlayerInfo that onCreate() set up, with the
  // level as text, as in gameStarted().
  PlayerInfo& progress = PlayerInfo::of(*world());
  world()->services().analytics.gameFinished(true, static_cast<double>(progress.PlayerCoin),
                                             std::to_string(progress.PlayerLv));
  progress.SavePlayerLevel();
}

}  // namespace sbs
