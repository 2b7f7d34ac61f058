// Reading JSON files for the asset loaders, with the small helpers every file checker needs: a
// parse failure becomes one problem at "line L, column C", member names become JSON pointer
// tokens, and values are named by their JSON type in messages ("got a string").
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/assets/problem.h"
#include "platform/scene/type_info.h"

namespace sbs {

// Far above any file of ours (the largest level is about 110 KB): a bound on what one file may make
// the game read, so a path to /dev/zero or a huge file is refused, never read whole.
inline constexpr size_t kMaxJsonFileBytes = 4u << 20;

// The document in the file at `path`. Only a regular file of at most kMaxJsonFileBytes is read (a
// FIFO or device is refused without waiting on it). On failure (unreadable, malformed JSON) appends one
// problem naming the file (and the line and column of the fault) and returns nothing.
std::optional<Json> readJsonFile(const std::string& path, Problems& problems);
// The same, shared by the whole program: a file parsed before is handed out again while its text
// is the one it was parsed from, so a world built again for the same level parses nothing twice,
// and a file a designer saved in between is parsed afresh. The file is still read each time (a
// small cost next to parsing). Failures are not kept: they are reported exactly as readJsonFile
// reports them, each time.
std::shared_ptr<const Json> readJsonFileShared(const std::string& path, Problems& problems);
// Forgets every document readJsonFileShared keeps.
void clearSharedJsonFiles();
// The same for text already in memory; `file` names it in the problem.
std::optional<Json> parseJsonText(const std::string& text, const std::string& file, Problems& problems);

// `key` escaped as one JSON pointer token ("a/b" -> "a~1b").
std::string pointerToken(const std::string& key);

}  // namespace sbs
