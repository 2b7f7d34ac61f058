/*
 * Flattens the live scene into the arrays a renderer draws from: batched mesh instances, shadow
 * and particle quads, and UI triangles. A build fixes the look, empties the lists, then takes the
 * view, the meshes, the quads and the UI in that order; the view comes first because culling and
 * depth sorting read its matrices and axes. Batches hold ranges of one shared instance array, and
 * shadows and particles share one quad array, so the order in which they are appended is part of
 * the result. Poses go through drawnMatrix, which picks between the interpolated and the stepped
 * one.
 */
#include "platform/render/frame_list.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/loop/fixed_step_motion.h"
#include "platform/loop/world.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/gl/ui_atlas.h"
#include "platform/render/mesh_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/render/view_culling.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"

namespace sbs {

namespace {

// Sits above the mesh slot in a sort key, so lit meshes sort before unlit ones and batch() can
// mask the two apart. Slots must stay below 65536.
constexpr uint32_t kUnlitBit = 1u << 16;
// Only round primitives ever draw coarse (a box has nothing to drop, and a second key would split
// its batch).
constexpr std::array<bool, kPrimitiveMeshNames.size()> kRound{false, true, true, true, true, false};

// The renderer's own look with the scene's sky, fog and ambient, when it has an Environment.
RenderLook lookWith(RenderLook look, const Environment* environment) {
  // The look is a copy, so the caller's base look keeps its own values, and what an Environment
  // does not set, such as lightScale, passes through.
  if (!environment) return look;
  look.skyHorizon = environment->skyHorizon;
  look.skyTop = environment->skyTop;
  look.ambient = environment->ambient;
  look.fogStart = environment->fogStart;
  look.fogEnd = environment->fogEnd;
  return look;
}

float canvasScale(const Node& node, Vec2 screen) {
  const Canvas* canvas = node.getComponentInParent<Canvas>();
  return canvas ? canvas->scaleFor(screen) : 1.0f;
}

// --- UI geometry -------------------------------------------------------------------------------

void pushQuad(std::vector<UiVertex>& out, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c,
              float outline) {
  // Two triangles, a-b-e and a-e-d, sharing the diagonal from p0 to p1: six vertices per quad,
  // with no index list.
  const UiVertex a{p0, uv0, c, outline}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, c, outline};
  const UiVertex d{{p0.x, p1.y}, {uv0.x, uv1.y}, c, outline}, e{p1, uv1, c, outline};
  out.push_back(a);
  out.push_back(b);
  out.push_back(e);
  out.push_back(a);
  out.push_back(e);
  out.push_back(d);
}

// A sprite in nine parts: corners of equal width and height (a share of the shorter side), edges
// stretched one way, the middle both ways.
int pushSliced(std::vector<UiVertex>& out, const Rect& r, Vec2 uv0, Vec2 uv1, float slice, const Color& c) {
  // A 200 x 80 rect with slice 0.25 has corners of 20: columns at 0, 20, 180 and 200, rows at 0,
  // 20, 60 and 80, while the sprite is cut at 0.25 and 0.75 of its width and height.
  const float corner = std::min(r.width, r.height) * slice;
  const std::array<float, 4> xs{r.x, r.x + corner, r.x + r.width - corner, r.x + r.width};
  const std::array<float, 4> ys{r.y, r.y + corner, r.y + r.height - corner, r.y + r.height};
  const std::array<float, 4> us{uv0.x, uv0.x + (uv1.x - uv0.x) * slice, uv1.x - (uv1.x - uv0.x) * slice,
                                uv1.x};
  const std::array<float, 4> vs{uv0.y, uv0.y + (uv1.y - uv0.y) * slice, uv1.y - (uv1.y - uv0.y) * slice,
                                uv1.y};
  for (size_t j = 0; j < 3; ++j)
    for (size_t i = 0; i < 3; ++i)
      pushQuad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c, 0.0f);
  return 9;
}

