// The headless runner's scripts, as a tester or a bot writes them: parsed as the runner parses
// them, and every selector looked up in a scene, as `click` and `dump` look them up. A command
// the parser hands on is one the runner can carry out: counts that are whole and not negative,
// finite numbers (floats where the runner takes floats), the one selector of a click. A line the parser
// refuses is a problem at its line.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/app/script.h"
#include "platform/app/selector.h"
#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs::fuzz {

namespace {

// The demo scene, loaded once: selectors resolve against it the way they do in a run.
const Scene& demoScene() {
  static CollectingSink sink;
  static const std::unique_ptr<World> world = [] {
    registerTypes();
    return std::make_unique<World>(scratchWorldSettings(""), sink);
  }();
  static const std::unique_ptr<Scene> scene = world->resources().loadScene("demo");
  require(scene != nullptr, "the demo scene loads");
  return *scene;
}

}  // namespace

int scriptTarget(const uint8_t* data, size_t size) {
  const Script script = parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  for (const Problem& p : script.problems)
    require(p.file == "fuzz.txt" && p.where.rfind("line ", 0) == 0 && !p.message.empty(),
            "a refused line is a problem at its line");
  const Scene& scene = demoScene();
  for (const ScriptCommand& c : script.commands) {
    require(c.line > 0 && c.count >= 0 && std::isfinite(c.value) && std::isfinite(c.x) && std::isfinite(c.y),
            "commands hold whole counts and finite numbers");
    // The runner moves the axis as a float.
    if (c.kind == ScriptCommand::Kind::Axis || c.kind == ScriptCommand::Kind::Drag)
      require(std::fabs(c.value) <= std::numeric_limits<float>::max(), "an axis value fits a float");
    require(c.kind != ScriptCommand::Kind::Click || c.selectors.size() == 1, "a click names one selector");
    for (const std::string& selector : c.selectors) {
      std::string error;
      const Node* node = resolveSelector(scene, selector, error);
      require((node == nullptr) != error.empty(), "a selector finds a node or says why not");
    }
  }
  return 0;
}

}  // namespace sbs::fuzz
