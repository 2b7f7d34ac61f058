// World-space collision shapes and the geometry on them: overlap tests between any two shapes and
// ray tests against one. Colliders build these from their fields and their node's transform; the
// physics system only ever works on these, so all the geometry lives here and can be tested alone.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace sbs {

struct Aabb {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  bool overlaps(const Aabb& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 center{0.0f};
  // Box: its three unit axes. Capsule: axis[0] is the unit direction of its core segment.
  Vec3 axis[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  // Box: half extents along the axes. Capsule: half.x is half the core segment's length (between
  // the centres of the end caps).
  Vec3 half{0.0f};
  float radius = 0.0f;  // sphere and capsule
  Aabb bounds;

  // Core segment of a capsule (both ends equal the centre for a sphere-like capsule).
  Vec3 segmentStart() const { return center - axis[0] * half.x; }
  Vec3 segmentEnd() const { return center + axis[0] * half.x; }
};

// Fills `bounds` from the other members.
void computeBounds(WorldShape& shape);

// True when the two volumes share a point (touching counts).
bool shapesOverlap(const WorldShape& a, const WorldShape& b);

// True when the point lies strictly inside the volume.
bool shapeContains(const WorldShape& s, const Vec3& point);

// Ray against one volume. `direction` must be of unit length. A ray that starts inside the volume
// does not hit it. On a hit within maxDistance, sets the distance along the ray and the outward
// surface normal there.
bool raycastShape(const WorldShape& s, const Vec3& origin, const Vec3& direction, float maxDistance,
                  float& distance, Vec3& normal);

// Ray against a box aligned with the world axes, for pruning: true when the ray passes through it
// within [0, maxDistance]. `inverseDirection` is 1 / direction per axis (infinities allowed).
bool rayHitsAabb(const Aabb& box, const Vec3& origin, const Vec3& inverseDirection, float maxDistance);

}  // namespace sbs
