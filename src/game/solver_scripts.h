// The solver's scripts: a plan found written as the runner script that replays it (with the
// lanes and how to replay it in its comments), and the check that plays such a script through the
// runner itself, as `sidebyside --headless` would, before the solver counts it.
#pragma once

#include <string>

#include "game/solver_plays.h"

namespace sbs::solving {

// "level3", or the scene file's name without its folder and extension.
std::string sceneLabel(const RunnerOptions& o);

// The script that replays `plan` to `ending`, to be kept at `path`; `runs` is when the search
// found it.
std::string scriptText(const SolveOptions& options, const Course& course, int ending, const Plan& plan,
                       const std::string& path, int runs);

// Replays a script through the runner and reads the ending from the page it ends on. Empty when
// the page is not up or an error line came, with `why` set. `replay` gets the run's replay (one
// line), as `--record` writes it.
std::string replayedEnding(const SolveOptions& options, const GameHooks& hooks, const std::string& script,
                           std::string& replay, std::string& why);

}  // namespace sbs::solving
