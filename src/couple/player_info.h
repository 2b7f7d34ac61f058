// The player's progress for the whole run of the application: the level number, which persists in
// the key-value store under "Level", and the diamond count, which lives only as long as the run.
// One per world (PlayerInfo::of), kept with it across its scenes: a second world, or a forked copy
// of the process that opens its own, starts from level 1 and no diamonds.
#pragma once

#include <cstdint>

namespace sbs {

class KeyValueStore;
class World;

class PlayerInfo {
 public:
  // The progress of `world`, made on first use.
  static PlayerInfo& of(World& world);

  int32_t PlayerLv = 1;    // the current level, counted from 1
  int32_t PlayerCoin = 0;  // diamonds collected since the application started

  // The store these operations read and write. Set by the game at each level's start; the
  // operations do nothing without one.
  void useStore(KeyValueStore* store);

  // Loads the level from the store, creating "Level" = 1 and "Teaching" = 0 on first use.
  void init();
  void AddPlayerLevel();
  void AddPlayerCoin(int32_t num);
  // Stores PlayerLv under "Level".
  void SavePlayerLevel();

 private:
  KeyValueStore* store_ = nullptr;
};

}  // namespace sbs
