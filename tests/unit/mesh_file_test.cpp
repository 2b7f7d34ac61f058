// Mesh files: every fault placed by JSON pointer, flat faces made from the triangles, names that
// can reach no other folder, validation of the files and of the scenes naming them, and the
// resources cache that reads each file once.
#include "platform/render/mesh_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/assets/json_file.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "support/test_support.h"

namespace sbs {
namespace {

namespace fs = std::filesystem;

Json parse(const char* text) { return Json::parse(text); }

// One malformed document and the single problem it must give. An empty place is the JSON pointer
// of the document's root, used when the fault belongs to no single key.
struct BadCase {
  const char* what;
  Json doc;
  const char* where;
  const char* message;  // a part of the one problem's message
};

// Each document must give exactly one problem, so a fault may not set off others: a corner with
// two numbers is reported at the corner and not again at the triangle that uses it.
TEST(MeshFile, EachFaultIsOneProblemAtItsPlace) {
  // 21,846 flat triangles would need 65,538 vertices: two more than 16-bit indices reach.
  Json tooMany = parse(R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": []})");
  // The same sound triangle is repeated, so only the count is at fault: with no normals each
  // triangle gets three vertices of its own, and 21,846 * 3 = 65,538.
  for (int i = 0; i < 21846; ++i) tooMany["triangles"].push_back({0, 1, 2});
  // With normals given the vertices stay shared, so here the number of positions is what meets the
  // limit, however few triangles there are.
  Json tooManyShared = Json::object({{"positions", Json::array()}, {"normals", Json::array()}});
  // 65,536 is one more than the 65,535 vertices allowed.
  for (int i = 0; i < 65536; ++i) {
    // The index is spread over a 7 by 5 grid in layers, which makes every position different and
    // keeps the coordinates small: the last one, 65,535, has z = 65535 / 35 = 1872, far inside the
    // 1e6 range.
    tooManyShared["positions"].push_back({i % 7, i / 7 % 5, i / 35});
    tooManyShared["normals"].push_back({0, 0, 1});
  }
  // These corners, (0, 0, 0), (1, 0, 0) and (2, 0, 0), lie on one line. That is a fault for a flat
  // triangle, but this mesh brings its own normals and only the vertex count is expected to be
  // reported.
  tooManyShared["triangles"] = {{0, 1, 2}};

  const BadCase cases[] = {
      {"not an object", parse("[[0, 0, 0]]"), "", "expected a mesh object"},
      {"no triangles", parse(R"({"positions": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]})"), "",
       "a mesh needs \"triangles\""},
      {"unknown key",
       parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,2]], "colour": 1})"), "/colour",
       "unknown mesh key \"colour\""},
      {"positions not a list", parse(R"({"positions": {"a": 1}, "triangles": [[0, 1, 2]]})"), "/positions",
       "expected an array, got an object"},
      {"no positions", parse(R"({"positions": [], "triangles": [[0, 1, 2]]})"), "/positions",
       "at least 3 positions"},
      {"no triangle", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": []})"), "/triangles",
       "at least one triangle"},
      {"two numbers", parse(R"({"positions": [[0,0,0],[1,0],[0,1,0]], "triangles": [[0,1,2]]})"),
       "/positions/1", "expected [x, y, z] (3 numbers), got 2 numbers"},
      {"a word for a number", parse(R"({"positions": [[0,0,0],[1,"0",0],[0,1,0]], "triangles": [[0,1,2]]})"),
       "/positions/1", "expected a number, got a string"},
      {"four corners", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,2,0]]})"),
       "/triangles/0", "got 4 indices"},
      {"index past the end", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,3]]})"),
       "/triangles/0/2", "index 3 is out of range: there are 3 positions (0 to 2)"},
      {"negative index", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,-1,2]]})"),
       "/triangles/0/1", "index -1 is out of range"},
      // Squared, such coordinates would overflow a float: NaN normals, an infinite radius.
      {"a corner far out", parse(R"({"positions": [[0,0,0],[1e20,0,0],[0,1,0]], "triangles": [[0,1,2]]})"),
       "/positions/1", "1e+20 is out of range -1e6 to 1e6"},
      {"a corner past a float",
       parse(R"({"positions": [[0,0,0],[1,0,0],[0,-1e39,0]], "triangles": [[0,1,2]]})"), "/positions/2",
       "-1e+39 is out of range -1e6 to 1e6"},
      {"a normal far out", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,2]],
                 "normals": [[0,0,1],[0,0,1],[0,0,2e6]]})"),
       "/normals/2", "2000000 is out of range -1e6 to 1e6"},
      {"fractional index", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1.5,2]]})"),
       "/triangles/0/1", "expected a position index (an integer), got a number"},
      {"normals short",
       parse(
           R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,2]], "normals": [[0,0,1],[0,0,1]]})"),
       "/normals", "2 normals for 3 positions"},
      {"a normal of no length", parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,2]],
                 "normals": [[0,0,1],[0,0,0],[0,0,1]]})"),
       "/normals/1", "length 0"},
      {"a flat triangle with no area",
       parse(R"({"positions": [[0,0,0],[1,0,0],[2,0,0]], "triangles": [[0,1,2]]})"), "/triangles/0",
       "has no area"},
      {"too many flat vertices", tooMany, "/triangles", "65538 vertices (flat faces copy 3 corners"},
      {"too many shared vertices", tooManyShared, "/positions", "65536 vertices: at most 65535"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Problems problems;
    // The name is only a label that must come back in the problem; the document is passed in
    // already parsed and no such file exists.
    const MeshData m = parseMeshFile(c.doc, "Meshes/bad.json", problems);
    EXPECT_TRUE(m.empty()) << "a mesh with a problem is never half used";
    // This has to be an ASSERT: the lines below read problems[0], which is there only if the count
    // is right.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : formatProblem(problems.back()));
    EXPECT_EQ(problems[0].file, "Meshes/bad.json");
    EXPECT_EQ(problems[0].where, c.where) << problems[0].message;
    EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
  }
}

