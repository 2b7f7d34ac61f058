#include "platform/input/replay_recorder.h"

#include <algorithm>
#include <cstring>

#include "platform/input/input.h"
#include "platform/loop/world.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

// Room for a level's events, kept from the start so steady play appends without allocating (a
// level's walk dragged all the way at 60 Hz is about 3,000); a longer one grows it, rarely.
constexpr size_t kEventRoom = 4096;

bool sameBits(float a, float b) {
  uint32_t x = 0, y = 0;
  std::memcpy(&x, &a, sizeof a);
  std::memcpy(&y, &b, sizeof b);
  return x == y;
}

}  // namespace

ReplayRecorder::ReplayRecorder(World& world) : world_(world) { current_.events.reserve(kEventRoom); }

void ReplayRecorder::setBuild(std::string version, std::string commit) {
  version_ = std::move(version);
  commit_ = std::move(commit);
  current_.version = version_;
  current_.commit = commit_;
}

void ReplayRecorder::levelStarting(const std::string& scene) {
  next_.version = version_;
  next_.commit = commit_;
  next_.scene = scene;
  next_.seed = world_.services().random.seedValue();
  next_.store.clear();
  for (const auto& [key, value] : world_.services().store().all()) next_.store.emplace_back(key, value);
  next_.state =
      world_.replayState.save ? world_.replayState.save() : std::vector<std::pair<std::string, int32_t>>{};
}

void ReplayRecorder::levelStarted(bool startsAtLoad) {
  if (started_) close();
  std::swap(current_, next_);
  next_.events.clear();
  const WorldSettings& s = world_.settings();
  current_.touchDevice = s.touchDevice;
  current_.reducedMotion = s.reducedMotion;
  current_.startsAtLoad = startsAtLoad;
  current_.screenSize = s.screenSize;
  current_.safeArea = s.safeArea;
  current_.startFrame = world_.frameCount();
  current_.startTime = world_.frameTime();
  current_.startSteps = world_.fixedStepCount();
  current_.input = world_.input().state();
  current_.frames = 0;
  current_.events.clear();
  // What the pointer queued that waits for a later frame is the new level's to consume.
  world_.input().pendingEvents(0, current_.events);
  started_ = true;
  ended_ = false;
  lastDt_ = -1.0f;
}

void ReplayRecorder::frameStarting(float dt) {
  inFrame_ = true;
  if (!started_ || sameBits(dt, lastDt_)) return;
  lastDt_ = dt;
  ReplayEvent e;
  e.kind = ReplayEventKind::FrameTime;
  e.x = dt;
  record(std::move(e));
}

void ReplayRecorder::frameEnded() {
  inFrame_ = false;
  if (started_) ++current_.frames;
}

void ReplayRecorder::record(ReplayEvent e) {
  if (!started_) return;  // before the first scene: nothing plays it
  if (current_.events.size() >= kMaxReplayEvents) return;
  e.frame = current_.frames;
  current_.events.push_back(std::move(e));
}

void ReplayRecorder::markEnd() {
  if (!started_ || ended_) return;
  ended_ = true;
  // Marked from inside a frame (the page shown by a hook): that frame is the run's last.
  endFrames_ = current_.frames + (inFrame_ ? 1 : 0);
  endEvents_ = current_.events.size();
  hasFinished_ = false;  // this level's run replaces the last one
}

const Replay* ReplayRecorder::finished() {
  if (ended_ && !hasFinished_) {
    finished_ = current_;
    finished_.frames = endFrames_;
    finished_.events.resize(endEvents_);
    hasFinished_ = true;
  }
  return hasFinished_ ? &finished_ : nullptr;
}

void ReplayRecorder::close() {
  if (ended_) finished();  // keep this level's run before its events go
  if (onLevelClosed) onLevelClosed(current_);
}

void ReplayRecorder::closeAll() {
  if (!started_) return;
  close();
  started_ = false;
}

// --- playing ---------------------------------------------------------------------------------

WorldSettings replayWorldSettings(const Replay& replay, WorldSettings base) {
  base.seed = replay.seed == 0 ? 1 : replay.seed;
  base.screenSize = replay.screenSize;
  base.safeArea = replay.safeArea;
  base.touchDevice = replay.touchDevice;
  base.reducedMotion = replay.reducedMotion;
  base.startTime = 0.0;
  // A replay is watched, not played: whatever it reaches is not the player's progress.
  base.persistentStore = false;
  base.storePath.clear();
  base.recordReplays = false;
  return base;
}

void prepareReplayWorld(World& world, const Replay& replay) {
  KeyValueStore& store = world.services().store();
  for (const auto& [key, value] : replay.store) store.set(key, value);
  if (world.replayState.restore) world.replayState.restore(replay.state);
  world.input().restore(replay.input);
  world.resumeClocks(replay.startFrame, replay.startTime, replay.startSteps);
}

void ReplayPlayer::applyUpTo(World& world, uint32_t frame,
                             const std::function<void(const std::string&)>& dump) {
  const std::vector<ReplayEvent>& events = replay_.events;
  for (; event_ < events.size() && events[event_].frame <= frame; ++event_) {
    const ReplayEvent& e = events[event_];
    switch (e.kind) {
      case ReplayEventKind::FrameTime: dt_ = e.x; break;
      case ReplayEventKind::Resize: world.setScreenSize({e.x, e.y}); break;
      case ReplayEventKind::SafeArea: world.setSafeArea({e.x, e.y, e.z, e.w}); break;
      case ReplayEventKind::Dump:
        if (dump) dump(e.text);
        break;
      default: world.input().queueRecorded(e); break;
    }
  }
}

float ReplayPlayer::nextFrameTime() const {
  if (done()) return 0.0f;
  float dt = dt_;
  for (size_t i = event_; i < replay_.events.size() && replay_.events[i].frame == frame_; ++i)
    if (replay_.events[i].kind == ReplayEventKind::FrameTime) dt = replay_.events[i].x;
  return dt;
}

bool ReplayPlayer::next(World& world, const std::function<void(const std::string&)>& dump) {
  applyUpTo(world, frame_, dump);
  if (done()) return false;
  world.frame(dt_);
  played_ += static_cast<double>(std::min(dt_, world.settings().maxFrameTime));
  ++frame_;
  if (done()) applyUpTo(world, frame_, dump);  // the dumps after the last frame
  return !done();
}

}  // namespace sbs
