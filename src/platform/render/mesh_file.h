// Mesh files: small meshes a level designer writes by hand (or a tool writes) when no primitive
// has the shape, kept as assets/Meshes/NAME.json and named "Meshes/NAME" by a MeshRenderer:
//
//   { "positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]],
//     "triangles": [[0, 1, 2]],
//     "normals":   [[0, 0, 1], [0, 0, 1], [0, 0, 1]] }      // optional, one per position
//
// Triangles wind so that cross(b - a, c - a) points outwards, as the primitives do. Without
// "normals" each triangle is flat: its corners are copied with the face normal, the same faceted
// look the primitives have. At most 65,535 vertices after that copy (indices are 16 bits).
// Parsing never stops at the first fault: every problem comes back placed by JSON pointer.
//
//   Problems problems;
//   std::optional<MeshFile> heart = loadMeshFile("assets/Meshes/heart.json", problems);
//   if (heart) heart->radius;   // the largest |position|: the mesh's bounding sphere at scale 1
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/problem.h"
#include "platform/render/primitive_mesh.h"
#include "platform/scene/type_info.h"

namespace sbs {

// The folder mesh names start with, in the assets folder and in a MeshRenderer's "mesh".
inline constexpr std::string_view kMeshFolder = "Meshes/";
// The most vertices a mesh can have: indices are 16 bits.
inline constexpr size_t kMaxMeshVertices = 65535;

struct MeshFile {
  MeshData mesh;
  float radius = 0.0f;  // the largest distance of a vertex from the origin
  // Different for every mesh file loaded in the process, so a renderer can tell a reloaded or
  // another world's mesh of the same name from the one it already uploaded.
  uint32_t id = 0;
};

// The mesh of a parsed mesh document; `file` names it in problems. Empty when there is any problem.
MeshData parseMeshFile(const Json& doc, const std::string& file, Problems& problems);
// The mesh file at `path`, or nothing with every problem appended (a missing file is one).
std::optional<MeshFile> loadMeshFile(const std::string& path, Problems& problems);

// True for "Meshes/..." names, the ones that refer to a mesh file rather than a primitive.
bool isMeshFileName(std::string_view meshName);
// Empty when `meshName` is a primitive or an acceptable "Meshes/NAME", else why not: the message
// lists what is allowed.
std::string meshNameProblem(const std::string& meshName);

}  // namespace sbs
