// Mesh files (assets/Meshes/NAME.json): checked as `validate` checks them and loaded as a renderer
// loads them. A mesh that loads is one the renderer can draw: indices inside the vertex list,
// no more vertices than 16-bit indices reach, and finite positions, normals and radius (the
// radius culls it, the normals light it).
#include <cmath>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/assets/validate.h"
#include "platform/render/mesh_file.h"

namespace sbs::fuzz {

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

int meshTarget(const uint8_t* data, size_t size) {
  registerTypes();
  const std::string path = scratchAssets() + "/Meshes/fuzz.json";
  writeFile(path, {reinterpret_cast<const char*>(data), size});

  const bool validated = !hasErrors(validateFile(path));
  Problems problems;
  const std::optional<MeshFile> loaded = loadMeshFile(path, problems);
  require(loaded.has_value() == validated, "a mesh loads exactly when validate passes it");
  if (!loaded) return 0;

  const MeshData& mesh = loaded->mesh;
  require(mesh.vertices.size() <= kMaxMeshVertices, "a mesh has at most 65,535 vertices");
  require(mesh.indices.size() % 3 == 0, "a mesh is whole triangles");
  for (const uint16_t index : mesh.indices)
    require(index < mesh.vertices.size(), "every index names a vertex");
  for (const MeshVertex& v : mesh.vertices)
    require(finite(v.position) && finite(v.normal), "vertex positions and normals are finite");
  require(std::isfinite(loaded->radius), "the radius is finite");
  return 0;
}

}  // namespace sbs::fuzz
