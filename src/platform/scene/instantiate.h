// Deep copies of node trees, the way pools and spawners make new things from a template:
//
//   std::unique_ptr<Node> copy = instantiate(*template);
//   parent->addChild(std::move(copy));  // the copy's behaviours are created here
//
// The copy has the original's names, tags, layers, active flags and local transforms, and a new
// component of the same type for each component, with every field value copied through the type's
// field table (enabled flags too). Node references that point inside the copied tree point at the
// matching copies; references to nodes outside it are kept as they are. The copy is detached: no
// hook runs until the caller adds it to a scene.
#pragma once

#include <memory>

#include "platform/scene/node.h"

namespace sbs {

std::unique_ptr<Node> instantiate(const Node& original);

}  // namespace sbs
