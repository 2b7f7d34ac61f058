// An animator controller as the engine holds it after reading its file: parameters with their
// defaults, states each with one clip, and the transitions between states. Indices replace names
// everywhere, so the per-frame code compares integers and never strings. Controllers are shared,
// read-only, by every animator that names them (see Animation::controller).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

enum class ParamType { Int, Float, Bool };

// "int", "float" or "bool", as written in files.
const char* paramTypeName(ParamType type);

// One parameter's value; only the member of the parameter's type is meaningful.
struct ParamValue {
  int i = 0;
  float f = 0.0f;
  bool b = false;
};

struct Parameter {
  std::string name;
  ParamType type = ParamType::Float;
  ParamValue initial;
};

enum class ConditionOp { Greater, Less, Equals, NotEqual, IsTrue, IsFalse };

struct Condition {
  int parameter = 0;  // index into Controller::parameters
  ConditionOp op = ConditionOp::Greater;
  ParamValue value;  // the number compared against (unused for the bool tests)
};

struct Transition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  std::vector<Condition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 0.0f;  // normalized time of the source state after which it may fire
};

struct PositionKey {
  float time = 0.0f;
  Vec3 value{0.0f};
};

struct RotationKey {
  float time = 0.0f;
  Quat value{1.0f, 0.0f, 0.0f, 0.0f};  // from the file's Euler degrees, converted once at load
};

// Keyframes for one node below the animator's node. Either list may be empty.
struct Track {
  std::string path;  // slash path from the animator's node; "" is that node itself
  std::vector<PositionKey> position;
  std::vector<RotationKey> rotation;
};

struct Clip {
  float duration = 1.0f;
  bool loop = false;
  std::vector<Track> tracks;
};

struct State {
  std::string name;
  Clip clip;
};

struct Controller {
  std::string name;
  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  int defaultState = 0;
  size_t maxTracks = 0;  // the most tracks any clip has; animators reserve this much once

  // Index of the state or parameter with this name, or -1.
  int findState(std::string_view stateName) const;
  int findParameter(std::string_view paramName) const;
};

// Track sampling at a clip-local time (already wrapped or clamped into the clip). Before the first
// key the first value holds, after the last key the last one; between keys positions are
// interpolated linearly and rotations along the shorter arc. The lists must not be empty
// (checked: SBS_ASSERT, see platform/core/assert.h; the controller file's reader refuses an empty
// key list).
Vec3 samplePosition(const std::vector<PositionKey>& keys, float time);
Quat sampleRotation(const std::vector<RotationKey>& keys, float time);

// Clip-local time for `seconds` since the state was entered: wrapped when looping, else clamped.
// The clip lasts more than 0 s (checked; the file's reader refuses any other duration).
float clipTime(const Clip& clip, double seconds);

}  // namespace sbs
