// The window's options, parsed where every build has them: the WebAssembly build has no GLFW
// window but shares the command line.
#include <algorithm>
#include <array>
#include <string>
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
constexpr std::array<WindowOption, 10> kWindowOptions{{{"--store", true},
                                                       {"--record", true},
                                                       {"--replay", true},
                                                       {"--size", true},
                                                       {"--autoplay", false},
                                                       {"--reduced-motion", false},
                                                       {"--level", true},
                                                       {"--scene", true},
                                                       {"--scene-file", true},
                                                       {"--verbose", false}}};

// The options the window and the runner share, copied either way.
template <class To, class From>
void copySharedOptions(const From& from, To& to) {
  to.source = from.source;
  to.level = from.level;
  to.scene = from.scene;
  to.sceneFile = from.sceneFile;
  to.store = from.store;
  to.size = from.size;
  to.autoplay = from.autoplay;
  to.reducedMotion = from.reducedMotion;
  to.record = from.record;
  to.replay = from.replay;
}

}  // namespace

bool parseWindowOptions(const std::vector<std::string>& args, WindowOptions& options, std::string& error) {
  // The runner has no --verbose (it always prints every event), so it is taken out here.
  std::vector<std::string> shared;
  bool verbose = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto* known = std::find_if(kWindowOptions.begin(), kWindowOptions.end(),
                                     [&a](const WindowOption& o) { return o.name == a; });
    if (known == kWindowOptions.end()) {
      if (a.rfind("--", 0) != 0)
        error = "unknown command \"" + a + "\"";
      else
        error =
            "the window takes --level, --scene, --scene-file, --store, --size, --autoplay, --reduced-motion, "
            "--record, --replay and --verbose, "
            "not \"" +
            a + "\"";
      return false;
    }
    if (known->name == "--verbose") {
      verbose = true;
      continue;
    }
    shared.push_back(a);
    if (known->takesValue && i + 1 < args.size()) shared.push_back(args[++i]);  // checked below
  }
  RunnerOptions parsed;
  if (!parseRunnerOptions(shared, parsed, error)) return false;
  copySharedOptions(parsed, options);
  options.verbose = verbose;
  return true;
}

void WindowSink::emit(const Json& line) {
  const std::string event = line.is_object() ? line.value("event", "") : "";
  if (verbose_ || event == "error" || event == "ending") out_.emit(line);
  if (!verbose_ || event != "error" || !replayOfRun) return;
  const auto [text, level] = replayOfRun();
  if (text.empty() || level == replayedLevel_) return;
  replayedLevel_ = level;
  out_.emit(Json{{"event", "replay"}, {"text", text}});
}

RunnerOptions runnerOptionsOf(const WindowOptions& options) {
  RunnerOptions r;
  copySharedOptions(options, r);
  return r;
}

}  // namespace sbs
