#include "platform/services/key_value_store.h"

#include "platform/services/services.h"

namespace sbs {

int MemoryStore::get(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

// Placeholder until the file store lands: kept in memory.
std::unique_ptr<KeyValueStore> openStore(const std::string& /*path*/, Log& /*log*/) {
  return std::make_unique<MemoryStore>();
}

}  // namespace sbs
