// The durable key-value store of integers.
//
// Every set reaches disk before it returns: the whole store is written to a temporary file in the
// same folder, flushed and synced, then renamed over the old file, so a crash at any point leaves
// either the old or the new contents. A damaged file is reported through the log and read as
// empty; nothing crashes.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace sbs {

class Log;

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual bool has(const std::string& key) const = 0;
  virtual int get(const std::string& key, int fallback = 0) const = 0;
  virtual void set(const std::string& key, int value) = 0;
  virtual const std::map<std::string, int>& all() const = 0;
};

// Kept in memory only (tests, and the fallback when no folder can be written).
class MemoryStore : public KeyValueStore {
 public:
  bool has(const std::string& key) const override { return values_.count(key) != 0; }
  int get(const std::string& key, int fallback = 0) const override;
  void set(const std::string& key, int value) override { values_[key] = value; }
  const std::map<std::string, int>& all() const override { return values_; }

 protected:
  std::map<std::string, int> values_;
};

// The store for `path`; an empty path means the user's data folder.
std::unique_ptr<KeyValueStore> openStore(const std::string& path, Log& log);

}  // namespace sbs
