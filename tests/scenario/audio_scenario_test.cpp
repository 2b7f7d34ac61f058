// A headless run is a run without a sound device: a whole level with its music, gifts, pools and
// ending plays silent and says so once, never once per sound.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

TEST(AudioScenario, AHeadlessLevelPrintsOneAudioNoticeAndNoErrors) {
  const fs::path store =
      fs::temp_directory_path() / ("sbs_audio_run_" + std::to_string(::getpid()) + ".json");
  fs::remove(store);
  for (const char* ending : {"wedding", "pit"}) {
    const ProcessResult r =
        runSidebyside({"--headless", "--level", "1", "--store", store.string(), "--script",
                       SBS_FIXTURES_DIR "/../levels/level1-" + std::string(ending) + ".txt"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(r.of("error").empty()) << r.out;
    const std::vector<Json> notices = r.of("audio");
    ASSERT_EQ(notices.size(), 1u) << ending;
    EXPECT_EQ(notices[0]["text"], "no sound device; the game plays silent");
    fs::remove(store);
  }
}

}  // namespace
}  // namespace sbs::test
