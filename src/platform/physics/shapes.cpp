/*
 * Decides whether two world-space volumes overlap and where a ray first enters one. Spheres and
 * capsules reduce to a core segment with a radius, so round pairs compare segment distance with
 * the summed radii, a round shape against a box compares segment-to-box distance with one radius,
 * and two boxes take a separating axis test. The ray path first rejects an origin inside the
 * volume, then hands a running best distance to the box or round test, which lowers it on a nearer
 * hit.
 */
#include "platform/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sbs {

namespace {

// A squared length up to this counts as zero, which guards the divisions by squared lengths below.
constexpr float kTinySq = 1e-12f;

float lengthSq(const Vec3& v) { return glm::dot(v, v); }

// Spheres and capsules are both a core segment with a radius (a sphere's segment is a point), so
// they share every test below.
bool isRound(const WorldShape& s) { return s.kind != ShapeKind::Box; }

// Squared distance between segments p1-q1 and p2-q2 (either may be a point).
float segmentSegmentSq(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
  const Vec3 d1 = q1 - p1;
  const Vec3 d2 = q2 - p2;
  const Vec3 r = p1 - p2;
  const float a = lengthSq(d1);
  const float e = lengthSq(d2);
  const float f = glm::dot(d2, r);
  float s = 0.0f;
  float t = 0.0f;
  if (a <= kTinySq && e <= kTinySq) return lengthSq(r);
  if (a <= kTinySq) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kTinySq) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      // Zero for parallel segments, where any s will do as a start: 0 is taken and t follows from
      // it.
      const float denom = a * e - b * b;
      s = denom > 0.0f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Outside 0 to 1, the nearest point on the second segment is one of its ends, so s is solved
      // again for that end. For (0,0,0)-(4,0,0) and (1,1,0)-(3,3,0), s = 0 gives t = -0.5; t
      // becomes 0, s becomes 4 / 16 = 0.25, and the squared distance is 1.
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return lengthSq((p1 + d1 * s) - (p2 + d2 * t));
}

Vec3 toBoxLocal(const WorldShape& box, const Vec3& p) {
  const Vec3 d = p - box.center;
  return {glm::dot(d, box.axis[0]), glm::dot(d, box.axis[1]), glm::dot(d, box.axis[2])};
}

// Only the excess beyond each half extent counts, so a point inside gives 0. With half extents
// (1,1,1), the local point (3,0,2) gives 4 + 0 + 1 = 5.
float pointBoxSq(const WorldShape& box, const Vec3& p) {
  const Vec3 local = toBoxLocal(box, p);
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float excess = std::fabs(local[i]) - box.half[i];
    if (excess > 0.0f) sum += excess * excess;
  }
  return sum;
}

// Clips the segment a-b (box-local coordinates) against the box; true if any part lies inside.
bool segmentCrossesBox(const Vec3& half, const Vec3& a, const Vec3& b) {
  const Vec3 d = b - a;
  float t0 = 0.0f;
  float t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces, so there is no crossing to divide for: the whole segment
    // lies between them or misses.
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(a[i]) > half[i]) return false;
      continue;
    }
    float tn = (-half[i] - a[i]) / d[i];
    float tf = (half[i] - a[i]) / d[i];
    if (tn > tf) std::swap(tn, tf);
    t0 = std::max(t0, tn);
    t1 = std::min(t1, tf);
    if (t0 > t1) return false;
  }
  return true;
}

// Squared distance between a segment and a box. When they do not cross, the nearest pair has
// either a segment end or a box edge in it, so the ends and the twelve edges decide it exactly.
float segmentBoxSq(const WorldShape& box, const Vec3& p, const Vec3& q) {
  // This must come first: a segment through the middle of a box can have both ends outside and
  // stay clear of the edges, so the distances below would not reach 0.
  if (segmentCrossesBox(box.half, toBoxLocal(box, p), toBoxLocal(box, q))) return 0.0f;
  float best = std::min(pointBoxSq(box, p), pointBoxSq(box, q));
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;
    const Vec3 along = box.axis[i] * box.half[i];
    // The two bits of corner pick the signs on axes j and k, giving the four edges parallel to
    // axis i.
    for (int corner = 0; corner < 4; ++corner) {
      const float sj = (corner & 1) ? 1.0f : -1.0f;
      const float sk = (corner & 2) ? 1.0f : -1.0f;
      const Vec3 mid = box.center + box.axis[j] * (sj * box.half[j]) + box.axis[k] * (sk * box.half[k]);
      best = std::min(best, segmentSegmentSq(p, q, mid - along, mid + along));
    }
  }
  return best;
}

