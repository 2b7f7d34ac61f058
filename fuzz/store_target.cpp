// The progress store's text, as a player's file (or a browser's localStorage) may hold it after a
// crash, a full disk or an edit: parsed as the stores parse it, then opened as a file store and
// written once. The store's promise holds for every content: text that does not parse leaves the
// values as they were, text that parses reads back the same after being written out, and a
// damaged file is read as empty and its bytes kept aside before the first write over it. An input
// whose first byte is 0xff stands for a file past the store's cap: the rest is repeated until it
// is longer, and such a file reads as damaged whatever it holds.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/services/event_sink.h"
#include "platform/services/file_store.h"
#include "platform/services/services.h"
#include "platform/services/store_text.h"

namespace sbs::fuzz {

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int storeTarget(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const bool pastCap = size > 1 && data[0] == 0xff;
  if (pastCap) {
    const std::string unit = text.substr(1);
    text.clear();
    while (text.size() <= FileStore::kMaxStoreBytes) text += unit;
  }
  const std::map<std::string, int> before{{"Level", 4}};
  std::map<std::string, int> values = before;
  std::string where, what;
  const bool parsed = parseStoreText(text, values, where, what);
  if (!parsed) {
    require(values == before, "text that does not parse leaves the values as they were");
    require(!what.empty(), "text that does not parse is said to be damaged, and how");
  } else {
    std::map<std::string, int> again;
    require(parseStoreText(formatStoreText(values), again, where, what) && again == values,
            "parsed values read back the same once written out");
  }

  const std::string path = scratchFolder() + "/store.json";
  writeFile(path, text);
  CollectingSink sink;
  Log log(sink);
  FileStore store(path, log);
  // Past the cap nothing is read, however well it parses.
  const bool readable = parsed && text.size() <= FileStore::kMaxStoreBytes;
  require(readable ? store.all() == values : store.all().empty(),
          "a file store reads what the text holds, or nothing");
  store.set("Mute", 1);
  std::map<std::string, int> written;
  require(parseStoreText(readAll(path), written, where, what), "the store writes text it can read");
  std::map<std::string, int> expected = readable ? values : std::map<std::string, int>{};
  expected["Mute"] = 1;
  require(written == expected, "the file holds the values read and the one set");
  if (!readable) require(readAll(path + ".damaged") == text, "a damaged store is kept aside, byte for byte");
  return 0;
}

}  // namespace sbs::fuzz
