// Table-driven checks of the scene contracts: each case changes a copy of a fixture scene (removes
// a node, a component, a tag) and names exactly the problems `validate` must then report.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/validate.h"
#include "platform/scene/type_info.h"

namespace sbs::test {

struct ContractCase {
  const char* what;
  std::function<void(Json&)> change;
  std::vector<std::pair<std::string, std::string>> expected;  // where, message
};

// Runs every case on its own changed copy of the fixture at `fixturePath`, written to a temporary
// file named like the fixture, and expects exactly the listed problems in that order.
inline void expectContractProblems(const std::string& fixturePath, const std::vector<ContractCase>& cases) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("sbs_contracts_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / fs::path(fixturePath).filename()).string();
  for (const ContractCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ifstream in(fixturePath);
    Json doc = Json::parse(in);
    c.change(doc);
    std::ofstream(file) << doc.dump(2);
    std::vector<std::string> got;
    for (const Problem& p : validateFile(file)) got.push_back(formatProblem(p));
    std::vector<std::string> want;
    for (const auto& [where, message] : c.expected) want.push_back(file + ": " + where + ": " + message);
    EXPECT_EQ(got, want);
  }
  fs::remove_all(dir);
}

}  // namespace sbs::test
