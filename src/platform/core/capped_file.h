// Reading a small file that someone else may have put in place: a player's store, a designer's
// level. The path may name anything (a FIFO, /dev/zero, a folder, a link to one), so the file is
// opened without blocking, only a regular file is read, and never more than a cap, so no path can
// hang the game or fill its memory.
#pragma once

#include <cstddef>
#include <string>

namespace sbs {

struct CappedRead {
  enum class Outcome {
    Read,        // `text` holds the whole file
    Missing,     // no file there (ENOENT, or ENOTDIR: a path component is a file)
    NotRegular,  // a FIFO, device, socket or folder: nothing was read from it
    TooLarge,    // a regular file longer than the cap: `text` holds nothing
    Failed,      // the system refused the open or a read: `err` says why
  };
  Outcome outcome = Outcome::Failed;
  std::string text;
  int err = 0;            // errno for Missing and Failed
  const char* kind = "";  // for NotRegular: "a FIFO", "a device", "a folder", ...
};

// Reads the file at `path` (following links) if it is a regular file of at most `cap` bytes.
CappedRead readCappedFile(const std::string& path, size_t cap);

// One line for the outcomes other than Read: "is a FIFO, not a regular file", "is larger than
// 64 KiB", "cannot be read: Permission denied".
std::string describeCappedRead(const CappedRead& r, size_t cap);

// "64 KiB", "4 MiB": a cap as people read it.
std::string byteSizeText(size_t bytes);

}  // namespace sbs
