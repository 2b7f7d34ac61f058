#include "platform/assets/validate.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "platform/anim/controller_file.h"
#include "platform/assets/json_file.h"
#include "platform/assets/material_library.h"
#include "platform/assets/resources.h"
#include "platform/assets/scene_file.h"
#include "platform/audio/sound_file.h"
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

// Every file a component written in this document names that the assets folder lacks or that
// fails its own check: the mesh of a MeshRenderer, the clip of a Sound, the controller of an
// Animator. At run time a missing mesh draws a box, a missing clip is silent and a missing
// controller leaves its character still; here each is a fault to fix. Prefabs placed by the
// document report their own in their files, as every other fault inside a prefab.
//
// The walk follows the nodes as the loader does and stops where the loader stops (kMaxNodeDepth),
// building each JSON pointer in one string, so a deep file costs neither stack nor memory beyond
// that.
class AssetFileCheck {
 public:
  AssetFileCheck(const std::string& file, const std::string& assetsDir, Problems& problems)
      : file_(file), assetsDir_(assetsDir), problems_(problems) {}

  void scene(const Json& doc) {
    const auto nodes = doc.find("nodes");
    if (nodes == doc.end() || !nodes->is_array()) return;
    const Step step(ptr_, "nodes");
    for (size_t i = 0; i < nodes->size(); ++i) {
      const Step item(ptr_, std::to_string(i));
      node((*nodes)[i], 0);
    }
  }

  void node(const Json& j, int depth) {
    if (!j.is_object() || depth > kMaxNodeDepth) return;  // the loader reports both
    if (const auto list = j.find("components"); list != j.end() && list->is_array()) {
      const Step step(ptr_, "components");
      for (size_t i = 0; i < list->size(); ++i) {
        const Step item(ptr_, std::to_string(i));
        component((*list)[i]);
      }
    }
    if (const auto list = j.find("children"); list != j.end() && list->is_array()) {
      const Step step(ptr_, "children");
      for (size_t i = 0; i < list->size(); ++i) {
        const Step item(ptr_, std::to_string(i));
        node((*list)[i], depth + 1);
      }
    }
  }

 private:
  // Appends "/token" to the pointer for as long as it lives.
  class Step {
   public:
    Step(std::string& ptr, const std::string& token) : ptr_(ptr), size_(ptr.size()) {
      ptr_ += "/" + pointerToken(token);
    }
    ~Step() { ptr_.resize(size_); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    std::string& ptr_;
    size_t size_;
  };

  void problem(const char* field, std::string message) {
    problems_.push_back({file_, ptr_ + "/" + field, std::move(message)});
  }

  void component(const Json& j) {
    if (!j.is_object()) return;
    const auto type = j.find("type");
    const auto named = [&](const char* typeName, const char* fieldName) -> std::optional<std::string> {
      const auto value = j.find(fieldName);
      if (type == j.end() || *type != typeName || value == j.end() || !value->is_string())
        return std::nullopt;
      return value->get<std::string>();
    };
    std::error_code ec;
    // A refused name is reported by the field's own check.
    if (const auto mesh = named("MeshRenderer", "mesh");
        mesh && isMeshFileName(*mesh) && meshNameProblem(*mesh).empty()) {
      const std::string path = assetsDir_ + "/" + *mesh + ".json";
      if (!fs::is_regular_file(path, ec))
        problem("mesh", "no mesh file for \"" + *mesh + "\" (looked for " + path + ")");
      else
        ownProblems("mesh", "mesh file \"" + *mesh + "\"", path,
                    [](const std::string& at, Problems& found) { loadMeshFile(at, found); });
    }
    // A speaker button's click sound is optional; a Sound always names one.
    std::optional<std::string> clip = named("Sound", "clip");
    if (const auto click = named("MuteButton", "clip"); click && !click->empty()) clip = click;
    if (clip) {
      std::string lookedFor;
      if (soundFilePath(assetsDir_, *clip).empty())
        problem("clip", "\"" + *clip + "\" is not a clip name (a file of sounds/, without \".ogg\")");
      else if (!soundClipExists(assetsDir_, *clip, lookedFor))
        problem("clip", "no sound \"" + *clip + "\" (looked for " + lookedFor + ")");
    }
    if (const auto controller = named("Animator", "controller");
        controller && !controller->empty() && controllerNameProblem(*controller).empty()) {
      const std::string path = controllerFilePath(assetsDir_, *controller);
      if (!fs::is_regular_file(path, ec))
        problem("controller", "no animator controller \"" + *controller + "\" (looked for " + path + ")");
      else
        ownProblems("controller", "animator controller \"" + *controller + "\"", path,
                    [](const std::string& at, Problems& found) { loadControllerFile(at, found); });
    }
  }

  // A named file that exists but would not load: one problem at the field naming it, with the
  // file's first fault (validating that file lists them all). Each file is read once per document.
  void ownProblems(const char* field, const std::string& what, const std::string& path,
                   const std::function<void(const std::string&, Problems&)>& load) {
    auto it = loaded_.find(path);
    if (it == loaded_.end()) {
      Problems found;
      load(path, found);
      it = loaded_.emplace(path, std::move(found)).first;
    }
    const Problems& found = it->second;
    if (!hasErrors(found)) return;
    size_t errors = 0;
    for (const Problem& p : found) errors += p.warning ? 0 : 1;
    const auto first = std::find_if(found.begin(), found.end(), [](const Problem& p) { return !p.warning; });
    problem(field, what + " does not load (" + std::to_string(errors) +
                       (errors == 1 ? " problem" : " problems") + ", the first: " + formatProblem(*first) +
                       ")");
  }

  const std::string& file_;
  const std::string& assetsDir_;
  Problems& problems_;
  std::string ptr_;
  std::map<std::string, Problems> loaded_;
};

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
    AssetFileCheck(path, assetsDir, problems).scene(*doc);
  } else if (doc->is_object()) {
    buildNodeTree(*doc, path, p.stem().string(), prefabs, problems);
    AssetFileCheck(path, assetsDir, problems).node(*doc, 0);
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
