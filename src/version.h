// The game's version, from the project's VERSION in CMakeLists.txt, and the commit the build was
// configured from ("unknown" outside a git checkout). Written at configure time into the build
// folder (cmake/Version.cmake), so a new commit shows after the next configure, never by itself.
#pragma once

namespace sbs {

extern const char* const kGameVersion;
extern const char* const kGameCommit;

}  // namespace sbs
