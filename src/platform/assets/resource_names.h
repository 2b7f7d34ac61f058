// Resource names are plain names, optionally under one folder ("Prefabs/Heart"): no empty parts,
// no "." or "..", no backslashes, no absolute paths. Anything else is refused before it reaches
// the file system.
#pragma once

#include <string>

namespace sbs {

// Empty when `name` is acceptable, otherwise why not.
std::string checkResourceName(const std::string& name);
// A plain name with no separator at all (a scene, a controller, a prefab under its folder).
std::string checkPlainName(const std::string& name);

}  // namespace sbs
