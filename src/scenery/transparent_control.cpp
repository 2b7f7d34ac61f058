#include "scenery/transparent_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

Json rendererPath(const Handle<MeshRenderer>& r) { return componentRefJson(r.get()); }

}  // namespace

// The inspector's read-only fields are the `.state` entries of this table (never set from files,
// shown by dump and the inspector); that is what the editor attribute ReadOnlyAttribute marks, so
// there is no attribute class. targetObject and transparentLayer are found before the first
// frame, so a scene value would only be overwritten: they are state.
const TypeInfo& TransparentControl::staticType() {
  static const TypeInfo type =
      TypeBuilder<TransparentControl>("TransparentControl")
          .state("targetObject", &TransparentControl::targetObject)
          .field("height", &TransparentControl::height)
          .field("destTransparent", &TransparentControl::destTransparent)
          .range(0, 1)
          .field("fadeInTime", &TransparentControl::fadeInTime)
          .atLeast(0)
          .state("transparentLayer", &TransparentControl::transparentLayer)
          .computed("transparentDic", FieldKind::AnyJson,
                    [](const TransparentControl& t) {
                      Json out = Json::array();
                      for (const auto& [renderer, param] : t.transparentDic)
                        out.push_back({{"renderer", rendererPath(param.renderer)},
                                       {"materials", param.materials.size()},
                                       {"currentFadeTime", floatJson(param.currentFadeTime)},
                                       {"isTransparent", param.isTransparent}});
                      return out;
                    })
          .computed("clearList", FieldKind::RefList,
                    [](const TransparentControl& t) {
                      Json out = Json::array();
                      for (const auto& r : t.clearList) out.push_back(rendererPath(r));
                      return out;
                    })
          .method("UpdateTransparentObject", &TransparentControl::UpdateTransparentObject)
          .method("UpdateRayCastHit", &TransparentControl::UpdateRayCastHit)
          .method("RemoveUnuseTransparent", &TransparentControl::RemoveUnuseTransparent)
          .build();
  return type;
}

const LookupTable<TransparentControl>& TransparentControl::lookups() {
  static const auto table =
      LookupTable<TransparentControl>().tag("Player", &TransparentControl::targetObject, "Man");
  return table;
}

void TransparentControl::onStart() {
  World& w = *world();
  // An unnamed layer gives -1, which wraps to bit 31: a level without the layer fades nothing
  // unless it puts scenery on layer 31. Layer names are not part of what the scene checks see, so
  // the gap is logged here.
  const int index = w.physics().layers().layerIndex(kLayerName);
  if (index < 0)
    w.services().log.error(node()->path() + ": TransparentControl: no layer named \"" +
                           std::string(kLayerName) + "\"; nothing will fade");
  transparentLayer = static_cast<int>(1u << (static_cast<unsigned>(index) & 31u));

  // Without the man the behaviour stays idle; the scene checks name the missing node.
  lookups().resolve(*this);

  // Whatever the sight line can cross now gets its copies and its entry here, parked, so a fade
  // in play allocates nothing.
  Scene* scene = node()->scene();
  if (!targetObject || index < 0 || !scene) return;
  size_t volumes = 0;
  scene->forEachNode([&](Node& n) {
    if (n.layer() != index || !n.activeInHierarchy() || !n.getComponent<Collider>()) return;
    ++volumes;
    renderers_.clear();
    n.getComponentsInChildren<MeshRenderer>(renderers_);
    for (MeshRenderer* r : renderers_) AddTransparent(*r);
  });
  hits_.reserve(2 * volumes + 4);  // a volume may carry more than one collider
  clearList.reserve(transparentDic.size());
  parked_.reserve(transparentDic.size());
  restoreAll();
}

void TransparentControl::onUpdate() {
  if (!targetObject) return;
  UpdateTransparentObject();
  UpdateRayCastHit();
  RemoveUnuseTransparent();
}

void TransparentControl::onDisable() { restoreAll(); }

