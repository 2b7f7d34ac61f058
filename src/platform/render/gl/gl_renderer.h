// GlRenderer: draws a World with OpenGL ES 3.0 (desktop Mesa, and WebGL 2 in the browser: one code path).
//
// It owns GL objects only; what to draw comes from world.render() (renderers, camera, light,
// particle emitters, blob shadows) and the UI nodes of the scene. One frame, in order:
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
//   renderer.stats().drawCalls;
//
// The UI is laid out for world.settings().screenSize and stretched to the framebuffer, so a
// high-density framebuffer or a screenshot size draws the same layout.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"

namespace sbs {

class World;

struct RenderStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int culled = 0;  // mesh instances outside the view or past the fog, not drawn
  int triangles = 0;
  int uiQuads = 0;
};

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

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the programs, builds the meshes and the UI atlas (the font from
  // <assetsDir>/fonts/Comfortaa-Bold.ttf). Needs a current context. False with `error` set.
  bool init(const std::string& assetsDir, std::string& error);
  // Draws one frame of `world` into the bound framebuffer of width x height pixels.
  void draw(World& world, int width, int height);
  const RenderStats& stats() const { return stats_; }

  RenderLook look;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
};

}  // namespace sbs
