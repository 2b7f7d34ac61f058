// The window's options, parsed where every build has them: the WebAssembly build has no GLFW
// window but shares the command line.
#include <algorithm>
#include <array>
#include <string_view>

#include "platform/app/headless.h"
#include "platform/app/window.h"

namespace sbs {

namespace {

// The runner's options that make sense in a window, and whether each takes a value. A script,
// a seed or a frame time belongs to a scripted run, not to a person playing.
struct WindowOption {
  std::string_view name;
  bool takesValue;
};
constexpr std::array<WindowOption, 6> kWindowOptions{{{"--store", true},
                                                      {"--size", true},
                                                      {"--autoplay", false},
                                                      {"--level", true},
                                                      {"--scene", true},
                                                      {"--scene-file", true}}};

}  // namespace

bool parseWindowOptions(const std::vector<std::string>& args, WindowOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto* known = std::find_if(kWindowOptions.begin(), kWindowOptions.end(),
                                     [&a](const WindowOption& o) { return o.name == a; });
    if (known == kWindowOptions.end()) {
      error = a.rfind("--", 0) == 0 ? "the window takes --level, --scene, --scene-file, --store, --size and "
                                      "--autoplay, not \"" +
                                          a + "\""
                                    : "unknown command \"" + a + "\"";
      return false;
    }
    if (known->takesValue) ++i;  // the value is checked below
  }
  RunnerOptions parsed;
  if (!parseRunnerOptions(args, parsed, error)) return false;
  options.store = parsed.store;
  options.size = parsed.size;
  options.autoplay = parsed.autoplay;
  options.source = parsed.source;
  options.level = parsed.level;
  options.scene = parsed.scene;
  options.sceneFile = parsed.sceneFile;
  return true;
}

RunnerOptions runnerOptionsOf(const WindowOptions& options) {
  RunnerOptions r;
  r.source = options.source;
  r.level = options.level;
  r.scene = options.scene;
  r.sceneFile = options.sceneFile;
  r.store = options.store;
  r.size = options.size;
  r.autoplay = options.autoplay;
  return r;
}

}  // namespace sbs
