/*
 * Puts a closure in front of the world's scene loader that decides, at each load, whether the
 * requested name or level1 goes to the loader it wraps. Names that are not levels, level1 itself
 * and scenes found in either asset folder pass straight through. Install it after the real loader
 * is set, since a later assignment would drop it.
 */
#include "game/scene_loading.h"

#include <cctype>
#include <memory>
#include <utility>

#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

constexpr const char* kFallbackLevel = "level1";

bool sceneExists(World& world, const std::string& name) {
  Resources& r = world.resources();
  return r.exists("levels/" + name) || r.exists("scenes/" + name);
}

}  // namespace

bool isLevelSceneName(const std::string& name) {
  constexpr size_t kPrefix = 5;  // "level"
  // The size test rejects a bare "level", which would otherwise pass with no digits to check.
  if (name.size() <= kPrefix || name.compare(0, kPrefix, "level") != 0) return false;
  // "level12" passes, "level2b" stops at the b; the cast keeps negative chars out of isdigit,
  // where they are undefined.
  for (size_t i = kPrefix; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

void installLevelFallback(World& world) {
  // Moved out first, so the closure owns the old loader and cannot end up calling itself.
  auto inner = std::move(world.sceneLoader);
  world.sceneLoader = [&world, inner = std::move(inner)](const std::string& name) -> std::unique_ptr<Scene> {
    // Calling an empty std::function would throw.
    if (!inner) return nullptr;
    // A scene that exists but fails to load is reported by the loader and not replaced: the
    // fallback covers levels not built yet, not broken ones.
    if (!isLevelSceneName(name) || name == kFallbackLevel || sceneExists(world, name)) return inner(name);
    const std::string dir = world.resources().assetsDir();
    if (!sceneExists(world, kFallbackLevel)) {
      world.services().log.error("no scene \"" + name + "\" and no \"" + kFallbackLevel +
                                 "\" to load instead (looked in " + dir + "/levels and " + dir + "/scenes)");
      return nullptr;
    }
    world.services().log.debug("no scene \"" + name + "\" (looked in " + dir + "/levels and " + dir +
                               "/scenes): loading " + kFallbackLevel + " instead");
    return inner(kFallbackLevel);
  };
}

}  // namespace sbs
