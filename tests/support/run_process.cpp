#include "support/run_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sbs::test {

namespace {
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

std::vector<Json> ProcessResult::of(const std::string& event) const {
  std::vector<Json> found;
  for (const auto& l : lines)
    if (l.is_object() && l.value("event", "") == event) found.push_back(l);
  return found;
}

std::string tempDir() {
  std::string pattern = "/tmp/sbs-test-XXXXXX";
  if (!mkdtemp(pattern.data())) return "/tmp";
  return pattern;
}

ProcessResult runSidebyside(const std::vector<std::string>& args, const std::string& script) {
  std::string cmd = shellQuote(SBS_RUNNER);
  for (const auto& a : args) cmd += " " + shellQuote(a);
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
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.lines.push_back(std::move(j));
  }
  return r;
}

}  // namespace sbs::test
