/*
 * Puts the type descriptions of the render components into the shared TypeRegistry; a new
 * component class needs its own add call here to be registered with the others.
 */
#include "platform/engine_types.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"

namespace sbs {

void registerRenderTypes() {
  auto& registry = TypeRegistry::global();
  registry.add(MeshRenderer::staticType());
  registry.add(Camera::staticType());
  registry.add(Light::staticType());
  registry.add(ParticleEmitter::staticType());
  registry.add(BlobShadow::staticType());
  registry.add(Environment::staticType());
}

}  // namespace sbs
