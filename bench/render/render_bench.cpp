// Drawing cost of a level-sized scene: 300 mesh renderers (six primitives, a dozen materials,
// a few see-through ones), blob shadows, a particle effect and a small UI, at 540x960 offscreen.
// Run under a display (xvfb-run -a build/release/bench/sbs_render_bench); the counters give the
// draw calls per frame. "Submit" is the CPU cost of building and issuing a frame; "Frame" also
// waits for the GPU (with Mesa's llvmpipe that is the software rasteriser's time).
// The Level1 benchmarks draw the shipped first level at its start, at 540x960 and 1080x1920, and
// play it through (Level1Play). GrownCourseSubmit draws the 900 frames after the first of level 1 grown
// 1, 2, 4 and 10 times along z (grown_course.h) as the bot plays them, the frames in which every
// size draws about the same instances: the time is the submit's
// CPU (this thread's, building the frame list and issuing the calls; the software rasteriser's
// threads are not in it), drawWall_ms adds waiting for the GPU. WindowPresent is the window's
// whole drawing, into a real window's back buffer and swapped to the screen (no vertical sync), in
// wall time, over the same 900 frames of x1 and x10 (after the level's first, its warm-up); its
// whole_ms adds the game's own frame (game_us: the bot, World::frame and the particles) to it, the
// frame a player waits for. The wall times follow the machine's load (llvmpipe rasterises on every
// core): on a shared machine, compare runs side by side, or pin one run to one core with
// LP_NUM_THREADS=0 (the rasteriser then works on the drawing thread).
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "couple/player_info.h"
#include "game/autoplay.h"
#include "game_types.h"
#include "platform/app/window_context.h"
#include "platform/assets/resources.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/offscreen_target.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/scene/node.h"
#include "platform/services/event_sink.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/ui/ui_components.h"
#include "render/grown_course.h"

namespace sbs {
namespace {

struct Fixture {
  CollectingSink sink;
  std::unique_ptr<World> world;
  GlWindow window;
  GlRenderer renderer;
  OffscreenTarget target;
  std::string error;

  bool setUp() {
    registerEngineTypes();
    // Visible and at the game's size, so the window's own framebuffer is there to present.
    if (!window.open(540, 960, "render bench", true, error)) return false;
    if (!renderer.init(assetsDirOf(""), error)) return false;
    if (!target.create(540, 960, error)) return false;
    WorldSettings s;
    s.persistentStore = false;
    world = std::make_unique<World>(s, sink);
    Render& render = world->render();
    const char* shaders[] = {"Standard", "Standard", "Unlit", "VelkShader/OcclusionTransparent"};
    for (int k = 0; k < 12; ++k)
      render.defineMaterial(
          "M" + std::to_string(k), render.shader(shaders[k % 4]),
          {{"_Color", {0.2f + 0.06f * static_cast<float>(k), 0.6f, 0.5f, k % 4 == 3 ? 0.4f : 1.0f}}});
    auto scene = std::make_unique<Scene>("bench");
    Node* cam = scene->addRoot("Camera");
    cam->tag = "MainCamera";
    cam->setPosition({0, 5.5f, -8});
    cam->setEulerAngles({28, 0, 0});
    cam->addComponent<Camera>();
    scene->addRoot("Sun")->addComponent<Light>();
    const char* meshes[] = {"box", "sphere", "capsule", "cylinder", "cone", "plane"};
    for (int i = 0; i < 300; ++i) {
      Node* n = scene->addRoot("N" + std::to_string(i));
      n->setPosition({static_cast<float>(i % 10) - 4.5f, 0.5f, static_cast<float>(i / 10) * 2.0f});
      auto* r = n->addComponent<MeshRenderer>();
      r->mesh = meshes[i % 6];
      // Mostly opaque; every 25th one see-through, as occluding props are.
      const int k = (i / 6) % 12;
      r->materialNames = {"M" + std::to_string(i % 25 == 0 ? 3 : k % 4 == 3 ? k - 1 : k)};
      if (i % 15 == 0) n->addComponent<BlobShadow>();
    }
    auto* fx = scene->addRoot("Sparkles")->addComponent<ParticleEmitter>();
    fx->looping = true;
    fx->rate = 40;
    Node* canvas = scene->addRoot("Canvas");
    canvas->addComponent<Canvas>();
    for (const char* sprite : {"heart", "gem", "hand", "roundedRect"}) {
      Node* n = canvas->addChild(sprite);
      n->addComponent<RectTransform>();
      n->addComponent<Image>()->sprite = sprite;
    }
    Node* label = canvas->addChild("Label");
    label->addComponent<RectTransform>()->sizeDelta = {600, 120};
    auto* text = label->addComponent<Text>();
    text->text = "LEVEL 12  TAP TO PLAY";
    text->fontSize = 60;
    text->color = {1, 1, 1, 1};
    world->setScene(std::move(scene));
    world->frame(1.0f / 60.0f);
    world->render().simulateParticles(0.5f);
    return true;
  }
};

Fixture* fixture() {
  static Fixture* f = [] {
    auto* made = new Fixture();
    if (!made->setUp()) return made;
    return made;
  }();
  return f;
}

void run(benchmark::State& state, bool waitForGpu) {
  Fixture* f = fixture();
  if (!f->error.empty()) {
    state.SkipWithError(("needs a display with OpenGL ES 3 (xvfb-run -a): " + f->error).c_str());
    return;
  }
  f->target.bind();
  for (auto _ : state) {
    f->renderer.draw(*f->world, 540, 960);
    if (waitForGpu) glFinish();
  }
  glFinish();
  state.counters["drawCalls"] = f->renderer.stats().drawCalls;
  state.counters["instances"] = f->renderer.stats().meshInstances;
  state.counters["triangles"] = f->renderer.stats().triangles;
}

// Level 1 as loaded, a few frames in, drawn with the first fixture's window and renderer (one
// context per process).
struct Level1 {
  CollectingSink sink;
  std::unique_ptr<World> world;
  std::vector<std::pair<int, std::unique_ptr<OffscreenTarget>>> targets;  // by width
  std::string error;

