/*
 * Picks the start-up scene's name and hands it to the world's loader, or without one loads it from
 * the assets, with the demo in place of a missing scene.
 */
#include "platform/app/startup_loading.h"

#include <filesystem>
#include <string>

#include "platform/app/headless.h"
#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

bool sceneFileExists(const std::string& assetsDir, const std::string& name) {
  namespace fs = std::filesystem;
  // Given an error code, exists returns false on a file system error instead of throwing, so that
  // scene counts as missing.
  std::error_code ec;
  return fs::exists(fs::path(assetsDir) / "levels" / (name + ".json"), ec) ||
         fs::exists(fs::path(assetsDir) / "scenes" / (name + ".json"), ec);
}

}  // namespace

std::unique_ptr<Scene> loadStartupScene(World& world, const GameHooks& hooks) {
  std::string name = hooks.startupScene ? hooks.startupScene(world) : std::string("demo");
  if (world.sceneLoader) return world.sceneLoader(name);
  if (!sceneFileExists(world.resources().assetsDir(), name)) {
    world.services().log.debug("no scene \"" + name +
                               "\" yet: opening the demo scene (assets/scenes/demo.json)");
    name = "demo";
  }
  return world.resources().loadScene(name);
}

}  // namespace sbs
