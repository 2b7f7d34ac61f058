/*
 * Turns a level number into one of five scene names, wrapping round: 7 gives "level2".
 */
#include "shared/startup_scene.h"

#include "platform/loop/world.h"
#include "platform/services/services.h"

namespace sbs {

std::string levelSceneName(int level) {
  int n = level % 5;
  // In C++ the remainder takes the sign of the dividend: -1 % 5 is -1, which becomes 4.
  if (n < 0) n += 5;
  if (n == 0) n = 5;
  return "level" + std::to_string(n);
}

std::string startupScene(World& world) { return levelSceneName(world.services().store().get("Level", 1)); }

}  // namespace sbs
