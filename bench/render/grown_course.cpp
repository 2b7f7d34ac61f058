/*
 * Loads a lengthened course into a World and lets the bot play it in fixed 1/60 s frames. open()
 * has to succeed before frame() or world() is used, since it creates the World; start() then fills
 * it, and frame() calls start() again in the same World when a run ends.
 */
#include "grown_course.h"

#include <time.h>

#include <utility>

#include "../grown_course.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/problem.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"

namespace sbs {

std::unique_ptr<Scene> loadGrownCourse(World& world, int times, std::string& error) {
  // One generator serves every growth benchmark: the game's and the renderer's figures are of the
  // same courses.
  const bench::GrownCourseFile course(times);
  if (course.path().empty()) {
    error = course.error();
    return nullptr;
  }
  Problems problems;
  std::unique_ptr<Scene> scene = world.resources().loadSceneFile(course.path(), problems);
  if (!scene) {
    error = "the grown course does not load";
    for (const Problem& p : problems) error += "; " + p.message;
  }
  return scene;
}

// Only the difference of two readings on one thread is meaningful; 2 s and 500,000,000 ns read as
// 2.5.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Manual time obliges the benchmark to call SetIterationTime in each iteration.
void growthRuns(benchmark::internal::Benchmark* b) {
  for (int times : {1, 2, 4, 10}) b->Arg(times);
  b->Iterations(kGrowthFrames)->UseManualTime();
}

GrownCoursePlay::GrownCoursePlay() = default;
// Defined here because deleting through the unique_ptr needs World as a complete type.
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
  // Set on every start, as the store carries over from the previous run.
  world_->services().store().set("Level", 1);
  std::unique_ptr<Scene> scene = loadGrownCourse(*world_, times_, error);
  if (!scene) return false;
  world_->setScene(std::move(scene));
  bot_ = Autoplay();
  return true;
}

bool GrownCoursePlay::frame() {
  constexpr float dt = 1.0f / 60.0f;
  // The bot acts before the world's frame; when its run is over, this call simulates nothing and
  // only restarts.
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