// A radial fill: a wedge about the rect's centre, cut exactly at the rect's corners.
void pushRadial(std::vector<UiVertex>& out, const Rect& r, Vec2 uv0, Vec2 uv1, const Image& image,
                float fill) {
  if (fill <= 0.0f) return;
  const Vec2 c = r.center(), half(r.width * 0.5f, r.height * 0.5f);
  const float pi = glm::pi<float>(), twoPi = glm::two_pi<float>();
  // Angles counter-clockwise from the right, y up; origin 0 bottom, 1 right, 2 top, 3 left.
  const std::array<float, 4> origins{-pi * 0.5f, 0.0f, pi * 0.5f, pi};
  const float start = origins[static_cast<size_t>(std::clamp(image.fillOrigin, 0, 3))];
  const float sign = image.fillClockwise ? -1.0f : 1.0f;
  const float sweep = fill * twoPi;
  // Six places are enough: the start, at most four corners and the end.
  std::array<float, 6> steps{};  // offsets along the sweep: the start, corners inside, the end
  int n = 0;
  steps[static_cast<size_t>(n++)] = 0.0f;
  for (Vec2 corner :
       {Vec2(half.x, half.y), Vec2(-half.x, half.y), Vec2(-half.x, -half.y), Vec2(half.x, -half.y)}) {
    float delta = sign * (std::atan2(corner.y, corner.x) - start);
    // fmod keeps the sign of its input, so a turn is added and the remainder taken again to land
    // in 0 to 2 pi: -90 degrees becomes 270.
    delta = std::fmod(std::fmod(delta, twoPi) + twoPi, twoPi);
    // On a square filled 0.25 counter-clockwise from the bottom, the corners lie 135, 225, 315 and
    // 45 degrees from the start. Only the last is inside the 90 degree sweep, so the steps are 0,
    // 45 and 90: two triangles.
    if (delta > 0.0f && delta < sweep) steps[static_cast<size_t>(n++)] = delta;
  }
  // The corners were visited in a fixed order, not in sweep order, so the steps need sorting
  // before neighbours can form triangles.
  steps[static_cast<size_t>(n++)] = sweep;
  // A handful of values: insertion sort (std::sort here trips g++ 12's -O3 bounds warning).
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && steps[static_cast<size_t>(j)] < steps[static_cast<size_t>(j - 1)]; --j)
      std::swap(steps[static_cast<size_t>(j)], steps[static_cast<size_t>(j - 1)]);
  const auto point = [&](float delta) {
    const float a = start + sign * delta;
    const Vec2 d(std::cos(a), std::sin(a));
    // The nearer of the vertical and horizontal edges is where the ray leaves the rect. A
    // direction almost parallel to an edge gets a huge distance instead of a division by 0, so the
    // other edge decides.
    const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f,
                             std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f);
    return Vec2(c.x + d.x * t, c.y - d.y * t);  // back to window pixels, y down
  };
  const auto vertex = [&](Vec2 p) {
    const Vec2 t = (p - r.min()) / glm::max(Vec2(r.width, r.height), Vec2(1e-6f));
    return UiVertex{p, uv0 + (uv1 - uv0) * t, image.color, 0.0f};
  };
  // A fan about the centre, one triangle for each pair of neighbouring steps.
  for (int i = 0; i + 1 < n; ++i) {
    out.push_back(vertex(c));
    out.push_back(vertex(point(steps[static_cast<size_t>(i)])));
    out.push_back(vertex(point(steps[static_cast<size_t>(i) + 1])));
  }
}

// One text's glyphs, aligned in `rect` line by line; light text gets the dark rim that keeps it
// readable over any background. Returns the quads pushed.
int pushText(std::vector<UiVertex>& out, const UiAtlas& atlas, const Text& text, const Rect& rect, float px) {
  const float k = px / UiAtlas::kGlyphPixels;
  const TextAlignment align = text.align();
  const std::string_view all(text.text);
  int lines = 1;
  // Lines are newlines plus one, so an empty text still has one line and a trailing newline adds a
  // blank one that counts in the alignment.
  for (char ch : all) lines += ch == '\n' ? 1 : 0;
  const float lineH = atlas.lineHeight() * k;
  const float blockH = lineH * static_cast<float>(lines);
  float top = rect.y;
  // Above 0 the block stays at the top. Two lines of 30 in a rect 100 high start 20 down when
  // centred and 40 down when set to the bottom.
  if (align.vertical == 0) top = rect.y + (rect.height - blockH) * 0.5f;
  if (align.vertical < 0) top = rect.y + rect.height - blockH;
  const float luminance = 0.299f * text.color.x + 0.587f * text.color.y + 0.114f * text.color.z;
  // White has luminance 1 and gets the rim; pure red, at 0.299, does not.
  const float outline = luminance > 0.5f ? 0.22f : 0.0f;
  int quads = 0;
  size_t start = 0;
  for (int line = 0; line < lines; ++line) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view s = all.substr(start, end - start);
    const float w = atlas.lineWidth(s) * k;
    float x = rect.x;
    if (align.horizontal == 0) x = rect.x + (rect.width - w) * 0.5f;
    if (align.horizontal > 0) x = rect.x + rect.width - w;
    const float baseline = top + atlas.ascent() * k + lineH * static_cast<float>(line);
    for (char ch : s) {
      const UiAtlas::Glyph& g = atlas.glyph(ch);
      // A glyph without width pushes no quad but still advances x below.
      if (g.size.x > 0.0f) {
        const Vec2 p0(x + g.offset.x * k, baseline + g.offset.y * k);
        pushQuad(out, p0, p0 + g.size * k, g.uvMin, g.uvMax, text.color, outline);
        ++quads;
      }
      x += g.advance * k;
    }
    // After the last line this lies past the end of the text, where substr would throw; the loop
    // stops first only because `lines` was counted from the same newlines.
    start = end + 1;
  }
  return quads;
}

}  // namespace

