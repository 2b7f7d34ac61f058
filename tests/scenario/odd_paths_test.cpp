// The runner on store paths that are not a plain file of ours: a FIFO, a link to /dev/zero, a file
// the player may not read, a link to the real store. None may hang the game or eat its memory;
// each is reported, play goes on, and nothing is replaced but the file a link leads to. Each run
// has a deadline (coreutils' timeout), so a hang fails the test instead of stalling the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The runner with `args` for two frames, as a player if `asPlayer` (root gives up its rights, since
// root reads any file), killed after 120 s.
ProcessResult runFor2Frames(const std::vector<std::string>& args, bool asPlayer = false) {
  const std::string folder = tempDir();
  ::chmod(folder.c_str(), 0755);  // the player reads the script too
  const std::string script = folder + "/script.txt";
  std::ofstream(script) << "frames 2\n";
  std::string cmd = "timeout -s KILL 120 ";
  if (asPlayer && ::geteuid() == 0) cmd += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  cmd += quoted(SBS_RUNNER) + " --headless";
  for (const auto& a : args) cmd += " " + quoted(a);
  cmd += " --script " + quoted(script) + " 2>/dev/null";
  ProcessResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.lines.push_back(std::move(j));
  }
  return r;
}

ProcessResult playWithStore(const std::string& store, bool asPlayer = false) {
  return runFor2Frames({"--store", store}, asPlayer);
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Played to the quit steps: the level opened and the game-finished event went out.
void expectPlayedToTheEnd(const ProcessResult& r) {
  ASSERT_FALSE(r.of("scene").empty()) << r.out;
  EXPECT_EQ(r.of("scene").front()["name"], "level1") << r.out;
  bool finished = false;
  for (const auto& a : r.of("analytics")) finished = finished || a.value("name", "") == "game_finished";
  EXPECT_TRUE(finished) << r.out;
}

TEST(OddPaths, StoresThatAreNotAFileAreReportedAndPlayGoesOnInMemory) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
    const char* hint;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, "is a FIFO, not a regular file"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "is a device, not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = tempDir();
    const fs::path store = dir / "store.json";
    c.make(store);
    const ProcessResult r = playWithStore(store.string());
    EXPECT_EQ(r.exitCode, 1) << r.out;  // the error line fails the run, as any error does
    expectPlayedToTheEnd(r);
    const auto errors = r.of("error");
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0].value("text", "").find(c.hint), std::string::npos) << r.out;
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(store)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
  }
}

TEST(OddPaths, AnUnreadableStoreIsLeftAsItWas) {
  // Root reads any file, so the runner is run as nobody: where the build sits in a folder nobody
  // may enter (a checkout under /root), it cannot be, and the store's own unit test stands alone.
  if (::geteuid() == 0) {
    const std::string reach = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " +
                              quoted("test -x " + quoted(SBS_RUNNER) + " && test -r " +
                                     quoted(SBS_ASSETS_DIR "/levels/level1.json")) +
                              " 2>/dev/null";
    if (std::system(reach.c_str()) != 0) GTEST_SKIP() << "the runner is out of nobody's reach here";
  }
  const fs::path dir = tempDir();
  const fs::path store = dir / "store.json";
  std::ofstream(store) << "{\"Level\":3,\"Teaching\":0}\n";
  ::chmod(store.c_str(), 0);
  ::chmod(dir.c_str(), 0777);
  const ProcessResult r = playWithStore(store.string(), true);
  EXPECT_EQ(r.exitCode, 1) << r.out;
  expectPlayedToTheEnd(r);  // level 1: the stored level could not be read
  ASSERT_EQ(r.of("error").size(), 1u) << r.out;
  EXPECT_NE(r.of("error")[0].value("text", "").find("Permission denied"), std::string::npos) << r.out;
  ::chmod(store.c_str(), 0644);
  EXPECT_EQ(readText(store), "{\"Level\":3,\"Teaching\":0}\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(OddPaths, ALinkedStoreIsReadAndWrittenThroughItsLink) {
  const fs::path dir = tempDir();
  fs::create_directories(dir / "saves");
  const fs::path target = dir / "saves" / "side.json";
  std::ofstream(target) << "{\"Level\":1}";
  fs::create_symlink("saves/side.json", dir / "store.json");
  const ProcessResult r = playWithStore((dir / "store.json").string());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  expectPlayedToTheEnd(r);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "store.json")));
  EXPECT_EQ(readText(target), "{\"Level\":1,\"Teaching\":0}\n");  // the game's first use wrote there
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "saves"), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// A level file that is a FIFO or /dev/zero: one line saying so, at once.
TEST(OddPaths, ASceneFileThatIsNotAFileIsRefusedAtOnce) {
  const fs::path dir = tempDir();
  ::mkfifo((dir / "fifo.json").c_str(), 0644);
  fs::create_symlink("/dev/zero", dir / "zero.json");
  for (const char* name : {"fifo.json", "zero.json"}) {
    SCOPED_TRACE(name);
    const std::string file = (dir / name).string();
    const ProcessResult r = runFor2Frames({"--scene-file", file});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(r.of("scene").empty()) << r.out;
    ASSERT_FALSE(r.of("error").empty()) << r.out;
    const std::string said = r.of("error")[0].value("text", "");
    EXPECT_EQ(said.rfind(file + ": ", 0), 0u) << r.out;
    EXPECT_NE(said.find(", not a regular file"), std::string::npos) << r.out;
  }
  fs::remove_all(dir);
}

// A script that never ends (a link to /dev/zero) is refused at its cap, not read into memory for ever.
TEST(OddPaths, AScriptPastItsCapIsRefused) {
  const fs::path dir = tempDir();
  fs::create_symlink("/dev/zero", dir / "script.txt");
  const ProcessResult r =
      runSidebyside({"--headless", "--scene", "demo", "--script", (dir / "script.txt").string()});
  EXPECT_EQ(r.exitCode, 2) << r.out;
  ASSERT_EQ(r.of("error").size(), 1u) << r.out;
  EXPECT_NE(r.of("error")[0].value("text", "").find("longer than the 16 MiB a script may be"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.of("scene").empty());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sbs::test
