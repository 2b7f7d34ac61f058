/*
 * Holds a scene's root nodes and searches the trees below them. Nodes enter through addRoot and
 * leave through takeRoot, and ownership moves with them. The tag searches share one depth-first
 * walk order that stops at inactive nodes.
 */
#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/loop/world.h"

namespace sbs {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() = default;

// Takes ownership even on refusal: a rejected node is destroyed on return.
Node* Scene::addRoot(std::unique_ptr<Node> node) {
  Node* n = node.get();
  const bool detachedRoot = n && !n->parent_ && !n->scene_;
  SBS_ASSERT(detachedRoot);
  if (!detachedRoot) return nullptr;
  roots_.push_back(std::move(node));
  n->attachTo(this);
  // The world hears of the subtree only once attachTo has run.
  if (world_) world_->enterSubtree(*n);
  return n;
}

// Only unlinks the node from the root list; its own scene_ stays as it was.
std::unique_ptr<Node> Scene::takeRoot(Node* node) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [node](const auto& p) { return p.get() == node; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

namespace {
Node* firstWithTag(Node& n, std::string_view tag) {
  if (!n.activeInHierarchy()) return nullptr;
  if (n.tag == tag) return &n;
  for (const auto& c : n.children())
    if (Node* hit = firstWithTag(*c, tag)) return hit;
  return nullptr;
}

void allWithTag(Node& n, std::string_view tag, std::vector<Node*>& out) {
  if (!n.activeInHierarchy()) return;
  if (n.tag == tag) out.push_back(&n);
  for (const auto& c : n.children()) allWithTag(*c, tag, out);
}
}  // namespace

Node* Scene::findWithTag(std::string_view tag) const {
  for (const auto& r : roots_)
    if (Node* hit = firstWithTag(*r, tag)) return hit;
  return nullptr;
}

void Scene::findAllWithTag(std::string_view tag, std::vector<Node*>& out) const {
  for (const auto& r : roots_) allWithTag(*r, tag, out);
}

Node* Scene::find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->name != head) continue;
    if (slash == std::string_view::npos) return r.get();
    // Roots may share a name, so a miss below one goes on to the next.
    if (Node* hit = r->find(path.substr(slash + 1))) return hit;
  }
  return nullptr;
}

}  // namespace sbs
