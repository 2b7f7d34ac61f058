#include "platform/render/primitive_mesh.h"

#include <cmath>

namespace sbs {

namespace {

// Sides and rings of round primitives. Full detail reads as round from the game camera up close;
// coarse is for shapes small on screen, where the extra triangles cost a phone (and a software
// rasteriser) more than they show. Multiples of four keep the extremes on the axes, so both fit
// the unit box exactly.
struct Tessellation {
  int segments;
  int sphereRings;
};
constexpr Tessellation kFull{20, 12};
constexpr Tessellation kCoarse{12, 6};

struct ProfilePoint {
  float radius;
  float y;
  Vec2 normal;  // (outwards, up)
};

uint16_t index(const MeshData& m) { return static_cast<uint16_t>(m.vertices.size()); }

void addFace(MeshData& m, const Vec3& n, const Vec3& u, const Vec3& v) {
  // cross(u, v) == n, so (a, b, c) and (a, c, d) wind outwards.
  const uint16_t base = index(m);
  const Vec3 c = n * 0.5f;
  m.vertices.push_back({c - u * 0.5f - v * 0.5f, n});
  m.vertices.push_back({c + u * 0.5f - v * 0.5f, n});
  m.vertices.push_back({c + u * 0.5f + v * 0.5f, n});
  m.vertices.push_back({c - u * 0.5f + v * 0.5f, n});
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<uint16_t>(base + i));
}

// A surface of revolution about +y through the profile, from the bottom up.
void addLathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  const uint16_t base = index(m);
  const int ringSize = segments + 1;  // the seam repeats its first column
  for (const auto& p : profile) {
    for (int j = 0; j <= segments; ++j) {
      const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
      const float c = std::cos(a), s = std::sin(a);
      m.vertices.push_back({{p.radius * c, p.y, p.radius * s},
                            glm::normalize(Vec3(p.normal.x * c, p.normal.y, p.normal.x * s))});
    }
  }
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    for (int j = 0; j < segments; ++j) {
      const auto at = [&](size_t ring, int col) {
        return static_cast<uint16_t>(base + ring * ringSize + static_cast<size_t>(col));
      };
      const uint16_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      for (uint16_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
    }
  }
}

void addCap(MeshData& m, float y, float radius, bool up, int segments) {
  const uint16_t centre = index(m);
  const Vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  m.vertices.push_back({{0.0f, y, 0.0f}, n});
  for (int j = 0; j <= segments; ++j) {
    const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n});
  }
  for (int j = 0; j < segments; ++j) {
    const auto p = static_cast<uint16_t>(centre + 1 + j), q = static_cast<uint16_t>(centre + 2 + j);
    // Winding decides which way the cap faces.
    m.indices.push_back(centre);
    m.indices.push_back(up ? q : p);
    m.indices.push_back(up ? p : q);
  }
}

void addHemisphereRings(std::vector<ProfilePoint>& out, float radius, float centreY, float fromAngle,
                        float toAngle, int rings) {
  for (int i = 0; i <= rings; ++i) {
    const float phi = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(rings);
    out.push_back({radius * std::cos(phi), centreY + radius * std::sin(phi), {std::cos(phi), std::sin(phi)}});
  }
}

}  // namespace

size_t primitiveMeshIndex(std::string_view name) {
  for (size_t i = 0; i < kPrimitiveMeshNames.size(); ++i)
    if (name == kPrimitiveMeshNames[i]) return i;
  return kPrimitiveMeshNames.size();
}

MeshData makePrimitiveMesh(std::string_view name, MeshDetail detail) {
  MeshData m;
  const Tessellation t = detail == MeshDetail::Coarse ? kCoarse : kFull;
  const int segments = t.segments;
  const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const float halfPi = glm::half_pi<float>();
  if (name == "box") {
    addFace(m, x, y, z);
    addFace(m, -x, z, y);
    addFace(m, y, z, x);
    addFace(m, -y, x, z);
    addFace(m, z, x, y);
    addFace(m, -z, y, x);
  } else if (name == "plane") {
    addFace(m, y, z, x);
    for (auto& v : m.vertices) v.position.y = 0.0f;
  } else if (name == "sphere") {
    std::vector<ProfilePoint> profile;
    addHemisphereRings(profile, 0.5f, 0.0f, -halfPi, halfPi, t.sphereRings);
    addLathe(m, profile, segments);
  } else if (name == "capsule") {
    std::vector<ProfilePoint> profile;
    addHemisphereRings(profile, 0.25f, -0.25f, -halfPi, 0.0f, t.sphereRings / 2);
    addHemisphereRings(profile, 0.25f, 0.25f, 0.0f, halfPi, t.sphereRings / 2);
    addLathe(m, profile, segments);
  } else if (name == "cylinder") {
    addLathe(m, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}}, segments);
    addCap(m, 0.5f, 0.5f, true, segments);
    addCap(m, -0.5f, 0.5f, false, segments);
  } else if (name == "cone") {
    // The side leans in by 0.5 over a height of 1: its normal is (1, 0.5) normalised.
    const Vec2 n = glm::normalize(Vec2(1.0f, 0.5f));
    addLathe(m, {{0.5f, -0.5f, n}, {0.0f, 0.5f, n}}, segments);
    addCap(m, -0.5f, 0.5f, false, segments);
  }
  return m;
}

}  // namespace sbs
