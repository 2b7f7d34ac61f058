#include "platform/services/services.h"

#include <chrono>

#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs {

void Log::debug(const std::string& text) { sink_.emit(Json{{"event", "log"}, {"text", text}}); }

void Log::error(const std::string& text) { sink_.emit(Json{{"event", "error"}, {"text", text}}); }

void Analytics::gameStarted(const std::string& level) {
  sink_.emit(Json{{"event", "analytics"}, {"name", "game_started"}, {"level", level}});
}

void Analytics::gameFinished(bool completed, double score, const std::string& level) {
  sink_.emit(Json{{"event", "analytics"},
                  {"name", "game_finished"},
                  {"completed", completed},
                  {"score", score},
                  {"level", level}});
}

void Haptics::pop() { pulse("pop", 50); }
void Haptics::peek() { pulse("peek", 100); }

void Haptics::pulse(const char* kind, int ms) {
  if (!touchDevice_) return;
  sink_.emit(Json{{"event", "haptic"}, {"kind", kind}, {"ms", ms}});
}

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine_);
}

float Random::range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(engine_);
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
