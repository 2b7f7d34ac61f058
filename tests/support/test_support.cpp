#include "support/test_support.h"

namespace sbs::test {

TestWorld::TestWorld(WorldSettings settings) {
  if (settings.seed == 0) settings.seed = 1;
  // Tests never touch a player's real progress; store tests open their own files.
  if (settings.storePath.empty()) settings.persistentStore = false;
  world = std::make_unique<World>(settings, sink);
}

void TestWorld::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world->frame(dt);
}

}  // namespace sbs::test
