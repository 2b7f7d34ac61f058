// State dumps: a node with its transform and every component's fields, read through the field
// tables (the same ones the scene loader writes through).
#pragma once

#include "platform/scene/type_info.h"

namespace sbs {

class Node;

// {"path","tag","layer","active","activeInHierarchy","position","localPosition","eulerAngles",
//  "localEulerAngles","components":{Type:{field:value}}}; references show the node's path.
Json dumpNode(const Node& node);
// Fields of one component by name.
Json dumpComponent(const Component& component);

}  // namespace sbs
