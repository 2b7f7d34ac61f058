// Where a program finds its assets folder at run time. Nothing about the machine that built the
// program is compiled in, so an installed game runs from any prefix and keeps running after the
// prefix is moved:
//
//   1. --assets DIR, when given;
//   2. else the SIDEBYSIDE_ASSETS environment variable, when set;
//   3. else <executable's folder>/../share/sidebyside/assets (an installed game);
//   4. else the folder named by a build tree's marker file, sidebyside-assets.path, in the
//      executable's folder or one of its two parents (a developer's build; the marker holds a
//      path relative to its own folder, so moving the tree with the build inside it still works).
//
// An explicit choice (1 or 2) that is no assets folder is an error, not a reason to look
// elsewhere: a typo must not quietly play another copy of the game.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sbs {

inline constexpr const char* kAssetsEnvVariable = "SIDEBYSIDE_ASSETS";
inline constexpr const char* kAssetsMarkerFile = "sidebyside-assets.path";

struct AssetsLookup {
  std::string dir;                  // empty: none found
  std::vector<std::string> looked;  // each place tried, in order, with why it was passed over
};

// The search above. `option` and `fromEnv` empty mean not given; an empty `executable` skips
// the places found from it.
AssetsLookup findAssetsDir(const std::string& option, const std::string& fromEnv,
                           const std::filesystem::path& executable);

// Whether `dir` holds the game's assets (its levels and prefabs folders).
bool isAssetsDir(const std::filesystem::path& dir);

// This process's executable, symbolic links resolved; empty where the system cannot say (the
// WebAssembly builds, whose folders are set by the program itself).
std::filesystem::path currentExecutable();

// The search with this process's environment and executable.
AssetsLookup findAssetsDirForThisProgram(const std::string& option);

// Settles the program's assets folder before anything reads one: the search above, except that a
// folder the program has set itself (the browser bundle's) stands unless --assets or the
// environment variable overrides it. False with `error` saying where it looked.
bool settleAssetsDir(const std::string& option, std::string& error);

// "no assets folder found; looked in:" and one line per place, for a person to act on.
std::string describeMissingAssets(const AssetsLookup& lookup);

}  // namespace sbs
