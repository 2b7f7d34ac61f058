// View culling: which mesh instances the camera can see, and how big they are on screen.
//
// The renderer tests each instance's bounding sphere against the view frustum and against a far
// limit (the fog's end: past it a fragment is exactly the sky colour behind it, so drawing it shows
// nothing), and asks how many pixels its radius covers to draw small round shapes with coarse
// meshes. Pure maths, no GL, so it is tested on its own.
//
//   const ViewVolume view(viewProj, eye, look.fogEnd, proj[1][1] * framebufferHeight * 0.5f);
//   const BoundingSphere b = boundsOfUnitShape(model);   // boundsOfMesh(model, file.radius) for files
//   if (!view.sees(b)) continue;
//   const bool coarse = view.pixelRadius(b) < kCoarseBelowPixels;
#pragma once

#include <array>

#include "platform/core/math.h"

namespace sbs {

struct BoundingSphere {
  Vec3 centre{0.0f};
  float radius = 0.0f;
};

// The sphere around a unit primitive (it fits the cube from -0.5 to 0.5) drawn with `model`: the
// cube's corner radius, sqrt(3)/2, times the longest axis, so any rotation or uneven scale stays
// inside.
BoundingSphere boundsOfUnitShape(const Mat4& model);
// The sphere around a mesh whose vertices lie within `meshRadius` of its origin (a mesh file's
// radius), drawn with `model`: that radius times the longest axis.
BoundingSphere boundsOfMesh(const Mat4& model, float meshRadius);

class ViewVolume {
 public:
  // `viewProj` maps world to clip space (depth -1..1); `farLimit` is the farthest distance from
  // `eye` worth drawing; `pixelsPerUnit` is how many pixels one unit covers one unit in front of
  // the eye (the projection's y scale times half the framebuffer height).
  ViewVolume(const Mat4& viewProj, Vec3 eye, float farLimit, float pixelsPerUnit);

  // False only when the whole sphere lies outside the frustum or past the far limit.
  bool sees(const BoundingSphere& b) const;
  // The sphere's radius in pixels at its distance; very large when the eye is inside it.
  float pixelRadius(const BoundingSphere& b) const;

 private:
  std::array<Vec4, 6> planes_{};  // inward normals, unit length: dot(n, p) + w >= 0 inside
  Vec3 eye_;
  float farLimit_;
  float pixelsPerUnit_;
};

}  // namespace sbs
