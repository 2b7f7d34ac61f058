/*
 * Finds the node a selector names, either by tag with an optional path below the tagged node, or
 * by a path looked up in the scene.
 */
#include "platform/app/selector.h"

#include "platform/scene/scene.h"

namespace sbs {

Node* resolveSelector(const Scene& scene, const std::string& selector, std::string& error) {
  if (selector.rfind("tag:", 0) == 0) {
    const std::string rest = selector.substr(4);
    const size_t slash = rest.find('/');
    // Without a slash the npos length takes the whole rest. `tag:Hero/Hand` gives the tag `Hero`,
    // and `Hand` is then looked up from that node.
    const std::string tag = rest.substr(0, slash);
    Node* tagged = scene.findWithTag(tag);
    if (!tagged) {
      error = "selector \"" + selector + "\": no active node has the tag \"" + tag + "\"";
      return nullptr;
    }
    if (slash == std::string::npos) return tagged;
    Node* child = tagged->find(rest.substr(slash + 1));
    if (!child)
      error = "selector \"" + selector + "\": \"" + tagged->path() + "\" has no child \"" +
              rest.substr(slash + 1) + "\"";
    return child;
  }
  Node* n = scene.find(selector);
  if (!n) error = "selector \"" + selector + "\": no node at that path";
  return n;
}

}  // namespace sbs
