#include "platform/render/view_culling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/mesh_renderer.h"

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
  // What is seen lies in the frustum and within the far limit of the eye, so in the z range of
  // both; a projection that cannot be inverted leaves the far limit alone to bound it.
  const float inf = std::numeric_limits<float>::infinity();
  zMin_ = -inf;
  zMax_ = inf;
  const Mat4 inverse = glm::inverse(viewProj);
  float lo = inf, hi = -inf;
  bool bounded = true;
  for (float cx : {-1.0f, 1.0f})
    for (float cy : {-1.0f, 1.0f})
      for (float cz : {-1.0f, 1.0f}) {
        const Vec4 p = inverse * Vec4(cx, cy, cz, 1.0f);
        const float pz = p.z / p.w;
        if (!(p.w > 0.0f) || !std::isfinite(pz)) bounded = false;
        lo = std::min(lo, pz);
        hi = std::max(hi, pz);
      }
  if (bounded) {
    zMin_ = lo;
    zMax_ = hi;
  }
  zMin_ = std::max(zMin_, eye.z - farLimit);
  zMax_ = std::min(zMax_, eye.z + farLimit);
  if (std::isnan(zMin_) || std::isnan(zMax_)) {
    zMin_ = -inf;
    zMax_ = inf;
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

// --- the index ---------------------------------------------------------------------------------

namespace {
// Keys stay far from int32's ends (the codes) and cells_ stays a size worth keeping.
constexpr float kFarthestKey = 1 << 20;
constexpr size_t kMostCells = 1 << 16;
}  // namespace

bool CullIndex::isMoving(const MeshRenderer& r) { return r.cullPlace_.cell == kMoving; }

std::vector<MeshRenderer*>& CullIndex::listOf(int32_t cell) {
  if (cell == kMoving) return moving_;
  if (cell == kWide) return wide_;
  return cells_[static_cast<size_t>(cell - firstCell_)];
}

void CullIndex::put(MeshRenderer& r, int32_t cell) {
  std::vector<MeshRenderer*>& list = listOf(cell);
  r.cullPlace_ = {cell, static_cast<uint32_t>(list.size())};
  list.push_back(&r);
}

// Out of its list, the last one taking its place.
void CullIndex::take(MeshRenderer& r) {
  std::vector<MeshRenderer*>& list = listOf(r.cullPlace_.cell);
  MeshRenderer* last = list.back();
  list[r.cullPlace_.at] = last;
  last->cullPlace_.at = r.cullPlace_.at;
  list.pop_back();
  r.cullPlace_ = {};
}

void CullIndex::add(MeshRenderer& r) {
  if (r.cullPlace_.cell != kNowhere) take(r);
  put(r, kMoving);
}

void CullIndex::remove(MeshRenderer& r) {
  if (r.cullPlace_.cell != kNowhere) take(r);
}

void CullIndex::moved(MeshRenderer& r) {
  if (r.cullPlace_.cell == kNowhere || r.cullPlace_.cell == kMoving) return;
  take(r);
  put(r, kMoving);
}

int32_t CullIndex::cellFor(const BoundingSphere& b) {
  const float key = std::floor(b.centre.z / kCellDepth);
  if (!(b.radius <= kCellDepth) || !(std::abs(key) < kFarthestKey)) return kWide;
  const auto k = static_cast<int32_t>(key);
  if (cells_.empty()) {
    firstCell_ = k;
    cells_.resize(1);
  }
  const int32_t last = firstCell_ + static_cast<int32_t>(cells_.size()) - 1;
  const int64_t reach = int64_t{std::max(last, k)} - std::min(firstCell_, k) + 1;
  const auto span = static_cast<size_t>(reach);
  if (span > kMostCells) return kWide;
  if (k < firstCell_) {
    // Places hold keys, not slots, so the cells can shift.
    cells_.insert(cells_.begin(), static_cast<size_t>(firstCell_ - k), {});
    firstCell_ = k;
  } else if (k > last) {
    cells_.resize(span);
  }
  return k;
}

void CullIndex::settle(MeshRenderer& r, const BoundingSphere& bounds) {
  if (r.cullPlace_.cell != kMoving) return;
  take(r);
  put(r, cellFor(bounds));
}

void CullIndex::gather(float zMin, float zMax, std::vector<MeshRenderer*>& out) const {
  out.insert(out.end(), moving_.begin(), moving_.end());
  out.insert(out.end(), wide_.begin(), wide_.end());
  if (cells_.empty() || !(zMin <= zMax)) return;
  // A cell's spheres have their centres in it and reach at most a cell's depth out of it.
  const auto first = static_cast<double>(firstCell_);
  const double last = first + static_cast<double>(cells_.size()) - 1.0;
  const double lo = std::max(first, std::floor(static_cast<double>(zMin) / kCellDepth) - 1.0);
  const double hi = std::min(last, std::floor(static_cast<double>(zMax) / kCellDepth) + 1.0);
  for (double k = lo; k <= hi; k += 1.0) {
    const auto& cell = cells_[static_cast<size_t>(k - first)];
    out.insert(out.end(), cell.begin(), cell.end());
  }
}

}  // namespace sbs
