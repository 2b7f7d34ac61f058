// Which lane positions a stair flight's probes can see. A flight lifts the couple when one of its
// rays (kProbeLength along +x from each probe's "stepRayUpper") crosses the man's or the woman's
// volume from outside; a ray that starts inside a volume never hits it. Walking forward, a
// character's volume passes the ray's z, and for a round volume of radius r (at the ray's height)
// the ray meets it at x - h, h being the half chord at that step's distance in z (0 < h <= r).
// Whichever steps the physics samples, a ray from x0 is crossed by a character whose volume stands
// centred at any x in [x0 + r, x0 + kProbeLength]; nearer to x0 the ray starts inside at the middle
// steps, beyond it only the middle steps reach. A box of half width w is crossed when it stands
// in [x0 + w, x0 + kProbeLength + w].
//
// `sidebyside validate` warns, once per flight, about lane positions (the man's or the woman's
// carrier at x in [-kFullLane, kFullLane]) that no ray of the flight is sure to cross:
//
//   level1.json: /nodes/2/.../components/0: warning: flight "stairs" at z 80: its probes (rays from
//   x 0, -3) may miss the man and the woman at x -2 to -1.75, -1.75 to 0.25, 1.25 to 2 (the lane
//   is -2 to 2)
//
// A flight whose ray crosses a block of a button-raised flight (a node with the StairBlockMarker marker) as
// the level is written is lifted when that block rises, not by the couple, and is not held to the lane.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/assets/problem.h"

namespace sbs {

class Scene;
class Node;

// A closed range of x.
struct Span {
  double from = 0.0;
  double to = 0.0;
  bool operator==(const Span&) const = default;
};

// How a character's volume meets a ray along +x at the ray's height: a round volume's radius
// there, or a box's half width.
struct Section {
  bool round = true;
  double halfWidth = 0.0;
  double offsetX = 0.0;  // the volume's centre relative to the character's carrier, in x
};

// The carrier x at which a ray from x0 is sure to cross a volume of that section (empty if none).
std::optional<Span> coveredBy(double rayX0, const Section& section);

// A length or place as the scene checks write it: at most three decimals, no trailing zeros.
std::string shortNumber(double v);

// What is left of `range` outside the union of `covered`, in order.
std::vector<Span> uncovered(const Span& range, std::vector<Span> covered);

struct FlightCoverage {
  bool checkable = false;         // false: tripped by a block, or a volume the check cannot model
  std::vector<float> rayX0;       // where each probe's ray starts
  std::vector<Span> manMissed;    // of the lane, the man's carrier x that no ray is sure to cross
  std::vector<Span> womanMissed;  // the same for the woman
};

// The coverage of the flight whose probe `probe` is (a node carrying a ClimbStairs), with the
// couple as the file places it (the node tagged "Player" and its carriers "Man" and "Woman").
FlightCoverage flightCoverage(const Scene& scene, const Node& probe);

// The validate check, for the ClimbStairs on `owner`: the warning above, from the flight's first
// probe only.
void checkFlightCoverage(const Scene& scene, const Node& owner, Problems& problems);

}  // namespace sbs
