#include "platform/services/file_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/capped_file.h"
#include "platform/services/services.h"
#include "platform/services/store_text.h"

namespace sbs {

namespace fs = std::filesystem;

namespace {

std::string systemError(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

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

// The writes this process has made, so each gets a temp name no earlier one had.
unsigned nextTempNumber() {
  static unsigned count = 0;
  return count++;
}

// `name` is a temp file of the store whose file name is `base`: `BASE.tmp.PID.N`, with `pid` set, or
// the fixed `BASE.tmp` that earlier builds wrote, with `pid` = -1.
bool tempFileOf(const std::string& base, const std::string& name, long& pid) {
  const std::string prefix = base + ".tmp";
  if (name.rfind(prefix, 0) != 0) return false;
  if (name.size() == prefix.size()) {
    pid = -1;
    return true;
  }
  // ".PID.N", both in decimal digits.
  const std::string rest = name.substr(prefix.size());
  const size_t dot = rest.find('.', 1);
  auto digits = [](const std::string& s, size_t most) {
    return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
  };
  // Process ids stay below 2^22 on Linux; nine digits fit a long everywhere.
  if (rest[0] != '.' || dot == std::string::npos || !digits(rest.substr(1, dot - 1), 9) ||
      !digits(rest.substr(dot + 1), 10))
    return false;
  pid = std::stol(rest.substr(1, dot - 1));
  return true;
}

// True when the writer that made a temp file cannot be writing it any more.
bool writerIsGone(long pid) {
  if (pid < 0) return true;  // the fixed name of earlier builds: a leftover of a write cut short
#ifdef __EMSCRIPTEN__
  // Under node every process has the same id, so the name cannot tell whose a temp file is; it is
  // left alone rather than pulled from under another running copy.
  return false;
#else
  if (pid == static_cast<long>(::getpid())) return true;  // our writes finish before set returns
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// The file a write replaces: the store's path with its links followed. A store that is a link
// stays one, and its target gets the new contents (replacing the link would leave the target stale).
// A loop stops at the hop limit; the rename then fails and says so.
std::string followLinks(const std::string& path) {
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) break;
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return p.string();
}

std::string tempPathOf(const std::string& target, long pid, unsigned n) {
  return target + ".tmp." + std::to_string(pid) + "." + std::to_string(n);
}

// A fresh temp file beside `target`, created exclusively; -1 with `temp` empty when none can be made.
int createTempBeside(const std::string& target, std::string& temp, int& err) {
  // Exclusive creation: a name some other writer holds (another game on this store, a leftover of a
  // process whose id came round again) is skipped, never truncated under it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = tempPathOf(target, static_cast<long>(::getpid()), nextTempNumber());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      temp = name;
      return fd;
    }
    err = errno;
    if (err != EEXIST) break;
  }
  temp.clear();
  return -1;
}

}  // namespace

FileStore::FileStore(std::string path, Log& log)
    : path_(std::move(path)), target_(followLinks(path_)), log_(log) {
  load();
}

int FileStore::get(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

std::string FileStore::tempPath(long pid, unsigned n) const {
  return target_ + ".tmp." + std::to_string(pid) + "." + std::to_string(n);
}

bool FileStore::isTempFile(const std::string& storePath, const std::string& fileName) {
  long pid = 0;
  return tempFileOf(fs::path(storePath).filename().string(), fileName, pid);
}

void FileStore::removeLeftoverTempFiles() const {
  const fs::path target(target_);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string base = target.filename().string();
  std::error_code ec;
  std::vector<fs::path> leftovers;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    long pid = 0;
    if (tempFileOf(base, it->path().filename().string(), pid) && writerIsGone(pid))
      leftovers.push_back(it->path());
  }
  for (const auto& p : leftovers) fs::remove(p, ec);
}

int FileStore::createTempFile(std::string& temp, int& err) const {
  return createTempBeside(target_, temp, err);
}

void FileStore::load() {
  // A temp file is only complete once it has been renamed; one still here whose writer is gone is a
  // write that was cut short, so its contents are never trusted.
  removeLeftoverTempFiles();

  const CappedRead read = readCappedFile(path_, kMaxStoreBytes);
  switch (read.outcome) {
    case CappedRead::Outcome::Missing:
      // First use. ENOTDIR: a path component is a file, so there is no store to read; the first
      // write reports that the folder cannot be used.
      return;
    case CappedRead::Outcome::NotRegular:
    case CappedRead::Outcome::Failed:
      // Whatever is there (a FIFO, a device, a file we may not read) may matter to someone, and
      // we do not know what it holds: it is never replaced.
      unusable_ = true;
      log_.error(path_ + ": the store " + describeCappedRead(read, kMaxStoreBytes) +
                 "; progress is kept in memory for this run and the file is left alone");
      return;
    case CappedRead::Outcome::TooLarge:
      // No store we write comes near the cap: this is some other file, kept aside like a damaged one.
      damaged_ = true;
      log_.error(path_ + ": the store " + describeCappedRead(read, kMaxStoreBytes) +
                 "; the store is read as empty");
      return;
    case CappedRead::Outcome::Read: break;
  }

  std::string where, what;
  if (!parseStoreText(read.text, values_, where, what)) {
    damaged_ = true;
    log_.error(path_ + ": " + (where.empty() ? "" : where + ": ") + what + "; the store is read as empty");
  }
}

void FileStore::set(const std::string& key, int value) {
  values_[key] = value;
  if (unusable_) return;  // said once when the store was opened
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
  // Links are followed afresh: someone may have pointed the store elsewhere since the last write.
  target_ = followLinks(path_);
  return writeOver(
      target_, formatStoreText(values_), error, crashed, [this](WriteStage s) { return stage(s); },
      [this](std::string& why) { return !damaged_ || keepDamagedAside(why); });
}

bool writeOver(const std::string& target_, const std::string& text, std::string& error, bool& crashed,
               const std::function<bool(FileStore::WriteStage)>& stage,
               const std::function<bool(std::string& error)>& beforeRename) {
  using WriteStage = FileStore::WriteStage;
  const fs::path target(target_);
  const fs::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
  }

  std::string temp;
  int createErr = 0;
  const int fd = createTempBeside(target_, temp, createErr);
  if (fd < 0) {
    error = systemError(("cannot create a temp file beside " + target_).c_str(), createErr);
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
  if (!beforeRename(error)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!stage(WriteStage::BeforeRename)) return crash(-1);
  if (::rename(temp.c_str(), target_.c_str()) != 0) return giveUp(-1, "cannot replace the file");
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

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  bool crashed = false;
  return writeOver(
      followLinks(path), text, error, crashed, [](FileStore::WriteStage) { return true; },
      [](std::string&) { return true; });
}

// A file we could not read may still hold a player's progress that someone can recover by hand, so
// it is renamed to PATH.damaged (PATH.damaged.2, ... when that exists) rather than written over.
bool FileStore::keepDamagedAside(std::string& error) {
  std::error_code ec;
  std::string aside = target_ + ".damaged";
  for (int n = 2; fs::exists(aside, ec) && n < 1000; ++n) aside = target_ + ".damaged." + std::to_string(n);
  if (::rename(target_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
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
