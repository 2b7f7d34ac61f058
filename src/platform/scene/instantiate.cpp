/*
 * Copies a node tree in two passes. The first builds the new nodes depth first, fills their
 * components through the type's field table and records which copy stands for which original. The
 * second walks the finished copy and redirects node references through that record. It has to wait
 * for the first, because a field may point at a node whose copy is made later.
 */
#include "platform/scene/instantiate.h"

#include <unordered_map>

namespace sbs {

namespace {

using CopyMap = std::unordered_map<const Node*, Node*>;

std::unique_ptr<Node> copyTree(const Node& from, CopyMap& copies) {
  auto to = std::make_unique<Node>(from.name);
  copies[&from] = to.get();
  to->tag = from.tag;
  to->setLayer(from.layer());
  to->setLocalPosition(from.localPosition());
  to->setLocalRotation(from.localRotation());
  to->setLocalScale(from.localScale());
  if (!from.activeSelf()) to->setActive(false);
  for (const auto& c : from.components()) {
    const TypeInfo& type = c->type();
    if (!type.create) continue;
    std::unique_ptr<Component> copy = type.create();
    copyFields(type, *c, *copy);
    copy->setEnabled(c->enabled());  // detached: only the flag changes
    to->addComponent(std::move(copy));
  }
  for (const auto& child : from.children()) to->addChild(copyTree(*child, copies));
  return to;
}

// An empty reference, or one to a node outside the copied tree, has no entry in the map and stays
// as it is.
void remap(NodeRef& ref, const CopyMap& copies) {
  if (auto it = copies.find(ref.get()); it != copies.end()) ref = it->second;
}

// Plain reference fields only: a computed field copies through its own reader and writer.
void remapRefs(Node& node, const CopyMap& copies) {
  for (const auto& c : node.components())
    for (const auto& f : c->type().fields) {
      if (!f.address) continue;
      if (f.kind == FieldKind::Ref) {
        remap(*static_cast<NodeRef*>(f.address(*c)), copies);
      } else if (f.kind == FieldKind::RefList) {
        for (auto& ref : *static_cast<std::vector<NodeRef>*>(f.address(*c))) remap(ref, copies);
      }
    }
  for (const auto& child : node.children()) remapRefs(*child, copies);
}

}  // namespace

std::unique_ptr<Node> instantiate(const Node& original) {
  CopyMap copies;
  std::unique_ptr<Node> root = copyTree(original, copies);
  remapRefs(*root, copies);
  return root;
}

}  // namespace sbs