FrameList::FrameList() {
  // The lists are cleared, not freed, between builds, so these sizes only spare the first frames
  // their growth.
  opaque_.reserve(512);
  seeThrough_.reserve(64);
  instances.reserve(576);
  opaqueBatches.reserve(64);
  seeThroughBatches.reserve(64);
  quads.reserve(1024);
  meshFiles.reserve(16);
  ui.reserve(4096);
}

void FrameList::build(World& world, const UiAtlas& atlas, const RenderLook& baseLook, int width, int height,
                      Motion motion) {
  interpolate_ = motion == Motion::Interpolated;
  // The motion gets the step's alpha before the first drawnMatrix() call of this build.
  if (interpolate_) world.motion().beginDraw(world.stepAlpha());
  look = lookWith(baseLook, world.render().environment());
  instances.clear();
  opaqueBatches.clear();
  seeThroughBatches.clear();
  quads.clear();
  ui.clear();
  culled = uiQuads = 0;
  shadowCount = particleCount = 0;
  // Checked after the clearing, so a window without area leaves empty lists rather than the last
  // frame's, and buildView never divides by a height of 0.
  if (width <= 0 || height <= 0) return;
  buildView(world, width, height);
  if (hasCamera) {
    // The last argument is the number of pixels one unit covers at distance 1: proj[1][1] is 1 /
    // tan(fov / 2), so 60 degrees on a 720 pixel high picture gives 1.732 * 360, about 624.
    const ViewVolume viewVolume(viewProj, cameraPos, look.fogEnd,
                                proj[1][1] * static_cast<float>(height) * 0.5f);
    buildMeshes(world, viewVolume);
    buildQuads(world, viewVolume);
  }
  buildUi(world, atlas, width, height);
}

Mat4 FrameList::drawnMatrix(World& world, const Node& node) const {
  return interpolate_ ? world.motion().drawnMatrix(node) : node.worldMatrix();
}

void FrameList::buildView(World& world, int width, int height) {
  Render& render = world.render();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  Camera* camera = render.mainCamera();
  hasCamera = camera != nullptr;
  view = Mat4(1.0f);
  // Values for a scene with no camera, so that the members never carry over the view of an earlier
  // build. Meshes and quads are then skipped, but the UI is still built.
  proj = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
  cameraPos = Vec3(0.0f);
  cameraRight = {1, 0, 0};
  cameraUp = {0, 1, 0};
  cameraForward = {0, 0, 1};
  if (camera) {
    const Node* cn = camera->node();
    proj = camera->projectionMatrix(aspect);
    const Mat4 drawn = drawnMatrix(world, *cn);
    // Exact equality is meant: a camera drawn where its node stands uses the same viewMatrix()
    // that game code reads, so the picture and worldToScreenPoint agree to the bit.
    if (drawn == cn->worldMatrix()) {
      view = camera->viewMatrix();
      cameraPos = cn->position();
      cameraRight = cn->right();
      cameraUp = cn->up();
      cameraForward = cn->forward();
    } else {
      // Between steps: the drawn pose without its scale, as Camera::viewMatrix takes the node's.
      cameraRight = glm::normalize(Vec3(drawn[0]));
      cameraUp = glm::normalize(Vec3(drawn[1]));
      cameraForward = glm::normalize(Vec3(drawn[2]));
      cameraPos = Vec3(drawn[3]);
      const Mat4 pose(Vec4(cameraRight, 0.0f), Vec4(cameraUp, 0.0f), Vec4(cameraForward, 0.0f),
                      Vec4(cameraPos, 1.0f));
      view = glm::inverse(pose);
    }
    if (camera->viewOffset != Vec3(0.0f)) {
      const Vec3 o = camera->viewOffset;
      // Position and view must shift together, or culling and depth would work from another eye
      // than the picture. Moving the eye by o along its own axes equals moving everything by -o in
      // camera space, hence the translation on the left of the view.
      cameraPos += cameraRight * o.x + cameraUp * o.y + cameraForward * o.z;
      view = glm::translate(Mat4(1.0f), -o) * view;
    }
  }
  viewProj = proj * view;
  const Light* light = render.light();
  lightDir = light ? light->direction() : glm::normalize(Vec3(0.5f, -0.7f, 0.5f));
  lightColor = (light ? Vec3(light->color) * light->intensity : Vec3(1.0f, 0.956f, 0.839f)) * look.lightScale;
}

