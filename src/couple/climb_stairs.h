// A stair flight the couple walks up. Every physics step the flight casts a short ray (1.25 units
// along world +x, whatever the flight's rotation) from its "stepRayUpper" mark; the first step in
// which anything crosses it, the couple's root is lifted in one linear tween to the height of the
// "stepTopPos" mark while the couple keeps walking. The flight's node name says which kind it is:
//
//   "stairs"   narrow: the lane is ±1 (PlayerControl::laneHalfWidth) during the 1.8 s lift
//   "Stairs2"  wide: the pair is held on the two outer sides (PlayerControl::isUpStair) during the
//              2 s lift
//   any other  never casts, never lifts
//
// A flight lifts once per attempt: spent once it has lifted, it watches again only when the track
// reset (CreateTerrain::Init, at level start and on Retry) calls Rearm(). The lift does not bring
// the couple down again (a jump point or the couple's Init() does).
//
// One ray covers only part of the lane, so a flight may carry several probes: ClimbStairs nodes of
// the same name at the same place under the same parent (sameFlight()), each with its own
// "stepRayUpper". They are one flight: the first of them whose ray is crossed lifts the couple, and
// the others stand down, so a couple crossing two rays is still lifted once. Where to put the
// probes so that every lane position and pose crosses one is in docs/level-format.md, and
// `sidebyside validate` warns about a flight that leaves part of the lane uncovered.
//
//   <flight "stairs" or "Stairs2">   ClimbStairs
//     stepRayUpper                   the ray's origin, at the foot of the flight
//     stepTopPos                     its world y is the lift's target
//     stepJumpPos  HideStair         looked up, not used by the climb
//     stairs                         Stair, activated by Init()
//   <tag "Player">                   PlayerControl (PC)
//
// Only the couple walks a flight, so a probe casts only while the couple is within kProbeReach of
// its ray along z: a long course's far flights cost a subtraction a step, not a ray.
//
// A missing piece is skipped (a flight without its ray mark, top mark or couple does nothing), and
// `sidebyside validate` names it.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"

namespace sbs {

class PlayerControl;

// The probe: how far a flight's ray reaches from its mark, along world +x.
constexpr float kProbeLength = 1.25f;
constexpr Vec3 kProbeDirection{1.0f, 0.0f, 0.0f};
// How far along z from its ray a probe still casts for the couple: the couple's volumes stand within
// a quarter unit of its root, and it walks less than a tenth of a unit a step, so this leaves room.
constexpr float kProbeReach = 4.0f;
// The couple's full lane (the man's world x within ±this), the one a narrow lift gives back.
constexpr float kFullLane = 2.0f;

// True when the two nodes are probes of one flight: the same name, parent and local position.
bool sameFlight(const Node& a, const Node& b);
// Calls `visit(const Node&)` for each node of `probe`'s flight, `probe` itself among them, in scene
// order. Only a ClimbStairs on them makes them probes; `visit` gets them with or without one.
template <class Fn>
void forEachNodeOfFlight(const Node& probe, Fn&& visit);

class ClimbStairs : public Behaviour {
  SBS_COMPONENT(ClimbStairs)

 public:
  // What creation finds, and what the scene check asks of a level.
  static const LookupTable<ClimbStairs>& lookups();

  struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f};
  };

  // --- fields, in declaration order -----------------------------------------------------------
  NodeRef stepRayUpper;
  NodeRef stepTopPos;
  NodeRef stepJumpPos;
  PlayerControl* couple = nullptr;
  NodeRef hiddenFlight;
  NodeRef shownFlight;
  bool startClimb = false;
  bool startJump = false;
  Ray ray;   // the last probe ray
  Ray ray2;  // kept for the scene format; the climb does not use it

  // True once this probe or another of its flight has started the lift.
  bool flightSpent() const;

  // --- operations ----------------------------------------------------------------------------
  // Shows the flight's steps (the child "stairs").
  void Init();
  // Watching again, as at level start: not spent.
  void Rearm();

  // --- hooks ---------------------------------------------------------------------------------
  void onCreate() override;
  void onFixedUpdate() override;

 private:
  // Casts the probe ray while the couple is near it; true on the first hit of a flight that can
  // lift (the lift then starts).
  bool probe();
  // Lifts the couple's root to the top mark over `seconds`; `onTop` runs when it gets there.
  void lift(float seconds, void (*onTop)(PlayerControl&));

  // The other probes of this flight, found at creation.
  std::vector<Handle<ClimbStairs>> partners_;
};

template <class Fn>
void forEachNodeOfFlight(const Node& probe, Fn&& visit) {
  const Scene* scene = probe.scene();
  if (!probe.parent() && !scene) {
    visit(probe);  // a node on its own is a flight of one
    return;
  }
  for (const auto& sibling : probe.parent() ? probe.parent()->children() : scene->roots())
    if (sameFlight(*sibling, probe)) visit(static_cast<const Node&>(*sibling));
}

}  // namespace sbs
