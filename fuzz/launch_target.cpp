// The command line, one argument per line of the input: read as the window, the headless runner
// and the solver read it. Options that parse are ones the game can start with: a frame time and
// a window size in their ranges, at most one scene source, and a level that names a level scene.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/solver.h"
#include "platform/app/headless.h"
#include "platform/app/window.h"
#include "shared/startup_scene.h"

namespace sbs::fuzz {

namespace {

void requireStartable(const RunnerOptions& o) {
  require(std::isfinite(o.dt) && o.dt > 0 && o.dt <= 1, "the frame time is in (0, 1]");
  require(o.size.x >= 1 && o.size.y >= 1 && o.size.x <= 16384 && o.size.y <= 16384,
          "the window size is 1 to 16384 pixels");
  if (o.source == RunnerOptions::SceneSource::Level) {
    const std::string scene = levelSceneName(o.level);
    require(scene.size() == 6 && scene.rfind("level", 0) == 0 && scene[5] >= '1' && scene[5] <= '5',
            "a level opens one of the five level scenes");
  }
}

}  // namespace

int launchTarget(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(arg);

  std::string error;
  RunnerOptions runner;
  if (parseRunnerOptions(args, runner, error))
    requireStartable(runner);
  else
    require(!error.empty(), "a refused command line says why");

  error.clear();
  WindowOptions window;
  if (parseWindowOptions(args, window, error))
    requireStartable(runnerOptionsOf(window));
  else
    require(!error.empty(), "a refused command line says why");

  error.clear();
  SolveOptions solve;
  if (parseSolveOptions(args, solve, error)) {
    requireStartable(solve.runner);
    require(solve.beam >= 1 && solve.randomRuns >= 0 && solve.jobs >= 1 && solve.jobs <= 256,
            "the solver's counts are in their ranges");
  } else {
    require(!error.empty(), "a refused command line says why");
  }
  return 0;
}

}  // namespace sbs::fuzz