// Separating axis test of two oriented boxes: the 3 + 3 face axes and the 9 edge-pair axes.
bool boxesOverlap(const WorldShape& A, const WorldShape& B) {
  float R[3][3];
  float absR[3][3];
  // The small bias keeps near-parallel edge pairs from producing a false separating axis.
  constexpr float kBias = 1e-6f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(A.axis[i], B.axis[j]);
      absR[i][j] = std::fabs(R[i][j]) + kBias;
    }
  const Vec3 tw = B.center - A.center;
  const float t[3] = {glm::dot(tw, A.axis[0]), glm::dot(tw, A.axis[1]), glm::dot(tw, A.axis[2])};
  const Vec3& a = A.half;
  const Vec3& b = B.half;

  for (int i = 0; i < 3; ++i) {
    const float rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
    if (std::fabs(t[i]) > a[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
    // The centre offset is held in A's frame, so column j of R projects it onto B's axis.
    if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + b[j]) return false;
  }
  // Axis A[i] x B[j]: its projections involve the two other axes of each box.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
      const float rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
      const float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(dist) > ra + rb) return false;
    }
  }
  return true;
}

// Entry distance of a ray into a sphere, for an origin outside it.
bool raySphere(const Vec3& centre, float radius, const Vec3& origin, const Vec3& dir, float& t) {
  const Vec3 m = origin - centre;
  const float b = glm::dot(m, dir);
  const float c = lengthSq(m) - radius * radius;
  if (c > 0.0f && b > 0.0f) return false;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.0f) return false;
  // The smaller root is the entry. With radius 1 and the centre 5 ahead, b = -5, c = 24 and disc =
  // 1, so t = 4.
  t = std::max(0.0f, -b - std::sqrt(disc));
  return true;
}

// Takes the nearest hit among the two end spheres and the cylinder between them. An end sphere may
// be hit inside the capsule, but the ray then entered another part earlier, and the smaller t
// wins. `best` comes in as the distance to beat.
bool rayRound(const WorldShape& s, const Vec3& origin, const Vec3& dir, float& best, Vec3& normal) {
  const Vec3 p0 = s.segmentStart();
  const Vec3 p1 = s.segmentEnd();
  const float r = s.radius;
  bool hit = false;
  float t = 0.0f;
  for (const Vec3& cap : {p0, p1}) {
    if (raySphere(cap, r, origin, dir, t) && t < best) {
      best = t;
      normal = origin + dir * t - cap;
      hit = true;
    }
  }
  const float length = 2.0f * s.half.x;
  if (length > 0.0f) {
    const Vec3& a = s.axis[0];
    const Vec3 m = origin - p0;
    const float md = glm::dot(m, a);
    const float nd = glm::dot(dir, a);
    // Dropping the parts along the axis leaves a ray against a circle, a quadratic in t.
    const Vec3 mp = m - a * md;
    const Vec3 dp = dir - a * nd;
    const float qa = lengthSq(dp);
    const float qb = glm::dot(mp, dp);
    const float qc = lengthSq(mp) - r * r;
    const float disc = qb * qb - qa * qc;
    // With qa near zero the ray runs along the axis and can enter only through an end sphere.
    if (qa > kTinySq && disc >= 0.0f) {
      t = (-qb - std::sqrt(disc)) / qa;
      const float along = md + t * nd;
      // The quadratic describes an endless cylinder, so hits beyond the two centres are left to
      // the end spheres.
      if (t >= 0.0f && t < best && along >= 0.0f && along <= length) {
        best = t;
        normal = origin + dir * t - (p0 + a * along);
        hit = true;
      }
    }
  }
  if (hit) {
    const float len = glm::length(normal);
    // A zero radius leaves no outward direction, so the normal faces back along the ray.
    normal = len > 0.0f ? normal / len : -dir;
  }
  return hit;
}

