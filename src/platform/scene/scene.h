// A scene: an ordered list of root nodes, owned. Scene order is depth first, roots in order,
// children in order; "first active node with a tag" means first in that order.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/node.h"

namespace sbs {

class World;

class Scene {
 public:
  explicit Scene(std::string name = "scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  World* world() const { return world_; }

  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  Node* addRoot(std::unique_ptr<Node> node);
  Node* addRoot(const std::string& name) { return addRoot(std::make_unique<Node>(name)); }

  // First active node with the tag, in scene order; null if none.
  Node* findWithTag(std::string_view tag) const;
  void findAllWithTag(std::string_view tag, std::vector<Node*>& out) const;
  // Slash path from a root node ("Couple/Man"), inactive nodes included.
  Node* find(std::string_view path) const;

  // Calls fn(node) for every node in scene order. fn must not change the tree.
  template <class Fn>
  void forEachNode(Fn&& fn) const {
    for (const auto& r : roots_) visit(*r, fn);
  }

 private:
  friend class Node;
  friend class World;

  template <class Fn>
  static void visit(Node& n, Fn& fn) {
    fn(n);
    for (const auto& c : n.children()) visit(*c, fn);
  }

  std::unique_ptr<Node> takeRoot(Node* node);

  std::string name_;
  World* world_ = nullptr;
  std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace sbs