uint32_t FrameList::fileSlot(const MeshFile& file) {
  // Matched by id, with the pointer refreshed on each use, so a file that comes back as another
  // object keeps its slot. A build does not clear meshFiles, so slots also hold from frame to
  // frame.
  for (size_t i = 0; i < meshFiles.size(); ++i)
    if (meshFiles[i].id == file.id) {
      meshFiles[i].file = &file;
      return static_cast<uint32_t>(kFirstFileSlot + i);
    }
  if (kFirstFileSlot + meshFiles.size() >= kMaxSlots) return 0;  // no key left for it: a box
  meshFiles.push_back({file.id, &file});
  return static_cast<uint32_t>(kFirstFileSlot + meshFiles.size() - 1);
}

void FrameList::buildMeshes(World& world, const ViewVolume& viewVolume) {
  Render& render = world.render();
  opaque_.clear();
  seeThrough_.clear();
  // Most of a long course is out of view and still: only the cells the view's z range covers are
  // walked, with what moved. Taken in the order the renderers became live, as the full list is,
  // so equal things draw in the same order whatever cells they came from.
  CullIndex& index = render.cullIndex();
  candidates_.clear();
  index.gather(viewVolume.zMin(), viewVolume.zMax(), candidates_);
  std::sort(candidates_.begin(), candidates_.end(),
            [](const MeshRenderer* a, const MeshRenderer* b) { return a->liveOrder_ < b->liveOrder_; });
  // Starts with the renderers the index never offered; those the view test rejects are added
  // below. With 900 live, 120 offered and 30 rejected, culled ends at 810.
  culled = static_cast<int>(render.renderers().size() - candidates_.size());
  FixedStepMotion& motion = world.motion();
  for (MeshRenderer* mr : candidates_) {
    const Node& node = *mr->node();
    const MeshRenderer::DrawnMesh& drawn = mr->drawnMesh();
    const Mat4 model = drawnMatrix(world, node);
    const BoundingSphere bounds =
        drawn.file ? boundsOfMesh(model, drawn.file->radius) : boundsOfUnitShape(model);
    // Still and drawn where it stands: its cell holds it until it moves again (the node is clean
    // now, so the next change tells the index).
    if (CullIndex::isMoving(*mr) && !motion.carries(node)) index.settle(*mr, bounds);
    if (!viewVolume.sees(bounds)) {
      ++culled;
      continue;
    }
    const auto& mats = mr->drawnMaterials();
    // Only the first material is drawn; a renderer without one takes the default, and a material
    // without a shader counts as lit and opaque.
    const Material* m = mats.empty() ? &render.defaultMaterial() : mats.front();
    const Shader* shader = m->shader;
    const bool lit = !shader || shader->lit;
    const bool blended = shader && shader->transparent();
    Color color = m->drawnColor();
    // Alpha means nothing without blending, so opaque colours are forced to 1. A fully clear
    // blended mesh is dropped, without being counted as culled.
    if (!blended) color.w = 1.0f;
    if (blended && color.w <= 0.0f) continue;
    size_t mesh = drawn.primitive;
    if (drawn.file)
      mesh = fileSlot(*drawn.file);
    else if (kRound[mesh] && viewVolume.pixelRadius(bounds) < kCoarseBelowPixels)
      mesh += kCoarse;
    // Mesh 3 gives key 3 when lit and 65536 + 3 = 65539 when unlit.
    const uint32_t key = (lit ? 0u : kUnlitBit) | static_cast<uint32_t>(mesh);
    // Depth along the view axis, not the straight distance to the eye; only the see-through sort
    // uses it.
    const float depth = glm::dot(Vec3(model[3]) - cameraPos, cameraForward);
    (blended ? seeThrough_ : opaque_).push_back({key, depth, {model, color}});
  }
  // Opaque items are grouped by key for the longest runs. Blended ones must go far to near, as
  // each mixes with what is already drawn, so equal meshes share a batch only when they are
  // neighbours in depth.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
  std::sort(seeThrough_.begin(), seeThrough_.end(),
            [](const Item& a, const Item& b) { return a.depth > b.depth; });
  batch(opaque_, opaqueBatches);
  batch(seeThrough_, seeThroughBatches);
}

