/*
 * Looks up states and parameters by name and samples clips at a given time. A caller first turns
 * the seconds spent in a state into a time within the clip with clipTime, then passes it to the
 * two samplers, which find the surrounding keys and blend them. Nothing here keeps state between
 * calls.
 */
#include "platform/anim/controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assert.h"
#include "platform/core/portable_math.h"

namespace sbs {

const char* paramTypeName(ParamType type) {
  switch (type) {
    case ParamType::Int: return "int";
    case ParamType::Float: return "float";
    case ParamType::Bool: return "bool";
  }
  return "?";
}

// A linear search in file order: the first match wins, and -1 means there is none, so callers must
// check before indexing.
int Controller::findState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

int Controller::findParameter(std::string_view paramName) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == paramName) return static_cast<int>(i);
  return -1;
}

namespace {

// Index of the first key after `time` (keys sorted by strictly increasing time), so the value
// lies between key [i - 1] and key [i].
template <class Key>
size_t keyAfter(const std::vector<Key>& keys, float time) {
  // A key exactly at the time counts as passed: with keys at 0, 1 and 2, time 1 gives index 2 and
  // time 2 gives 3, the size.
  auto it =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  return static_cast<size_t>(it - keys.begin());
}

template <class Key>
float fraction(const Key& a, const Key& b, float time) {
  return (time - a.time) / (b.time - a.time);
}

}  // namespace

Vec3 samplePosition(const std::vector<PositionKey>& keys, float time) {
  SBS_ASSERT(!keys.empty());
  const size_t i = keyAfter(keys, time);
  // Outside the keys the nearest end value holds. These two returns also guarantee that keys[i -
  // 1] and keys[i] exist below.
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const PositionKey& a = keys[i - 1];
  const PositionKey& b = keys[i];
  return glm::mix(a.value, b.value, fraction(a, b, time));
}

Quat sampleRotation(const std::vector<RotationKey>& keys, float time) {
  SBS_ASSERT(!keys.empty());
  const size_t i = keyAfter(keys, time);
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const RotationKey& a = keys[i - 1];
  const RotationKey& b = keys[i];
  return glm::normalize(pmath::slerp(a.value, b.value, fraction(a, b, time)));
}

float clipTime(const Clip& clip, double seconds) {
  SBS_ASSERT(clip.duration > 0.0f);
  if (seconds <= 0.0) return 0.0f;
  const double duration = clip.duration;
  // At 5 seconds, a 2 second clip reads 1 if it loops and 2, its end, if not.
  return static_cast<float>(clip.loop ? std::fmod(seconds, duration) : std::min(seconds, duration));
}

}  // namespace sbs
