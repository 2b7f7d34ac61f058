// Files whose path someone else chose (a store, a level file): only a regular file is read, never
// past its cap, and a FIFO or device is refused at once instead of waited on or read for ever.
// `validate` and the scene loader give one clear line for each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/assets/json_file.h"
#include "platform/assets/validate.h"
#include "platform/core/capped_file.h"

namespace sbs {
namespace {

namespace fs = std::filesystem;

class CappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sbs-capped-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(CappedFileTest, ReadsOnlyRegularFilesUpToTheCap) {
  using Outcome = CappedRead::Outcome;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Outcome outcome;
    std::string said;  // what describeCappedRead says, in part
  };
  auto text = [](const std::string& t) { return [t](const fs::path& p) { std::ofstream(p) << t; }; };
  const Case cases[] = {
      {"empty file", text(""), Outcome::Read, "was read"},
      {"at the cap", text(std::string(16, 'x')), Outcome::Read, "was read"},
      {"one byte past the cap", text(std::string(17, 'x')), Outcome::TooLarge, "is larger than 16 bytes"},
      {"missing", [](const fs::path&) {}, Outcome::Missing, "does not exist"},
      {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, Outcome::NotRegular, "is a FIFO"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       Outcome::NotRegular, "is a device"},
      {"link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
       Outcome::NotRegular, "is a device"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, Outcome::NotRegular, "is a folder"},
      {"link loop", [](const fs::path& p) { fs::create_symlink("file", p); }, Outcome::Failed,
       "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir / "file";
    fs::remove(p);
    c.make(p);
    const CappedRead r = readCappedFile(p.string(), 16);
    EXPECT_EQ(r.outcome, c.outcome);
    if (r.outcome == Outcome::Read) {
      EXPECT_EQ(r.text.size(), fs::file_size(p));
    } else {
      EXPECT_TRUE(r.text.empty());
      EXPECT_NE(describeCappedRead(r, 16).find(c.said), std::string::npos) << describeCappedRead(r, 16);
    }
  }
  EXPECT_EQ(byteSizeText(64 * 1024), "64 KiB");
  EXPECT_EQ(byteSizeText(4u << 20), "4 MiB");
}

// `validate` (and every loader, which reads files the same way) on level files that are not one.
TEST_F(CappedFileTest, ValidateRefusesNonRegularAndOversizedLevelFiles) {
  const fs::path levels = dir / "levels";
  fs::create_directories(levels);
  const fs::path fifo = levels / "fifo.json", zero = levels / "zero.json", big = levels / "big.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", zero);
  {
    // Valid JSON, only too long: the size alone refuses it.
    std::ofstream out(big);
    out << "{\"nodes\":[]}" << std::string(kMaxJsonFileBytes, ' ');
  }
  struct Case {
    fs::path file;
    std::string message;
  };
  const Case cases[] = {
      {fifo, "is a FIFO, not a regular file"},
      {zero, "is a device, not a regular file"},
      {big, "is larger than the 4 MiB a game file may be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::ostringstream out;
    EXPECT_EQ(runValidate({c.file.string()}, out), 1);
    EXPECT_EQ(out.str().rfind(c.file.string() + ": ", 0), 0u) << out.str();
    EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
    Problems problems;
    EXPECT_FALSE(readJsonFileShared(c.file.string(), problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message, c.message);
  }
}

// The JSON parser stops at a NUL as at the end of the text: what follows would pass unread.
TEST(CappedFile, ANulInAGameFileIsAProblemAtItsPlace) {
  Problems problems;
  EXPECT_FALSE(parseJsonText(std::string("{\"nodes\":[]}\n\0{", 15), "levels/x.json", problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(formatProblem(problems[0]),
            "levels/x.json: line 2, column 1: a NUL character, which no JSON text holds");
}

// The cap leaves room: the largest file the game ships is far below it.
TEST(CappedFile, ShippedAssetsAreFarBelowTheCap) {
  uintmax_t largest = 0;
  for (const auto& e : fs::recursive_directory_iterator(SBS_ASSETS_DIR))
    if (e.is_regular_file() && e.path().extension() == ".json") largest = std::max(largest, e.file_size());
  EXPECT_GT(largest, 0u);
  EXPECT_LT(largest * 8, kMaxJsonFileBytes) << largest;
}

}  // namespace
}  // namespace sbs
