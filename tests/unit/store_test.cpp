// The durable key-value store: first use, read back, every set on disk before it returns, crashes
// at each write stage, damaged files, leftover temp files, an unwritable folder, paths that are not
// a regular file (FIFO, device, folder), an unreadable file, links, and the default location.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"

namespace sbs {
namespace {

namespace fs = std::filesystem;
using Stage = FileStore::WriteStage;

// Binary mode keeps the bytes as they are for exact comparison. A missing file reads as an empty
// string, so a caller that must tell missing from empty has to check that it exists.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file and creates it if needed, but not its folder, which must already exist.
void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh folder per test and a log that collects what the store reports.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sbs-store-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so the buffer must be writable and dir
    // can only be taken from it afterwards.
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
  // Declared after sink because members are built in declaration order and the log is built from
  // the sink.
  Log log{sink};
};

TEST_F(StoreTest, FirstUseIsEmptyAndSetValuesReadBackSortedAfterReopen) {
  const fs::path nested = dir / "a" / "b" / "store.json";  // folders do not exist yet
  {
    auto store = open(nested);
    EXPECT_TRUE(store->all().empty());
    EXPECT_FALSE(store->has("Level"));
    EXPECT_EQ(store->get("Level", 7), 7);
    // Set in reverse alphabetical order, so the sorted file text below cannot come from insertion
    // order.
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
  // Includes both ends of the int range. Halving truncates toward zero, so -1 gives 0 for Coins,
  // and no value overflows.
  const int values[] = {1, -1, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 42};
  for (int v : values) {
    store->set("Level", v);
    store->set("Coins", v / 2);
    // A second reader while the first store is still open sees every value already.
    auto other = open();
    // The fallback 999 is neither one of the values nor one of their halves, so a key missing from
    // the file cannot pass as a match.
    EXPECT_EQ(other->get("Level", 999), v);
    EXPECT_EQ(other->get("Coins", 999), v / 2);
  }
  EXPECT_TRUE(errors().empty());
}

// These names also become the suffixes of the parameterized tests, where the test library accepts
// only letters, digits and underscores and needs each one to be unique.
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

// The test library finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as CrashCase.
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
  // Cut off after a key, so it does not parse and the store has to treat the file as damaged.
  const std::string damaged = "{\"Level\": 4, \"Coins\": ";
  writeText(path, damaged);
  {
    auto store = open();
    store->setWriteHook([](Stage s) { return s != GetParam().stage; });
    store->set("Level", 2);
  }
  const bool inPlace = readText(path) == damaged;
  // The existence check comes first because readText gives an empty string for a missing file.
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
      {"binary bytes", std::string("\x00\xff\x7f\x01{\"Level\":1}", 15), "NUL character at byte 0"},
      {"a NUL after a good store", std::string("{\"Level\":3}\0{\"Level\":4}", 23),
       "NUL character at byte 11"},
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

// The plain name is already taken, so the second copy moves on to the suffix .2 and both texts
// survive.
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
  // Three failed writes give one error, so a game that saves often does not flood the log.
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].value("text", "").find(blocked.string()), std::string::npos);
}

// Nothing in the folder but what `keep` names (the store's own leftovers would show up here).
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Paths that name something other than a regular file: opening returns at once (a FIFO does not
// wait for a writer, /dev/zero is not read), the store says what is there, play goes on in memory,
// and nothing there is replaced or moved.
TEST_F(StoreTest, NonRegularPathIsAnUnusableStoreLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string hint;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "a FIFO"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "a device"},
      {"link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }, "a device"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder"},
      {"link to a FIFO",
       [](const fs::path& p) {
         ASSERT_EQ(::mkfifo((p.parent_path() / "pipe").c_str(), 0644), 0);
         fs::create_symlink("pipe", p);
       },
       "a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    sink.lines.clear();
    c.make(path);
    const auto before = namesIn(dir);
    const bool wasLink = fs::is_symlink(fs::symlink_status(path));

    auto store = open();
    EXPECT_FALSE(store->usable());
    EXPECT_TRUE(store->all().empty());
    store->set("Level", 5);
    store->set("Teaching", 0);
    EXPECT_EQ(store->get("Level"), 5);  // play goes on in memory

    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);  // said once, at the open, not at every set
    const std::string text = errs[0].value("text", "");
    EXPECT_NE(text.find(path.string()), std::string::npos) << text;
    EXPECT_NE(text.find(c.hint), std::string::npos) << text;
    EXPECT_NE(text.find("left alone"), std::string::npos) << text;
    EXPECT_EQ(namesIn(dir), before);  // no temp file, no damaged copy, nothing replaced
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), wasLink);
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(path)));
  }
}

// A store past the cap is no store we wrote: read as empty without reading it whole, and kept aside
// byte for byte before the first write, as any damaged file. One at the cap still reads.
TEST_F(StoreTest, StoreFileIsReadUpToItsCap) {
  const std::string json = "{\"Level\":3}";
  const std::string atCap = json + std::string(FileStore::kMaxStoreBytes - json.size(), ' ');
  writeText(path, atCap);
  EXPECT_EQ(open()->get("Level"), 3);
  EXPECT_TRUE(errors().empty());

  const std::string pastCap = atCap + " ";
  writeText(path, pastCap);
  auto store = open();
  EXPECT_TRUE(store->all().empty());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].value("text", "").find("larger than 64 KiB"), std::string::npos);
  store->set("Level", 4);
  EXPECT_EQ(readText(dir / "store.json.damaged"), pastCap);
  EXPECT_EQ(open()->get("Level"), 4);
}

