// The game's part of a replay: the progress PlayerInfo keeps for the whole run of the application
// (the level and the diamonds so far), which a level played after Continue starts with and a fresh
// world replaying it must start with too.
//
//   installReplayState(world);   // once, right after the world exists
#pragma once

namespace sbs {

class World;

void installReplayState(World& world);

}  // namespace sbs
