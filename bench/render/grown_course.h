// Level 1 grown longer (its course laid down again and again along z at the same density, by
// bench/grown_course.h), loaded into a world or played by the bot, for the renderer's benchmarks
// that ask how a cost grows with the length of a level. Copies keep their names, so a path in the
// file still finds the first course's node: the copies are there to be drawn and walked past.
//
//   std::string error;
//   std::unique_ptr<Scene> scene = loadGrownCourse(world, 10, error);   // null: `error` says why
//
//   GrownCoursePlay play;                 // or the whole course played by the bot, frame by frame
//   if (!play.open(10, error)) ...
//   for (int f = 0; f < kGrowthFrames; ++f) { play.frame(); draw(play.world()); }
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/autoplay.h"
#include "platform/scene/type_info.h"
#include "platform/services/event_sink.h"

namespace sbs {

class World;
class Scene;

// Level 1 grown `times` times (bench/grown_course.h), loaded through a file of its own in a fresh
// temporary folder (removed again before this returns).
std::unique_ptr<Scene> loadGrownCourse(World& world, int times, std::string& error);

// The course sizes a growth benchmark takes (1, 2, 4 and 10 times), over the first kGrowthFrames
// frames of play, timed by hand: BENCHMARK(BM_X)->Apply(growthRuns).
void growthRuns(benchmark::internal::Benchmark* b);
// The frames every size plays alike: until then the camera of x1 sees what that of x10 does (326
// against 329 instances drawn on average); from about frame 915 on, x1's view reaches past the
// end of its short course, so it draws ever less (94 instances by frame 2,200) and would be
// cheaper for that alone.
inline constexpr int kGrowthFrames = 900;

// This thread's CPU seconds: a figure the other loads of a shared machine barely move (the software
// rasteriser's own threads are not in it).
double threadSeconds();

// The bot playing a grown course at 60 frames a second from a fresh world, as the window would:
// the game's frame and the particles; drawing is the caller's. A run that ends starts over, so a
// benchmark can take as many frames as it likes.
class GrownCoursePlay {
 public:
  GrownCoursePlay();
  ~GrownCoursePlay();
  GrownCoursePlay(const GrownCoursePlay&) = delete;
  GrownCoursePlay& operator=(const GrownCoursePlay&) = delete;

  bool open(int times, std::string& error);
  // One frame of play; false when it ended a run and the course started over.
  bool frame();
  World& world() { return *world_; }
  int runsEnded() const { return runsEnded_; }

 private:
  bool start(std::string& error);

  struct : EventSink {
    void emit(const Json&) override {}
  } sink_;  // a run's lines are not the measure
  std::unique_ptr<World> world_;
  Autoplay bot_;
  int times_ = 1;
  int runsEnded_ = 0;
};

}  // namespace sbs
