// Every input the fuzzers found a fault with, kept in tests/fixtures/fuzz/TARGET/, run again
// through its target in this build: the fault stays mended in builds without sanitizers too.
// An input whose fix is still to come is listed in tests/fixtures/fuzz/pending.txt (one
// "TARGET/FILE reason" a line) and skipped with that reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace sbs::fuzz {
namespace {

namespace fs = std::filesystem;

struct KeptInput {
  std::string target;
  fs::path file;
};

void PrintTo(const KeptInput& kept, std::ostream* out) { *out << kept.file.string(); }

const fs::path kInputs = SBS_FUZZ_INPUTS_DIR;

std::vector<KeptInput> keptInputs() {
  std::vector<KeptInput> all;
  std::error_code ec;
  for (const auto& folder : fs::directory_iterator(kInputs, ec)) {
    if (!folder.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(folder.path()))
      all.push_back({folder.path().filename().string(), file.path()});
  }
  std::sort(all.begin(), all.end(), [](const KeptInput& a, const KeptInput& b) { return a.file < b.file; });
  return all;
}

std::map<std::string, std::string> pending() {
  std::map<std::string, std::string> reasons;
  std::ifstream in(kInputs / "pending.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    reasons[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return reasons;
}

class FuzzReplay : public ::testing::TestWithParam<KeptInput> {};

TEST_P(FuzzReplay, RunsThroughItsTarget) {
  const KeptInput& input = GetParam();
  const auto& all = targets();
  const auto target =
      std::find_if(all.begin(), all.end(), [&](const NamedTarget& t) { return t.name == input.target; });
  ASSERT_NE(target, all.end()) << input.file << " is kept for no target";
  const auto reasons = pending();
  if (const auto it = reasons.find(input.target + "/" + input.file.filename().string()); it != reasons.end())
    GTEST_SKIP() << "fix pending: " << it->second;
  std::ifstream in(input.file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A fault shows as a crash, an abort or an escaped exception; sanitizer builds see more.
  EXPECT_EQ(target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

TEST(FuzzReplay, PendingNamesKeptInputs) {
  for (const auto& [name, reason] : pending())
    EXPECT_TRUE(fs::is_regular_file(kInputs / name)) << "pending.txt names " << name << ", which is not kept";
}

std::string keptInputName(const ::testing::TestParamInfo<KeptInput>& kept) {
  std::string name = kept.param.target + "_" + kept.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzReplay, ::testing::ValuesIn(keptInputs()), keptInputName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzReplay);

}  // namespace
}  // namespace sbs::fuzz
