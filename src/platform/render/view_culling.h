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
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

class MeshRenderer;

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
  // World z from zMin to zMax holds everything seen (the frustum's corners within the far limit);
  // zMin > zMax when nothing can be.
  float zMin() const { return zMin_; }
  float zMax() const { return zMax_; }

 private:
  std::array<Vec4, 6> planes_{};  // inward normals, unit length: dot(n, p) + w >= 0 inside
  float zMin_, zMax_;
  Vec3 eye_;
  float farLimit_;
  float pixelsPerUnit_;
};

}  // namespace sbs

namespace sbs {

// The live renderers by where they stand along z, so a frame walks only what its view's z range
// covers: a long course is mostly behind and ahead of the camera, and most of it never moves.
// A renderer whose node (or an ancestor) moved, and one just added, is "moving": every frame
// takes it, until the frame list finds it still and settles it into the cell of its bounds.
// Spheres wider than a cell are always taken. Render keeps one per world; MeshRenderer reports
// its moves (it watches its node's transform).
//
//   index.gather(view.zMin(), view.zMax(), candidates);   // moving, wide, and the cells in range
//   if (stillThisFrame) index.settle(renderer, bounds);
class CullIndex {
 public:
  static constexpr float kCellDepth = 8.0f;
  // Where a renderer is in the index; MeshRenderer keeps one.
  struct Place {
    int32_t cell = kNowhere;  // a cell's key (floor of z / kCellDepth) or one of the codes below
    uint32_t at = 0;          // its position in that list
  };
  static constexpr int32_t kNowhere = INT32_MIN, kMoving = INT32_MIN + 1, kWide = INT32_MIN + 2;

  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  // Its node's world transform changed: taken every frame again until settled.
  void moved(MeshRenderer& r);
  // A moving renderer stands still with these bounds.
  void settle(MeshRenderer& r, const BoundingSphere& bounds);
  static bool isMoving(const MeshRenderer& r);

  // Appends every renderer whose bounds may reach into z from zMin to zMax (in no set order).
  void gather(float zMin, float zMax, std::vector<MeshRenderer*>& out) const;
  size_t movingCount() const { return moving_.size(); }

 private:
  std::vector<MeshRenderer*>& listOf(int32_t cell);
  void put(MeshRenderer& r, int32_t cell);
  void take(MeshRenderer& r);
  int32_t cellFor(const BoundingSphere& bounds);

  std::vector<MeshRenderer*> moving_, wide_;
  std::vector<std::vector<MeshRenderer*>> cells_;
  int32_t firstCell_ = 0;  // the key of cells_[0]
};

}  // namespace sbs
