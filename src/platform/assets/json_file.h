// Reading JSON files for the asset loaders, with the small helpers every file checker needs: a
// parse failure becomes one problem at "line L, column C", member names become JSON pointer
// tokens, and values are named by their JSON type in messages ("got a string").
#pragma once

#include <optional>
#include <string>

#include "platform/assets/problem.h"
#include "platform/scene/type_info.h"

namespace sbs {

// The document in the file at `path`. On failure (unreadable, malformed JSON) appends one problem
// naming the file (and the line and column of the fault) and returns nothing.
std::optional<Json> readJsonFile(const std::string& path, Problems& problems);
// The same for text already in memory; `file` names it in the problem.
std::optional<Json> parseJsonText(const std::string& text, const std::string& file, Problems& problems);

// `key` escaped as one JSON pointer token ("a/b" -> "a~1b").
std::string pointerToken(const std::string& key);

}  // namespace sbs
