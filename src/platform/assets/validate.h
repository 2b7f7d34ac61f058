// Checking asset files without running them: `sidebyside validate FILE...`.
//
//   sidebyside validate assets/levels/level1.json assets/Prefabs/Gift.json assets/anim/man.json
//   assets/levels/level1.json: /nodes/3/components/0/size: expected an array of 3 numbers, got a string
//   ok: assets/Prefabs/Gift.json
//
// The kind of file is read from the file itself: files under an "anim" folder are animator
// controllers, files under a "Meshes" folder are mesh files; a document with "nodes" is a scene;
// any other object is a prefab (one node). A scene or prefab naming a mesh file ("Meshes/NAME"),
// a sound or an animator controller that its assets folder does not have, or one that does not
// load, is a problem at the field that names it. Scenes
// are also held to the contracts game behaviours register, the lookups they will make at run time
// ("needs a node tagged UIM"), so a level that would fail in play fails here first.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/assets/problem.h"

namespace sbs {

class Scene;
class Node;
struct SceneBuild;

// Checks what a component of one type needs from the scene around `owner`, the node carrying it.
// Problems may leave file and where empty: they are filled with the component's place in the file.
using ContractCheck = std::function<void(const Scene& scene, const Node& owner, Problems& problems)>;

// Runs `check` for each component of type `typeName` in every scene validated or loaded from now on.
void registerContract(const std::string& typeName, ContractCheck check);
// How many checks are registered: results kept from earlier runs hold only while it stays the same.
size_t contractCount();

// Runs the registered contracts on a built scene, appending what they find, each problem placed at
// its component in the file. Validation and the scene loader both use it.
void runContracts(const SceneBuild& build, Problems& problems);

// Every problem of the file at `path`; empty when it is fine. Prefabs named by a scene or prefab
// are looked for in the assets folder the file sits in (the parent of its levels/, scenes/ or
// Prefabs/ folder, or its own folder when that holds a Prefabs/ folder), else the built-in one.
Problems validateFile(const std::string& path);

// Validates each file, printing `file: /json/pointer: message` per problem (`file: /json/pointer:
// warning: message` for a warning) and `ok: FILE` for a file without errors. Returns 1 if any file
// had an error, else 0: warnings alone do not fail.
int runValidate(const std::vector<std::string>& files, std::ostream& out);

}  // namespace sbs
