/*
 * Probes the disk for a folder that passes isAssetsDir and returns either its path or a line for
 * each place that failed, so an empty `dir` comes with its explanation. findAssetsDir takes
 * everything as arguments, while findAssetsDirForThisProgram feeds it the real environment and
 * executable. settleAssetsDir hands the result to setBuiltInAssetsDir, so it has to run before
 * anything asks for the default folder.
 */
#include "platform/assets/assets_location.h"

#include "platform/assets/resources.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace sbs {

namespace fs = std::filesystem;

namespace {

// A marker is one short line; anything longer is not ours.
constexpr size_t kMarkerMaxLength = 4096;
// Counts steps above the executable's own folder: for /w/build/bin/game the search tries
// /w/build/bin, /w/build and /w.
constexpr int kMarkerParentsSearched = 2;

// Where the marker at `marker` points, resolved against the marker's own folder; empty when it
// cannot be read.
fs::path markerTarget(const fs::path& marker) {
  std::ifstream in(marker, std::ios::binary);
  if (!in) return {};
  std::string line;
  std::getline(in, line);
  if (line.size() > kMarkerMaxLength) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) return {};
  // The join is textual: "../assets" in /w/build/sidebyside-assets.path gives /w/assets. An
  // absolute line replaces the marker's folder altogether.
  return (marker.parent_path() / line).lexically_normal();
}

// An explicit choice: taken when it is an assets folder, an error otherwise.
AssetsLookup chosen(const std::string& where, const std::string& dir) {
  AssetsLookup lookup;
  std::error_code ec;
  // A relative choice is resolved against the working folder now, so the stored path still holds
  // if that folder changes later.
  const fs::path path = fs::absolute(dir, ec).lexically_normal();
  const std::string shown = ec ? dir : path.string();
  if (isAssetsDir(path))
    lookup.dir = shown;
  else
    lookup.looked.push_back(
        shown + " (" + where + "; " +
        (fs::is_directory(path, ec) ? "no levels/ and Prefabs/ folders in it" : "no such folder") + ")");
  return lookup;
}

}  // namespace

bool isAssetsDir(const fs::path& dir) {
  // With an error code, a missing or unreadable folder counts as false instead of throwing.
  std::error_code ec;
  return fs::is_directory(dir / "levels", ec) && fs::is_directory(dir / "Prefabs", ec);
}

AssetsLookup findAssetsDir(const std::string& option, const std::string& fromEnv,
                           const fs::path& executable) {
  // Both explicit choices return at once, found or not, so no later place can stand in for a
  // mistyped one.
  if (!option.empty()) return chosen("--assets", option);
  if (!fromEnv.empty()) return chosen(std::string(kAssetsEnvVariable), fromEnv);
  AssetsLookup lookup;
  if (executable.empty()) {
    lookup.looked.emplace_back("(this system does not say where the program is)");
    return lookup;
  }
  const fs::path bin = executable.parent_path();
  // /opt/g/bin/game gives /opt/g/share/sidebyside/assets.
  const fs::path installed = (bin / ".." / "share" / "sidebyside" / "assets").lexically_normal();
  if (isAssetsDir(installed)) {
    lookup.dir = installed.string();
    return lookup;
  }
  lookup.looked.push_back(installed.string() + " (the installed game's folder)");
  fs::path folder = bin;
  std::error_code ec;
  for (int up = 0; up <= kMarkerParentsSearched && !folder.empty(); ++up, folder = folder.parent_path()) {
    const fs::path marker = folder / kAssetsMarkerFile;
    if (!fs::is_regular_file(marker, ec)) {
      lookup.looked.push_back(marker.string() + " (a build tree's marker: none)");
    } else if (const fs::path target = markerTarget(marker); !target.empty() && isAssetsDir(target)) {
      lookup.dir = target.string();
      return lookup;
    } else {
      lookup.looked.push_back(target.string() + " (named by " + marker.string() + "; no assets there)");
    }
    // The root is its own parent; without this stop it would be tried and listed again.
    if (folder == folder.parent_path()) break;
  }
  return lookup;
}

fs::path currentExecutable() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
#endif
}

namespace {
std::string assetsFromEnv() {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in this program sets the environment.
  const char* env = std::getenv(kAssetsEnvVariable);
  // getenv gives null for an unset variable, which a std::string cannot be built from; unset and
  // set-but-empty both mean not given.
  return env ? env : "";
}
}  // namespace

AssetsLookup findAssetsDirForThisProgram(const std::string& option) {
  return findAssetsDir(option, assetsFromEnv(), currentExecutable());
}

bool settleAssetsDir(const std::string& option, std::string& error) {
  if (option.empty() && assetsFromEnv().empty() && builtInAssetsDirChosen()) return true;
  const AssetsLookup lookup = findAssetsDirForThisProgram(option);
  if (lookup.dir.empty()) {
    error = describeMissingAssets(lookup);
    return false;
  }
  // Reached only with a folder that passed the check; a failed search leaves the earlier setting
  // as it was.
  setBuiltInAssetsDir(lookup.dir);
  return true;
}

std::string describeMissingAssets(const AssetsLookup& lookup) {
  std::string text = "no assets folder found; looked in:";
  for (const auto& place : lookup.looked) text += "\n  " + place;
  text += "\n(give one with --assets DIR or ";
  text += kAssetsEnvVariable;
  text += "=DIR)";
  return text;
}

}  // namespace sbs
