#include "platform/assets/validate.h"

#include <filesystem>
#include <map>
#include <ostream>

#include "platform/anim/controller_file.h"
#include "platform/assets/json_file.h"
#include "platform/assets/material_library.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_file.h"

namespace sbs {

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::vector<ContractCheck>>& contracts() {
  static std::map<std::string, std::vector<ContractCheck>> table;
  return table;
}

bool isControllerFile(const fs::path& path) {
  for (const auto& part : path.parent_path())
    if (part == "anim") return true;
  return false;
}

std::string assetsDirFor(const fs::path& path) {
  std::error_code ec;
  const fs::path folder = path.parent_path();
  const std::string name = folder.filename().string();
  if (name == "levels" || name == "scenes" || name == "Prefabs") return folder.parent_path().string();
  if (fs::is_directory(folder / "Prefabs", ec)) return folder.string();
  return assetsDirOf("");
}

}  // namespace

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

void registerContract(const std::string& typeName, ContractCheck check) {
  contracts()[typeName].push_back(std::move(check));
}

Problems validateFile(const std::string& path) {
  Problems problems;
  std::optional<Json> doc = readJsonFile(path, problems);
  if (!doc) return problems;
  const fs::path p(path);
  if (p.filename() == "materials.json") {
    Problems found = validateMaterialLibrary(*doc, path);
    problems.insert(problems.end(), found.begin(), found.end());
    return problems;
  }
  if (isControllerFile(p)) {
    Problems found = validateController(*doc, path);
    problems.insert(problems.end(), found.begin(), found.end());
    return problems;
  }
  PrefabLibrary prefabs(assetsDirFor(p));
  if (doc->is_object() && doc->contains("nodes")) {
    // Contracts run on the tree even when it has other problems, so one pass shows everything.
    SceneBuild build = buildScene(*doc, path, prefabs, problems);
    if (build.scene) runContracts(build, problems);
  } else if (doc->is_object()) {
    buildNodeTree(*doc, path, p.stem().string(), prefabs, problems);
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
    if (problems.empty()) out << "ok: " << file << "\n";
    for (const auto& problem : problems) out << formatProblem(problem) << "\n";
    any = any || !problems.empty();
  }
  return any ? 1 : 0;
}

}  // namespace sbs
