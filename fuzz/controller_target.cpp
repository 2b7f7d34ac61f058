// Animator controllers (assets/anim/NAME.json): checked as `validate` checks them, loaded as an
// animator loads them, and a controller that loads is played on a rig that has every node its
// tracks name: each state entered, each parameter set, frames run.
#include <algorithm>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/anim/animator.h"
#include "platform/anim/controller_file.h"
#include "platform/assets/validate.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs::fuzz {

namespace {

// Enough to reach every state of any controller a person writes; a fuzzed one can have thousands.
constexpr size_t kStatesPlayed = 16;

// The node at `path` below `root`, made where missing.
void makePath(Node& root, const std::string& path) {
  Node* at = &root;
  size_t from = 0;
  while (from <= path.size() && !path.empty()) {
    const size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    Node* child = name.empty() ? nullptr : at->find(name);
    at = child != nullptr ? child : at->addChild(name);
    from = slash + 1;
  }
}

}  // namespace

int controllerTarget(const uint8_t* data, size_t size) {
  registerTypes();
  const std::string path = scratchAssets() + "/anim/fuzz.json";
  writeFile(path, {reinterpret_cast<const char*>(data), size});

  const bool validated = !hasErrors(validateFile(path));
  Problems problems;
  const std::shared_ptr<const Controller> loaded = loadControllerFile(path, problems);
  require((loaded != nullptr) == validated, "a controller loads exactly when validate passes it");
  if (!loaded) return 0;

  CollectingSink sink;
  World world(scratchWorldSettings(scratchAssets()), sink);
  auto scene = std::make_unique<Scene>("fuzz");
  Node* rig = scene->addRoot("Rig");
  for (const State& state : loaded->states)
    for (const Track& track : state.clip.tracks) makePath(*rig, track.path);
  auto* animator = rig->addComponent<Animator>();
  animator->setController("fuzz");
  world.setScene(std::move(scene));
  world.frame(1.0f / 60.0f);
  require(animator->hasController(), "an animator takes the controller loadControllerFile loads");

  for (size_t i = 0; i < std::min(loaded->states.size(), kStatesPlayed); ++i) {
    animator->play(loaded->states[i].name);
    world.frame(0.25f);
    for (const Parameter& p : loaded->parameters) {
      if (p.type == ParamType::Int) animator->setInteger(p.name, static_cast<int>(i));
      if (p.type == ParamType::Float) animator->setFloat(p.name, static_cast<float>(i) * 0.5f);
      if (p.type == ParamType::Bool) animator->setBool(p.name, i % 2 == 0);
    }
    world.frame(1.0f / 60.0f);
  }
  return 0;
}

}  // namespace sbs::fuzz
