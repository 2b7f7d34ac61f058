/*
 * Turns a parsed JSON document into vertices and 16-bit indices, and checks the names by which
 * such meshes are asked for. Parsing first reads and checks positions, triangles and normals,
 * adding each fault to the caller's problem list, and builds vertices only if that list has not
 * grown. The build then takes one of two routes: shared vertices when normals are given, or three
 * fresh corners per triangle with a computed face normal. Loading from disk wraps the parse and
 * adds a bounding radius and an id.
 */
#include "platform/render/mesh_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "platform/assets/json_file.h"
#include "platform/assets/resource_names.h"

namespace sbs {

namespace {

// Far past any mesh about 1 across, and small enough that lengths, cross products and the radius
// (squares of coordinates) stay well inside a float.
constexpr double kMaxCoordinate = 1e6;

// Three numbers within kMaxCoordinate, or why not ("expected [x, y, z] (3 numbers), got 2
// numbers").
std::string readVec3(const Json& v, Vec3& out) {
  // Returns an empty string on success. On failure `out` may be partly written, which does no harm
  // because the reported problem makes the parser discard everything.
  if (!v.is_array()) return std::string("expected [x, y, z] (3 numbers), got ") + jsonTypeName(v);
  if (v.size() != 3)
    return "expected [x, y, z] (3 numbers), got " + std::to_string(v.size()) +
           (v.size() == 1 ? " number" : " numbers");
  for (size_t i = 0; i < 3; ++i) {
    if (!v[i].is_number()) return std::string("expected a number, got ") + jsonTypeName(v[i]);
    // Compared as a double, before narrowing to float, and written as a negated <= so that a NaN
    // would be refused too.
    if (!(std::fabs(v[i].get<double>()) <= kMaxCoordinate))
      return numberText(v[i]) +
             " is out of range -1e6 to 1e6 (keep a mesh about 1 across: its node's scale sizes it)";
    out[static_cast<int>(i)] = v[i].get<float>();
  }
  return {};
}

// A JSON array at `key`, or a problem: required ones must be there.
const Json* arrayAt(const Json& doc, const char* key, bool required, const std::string& file,
                    Problems& problems) {
  // Null means either an optional key left out, which is no problem, or a fault already added to
  // `problems`. Callers can therefore skip a null list without reporting it again.
  const auto it = doc.find(key);
  if (it == doc.end()) {
    if (required) problems.push_back({file, "", std::string("a mesh needs \"") + key + "\": [...]"});
    return nullptr;
  }
  if (!it->is_array()) {
    problems.push_back(
        {file, std::string("/") + key, std::string("expected an array, got ") + jsonTypeName(*it)});
    return nullptr;
  }
  return &*it;
}

// Atomic, so loads on different threads still get different ids. It is incremented before use, so
// the first id is 1 and 0 stays the value of a MeshFile that was never loaded.
std::atomic<uint32_t> lastMeshFileId{0};

}  // namespace

MeshData parseMeshFile(const Json& doc, const std::string& file, Problems& problems) {
  // The list may already hold problems from other files, so success is judged by whether it grew
  // past this size, not by whether it is empty.
  const size_t first = problems.size();
  if (!doc.is_object()) {
    problems.push_back(
        {file, "",
         std::string("expected a mesh object {\"positions\": [...], \"triangles\": [...]}, got ") +
             jsonTypeName(doc)});
    return {};
  }
  // Unknown keys are faults because a misspelt "normals" would otherwise pass unnoticed and give
  // flat faces.
  for (const auto& [key, value] : doc.items())
    if (key != "positions" && key != "triangles" && key != "normals")
      problems.push_back({file, "/" + pointerToken(key),
                          "unknown mesh key \"" + key + "\" (keys: positions, triangles, normals)"});

  std::vector<Vec3> positions;
  const Json* positionList = arrayAt(doc, "positions", true, file, problems);
  if (const Json* list = positionList) {
    // Sized to the whole list even if some entries turn out bad, so the index range checks below
    // still use the real count and report no false faults.
    positions.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i)
      if (std::string err = readVec3((*list)[i], positions[i]); !err.empty())
        problems.push_back({file, "/positions/" + std::to_string(i), err});
    if (list->empty()) problems.push_back({file, "/positions", "a mesh needs at least 3 positions"});
  }

