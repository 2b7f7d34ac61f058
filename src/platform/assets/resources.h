// Resources by name, from the assets folder (world.settings().assetsDir, or the built-in one):
//
//   std::unique_ptr<Node> gift = world.resources().instantiate("Prefabs/Gift");
//   if (gift) parent->addChild(std::move(gift));      // creates its behaviours
//   auto scene = world.resources().loadScene("level1"); // levels/level1.json, else scenes/level1.json
//   const MeshFile* heart = world.resources().mesh("Meshes/heart");   // Meshes/heart.json, kept
//
// Names are plain ("Prefabs/NAME": one folder, then a name without separators or ".."); anything
// else is refused before it reaches the file system. Failures are reported through the log, one
// error line per problem (`file: /json/pointer: message`), and give null. Prefab documents and
// mesh files are parsed once and kept by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/prefab_library.h"
#include "platform/assets/problem.h"
#include "platform/assets/scene_file.h"
#include "platform/render/mesh_file.h"

namespace sbs {

class World;

class Resources {
 public:
  // Also makes World::requestScene load scenes through loadScene.
  explicit Resources(World& world);

  const std::string& assetsDir() const { return prefabs_.assetsDir(); }

  // A new detached copy of prefab "Prefabs/NAME", or null (logged) when the name is refused, the
  // file is missing or it has problems.
  std::unique_ptr<Node> instantiate(const std::string& resourceName);
  // True when `resourceName` is acceptable and <assets>/NAME.json exists ("Prefabs/Gift").
  bool exists(const std::string& resourceName) const;

  // Scene NAME from <assets>/levels/NAME.json, else <assets>/scenes/NAME.json; null (logged) when
  // the name is refused, neither file exists or the file has problems.
  std::unique_ptr<Scene> loadScene(const std::string& sceneName);
  // The scene in the file at `path`; on any problem appends them all and returns null. A scene that
  // loads is also held to the registered contracts (see validate.h): each gap is logged as an
  // error and the scene is still returned.
  std::unique_ptr<Scene> loadSceneFile(const std::string& path, Problems& problems);

  // Mesh file "Meshes/NAME" from <assets>/Meshes/NAME.json, read on the first call and kept for
  // the world's life. Null when the name is refused, the file is missing or it has problems; that
  // is logged on the first call only (each line naming the file), so a renderer may ask every frame.
  const MeshFile* mesh(std::string_view meshName);

  // Drops the parsed prefabs and meshes, so edited files are read again.
  void clearCache() {
    prefabs_.clear();
    meshes_.clear();
    ++generation_;
  }
  // Bumped by clearCache: whoever keeps a mesh pointer looks the name up again when it moves.
  uint32_t generation() const { return generation_; }

 private:
  void logProblems(const Problems& problems);
  // Gives a loaded scene's layer names to the world's layer table (lookups by name, ray masks).
  void applyLayerNames(const LayerNames& names);
  // The names in the world's layer table, for prefabs instanced at run time.
  LayerNames worldLayerNames();

  World& world_;
  PrefabLibrary prefabs_;
  // Null for a name that failed (already logged). std::less<> finds by string_view without a copy.
  std::map<std::string, std::unique_ptr<MeshFile>, std::less<>> meshes_;
  uint32_t generation_ = 0;
};

// The assets folder a world uses: its setting, or the one built in.
std::string assetsDirOf(const std::string& setting);
// Sets the built-in folder for the whole program (otherwise found from the executable, see
// assets_location.h). The browser bundle mounts its packaged assets at a fixed path of its own
// file system; the command line's --assets lands here too.
void setBuiltInAssetsDir(std::string dir);
// Whether the program has set one.
bool builtInAssetsDirChosen();

}  // namespace sbs
