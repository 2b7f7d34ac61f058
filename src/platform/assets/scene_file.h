// Scene and prefab files turned into node trees. The format is in docs/level-format.md:
//
//   {"name": "level1", "layers": {"8": "OcclusionTran"},
//    "nodes": [{"name": "Couple", "tag": "Player", "position": [0, 0, 9],
//               "components": [{"type": "BoxCollider", "size": [1, 2, 1]}],
//               "children": [{"prefab": "Man", "name": "Man"}]}]}
//
// Field values go through each type's field table (writeField), the one mechanism that dumps and
// the inspector use too. Node references are slash paths, resolved once the whole tree exists:
// from the scene's roots in a scene file, from the prefab's root in a prefab file.
//
// Building never stops at the first fault: every problem in the file (and in the prefabs it
// instances) is collected with its JSON pointer, so a designer fixes a file in one pass. A tree
// built with problems is only good for further checks, never for play.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/assets/prefab_library.h"
#include "platform/assets/problem.h"
#include "platform/scene/scene.h"

namespace sbs {

// Deeper nesting (of children or of prefabs in prefabs) is surely a mistake, and refusing it keeps
// a hostile file from exhausting the stack.
inline constexpr int kMaxNodeDepth = 200;
// The most nodes one scene or prefab may expand to, prefabs placed in it included. The shipped
// levels expand to about 1,500; a prefab tree that multiplies (ten children, each placing the
// next prefab of ten) would otherwise build until memory runs out.
inline constexpr int kMaxExpandedNodes = 20000;

// Layer names a file may use in place of numbers: index -> name.
using LayerNames = std::map<int, std::string>;
// The engine's fixed names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
const LayerNames& builtinLayerNames();

struct SceneBuild {
  std::unique_ptr<Scene> scene;  // null only when the document is not a scene object
  LayerNames layers;             // the file's own "layers"
  // Where each component was written: file and JSON pointer. A prefab's components point at the
  // scene node that instances the prefab, the place a designer can act on.
  std::unordered_map<const Component*, Problem> places;
};

// Builds the scene of a parsed scene document. `knownLayers` adds names beyond the built-in ones
// (the scene's own "layers" are always known). Appends every problem to `problems`.
SceneBuild buildScene(const Json& doc, const std::string& file, PrefabLibrary& prefabs, Problems& problems,
                      const LayerNames& knownLayers = {});

// Builds the node tree of a parsed node document (a prefab file's contents), its references
// resolved from its root. The root is called `defaultName` when the document gives no "name".
std::unique_ptr<Node> buildNodeTree(const Json& doc, const std::string& file, const std::string& defaultName,
                                    PrefabLibrary& prefabs, Problems& problems,
                                    const LayerNames& knownLayers = {});

// Builds prefab `name` from the library. A refused name or a missing file is a problem at
// `file`/`where`, the place that asked for the prefab.
std::unique_ptr<Node> buildPrefab(const std::string& name, const std::string& file, const std::string& where,
                                  PrefabLibrary& prefabs, Problems& problems,
                                  const LayerNames& knownLayers = {});

}  // namespace sbs