  std::vector<std::array<uint32_t, 3>> triangles;
  if (const Json* list = arrayAt(doc, "triangles", true, file, problems)) {
    if (list->empty()) problems.push_back({file, "/triangles", "a mesh needs at least one triangle"});
    triangles.resize(list->size());
    for (size_t t = 0; t < list->size(); ++t) {
      const Json& tri = (*list)[t];
      const std::string where = "/triangles/" + std::to_string(t);
      if (!tri.is_array() || tri.size() != 3) {
        problems.push_back(
            {file, where,
             tri.is_array()
                 ? "expected [a, b, c] (3 position indices), got " + std::to_string(tri.size()) +
                       (tri.size() == 1 ? " index" : " indices")
                 : std::string("expected [a, b, c] (3 position indices), got ") + jsonTypeName(tri)});
        continue;
      }
      for (size_t k = 0; k < 3; ++k) {
        const Json& v = tri[k];
        const std::string at = where + "/" + std::to_string(k);
        // A number written with a fraction, such as 2.0, is refused here even though its value is
        // whole.
        if (!v.is_number_integer()) {
          problems.push_back(
              {file, at, std::string("expected a position index (an integer), got ") + jsonTypeName(v)});
        } else if (!positionList || positions.empty()) {
          continue;  // no positions to be in range of: that is the problem already reported
        } else if (const bool negative = !v.is_number_unsigned() && v.get<int64_t>() < 0;
                   negative || v.get<uint64_t>() >= positions.size()) {
          problems.push_back({file, at,
                              "index " + v.dump() + " is out of range: there are " +
                                  std::to_string(positions.size()) + " positions (0 to " +
                                  std::to_string(positions.size() - 1) + ")"});
        } else {
          // Narrowed only after the 64-bit range check, so 4294967296 is reported above rather
          // than wrapping to index 0.
          triangles[t][k] = static_cast<uint32_t>(v.get<uint64_t>());
        }
      }
    }
  }

  std::vector<Vec3> normals;
  // Whether this pointer is set picks the build route below. An empty "normals" array still counts
  // as given, and so fails the count check when there are positions.
  const Json* normalList = arrayAt(doc, "normals", false, file, problems);
  if (normalList) {
    normals.resize(normalList->size());
    for (size_t i = 0; i < normalList->size(); ++i) {
      const std::string where = "/normals/" + std::to_string(i);
      if (std::string err = readVec3((*normalList)[i], normals[i]); !err.empty())
        problems.push_back({file, where, err});
      else if (glm::length(normals[i]) < 1e-6f)
        problems.push_back({file, where, "a normal needs a direction (this one has length 0)"});
      else
        normals[i] = glm::normalize(normals[i]);
    }
    // The counts must match because the build reads normals[i] for every position without checking
    // again.
    if (normals.size() != positions.size())
      problems.push_back({file, "/normals",
                          std::to_string(normals.size()) + " normals for " +
                              std::to_string(positions.size()) +
                              " positions: give one per position, or leave \"normals\" out for flat faces"});
  }

  // Indexed with its own normals, or three corners a triangle when flat.
  const size_t vertexCount = normalList ? positions.size() : 3 * triangles.size();
  // For flat faces, 21845 triangles make 65535 vertices and fit, while 21846 make 65538 and do
  // not. With normals only the positions count, however many triangles share them.
  if (vertexCount > kMaxMeshVertices)
    problems.push_back({file, normalList ? "/positions" : "/triangles",
                        std::to_string(vertexCount) + " vertices" +
                            (normalList ? std::string() : " (flat faces copy 3 corners per triangle)") +
                            ": at most " + std::to_string(kMaxMeshVertices) + " fit 16-bit indices"});
  // Past this point every index is in range and the vertex count fits 16 bits, which the unchecked
  // lookups and casts below rely on.
  if (problems.size() > first) return {};

