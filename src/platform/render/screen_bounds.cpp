/*
 * Bounds a node's picture by projecting mesh vertices and keeping a running minimum and maximum.
 * UI nodes are answered from their layout; the rest need a main camera and a walk down the
 * subtree, with one Span passed through the whole recursion.
 */
#include "platform/render/screen_bounds.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/loop/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"

namespace sbs {

namespace {

// The first point sets both ends, so the zero defaults never count: (300, 200) then (340, 180)
// gives lo (300, 180) and hi (340, 200). Until any is true, lo and hi mean nothing.
struct Span {
  Vec2 lo{0.0f};
  Vec2 hi{0.0f};
  bool any = false;

  void add(Vec2 p) {
    lo = any ? glm::min(lo, p) : p;
    hi = any ? glm::max(hi, p) : p;
    any = true;
  }
};

// Each primitive's corners, once: the distinct positions of its full mesh.
const std::vector<Vec3>& primitiveCorners(size_t primitive) {
  static const std::array<std::vector<Vec3>, kPrimitiveMeshNames.size()> corners = [] {
    std::array<std::vector<Vec3>, kPrimitiveMeshNames.size()> out;
    for (size_t i = 0; i < out.size(); ++i) {
      // Faces repeat positions to carry their own normals, so a box's 24 vertices come down to 8
      // corners. The quadratic search runs only on the first call.
      for (const MeshVertex& v : makePrimitiveMesh(kPrimitiveMeshNames[i]).vertices)
        if (std::find(out[i].begin(), out[i].end(), v.position) == out[i].end()) out[i].push_back(v.position);
    }
    return out;
  }();
  // An index past the table, such as 6, is held to the last entry.
  return corners[std::min(primitive, corners.size() - 1)];
}

void addDrawn(const Camera& camera, Vec2 screen, const Node& node, Span& span) {
  // An inactive node ends the walk for its whole subtree, while a disabled renderer skips just its
  // own mesh.
  if (!node.activeInHierarchy()) return;
  if (MeshRenderer* mr = node.getComponent<MeshRenderer>(); mr && mr->enabled()) {
    // The drawn triangles lie inside the hull of their projected corners, so the corners bound
    // the picture exactly (a box stands for a missing mesh file, as it is drawn).
    const MeshRenderer::DrawnMesh& drawn = mr->drawnMesh();
    const Mat4 model = node.worldMatrix();
    const auto add = [&](const Vec3& local) {
      const Vec3 p = camera.worldToScreenPoint(Vec3(model * Vec4(local, 1.0f)), screen);
      // A point nearer than the near clip is dropped whole, so a mesh across that plane is bounded
      // by its remaining points.
      if (p.z >= camera.nearClip) span.add(Vec2(p));
    };
    if (drawn.file) {
      for (const MeshVertex& v : drawn.file->mesh.vertices) add(v.position);
    } else {
      for (const Vec3& corner : primitiveCorners(drawn.primitive)) add(corner);
    }
  }
  for (const auto& child : node.children()) addDrawn(camera, screen, *child, span);
}

}  // namespace

std::optional<Rect> drawnScreenRect(World& world, const Node& node) {
  const Camera* camera = world.render().mainCamera();
  if (!camera) return std::nullopt;
  Span span;
  addDrawn(*camera, world.settings().screenSize, node, span);
  if (!span.any) return std::nullopt;
  return Rect{span.lo.x, span.lo.y, span.hi.x - span.lo.x, span.hi.y - span.lo.y};
}

std::optional<Rect> onScreenRect(World& world, const Node& node) {
  if (node.getComponent<RectTransform>() || node.getComponentInParent<Canvas>())
    return world.ui().screenRect(node);
  return drawnScreenRect(world, node);
}

}  // namespace sbs
