// The store under SIGKILL: a process writing progress through the game's FileStore is killed at a
// random point of its writes, hundreds of times, each run going on from what the last one left.
// After every kill the file holds exactly the last value whose set had returned or the one being
// written (never a mix, never an older one), it reads without a damage report, and the temp files
// the killed writers leave are gone once the store is opened again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"
#include "platform/services/store_text.h"
#include "support/run_process.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 240;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string storeText(int level) { return formatStoreText({{"Level", level}, {"Teaching", 0}}); }

// The writer process with its standard output on a pipe.
class Writer {
 public:
  explicit Writer(const std::string& store) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::execl(SBS_STORE_WRITER, SBS_STORE_WRITER, store.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~Writer() {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The next whole line, empty once the pipe is closed.
  std::string line() {
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      char chunk[4096];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Kills it and returns every whole line it had written; `signalled` tells whether SIGKILL ended it.
  std::vector<std::string> kill(bool& signalled) {
    ::kill(pid_, SIGKILL);
    std::vector<std::string> rest;
    for (std::string l = line(); !l.empty(); l = line()) rest.push_back(l);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    signalled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return rest;
  }
  bool started() const { return pid_ > 0 && fd_ >= 0; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

std::vector<std::string> tempFiles(const fs::path& dir, const fs::path& store) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (FileStore::isTempFile(store.string(), e.path().filename().string()))
      names.push_back(e.path().filename().string());
  return names;
}

TEST(StoreKill, EveryKillLeavesTheOldValueOrTheNewOneExactly) {
  const fs::path dir = tempDir();
  const fs::path store = dir / "store.json";
  { std::ofstream(store, std::ios::binary) << storeText(0); }
  // A fixed seed: the points still fall where the scheduler puts them, but the spread is the same.
  std::mt19937 random(20240614u);
  std::uniform_int_distribution<int> pause(0, 4000);  // microseconds after the first set returned
  int expected = 0;
  int oldValues = 0, newValues = 0;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    Writer writer(store.string());
    ASSERT_TRUE(writer.started());
    // The writer read what the last kill left, without a damage report.
    ASSERT_EQ(writer.line(), "start " + std::to_string(expected));
    const std::string first = writer.line();
    ASSERT_EQ(first, std::to_string(expected + 1));
    ::usleep(static_cast<useconds_t>(pause(random)));
    bool signalled = false;
    const std::vector<std::string> rest = writer.kill(signalled);
    ASSERT_TRUE(signalled) << "the writer ended on its own: " << (rest.empty() ? "" : rest.back());
    const int acknowledged = rest.empty() ? expected + 1 : std::stoi(rest.back());

    const std::string text = readText(store);
    if (text == storeText(acknowledged)) {
      ++oldValues;
      expected = acknowledged;
    } else if (text == storeText(acknowledged + 1)) {
      ++newValues;  // killed after the rename, before it could say so
      expected = acknowledged + 1;
    } else {
      FAIL() << "after " << acknowledged << " was stored the file holds \"" << text << "\"";
    }
    // At most the one killed writer's temp file waits for the next open.
    EXPECT_LE(tempFiles(dir, store).size(), 1u);
  }
  // Opening the store again reads the last value and clears what the last writer left.
  CollectingSink sink;
  Log log(sink);
  const FileStore reopened(store.string(), log);
  EXPECT_EQ(reopened.get("Level"), expected);
  EXPECT_TRUE(sink.of("error").empty());
  EXPECT_TRUE(tempFiles(dir, store).empty());
  EXPECT_FALSE(fs::exists(dir / "store.json.damaged"));
  std::printf("%d kills: %d left the value last stored, %d the one being written; %d sets in all\n", kKills,
              oldValues, newValues, expected);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sbs::test
