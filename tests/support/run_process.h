// Runs the sidebyside binary as a player or a bot would, and collects what it prints.
#pragma once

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

// A fresh temporary folder for one test.
std::string tempDir();

}  // namespace sbs::test
