// Records every level a world plays as a replay (see replay.h), at the clock the world consumes
// input on: each event stamped with the frame it was queued before, each frame's time kept, so
// the recorded frames run again give the same physics steps, the same steps the same game.
//
// A world made with WorldSettings::recordReplays owns one (World::recorder()); the input's queue
// calls, the world's screen setters and its frames report here. A level starts at each scene load:
// the world gives the random generator a seed of its own then, and the recorder notes what a
// fresh world needs to start as this one did (the store's values, the game's own through
// World::replayState, the pointer, the clocks).
//
//   world.recorder()->markEnd();                 // the game: the walk has reached its ending
//   const Replay* run = world.recorder()->finished();   // that level's run, up to its ending
//
// Steady play allocates nothing: the events go into room kept at each level's start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/input/replay.h"

namespace sbs {

class World;

class ReplayRecorder {
 public:
  explicit ReplayRecorder(World& world);

  // --- the world -----------------------------------------------------------------------------
  // A scene is about to be created: the random generator's seed, the store's values and the
  // game's are what its first start sees.
  void levelStarting(const std::string& scene);
  // The load is done and the next frame is the level's first: the clocks and the pointer as they
  // stand. `startsAtLoad`: the scene's behaviours have started already (a load inside a frame).
  void levelStarted(bool startsAtLoad);
  void frameStarting(float dt);
  void frameEnded();
  void record(ReplayEvent e);

  // --- the game and the front ends -----------------------------------------------------------
  // The level's walk has reached its ending here: its run, up to this frame, is finished().
  void markEnd();
  // The level being played, from its start up to now (every frame and event so far).
  const Replay& current() const { return current_; }
  // The run of the last level whose walk reached its ending (this level's, once marked), up to its
  // ending; null before any.
  const Replay* finished();
  // Each level's whole recording as it closes (at the next level's start) and, from
  // closeAll(), the last one's; for `--record FILE`.
  std::function<void(const Replay&)> onLevelClosed;
  void closeAll();

  // A replay world is made from the replay's own settings; version and commit come from the game.
  void setBuild(std::string version, std::string commit);
  bool started() const { return started_; }

 private:
  void close();

  World& world_;
  std::string version_;
  std::string commit_;
  Replay current_;
  Replay next_;  // the level being loaded, until its load is done
  Replay finished_;
  bool hasFinished_ = false;
  bool started_ = false;
  bool ended_ = false;    // markEnd() in this level
  bool inFrame_ = false;  // between frameStarting and frameEnded
  uint32_t endFrames_ = 0;
  size_t endEvents_ = 0;
  float lastDt_ = -1.0f;
  Vec2 lastScreen_{0.0f};
  Insets lastSafeArea_;
};

// The world settings a replay plays with, on top of `base` (the front end's store and assets).
struct WorldSettings;
WorldSettings replayWorldSettings(const Replay& replay, WorldSettings base);

// Sets a fresh world (made with replayWorldSettings) to stand as the recording's did when the
// level started: the store's and the game's values, the pointer and the clocks. Then the front end
// loads the scene (World::setSceneAsLoaded when replay.startsAtLoad) and plays the frames.
void prepareReplayWorld(World& world, const Replay& replay);

// Plays a replay's frames into a world that prepareReplayWorld set up and whose scene is loaded.
//
//   ReplayPlayer player(replay);
//   while (player.next(world, dumps)) {}
class ReplayPlayer {
 public:
  explicit ReplayPlayer(const Replay& replay) : replay_(replay) {}
  // Queues the next frame's events and runs it. `dump` is called for each recorded dump, with its
  // selectors, before the frame it came before (after the last frame for those at the end).
  // False once every frame has run (the dumps after the last included).
  bool next(World& world, const std::function<void(const std::string& selectors)>& dump = {});
  // Game seconds of the frames run so far, for a front end pacing them by the wall clock.
  double playedSeconds() const { return played_; }
  // The next frame's length, 0 once every frame has run.
  float nextFrameTime() const;
  bool done() const { return frame_ >= replay_.frames; }
  uint32_t frame() const { return frame_; }

 private:
  void applyUpTo(World& world, uint32_t frame, const std::function<void(const std::string&)>& dump);

  const Replay& replay_;
  size_t event_ = 0;
  uint32_t frame_ = 0;
  float dt_ = 1.0f / 60.0f;
  double played_ = 0.0;
};

}  // namespace sbs
