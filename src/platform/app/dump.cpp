#include "platform/app/dump.h"

#include "platform/scene/node.h"

namespace sbs {

namespace {

Json vec3Json(const Vec3& v) { return Json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)}); }

const RefContext& pathRefs() {
  static const RefContext refs{nullptr, [](const Node* n) { return n->path(); }};
  return refs;
}

}  // namespace

Json dumpComponent(const Component& component) {
  Json fields = Json::object();
  for (const auto& f : component.type().fields) fields[f.name] = readField(f, component, pathRefs());
  return fields;
}

Json dumpNode(const Node& node) {
  Json out;
  out["path"] = node.path();
  out["tag"] = node.tag;
  out["layer"] = node.layer;
  out["active"] = node.activeSelf();
  out["activeInHierarchy"] = node.activeInHierarchy();
  out["position"] = vec3Json(node.position());
  out["localPosition"] = vec3Json(node.localPosition());
  out["eulerAngles"] = vec3Json(node.eulerAngles());
  out["localEulerAngles"] = vec3Json(node.localEulerAngles());
  Json comps = Json::object();
  for (const auto& c : node.components()) {
    std::string key = c->type().name;
    // A second component of the same type on one node gets "#2", and so on.
    for (int i = 2; comps.contains(key); ++i) key = c->type().name + "#" + std::to_string(i);
    comps[key] = dumpComponent(*c);
  }
  out["components"] = std::move(comps);
  return out;
}

}  // namespace sbs
