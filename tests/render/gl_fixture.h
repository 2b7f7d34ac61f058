// The one GL context of the render test process: a hidden window, the renderer on it and the
// offscreen targets the suites draw into, opened on first use and freed after the last test while
// the context still exists. Every render test file shares it, because a second window per process
// would mean a second context and resources that cannot be used across them.
//
//   GlShared& gl = glShared();                 // gl.error says why when there is no context
//   OffscreenTarget* target = gl.target(180, 320);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/window_context.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/offscreen_target.h"

namespace sbs::test {

struct GlShared {
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  std::vector<std::unique_ptr<OffscreenTarget>> targets;
  std::string error;

  // A target of that size, made once; null when there is no context or it cannot be made.
  OffscreenTarget* target(int width, int height) {
    if (!error.empty() || !renderer) return nullptr;
    for (auto& t : targets)
      if (t->width() == width && t->height() == height) return t.get();
    auto made = std::make_unique<OffscreenTarget>();
    if (!made->create(width, height, error)) return nullptr;
    targets.push_back(std::move(made));
    return targets.back().get();
  }

  // Targets and the renderer go before the window: they need its context.
  void release() {
    targets.clear();
    renderer.reset();
    window.reset();
  }
};

inline GlShared& glShared() {
  static GlShared gl = [] {
    GlShared g;
    registerEngineTypes();
    g.window = std::make_unique<GlWindow>();
    if (!g.window->open(64, 64, "render tests", false, g.error)) return g;
    g.renderer = std::make_unique<GlRenderer>();
    if (!g.renderer->init(assetsDirOf(""), g.error)) g.renderer.reset();
    return g;
  }();
  return gl;
}

// Frees the shared GL resources after the last test.
class GlSharedEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { glShared().release(); }
};
inline const auto* const kGlSharedEnvironment = ::testing::AddGlobalTestEnvironment(new GlSharedEnvironment);

}  // namespace sbs::test
