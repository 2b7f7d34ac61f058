// The player's progress for the whole run of the application: the level number, which persists in
// the key-value store under "Level", and the diamond count, which lives only as long as the run.
// Process-wide values and operations only; never instantiated.
#pragma once

#include <cstdint>

namespace sbs {

class KeyValueStore;

class PlayerInfo {
 public:
  PlayerInfo() = delete;

  static int32_t PlayerLv;    // the current level, counted from 1
  static int32_t PlayerCoin;  // diamonds collected since the application started

  // The store these operations read and write. Set by the game once the world exists; the
  // operations do nothing without one.
  static void useStore(KeyValueStore* store);

  // Loads the level from the store, creating "Level" = 1 and "Teaching" = 0 on first use.
  static void init();
  static void AddPlayerLevel();
  static void AddPlayerCoin(int32_t num);
  // Stores PlayerLv under "Level".
  static void SavePlayerLevel();

 private:
  static KeyValueStore* store_;
};

}  // namespace sbs
