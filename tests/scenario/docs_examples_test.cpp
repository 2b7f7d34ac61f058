// The example level in docs/level-format.md is what a level designer copies first: it must pass
// `sidebyside validate` and play without an error line, so the page cannot drift from the format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_process.h"

namespace sbs::test {
namespace {

// The first ```json block after `heading` in the Markdown file at `path`; empty when there is none.
std::string jsonBlockAfter(const std::string& path, const std::string& heading) {
  std::ifstream f(path);
  std::string line, block;
  bool underHeading = false, inBlock = false;
  while (std::getline(f, line)) {
    if (inBlock) {
      if (line.rfind("```", 0) == 0) return block;
      block += line + "\n";
    } else if (line == heading) {
      underHeading = true;
    } else if (underHeading && line == "```json") {
      inBlock = true;
    }
  }
  return {};
}

TEST(DocsExamples, TheLevelFormatExampleValidatesAndPlays) {
  const std::string doc = SBS_ASSETS_DIR "/../docs/level-format.md";
  const std::string example = jsonBlockAfter(doc, "## Example");
  ASSERT_FALSE(example.empty()) << "no ```json block under \"## Example\" in " << doc;
  const std::string file = tempDir() + "/example.json";
  std::ofstream(file) << example;

  const ProcessResult checked = runSidebyside({"validate", file});
  EXPECT_EQ(checked.exitCode, 0) << checked.out;
  EXPECT_NE(checked.out.find("ok: " + file), std::string::npos) << checked.out;

  const ProcessResult played = runSidebyside({"--headless", "--scene-file", file}, "frames 3\n");
  EXPECT_EQ(played.exitCode, 0) << played.out;
  EXPECT_TRUE(played.of("error").empty()) << played.out;
  ASSERT_EQ(played.of("scene").size(), 1u) << played.out;
}

}  // namespace
}  // namespace sbs::test