bool rayBox(const WorldShape& box, const Vec3& origin, const Vec3& dir, float& best, Vec3& normal) {
  const Vec3 o = toBoxLocal(box, origin);
  const Vec3 d{glm::dot(dir, box.axis[0]), glm::dot(dir, box.axis[1]), glm::dot(dir, box.axis[2])};
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(o[i]) > box.half[i]) return false;
      continue;
    }
    float tn = (-box.half[i] - o[i]) / d[i];
    float tf = (box.half[i] - o[i]) / d[i];
    if (tn > tf) std::swap(tn, tf);
    // The last slab entered holds the face that is hit, so its axis is kept for the normal. With
    // half extents 1, origin (-3,0,0) and direction +x, enter is 2, exit is 4 and the normal is
    // -x.
    if (tn > enter) {
      enter = tn;
      enterAxis = i;
    }
    exit = std::min(exit, tf);
    if (enter > exit) return false;
  }
  if (enter < 0.0f || enter >= best) return false;  // behind, or the origin is inside
  best = enter;
  normal = box.axis[enterAxis] * (d[enterAxis] > 0.0f ? -1.0f : 1.0f);
  return true;
}

}  // namespace

void computeBounds(WorldShape& s) {
  Vec3 extent;
  if (s.kind == ShapeKind::Box) {
    // Magnitudes are summed because corners lie both ways along each axis: a box with half extents
    // 1, turned 45 degrees about z, reaches about 1.414 in x and y.
    for (int j = 0; j < 3; ++j)
      extent[j] = std::fabs(s.axis[0][j]) * s.half.x + std::fabs(s.axis[1][j]) * s.half.y +
                  std::fabs(s.axis[2][j]) * s.half.z;
  } else {
    extent = glm::abs(s.axis[0]) * s.half.x + Vec3(s.radius);
  }
  s.bounds.min = s.center - extent;
  s.bounds.max = s.center + extent;
}

bool shapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (isRound(a) && isRound(b)) {
    const float r = a.radius + b.radius;
    return segmentSegmentSq(a.segmentStart(), a.segmentEnd(), b.segmentStart(), b.segmentEnd()) <= r * r;
  }
  if (isRound(a)) return segmentBoxSq(b, a.segmentStart(), a.segmentEnd()) <= a.radius * a.radius;
  if (isRound(b)) return segmentBoxSq(a, b.segmentStart(), b.segmentEnd()) <= b.radius * b.radius;
  return boxesOverlap(a, b);
}

bool shapeContains(const WorldShape& s, const Vec3& p) {
  if (s.kind == ShapeKind::Box) {
    const Vec3 local = toBoxLocal(s, p);
    return std::fabs(local.x) < s.half.x && std::fabs(local.y) < s.half.y && std::fabs(local.z) < s.half.z;
  }
  // Passing the point twice makes a zero-length segment, which turns this into a point-to-segment
  // distance.
  return segmentSegmentSq(p, p, s.segmentStart(), s.segmentEnd()) < s.radius * s.radius;
}

bool raycastShape(const WorldShape& s, const Vec3& origin, const Vec3& direction, float maxDistance,
                  float& distance, Vec3& normal) {
  // Without this check an origin inside a sphere would come back as a hit at distance 0.
  if (shapeContains(s, origin)) return false;
  // Slightly past maxDistance so that a hit exactly at the limit counts.
  float best = std::nextafter(maxDistance, std::numeric_limits<float>::infinity());
  const bool hit = s.kind == ShapeKind::Box ? rayBox(s, origin, direction, best, normal)
                                            : rayRound(s, origin, direction, best, normal);
  if (!hit || best > maxDistance) return false;
  distance = best;
  return true;
}

bool rayHitsAabb(const Aabb& box, const Vec3& origin, const Vec3& inverseDirection, float maxDistance) {
  // Starting at 0 keeps a box that surrounds the origin, since the volume in it may still lie
  // ahead.
  float t0 = 0.0f;
  float t1 = maxDistance;
  for (int i = 0; i < 3; ++i) {
    // The direction is zero on this axis, and 0 times infinity would give NaN, so the origin's
    // position alone decides.
    if (std::isinf(inverseDirection[i])) {
      if (origin[i] < box.min[i] || origin[i] > box.max[i]) return false;
      continue;
    }
    float tn = (box.min[i] - origin[i]) * inverseDirection[i];
    float tf = (box.max[i] - origin[i]) * inverseDirection[i];
    if (tn > tf) std::swap(tn, tf);
    t0 = std::max(t0, tn);
    t1 = std::min(t1, tf);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace sbs
