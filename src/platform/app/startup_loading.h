// The scene a front end that draws opens at start (the desktop window, the browser page): the
// game's start-up scene through its loader, as a player's first frame shows it.
#pragma once

#include <memory>

namespace sbs {

class Scene;
class World;
struct GameHooks;

// The start-up scene through world.sceneLoader, which has the game's answer for levels not built
// yet; without a loader, a missing scene opens the demo. Null when loading failed (already logged).
std::unique_ptr<Scene> loadStartupScene(World& world, const GameHooks& hooks);

}  // namespace sbs
