/*
 * Gives the world a save and a restore callback that carry two PlayerInfo counters as named
 * integers.
 */
#include "game/replay_state.h"

#include "couple/player_info.h"
#include "platform/loop/world.h"

namespace sbs {

void installReplayState(World& world) {
  world.replayState.save = [&world] {
    const PlayerInfo& progress = PlayerInfo::of(world);
    return std::vector<std::pair<std::string, int32_t>>{{"PlayerCoin", progress.PlayerCoin},
                                                        {"PlayerLv", progress.PlayerLv}};
  };
  world.replayState.restore = [&world](const std::vector<std::pair<std::string, int32_t>>& values) {
    PlayerInfo& progress = PlayerInfo::of(world);
    for (const auto& [key, value] : values) {
      // Pairs are matched by name, so their order is free; an unknown name is skipped and a
      // missing one leaves its counter unchanged.
      if (key == "PlayerCoin") progress.PlayerCoin = value;
      if (key == "PlayerLv") progress.PlayerLv = value;
    }
  };
}

}  // namespace sbs
