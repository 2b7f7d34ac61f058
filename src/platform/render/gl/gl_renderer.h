// GlRenderer: draws a World with OpenGL ES 3.0 (desktop Mesa, and WebGL 2 in the browser: one code path).
//
// It owns GL objects only; what to draw is the frame list (render/frame_list.h), built on the CPU
// from world.render() (renderers, camera, light, particle emitters, blob shadows) and the UI nodes
// of the scene. The submit is one short function per pass, in order:
//   sky gradient (peach at the horizon, lilac above) -> opaque meshes, instanced by (shader, mesh)
//   -> blob shadows (one call) -> see-through meshes, back to front -> particles as billboards (one
//   call) -> the UI overlay (one call: every image and glyph samples one distance-field atlas).
// Materials are per-instance colours, so they never split a batch. Meshes outside the view or past
// the fog's end are skipped, and round ones small on screen draw with coarse meshes
// (render/view_culling.h). Mesh files ("Meshes/NAME") are uploaded the first time one is drawn
// and batch like primitives; they have no coarse version.
//
//   GlRenderer renderer;                     // with a current ES 3.0 context
//   if (!renderer.init(assetsDirOf(""), error)) ...
//   renderer.draw(world, framebufferWidth, framebufferHeight);   // into the bound framebuffer
//   renderer.draw(world, w, h, motion, 0.75);                    // the 3D at 3/4, the UI sharp
//   renderer.stats().drawCalls;
//
// The UI is laid out for world.settings().screenSize and stretched to the framebuffer, so a
// high-density framebuffer or a screenshot size draws the same layout.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/frame_list.h"

namespace sbs {

class World;

struct RenderStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int culled = 0;  // mesh instances outside the view or past the fog, not drawn
  int triangles = 0;
  int uiQuads = 0;
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the programs, builds the meshes and the UI atlas (the font from
  // <assetsDir>/fonts/Comfortaa-Bold.ttf). Needs a current context. False with `error` set.
  bool init(const std::string& assetsDir, std::string& error);
  // Draws one frame of `world` into the bound framebuffer of width x height pixels. The window
  // and the browser draw with Motion::Interpolated (what the fixed steps move, between its last
  // two steps); screenshots and tests draw every node where it is. A `sceneScale` in (0, 1] draws
  // the sky and the 3D passes into a multisampled framebuffer of their own at that share of the
  // width and height, stretched over the target, and the UI at the full size on top (the browser,
  // whose canvas then needs no antialiasing of its own, with its ResolutionSteps); 0 draws
  // everything straight into the target.
  void draw(World& world, int width, int height, FrameList::Motion motion = FrameList::Motion::Current,
            double sceneScale = 0.0);
  const RenderStats& stats() const { return stats_; }
  // The last frame's list (null before init succeeds).
  const FrameList* frameList() const;

  RenderLook look;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace sbs
