#include "platform/core/capped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sbs {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

}  // namespace

CappedRead readCappedFile(const std::string& path, size_t cap) {
  CappedRead r;
#ifdef __EMSCRIPTEN__
  // Under node, emscripten drops O_NONBLOCK and node's open of a FIFO waits for a writer: look
  // first. (A swap between the look and the open is a race only a hostile local user could win.)
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    r.kind = kindOf(before.st_mode);
    r.outcome = CappedRead::Outcome::NotRegular;
    return r;
  }
#endif
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever. O_NOCTTY: a
  // terminal named here must not become ours.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    r.err = errno;
    r.outcome =
        r.err == ENOENT || r.err == ENOTDIR ? CappedRead::Outcome::Missing : CappedRead::Outcome::Failed;
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.err = errno;
    ::close(fd);
    r.outcome = CappedRead::Outcome::Failed;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    r.kind = kindOf(st.st_mode);
    r.outcome = CappedRead::Outcome::NotRegular;
    return r;
  }
  if (static_cast<unsigned long long>(st.st_size) > cap) {
    ::close(fd);
    r.outcome = CappedRead::Outcome::TooLarge;
    return r;
  }
  // The size can change under us (a file still being written, /proc files that say 0): read until
  // the end, one byte past the cap at most.
  r.text.reserve(static_cast<size_t>(st.st_size));
  char buffer[4096];
  for (;;) {
    const size_t room = cap + 1 - r.text.size();
    const ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.err = errno;
      ::close(fd);
      r.text.clear();
      r.outcome = CappedRead::Outcome::Failed;
      return r;
    }
    r.text.append(buffer, static_cast<size_t>(n));
    if (r.text.size() > cap) {
      ::close(fd);
      r.text.clear();
      r.outcome = CappedRead::Outcome::TooLarge;
      return r;
    }
  }
  ::close(fd);
  r.outcome = CappedRead::Outcome::Read;
  return r;
}

std::string byteSizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string describeCappedRead(const CappedRead& r, size_t cap) {
  switch (r.outcome) {
    case CappedRead::Outcome::Read: return "was read";
    case CappedRead::Outcome::Missing: return std::string("does not exist: ") + std::strerror(r.err);
    case CappedRead::Outcome::NotRegular: return std::string("is ") + r.kind + ", not a regular file";
    case CappedRead::Outcome::TooLarge: return "is larger than " + byteSizeText(cap);
    case CappedRead::Outcome::Failed: return std::string("cannot be read: ") + std::strerror(r.err);
  }
  return {};
}

}  // namespace sbs
