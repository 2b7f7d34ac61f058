// A problem found in a file: which file, where in it (a JSON pointer, or "line N" for scripts),
// and what is wrong. Printed as `file: /json/pointer: message`. A warning (`file: /json/pointer:
// warning: message`) names something that plays but likely not as meant; it fails nothing.
#pragma once

#include <string>
#include <vector>

namespace sbs {

struct Problem {
  std::string file;
  std::string where;
  std::string message;
  bool warning = false;
};

using Problems = std::vector<Problem>;

inline std::string formatProblem(const Problem& p) {
  return p.file + ": " + (p.where.empty() ? std::string("/") : p.where) + ": " +
         (p.warning ? "warning: " : "") + p.message;
}

// True when any of them is more than a warning.
inline bool hasErrors(const Problems& problems) {
  for (const Problem& p : problems)
    if (!p.warning) return true;
  return false;
}

}  // namespace sbs
