// The window's options, parsed where every build has them: the WebAssembly build has no GLFW
// window but shares the command line.
#include "platform/app/headless.h"
#include "platform/app/window.h"

namespace sbs {

bool parseWindowOptions(const std::vector<std::string>& args, WindowOptions& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--store" || a == "--size")
      ++i;  // the value is checked below
    else if (a != "--autoplay") {
      error = a.rfind("--", 0) == 0 ? "the window takes --store, --size and --autoplay, not \"" + a + "\""
                                    : "unknown command \"" + a + "\"";
      return false;
    }
  }
  RunnerOptions parsed;
  if (!parseRunnerOptions(args, parsed, error)) return false;
  options.store = parsed.store;
  options.size = parsed.size;
  options.autoplay = parsed.autoplay;
  return true;
}

}  // namespace sbs
