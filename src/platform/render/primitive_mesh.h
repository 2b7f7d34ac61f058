// Primitive meshes made in code: box, sphere, capsule, cylinder, cone and plane.
//
// Every primitive fits the unit cube centred on the origin (a box is 1 x 1 x 1, a sphere has
// diameter 1, a cylinder, cone and capsule stand 1 tall along +y with diameter 1 (the capsule 0.5),
// a plane is 1 x 1 in x-z facing +y), so a node's scale is the object's size in units. Faces are
// wound so that cross(b - a, c - a) points outwards along the normal; low-poly on purpose (the
// look is faceted and phones are the target).
//
// Round shapes also come coarse (fewer sides and rings, same size) for the renderer to use where
// they are small on screen.
//
//   MeshData box = makePrimitiveMesh("box");   // empty when the name is not a primitive
//   MeshData far = makePrimitiveMesh("sphere", MeshDetail::Coarse);
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles

  bool empty() const { return indices.empty(); }
};

// Every primitive by name; a mesh renderer's "mesh" is one of these.
inline constexpr std::array<const char*, 6> kPrimitiveMeshNames{"box",      "sphere", "capsule",
                                                                "cylinder", "cone",   "plane"};

// The primitive's place in kPrimitiveMeshNames, or kPrimitiveMeshNames.size() for any other name.
size_t primitiveMeshIndex(std::string_view name);

enum class MeshDetail { Full, Coarse };

MeshData makePrimitiveMesh(std::string_view name, MeshDetail detail = MeshDetail::Full);

}  // namespace sbs
