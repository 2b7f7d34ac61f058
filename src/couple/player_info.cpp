#include "couple/player_info.h"

#include "platform/loop/world.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"

namespace sbs {

PlayerInfo& PlayerInfo::of(World& world) { return world.services().kept<PlayerInfo>(); }

void PlayerInfo::useStore(KeyValueStore* store) { store_ = store; }

void PlayerInfo::init() {
  if (!store_) return;
  // The stored level is taken as it stands: a hand-edited store is the player's own business.
  if (store_->has("Level")) {
    PlayerLv = store_->get("Level");
  } else {
    PlayerLv = 1;
    store_->set("Level", 1);
  }
  // The tutorial flag is created for a first run and never read back.
  if (!store_->has("Teaching")) store_->set("Teaching", 0);
}

// 32-bit sums wrap around instead of overflowing: an absurd stored level must not make the
// program's behaviour undefined.
static int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void PlayerInfo::AddPlayerLevel() { PlayerLv = wrappingAdd(PlayerLv, 1); }

void PlayerInfo::AddPlayerCoin(int32_t num) { PlayerCoin = wrappingAdd(PlayerCoin, num); }

void PlayerInfo::SavePlayerLevel() {
  if (store_) store_->set("Level", PlayerLv);
}

}  // namespace sbs