// Runs of equal keys become one batch each.
void FrameList::batch(std::vector<Item>& items, std::vector<MeshBatch>& out) {
  // Keys 1, 1, 3 become two batches, instances 0 to 1 and instance 2. The start is the current
  // size of the shared array, so the see-through batches carry on after the opaque ones.
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && items[j].key == items[i].key) ++j;
    out.push_back({items[i].key & (kUnlitBit - 1), (items[i].key & kUnlitBit) == 0,
                   static_cast<uint32_t>(instances.size()), static_cast<uint32_t>(j - i)});
    for (size_t k = i; k < j; ++k) instances.push_back(items[k].instance);
    i = j;
  }
}

void FrameList::buildQuads(World& world, const ViewVolume& viewVolume) {
  Render& render = world.render();
  for (BlobShadow* s : render.shadows()) {
    // Only the translation is used: the node's turn and scale do not change its shadow.
    const Vec3 p(drawnMatrix(world, *s->node())[3]);
    const float above = std::max(0.0f, p.y - s->groundY);
    // With fadeHeight 4, a node 1 above the ground has fade 0.75: radius 0.5 draws at 0.5 * 0.9 =
    // 0.45 and opacity 0.35 at about 0.26. A node below groundY counts as on it, and a fadeHeight
    // of 0 turns fading off.
    const float fade = s->fadeHeight > 0.0f ? std::clamp(1.0f - above / s->fadeHeight, 0.0f, 1.0f) : 1.0f;
    if (fade <= 0.0f || s->radius <= 0.0f) continue;
    // Lifted slightly so the shadow does not share a plane with ground at groundY and flicker
    // against it.
    const Vec3 centre(p.x, s->groundY + 0.015f, p.z);
    const float size = s->radius * (0.6f + 0.4f * fade);
    // The quad's corners are size * sqrt(2) from its centre.
    if (!viewVolume.sees({centre, size * 1.4143f})) continue;
    // Each quad is two entries, centre with size and then its look. A shadow's second entry holds
    // its strength in x, a particle's holds a whole colour.
    quads.push_back({centre, size});
    quads.push_back({s->opacity * fade, 0.0f, 0.0f, 0.0f});
  }
  // Must be taken before any particle is pushed: the particle count below is what remains after
  // the shadows.
  shadowCount = quads.size() / 2;
  for (ParticleEmitter* e : render.emitters()) {
    if (e->particles().empty()) continue;
    const Mat4 m = drawnMatrix(world, *e->node());
    // The floor keeps a lifetime of 0 from dividing by 0. Alpha falls evenly with age: at 0.5 of a
    // lifetime of 2 it is 0.75 of the start colour's.
    const float life = std::max(e->lifetime, 1e-4f);
    for (const Particle& p : e->particles()) {
      // Particle positions are relative to the emitter's node, so the whole cloud follows it; the
      // size is taken as it is, without the node's scale.
      const Vec3 w(m * Vec4(p.position, 1.0f));
      Color c = e->startColor;
      c.w *= std::clamp(1.0f - p.age / life, 0.0f, 1.0f);
      quads.push_back({w, e->startSize});
      quads.push_back(c);
    }
  }
  particleCount = quads.size() / 2 - shadowCount;
}

