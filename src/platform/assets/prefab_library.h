// Prefab files by name: <assets>/Prefabs/NAME.json, each holding one node. Parsed documents are
// kept by name, so a pool that instances the same prefab a hundred times reads and parses its file
// once.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/assets/problem.h"
#include "platform/scene/type_info.h"

namespace sbs {

class PrefabLibrary {
 public:
  explicit PrefabLibrary(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

  const std::string& assetsDir() const { return assetsDir_; }
  // Where the prefab of that name lives (the name is not checked).
  std::string pathOf(const std::string& name) const;

  // The parsed document of prefab `name`, or null. A refused name or a missing file is a problem
  // at `file`/`where` (the place that named the prefab); a malformed prefab is a problem in the
  // prefab's own file. Only good parses are kept, so a fixed file is picked up on the next call.
  const Json* load(const std::string& name, const std::string& file, const std::string& where,
                   Problems& problems);

  void clear() { cache_.clear(); }

  using Documents = std::map<std::string, std::shared_ptr<const Json>, std::less<>>;
  // Every document loaded so far, by prefab name.
  const Documents& loaded() const { return cache_; }

 private:
  std::string assetsDir_;
  // Shared with every other world of the program (see readJsonFileShared).
  Documents cache_;
};

}  // namespace sbs
