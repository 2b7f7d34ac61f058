#include "platform/services/key_value_store.h"

#include "platform/services/file_store.h"
#include "platform/services/local_storage_store.h"
#include "platform/services/services.h"

namespace sbs {

int MemoryStore::get(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

std::unique_ptr<KeyValueStore> openStore(const std::string& path, Log& log) {
#ifdef __EMSCRIPTEN__
  // A page has no files that outlive it; its progress goes to localStorage, one item per path.
  if (runningInBrowser())
    return std::make_unique<LocalStorageStore>("sidebyside:" + (path.empty() ? "store" : path), log);
#endif
  const std::string where = path.empty() ? defaultStorePath() : path;
  if (where.empty()) {
    // Without a home folder there is nowhere to keep progress; the game still runs.
    log.error("no user data folder ($XDG_DATA_HOME and $HOME are unset); the store is kept in memory");
    return std::make_unique<MemoryStore>();
  }
  return std::make_unique<FileStore>(where, log);
}

}  // namespace sbs
