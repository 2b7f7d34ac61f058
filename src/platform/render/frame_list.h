// The frame list: everything one frame draws, worked out on the CPU from the world, for the GL
// submit to hand over as it stands (render/gl/gl_renderer.cpp). No GL here, so tests read it.
//
//   view     the camera's matrices and axes (the camera at its drawn pose), the light, the look
//   meshes   one instance (model matrix, colour) per visible renderer: opaque ones grouped into
//            batches of equal (shader variant, mesh), see-through ones far to near, a batch per run
//            of equal keys; meshes outside the view or past the fog's end are left out (culled),
//            round ones small on screen take the coarse mesh. Only what stands in the z range
//            the view covers is looked at (Render::cullIndex: what stays still sits in cells along
//            z, what moved is taken every frame), so what is out of view costs about nothing;
//            names are looked up when they change (MeshRenderer::drawnMesh, Material::drawnColor)
//   quads    blob shadows, then particles: two vec4 each (centre and size, then opacity or colour);
//            shadows outside the view are left out
//   ui       the overlay's triangles in framebuffer pixels: images and laid-out glyphs
//
// Whatever the fixed steps move is placed between its last two steps (FixedStepMotion) when the
// list is built with Motion::Interpolated; Motion::Current draws every node where it is.
// The vectors are cleared and refilled every frame, never shrunk, so steady frames do not
// allocate.
//
//   FrameList list;
//   list.build(world, atlas, look, width, height, FrameList::Motion::Interpolated);
//   for (const MeshBatch& b : list.opaqueBatches) ...   // list.instances[b.first .. b.first+b.count)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace sbs {

class World;
class UiAtlas;
class Node;
class ViewVolume;
class MeshRenderer;
struct MeshFile;

// The scene's look: sky, fog and ambient. Fog melts lit colours into the sky colour seen in the
// same direction, so far objects dissolve into the horizon.
struct RenderLook {
  Color skyHorizon{1.0f, 0.80f, 0.66f, 1.0f};  // peach
  Color skyTop{0.71f, 0.62f, 0.90f, 1.0f};     // lilac
  Color ambient{0.46f, 0.49f, 0.62f, 1.0f};    // cool
  float lightScale = 0.72f;                    // how strong the directional light is against ambient
  float fogStart = 30.0f;
  float fogEnd = 120.0f;
  Color textOutline{0.12f, 0.07f, 0.16f, 0.85f};
};

struct MeshInstance {
  Mat4 model;
  Color color;
};

// A run of instances drawn by one instanced call.
struct MeshBatch {
  uint32_t mesh = 0;  // mesh slot (see FrameList::kCoarse, kFirstFileSlot)
  bool lit = true;
  uint32_t first = 0;  // into FrameList::instances
  uint32_t count = 0;
};

struct UiVertex {
  Vec2 pos;  // framebuffer pixels, y down
  Vec2 uv;
  Color color;
  float outline;
};

class FrameList {
 public:
  enum class Motion { Current, Interpolated };

  // Mesh slots: each primitive at its index in kPrimitiveMeshNames (full detail), then coarse at
  // index + kCoarse; mesh files take the slots from kFirstFileSlot on, in the order first drawn.
  static constexpr size_t kCoarse = kPrimitiveMeshNames.size();
  static constexpr size_t kFirstFileSlot = 2 * kPrimitiveMeshNames.size();
  static constexpr size_t kMaxSlots = 1u << 16;
  // Round shapes whose radius covers fewer pixels than this draw coarse: at that size the extra
  // sides do not show, and on a software rasteriser the vertex work is most of a frame.
  static constexpr float kCoarseBelowPixels = 24.0f;

  FrameList();

  // Fills the list for a width x height framebuffer; the UI is laid out for the world's screen
  // size and stretched to it. `look` is the renderer's, replaced by the scene's Environment.
  void build(World& world, const UiAtlas& atlas, const RenderLook& look, int width, int height,
             Motion motion);

  // --- view ----------------------------------------------------------------------------------
  bool hasCamera = false;  // without one only the sky and the UI draw
  RenderLook look;
  Mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
  Vec3 cameraPos{0.0f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
  Vec3 lightDir{0.0f, -1.0f, 0.0f}, lightColor{1.0f};

  // --- meshes --------------------------------------------------------------------------------
  std::vector<MeshInstance> instances;  // the opaque batches' instances, then the see-through ones
  std::vector<MeshBatch> opaqueBatches, seeThroughBatches;
  // Mesh files by slot - kFirstFileSlot, kept from frame to frame so a slot keeps its mesh; `file`
  // is valid for the frame that built the list (a slot first used this frame gets uploaded now).
  struct FileSlot {
    uint32_t id;  // MeshFile::id: another world's mesh at a reused address gets a slot of its own
    const MeshFile* file;
  };
  std::vector<FileSlot> meshFiles;
  int culled = 0;

  // --- shadows and particles -----------------------------------------------------------------
  std::vector<Vec4> quads;
  size_t shadowCount = 0, particleCount = 0;

  // --- UI ------------------------------------------------------------------------------------
  std::vector<UiVertex> ui;
  int uiQuads = 0;

 private:
  struct Item {
    uint32_t key;  // lit ? 0 : 1 << 16 | mesh slot
    float depth;   // distance along the view axis
    MeshInstance instance;
  };
  void buildView(World& world, int width, int height);
  void buildMeshes(World& world, const ViewVolume& viewVolume);
  void buildQuads(World& world, const ViewVolume& viewVolume);
  void buildUi(World& world, const UiAtlas& atlas, int width, int height);
  uint32_t fileSlot(const MeshFile& file);
  Mat4 drawnMatrix(World& world, const Node& node) const;
  void batch(std::vector<Item>& items, std::vector<MeshBatch>& out);

  bool interpolate_ = false;
  std::vector<Item> opaque_, seeThrough_;
  std::vector<MeshRenderer*> candidates_;
  std::vector<std::string> reportedSprites_;
};

}  // namespace sbs