  MeshData m;
  m.indices.reserve(3 * triangles.size());
  if (normalList) {
    m.vertices.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) m.vertices.push_back({positions[i], normals[i]});
    // Every index is below the vertex count, which was checked to fit 16 bits.
    for (const auto& tri : triangles)
      for (uint32_t k : tri) m.indices.push_back(static_cast<uint16_t>(k));
    return m;
  }
  m.vertices.reserve(vertexCount);
  for (size_t t = 0; t < triangles.size(); ++t) {
    const Vec3 a = positions[triangles[t][0]], b = positions[triangles[t][1]], c = positions[triangles[t][2]];
    // For corners (0,0,0), (1,0,0), (0,1,0) this gives (0,0,1). Swapping two corners flips it, so
    // winding decides which way the face points. Its length is twice the triangle's area.
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle that repeats an index also ends here, as its cross product is zero. Dividing by
    // that length would give a normal that is not a number.
    if (!(len > 1e-12f)) {
      problems.push_back(
          {file, "/triangles/" + std::to_string(t),
           "the triangle has no area (its corners are in one line), so it has no face normal"});
      // Carries on so that each triangle without area is reported in one run; the half-built mesh
      // is dropped after the loop.
      continue;
    }
    for (const Vec3& p : {a, b, c}) {
      // The size before the push is the index of the vertex about to be added, so the order of
      // these two lines matters.
      m.indices.push_back(static_cast<uint16_t>(m.vertices.size()));
      m.vertices.push_back({p, n / len});
    }
  }
  if (problems.size() > first) return {};
  return m;
}

std::optional<MeshFile> loadMeshFile(const std::string& path, Problems& problems) {
  // With an error code the check returns false instead of throwing, so a path that cannot be
  // examined is reported like a missing one, as is a directory.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    problems.push_back({path, "", "no such mesh file"});
    return std::nullopt;
  }
  const size_t first = problems.size();
  std::optional<Json> doc = readJsonFile(path, problems);
  if (!doc) return std::nullopt;
  MeshFile out;
  out.mesh = parseMeshFile(*doc, path, problems);
  if (problems.size() > first) return std::nullopt;
  // Measured from the origin, not from the mesh's middle: a mesh reaching from x = 4 to x = 5
  // along the axis has radius 5.
  for (const MeshVertex& v : out.mesh.vertices) out.radius = std::max(out.radius, glm::length(v.position));
  out.id = ++lastMeshFileId;
  return out;
}

// substr stops at the end of a shorter name, so "Mesh" simply compares unequal. Only the prefix is
// tested; what follows it may still be unacceptable or empty.
bool isMeshFileName(std::string_view meshName) {
  return meshName.substr(0, kMeshFolder.size()) == kMeshFolder;
}

std::string meshNameProblem(const std::string& meshName) {
  // An index at or past the end of the primitive list means the name is no primitive.
  if (primitiveMeshIndex(meshName) < kPrimitiveMeshNames.size()) return {};
  if (isMeshFileName(meshName)) {
    // Only the part after the folder is checked, "heart" for "Meshes/heart". Whether the file
    // exists is not looked at here.
    const std::string err = checkPlainName(meshName.substr(kMeshFolder.size()));
    return err.empty() ? err : "mesh \"" + meshName + "\": " + err + " (a mesh file is \"Meshes/NAME\")";
  }
  std::string list;
  for (const char* p : kPrimitiveMeshNames) list += (list.empty() ? "\"" : ", \"") + std::string(p) + "\"";
  return "expected one of " + list + " or \"Meshes/NAME\", got \"" + meshName + "\"";
}

}  // namespace sbs
