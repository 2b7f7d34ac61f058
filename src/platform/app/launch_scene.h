// The scene a front end opens when its command line names one: `--level N`, `--scene NAME` or
// `--scene-file PATH`. The headless runner, the screenshot command and the window share it, so a
// level opens the same way in each.
//
//   Problems problems;
//   std::unique_ptr<Scene> scene = loadChosenScene(world, hooks, options, problems);
#pragma once

#include <memory>

#include "platform/app/headless.h"
#include "platform/assets/problem.h"

namespace sbs {

class Scene;

// Scene NAME through world.sceneLoader (the game's loader, which requested scenes go through too),
// else straight from the assets folder. Null when it fails to load, the loader having logged why.
std::unique_ptr<Scene> loadSceneByName(World& world, const std::string& name);

// The start-up scene (hooks.startupScene, "demo" without one) through world.sceneLoader, which has
// the game's answer for levels not built yet; without a loader, a scene that does not exist opens
// the demo. Null when loading failed (already logged). The window and the browser page open it.
std::unique_ptr<Scene> loadStartupScene(World& world, const GameHooks& hooks);

// The scene N of `--level N` is: the game's own rule when it gives one (hooks.levelScene),
// else "level" followed by N.
std::string chosenLevelScene(const GameHooks& hooks, int level);

// The scene `choice` names (its source, level, scene and sceneFile); null for SceneSource::Startup,
// whose answer each front end has its own. Levels and names load through world.sceneLoader, as
// requested scenes do, so what the game wraps around it (its fallback for levels not built yet)
// holds from the start; a failed load is null, the loader having logged why. A scene file is read
// as it is: its problems are appended to `problems` and give null (gaps in what its behaviours
// look up are logged, and it still loads, as in play).
std::unique_ptr<Scene> loadChosenScene(World& world, const GameHooks& hooks, const RunnerOptions& choice,
                                       Problems& problems);

}  // namespace sbs
