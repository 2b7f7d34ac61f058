#include "platform/render/view_culling.h"

#include <algorithm>
#include <cmath>

namespace sbs {

BoundingSphere boundsOfMesh(const Mat4& model, float meshRadius) {
  const float longest =
      std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                          glm::dot(Vec3(model[2]), Vec3(model[2]))}));
  return {Vec3(model[3]), meshRadius * longest};
}

BoundingSphere boundsOfUnitShape(const Mat4& model) { return boundsOfMesh(model, 0.8660254f); }

ViewVolume::ViewVolume(const Mat4& viewProj, Vec3 eye, float farLimit, float pixelsPerUnit)
    : eye_(eye), farLimit_(farLimit), pixelsPerUnit_(pixelsPerUnit) {
  // A point is inside when -w <= x, y, z <= w in clip space; each bound is a plane made of the
  // matrix's rows (glm stores columns, so row i is (m[0][i], m[1][i], m[2][i], m[3][i])).
  const auto row = [&](int i) {
    return Vec4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
  };
  const Vec4 x = row(0), y = row(1), z = row(2), w = row(3);
  planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
  for (Vec4& p : planes_) {
    const float len = glm::length(Vec3(p));
    if (len > 0.0f) p /= len;
  }
}

bool ViewVolume::sees(const BoundingSphere& b) const {
  if (glm::length(b.centre - eye_) - b.radius > farLimit_) return false;
  for (const Vec4& p : planes_)
    if (glm::dot(Vec3(p), b.centre) + p.w < -b.radius) return false;
  return true;
}

float ViewVolume::pixelRadius(const BoundingSphere& b) const {
  const float distance = glm::length(b.centre - eye_);
  if (distance <= b.radius) return 1e9f;
  return b.radius * pixelsPerUnit_ / distance;
}

}  // namespace sbs
