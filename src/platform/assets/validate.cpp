/*
 * Checks asset documents and reports the faults found. validateFile parses one JSON file, picks a
 * checker from the file name, its folders or the document's shape, and gathers the findings in one
 * Problems list, which runValidate prints and turns into an exit code. Scenes and prefabs are
 * built as node trees, then their raw JSON is walked for asset files that do not exist; scenes
 * also go through runContracts. The contracts sit in one process-wide table, so registerContract
 * has to run before the validation that should use them.
 */
#include "platform/assets/validate.h"

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

#include "platform/anim/controller_file.h"
#include "platform/assets/json_file.h"
#include "platform/assets/material_library.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_file.h"
#include "platform/audio/wav.h"
#include "platform/render/mesh_file.h"

namespace sbs {

namespace fs = std::filesystem;

namespace {

// Being local to the function, the table is built on first use, so a registration made during
// static initialisation in another source file still finds it ready.
std::map<std::string, std::vector<ContractCheck>>& contracts() {
  static std::map<std::string, std::vector<ContractCheck>> table;
  return table;
}

// Compares whole folder names and leaves out the file's own: assets/anim/npc/man.json is under
// "anim", assets/animals/man.json is not.
bool isUnder(const fs::path& path, const char* folder) {
  for (const auto& part : path.parent_path())
    if (part == folder) return true;
  return false;
}

// Every file a component written in this document names that the assets folder lacks: the mesh
// of a MeshRenderer, the clip of a Sound. At run time a missing mesh draws a box and a missing
// clip is silent; here each is a fault to fix. Prefabs placed by the document report their own
// in their files, as every other fault inside a prefab.
void checkAssetFiles(const Json& j, const std::string& where, const std::string& file,
                     const std::string& assetsDir, Problems& problems) {
  if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i)
      checkAssetFiles(j[i], where + "/" + std::to_string(i), file, assetsDir, problems);
    return;
  }
  if (!j.is_object()) return;
  const auto type = j.find("type");
  // Gives the field only when this object's "type" matches and the value is a string; anything
  // else yields nothing and so adds no problem here.
  const auto named = [&](const char* typeName, const char* fieldName) -> std::optional<std::string> {
    const auto value = j.find(fieldName);
    if (type == j.end() || *type != typeName || value == j.end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
  };
  // With an error code the file tests return false instead of throwing, so a path that cannot be
  // examined counts as missing.
  std::error_code ec;
  // A refused mesh name is reported by the field's own check.
  if (const auto mesh = named("MeshRenderer", "mesh");
      mesh && isMeshFileName(*mesh) && meshNameProblem(*mesh).empty() &&
      !fs::is_regular_file(fs::path(assetsDir) / (*mesh + ".json"), ec))
    problems.push_back(
        {file, where + "/mesh",
         "no mesh file for \"" + *mesh + "\" (looked for " + assetsDir + "/" + *mesh + ".json)"});
  if (const auto clip = named("Sound", "clip")) {
    const std::string path = soundFilePath(assetsDir, *clip);
    if (path.empty())
      problems.push_back({file, where + "/clip",
                          "\"" + *clip + "\" is not a clip name (a file of sounds/, without \".wav\")"});
    else if (!fs::is_regular_file(path, ec))
      problems.push_back({file, where + "/clip", "no sound \"" + *clip + "\" (looked for " + path + ")"});
  }
  for (const auto& [key, value] : j.items())
    if (value.is_structured())
      checkAssetFiles(value, where + "/" + pointerToken(key), file, assetsDir, problems);
}

// Only the file's immediate folder counts: assets/levels/level1.json gives "assets", while
// assets/levels/old/a.json falls through to the Prefabs test and then the built-in folder.
std::string assetsDirFor(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.parent_path();
  const std::string name = folder.filename().string();
  if (name == "levels" || name == "scenes" || name == "Prefabs" || name == "Meshes")
    return folder.parent_path().string();
  if (fs::is_directory(folder / "Prefabs", ec)) return folder.string();
  return assetsDirOf("");
}

}  // namespace

// build.scene must not be null once a contract is registered. A node with two components of one
// type has that type's checks run twice.
void runContracts(const SceneBuild& build, Problems& problems) {
  const auto& table = contracts();
  if (table.empty()) return;
  build.scene->forEachNode([&](Node& node) {
    for (const auto& c : node.components()) {
      auto it = table.find(c->type().name);
      if (it == table.end()) continue;
      const auto place = build.places.find(c.get());
      for (const auto& check : it->second) {
        Problems found;
        try {
          check(*build.scene, node, found);
        } catch (const std::exception& e) {
          // A check that throws a std::exception costs only itself: what it had already found is
          // kept and the remaining checks go on.
          found.push_back({"", "", "the check of " + c->type().name + " failed: " + e.what()});
        }
        for (auto& p : found) {
          if (place != build.places.end()) {
            if (p.file.empty()) p.file = place->second.file;
            if (p.where.empty()) p.where = place->second.where;
          }
          problems.push_back(std::move(p));
        }
      }
    }
  });
}

// Checks of one type run in the order registered, and registering the same one twice runs it
// twice.
void registerContract(const std::string& typeName, ContractCheck check) {
  contracts()[typeName].push_back(std::move(check));
}

size_t contractCount() {
  size_t n = 0;
  for (const auto& entry : contracts()) n += entry.second.size();
  return n;
}

Problems validateFile(const std::string& path) {
  Problems problems;
  std::optional<Json> doc = readJsonFile(path, problems);
  if (!doc) return problems;
  const fs::path p(path);
  // Name and folder are tested before the content, so a document with "nodes" under an anim folder
  // is still checked as a controller.
  if (p.filename() == "materials.json") {
    Problems found = validateMaterialLibrary(*doc, path);
    problems.insert(problems.end(), found.begin(), found.end());
    return problems;
  }
  if (isUnder(p, "anim")) {
    Problems found = validateController(*doc, path);
    problems.insert(problems.end(), found.begin(), found.end());
    return problems;
  }
  if (isUnder(p, "Meshes")) {
    parseMeshFile(*doc, path, problems);
    return problems;
  }
  const std::string assetsDir = assetsDirFor(p);
  PrefabLibrary prefabs(assetsDir);
  if (doc->is_object() && doc->contains("nodes")) {
    // Contracts run on the tree even when it has other problems, so one pass shows everything.
    SceneBuild build = buildScene(*doc, path, prefabs, problems);
    if (build.scene) runContracts(build, problems);
    checkAssetFiles(*doc, "", path, assetsDir, problems);
  } else if (doc->is_object()) {
    // The tree is thrown away; only the problems matter. Prefabs/Gift.json supplies "Gift" as the
    // default root name.
    buildNodeTree(*doc, path, p.stem().string(), prefabs, problems);
    checkAssetFiles(*doc, "", path, assetsDir, problems);
  } else {
    problems.push_back({path, "",
                        std::string("expected a scene (an object with \"nodes\") or a prefab (a node "
                                    "object), got ") +
                            jsonTypeName(*doc)});
  }
  return problems;
}

int runValidate(const std::vector<std::string>& files, std::ostream& out) {
  bool any = false;
  for (const auto& file : files) {
    const Problems problems = validateFile(file);
    for (const auto& problem : problems) out << formatProblem(problem) << "\n";
    // Warnings are printed but leave the file ok.
    const bool failed = hasErrors(problems);
    if (!failed) out << "ok: " << file << "\n";
    any = any || failed;
  }
  return any ? 1 : 0;
}

}  // namespace sbs
