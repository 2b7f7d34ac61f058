/*
 * Runs the program under test as a child process and turns its output into JSON lines that tests
 * can query. One path blocks: runSidebyside goes through a shell, collects the whole output and
 * keeps the run's replay for a gtest listener to print on failure. The other, RunningProcess,
 * forks and leaves the child running, with readSome moving bytes from a non-blocking pipe into the
 * line list that waitForLine searches. Its kill, running and waitForExit share the exit flag and
 * status, so the child is reaped once.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

namespace sbs::test {

namespace {

// The replays of the headless runs the running test has made, printed when it fails, so the run
// that went wrong can be watched (`sidebyside --replay FILE`) or replayed under a debugger.
std::vector<std::string>& runReplays() {
  // Built on first use, so it doesn't depend on the initialization order of other globals.
  static std::vector<std::string> replays;
  return replays;
}

class ReplayOnFailure : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { runReplays().clear(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!info.result()->Failed()) return;
    int n = 0;
    for (const std::string& replay : runReplays())
      std::cout << "the replay of run " << ++n << " (save it and play `sidebyside --replay FILE`):\n"
                << replay << "\n";
  }
};

// Installed before the first test runs.
const bool kReplayOnFailure = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReplayOnFailure);
  // The listener list owns the appended object and deletes it; the returned value just gives the
  // constant something to hold.
  return true;
}();

// Single quotes stop the shell expanding anything. An inner quote closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}
}  // namespace

// The object test comes first because value() throws on JSON that is not an object, such as a bare
// number.
std::vector<Json> ProcessResult::of(const std::string& event) const {
  std::vector<Json> found;
  for (const auto& l : lines)
    if (l.is_object() && l.value("event", "") == event) found.push_back(l);
  return found;
}

std::string tempDir() {
  std::string pattern = "/tmp/sbs-test-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so the same string then holds the created
  // path.
  if (!mkdtemp(pattern.data())) return "/tmp";
  return pattern;
}

ProcessResult runSidebyside(const std::vector<std::string>& args, const std::string& script) {
  std::string cmd = shellQuote(SBS_RUNNER);
  for (const auto& a : args) cmd += " " + shellQuote(a);
  // Every headless run records itself, so a failing test shows the run that failed.
  auto given = [&args](const char* option) {
    return std::find(args.begin(), args.end(), option) != args.end();
  };
  std::string replayPath;
  if (given("--headless") && !given("--replay") && !given("--record")) {
    replayPath = tempDir() + "/run.replay";
    cmd += " --record " + shellQuote(replayPath);
  }
  std::string scriptPath;
  if (!script.empty()) {
    scriptPath = tempDir() + "/script.txt";
    std::ofstream(scriptPath) << script;
    cmd += " --script " + shellQuote(scriptPath);
  }
  cmd += " 2>/dev/null";
  ProcessResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n = 0;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // A run that ended before recording anything adds no replay.
  if (!replayPath.empty()) {
    std::ifstream recorded(replayPath, std::ios::binary);
    std::stringstream text;
    text << recorded.rdbuf();
    if (!text.str().empty()) runReplays().push_back(text.str());
  }
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    // With exceptions off, text that isn't JSON yields a discarded value; it stays in r.out but
    // not in r.lines.
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.lines.push_back(std::move(j));
  }
  return r;
}

RunningProcess::RunningProcess(const std::vector<std::string>& args) {
  int fds[2];
  // Close-on-exec, so a later child does not hold this one's pipe open; dup2 clears it below.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // argv points into these strings, so they must stay alive and unchanged until execv.
  std::vector<std::string> words{SBS_RUNNER};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv(argv[0], argv.data());
    // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from the
    // test process.
    _exit(127);
  }
  // While the parent held this write end, reading would never report end of file.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  fd_ = fds[0];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

RunningProcess::~RunningProcess() {
  kill();
  if (fd_ >= 0) close(fd_);
}

void RunningProcess::kill() {
  // A reaped pid may be reused by the system, so it must not be signalled again.
  if (pid_ <= 0 || exited_) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  exited_ = true;
  // -1 does not decode as a normal exit, so waitForExit returns -1 after a kill.
  status_ = -1;
}

// Returns 1 after reading bytes, 0 when nothing came within ms, and -1 once the pipe is closed.
int RunningProcess::readSome(int ms) {
  if (fd_ < 0) return -1;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return 0;
  char buf[4096];
  const ssize_t n = read(fd_, buf, sizeof buf);
  if (n == 0) {  // both streams closed: the process has ended
    close(fd_);
    fd_ = -1;
    return -1;
  }
  if (n < 0) return 0;
  output_.append(buf, static_cast<size_t>(n));
  partial_.append(buf, static_cast<size_t>(n));
  // An unfinished line waits in partial_: after {"a":1}, a newline and {"b", one object is stored
  // and {"b" stays for the next read.
  for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1)) {
    Json j = Json::parse(partial_.substr(0, end), nullptr, false);
    if (!j.is_discarded()) lines_.push_back(std::move(j));
  }
  return 1;
}

const Json* RunningProcess::waitForLine(const std::function<bool(const Json&)>& match,
                                        double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  for (size_t i = searchFrom_;;) {
    for (; i < lines_.size(); ++i) {
      if (match(lines_[i])) {
        // The next search starts after this match, so one line can't satisfy two waits. A failed
        // wait leaves the position alone, and its lines are searched again.
        searchFrom_ = i + 1;
        return &lines_[i];
      }
    }
    if (std::chrono::steady_clock::now() > deadline || readSome(100) < 0) break;
  }
  return nullptr;
}

bool RunningProcess::running() {
  if (pid_ <= 0 || exited_) return false;
  // WNOHANG polls without blocking; the status reaped here is kept for a later waitForExit.
  if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  return !exited_;
}

int RunningProcess::waitForExit(double timeoutSeconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!exited_) {
    readSome(100);  // keep the pipe drained so the process never blocks writing
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      exited_ = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill();
      return -1;
    }
  }
  while (readSome(0) > 0) {  // what is left in the pipe
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace sbs::test
