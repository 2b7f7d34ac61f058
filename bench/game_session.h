// What the benchmarks that play the game headless share: the game's types registered once, the
// hooks the game's runner gives a session, and a sink that drops every line (counting the errors).
#pragma once

#include "game/scene_loading.h"
#include "game_types.h"
#include "platform/app/headless.h"
#include "platform/engine_types.h"
#include "platform/services/event_sink.h"
#include "shared/startup_scene.h"

namespace sbs::bench {

class NullSink : public EventSink {
 public:
  void emit(const Json& line) override {
    if (line.value("event", "") == "error") ++errors;
  }
  bool listening() const override { return false; }
  int errors = 0;
};

inline void registerGameTypesOnce() {
  static const bool done = [] {
    registerEngineTypes();
    registerGameTypes();
    return true;
  }();
  (void)done;
}

inline GameHooks gameHooks() {
  GameHooks h;
  h.levelScene = levelSceneName;
  h.onWorldCreated = installLevelFallback;
  return h;
}

}  // namespace sbs::bench
