// A quit asked by a signal (logging out, Ctrl-C, the terminal closed) runs the same quit steps as a
// script's end or Esc: the game-finished event goes out and the store is written at quit. The run
// is left in a long script, stopped by the signal at its next frame.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool isGameFinished(const Json& line) {
  return line.value("event", "") == "analytics" && line.value("name", "") == "game_finished";
}

TEST(QuitSignals, EachQuitSignalRunsTheQuitStepsOfAHeadlessRun) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path dir = tempDir();
    const fs::path store = dir / "store.json", script = dir / "script.txt";
    // Spaced as a person might write it: the write at quit puts it in the game's own form.
    std::ofstream(store) << "{ \"Level\": 2, \"Teaching\": 0 }";
    std::ofstream(script) << "frames 100000000\n";  // hours of frames: only the signal ends it
    RunningProcess game({"--headless", "--store", store.string(), "--script", script.string()});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitForLine([](const Json& l) { return l.value("event", "") == "scene"; }, 120))
        << game.output();
    ASSERT_TRUE(game.waitForLine([](const Json& l) { return l.value("event", "") == "analytics"; }, 120))
        << game.output();
    ::kill(game.pid(), signal);
    EXPECT_EQ(game.waitForExit(120), 128 + signal) << game.output();

    int finished = 0;
    for (const auto& line : game.lines()) finished += isGameFinished(line) ? 1 : 0;
    EXPECT_EQ(finished, 1) << game.output();
    EXPECT_EQ(readText(store), "{\"Level\":2,\"Teaching\":0}\n");
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace sbs::test
