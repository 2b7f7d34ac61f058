/*
 * Backs the fuzz targets with a lookup table, scratch files on disk and a check that ends the
 * process. Both scratch folders sit inside one process folder, and function-local statics build
 * each piece when first asked for, so targets may call in any order. What writeFile puts there is
 * then read back from disk by the code under test.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"

namespace sbs::fuzz {

namespace fs = std::filesystem;

namespace {

// One folder per process under $TMPDIR, made on first use and removed at a normal exit; a
// process that crashed leaves it for the crash to be looked at.
const fs::path& processFolder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp overwrites the six X's in
    // place, so pattern then holds the real path.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sbs-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("sbs fuzz: cannot make a temp folder");
      std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(processFolder(), ec);
    });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

const std::vector<NamedTarget>& targets() {
  // The replay test matches fixture folder names against these strings, so renaming one orphans
  // its kept inputs.
  static const std::vector<NamedTarget> all{{"scene", sceneTarget},           {"prefab", prefabTarget},
                                            {"controller", controllerTarget}, {"mesh", meshTarget},
                                            {"materials", materialsTarget},   {"store", storeTarget},
                                            {"script", scriptTarget},         {"launch", launchTarget},
                                            {"sound", soundTarget},           {"replay", replayTarget}};
  return all;
}

void registerTypes() {
  static const bool done = [] {
    registerEngineTypes();
    registerGameTypes();
    return true;
  }();
  (void)done;
}

const std::string& scratchAssets() {
  static const std::string dir = [] {
    const fs::path to = processFolder() / "assets";
    // Copied once and not restored between inputs: a file one input writes is still there for the
    // next.
    fs::copy(assetsDirOf(""), to, fs::copy_options::recursive);
    return to.string();
  }();
  return dir;
}

const std::string& scratchFolder() {
  static const std::string dir = [] {
    const fs::path to = processFolder() / "files";
    fs::create_directories(to);
    return to.string();
  }();
  std::error_code ec;
  // Runs on every call, so calling again wipes what was written since the last one.
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  return dir;
}

WorldSettings scratchWorldSettings(const std::string& assetsDir) {
  WorldSettings settings;
  settings.assetsDir = assetsDir;
  settings.persistentStore = false;
  settings.seed = 1;
  return settings;
}

void writeFile(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("sbs fuzz: cannot write " + path);
}

std::vector<std::string_view> splitParts(std::string_view input) {
  constexpr std::string_view kSeparator = "\n%%\n";
  std::vector<std::string_view> parts;
  // "a\n%%\nb" gives "a" and "b"; a trailing separator gives an empty last part. The parts are
  // views, so the input's bytes must outlive them.
  for (size_t at = input.find(kSeparator); at != std::string_view::npos; at = input.find(kSeparator)) {
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(input);
  return parts;
}

// Aborting, unlike throwing, cannot be swallowed by a catch, and unlike assert it survives NDEBUG.
void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "sbs fuzz: broken promise: %s\n", what);
  std::abort();
}

}  // namespace sbs::fuzz