// Runs `check` where file permissions hold: as it is for a player, in a child that gives up root
// when the tests run as root (root reads any file). `check` returns what went wrong, empty if all
// held.
std::string asPlayer(const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    std::string result = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : "cannot give up root";
    if (result.empty()) result = "ok";
    (void)!::write(fds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result == "ok" ? "" : result.empty() ? "the child said nothing" : result;
}

// A store the player may not read (permission denied) may hold progress: it is reported and left
// alone, never read as empty and replaced.
TEST_F(StoreTest, UnreadableStoreIsReportedAndLeftAlone) {
  writeText(path, "{\"Level\":4}");
  ::chmod(path.c_str(), 0);
  ::chmod(dir.c_str(), 0777);  // the folder itself stays writable: only the file is closed
  const std::string problem = asPlayer([&]() -> std::string {
    CollectingSink childSink;
    Log childLog(childSink);
    FileStore store(path.string(), childLog);
    store.set("Level", 1);
    if (store.usable()) return "the store was taken as usable";
    if (store.get("Level") != 1) return "the value set is not kept in memory";
    const auto errs = childSink.of("error");
    if (errs.size() != 1) return std::to_string(errs.size()) + " errors";
    if (errs[0].value("text", "").find("Permission denied") == std::string::npos) return errs[0].dump();
    return {};
  });
  EXPECT_EQ(problem, "");
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(readText(path), "{\"Level\":4}");
  EXPECT_EQ(namesIn(dir), std::vector<std::string>{"store.json"});
}

// A store that is a link stays a link: each write lands in the file it points at, atomically there
// (temp file beside the target), so the target is never stale.
TEST_F(StoreTest, LinkedStoreIsWrittenThroughToItsTarget) {
  struct Case {
    const char* name;
    std::optional<std::string> target;  // the target's text; none: the link dangles
    bool twoHops;
  };
  const Case cases[] = {
      {"link to a store", "{\"Level\":2}", false},
      {"link to a link to a store", "{\"Level\":2}", true},
      {"dangling link", std::nullopt, false},
      {"link to a damaged store", "{\"Level\":", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "real");
    sink.lines.clear();
    const fs::path target = dir / "real" / "progress.json";
    if (c.target) writeText(target, *c.target);
    if (c.twoHops) {
      fs::create_symlink("real/progress.json", dir / "middle");
      fs::create_symlink("middle", path);
    } else {
      fs::create_symlink("real/progress.json", path);
    }
    const bool damaged = c.target && c.target->back() == ':';

    auto store = open();
    EXPECT_TRUE(store->usable());
    EXPECT_EQ(store->get("Level"), c.target && !damaged ? 2 : 0);
    store->set("Level", 3);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
    EXPECT_EQ(readText(target), "{\"Level\":3}\n");
    EXPECT_EQ(open()->get("Level"), 3);
    std::vector<std::string> expected{"progress.json"};
    if (damaged) expected.push_back("progress.json.damaged");
    EXPECT_EQ(namesIn(dir / "real"), expected);
    if (damaged) {
      EXPECT_EQ(readText(dir / "real" / "progress.json.damaged"), *c.target);
    }
    EXPECT_EQ(errors().size(), damaged ? 1u : 0u);
  }
}

// Points the data-folder variables somewhere else for one test and puts them back after.
class DefaultPathTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // The text is copied because a later setenv or unsetenv may invalidate the pointer from
      // getenv. A variable that was not set is saved as no value, which keeps it apart from one
      // set to empty.
      saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  void TearDown() override {
    for (const auto& [name, v] : saved) setVar(name, v);
    StoreTest::TearDown();
  }
  // No value unsets the variable, while an empty string sets it to empty. The path cases need
  // both.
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
  // An empty or relative XDG_DATA_HOME counts as unset and HOME is used instead. With neither
  // variable there is no location, and the result is an empty path.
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
  // The sidebyside folder does not exist yet, so this first write has to create it.
  openStore("", log)->set("Level", 4);
  EXPECT_EQ(readText(dir / "sidebyside" / "store.json"), "{\"Level\":4}\n");
  EXPECT_EQ(openStore("", log)->get("Level"), 4);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DefaultPathTest, AFifoAtTheDataFolderPathIsReportedAndPlayGoesOn) {
  setVar("XDG_DATA_HOME", dir.string());
  fs::create_directories(dir / "sidebyside");
  const fs::path fifo = dir / "sidebyside" / "store.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  auto store = openStore("", log);
  store->set("Level", 2);
  EXPECT_EQ(store->get("Level"), 2);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].value("text", "").find("a FIFO"), std::string::npos);
  EXPECT_EQ(namesIn(dir / "sidebyside"), std::vector<std::string>{"store.json"});
  EXPECT_FALSE(fs::is_regular_file(fifo));
}

TEST_F(DefaultPathTest, NoDataFolderFallsBackToMemoryWithOneError) {
  setVar("XDG_DATA_HOME", std::nullopt);
  setVar("HOME", std::nullopt);
  auto store = openStore("", log);
  store->set("Level", 2);
  EXPECT_EQ(store->get("Level"), 2);
  // The single error covers opening and the set together, and the value stays readable from
  // memory.
  EXPECT_EQ(errors().size(), 1u);
}

}  // namespace
}  // namespace sbs
