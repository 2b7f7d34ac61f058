// The small services behaviours call: log, analytics, haptics, the key-value store, random
// numbers, screen settings and the memory-collection request.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/services/key_value_store.h"

namespace sbs {

class EventSink;
struct WorldSettings;

// Debug log: {"event":"log","text":...}
class Log {
 public:
  explicit Log(EventSink& sink) : sink_(sink) {}
  void debug(const std::string& text);
  // A fixed line: no string is made unless the sink listens, so a game event that logs one
  // allocates nothing in play.
  void debug(const char* text);
  void error(const std::string& text);

 private:
  EventSink& sink_;
};

class Analytics {
 public:
  explicit Analytics(EventSink& sink) : sink_(sink) {}
  void gameStarted(const std::string& level);
  void gameFinished(bool completed, double score, const std::string& level);

 private:
  EventSink& sink_;
};

// Pulses play only on touch devices; on desktop they are dropped, as a phone-only feature.
class Haptics {
 public:
  Haptics(EventSink& sink, bool touchDevice) : sink_(sink), touchDevice_(touchDevice) {}
  void init() { initialised_ = true; }
  bool initialised() const { return initialised_; }
  void pop();   // 50 ms
  void peek();  // 100 ms

 private:
  void pulse(const char* kind, int ms);
  EventSink& sink_;
  bool touchDevice_;
  bool initialised_ = false;
};

// The shared generator: deterministic for a given seed, so replays and tests repeat.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed), seed_(seed) {}
  void seed(uint32_t s) {
    engine_.seed(s);
    seed_ = s;
    drawn_ = false;
  }
  // The seed the numbers since the last seeding come from.
  uint32_t seedValue() const { return seed_; }
  // A level starts: a generator that has given numbers since its seed is seeded afresh with one
  // it draws, so each level's numbers follow from a seed a replay can carry.
  void freshLevel() {
    if (drawn_) seed(next32());
  }
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty. The same
  // numbers on every build for the same seed (the mapping does not come from the standard library).
  int range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive);
  // A new generator seeded from the wall clock (for code that wants fresh numbers every run).
  static Random clockSeeded();

 private:
  uint32_t next32();
  std::mt19937 engine_;
  uint32_t seed_;
  bool drawn_ = false;
};

class Screen {
 public:
  bool multiTouchEnabled = true;
  bool neverSleep = false;
  // Asks the runtime to free unreferenced memory; the engine frees eagerly, so this does nothing.
  void collectMemory() {}
};

class Services {
 public:
  Services(const WorldSettings& settings, EventSink& sink);
  Log log;
  Analytics analytics;
  Haptics haptics;
  Random random;
  Screen screen;
  KeyValueStore& store() { return *store_; }
  void setStore(std::unique_ptr<KeyValueStore> store) { store_ = std::move(store); }

  // What the game keeps for the life of the world, one object of each type (its progress, the list
  // of who listens to its events): made on first use, gone with the world. A second world keeps
  // its own, so copies of a process that each open one share nothing. The engine knows nothing of
  // these types.
  template <class T>
  T& kept() {
    static const char key = 0;  // one address per type
    for (const Kept& k : kept_)
      if (k.key == &key) return *static_cast<T*>(k.object.get());
    kept_.push_back({&key, KeptObject(new T(), [](void* p) { delete static_cast<T*>(p); })});
    return *static_cast<T*>(kept_.back().object.get());
  }

 private:
  using KeptObject = std::unique_ptr<void, void (*)(void*)>;
  struct Kept {
    const void* key;
    KeptObject object;
  };
  std::unique_ptr<KeyValueStore> store_;
  std::vector<Kept> kept_;
};

}  // namespace sbs
