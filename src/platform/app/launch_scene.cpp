#include "platform/app/launch_scene.h"

#include "platform/assets/resources.h"
#include "platform/loop/world.h"

namespace sbs {

std::unique_ptr<Scene> loadSceneByName(World& world, const std::string& name) {
  return world.sceneLoader ? world.sceneLoader(name) : world.resources().loadScene(name);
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
    case RunnerOptions::SceneSource::Startup: break;
  }
  return nullptr;
}

}  // namespace sbs
