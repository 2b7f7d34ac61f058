// The couple's controller, on the root node tagged "Player": finds the couple's parts, puts them in
// the start state, turns the first touch into walking and horizontal drags into mirror-symmetric
// sideways positions, joins the pair when they come close and parts them on a swipe. Holds the love
// meter `Heart` and shows the outfit set of a stage. Sends the game-started and game-finished
// analytics events and stores the level when the application quits. The three endings (wedding,
// dance, parting) are in player_control_endings.cpp.
//
// The scene it expects under its node (found once, at creation, through lookups(); a missing part
// is skipped, and `sidebyside validate` names it from the same table):
//
//   <root, tag "Player">                PlayerControl
//     Man                               manCarrier, the man's carrier
//       Man                             Animator "man" (manAnimator)
//         Genesis8Male                  the man's body: the node the man's clips pose
//           Wedding_Suit TshiftMan sailor_suit_man Shift_jersey        his four outfits
//     Woman                             womanCarrier, the woman's carrier
//       Women                           Animator "woman" (womanAnimator)
//         Genesis8Female                the woman's body: the node the woman's clips pose
//           Wedding_dress TshiftWomen sailor_suit ShiftDress           her four outfits
//     <camera, tag "MainCamera">        followCamera, placed by local coordinates behind the couple
//   <tag "UIM">  UIManager
//   <tag "End">                         End, the end area; the endings read its marks' world positions
//     Scence1/StartPos, /EndPos1, /EndPos2   the parting: where the couple stops, the walk-off ends
//     Scence2/StartPos                  the wedding's place
//     Scence3/StartPos                  the dance's place
//
// The clips of assets/anim/man.json and woman.json pose only "Genesis8Male" / "Genesis8Female"
// (rotations), so any scene with the outfit paths above also has every node the clips name.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/node.h"

namespace sbs {

class Animator;

// The marks the endings read under the end area (PlayerControl::End), looked up when an ending
// starts.
struct EndMarks {
  NodeRef wedding;      // Scence2/StartPos
  NodeRef dance;        // Scence3/StartPos
  NodeRef parting;      // Scence1/StartPos: where the couple stops
  NodeRef partingEnd1;  // Scence1/EndPos1, Scence1/EndPos2: where the walk-off ends
  NodeRef partingEnd2;

  static const LookupTable<EndMarks>& lookups();
};

class PlayerControl : public Behaviour {
  SBS_COMPONENT(PlayerControl)

 public:
  // The walk's speed in units a second, the only one the couple walks at (the jump point's drop
  // is slower); the effects' warm-up reckons with it as the fastest a player can take pick-ups.
  static constexpr float kWalkSpeed = 4.5f;

  // What creation finds, and what the scene check asks of a level.
  static const LookupTable<PlayerControl>& lookups();

  // --- fields, in declaration order -----------------------------------------------------------
  NodeRef manCarrier;
  NodeRef womanCarrier;
  Handle<Animator> manAnimator;  // handles: a carrier destroyed mid-scene reads as empty, never freed memory
  Handle<Animator> womanAnimator;
  bool steering = false;
  bool holdingHands = false;
  bool joinPlaced = false;
  bool canSteer = true;
  bool mayJoinAgain = true;
  bool climbing = false;
  float walkSpeed = 0.0f;
  float dragAtJoin = 0.0f;
  float manTargetX = 0.0f;
  float dragTotal = 0.0f;
  float laneHalfWidth = 2.0f;
  float joinDistance = 0.4f;
  float love = 0.0f;
  NodeRef endArea;
  NodeRef weddingOutfitMan;
  NodeRef weddingOutfitWoman;
  NodeRef loversOutfitMan;
  NodeRef loversOutfitWoman;
  NodeRef strangersOutfitMan;
  NodeRef strangersOutfitWoman;
  NodeRef friendsOutfitMan;
  NodeRef friendsOutfitWoman;
  NodeRef followCamera;
  Handle<Component> overlay;  // the UIManager tagged "UIM"; the couple tells it through GameEvents
  NodeRef stepRayUpper;

  // --- operations ----------------------------------------------------------------------------
  void Init();
  void showStrangersOutfits();
  void showFriendsOutfits();
  void showLoversOutfits();
  void showWeddingOutfits();
  void setAnimatorsLove();
  // The endings the end gate starts (player_control_endings.cpp): the wedding, the dance and the
  // parting, with the poses and final animations their tweens end in.
  void startDance();
  void startKiss();
  void letGoAndWalk();
  void walkToWeddingPlace();
  void walkToDancePlace();
  void walkApart();

  // --- hooks ---------------------------------------------------------------------------------
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onQuit() override;

 private:
  // Shows exactly the two outfit nodes of one set, setting all eight in a fixed order.
  void showOutfitSet(const NodeRef& man, const NodeRef& woman);
  // The joining pose for the stage of `Heart`; `movement` is the pointer's horizontal movement.
  void placeJoinedPair(float movement);
  // Starts the two parting tweens: the man the way of the swipe, the woman the other way.
  void startParting(bool swipeRight);
  void onPartingEnd();
};

}  // namespace sbs