void FrameList::buildUi(World& world, const UiAtlas& atlas, int width, int height) {
  Scene* scene = world.scene();
  if (!scene) return;
  const Vec2 screen = world.settings().screenSize;
  // Layout works in screenSize units and the vertices in framebuffer pixels: a 1280 wide
  // framebuffer over a 640 wide screen doubles x.
  const Vec2 toFb(static_cast<float>(width) / std::max(screen.x, 1.0f),
                  static_cast<float>(height) / std::max(screen.y, 1.0f));
  UiSystem& uiSystem = world.ui();
  // A button under the finger looks pressed from the moment it is pressed, not only once it
  // clicks: its image darker, the button with its contents a little sunk about its centre.
  const Button* held = uiSystem.heldButton();
  const Node* heldNode = held ? held->node() : nullptr;
  const Vec2 heldCentre = heldNode ? uiSystem.screenRect(*heldNode).center() : Vec2(0.0f);
  for (Node* node : uiSystem.drawnNodes()) {
    Node& n = *node;
    if (!n.activeInHierarchy()) continue;
    const Image* image = n.getComponent<Image>();
    const Text* text = n.getComponent<Text>();
    if (!(image && image->enabled()) && !(text && text->enabled() && !text->text.empty())) continue;
    Rect rect = uiSystem.screenRect(n);
    bool sunk = false;
    // Climbs the parents until it meets the held button, so the button itself and everything
    // beneath it sink together.
    for (const Node* up = &n; up && heldNode && !sunk; up = up->parent()) sunk = up == heldNode;
    if (sunk) {
      const Vec2 lo = heldCentre + (rect.min() - heldCentre) * Button::kPressedScale;
      rect = {lo.x, lo.y, rect.width * Button::kPressedScale, rect.height * Button::kPressedScale};
    }
    rect = {rect.x * toFb.x, rect.y * toFb.y, rect.width * toFb.x, rect.height * toFb.y};
    if (image && image->enabled() && image->color.w > 0.0f) {
      Color color = image->color;
      // Only the button's own image darkens; its contents just sink. Alpha stays as it was.
      if (&n == heldNode) color = Color(Vec3(color) * Button::kPressedShade, color.w);
      // Both corners sit on the same solid texel, so an image with no sprite, or an unknown one,
      // shows its plain colour.
      Vec2 uv0 = atlas.solidUv(), uv1 = uv0;
      float slice = 0.0f;
      if (!image->sprite.empty()) {
        if (const UiAtlas::Sprite* s = atlas.sprite(image->sprite)) {
          uv0 = s->uvMin;
          uv1 = s->uvMax;
          slice = s->slice;
        } else if (std::find(reportedSprites_.begin(), reportedSprites_.end(), image->sprite) ==
                   reportedSprites_.end()) {
          // Remembered by name, so a missing sprite is logged once and not every frame.
          reportedSprites_.push_back(image->sprite);
          world.services().log.debug(n.path() + ": Image: no sprite \"" + image->sprite +
                                     "\" (heart, roundedRect, gem, hand, circle); drawing a plain rect");
        }
      }
      const float fill = image->fill();
      // Nine parts are used only for a full image; a partly filled one takes a branch below and is
      // cut from the stretched sprite. The minus one makes up for the shared increment after the
      // branches: 9 - 1 + 1 = 9.
      if (slice > 0.0f && fill >= 1.0f) {
        uiQuads += pushSliced(ui, rect, uv0, uv1, slice, color) - 1;
      } else if (image->fillKind() == FillMethod::Radial) {
        pushRadial(ui, rect, uv0, uv1, *image, fill);
      } else if (fill > 0.0f) {
        const Rect part = image->filledRect(rect);
        // The filled part as shares of the whole rect, so a fill uncovers the sprite instead of
        // squeezing it: half of a 200 wide image, from the left, shows u from 0 to 0.5.
        const Vec2 t0 = (part.min() - rect.min()) / glm::max(Vec2(rect.width, rect.height), Vec2(1e-6f));
        const Vec2 t1 = (part.max() - rect.min()) / glm::max(Vec2(rect.width, rect.height), Vec2(1e-6f));
        pushQuad(ui, part.min(), part.max(), uv0 + (uv1 - uv0) * t0, uv0 + (uv1 - uv0) * t1, color, 0.0f);
      }
      ++uiQuads;
    }
    // Pushed after the node's image, so a label lies over its own background. Font size 24 at
    // canvas scale 1.5 and twice the framebuffer height is 72 pixels.
    if (text && text->enabled() && !text->text.empty() && text->color.w > 0.0f)
      uiQuads += pushText(ui, atlas, *text, rect,
                          static_cast<float>(text->fontSize) * canvasScale(n, screen) * toFb.y *
                              (sunk ? Button::kPressedScale : 1.0f));
  }
}

}  // namespace sbs
