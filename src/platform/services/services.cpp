#include "platform/services/services.h"

#include <chrono>

#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs {

void Log::debug(const std::string& text) {
  if (sink_.listening()) sink_.emit(Json{{"event", "log"}, {"text", text}});
}

void Log::debug(const char* text) {
  if (sink_.listening()) sink_.emit(Json{{"event", "log"}, {"text", text}});
}

void Log::error(const std::string& text) { sink_.emit(Json{{"event", "error"}, {"text", text}}); }

void Analytics::gameStarted(const std::string& level) {
  if (!sink_.listening()) return;
  sink_.emit(Json{{"event", "analytics"}, {"name", "game_started"}, {"level", level}});
}

void Analytics::gameFinished(bool completed, double score, const std::string& level) {
  if (!sink_.listening()) return;
  sink_.emit(Json{{"event", "analytics"},
                  {"name", "game_finished"},
                  {"completed", completed},
                  {"score", score},
                  {"level", level}});
}

void Haptics::pop() { pulse("pop", 50); }
void Haptics::peek() { pulse("peek", 100); }

void Haptics::pulse(const char* kind, int ms) {
  if (!touchDevice_ || !sink_.listening()) return;
  sink_.haptic(kind, ms);
}

// std::mt19937's numbers are fixed by the standard, but the distributions are not: libstdc++
// (desktop) and libc++ (emscripten, Android) map them to a range differently, so the same seed
// would lay out a different course in the browser. The mappings are ours, written out here; they
// are the ones libstdc++ 12 uses, so desktop runs recorded before keep their numbers.

uint32_t Random::next32() {
  drawn_ = true;
  return static_cast<uint32_t>(engine_());
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Lemire's multiply-and-shift: the high half of draw * span is uniform in [0, span) once the
  // few low halves that would favour some values (below 2^32 mod span) are drawn again.
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  uint64_t product = static_cast<uint64_t>(next32()) * span;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>(0u - span) % span;
    while (low < threshold) {
      product = static_cast<uint64_t>(next32()) * span;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(product >> 32));
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  // One draw scaled to [0, 1): the conversion to float may round up to 1, which is pulled back to
  // the largest float below 1.
  float unit = static_cast<float>(next32()) * 0x1p-32f;
  if (unit >= 1.0f) unit = 0x1.fffffep-1f;
  return unit * (maxInclusive - minInclusive) + minInclusive;
}

Random Random::clockSeeded() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return Random(static_cast<uint32_t>(now ^ (now >> 32)));
}

namespace {
uint32_t seedFor(const WorldSettings& s) {
  if (s.seed != 0) return s.seed;
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
}  // namespace

Services::Services(const WorldSettings& settings, EventSink& sink)
    : log(sink),
      analytics(sink),
      haptics(sink, settings.touchDevice),
      random(seedFor(settings)),
      store_(settings.persistentStore ? openStore(settings.storePath, log)
                                      : std::make_unique<MemoryStore>()) {}

}  // namespace sbs
