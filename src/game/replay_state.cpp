#include "game/replay_state.h"

#include "couple/player_info.h"
#include "platform/loop/world.h"

namespace sbs {

void installReplayState(World& world) {
  world.replayState.save = [] {
    return std::vector<std::pair<std::string, int32_t>>{{"PlayerCoin", PlayerInfo::PlayerCoin},
                                                        {"PlayerLv", PlayerInfo::PlayerLv}};
  };
  world.replayState.restore = [](const std::vector<std::pair<std::string, int32_t>>& values) {
    for (const auto& [key, value] : values) {
      if (key == "PlayerCoin") PlayerInfo::PlayerCoin = value;
      if (key == "PlayerLv") PlayerInfo::PlayerLv = value;
    }
  };
}

}  // namespace sbs
