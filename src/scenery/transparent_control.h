// TransparentControl: keeps the man in sight. Every frame it casts one ray from its node (the
// camera, normally) to a point `height` above the man, against the layer "OcclusionTran" only.
// Each renderer under a volume that the ray crosses switches to its own copies of its materials,
// given the see-through shader, and fades to `destTransparent` over `fadeInTime`; the first frame
// the ray misses it, the renderer draws its shared materials again and the copies are parked for
// its next fade (MeshRenderer::parkOwnMaterials).
//
//   camera: TransparentControl { height: 1, destTransparent: 0.1, fadeInTime: 0.2 }
//   scenery on the layer "OcclusionTran" with a collider; its renderers (on it or below it) fade
//
// The man is the child "Man" of the node tagged "Player", found before the first frame; without
// one the behaviour stays idle. No frame allocates: the renderers under the volumes on the layer get
// their copies and their entries before the first frame, the hit list and the renderer scratch
// list are kept, and only a renderer that comes under such a volume later has its copies made when
// it first fades.
#pragma once

#include <map>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"

namespace sbs {

class TransparentControl : public Behaviour {
  SBS_COMPONENT(TransparentControl)

 public:
  // One renderer being faded.
  struct TransparentParam {
    // The renderer's own copies, on the see-through shader. Handles: whoever resets the renderer's
    // materials frees them, and a freed copy must read as gone, not dangle.
    std::vector<Handle<Material>> materials;
    std::vector<Material*> sharedMats;  // what it drew with before; library materials outlive it
    float currentFadeTime = 0.0f;
    bool isTransparent = true;  // on the sight line this frame
    // The renderer itself, so an entry whose renderer was destroyed is seen as such and dropped
    // without touching it.
    Handle<MeshRenderer> renderer;
  };

  static constexpr const char* kLayerName = "OcclusionTran";
  static constexpr const char* kShaderName = "VelkShader/OcclusionTransparent";
  static constexpr const char* kColorName = "_Color";

  // What it finds before the first frame, and what the scene check asks of a level.
  static const LookupTable<TransparentControl>& lookups();

  NodeRef targetObject;  // found before the first frame; a value from the scene is replaced
  float height = 1.0f;
  float destTransparent = 0.1f;
  float fadeInTime = 0.2f;
  int transparentLayer = 0;  // the sight line's layer mask, set before the first frame
  std::map<MeshRenderer*, TransparentParam> transparentDic;
  std::vector<Handle<MeshRenderer>> clearList;  // the restore step's last removals

  void onStart() override;
  void onUpdate() override;
  // A switched-off sight line gives every faded renderer its own look back: nothing else would.
  void onDisable() override;

  void UpdateTransparentObject();
  void UpdateRayCastHit();
  void RemoveUnuseTransparent();
  void AddTransparent(MeshRenderer& renderer);

 private:
  void restoreAll();

  using Entries = std::map<MeshRenderer*, TransparentParam>;
  // An entry for `renderer` in transparentDic, taken from the parked ones where it can be.
  Entries::iterator enter(MeshRenderer& renderer);
  // Moves the entry to the parked ones, its renderer drawing its shared materials; returns the next.
  Entries::iterator park(Entries::iterator it);

  // Entries of renderers that stopped fading, kept with their room (and their renderer's copies
  // parked) so that the next fade allocates nothing.
  std::vector<Entries::node_type> parked_;
  std::vector<RaycastHit> hits_;          // reused every frame
  std::vector<MeshRenderer*> renderers_;  // renderers under one hit, reused
};

}  // namespace sbs
