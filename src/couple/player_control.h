// The couple's controller, on the root node tagged "Player": finds the couple's parts, puts them in
// the start state, turns the first touch into walking and horizontal drags into mirror-symmetric
// sideways positions, joins the pair when they come close and parts them on a swipe. Holds the love
// meter `Heart` and shows the outfit set of a stage. Sends the game-started and game-finished
// analytics events and stores the level when the application quits.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sbs {

class Animator;
class UIManager;

class PlayerControl : public Behaviour {
  SBS_COMPONENT(PlayerControl)

 public:
  // --- fields, in the order the couple's rules list them -------------------------------------
  NodeRef ManTrs;
  NodeRef WomanTrs;
  Animator* ManAm = nullptr;
  Animator* WomanAm = nullptr;
  bool isControl = false;
  bool isTogether = false;
  bool togethered = false;
  bool canControl = true;
  bool canNextMove = true;
  bool isUpStair = false;
  float MoveSpeed = 0.0f;
  float length = 0.0f;
  float swip = 0.0f;
  float pos = 0.0f;
  float thresholdValeu = 2.0f;
  float threshold = 0.4f;
  float Heart = 0.0f;
  NodeRef End;
  NodeRef hunsha1;
  NodeRef hunsha2;
  NodeRef qinglvfu1;
  NodeRef qinglvfu2;
  NodeRef moshengren1;
  NodeRef moshengren2;
  NodeRef pengyou1;
  NodeRef pengyou2;
  NodeRef Camera1;
  UIManager* UIM = nullptr;
  NodeRef stepRayUpper;

  // --- operations ----------------------------------------------------------------------------
  void Init();
  void ShowMoShengRen();
  void ShowPengYou();
  void ShowQingLvFu();
  void ShowHunSha();
  void SetAnimator();

  // --- hooks ---------------------------------------------------------------------------------
  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onQuit() override;
};

}  // namespace sbs
