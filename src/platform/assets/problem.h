// A problem found in a file: which file, where in it (a JSON pointer, or "line N" for scripts),
// and what is wrong. Printed as `file: /json/pointer: message`.
#pragma once

#include <string>
#include <vector>

namespace sbs {

struct Problem {
  std::string file;
  std::string where;
  std::string message;
};

using Problems = std::vector<Problem>;

inline std::string formatProblem(const Problem& p) {
  return p.file + ": " + (p.where.empty() ? std::string("/") : p.where) + ": " + p.message;
}

}  // namespace sbs