// A mesh without normals gets one vertex per triangle corner, and all three corners carry the
// normalised cross product of two sides. For the first triangle that is (2, 0, 0) x (0, 3, 0) =
// (0, 0, 6), made (0, 0, 1).
TEST(MeshFile, WithoutNormalsEachTriangleIsFlatWithItsFaceNormal) {
  Problems problems;
  const MeshData up = parseMeshFile(
      parse(R"({"positions": [[0,0,0],[2,0,0],[0,3,0]], "triangles": [[0,1,2]]})"), "one.json", problems);
  // The streamed text is evaluated only when the assertion fails, so problems[0] exists whenever
  // it is read.
  ASSERT_TRUE(problems.empty()) << formatProblem(problems[0]);
  ASSERT_EQ(up.vertices.size(), 3u);
  EXPECT_EQ(up.indices, (std::vector<uint16_t>{0, 1, 2}));
  const Vec3 expected[] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(up.vertices[i].position, expected[i]);
    EXPECT_EQ(up.vertices[i].normal, Vec3(0, 0, 1)) << "cross(b - a, c - a), unit length";
  }
  // Two triangles sharing an edge are still two faces: six corners, each with its face's normal.
  const MeshData fold = parseMeshFile(
      parse(R"({"positions": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]], "triangles": [[0,1,2],[0,3,1]]})"),
      "two.json", problems);
  ASSERT_TRUE(problems.empty());
  // Four positions become six vertices, because the two corners on the shared edge are copied for
  // each face.
  ASSERT_EQ(fold.vertices.size(), 6u);
  EXPECT_EQ(fold.vertices[0].normal, Vec3(0, 0, 1));
  EXPECT_EQ(fold.vertices[3].normal, Vec3(0, 1, 0)) << "cross((0, 0, 1), (1, 0, 0))";
  // Vertex 4 is the second corner of the second triangle, [0, 3, 1], so it must hold position 3.
  // This shows that the copies follow the order of the corners and not that of the positions.
  EXPECT_EQ(fold.vertices[4].position, Vec3(0, 0, 1));
}

// With normals given there is one vertex per position and the indices are taken over as written.
// The normals may have any length but zero: (0, 0, 2) becomes (0, 0, 1), and (0, 3, 4), of length
// 5, becomes (0, 0.6, 0.8).
TEST(MeshFile, GivenNormalsKeepTheVerticesSharedAndAreMadeUnitLength) {
  Problems problems;
  const MeshData m = parseMeshFile(parse(R"({"positions": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],
                                             "triangles": [[0,1,2],[0,2,3]],
                                             "normals": [[0,0,2],[0,0,1],[0,3,4],[0,0,1]]})"),
                                   "quad.json", problems);
  ASSERT_TRUE(problems.empty()) << formatProblem(problems[0]);
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(m.vertices[0].normal, Vec3(0, 0, 1));
  EXPECT_NEAR(m.vertices[2].normal.y, 0.6f, 1e-6f);
  EXPECT_NEAR(m.vertices[2].normal.z, 0.8f, 1e-6f);
}

