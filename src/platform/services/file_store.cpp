#include "platform/services/file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/services/services.h"
#include "platform/services/store_text.h"

namespace sbs {

namespace fs = std::filesystem;

namespace {

std::string systemError(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// The whole file in `out`; false with errno's value in `err` when it cannot be opened or read.
bool readFile(const std::string& path, std::string& out, int& err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      ::close(fd);
      return false;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileStore::FileStore(std::string path, Log& log) : path_(std::move(path)), log_(log) { load(); }

int FileStore::get(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void FileStore::load() {
  // A temp file is only complete once it has been renamed; one still here is a write that was cut
  // short, so its contents are never trusted.
  std::error_code ignored;
  fs::remove(tempPath(), ignored);

  std::string text;
  int err = 0;
  if (!readFile(path_, text, err)) {
    // First use. ENOTDIR: a path component is a file, so there is no store to read; the first write
    // reports that the folder cannot be used.
    if (err == ENOENT || err == ENOTDIR) return;
    damaged_ = true;
    log_.error(path_ + ": " + systemError("cannot read the store", err) + "; the store is read as empty");
    return;
  }

  auto fail = [&](const std::string& where, const std::string& what) {
    damaged_ = true;
    log_.error(path_ + ": " + (where.empty() ? "" : where + ": ") + what + "; the store is read as empty");
  };

  std::string where, what;
  if (!parseStoreText(text, values_, where, what)) fail(where, what);
}

void FileStore::set(const std::string& key, int value) {
  values_[key] = value;
  std::string error;
  bool crashed = false;
  if (save(error, crashed)) {
    failureReported_ = false;
    return;
  }
  if (crashed || failureReported_) return;
  failureReported_ = true;
  log_.error(path_ + ": cannot save the store (" + error + "); values are kept in memory for this run");
}

bool FileStore::save(std::string& error, bool& crashed) {
  const fs::path target(path_);
  const fs::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
  }

  const std::string temp = tempPath();
  const std::string text = formatStoreText(values_);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = systemError(("cannot create " + temp).c_str(), errno);
    return false;
  }
  auto crash = [&](int openFd) {
    if (openFd >= 0) ::close(openFd);
    crashed = true;
    return false;
  };
  auto giveUp = [&](int openFd, const char* what) {
    error = systemError(what, errno);
    if (openFd >= 0) ::close(openFd);
    ::unlink(temp.c_str());
    return false;
  };

  if (!stage(WriteStage::TempCreated)) return crash(fd);
  if (!writeAll(fd, text)) return giveUp(fd, "cannot write the temp file");
  if (!stage(WriteStage::TempWritten)) return crash(fd);
  if (::fsync(fd) != 0) return giveUp(fd, "cannot sync the temp file");
  if (::close(fd) != 0) return giveUp(-1, "cannot close the temp file");
  if (!stage(WriteStage::TempSynced)) return crash(-1);
  if (damaged_ && !keepDamagedAside(error)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!stage(WriteStage::BeforeRename)) return crash(-1);
  if (::rename(temp.c_str(), path_.c_str()) != 0) return giveUp(-1, "cannot replace the store file");
  if (!stage(WriteStage::Renamed)) return crash(-1);

  // The rename is only durable once the folder's entry is on disk too.
  const std::string dir = folder.empty() ? std::string(".") : folder.string();
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;  // EINVAL: the folder cannot be synced
    const int syncErr = errno;
    ::close(dirFd);
    if (!synced) {
      error = systemError("cannot sync the folder", syncErr);
      return false;
    }
  }
  return true;
}

// A file we could not read may still hold a player's progress that someone can recover by hand, so
// it is renamed to PATH.damaged (PATH.damaged.2, ... when that exists) rather than written over.
bool FileStore::keepDamagedAside(std::string& error) {
  std::error_code ec;
  std::string aside = path_ + ".damaged";
  for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) aside = path_ + ".damaged." + std::to_string(n);
  if (::rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
    error = systemError(("cannot move the damaged store aside to " + aside).c_str(), errno);
    return false;
  }
  damaged_ = false;
  return true;
}

std::string defaultStorePath() {
  // XDG says relative values are to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "sidebyside" / "store.json").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0')
    return (fs::path(home) / ".local" / "share" / "sidebyside" / "store.json").string();
  return {};
}

}  // namespace sbs
