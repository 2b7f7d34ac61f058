// The render data model: the shader table, the material library and the lists of what there is
// to draw (renderers, cameras, lights, particle emitters, blob shadows). The GL backend reads these; it owns
// no scene state of its own.
//
//   const Shader* seeThrough = render.shader("VelkShader/OcclusionTransparent");  // null if unknown
//   render.defineMaterial("Brick", render.shader("Standard"), {{"_Color", {0.8f, 0.3f, 0.2f, 1}}});
//   Material* brick = render.material("Brick");
//
// Library materials live as long as the world, so pointers to them stay valid; defining a name
// again updates that same material.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/view_culling.h"

namespace sbs {

class MeshRenderer;
class Camera;
class Light;
class ParticleEmitter;
class BlobShadow;
class Environment;

class Render {
 public:
  Render();
  ~Render();
  Render(const Render&) = delete;
  Render& operator=(const Render&) = delete;

  // --- shaders and materials -----------------------------------------------------------------
  // A built-in shader by name, or null.
  const Shader* shader(std::string_view name) const;
  const std::vector<std::unique_ptr<Shader>>& shaders() const { return shaders_; }

  // Adds (or updates) the library material `name`. A null shader means "Standard".
  Material* defineMaterial(const std::string& name, const Shader* shader, const NamedColors& colors = {});
  // A library material by name, or null.
  Material* material(std::string_view name) const;
  // What a missing material name stands for: white, "Standard".
  Material& defaultMaterial() { return *default_; }
  // Bumped by every defineMaterial; renderers look their names up again when it moves.
  uint32_t libraryVersion() const { return version_; }

  // --- what there is to draw -----------------------------------------------------------------
  // Live components (enabled, node active), in the order they became live.
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
  const std::vector<BlobShadow*>& shadows() const { return shadows_; }
  // The scene's sky, fog and ambient: the first live Environment, or null for the renderer's own.
  const Environment* environment() const { return environments_.empty() ? nullptr : environments_.front(); }
  // The first live camera on a node tagged "MainCamera", else the first live camera, else null.
  Camera* mainCamera() const;
  // The first live light, or null (the scene has one directional light).
  Light* light() const { return lights_.empty() ? nullptr : lights_.front(); }
  // The live renderers by where they stand, for the frame list to walk only what is near the view.
  CullIndex& cullIndex() { return cullIndex_; }
  // Steps every live particle emitter by dt seconds.
  void simulateParticles(float dt);

  // Components join and leave here from onEnable / onDisable.
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(Camera& c) { cameras_.push_back(&c); }
  void remove(Camera& c);
  void add(Light& l) { lights_.push_back(&l); }
  void remove(Light& l);
  void add(ParticleEmitter& e) { emitters_.push_back(&e); }
  void remove(ParticleEmitter& e);
  void add(BlobShadow& s) { shadows_.push_back(&s); }
  void remove(BlobShadow& s);
  void add(Environment& e) { environments_.push_back(&e); }
  void remove(Environment& e);

 private:
  std::vector<std::unique_ptr<Shader>> shaders_;
  std::vector<std::unique_ptr<Material>> library_;
  std::unique_ptr<Material> default_;
  uint32_t version_ = 1;

  std::vector<MeshRenderer*> renderers_;
  uint64_t liveOrder_ = 0;
  CullIndex cullIndex_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<BlobShadow*> shadows_;
  std::vector<Environment*> environments_;
};

}  // namespace sbs
