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

// What a read found.
enum class Item { Absent, Read, TooLarge };

// The item's text, whole (a value may hold NUL characters, which a C string would cut), unless it is
// absent (or the page may not use localStorage) or longer than the store's cap.
Item readItem(const std::string& key, std::string& text) {
  int length = 0;
  char* p = reinterpret_cast<char*>(EM_ASM_INT(
      {
        var v = null;
        try {
          v = localStorage.getItem(UTF8ToString($0));
        } catch (e) {
        }
        if (v == null) return 0;
        var n = v.length > $2 ? -1 : lengthBytesUTF8(v);
        if (n < 0 || n > $2) {
          HEAP32[$1 >> 2] = -1;
          return 0;
        }
        var p = _malloc(n + 1);
        stringToUTF8(v, p, n + 1);
        HEAP32[$1 >> 2] = n;
        return p;
      },
      key.c_str(), &length, static_cast<int>(kMaxStoreTextBytes)));
  if (!p) return length < 0 ? Item::TooLarge : Item::Absent;
  text.assign(p, static_cast<size_t>(length));
  std::free(p);
  return Item::Read;
}

// Bits of what a write did.
constexpr int kWritten = 1;     // the item holds the new text
constexpr int kCopyFailed = 2;  // the damaged value could not be kept under ITEM.damaged

// Writes `text` under `key`. With `keepDamaged` the value there before is then copied to
// KEY.damaged, cut to the store's cap: progress comes first, and the copy is only a courtesy to
// whoever wants to look at it, so a full storage never costs the player's level. The old value stays
// in JavaScript, so NUL characters and all are kept.
int writeItem(const std::string& key, const std::string& text, bool keepDamaged) {
  return EM_ASM_INT(
      {
        var key = UTF8ToString($0);
        var old = null;
        try {
          if ($2) old = localStorage.getItem(key);
          localStorage.setItem(key, UTF8ToString($1));
        } catch (e) {
          return 0;
        }
        if (old == null) return 1;
        try {
          localStorage.setItem(key + '.damaged', old.length > $3 ? old.slice(0, $3) : old);
          return 1;
        } catch (e) {
          return 3;
        }
      },
      key.c_str(), text.c_str(), keepDamaged ? 1 : 0, static_cast<int>(kMaxStoreTextBytes));
}

// Tells the page whether progress is being saved, so it can show the player (Module.sbsOnStore).
void tellPage(bool saved, const std::string& text) {
  EM_ASM(
      {
        if (typeof Module.sbsOnStore == 'function') Module.sbsOnStore($0 != 0, UTF8ToString($1));
      },
      saved ? 1 : 0, text.c_str());
}

}  // namespace

bool runningInBrowser() {
  return EM_ASM_INT({ return (typeof window == 'object' && typeof localStorage == 'object') ? 1 : 0; }) != 0;
}

LocalStorageStore::LocalStorageStore(std::string key, Log& log) : item_(std::move(key)), log_(log) {
  std::string text;
  const Item found = readItem(item_, text);
  if (found == Item::Absent) return;
  std::string where, what;
  if (found == Item::TooLarge) {
    what = "longer than the " + std::to_string(kMaxStoreTextBytes) + " bytes a store may hold";
  } else if (parseStoreText(text, values_, where, what)) {
    return;
  }
  damaged_ = true;
  log_.error("localStorage \"" + item_ + "\": " + (where.empty() ? "" : where + ": ") + what +
             "; the store is read as empty");
}

int LocalStorageStore::get(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void LocalStorageStore::set(const std::string& key, int value) {
  values_[key] = value;
  const int done = writeItem(item_, formatStoreText(values_), damaged_);
  if (done & kWritten) {
    if (damaged_ && (done & kCopyFailed))
      log_.error("localStorage \"" + item_ +
                 ".damaged\": the browser refused the copy of the damaged store; " +
                 "the progress is saved without it");
    damaged_ = false;  // the damaged value is gone from the item now, kept aside or not
    if (failureReported_) tellPage(true, "");
    failureReported_ = false;
    return;
  }
  if (failureReported_) return;
  failureReported_ = true;
  const std::string text =
      "localStorage \"" + item_ + "\": the browser refused the write; values are kept in memory for this run";
  log_.error(text);
  tellPage(false, text);
}

#else

bool runningInBrowser() { return false; }

#endif

}  // namespace sbs
