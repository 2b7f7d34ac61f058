// State dumps: a node with its transform and every component's fields, read through the field
// tables (the same ones the scene loader writes through).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/type_info.h"
#include "platform/ui/rect.h"

namespace sbs {

class Node;
class World;

// {"path","tag","layer","active","activeInHierarchy","position","localPosition","eulerAngles",
//  "localEulerAngles","components":{Type:{field:value}}}; references show the node's path.
Json dumpNode(const Node& node);
// Fields of one component by name.
Json dumpComponent(const Component& component);
// {"x","y","width","height"} of a screen rectangle, in tenths of a pixel: finer than any test needs,
// and coarse enough that the native and the WebAssembly runners, whose sines and cosines differ in
// their last bits, print the same numbers.
Json screenRectJson(const Rect& rect);

// The runner's dump line for `selectors`, which every front end writes the same way:
//   {"event":"dump","frame","time","scene","progress" (when `progress` is set),"store","nodes"}
// A selector that names no node shows as null, after `missing` was told why. A node that shows on
// the screen also gets "screenRect" {"x","y","width","height"} in window pixels (onScreenRect).
Json dumpLine(World& world, const std::function<Json(World&)>& progress,
              const std::vector<std::string>& selectors,
              const std::function<void(const std::string&)>& missing);

}  // namespace sbs
