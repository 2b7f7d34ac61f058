/*
 * Finds the floor boxes that hide a pit and words them as a single warning. floorsOverPit reduces
 * the pit to its world bounds within the lane, then tests the scene's active box meshes against
 * them and returns the stretches that overlap. checkPitCover calls it for a tagged owner and joins
 * the results into one problem. Both take the pit's bounds from pitBounds, so the z range in the
 * message is the one the floors were tested against.
 */
#include "game/pit_cover.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "couple/climb_stairs.h"
#include "game/flight_coverage.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "track/markers.h"

namespace sbs {

namespace {

constexpr const char* kPitTag = "Dead";
// The floor's top is at y 0; a box whose top lies this close to it is floor.
constexpr double kFloorTopSlack = 0.05;
// Overlaps thinner than this (a floor's end touching the pit's edge) hide nothing.
constexpr double kCoverSlack = 0.05;

// Starts inside out, with min at +infinity and max at -infinity, so the first point added sets
// both ends and empty() holds until then.
struct Bounds {
  Vec3 min{INFINITY};
  Vec3 max{-INFINITY};
  bool empty() const { return min.x > max.x; }
  void add(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

// The world bounds of a box of `size` about `center` in `node`'s own space.
Bounds worldBox(const Node& node, const Vec3& center, const Vec3& size) {
  Bounds b;
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of `corner` choose the side along x, y and z: corner 5 (binary 101) gives
    // (0.5, -0.5, 0.5).
    const Vec3 sign{(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f};
    // A turned node can bring any corner to the outside, so all eight are transformed. The result
    // encloses the turned box: a unit box turned 45 degrees about y spans about 1.41 in x and z.
    b.add(node.transformPoint(center + sign * size));
  }
  return b;
}

// The lane part of the pit's trigger boxes: what the couple walks into.
Bounds pitBounds(const Node& pit) {
  Bounds b;
  for (const auto& c : pit.components())
    if (const auto* box = dynamic_cast<const BoxCollider*>(c.get())) {
      const Bounds one = worldBox(pit, box->center(), box->size());
      // Several boxes merge into one range, gaps included: z 10 to 12 and z 14 to 16 give 10 to
      // 16.
      b.add(one.min);
      b.add(one.max);
    }
  if (b.empty()) return b;
  // For a pit wholly beside the lane this leaves min.x beyond max.x, which floorsOverPit tests
  // for.
  b.min.x = std::max(b.min.x, -kFullLane);
  b.max.x = std::min(b.max.x, kFullLane);
  return b;
}

bool isStairBlock(const Node& node) {
  // Starts at the node itself and climbs to the root, so a marker on a parent covers the blocks
  // below it.
  for (const Node* n = &node; n; n = n->parent())
    if (n->getComponent<StairBlockMarker>()) return true;
  return false;
}

}  // namespace

std::vector<PitCover> floorsOverPit(const Scene& scene, const Node& pit) {
  std::vector<PitCover> out;
  const Bounds hole = pitBounds(pit);
  if (hole.empty() || hole.min.x >= hole.max.x) return out;
  scene.forEachNode([&](Node& node) {
    if (!node.activeInHierarchy() || node.isDescendantOf(&pit) || isStairBlock(node)) return;
    const auto* renderer = node.getComponent<MeshRenderer>();
    if (!renderer || renderer->mesh != "box") return;
    // The "box" mesh is taken as a unit cube about the node's origin; the node's transform gives
    // it its real size.
    const Bounds floor = worldBox(node, Vec3(0.0f), Vec3(1.0f));
    if (std::fabs(floor.max.y) > kFloorTopSlack) return;
    // Negative when the two lie apart: a floor at x -2 to -1 and a hole at x 0 to 1 give -1 - 0 =
    // -1.
    const double overX = std::min(floor.max.x, hole.max.x) - std::max(floor.min.x, hole.min.x);
    const double fromZ = std::max(floor.min.z, hole.min.z);
    const double toZ = std::min(floor.max.z, hole.max.z);
    // A floor reaching 0.02 into the pit is let through, one reaching 0.5 is reported. The stretch
    // kept is already clipped to the pit.
    if (overX > kCoverSlack && toZ - fromZ > kCoverSlack) out.push_back({&node, fromZ, toZ});
  });
  return out;
}

void checkPitCover(const Scene& scene, const Node& owner, Problems& problems) {
  if (owner.tag != kPitTag) return;
  const std::vector<PitCover> covers = floorsOverPit(scene, owner);
  if (covers.empty()) return;
  const Bounds hole = pitBounds(owner);
  std::string floors;
  for (const PitCover& c : covers) {
    if (!floors.empty()) floors += ", ";
    floors += "\"" + c.floor->path() + "\" (z " + shortNumber(c.fromZ) + " to " + shortNumber(c.toZ) + ")";
  }
  problems.push_back({"", "",
                      "pit \"" + owner.name + "\" at z " + shortNumber(owner.position().z) + ": the floor " +
                          floors + " runs over it (the pit is z " + shortNumber(hole.min.z) + " to " +
                          shortNumber(hole.max.z) +
                          "), so it cannot be seen; end the floor at the pit's near edge and start it "
                          "again at its far edge",
                      true});
}

}  // namespace sbs