// Only the form of the name is checked, without looking for a file. A name that passes must stay
// inside the Meshes folder, hence the rows with separators of both kinds and with "..".
TEST(MeshFile, NamesArePrimitivesOrPlainNamesUnderMeshes) {
  const struct {
    const char* name;
    const char* problem;  // a part of the message; empty when the name is fine
  } cases[] = {
      {"sphere", ""},
      {"Meshes/heart", ""},
      {"Meshes/heart half", ""},
      {"sphre",
       R"(expected one of "box", "sphere", "capsule", "cylinder", "cone", "plane" or "Meshes/NAME")"},
      {"Prefabs/heart", "or \"Meshes/NAME\", got \"Prefabs/heart\""},
      {"Meshes/", "empty resource name"},
      {"Meshes/a/b", "contains a path separator"},
      {"Meshes/..", "is not a plain name"},
      {"Meshes/..heart", "contains \"..\""},
      {"Meshes/a\\b", "contains a path separator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = meshNameProblem(c.name);
    // Names that are fine need an exact comparison: an empty string is found at the start of any
    // message, so the search below would pass even if a problem were returned.
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

// A throwaway assets folder with a good mesh, a broken one and files naming them.
struct MeshAssets {
  MeshAssets() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    root = fs::temp_directory_path() / ("sbs_meshes_" + std::to_string(::getpid()));
    // Files left under the same name by a run that ended early are cleared first, so they can't
    // change what a test finds.
    fs::remove_all(root);
    // The wedge is a closed tetrahedron without normals: four triangles, so twelve vertices, with
    // its farthest corner at (0, 0, 2). The tests below rely on both numbers.
    write(
        "Meshes/wedge.json",
        R"({"positions": [[0,0,0],[1,0,0],[0,1,0],[0,0,2]], "triangles": [[0,2,1],[0,1,3],[0,3,2],[1,2,3]]})");
    // There are only two positions, so index 2 is out of range. The expected problem is at that
    // index and not at the list of positions.
    write("Meshes/broken.json", R"({"positions": [[0,0,0],[1,0,0]], "triangles": [[0,1,2]]})");
  }
  // This also runs when an ASSERT returns from a test early, so the folder doesn't outlive the
  // test.
  ~MeshAssets() { fs::remove_all(root); }
  // Writes a file below the assets folder, making the folders it needs and replacing the text of a
  // file already there. The stream is closed before the path is returned, so a caller can read the
  // file at once.
  std::string write(const std::string& relative, const std::string& text) const {
    const fs::path p = root / "assets" / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  std::string assets() const { return (root / "assets").string(); }
  fs::path root;
};

TEST(MeshFile, ValidateChecksMeshFilesAndTheMeshFilesScenesName) {
  // No world is built in this test, so the component types are registered here before files that
  // use MeshRenderer are validated.
  registerEngineTypes();
  const MeshAssets a;
  const std::string good = a.assets() + "/Meshes/wedge.json", broken = a.assets() + "/Meshes/broken.json";
  const std::string prefab = a.write("Prefabs/Thing.json", R"({"children": [
      {"name": "Ok", "components": [{"type": "MeshRenderer", "mesh": "Meshes/wedge"}]},
      {"name": "Gone", "components": [{"type": "MeshRenderer", "mesh": "Meshes/gone"}]}]})");
  // Node A has a well-formed name without a file, node B a name that is itself refused. B must
  // give only the name's problem, with no search for a file.
  const std::string level = a.write("levels/one.json", R"({"nodes": [
      {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Meshes/lost"}]},
      {"name": "B", "components": [{"type": "MeshRenderer", "mesh": "Meshes/../x"}]}]})");
  std::ostringstream out;
  // One faulty file is enough for the result 1, although the first file is fine.
  EXPECT_EQ(runValidate({good, broken, prefab, level}, out), 1);
  // The whole output is compared, so its order counts: files come in the order given, and a file
  // without problems gets an "ok" line. Within the level, the refused name at node 1 comes before
  // the missing file at node 0, so the problems are not sorted by node.
  EXPECT_EQ(
      out.str(),
      "ok: " + good + "\n" + broken +
          ": /triangles/0/2: index 2 is out of range: there are 2 positions (0 to 1)\n" + prefab +
          ": /children/1/components/0/mesh: no mesh file for \"Meshes/gone\" (looked for " + a.assets() +
          "/Meshes/gone.json)\n" + level +
          ": /nodes/1/components/0/mesh: mesh \"Meshes/../x\": resource name \"../x\" contains a path " +
          "separator (a mesh file is \"Meshes/NAME\")\n" + level +
          ": /nodes/0/components/0/mesh: no mesh file for \"Meshes/lost\" (looked for " + a.assets() +
          "/Meshes/lost.json)\n");
}

