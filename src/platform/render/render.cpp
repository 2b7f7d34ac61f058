/*
 * Holds the shaders and materials it owns, found by a linear search on name, beside plain pointers
 * to live components that enter and leave through add and remove. The constructor fills the shader
 * table first, because the default material and a null shader both fall back to its front entry. A
 * mesh renderer is entered in both the ordered list and the cull index, so the two must change
 * together.
 */
#include "platform/render/render.h"

#include <algorithm>

#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/scene/node.h"

namespace sbs {

namespace {

std::unique_ptr<Shader> builtIn(std::string name, bool lit, std::string blendColor) {
  auto s = std::make_unique<Shader>();
  s->name = std::move(name);
  s->lit = lit;
  s->blendColor = std::move(blendColor);
  s->defaults = {{"_Color", Color(1.0f)}};
  return s;
}

template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
  // Order matters to the draw order of equal things, so no swap-and-pop.
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

Render::Render() {
  shaders_.push_back(builtIn("Standard", true, ""));
  shaders_.push_back(builtIn("Unlit", false, ""));
  shaders_.push_back(builtIn("VelkShader/OcclusionTransparent", true, "_Color"));
  default_ = std::make_unique<Material>("Default-Material", shaders_.front().get());
  renderers_.reserve(256);
  emitters_.reserve(32);
}

Render::~Render() = default;

const Shader* Render::shader(std::string_view name) const {
  for (const auto& s : shaders_)
    if (s->name == name) return s.get();
  return nullptr;
}

Material* Render::defineMaterial(const std::string& name, const Shader* materialShader,
                                 const NamedColors& colors) {
  // For a name already in the library, null puts it back on the first shader instead of keeping
  // the one it had.
  if (!materialShader) materialShader = shaders_.front().get();
  ++version_;
  if (Material* existing = material(name)) {
    existing->shader = materialShader;
    existing->setColors(colors);
    return existing;
  }
  library_.push_back(std::make_unique<Material>(name, materialShader));
  library_.back()->setColors(colors);
  return library_.back().get();
}

Material* Render::material(std::string_view name) const {
  for (const auto& m : library_)
    if (m->name == name) return m.get();
  return nullptr;
}

Camera* Render::mainCamera() const {
  for (Camera* c : cameras_)
    if (c->node()->tag == "MainCamera") return c;
  return cameras_.empty() ? nullptr : cameras_.front();
}

void Render::simulateParticles(float dt) {
  // Walks the live list itself, so a simulate call must not add or remove emitters.
  for (ParticleEmitter* e : emitters_) e->simulate(dt);
}

void Render::add(MeshRenderer& r) {
  renderers_.push_back(&r);
  // Numbers only rise, so appending keeps the list sorted for the search in remove. With 1, 2, 3
  // live, taking 2 out and adding it again gives 1, 3, 4.
  r.liveOrder_ = ++liveOrder_;
  cullIndex_.add(r);
}
void Render::remove(MeshRenderer& r) {
  // The list is in live order, so the renderer is found by halving: a long course has thousands.
  auto it = std::lower_bound(renderers_.begin(), renderers_.end(), r.liveOrder_,
                             [](const MeshRenderer* x, uint64_t order) { return x->liveOrder_ < order; });
  // The search can stop at another renderer: looking for an already removed 2 in 1, 3 lands on 3,
  // so the pointer must match before anything is erased.
  if (it != renderers_.end() && *it == &r) renderers_.erase(it);
  cullIndex_.remove(r);
}
void Render::remove(Camera& c) { removeFrom(cameras_, &c); }
void Render::remove(Light& l) { removeFrom(lights_, &l); }
void Render::remove(Environment& e) { removeFrom(environments_, &e); }
void Render::remove(ParticleEmitter& e) { removeFrom(emitters_, &e); }
void Render::remove(BlobShadow& s) { removeFrom(shadows_, &s); }

}  // namespace sbs
