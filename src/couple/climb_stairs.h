// A stair flight the couple walks up. Every physics step the flight casts a short ray (1.25 units
// along world +x, whatever the flight's rotation) from its "stepRayUpper" mark; the first step in
// which anything crosses it, the couple's root is lifted in one linear tween to the height of the
// "stepTopPos" mark while the couple keeps walking. The flight's node name says which kind it is:
//
//   "stairs"   narrow: the lane is ±1 (PlayerControl::thresholdValeu) during the 1.8 s lift
//   "Stairs2"  wide: the pair is held on the two outer sides (PlayerControl::isUpStair) during the
//              2 s lift
//   any other  never casts, never lifts
//
// A flight lifts once per scene load (`startClimb` is never cleared); the lift does not bring the
// couple down again (a jump point or the couple's Init() does).
//
//   <flight "stairs" or "Stairs2">   ClimbStairs
//     stepRayUpper                   the ray's origin, at the foot of the flight
//     stepTopPos                     its world y is the lift's target
//     stepJumpPos  HideStair         looked up, not used by the climb
//     stairs                         Stair, activated by Init()
//   <tag "Player">                   PlayerControl (PC)
//
// A missing piece is skipped (a flight without its ray mark, top mark or couple does nothing), and
// `sidebyside validate` names it.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sbs {

class PlayerControl;

class ClimbStairs : public Behaviour {
  SBS_COMPONENT(ClimbStairs)

 public:
  struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f};
  };

  // --- fields, in declaration order -----------------------------------------------------------
  NodeRef stepRayUpper;
  NodeRef stepTopPos;
  NodeRef stepJumpPos;
  PlayerControl* PC = nullptr;
  NodeRef HideStair;
  NodeRef Stair;
  bool startClimb = false;
  bool startJump = false;
  Ray ray;   // the last probe ray
  Ray ray2;  // kept for the scene format; the climb does not use it

  // --- operations ----------------------------------------------------------------------------
  // Shows the flight's steps (the child "stairs").
  void Init();

  // --- hooks ---------------------------------------------------------------------------------
  void onCreate() override;
  void onFixedUpdate() override;

 private:
  // Casts the probe ray; true on the first hit of a flight that can lift (the lift then starts).
  bool probe();
  // Lifts the couple's root to the top mark over `seconds`; `onTop` runs when it gets there.
  void lift(float seconds, void (*onTop)(PlayerControl&));
};

}  // namespace sbs
