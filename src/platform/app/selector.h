// Selectors name a node in scripts and tools: `tag:TAG` (the first active node with that tag) or
// a slash path from a scene root ("Couple/Man"); either may go on with `/child/path`.
#pragma once

#include <string>

namespace sbs {

class Node;
class Scene;

// The node, or null with `error` saying why.
Node* resolveSelector(const Scene& scene, const std::string& selector, std::string& error);

}  // namespace sbs
