/*
 * Watches a short ray at the foot of a stair flight and raises the couple when something crosses
 * it. onFixedUpdate() chooses the kind of flight by node name, probe() decides whether this step
 * starts a climb, and lift() hands the height to a tween while PlayerControl goes on walking. The
 * two kinds differ in which PlayerControl setting they change for the duration, and the tween's
 * completion gives it back. Probes of one flight share their spent state by reading each other's
 * startClimb.
 */
#include "couple/climb_stairs.h"

#include <cmath>
#include <string_view>

#include "couple/player_control.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"

namespace sbs {

namespace {

constexpr std::string_view kNarrowFlight = "stairs";
constexpr std::string_view kWideFlight = "Stairs2";

constexpr float kNarrowLiftSeconds = 1.8f;
constexpr float kWideLiftSeconds = 2.0f;
// The couple's lane while on a narrow flight.
constexpr float kNarrowLane = 1.0f;

Json vec3Json(const Vec3& v) { return Json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)}); }
Json rayJson(const ClimbStairs::Ray& r) {
  return Json{{"origin", vec3Json(r.origin)}, {"direction", vec3Json(r.direction)}};
}

}  // namespace

// Positions are compared exactly, with no tolerance: a probe moved by 0.001 is a flight of its own
// and can lift the couple again.
bool sameFlight(const Node& a, const Node& b) {
  return a.parent() == b.parent() && a.name == b.name && a.localPosition() == b.localPosition();
}

const TypeInfo& ClimbStairs::staticType() {
  static const TypeInfo type =
      TypeBuilder<ClimbStairs>("ClimbStairs")
          .state("stepRayUpper", &ClimbStairs::stepRayUpper)
          .state("stepTopPos", &ClimbStairs::stepTopPos)
          .state("stepJumpPos", &ClimbStairs::stepJumpPos)
          .computed("PC", FieldKind::Ref, [](const ClimbStairs& c) { return componentRefJson(c.couple); })
          .state("HideStair", &ClimbStairs::hiddenFlight)
          .state("Stair", &ClimbStairs::shownFlight)
          .field("startClimb", &ClimbStairs::startClimb)
          .field("startJump", &ClimbStairs::startJump)
          .computed("ray", FieldKind::AnyJson, [](const ClimbStairs& c) { return rayJson(c.ray); })
          .computed("ray2", FieldKind::AnyJson, [](const ClimbStairs& c) { return rayJson(c.ray2); })
          .method("Init", &ClimbStairs::Init)
          .method("Rearm", &ClimbStairs::Rearm)
          .build();
  return type;
}

const LookupTable<ClimbStairs>& ClimbStairs::lookups() {
  static const auto table = LookupTable<ClimbStairs>()
                                .child("stepRayUpper", &ClimbStairs::stepRayUpper)
                                .child("stepTopPos", &ClimbStairs::stepTopPos)
                                .child("stepJumpPos", &ClimbStairs::stepJumpPos)
                                .child("HideStair", &ClimbStairs::hiddenFlight)
                                .child("stairs", &ClimbStairs::shownFlight)
                                .tag("Player", &ClimbStairs::couple);
  return table;
}

void ClimbStairs::onCreate() {
  Node& flight = *node();
  lookups().resolve(*this);
  partners_.clear();
  forEachNodeOfFlight(flight, [&](const Node& n) {
    // Partners are those present now; the probe leaves itself out because flightSpent() tests its
    // own flag first.
    if (&n == &flight) return;
    if (ClimbStairs* partner = n.getComponent<ClimbStairs>()) partners_.emplace_back(partner);
  });
}

bool ClimbStairs::flightSpent() const {
  if (startClimb) return true;
  for (const auto& partner : partners_)
    if (const ClimbStairs* p = partner.get(); p && p->startClimb) return true;
  return false;
}

void ClimbStairs::Init() {
  if (Node* steps = shownFlight.get()) steps->setActive(true);
}

// Clears this probe's flag alone. A flight of several probes watches again once the last spent one
// is rearmed, since flightSpent() also reads the partners.
void ClimbStairs::Rearm() { startClimb = false; }

void ClimbStairs::onFixedUpdate() {
  const std::string& kind = node()->name;
  if (kind == kNarrowFlight) {
    if (!probe()) return;
    couple->laneHalfWidth = kNarrowLane;
    lift(kNarrowLiftSeconds, [](PlayerControl& pc) { pc.laneHalfWidth = kFullLane; });
  } else if (kind == kWideFlight) {
    if (!probe()) return;
    couple->climbing = true;
    lift(kWideLiftSeconds, [](PlayerControl& pc) { pc.climbing = false; });
  }
}

bool ClimbStairs::probe() {
  Node* origin = stepRayUpper.get();
  if (!origin) return false;
  // Stored ahead of the early returns below, so the reported ray follows its mark even on a spent
  // flight.
  ray = {origin->position(), kProbeDirection};
  // A spent flight (this probe or another of the flight lifted already), or one with no couple or
  // no top to lift it to, has nothing to cast for.
  if (flightSpent() || !couple || !stepTopPos.get()) return false;
  // What crosses a ray far from the couple is not the couple: no lift for it.
  if (std::fabs(couple->node()->position().z - ray.origin.z) > kProbeReach) return false;
  RaycastHit hit;
  if (!world()->physics().raycast(ray.origin, ray.direction, kProbeLength, hit)) return false;
  // Set before the lift begins, so a partner stepped later in the same physics step already finds
  // the flight spent.
  startClimb = true;
  return true;
}

// Needs a probe() that has just returned true, which is what guarantees the couple and the top
// mark dereferenced here. The tween drives y alone, leaving z to the walk; the handle lets its
// completion find out that the couple is gone.
void ClimbStairs::lift(float seconds, void (*onTop)(PlayerControl&)) {
  Node& root = *couple->node();
  const float topY = stepTopPos.get()->position().y;
  Handle<PlayerControl> lifted(couple);
  world()
      ->tweens()
      .moveLocalAxis(root, Axis::Y, topY, seconds)
      .ease(Ease::Linear)
      .onComplete([lifted, onTop] {
        if (PlayerControl* pc = lifted.get()) onTop(*pc);
      });
}

}  // namespace sbs
