// A replay: one level's run as the input that played it, small enough to send as a link.
//
// It holds what a fresh world needs to start as the level started (the scene, the build's version,
// the random seed, the screen, the store's values and the game's own, the clocks and what the
// pointer was doing) and then, frame by frame, the frame time and every input event the front
// end queued, in order. The world turns queued events into each physics step's state by itself
// (Input), so the same events before the same frames of the same lengths give the same steps,
// whatever display plays them back: a 144 Hz screen replays a 60 Hz run by running the recorded
// frames as wall time reaches them, not its own.
//
// Text form (what a file or a link's `#replay=` holds): base64url, no padding, of
//   "SBR" 0x01 | version, commit, scene | seed | flags | screen | clocks | store | state | input |
//   frames | events | FNV-1a 32 of all before
// with whole numbers as LEB128 varints (zigzag when signed), floats as their 4 bytes little end
// first, positions in eighths of a pixel as deltas from the last one. See docs/replay-format.md.
//
// decodeReplay refuses anything it cannot play exactly: not a replay, damaged (the check fails,
// cut short), a format this build does not read, or sizes past the caps below. checkReplayVersion
// refuses a replay another version of the game recorded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect.h"

namespace sbs {

enum class ReplayEventKind : uint8_t {
  FrameTime,    // from this frame on, frames last `x` seconds
  PointerDown,  // at (x, y)
  PointerUp,
  PointerMove,  // to (x, y)
  TouchBegan,   // finger `id` at (x, y)
  TouchMoved,
  TouchEnded,
  SteerKeys,  // direction `id`: -1, 0 or 1
  KeyTap,
  Axis,      // the next frame's movement axis is `x`
  Resize,    // the window is now x by y
  SafeArea,  // insets: x top, y right, z bottom, w left
  MuteToggle,
  Dump,  // a scripted dump line of `text`'s selectors (one a line)
};

struct ReplayEvent {
  uint32_t frame = 0;  // frames since the level's start that ran before it was queued
  ReplayEventKind kind = ReplayEventKind::FrameTime;
  int32_t id = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  std::string text;
};

// What the pointer was doing when the level started (a finger may stay down over a level change).
struct ReplayInputState {
  Vec2 position{0.0f};
  float unstepped = 0.0f;
  bool held = false;
  bool keyHold = false;
  bool gestureLocked = false;
  int32_t steerDirection = 0;
  int32_t pointerTouch = -1;
  std::vector<int32_t> touches;
};

struct Replay {
  std::string version;  // the game's version that recorded it: another version refuses it
  std::string commit;   // the commit it was built from, for people
  std::string scene;    // the level's scene
  uint32_t seed = 1;    // the shared random generator's seed at the level's start
  bool touchDevice = true;
  bool reducedMotion = false;
  // The level was loaded inside a frame (a level change), so its behaviours started at the load;
  // the first level of a run starts with its first frame instead.
  bool startsAtLoad = false;
  Vec2 screenSize{540.0f, 960.0f};
  Insets safeArea;
  // The world's clocks at the level's start, so dump lines carry the same frame and time.
  uint64_t startFrame = 0;
  double startTime = 0.0;
  uint64_t startSteps = 0;
  std::vector<std::pair<std::string, int32_t>> store;  // the key-value store's values
  std::vector<std::pair<std::string, int32_t>> state;  // the game's own (World::replayState)
  ReplayInputState input;
  uint32_t frames = 0;  // frames recorded
  std::vector<ReplayEvent> events;
};

// The caps a replay is read within; past any of them it is refused, never half read.
inline constexpr size_t kMaxReplayTextBytes = size_t{8} << 20;
inline constexpr uint32_t kMaxReplayEvents = 2000000;
inline constexpr uint32_t kMaxReplayFrames = 100000000;
inline constexpr size_t kMaxReplayString = 1024;
inline constexpr size_t kMaxReplayValues = 64;
// A recorded position sits on this grid (Input puts every queued position there), so it is kept
// exactly as a whole number.
inline constexpr float kReplayPositionGrid = 8.0f;

std::string encodeReplay(const Replay& replay);
// Accepts the text alone or a whole link (everything up to "#replay=" is passed over), with
// white space around it. False with `error` set to one line for a person.
bool decodeReplay(std::string_view text, Replay& out, std::string& error);
// For fuzzing and tests: the text of a binary form (from the magic on, without the check), with
// its check added, so a made-up body gets past the check to the reader.
std::string replayTextOf(std::vector<uint8_t> bytes);
// False with `error` set when `replay` was recorded by another version than `version`.
bool checkReplayVersion(const Replay& replay, std::string_view version, std::string& error);

}  // namespace sbs