  bool setUp() {
    registerGameTypes();
    WorldSettings s;
    s.persistentStore = false;
    world = std::make_unique<World>(s, sink);
    world->services().store().set("Level", 1);
    auto scene = world->resources().loadScene("level1");
    if (!scene) {
      error = "level1 does not load";
      return false;
    }
    world->setScene(std::move(scene));
    for (int k = 0; k < 5; ++k) world->frame(1.0f / 60.0f);
    return true;
  }
  OffscreenTarget* target(int width, int height) {
    for (auto& [w, t] : targets)
      if (w == width) return t.get();
    auto t = std::make_unique<OffscreenTarget>();
    if (!t->create(width, height, error)) return nullptr;
    targets.emplace_back(width, std::move(t));
    return targets.back().second.get();
  }
};

void runLevel1(benchmark::State& state, bool waitForGpu) {
  Fixture* f = fixture();
  static Level1* level = [] {
    auto* made = new Level1();
    made->setUp();
    return made;
  }();
  if (!f->error.empty() || !level->error.empty()) {
    state.SkipWithError(
        ("needs a display with OpenGL ES 3 (xvfb-run -a): " + f->error + level->error).c_str());
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
  OffscreenTarget* target = level->target(w, h);
  if (!target) {
    state.SkipWithError(level->error.c_str());
    return;
  }
  level->world->setScreenSize({static_cast<float>(w), static_cast<float>(h)});
  target->bind();
  for (auto _ : state) {
    f->renderer.draw(*level->world, w, h);
    if (waitForGpu) glFinish();
  }
  glFinish();
  state.counters["drawCalls"] = f->renderer.stats().drawCalls;
  state.counters["instances"] = f->renderer.stats().meshInstances;
  state.counters["triangles"] = f->renderer.stats().triangles;
  state.counters["uiQuads"] = f->renderer.stats().uiQuads;
}

void BM_Level1Submit(benchmark::State& state) { runLevel1(state, false); }
void BM_Level1Frame(benchmark::State& state) { runLevel1(state, true); }
BENCHMARK(BM_Level1Submit)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level1Frame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 1 played by the bot at 60 frames a second, 540x960: each iteration is one whole frame of
// the game as the window runs it (the game's frame, the particles, drawing, waiting for the GPU),
// over the walk, the gate and the end scene. When a run ends the level loads again, off the
// clock. The heap allocations on this thread are counted in two parts: game_allocs_per_frame in
// the bot's step, World::frame and the particles (ours alone), draw_allocs_per_frame in the
// drawing, where the GL driver runs on this thread and allocates for itself (Mesa's llvmpipe: some
// hundreds a frame), so that figure is mostly the driver's and not a measure of ours (the frame
// list's own are BM_FrameListLevel1Walk's allocs/frame). gameFramesThatAllocate shows the game's
// come in a few frames, not in steady walking: the bot's own steps now and then, and the Continue
// the bot presses at the end, which loads the next level.
void BM_Level1Play(benchmark::State& state) {
  Fixture* f = fixture();
  if (!f->error.empty()) {
    state.SkipWithError(("needs a display with OpenGL ES 3 (xvfb-run -a): " + f->error).c_str());
    return;
  }
  registerGameTypes();
  struct : EventSink {
    void emit(const Json&) override {}
  } sink;  // the run's lines are not the measure
  WorldSettings s;
  s.persistentStore = false;
  World world(s, sink);
  std::unique_ptr<Autoplay> bot;
  const auto start = [&] {
    world.services().store().set("Level", 1);
    world.setScene(world.resources().loadScene("level1"));
    bot = std::make_unique<Autoplay>();
  };
  start();
  OffscreenTarget target;
  std::string error;
  if (!target.create(540, 960, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  target.bind();
  constexpr float dt = 1.0f / 60.0f;
  uint64_t gameAllocations = 0, drawAllocations = 0, gameFramesThatAllocate = 0;
  const auto frame = [&] {
    const uint64_t before = bench::allocationCount();
    if (!bot->step(world)) return false;
    world.frame(dt);
    world.render().simulateParticles(dt);
    const uint64_t game = bench::allocationCount();
    f->renderer.draw(world, 540, 960, FrameList::Motion::Interpolated);
    glFinish();
    gameAllocations += game - before;
    gameFramesThatAllocate += game > before ? 1 : 0;
    drawAllocations += bench::allocationCount() - game;
    return true;
  };
  for (int k = 0; k < 120; ++k) frame();  // warm up: first growth of every reused list
  gameAllocations = drawAllocations = gameFramesThatAllocate = 0;
  uint64_t frames = 0, runs = 0;
  int mostDrawCalls = 0;
  for (auto _ : state) {
    const bool going = frame();
    mostDrawCalls = std::max(mostDrawCalls, f->renderer.stats().drawCalls);
    ++frames;
    if (!going) {
      state.PauseTiming();
      start();
      ++runs;
      state.ResumeTiming();
    }
  }
  state.counters["game_allocs_per_frame"] =
      static_cast<double>(gameAllocations) / static_cast<double>(frames);
  state.counters["draw_allocs_per_frame"] =
      static_cast<double>(drawAllocations) / static_cast<double>(frames);
  state.counters["gameFramesThatAllocate"] = static_cast<double>(gameFramesThatAllocate);
  state.counters["mostDrawCalls"] = mostDrawCalls;
  state.counters["runsEnded"] = static_cast<double>(runs);
}
BENCHMARK(BM_Level1Play)->Iterations(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The grown course played frame by frame; `drawOne` draws a frame and returns the seconds the
// benchmark reports, the counters say the rest.
template <typename Draw>
void playGrown(benchmark::State& state, Draw drawOne) {
  Fixture* f = fixture();
  if (!f->error.empty()) {
    state.SkipWithError(("needs a display with OpenGL ES 3 (xvfb-run -a): " + f->error).c_str());
    return;
  }
  GrownCoursePlay play;
  std::string error;
  if (!play.open(static_cast<int>(state.range(0)), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The level's first frame makes what its pick-ups and effects will take (the warm-up): a load,
  // not a frame of play, so it is played before the clock starts.
  play.frame();
  double game = 0, cpu = 0, wall = 0, instances = 0, culled = 0;
  int mostDrawCalls = 0;
  for (auto _ : state) {
    const double g0 = wallSeconds();
    play.frame();  // off the clock, timed apart
    game += wallSeconds() - g0;
    const double c0 = threadSeconds(), w0 = wallSeconds();
    const double reported = drawOne(play.world());
    cpu += threadSeconds() - c0;
    wall += wallSeconds() - w0;
    state.SetIterationTime(reported);
    instances += f->renderer.stats().meshInstances;
    culled += f->renderer.stats().culled;
    mostDrawCalls = std::max(mostDrawCalls, f->renderer.stats().drawCalls);
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["game_us"] = game * 1e6 / frames;
  state.counters["cpu_ms"] = cpu * 1e3 / frames;
  state.counters["wall_ms"] = wall * 1e3 / frames;
  state.counters["whole_ms"] = (game + wall) * 1e3 / frames;
  state.counters["instances"] = instances / frames;
  state.counters["culled"] = culled / frames;
  state.counters["mostDrawCalls"] = mostDrawCalls;
}

void BM_GrownCourseSubmit(benchmark::State& state) {
  Fixture* f = fixture();
  OffscreenTarget target;
  std::string error;
  if (f->error.empty() && !target.create(540, 960, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  playGrown(state, [&](World& world) {
    target.bind();
    const double c0 = threadSeconds();
    f->renderer.draw(world, 540, 960, FrameList::Motion::Interpolated);
    const double submit = threadSeconds() - c0;
    glFinish();
    return submit;
  });
}
BENCHMARK(BM_GrownCourseSubmit)->Apply(growthRuns)->Unit(benchmark::kMillisecond);

// The window's frame as runWindow draws it, swapped without waiting for a vertical blank: what a
// frame costs, not the screen's rate.
void BM_WindowPresent(benchmark::State& state) {
  Fixture* f = fixture();
  GLFWwindow* window = f->window.handle();
  if (window) glfwSwapInterval(0);
  playGrown(state, [&](World& world) {
    glfwPollEvents();
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    const double w0 = wallSeconds();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f->renderer.draw(world, w, h, FrameList::Motion::Interpolated);
    glfwSwapBuffers(window);
    glFinish();
    return wallSeconds() - w0;
  });
}
// Only the frames in which x1's view is still on its course (kGrowthFrames): past them x1 draws
// ever less and would look cheaper for that alone.
BENCHMARK(BM_WindowPresent)
    ->Arg(1)
    ->Arg(10)
    ->Iterations(kGrowthFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_RenderSubmit300(benchmark::State& state) { run(state, false); }
void BM_RenderFrame300(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_RenderSubmit300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderFrame300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sbs
