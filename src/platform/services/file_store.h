// The key-value store kept in one small JSON file, e.g. {"Level":3,"Teaching":0} (keys sorted, so a
// person can read and edit it).
//
// Each set rewrites the whole file before it returns: write a temp file of its own in the same
// folder (`PATH.tmp.PID.N`, created exclusively, so two games on one store never write into the same
// temp file), sync it, rename it over PATH, sync the folder. A rename within a folder is atomic, so a
// crash at any point leaves the old file or the new one, never a mix. A temp file is never read: a
// failed write removes its own, and opening the store removes those left by a writer that is gone
// (a crash, a kill). Whatever a damaged file holds, it is reported and read as empty; it is moved
// aside to `PATH.damaged` before the first write over it. If the folder cannot be written the values
// still change in memory and the failure is logged once, so the game goes on.
//
// PATH may name anything. Only a regular file of at most kMaxStoreBytes is read, opened without
// blocking (a FIFO would wait for a writer for ever, /dev/zero never ends); a larger one is damaged.
// A path that is not a regular file (FIFO, device, folder) or that cannot be read (permission
// denied) makes an unusable store: reported once, never written, and play goes on in memory. A
// store that is a symbolic link is written through to the file it points at, atomically there
// (temp file and rename in the target's folder), so the link stays a link.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/services/key_value_store.h"
#include "platform/services/store_text.h"

namespace sbs {

class Log;

class FileStore : public KeyValueStore {
 public:
  // A store holds a few dozen bytes; a file past this is no store of ours.
  static constexpr size_t kMaxStoreBytes = kMaxStoreTextBytes;

  // The points of a write where a crash can land, in order.
  enum class WriteStage {
    TempCreated,   // temp file exists, still empty
    TempWritten,   // every byte handed to the system, not yet synced
    TempSynced,    // temp file flushed and synced
    BeforeRename,  // a damaged old file has been moved aside; the rename comes next
    Renamed,       // the new file is in place; the folder is not yet synced
  };
  // Test seam: called at each stage; returning false stops the write there and leaves the files as
  // they are, as a crash would (no clean-up, no log line).
  using WriteHook = std::function<bool(WriteStage)>;

  // Reads `path` now; an absent file is an empty store.
  FileStore(std::string path, Log& log);

  bool has(const std::string& key) const override { return values_.count(key) != 0; }
  int get(const std::string& key, int fallback = 0) const override;
  void set(const std::string& key, int value) override;
  const std::map<std::string, int>& all() const override { return values_; }

  const std::string& path() const { return path_; }
  // False when the path named something the store may not read or replace (see above).
  bool usable() const { return !unusable_; }
  // The name of the temp file a write makes (`pid` the writer's process, `n` counting its writes),
  // beside the file the store's links lead to; and whether `fileName`, in the folder of the store at
  // `storePath`, is any writer's temp file.
  std::string tempPath(long pid, unsigned n) const;
  static bool isTempFile(const std::string& storePath, const std::string& fileName);
  void setWriteHook(WriteHook hook) { hook_ = std::move(hook); }

 private:
  void load();
  // Removes the temp files of writers that are no longer running (and this process's own: its writes
  // finish before set returns, so one still here was cut short by a failure or the test hook).
  void removeLeftoverTempFiles() const;
  // A fresh temp file, created exclusively; -1 with `temp` empty when none can be made.
  int createTempFile(std::string& temp, int& err) const;
  // Writes the whole store; false with `error` set when the system refused a step. `crashed` is set
  // when the hook stopped the write.
  bool save(std::string& error, bool& crashed);
  bool keepDamagedAside(std::string& error);
  bool stage(WriteStage s) const { return !hook_ || hook_(s); }

  std::string path_;
  std::string target_;  // path_ with its links followed: the file a write replaces
  Log& log_;
  std::map<std::string, int> values_;
  WriteHook hook_;
  bool damaged_ = false;          // the file on disk could not be read; keep it before overwriting
  bool unusable_ = false;         // not a regular file, or not ours to read: never written
  bool failureReported_ = false;  // one log line per run of failed writes
};

// Writes `text` over the file `path` leads to (its links followed) as the store writes itself: a
// temp file of its own beside it, synced, renamed over it, the folder synced, so a crash leaves
// the old file or the new one. False with `error` set when the system refused a step.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);
// The same with the store's test seam (`stage`, as FileStore::WriteHook) and a step just before
// the rename (false: give up, the temp file removed); `crashed` is set when `stage` stopped it.
bool writeOver(const std::string& target, const std::string& text, std::string& error, bool& crashed,
               const std::function<bool(FileStore::WriteStage)>& stage,
               const std::function<bool(std::string& error)>& beforeRename);

// Where the store lives when no path is given: $XDG_DATA_HOME/sidebyside/store.json, else
// $HOME/.local/share/sidebyside/store.json; empty when neither variable is usable.
std::string defaultStorePath();

}  // namespace sbs
