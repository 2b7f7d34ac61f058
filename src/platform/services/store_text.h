// The text form of the key-value store, shared by the file store (desktop, node) and the
// localStorage store (browser): one JSON object of 32-bit integers, keys sorted.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace sbs {

// A store holds a few dozen bytes; text past this is no store of ours, whatever it holds.
inline constexpr size_t kMaxStoreTextBytes = size_t{64} * 1024;

std::string formatStoreText(const std::map<std::string, int>& values);

// Reads `text` into `values`. On damaged text returns false with `where` (a JSON pointer, empty for
// the whole text) and `what` saying what is wrong; `values` is then left as it was.
bool parseStoreText(const std::string& text, std::map<std::string, int>& values, std::string& where,
                    std::string& what);

}  // namespace sbs
