/*
 * Checks which level and diamond changes reach the key-value store and which stay in memory. A
 * test hands its own local store to useStore, calls init to pull the level in and create missing
 * keys, then compares memory with the store. Raising the level changes memory alone until
 * SavePlayerLevel writes it, and the last test does all this with no store attached.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "couple/player_info.h"
#include "platform/services/key_value_store.h"

namespace sbs {
namespace {

// A memory store that counts its writes, to tell "nothing written" from "the same value written".
class CountingStore : public MemoryStore {
 public:
  // Fills the map directly instead of through set, so the starting contents leave writes at 0.
  explicit CountingStore(std::map<std::string, int> values) { values_ = std::move(values); }
  void set(const std::string& key, int value) override {
    ++writes;
    MemoryStore::set(key, value);
  }
  int writes = 0;
};

class PlayerInfoTest : public ::testing::Test {
 protected:
  PlayerInfo info;  // a world's progress as it is made: level 1, no diamonds, no store
};

struct InitCase {
  const char* what;
  std::map<std::string, int> stored;
  int32_t expectedLevel;
  std::map<std::string, int> expectedStore;
  // One write for each missing key: 2 for the fresh store, 1 when only one key is absent, 0 when
  // both exist.
  int expectedWrites;
};

TEST_F(PlayerInfoTest, InitLoadsTheLevelAndCreatesMissingKeys) {
  const InitCase cases[] = {
      {"fresh store", {}, 1, {{"Level", 1}, {"Teaching", 0}}, 2},
      {"stored level 7", {{"Level", 7}, {"Teaching", 0}}, 7, {{"Level", 7}, {"Teaching", 0}}, 0},
      {"teaching kept whatever its value",
       {{"Level", 7}, {"Teaching", 5}},
       7,
       {{"Level", 7}, {"Teaching", 5}},
       0},
      {"teaching missing", {{"Level", 7}}, 7, {{"Level", 7}, {"Teaching", 0}}, 1},
      {"level missing, teaching present", {{"Teaching", 9}}, 1, {{"Level", 1}, {"Teaching", 9}}, 1},
      {"no range check", {{"Level", -3}, {"Teaching", 0}}, -3, {{"Level", -3}, {"Teaching", 0}}, 0},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CountingStore store(c.stored);
    // The same info serves every case, but each store dies at the end of its pass, so the new one
    // must be attached before init runs.
    info.useStore(&store);
    info.PlayerLv = 42;  // whatever the run held before
    info.init();
    EXPECT_EQ(info.PlayerLv, c.expectedLevel);
    EXPECT_EQ(store.all(), c.expectedStore);
    EXPECT_EQ(store.writes, c.expectedWrites);
  }
}

TEST_F(PlayerInfoTest, InitAfterARaiseThatWasNotStoredGoesBackToTheStoredLevel) {
  MemoryStore store;
  store.set("Level", 4);
  info.useStore(&store);
  info.init();
  info.AddPlayerLevel();
  EXPECT_EQ(info.PlayerLv, 5);
  EXPECT_EQ(store.get("Level"), 4) << "raising the level stores nothing";
  info.init();
  EXPECT_EQ(info.PlayerLv, 4);

  // The init above put the level back to 4, so this raise gives 5 again, and this time it is
  // saved.
  info.AddPlayerLevel();
  info.SavePlayerLevel();
  EXPECT_EQ(store.get("Level"), 5);
  info.init();
  EXPECT_EQ(info.PlayerLv, 5);
}

TEST_F(PlayerInfoTest, DiamondsAddUpInMemoryOnly) {
  MemoryStore store;
  info.useStore(&store);
  info.AddPlayerCoin(1);
  info.AddPlayerCoin(1);
  info.init();  // a level change reloads the level, never the diamonds
  info.AddPlayerCoin(3);
  EXPECT_EQ(info.PlayerCoin, 5);
  info.SavePlayerLevel();
  // The whole map is compared, so a diamond key of any name would fail here.
  EXPECT_EQ(store.all(), (std::map<std::string, int>{{"Level", 1}, {"Teaching", 0}}));
}

TEST_F(PlayerInfoTest, WithoutAStoreTheValuesStayInMemory) {
  // 3 differs from the starting level 1, so an init that reset the level would be noticed.
  info.PlayerLv = 3;
  info.init();
  info.SavePlayerLevel();
  EXPECT_EQ(info.PlayerLv, 3);
}

}  // namespace
}  // namespace sbs
