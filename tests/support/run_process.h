// Runs the sidebyside binary as a player or a bot would, and collects what it prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/type_info.h"

namespace sbs::test {

struct ProcessResult {
  int exitCode = -1;
  std::string out;          // standard output
  std::vector<Json> lines;  // standard output read as JSON lines (unparseable lines are skipped)
  std::vector<Json> of(const std::string& event) const;
};

// Runs the runner with `args` (appended to the binary's path, each shell-quoted), with `script`
// written to a temporary file and passed as --script when not empty.
ProcessResult runSidebyside(const std::vector<std::string>& args, const std::string& script = "");

// The sidebyside binary started with `args` and left running while the test plays it, as the
// window is. Its stdout and stderr are read as they come; each wait has a deadline, so a slow
// machine only waits longer and a stuck one fails instead of hanging.
//
//   RunningProcess game({"--store", store});
//   if (!game.waitForLine(isScene, 120)) FAIL() << game.output();
//   game.waitForExit(120);
class RunningProcess {
 public:
  explicit RunningProcess(const std::vector<std::string>& args);
  ~RunningProcess();  // kills the process if it is still running
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  // Waits for a JSON line that `match` accepts, after the last line an earlier wait found (so two
  // waits for the same kind of line find two lines). Null when the process ends first or the
  // timeout passes.
  const Json* waitForLine(const std::function<bool(const Json&)>& match, double timeoutSeconds);
  // The exit status, or -1 when it does not end in time (it is then killed) or died of a signal.
  int waitForExit(double timeoutSeconds);
  // False once it has ended.
  bool running();
  void kill();
  // Everything it printed so far, for failure messages, and its JSON lines.
  const std::string& output() const { return output_; }
  const std::vector<Json>& lines() const { return lines_; }

 private:
  // Reads what is there, waiting up to `ms`: 1 when something came, 0 when nothing did, -1 once
  // both streams are closed.
  int readSome(int ms);

  int pid_ = -1;
  int fd_ = -1;  // read end of the pipe both streams go to
  int status_ = -1;
  bool exited_ = false;
  std::string output_;
  std::string partial_;  // a line not yet ended
  std::vector<Json> lines_;
  size_t searchFrom_ = 0;  // the line after the one the last wait found
};

// A fresh temporary folder for one test.
std::string tempDir();

}  // namespace sbs::test
