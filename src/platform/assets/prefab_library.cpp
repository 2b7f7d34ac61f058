/*
 * Turns a prefab name into its parsed document, trying the library's own cache, then the name
 * rules, then the disk. A name enters the cache only after passing them all, so a hit needs no
 * second check.
 */
#include "platform/assets/prefab_library.h"

#include <filesystem>

#include "platform/assets/json_file.h"
#include "platform/assets/resource_names.h"

namespace sbs {

std::string PrefabLibrary::pathOf(const std::string& name) const {
  return assetsDir_ + "/Prefabs/" + name + ".json";
}

const Json* PrefabLibrary::load(const std::string& name, const std::string& file, const std::string& where,
                                Problems& problems) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second.get();
  if (std::string err = checkPlainName(name); !err.empty()) {
    problems.push_back({file, where, "prefab name refused: " + err});
    return nullptr;
  }
  const std::string path = pathOf(name);
  // With an error code, a file system error counts as a missing file instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    problems.push_back({file, where, "no prefab \"" + name + "\" (looked for " + path + ")"});
    return nullptr;
  }
  std::shared_ptr<const Json> doc = readJsonFileShared(path, problems);
  if (!doc) return nullptr;
  return cache_.emplace(name, std::move(doc)).first->second.get();
}

}  // namespace sbs