void TransparentControl::UpdateTransparentObject() {
  const float dt = world()->deltaTime();
  for (auto it = transparentDic.begin(); it != transparentDic.end();) {
    TransparentParam& p = it->second;
    // A destroyed renderer took its copies with it; forget it before its address can be reused.
    if (!p.renderer) {
      it = transparentDic.erase(it);
      continue;
    }
    p.isTransparent = false;
    // The time advances once per material, so a renderer with several fades sooner and its later
    // materials run a little ahead: the levels' look depends on it.
    for (const Handle<Material>& handle : p.materials) {
      Material* m = handle.get();
      if (!m) continue;  // copies dropped by someone else: nothing left to fade
      Color c = m->color(kColorName);
      p.currentFadeTime += dt;
      // A zero fade time means "at once", not a division by zero.
      const float t = fadeInTime > 0.0f ? std::clamp(p.currentFadeTime / fadeInTime, 0.0f, 1.0f) : 1.0f;
      c.w = 1.0f + (destTransparent - 1.0f) * t;  // alpha; red, green and blue stay
      m->setColor(kColorName, c);
    }
    ++it;
  }
}

void TransparentControl::UpdateRayCastHit() {
  Node* target = targetObject.get();
  if (!target) return;
  const Vec3 to = target->position() + Vec3(0.0f, height, 0.0f);
  const Vec3 from = node()->position();
  const float distance = glm::length(to - from);
  // The viewpoint on the target point: no sight line to block.
  if (!(distance > 0.0f)) return;
  world()->physics().raycastAll(from, (to - from) / distance, distance, hits_, transparentLayer);
  for (const RaycastHit& hit : hits_) {
    if (!hit.node) continue;
    renderers_.clear();
    hit.node->getComponentsInChildren<MeshRenderer>(renderers_);
    for (MeshRenderer* r : renderers_) AddTransparent(*r);
  }
}

void TransparentControl::RemoveUnuseTransparent() {
  clearList.clear();
  for (auto it = transparentDic.begin(); it != transparentDic.end();) {
    TransparentParam& p = it->second;
    if (p.isTransparent) {
      ++it;
      continue;
    }
    // The shared materials are drawn again at once; no fade back.
    clearList.push_back(p.renderer);
    it = park(it);
  }
}

TransparentControl::Entries::iterator TransparentControl::park(Entries::iterator it) {
  if (MeshRenderer* r = it->second.renderer.get()) r->parkOwnMaterials();
  auto next = std::next(it);
  parked_.push_back(transparentDic.extract(it));
  return next;
}

void TransparentControl::AddTransparent(MeshRenderer& renderer) {
  auto it = transparentDic.find(&renderer);
  if (it == transparentDic.end()) it = enter(renderer);
  TransparentParam& p = it->second;
  if (p.renderer.get() != &renderer) {
    // A fade from the start; the entry's lists keep their room.
    p.renderer = &renderer;
    p.currentFadeTime = 0.0f;
    p.sharedMats = renderer.sharedMaterials();
    p.materials.clear();
    const Shader* seeThrough = world()->render().shader(kShaderName);
    for (Material* copy : renderer.materials()) {
      if (seeThrough) copy->shader = seeThrough;
      p.materials.emplace_back(copy);
    }
  }
  p.isTransparent = true;
}

TransparentControl::Entries::iterator TransparentControl::enter(MeshRenderer& renderer) {
  // The renderer's own parked entry, else one whose renderer is gone, else a new one.
  auto pick = std::find_if(parked_.begin(), parked_.end(),
                           [&](const auto& e) { return e.mapped().renderer.get() == &renderer; });
  if (pick == parked_.end())
    pick = std::find_if(parked_.begin(), parked_.end(), [](const auto& e) { return !e.mapped().renderer; });
  if (pick == parked_.end()) return transparentDic.try_emplace(&renderer).first;
  auto entry = std::move(*pick);
  parked_.erase(pick);
  entry.key() = &renderer;
  // Marked as not yet started, so AddTransparent makes it fresh for this fade.
  entry.mapped().renderer = Handle<MeshRenderer>();
  return transparentDic.insert(std::move(entry)).position;
}

void TransparentControl::restoreAll() {
  for (auto it = transparentDic.begin(); it != transparentDic.end();) it = park(it);
  clearList.clear();
}

}  // namespace sbs
