// MeshRenderer: the drawable part of a node, a mesh and an ordered list of materials.
//
// "mesh" is a primitive (box, sphere, capsule, cylinder, cone, plane; unit sized, centred) or a
// mesh file, "Meshes/NAME" (render/mesh_file.h; a missing or broken one draws a box, logged once).
// "materials" names shared materials of the Render library. The shared ones
// are what every renderer naming them uses; materials() gives this renderer its own copies (made
// on the first call, the same copies after) so it can change them alone:
//
//   for (Material* m : renderer->materials()) m->shader = render.shader("Unlit");   // copies
//   renderer->setSharedMaterials(saved);   // back to shared: the copies are freed now
//
// A name missing from the library is reported through the log and stands for the default
// Standard material. Both names are looked up when they change, not each time they are drawn.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/view_culling.h"
#include "platform/scene/component.h"

namespace sbs {

struct MeshFile;

class MeshRenderer : public Component {
  SBS_COMPONENT(MeshRenderer)
 public:
  MeshRenderer();
  ~MeshRenderer() override;

  std::string mesh = "box";                // a primitive (kPrimitiveMeshNames) or "Meshes/NAME"
  std::vector<std::string> materialNames;  // the field "materials"

  // The shared materials, in order. Resolved from materialNames when they (or the library)
  // changed; the list is kept, so asking every frame costs nothing.
  const std::vector<Material*>& sharedMaterials();
  Material* sharedMaterial() {
    const auto& list = sharedMaterials();
    return list.empty() ? nullptr : list.front();
  }
  // This renderer's own copies of its shared materials, made on the first call.
  const std::vector<Material*>& materials();
  bool hasOwnMaterials() const { return ownMade_; }
  // Makes `list` the shared materials (they must outlive their use here: library materials live
  // as long as the world) and frees this renderer's own copies. Null entries are left out.
  void setSharedMaterials(const std::vector<Material*>& list);
  // Draws the shared materials again but keeps the copies: the next materials() hands the same
  // ones back, as fresh copies of the shared materials again (shader and colours). Something that
  // switches a look on and off (a fade) makes its copies once, not each time.
  void parkOwnMaterials() { ownMade_ = false; }
  // What gets drawn: the own copies if any, else the shared materials.
  const std::vector<Material*>& drawnMaterials();

  static bool isPrimitiveMesh(std::string_view name);

  // What `mesh` names: a primitive (its index in kPrimitiveMeshNames), or a mesh file (null
  // when it is missing or broken: it draws as a box, as any other name does). Looked up again
  // only when the name changed or the world's resources were read afresh.
  struct DrawnMesh {
    size_t primitive = 0;
    const MeshFile* file = nullptr;
  };
  const DrawnMesh& drawnMesh();

  void onEnable() override;
  void onDisable() override;
  void onTransformChanged() override;

 private:
  friend class CullIndex;
  friend class Render;
  friend class FrameList;

  void resolve();
  void dropOwn();

  std::string meshResolved_;
  uint32_t meshGeneration_ = 0;
  bool meshResolvedOnce_ = false;
  DrawnMesh drawnMesh_;

  std::vector<Material*> shared_;
  std::vector<std::string> resolvedNames_;
  uint32_t resolvedVersion_ = 0;
  bool resolvedOnce_ = false;
  bool explicit_ = false;  // shared_ was set by code, not looked up by name
  std::vector<std::unique_ptr<Material>> own_;
  std::vector<Material*> ownList_;
  bool ownMade_ = false;

  CullIndex::Place cullPlace_;
  uint64_t liveOrder_ = 0;  // when it became live (Render's list is in this order)
};

}  // namespace sbs
