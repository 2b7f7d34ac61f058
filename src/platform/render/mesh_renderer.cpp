#include "platform/render/mesh_renderer.h"

#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/render/mesh_file.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"

namespace sbs {

const TypeInfo& MeshRenderer::staticType() {
  static const TypeInfo type = TypeBuilder<MeshRenderer>("MeshRenderer")
                                   .field("mesh", &MeshRenderer::mesh)
                                   .checkedBy(meshNameProblem)
                                   .field("materials", &MeshRenderer::materialNames)
                                   .build();
  return type;
}

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

bool MeshRenderer::isPrimitiveMesh(std::string_view name) {
  return primitiveMeshIndex(name) < kPrimitiveMeshNames.size();
}

// Watched, so the view index hears when this one moves and need not look at it otherwise.
void MeshRenderer::onEnable() {
  world()->render().add(*this);
  node()->watchTransform();
}
void MeshRenderer::onDisable() {
  node()->unwatchTransform();
  world()->render().remove(*this);
}
void MeshRenderer::onTransformChanged() {
  if (World* w = world()) w->render().cullIndex().moved(*this);
}

void MeshRenderer::resolve() {
  World* w = world();
  if (!w) return;  // not in a world yet: nothing to look names up in
  Render& render = w->render();
  const bool namesChanged = !resolvedOnce_ || materialNames != resolvedNames_;
  // A list set by code ignores library changes, but editing materialNames still ends it and brings
  // back lookup by name.
  if (!namesChanged && (explicit_ || resolvedVersion_ == render.libraryVersion())) return;
  // New names replace the shared list, as assigning shared materials does.
  if (namesChanged && resolvedOnce_) dropOwn();
  // Until this is set the names count as changed, so the first lookup runs even if materialNames
  // is empty.
  resolvedOnce_ = true;
  explicit_ = false;
  resolvedNames_ = materialNames;
  resolvedVersion_ = render.libraryVersion();
  shared_.clear();
  for (const auto& name : materialNames) {
    Material* m = render.material(name);
    if (!m) {
      w->services().log.error(node()->path() + ": MeshRenderer: no material \"" + name +
                              "\"; drawing it with the default material");
      m = &render.defaultMaterial();
    }
    shared_.push_back(m);
  }
}

const MeshRenderer::DrawnMesh& MeshRenderer::drawnMesh() {
  World* w = world();
  if (!w) return drawnMesh_;
  Resources& resources = w->resources();
  if (meshResolvedOnce_ && meshGeneration_ == resources.generation() && mesh == meshResolved_)
    return drawnMesh_;
  meshResolvedOnce_ = true;
  meshResolved_ = mesh;
  meshGeneration_ = resources.generation();
  const size_t index = primitiveMeshIndex(mesh);
  const bool primitive = index < kPrimitiveMeshNames.size();
  // A mesh file missing or broken draws as a box (Resources logged why, once); any other name,
  // only possible from code, draws as a box too.
  drawnMesh_ = {primitive ? index : 0, !primitive && isMeshFileName(mesh) ? resources.mesh(mesh) : nullptr};
  return drawnMesh_;
}

const std::vector<Material*>& MeshRenderer::sharedMaterials() {
  resolve();
  return shared_;
}

const std::vector<Material*>& MeshRenderer::materials() {
  resolve();
  if (ownMade_) return ownList_;
  ownMade_ = true;
  if (own_.size() == shared_.size()) {
    // Parked copies: made fresh again from what they copy, without a new allocation.
    for (size_t i = 0; i < own_.size(); ++i) {
      own_[i]->shader = shared_[i]->shader;
      own_[i]->setColors(shared_[i]->ownColors());
    }
    return ownList_;
  }
  own_.clear();
  ownList_.clear();
  own_.reserve(shared_.size());
  ownList_.reserve(shared_.size());
  for (Material* m : shared_) {
    own_.push_back(m->clone());
    ownList_.push_back(own_.back().get());
  }
  return ownList_;
}

void MeshRenderer::setSharedMaterials(const std::vector<Material*>& list) {
  dropOwn();
  shared_.clear();
  materialNames.clear();
  for (Material* m : list) {
    if (!m) continue;  // an empty slot draws nothing, as it would with no material
    shared_.push_back(m);
    materialNames.push_back(m->name);
  }
  // Recording the names as already resolved stops the next resolve() from looking them up and
  // replacing these pointers.
  resolvedNames_ = materialNames;
  resolvedOnce_ = true;
  explicit_ = true;
}

const std::vector<Material*>& MeshRenderer::drawnMaterials() {
  resolve();
  return ownMade_ ? ownList_ : shared_;
}

void MeshRenderer::dropOwn() {
  ownList_.clear();
  own_.clear();  // freed here, not at scene end
  ownMade_ = false;
}

}  // namespace sbs
