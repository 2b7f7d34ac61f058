/*
 * Turns the state of a running world into JSON for the runner's output. A dump line gathers the
 * world's clock, scene, progress and store, then adds a dump of each selected node, which in turn
 * holds one of each component. Component fields are read through their type's field table, so a
 * field added there shows up without a change here. A selector that finds nothing becomes null and
 * the rest are still dumped.
 */
#include "platform/app/dump.h"

#include <cmath>
#include <optional>

#include "platform/app/selector.h"
#include "platform/loop/world.h"
#include "platform/render/screen_bounds.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

Json vec3Json(const Vec3& v) { return Json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)}); }

// Game time rounded to microseconds, so dumps do not show float noise.
Json timeJson(double t) { return std::round(t * 1e6) / 1e6; }

// Built on first use and shared from then on; the lambda captures nothing, so one instance serves
// all dumps.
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

Json screenRectJson(const Rect& rect) {
  // Widened to double first, so that 12.345 comes out as 12.3 and not with a float's stray digits.
  // The steps are 123.45, 123, 12.3.
  const auto tenths = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
  return Json{{"x", tenths(rect.x)},
              {"y", tenths(rect.y)},
              {"width", tenths(rect.width)},
              {"height", tenths(rect.height)}};
}

Json dumpNode(const Node& node) {
  Json out;
  out["path"] = node.path();
  out["tag"] = node.tag;
  out["layer"] = node.layer();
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

Json dumpLine(World& world, const std::function<Json(World&)>& progress,
              const std::vector<std::string>& selectors,
              const std::function<void(const std::string&)>& missing) {
  Json line;
  line["event"] = "dump";
  line["frame"] = world.frameCount();
  line["time"] = timeJson(world.time());
  line["scene"] = world.scene() ? world.scene()->name() : "";
  // The key is left out altogether when the game gives no progress function.
  if (progress) line["progress"] = progress(world);
  Json store = Json::object();
  for (const auto& [key, value] : world.services().store().all()) store[key] = value;
  line["store"] = std::move(store);
  Json nodes = Json::object();
  for (const auto& sel : selectors) {
    std::string err;
    Node* n = world.scene() ? resolveSelector(*world.scene(), sel, err) : nullptr;
    if (!n) {
      // An empty `err` means resolveSelector was not called, for want of a scene.
      missing(err.empty() ? "no scene" : err);
      nodes[sel] = nullptr;
      continue;
    }
    Json dumped = dumpNode(*n);
    // Where it shows at the window's size in use, so a script can tell it is in the picture.
    if (const std::optional<Rect> r = onScreenRect(world, *n)) dumped["screenRect"] = screenRectJson(*r);
    nodes[sel] = std::move(dumped);
  }
  line["nodes"] = std::move(nodes);
  return line;
}

}  // namespace sbs
