// sidebyside: the game's command line.
//
//   sidebyside --headless [options]   run without a window, input from a script, JSON lines out
//   sidebyside validate FILE...       check scene, prefab and controller files
//   sidebyside --help
#include <iostream>
#include <string>
#include <vector>

#include "couple/player_info.h"
#include "game/startup_scene.h"
#include "game_types.h"
#include "platform/app/headless.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"

namespace {

const char* kUsage =
    "usage:\n"
    "  sidebyside --headless [--level N | --scene NAME | --scene-file PATH] [--script PATH|-]\n"
    "             [--store PATH] [--seed N] [--dt SECONDS] [--size WxH]\n"
    "  sidebyside validate FILE...\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  sbs::registerEngineTypes();
  sbs::registerGameTypes();
  if (args[0] == "validate") {
    if (args.size() < 2) {
      std::cerr << "usage: sidebyside validate FILE...\n";
      return 2;
    }
    return sbs::runValidate({args.begin() + 1, args.end()}, std::cout);
  }
  if (args[0] == "--headless") {
    sbs::RunnerOptions options;
    std::string error;
    if (!sbs::parseRunnerOptions({args.begin() + 1, args.end()}, options, error)) {
      std::cerr << "sidebyside: " << error << "\n" << kUsage;
      return 2;
    }
    sbs::GameHooks hooks;
    hooks.startupScene = sbs::startupScene;
    hooks.progress = [](sbs::World&) {
      return sbs::Json{{"PlayerLv", sbs::PlayerInfo::PlayerLv}, {"PlayerCoin", sbs::PlayerInfo::PlayerCoin}};
    };
    return sbs::runHeadless(options, hooks, std::cin, std::cout);
  }
  std::cerr << "sidebyside: unknown command \"" << args[0] << "\"\n" << kUsage;
  return 2;
}
