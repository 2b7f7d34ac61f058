// Scene and prefab files, as a designer writes them: through `validate` and through the loader
// the game plays them with, prefabs expanded from the assets folder. An input is the file under
// test, then optionally prefab files F1, F2, ... after lines holding only "%%", which it (and they)
// may name ("prefab": "F1"); the real prefabs of assets/ are there too.
//
// Whatever validate passes must load, and whatever loads is played for a few frames: a level
// with gaps in what its behaviours look up still plays (the gaps are error lines).
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs::fuzz {

namespace {

constexpr int kFramesPlayed = 3;

// The input's prefabs in the scratch assets, named F1, F2, ...; the ones an earlier input wrote
// are gone. Returns the file under test.
std::string_view writePrefabParts(std::string_view input) {
  static size_t written = 0;
  const std::string folder = scratchAssets() + "/Prefabs/";
  const auto parts = splitParts(input);
  for (size_t i = parts.size(); i <= written; ++i)
    std::filesystem::remove(folder + "F" + std::to_string(i) + ".json");
  for (size_t i = 1; i < parts.size(); ++i) writeFile(folder + "F" + std::to_string(i) + ".json", parts[i]);
  written = parts.size() - 1;
  return parts[0];
}

void play(World& world, std::unique_ptr<Scene> scene) {
  world.setScene(std::move(scene));
  for (int i = 0; i < kFramesPlayed; ++i) world.frame(1.0f / 60.0f);
}

}  // namespace

int sceneTarget(const uint8_t* data, size_t size) {
  registerTypes();
  const std::string_view scene = writePrefabParts({reinterpret_cast<const char*>(data), size});
  const std::string path = scratchAssets() + "/levels/fuzz.json";
  writeFile(path, scene);

  const bool validated = !hasErrors(validateFile(path));
  CollectingSink sink;
  World world(scratchWorldSettings(scratchAssets()), sink);
  Problems problems;
  std::unique_ptr<Scene> loaded = world.resources().loadSceneFile(path, problems);
  require(loaded != nullptr || !validated, "a scene validate passes loads");
  if (loaded) play(world, std::move(loaded));
  return 0;
}

int prefabTarget(const uint8_t* data, size_t size) {
  registerTypes();
  const std::string_view prefab = writePrefabParts({reinterpret_cast<const char*>(data), size});
  const std::string path = scratchAssets() + "/Prefabs/F0.json";
  writeFile(path, prefab);

  const bool validated = !hasErrors(validateFile(path));
  CollectingSink sink;
  World world(scratchWorldSettings(scratchAssets()), sink);
  std::unique_ptr<Node> node = world.resources().instantiate("Prefabs/F0");
  require(node != nullptr || !validated, "a prefab validate passes instantiates");
  if (node) {
    auto scene = std::make_unique<Scene>("fuzz");
    scene->addRoot(std::move(node));
    play(world, std::move(scene));
  }
  return 0;
}

}  // namespace sbs::fuzz
