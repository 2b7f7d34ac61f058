// Helpers shared by the tests: a world with a collecting sink, small scenes built in code.
#pragma once

#include <memory>

#include "platform/loop/world.h"
#include "platform/services/event_sink.h"

namespace sbs::test {

struct TestWorld {
  explicit TestWorld(WorldSettings settings = {});
  CollectingSink sink;
  std::unique_ptr<World> world;
  // Runs n frames of dt seconds each.
  void frames(int n, float dt = 1.0f / 60.0f);
};

}  // namespace sbs::test
