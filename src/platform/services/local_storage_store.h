// The key-value store of the browser build, kept in the page's localStorage under one item whose
// value is the same JSON text as the desktop store file (so a person can read it in the browser's
// developer tools). Each set writes the whole item before it returns; localStorage writes are
// synchronous and survive a reload or a closed tab. A damaged item (NUL characters and all, or one
// longer than kMaxStoreTextBytes) is reported and read as empty. The first write over it puts the
// progress in place first, then keeps the damaged value under ITEM.damaged as best it can (cut to
// kMaxStoreTextBytes characters; if even that does not fit, it is logged and dropped), so a full
// storage never costs the player's level. If the browser refuses the write (storage full, private
// mode) the values still change in memory, the failure is logged once and the page is told
// (Module.sbsOnStore(false, text); Module.sbsOnStore(true, "") once a write succeeds again).
//
// Only in the WebAssembly build (emscripten); under node the store is a FileStore, since node has
// no localStorage.
#pragma once

#include <map>
#include <string>

#include "platform/services/key_value_store.h"

namespace sbs {

class Log;

class LocalStorageStore : public KeyValueStore {
 public:
  // Reads the item `key` now; an absent item is an empty store.
  LocalStorageStore(std::string key, Log& log);

  bool has(const std::string& key) const override { return values_.count(key) != 0; }
  int get(const std::string& key, int fallback = 0) const override;
  void set(const std::string& key, int value) override;
  const std::map<std::string, int>& all() const override { return values_; }

  const std::string& item() const { return item_; }

 private:
  std::string item_;
  Log& log_;
  std::map<std::string, int> values_;
  bool damaged_ = false;
  bool failureReported_ = false;
};

// True when this WebAssembly module runs in a browser (false under node and in native builds).
bool runningInBrowser();

}  // namespace sbs
