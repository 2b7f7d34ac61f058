#include "grown_course.h"

#include <stdlib.h>  // mkdtemp
#include <time.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/json_file.h"
#include "platform/assets/problem.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

Json* childNamed(Json& parent, const std::string& name) {
  if (!parent.contains("children")) return nullptr;
  for (Json& c : parent["children"])
    if (c.value("name", std::string()) == name) return &c;
  return nullptr;
}

Json* rootNamed(Json& level, const std::string& name) {
  for (Json& n : level["nodes"])
    if (n.value("name", std::string()) == name) return &n;
  return nullptr;
}

bool isPrefab(const Json& node, const char* prefab) { return node.value("prefab", std::string()) == prefab; }

void shiftZ(Json& node, float dz) {
  if (!node.contains("position")) node["position"] = Json::array({0.0f, 0.0f, 0.0f});
  node["position"][2] = node["position"][2].get<float>() + dz;
}

// Appends copies 1 .. times-1 of `parent`'s children (all but those `keep` says stay single),
// each shifted by its copy's multiple of `length`.
template <typename Keep>
void repeatChildren(Json& parent, int times, float length, Keep keep) {
  if (!parent.contains("children")) return;
  const Json originals = parent["children"];
  for (int k = 1; k < times; ++k)
    for (const Json& c : originals) {
      if (keep(c)) continue;
      Json copy = c;
      shiftZ(copy, length * static_cast<float>(k));
      parent["children"].push_back(std::move(copy));
    }
}

}  // namespace

Json growCourse(const Json& level, int times) {
  Json out = level;
  if (times <= 1) return out;
  Json* track = rootNamed(out, "Track");
  Json* scenery = rootNamed(out, "Scenery");
  if (!track || !track->contains("children")) return out;
  float length = 0.0f;
  for (const Json& c : (*track)["children"])
    if (isPrefab(c, "EndGate")) length = c["position"][2].get<float>();
  if (length <= 0.0f) return out;
  const float extra = length * static_cast<float>(times - 1);
  const auto none = [](const Json&) { return false; };
  if (Json* obstacles = childNamed(*track, "ZhangAi")) repeatChildren(*obstacles, times, length, none);
  if (Json* ground = childNamed(*track, "Ground")) repeatChildren(*ground, times, length, none);
  // Everything else on the track repeats as a whole, but the gate, which ends the last copy.
  repeatChildren(*track, times, length, [](const Json& c) {
    const std::string name = c.value("name", std::string());
    return isPrefab(c, "EndGate") || name == "ZhangAi" || name == "Ground";
  });
  for (Json& c : (*track)["children"])
    if (isPrefab(c, "EndGate")) shiftZ(c, extra);
  if (scenery) {
    if (Json* props = childNamed(*scenery, "Props")) repeatChildren(*props, times, length, none);
    repeatChildren(*scenery, times, length, [](const Json& c) {
      const std::string name = c.value("name", std::string());
      return name == "Props" || name == "Background";
    });
    if (Json* background = childNamed(*scenery, "Background")) shiftZ(*background, extra);
  }
  return out;
}

std::unique_ptr<Scene> loadGrownCourse(World& world, int times, std::string& error) {
  namespace fs = std::filesystem;
  Problems problems;
  const std::string source = world.resources().assetsDir() + "/levels/level1.json";
  const std::optional<Json> level = readJsonFile(source, problems);
  if (!level) {
    error = source + " does not read";
    return nullptr;
  }
  // A folder only this process can have made, so no other file is read in the level's place.
  std::string folder = (fs::temp_directory_path() / "sbs_grown_XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    error = "no temporary folder for the grown course";
    return nullptr;
  }
  const fs::path file = fs::path(folder) / ("level1x" + std::to_string(times) + ".json");
  {
    std::ofstream out(file);
    out << growCourse(*level, times).dump();
  }
  std::unique_ptr<Scene> scene = world.resources().loadSceneFile(file.string(), problems);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (!scene) {
    error = "the grown course does not load";
    for (const Problem& p : problems) error += "; " + p.message;
  }
  return scene;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void growthRuns(benchmark::internal::Benchmark* b) {
  for (int times : {1, 2, 4, 10}) b->Arg(times);
  b->Iterations(2200)->UseManualTime();
}

GrownCoursePlay::GrownCoursePlay() = default;
GrownCoursePlay::~GrownCoursePlay() = default;

bool GrownCoursePlay::open(int times, std::string& error) {
  registerEngineTypes();
  registerGameTypes();
  times_ = times;
  WorldSettings settings;
  settings.persistentStore = false;
  world_ = std::make_unique<World>(settings, sink_);
  return start(error);
}

bool GrownCoursePlay::start(std::string& error) {
  PlayerInfo::PlayerLv = 1;
  world_->services().store().set("Level", 1);
  std::unique_ptr<Scene> scene = loadGrownCourse(*world_, times_, error);
  if (!scene) return false;
  world_->setScene(std::move(scene));
  bot_ = Autoplay();
  return true;
}

bool GrownCoursePlay::frame() {
  constexpr float dt = 1.0f / 60.0f;
  if (!bot_.step(*world_)) {
    ++runsEnded_;
    std::string error;
    start(error);
    return false;
  }
  world_->frame(dt);
  world_->render().simulateParticles(dt);
  return true;
}

}  // namespace sbs
