// How the game loads its scenes by name: a level scene that does not exist ("level3" before
// anyone has built it) is logged and level1 is loaded in its place, so a player whose stored
// level points past the shipped scenes still gets a game. Only when level1 is missing too does
// the load fail, with an error line naming both scenes.
//
//   installLevelFallback(world);   // once, right after the world exists
#pragma once

#include <string>

namespace sbs {

class World;

// True for "level" followed by one or more decimal digits ("level1", "level12").
bool isLevelSceneName(const std::string& name);

// Wraps world.sceneLoader (the loader every load by name goes through, requestScene included)
// with the level1 fallback. Other scene names load as before.
void installLevelFallback(World& world);

}  // namespace sbs
