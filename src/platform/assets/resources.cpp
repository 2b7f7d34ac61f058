#include "platform/assets/resources.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/assets/assets_location.h"
#include "platform/assets/json_file.h"
#include "platform/assets/resource_names.h"
#include "platform/assets/validate.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/services/services.h"

namespace sbs {

namespace {
constexpr const char* kPrefabFolder = "Prefabs/";

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// What the contracts found in a scene file, with the very documents it was built from: a scene
// built again from the same parsed documents is the same scene, and its checks (which only look
// at it) find the same gaps. Worth keeping: the checks cost more than the build itself.
struct ContractMemo {
  // Holding the document keeps its address from being reused, so an equal pointer proves it is the
  // same parse.
  std::shared_ptr<const Json> scene;
  PrefabLibrary::Documents prefabs;
  // A contract registered later changes this count and makes the checks run again.
  size_t contracts = 0;
  Problems gaps;
};

struct ContractMemos {
  std::mutex mutex;
  std::map<std::string, ContractMemo, std::less<>> byFile;
};

ContractMemos& contractMemos() {
  static ContractMemos memos;
  return memos;
}

// Set by the program (the browser bundle's mount point, or what its command line chose).
std::string& chosenAssetsDir() {
  static std::string dir;
  return dir;
}

// Found once from the executable and the environment, for programs that choose nothing (tests,
// benchmarks); "assets" under the working folder when there is none to find.
const std::string& foundAssetsDir() {
  static const std::string dir = [] {
    std::string found = findAssetsDirForThisProgram("").dir;
    return found.empty() ? std::string("assets") : found;
  }();
  return dir;
}
}  // namespace

std::string assetsDirOf(const std::string& setting) {
  if (!setting.empty()) return setting;
  return chosenAssetsDir().empty() ? foundAssetsDir() : chosenAssetsDir();
}

bool builtInAssetsDirChosen() { return !chosenAssetsDir().empty(); }

void setBuiltInAssetsDir(std::string dir) { chosenAssetsDir() = std::move(dir); }

Resources::Resources(World& world) : world_(world), prefabs_(assetsDirOf(world.settings().assetsDir)) {
  // The lambda holds `this`, so the object must stay at its address for as long as the world may
  // call the loader.
  world.sceneLoader = [this](const std::string& name) { return loadScene(name); };
}

void Resources::logProblems(const Problems& problems) {
  // A warning is no error: logged, it must not fail a headless run.
  for (const auto& p : problems)
    p.warning ? world_.services().log.debug(formatProblem(p)) : world_.services().log.error(formatProblem(p));
}

bool Resources::exists(const std::string& resourceName) const {
  return checkResourceName(resourceName).empty() && isFile(assetsDir() + "/" + resourceName + ".json");
}

std::unique_ptr<Node> Resources::instantiate(const std::string& resourceName) {
  Log& log = world_.services().log;
  if (std::string err = checkResourceName(resourceName); !err.empty()) {
    log.error("cannot instantiate \"" + resourceName + "\": " + err);
    return nullptr;
  }
  if (resourceName.rfind(kPrefabFolder, 0) != 0) {
    log.error("cannot instantiate \"" + resourceName +
              "\": only prefabs (\"Prefabs/NAME\") can be instantiated");
    return nullptr;
  }
  // "Prefabs/Gift" becomes "Gift", the form PrefabLibrary expects.
  const std::string name = resourceName.substr(std::char_traits<char>::length(kPrefabFolder));
  Problems problems;
  std::unique_ptr<Node> node = buildPrefab(name, resourceName, "", prefabs_, problems, worldLayerNames());
  // A node can come back together with problems; it is dropped here, so callers never get a
  // half-built prefab.
  if (!problems.empty()) {
    log.error("cannot instantiate \"" + resourceName + "\":");
    logProblems(problems);
    return nullptr;
  }
  return node;
}

const MeshFile* Resources::mesh(std::string_view meshName) {
  if (auto it = meshes_.find(meshName); it != meshes_.end()) return it->second.get();
  const std::string name(meshName);
  // The entry is made before anything can fail. Each early return leaves it null, and the next
  // call finds that null above and returns without logging again.
  std::unique_ptr<MeshFile>& slot = meshes_[name];
  Log& log = world_.services().log;
  const std::string fallback = " (mesh \"" + name + "\" draws as a box)";
  if (!isMeshFileName(name)) {
    log.error("cannot load mesh \"" + name + "\": not a mesh file name (\"Meshes/NAME\")" + fallback);
    return nullptr;
  }
  if (std::string err = checkResourceName(name); !err.empty()) {
    log.error("cannot load mesh \"" + name + "\": " + err + fallback);
    return nullptr;
  }
  Problems problems;
  std::optional<MeshFile> loaded = loadMeshFile(assetsDir() + "/" + name + ".json", problems);
  for (const auto& p : problems) log.error(formatProblem(p) + fallback);
  if (loaded) slot = std::make_unique<MeshFile>(std::move(*loaded));
  return slot.get();
}

std::unique_ptr<Scene> Resources::loadScene(const std::string& sceneName) {
  Log& log = world_.services().log;
  if (std::string err = checkPlainName(sceneName); !err.empty()) {
    log.error("cannot load scene \"" + sceneName + "\": " + err);
    return nullptr;
  }
  for (const char* folder : {"levels", "scenes"}) {
    const std::string path = assetsDir() + "/" + folder + "/" + sceneName + ".json";
    // Only a missing file moves the search on to "scenes"; a broken one in "levels" ends it with
    // null.
    if (!isFile(path)) continue;
    Problems problems;
    std::unique_ptr<Scene> scene = loadSceneFile(path, problems);
    logProblems(problems);
    return scene;
  }
  log.error("no scene \"" + sceneName + "\" (looked in " + assetsDir() + "/levels and " + assetsDir() +
            "/scenes)");
  return nullptr;
}

std::unique_ptr<Scene> Resources::loadSceneFile(const std::string& path, Problems& problems) {
  Problems found;
  const std::shared_ptr<const Json> doc = readJsonFileShared(path, found);
  SceneBuild build;
  if (doc) build = buildScene(*doc, path, prefabs_, found);
  // One problem is enough to give up the scene, even when buildScene made one.
  if (!found.empty() || !build.scene) {
    problems.insert(problems.end(), found.begin(), found.end());
    return nullptr;
  }
  // A scene that breaks a behaviour's contract still plays (behaviours skip what is missing), but
  // every gap is logged so it shows up in a run as it does in `sidebyside validate`.
  Problems gaps;
  ContractMemos& memos = contractMemos();
  bool known = false;
  {
    const std::lock_guard<std::mutex> lock(memos.mutex);
    // The documents are compared by pointer, which works because an unchanged file yields the same
    // shared parse. The prefab map must match too, so a prefab loaded since, even by instantiate,
    // means a fresh check.
    if (auto it = memos.byFile.find(path); it != memos.byFile.end() && it->second.scene == doc &&
                                           it->second.prefabs == prefabs_.loaded() &&
                                           it->second.contracts == contractCount()) {
      gaps = it->second.gaps;
      known = true;
    }
  }
  if (!known) {
    // Runs outside the lock, so slow checks hold up no other thread. Two threads may both check
    // the same file; the later result stays.
    runContracts(build, gaps);
    const std::lock_guard<std::mutex> lock(memos.mutex);
    memos.byFile[path] = {doc, prefabs_.loaded(), contractCount(), gaps};
  }
  logProblems(gaps);
  // Reached only by a scene that loads, so a failed load leaves the world's layer names alone.
  applyLayerNames(build.layers);
  return std::move(build.scene);
}

void Resources::applyLayerNames(const LayerNames& names) {
  // Each scene declares its own extra layers; the last one's must not linger.
  LayerTable& table = world_.physics().layers();
  table.reset();
  for (const auto& [index, name] : names) table.setLayerName(index, name);
}

// Collects only the layers that have a name, which lets a prefab instanced during play use the
// extra layers of the current scene.
LayerNames Resources::worldLayerNames() {
  LayerNames out;
  const LayerTable& table = world_.physics().layers();
  for (int i = 0; i < kLayerCount; ++i)
    if (!table.layerName(i).empty()) out[i] = table.layerName(i);
  return out;
}

}  // namespace sbs
