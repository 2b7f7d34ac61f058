// The durable key-value store: first use, read back, every set on disk before it returns, crashes
// at each write stage, damaged files, leftover temp files, an unwritable folder and the default
// location.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"

namespace sbs {
namespace {

namespace fs = std::filesystem;
using Stage = FileStore::WriteStage;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh folder per test and a log that collects what the store reports.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sbs-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = dir / "store.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<FileStore> open(const fs::path& p) { return std::make_unique<FileStore>(p.string(), log); }
  std::unique_ptr<FileStore> open() { return open(path); }
  std::vector<Json> errors() const { return sink.of("error"); }
  // The temp files of any writer now in the folder.
  std::vector<std::string> tempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      if (FileStore::isTempFile(path.string(), e.path().filename().string()))
        names.push_back(e.path().filename().string());
    return names;
  }

  fs::path dir;
  fs::path path;
  CollectingSink sink;
  Log log{sink};
};

TEST_F(StoreTest, FirstUseIsEmptyAndSetValuesReadBackSortedAfterReopen) {
  const fs::path nested = dir / "a" / "b" / "store.json";  // folders do not exist yet
  {
    auto store = open(nested);
    EXPECT_TRUE(store->all().empty());
    EXPECT_FALSE(store->has("Level"));
    EXPECT_EQ(store->get("Level", 7), 7);
    store->set("Teaching", 0);
    store->set("Level", 3);
    EXPECT_TRUE(store->has("Teaching"));
  }
  // Small, human readable, keys sorted.
  EXPECT_EQ(readText(nested), "{\"Level\":3,\"Teaching\":0}\n");
  auto reopened = open(nested);
  EXPECT_EQ(reopened->all(), (std::map<std::string, int>{{"Level", 3}, {"Teaching", 0}}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(StoreTest, EverySetIsOnDiskBeforeItReturns) {
  auto store = open();
  const int values[] = {1, -1, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 42};
  for (int v : values) {
    store->set("Level", v);
    store->set("Coins", v / 2);
    // A second reader while the first store is still open sees every value already.
    auto other = open();
    EXPECT_EQ(other->get("Level", 999), v);
    EXPECT_EQ(other->get("Coins", 999), v / 2);
  }
  EXPECT_TRUE(errors().empty());
}

const char* stageName(Stage s) {
  switch (s) {
    case Stage::TempCreated: return "TempCreated";
    case Stage::TempWritten: return "TempWritten";
    case Stage::TempSynced: return "TempSynced";
    case Stage::BeforeRename: return "BeforeRename";
    case Stage::Renamed: return "Renamed";
  }
  return "?";
}

struct CrashCase {
  Stage stage;
  bool newValueSurvives;
};

void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << stageName(c.stage) << (c.newValueSurvives ? ", new value survives" : ", old value survives");
}

class StoreCrashTest : public StoreTest, public ::testing::WithParamInterface<CrashCase> {};

// Whatever point of the write a crash lands on, reopening finds the old value or the new one, and
// the unfinished temp file is removed.
TEST_P(StoreCrashTest, CrashLeavesOldOrNewValue) {
  open()->set("Level", 1);
  {
    auto store = open();
    store->setWriteHook([](Stage s) { return s != GetParam().stage; });
    store->set("Level", 2);
    EXPECT_EQ(store->get("Level"), 2);  // the running game keeps the value it set
  }
  auto reopened = open();
  EXPECT_EQ(reopened->get("Level"), GetParam().newValueSurvives ? 2 : 1);
  EXPECT_TRUE(tempFiles().empty());
  EXPECT_TRUE(errors().empty());
}

// A crash while writing over a damaged file never loses that file: it is either still in place or
// kept aside.
TEST_P(StoreCrashTest, CrashNeverLosesADamagedFile) {
  const std::string damaged = "{\"Level\": 4, \"Coins\": ";
  writeText(path, damaged);
  {
    auto store = open();
    store->setWriteHook([](Stage s) { return s != GetParam().stage; });
    store->set("Level", 2);
  }
  const bool inPlace = readText(path) == damaged;
  const bool keptAside =
      fs::exists(dir / "store.json.damaged") && readText(dir / "store.json.damaged") == damaged;
  EXPECT_TRUE(inPlace || keptAside);
}

INSTANTIATE_TEST_SUITE_P(Stages, StoreCrashTest,
                         ::testing::Values(CrashCase{Stage::TempCreated, false},
                                           CrashCase{Stage::TempWritten, false},
                                           CrashCase{Stage::TempSynced, false},
                                           CrashCase{Stage::BeforeRename, false},
                                           CrashCase{Stage::Renamed, true}),
                         [](const auto& param) { return std::string(stageName(param.param.stage)); });

// The id of a process that has ended.
long finishedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<long>(child);
}

TEST_F(StoreTest, LeftoverTempFilesOfGoneWritersAreIgnoredAndRemoved) {
  const long gone = finishedProcessId();
  const long self = static_cast<long>(::getpid());
  struct Case {
    const char* name;
    std::optional<std::string> main;
    std::string tempName;  // in the store's folder
    std::string temp;
    std::map<std::string, int> expected;
  };
  const Case cases[] = {
      {"truncated temp of a killed writer",
       "{\"Level\":1}",
       "store.json.tmp." + std::to_string(gone) + ".3",
       "{\"Level\":",
       {{"Level", 1}}},
      {"complete temp of a killed writer",
       "{\"Level\":1}",
       "store.json.tmp." + std::to_string(gone) + ".0",
       "{\"Level\":2}",
       {{"Level", 1}}},
      {"complete temp and no file",
       std::nullopt,
       "store.json.tmp." + std::to_string(gone) + ".1",
       "{\"Level\":2}",
       {}},
      {"this process's own, cut short",
       "{\"Level\":1}",
       "store.json.tmp." + std::to_string(self) + ".9",
       "{\"Level\":2}",
       {{"Level", 1}}},
      {"the fixed name of earlier builds", "{\"Level\":1}", "store.json.tmp", "", {{"Level", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    if (c.main) writeText(path, *c.main);
    writeText(dir / c.tempName, c.temp);
    EXPECT_EQ(tempFiles(), std::vector<std::string>{c.tempName});
    auto store = open();
    EXPECT_EQ(store->all(), c.expected);
    EXPECT_TRUE(tempFiles().empty());
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(StoreTest, TempFilesOfRunningWritersAndOtherFilesAreLeftAlone) {
  // Process 1 always runs; names that only look alike belong to someone else.
  const std::vector<std::string> kept = {"store.json.tmp.1.0", "store.json.tmpfile", "store.json.tmp.x.1",
                                         "store.json.tmp.12",  "other.json.tmp",     "store.json.damaged"};
  for (const auto& name : kept) writeText(dir / name, "{\"Level\":9}");
  writeText(path, "{\"Level\":1}");
  open()->set("Level", 2);
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(tempFiles(), std::vector<std::string>{"store.json.tmp.1.0"});
  EXPECT_EQ(open()->get("Level"), 2);
}

// Two games on one store: one writes while the other's write stands at each of its stages (as two
// processes interleave). Each has its own temp file, so every rename puts a whole file in place and
// no write lands in the other's temp file.
TEST_F(StoreTest, TwoStoresOnOneFileNeverWriteIntoEachOthersTempFile) {
  for (const Stage at : {Stage::TempCreated, Stage::TempWritten, Stage::TempSynced, Stage::BeforeRename}) {
    SCOPED_TRACE(static_cast<int>(at));
    fs::remove(path);
    auto first = open();
    auto second = open();
    bool interleaved = false;
    first->setWriteHook([&](Stage s) {
      if (s == at && !interleaved) {
        interleaved = true;
        second->set("Teaching", 7);
        EXPECT_EQ(readText(path), "{\"Teaching\":7}\n");
      }
      return true;
    });
    first->set("Level", 3);
    EXPECT_TRUE(interleaved);
    // The later rename wins, whole.
    EXPECT_EQ(readText(path), "{\"Level\":3}\n");
    EXPECT_TRUE(tempFiles().empty());
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(StoreTest, DamagedFileIsReportedOnceReadAsEmptyAndKeptAsideOnNextWrite) {
  struct Case {
    const char* name;
    std::string text;
    std::string hint;  // what the error must say about the place or the fault
  };
  const Case cases[] = {
      {"malformed", "{\"Level\" 3}", "parse error"},
      {"truncated", "{\"Level\":3,\"Teach", "parse error"},
      {"empty file", "", "parse error"},
      {"string value", "{\"Level\":\"3\",\"Teaching\":0}", "/Level"},
      {"float value", "{\"Teaching\":0,\"Level\":3.5}", "/Level"},
      {"bool value", "{\"Level\":true}", "/Level"},
      {"just above 32 bits", "{\"Level\":2147483648}", "/Level"},
      {"just below 32 bits", "{\"Level\":-2147483649}", "/Level"},
      {"huge number", "{\"Level\":123456789012345678901234567890}", "/Level"},
      {"array", "[1,2,3]", "object"},
      {"number", "3", "object"},
      {"string", "\"Level\"", "object"},
      {"null", "null", "object"},
      {"past a double", "{\"Level\":1e400}", "overflow"},
      {"past a double, negative", "{\"Teaching\":0,\"Level\":-1e400}", "overflow"},
      {"below a double's smallest", "{\"Level\":1e-400}", "/Level"},
      {"exponent", "{\"Level\":1e3}", "/Level"},
      {"past 64 bits", "{\"Level\":18446744073709551616}", "/Level"},
      {"largest 64 bits", "{\"Level\":18446744073709551615}", "/Level"},
      {"NaN", "{\"Level\":NaN}", "parse error"},
      {"Infinity", "{\"Level\":-Infinity}", "parse error"},
      {"nested object", "{\"Level\":{\"n\":1}}", "/Level"},
      {"truncated after the key", "{\"Level\"", "parse error"},
      {"trailing text", "{\"Level\":1} x", "parse error"},
      {"binary bytes", std::string("\x00\xff\x7f\x01{\"Level\":1}", 15), "parse error"},
      {"invalid UTF-8 in a key", "{\"\xff\xfe\":1}", "parse error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    sink.lines.clear();
    writeText(path, c.text);

    auto store = open();
    EXPECT_TRUE(store->all().empty());
    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    const std::string text = errs[0].value("text", "");
    EXPECT_NE(text.find(path.string()), std::string::npos) << text;
    EXPECT_NE(text.find(c.hint), std::string::npos) << text;

    store->set("Level", 5);
    EXPECT_EQ(readText(dir / "store.json.damaged"), c.text);
    EXPECT_EQ(open()->get("Level"), 5);
    EXPECT_EQ(errors().size(), 1u);  // the new file reads cleanly
  }
}

TEST_F(StoreTest, AnEarlierDamagedCopyIsNotOverwritten) {
  writeText(dir / "store.json.damaged", "first");
  writeText(path, "second");
  open()->set("Level", 1);
  EXPECT_EQ(readText(dir / "store.json.damaged"), "first");
  EXPECT_EQ(readText(dir / "store.json.damaged.2"), "second");
}

TEST_F(StoreTest, UnwritableFolderKeepsValuesInMemoryAndLogsOnce) {
  // A regular file where the folder should be: no one can write there, not even root.
  writeText(dir / "blocker", "");
  const fs::path blocked = dir / "blocker" / "store.json";
  auto store = open(blocked);
  store->set("Level", 2);
  store->set("Level", 3);
  store->set("Teaching", 1);
  EXPECT_EQ(store->get("Level"), 3);
  EXPECT_EQ(store->get("Teaching"), 1);
  const auto errs = errors();
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].value("text", "").find(blocked.string()), std::string::npos);
}

// Points the data-folder variables somewhere else for one test and puts them back after.
class DefaultPathTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, v] : saved) setVar(name, v);
    StoreTest::TearDown();
  }
  static void setVar(const std::string& name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name.c_str(), v->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DefaultPathTest, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"xdg set", "/data", "/home/p", "/data/sidebyside/store.json"},
      {"xdg unset", std::nullopt, "/home/p", "/home/p/.local/share/sidebyside/store.json"},
      {"xdg empty", "", "/home/p", "/home/p/.local/share/sidebyside/store.json"},
      {"xdg relative", "data", "/home/p", "/home/p/.local/share/sidebyside/store.json"},
      {"neither", std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setVar("XDG_DATA_HOME", c.xdg);
    setVar("HOME", c.home);
    EXPECT_EQ(defaultStorePath(), c.expected);
  }
}

TEST_F(DefaultPathTest, EmptyPathOpensTheDataFolderAndCreatesIt) {
  setVar("XDG_DATA_HOME", dir.string());
  openStore("", log)->set("Level", 4);
  EXPECT_EQ(readText(dir / "sidebyside" / "store.json"), "{\"Level\":4}\n");
  EXPECT_EQ(openStore("", log)->get("Level"), 4);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DefaultPathTest, NoDataFolderFallsBackToMemoryWithOneError) {
  setVar("XDG_DATA_HOME", std::nullopt);
  setVar("HOME", std::nullopt);
  auto store = openStore("", log);
  store->set("Level", 2);
  EXPECT_EQ(store->get("Level"), 2);
  EXPECT_EQ(errors().size(), 1u);
}

}  // namespace
}  // namespace sbs
