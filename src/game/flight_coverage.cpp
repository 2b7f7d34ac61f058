#include "game/flight_coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "couple/climb_stairs.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene.h"
#include "track/markers.h"

namespace sbs {

namespace {

// How close to a world axis a volume's own axis must lie for the check to model it.
constexpr float kAligned = 0.999f;

// The x span of `s` crossed by a ray along +x at world height `rayY`, with the volume raised by
// `lift` (the flight's floor above the couple's as the file places it). Empty when the ray passes
// above or below. False when the volume is turned in a way the check does not model.
bool sectionAt(const WorldShape& s, double rayY, double lift, std::optional<Section>& out) {
  out.reset();
  const double dy = rayY - (s.center.y + lift);
  if (s.kind == ShapeKind::Box) {
    double halfX = -1.0, halfY = -1.0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(s.axis[i].x) > kAligned) halfX = s.half[i];
      if (std::fabs(s.axis[i].y) > kAligned) halfY = s.half[i];
    }
    if (halfX < 0.0 || halfY < 0.0) return false;
    if (std::fabs(dy) <= halfY) out = Section{false, halfX, s.center.x};
    return true;
  }
  // Round: a sphere, or a capsule standing upright (its core from -core to +core about the centre).
  double core = 0.0;
  if (s.kind == ShapeKind::Capsule) {
    if (s.half.x > 0.0f && std::fabs(s.axis[0].y) < kAligned) return false;
    core = s.half.x;
  }
  const double beyond = std::max(0.0, std::fabs(dy) - core);
  const double r = s.radius;
  if (beyond < r) out = Section{true, std::sqrt(r * r - beyond * beyond), s.center.x};
  return true;
}

// Every volume of a character, as sections at the ray's height.
bool characterSections(const Node& carrier, double rayY, double lift, std::vector<Section>& out) {
  std::vector<Collider*> colliders;
  carrier.getComponentsInChildren<Collider>(colliders);
  for (Collider* c : colliders) {
    if (!c->enabled()) continue;
    std::optional<Section> section;
    if (!sectionAt(c->worldShape(), rayY, lift, section)) return false;
    if (section) {
      section->offsetX -= carrier.position().x;
      out.push_back(*section);
    }
  }
  return true;
}

// True when the ray crosses a stair block of a button-raised flight as the file places it.
bool crossesABlock(const Scene& scene, const Vec3& origin) {
  bool crossed = false;
  scene.forEachNode([&](const Node& n) {
    if (crossed || !n.getComponent<StairBlockMarker>() || !n.activeInHierarchy()) return;
    std::vector<Collider*> colliders;
    n.getComponentsInChildren<Collider>(colliders);
    for (Collider* c : colliders) {
      float distance = 0.0f;
      Vec3 normal;
      if (raycastShape(c->worldShape(), origin, kProbeDirection, kProbeLength, distance, normal))
        crossed = true;
    }
  });
  return crossed;
}

std::string spansText(const std::vector<Span>& spans) {
  std::string out;
  for (const Span& s : spans) {
    if (!out.empty()) out += ", ";
    out += s.from == s.to ? shortNumber(s.from) : shortNumber(s.from) + " to " + shortNumber(s.to);
  }
  return out;
}

}  // namespace

std::string shortNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 5e-4 ? 0.0 : v);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::optional<Span> coveredBy(double rayX0, const Section& section) {
  const double w = section.halfWidth;
  // Round: the ray must start outside at the middle step (x0 <= x - r) and reach the surface at
  // the first and last steps of the crossing, where the chord is all but nothing (x <= x0 + L).
  // A box meets the ray at x - w at every step.
  const Span centre =
      section.round ? Span{rayX0 + w, rayX0 + kProbeLength} : Span{rayX0 + w, rayX0 + kProbeLength + w};
  if (centre.from > centre.to) return std::nullopt;
  return Span{centre.from - section.offsetX, centre.to - section.offsetX};
}

std::vector<Span> uncovered(const Span& range, std::vector<Span> covered) {
  std::sort(covered.begin(), covered.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  std::vector<Span> out;
  double at = range.from;  // all of the range below `at` is covered
  for (const Span& c : covered) {
    if (c.from > range.to) break;
    if (c.from > at) out.push_back({at, c.from});
    at = std::max(at, c.to);
  }
  if (at < range.to) out.push_back({at, range.to});
  return out;
}

FlightCoverage flightCoverage(const Scene& scene, const Node& probe) {
  FlightCoverage result;
  const Node* player = scene.findWithTag("Player");
  const Node* man = player ? player->find("Man") : nullptr;
  const Node* woman = player ? player->find("Woman") : nullptr;
  if (!man || !woman) return result;  // named by PlayerControl's check

  // The couple reaches the flight on its floor: the flight's node stands at the foot.
  const double lift = probe.position().y - player->position().y;
  std::vector<Span> manCovered, womanCovered;
  bool anyRay = false;
  bool modelled = true;
  forEachNodeOfFlight(probe, [&](const Node& n) {
    const Node* mark = n.getComponent<ClimbStairs>() ? n.find("stepRayUpper") : nullptr;
    if (!mark || !modelled) return;
    const Vec3 origin = mark->position();
    anyRay = true;
    if (crossesABlock(scene, origin)) modelled = false;
    result.rayX0.push_back(origin.x);
    for (auto [carrier, covered] : {std::pair{man, &manCovered}, std::pair{woman, &womanCovered}}) {
      std::vector<Section> sections;
      if (!characterSections(*carrier, origin.y, lift, sections)) modelled = false;
      for (const Section& s : sections)
        if (auto span = coveredBy(origin.x, s)) covered->push_back(*span);
    }
  });
  if (!anyRay || !modelled) return result;
  result.checkable = true;
  const Span lane{-kFullLane, kFullLane};
  result.manMissed = uncovered(lane, manCovered);
  result.womanMissed = uncovered(lane, womanCovered);
  return result;
}

void checkFlightCoverage(const Scene& scene, const Node& owner, Problems& problems) {
  // One warning per flight, from its first probe.
  const Node* first = nullptr;
  forEachNodeOfFlight(owner, [&](const Node& n) {
    if (!first && n.getComponent<ClimbStairs>()) first = &n;
  });
  if (first != &owner) return;
  const FlightCoverage c = flightCoverage(scene, owner);
  if (!c.checkable || (c.manMissed.empty() && c.womanMissed.empty())) return;

  std::string rays;
  for (float x : c.rayX0) rays += (rays.empty() ? "" : ", ") + shortNumber(x);
  std::string missed;
  if (c.manMissed == c.womanMissed) {
    missed = "the man and the woman at x " + spansText(c.manMissed);
  } else {
    if (!c.manMissed.empty()) missed = "the man at x " + spansText(c.manMissed);
    if (!c.womanMissed.empty())
      missed += (missed.empty() ? "" : " and ") + std::string("the woman at x ") + spansText(c.womanMissed);
  }
  problems.push_back({"", "",
                      "flight \"" + owner.name + "\" at z " + shortNumber(owner.position().z) +
                          ": its probes (rays from x " + rays + ") may miss " + missed + " (the lane is " +
                          shortNumber(-kFullLane) + " to " + shortNumber(kFullLane) + ")",
                      true});
}

}  // namespace sbs
