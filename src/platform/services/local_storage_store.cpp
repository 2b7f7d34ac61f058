#include "platform/services/local_storage_store.h"

#include "platform/services/services.h"
#include "platform/services/store_text.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

// EM_ASM's JavaScript names its arguments $0, $1; the preprocessor turns it into a string, so
// write == there (=== would come out as "== =").
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
#endif

namespace sbs {

#ifdef __EMSCRIPTEN__

namespace {

// The item's text, or false when there is none (or the page may not use localStorage).
bool readItem(const std::string& key, std::string& text) {
  char* p = reinterpret_cast<char*>(EM_ASM_INT(
      {
        var v = null;
        try {
          v = localStorage.getItem(UTF8ToString($0));
        } catch (e) {
        }
        if (v == null) return 0;
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
      },
      key.c_str()));
  if (!p) return false;
  text = p;
  std::free(p);
  return true;
}

bool writeItem(const std::string& key, const std::string& text) {
  return EM_ASM_INT(
             {
               try {
                 localStorage.setItem(UTF8ToString($0), UTF8ToString($1));
                 return 1;
               } catch (e) {
                 return 0;
               }
             },
             key.c_str(), text.c_str()) != 0;
}

}  // namespace

bool runningInBrowser() {
  return EM_ASM_INT({ return (typeof window == 'object' && typeof localStorage == 'object') ? 1 : 0; }) != 0;
}

LocalStorageStore::LocalStorageStore(std::string key, Log& log) : item_(std::move(key)), log_(log) {
  std::string text;
  if (!readItem(item_, text)) return;
  std::string where, what;
  if (!parseStoreText(text, values_, where, what)) {
    damaged_ = true;
    log_.error("localStorage \"" + item_ + "\": " + (where.empty() ? "" : where + ": ") + what +
               "; the store is read as empty");
  }
}

int LocalStorageStore::get(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void LocalStorageStore::set(const std::string& key, int value) {
  values_[key] = value;
  bool ok = true;
  if (damaged_) {
    // Kept for whoever wants to recover it by hand, as the file store keeps its damaged file.
    std::string old;
    ok = !readItem(item_, old) || writeItem(item_ + ".damaged", old);
    if (ok) damaged_ = false;
  }
  ok = ok && writeItem(item_, formatStoreText(values_));
  if (ok) {
    failureReported_ = false;
    return;
  }
  if (failureReported_) return;
  failureReported_ = true;
  log_.error("localStorage \"" + item_ +
             "\": the browser refused the write; values are kept in memory for this run");
}

#else

bool runningInBrowser() { return false; }

#endif

}  // namespace sbs
