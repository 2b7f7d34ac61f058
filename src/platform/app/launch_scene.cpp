/*
 * Picks and loads the scene a front end opens, either the start-up scene or the one its options
 * name. Named scenes go through world.sceneLoader when it is set and through the resources
 * otherwise, while a scene file is read directly.
 */
#include "platform/app/launch_scene.h"

#include <filesystem>

#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

bool sceneFileExists(const std::string& assetsDir, const std::string& name) {
  namespace fs = std::filesystem;
  // With an error code, exists() reports a file system error as false instead of throwing.
  std::error_code ec;
  return fs::exists(fs::path(assetsDir) / "levels" / (name + ".json"), ec) ||
         fs::exists(fs::path(assetsDir) / "scenes" / (name + ".json"), ec);
}

}  // namespace

std::unique_ptr<Scene> loadSceneByName(World& world, const std::string& name) {
  return world.sceneLoader ? world.sceneLoader(name) : world.resources().loadScene(name);
}

std::unique_ptr<Scene> loadStartupScene(World& world, const GameHooks& hooks) {
  std::string name = hooks.startupScene ? hooks.startupScene(world) : std::string("demo");
  // Files are checked only when no loader is installed, since a loader may resolve names in its
  // own way.
  if (!world.sceneLoader && !sceneFileExists(world.resources().assetsDir(), name)) {
    world.services().log.debug("no scene \"" + name +
                               "\" yet: opening the demo scene (assets/scenes/demo.json)");
    name = "demo";
  }
  return loadSceneByName(world, name);
}

std::string chosenLevelScene(const GameHooks& hooks, int level) {
  return hooks.levelScene ? hooks.levelScene(level) : "level" + std::to_string(level);
}

std::unique_ptr<Scene> loadChosenScene(World& world, const GameHooks& hooks, const RunnerOptions& choice,
                                       Problems& problems) {
  switch (choice.source) {
    case RunnerOptions::SceneSource::File: return world.resources().loadSceneFile(choice.sceneFile, problems);
    case RunnerOptions::SceneSource::Level:
      return loadSceneByName(world, chosenLevelScene(hooks, choice.level));
    case RunnerOptions::SceneSource::Name: return loadSceneByName(world, choice.scene);
    // Start-up gives null here; loadStartupScene handles that case.
    case RunnerOptions::SceneSource::Startup: break;
  }
  return nullptr;
}

}  // namespace sbs