TEST(MeshFile, ResourcesReadAMeshOnceAndLogAMissingOneOnce) {
  const MeshAssets a;
  WorldSettings settings;
  // The folder has to be set before the world is built from these settings.
  settings.assetsDir = a.assets();
  test::TestWorld tw(settings);
  Resources& resources = tw.world->resources();
  const MeshFile* wedge = resources.mesh("Meshes/wedge");
  ASSERT_NE(wedge, nullptr);
  EXPECT_EQ(wedge->mesh.vertices.size(), 12u);
  EXPECT_FLOAT_EQ(wedge->radius, 2.0f) << "the farthest corner, (0, 0, 2)";
  // With the file gone, a second read could only fail, so getting the same pointer again proves
  // that the mesh was kept.
  fs::remove(a.assets() + "/Meshes/wedge.json");
  EXPECT_EQ(resources.mesh("Meshes/wedge"), wedge) << "kept: the file is not read again";

  // Failures have to be remembered as well as meshes: six requests for two bad names may log only
  // two errors.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(resources.mesh("Meshes/gone"), nullptr);
    EXPECT_EQ(resources.mesh("Meshes/broken"), nullptr);
  }
  const auto errors = tw.sink.of("error");
  ASSERT_EQ(errors.size(), 2u) << "each logged once, however often asked";
  // The errors stand in the order of the first requests, the missing file before the broken one.
  const std::string gone = errors[0].dump(), bad = errors[1].dump();
  EXPECT_NE(gone.find(a.assets() + "/Meshes/gone.json: /: no such mesh file"), std::string::npos) << gone;
  EXPECT_NE(gone.find("draws as a box"), std::string::npos) << gone;
  EXPECT_NE(bad.find(a.assets() + "/Meshes/broken.json: /triangles/0/2"), std::string::npos) << bad;

  // A reload is a new mesh, so a renderer holding the old one's buffers knows to upload again.
  a.write("Meshes/wedge.json", R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "triangles": [[0,1,2]]})");
  // The id is copied before the cache is cleared, because wedge points to what that cache handed
  // out and must not be read afterwards.
  const uint32_t oldId = wedge->id;
  resources.clearCache();
  const MeshFile* again = resources.mesh("Meshes/wedge");
  ASSERT_NE(again, nullptr);
  // Ids are compared and not pointers, since a newly loaded mesh may happen to get the address of
  // the old one.
  EXPECT_NE(again->id, oldId);
}

// Checks the real asset files, so a mesh added to the folder is covered without a change here.
TEST(MeshFile, CommittedMeshesAreCleanClosedAndWoundOutwards) {
  const fs::path folder = fs::path(assetsDirOf("")) / "Meshes";
  // Iterating over a folder that doesn't exist would throw, so the test stops here with the path
  // in its message.
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  // Counted so that an empty folder fails at the end; otherwise the loop would check nothing and
  // the test would pass.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().string());
    ++files;
    Problems problems;
    const std::optional<MeshFile> file = loadMeshFile(entry.path().string(), problems);
    for (const Problem& p : problems) ADD_FAILURE() << formatProblem(p);
    ASSERT_TRUE(file);
    // Closed: every edge is met once each way by its two faces, so no gap shows the sky through.
    // Then the enclosed volume (divergence theorem) is positive only when the faces wind
    // outwards; an inside-out mesh would be culled away on screen.
    const MeshData& m = file->mesh;
    // Edges are keyed by the positions of their ends, from and to, and not by vertex index: flat
    // faces copy their corners, so neighbouring faces share no indices. The floats are compared
    // exactly, so corners that meet must have identical coordinates.
    std::map<std::array<float, 6>, int> edges;
    float volume = 0.0f;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vec3 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
                 r = m.vertices[m.indices[i + 2]].position;
      // Each face adds the signed volume of the tetrahedron it forms with the origin. For the
      // wedge above, the three faces that touch the origin add 0 and the fourth adds (1, 0, 0) .
      // ((0, 1, 0) x (0, 0, 2)) / 6 = 1/3; wound the other way, the sum would be -1/3.
      volume += glm::dot(p, glm::cross(q, r)) / 6.0f;
      for (const auto& [from, to] : {std::pair{p, q}, std::pair{q, r}, std::pair{r, p}})
        ++edges[{from.x, from.y, from.z, to.x, to.y, to.z}];
    }
    // A missing opposite edge means a hole or a neighbour wound the wrong way, and a count above 1
    // means a doubled face or more than two faces meeting at the edge.
    for (const auto& [e, count] : edges) {
      const auto back = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
      EXPECT_TRUE(count == 1 && back != edges.end() && back->second == 1)
          << "edge (" << e[0] << ", " << e[1] << ", " << e[2] << ") -> (" << e[3] << ", " << e[4] << ", "
          << e[5] << ")";
    }
    // The small margin above 0 also turns away a mesh that is closed but almost flat.
    EXPECT_GT(volume, 0.01f);
    // The radius is the distance of the farthest corner from the mesh's own origin. A square 1
    // wide and centred there reaches about 0.71, so the limit also catches a mesh placed well off
    // its origin.
    EXPECT_LE(file->radius, 0.8f) << "1 wide: a node's scale is its size";
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace sbs
