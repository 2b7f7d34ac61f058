// Which level scene the game opens at start: the stored level's, n = level mod 5 with 0 read as 5.
#pragma once

#include <string>

namespace sbs {

class World;

// "level1".."level5" for a level number (any integer, negative ones included).
std::string levelSceneName(int level);
// The scene for the level in the store ("Level", 1 when absent).
std::string startupScene(World& world);

}  // namespace sbs
