#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_shaders.h"
#include "platform/render/gl/ui_atlas.h"
#include "platform/render/mesh_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render.h"
#include "platform/render/view_culling.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"

namespace sbs {

namespace {

constexpr const auto& kMeshNames = kPrimitiveMeshNames;
// Each primitive comes twice in the mesh buffer: full detail, then coarse at index + kCoarse. Only
// round ones ever draw coarse (a box has nothing to drop, and a second key would split its batch).
// Mesh files take the slots after them, in the order they were first drawn.
constexpr size_t kCoarse = kMeshNames.size();
constexpr size_t kFirstFileSlot = 2 * kMeshNames.size();
constexpr uint32_t kMeshBits = 16;  // a draw key is (program variant << kMeshBits) | mesh slot
constexpr uint32_t kMeshMask = (1u << kMeshBits) - 1;
constexpr std::array<bool, kMeshNames.size()> kRound{false, true, true, true, true, false};
// Round shapes whose radius covers fewer pixels than this draw coarse: at that size the extra
// sides do not show, and on a software rasteriser the vertex work is most of a frame.
constexpr float kCoarseBelowPixels = 24.0f;

GLuint compile(GLenum kind, const char* source, std::string& error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::array<char, 2048> log{};
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint link(const char* name, const char* vertex, const char* fragment, std::string& error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
  if (!vs || !fs) {
    error = std::string(name) + " program: " + error;
    if (vs) glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::array<char, 2048> log{};
    glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(name) + " program: " + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// GL takes buffer offsets as pointers; there is no other way to say "this many bytes in".
const void* offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

struct Instance {
  Mat4 model;
  Color color;
};

struct MeshItem {
  uint32_t key;  // program variant << kMeshBits | mesh slot
  float depth;   // distance along the view axis (see-through ones draw far to near)
  Instance instance;
};

struct UiVertex {
  Vec2 pos;
  Vec2 uv;
  Color color;
  float outline;
};

}  // namespace

struct GlRenderer::Impl {
  GLuint meshProgram = 0, skyProgram = 0, shadowProgram = 0, particleProgram = 0, uiProgram = 0;
  GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
  GLuint quadVao = 0, quadVbo = 0, quadInstanceVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, atlasTexture = 0, emptyVao = 0;
  struct MeshRange {
    GLsizei count = 0;
    size_t firstIndex = 0;
    GLuint vao = 0;
  };
  // The primitives (full, then coarse) in the shared buffers, then each mesh file in buffers of
  // its own: 16-bit indices are absolute in ES 3.0 (no base vertex), and a file may fill them.
  std::vector<MeshRange> meshes;
  struct FileMesh {
    uint32_t id;  // MeshFile::id
    size_t slot;
  };
  std::vector<FileMesh> fileMeshes;
  std::vector<GLuint> fileBuffers, fileVaos;
  UiAtlas atlas;
  std::vector<std::string> reportedSprites;

  // Per-frame lists: cleared, never shrunk, so steady frames do not allocate.
  std::vector<MeshItem> opaque, seeThrough;
  std::vector<Instance> instances;
  std::vector<Vec4> quadInstances;  // pairs: (centre, radius or size), (opacity | colour)
  std::vector<UiVertex> ui;

  struct Uniforms {
    GLint viewProj, lightDir, lightColor, ambient, lit, cameraPos, fog, skyHorizon, skyTop;
  } mesh{};
  GLint skyInvViewProj = -1, skySkyHorizon = -1, skySkyTop = -1;
  GLint shadowViewProj = -1;
  GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
  GLint uiScreen = -1, uiAtlas = -1, uiOutline = -1;

  ~Impl() {
    for (GLuint p : {meshProgram, skyProgram, shadowProgram, particleProgram, uiProgram})
      if (p) glDeleteProgram(p);
    const std::array<GLuint, 6> buffers{meshVbo, meshIbo, instanceVbo, quadVbo, quadInstanceVbo, uiVbo};
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    const std::array<GLuint, 4> vaos{meshVao, quadVao, uiVao, emptyVao};
    glDeleteVertexArrays(static_cast<GLsizei>(vaos.size()), vaos.data());
    if (!fileBuffers.empty()) glDeleteBuffers(static_cast<GLsizei>(fileBuffers.size()), fileBuffers.data());
    if (!fileVaos.empty()) glDeleteVertexArrays(static_cast<GLsizei>(fileVaos.size()), fileVaos.data());
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
  }

  void instanceAttribs(size_t firstInstance) {
    const size_t stride = sizeof(Instance), base = firstInstance * stride;
    for (GLuint i = 0; i < 5; ++i)
      glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                            offset(base + i * sizeof(Vec4)));
  }

  // Position and normal from the bound vertex buffer; the instance attributes enabled, their
  // pointers set per draw (instanceAttribs).
  static void meshAttribs() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offset(offsetof(MeshVertex, normal)));
    for (GLuint i = 2; i < 7; ++i) {
      glEnableVertexAttribArray(i);
      glVertexAttribDivisor(i, 1);
    }
  }

  // The slot of a mesh file, uploaded the first time it is drawn; later frames only look it up.
  size_t fileSlot(const MeshFile& file) {
    for (const FileMesh& f : fileMeshes)
      if (f.id == file.id) return f.slot;
    if (meshes.size() > kMeshMask) return 0;  // no key left for it: a box
    GLuint vao = 0;
    std::array<GLuint, 2> buffers{};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers.data());
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(file.mesh.vertices.size() * sizeof(MeshVertex)),
                 file.mesh.vertices.data(), GL_STATIC_DRAW);
    meshAttribs();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(file.mesh.indices.size() * sizeof(uint16_t)),
                 file.mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    fileVaos.push_back(vao);
    fileBuffers.insert(fileBuffers.end(), buffers.begin(), buffers.end());
    meshes.push_back({static_cast<GLsizei>(file.mesh.indices.size()), 0, vao});
    fileMeshes.push_back({file.id, meshes.size() - 1});
    return meshes.size() - 1;
  }

  void quadInstanceAttribs(size_t firstInstance) {
    const size_t stride = 2 * sizeof(Vec4), base = firstInstance * stride;
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), offset(base));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          offset(base + sizeof(Vec4)));
  }
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(const std::string& assetsDir, std::string& error) {
  auto impl = std::make_unique<Impl>();
  Impl& r = *impl;
  r.meshProgram = link("mesh", glsl::kMeshVertex, glsl::kMeshFragment, error);
  if (r.meshProgram) r.skyProgram = link("sky", glsl::kSkyVertex, glsl::kSkyFragment, error);
  if (r.skyProgram) r.shadowProgram = link("shadow", glsl::kShadowVertex, glsl::kShadowFragment, error);
  if (r.shadowProgram)
    r.particleProgram = link("particle", glsl::kParticleVertex, glsl::kParticleFragment, error);
  if (r.particleProgram) r.uiProgram = link("ui", glsl::kUiVertex, glsl::kUiFragment, error);
  if (!r.uiProgram) return false;
  if (!r.atlas.build(assetsDir + "/fonts/Comfortaa-Bold.ttf", error)) return false;

  const GLuint mp = r.meshProgram;
  r.mesh = {glGetUniformLocation(mp, "uViewProj"),   glGetUniformLocation(mp, "uLightDir"),
            glGetUniformLocation(mp, "uLightColor"), glGetUniformLocation(mp, "uAmbient"),
            glGetUniformLocation(mp, "uLit"),        glGetUniformLocation(mp, "uCameraPos"),
            glGetUniformLocation(mp, "uFog"),        glGetUniformLocation(mp, "uSkyHorizon"),
            glGetUniformLocation(mp, "uSkyTop")};
  r.skyInvViewProj = glGetUniformLocation(r.skyProgram, "uInvViewProj");
  r.skySkyHorizon = glGetUniformLocation(r.skyProgram, "uSkyHorizon");
  r.skySkyTop = glGetUniformLocation(r.skyProgram, "uSkyTop");
  r.shadowViewProj = glGetUniformLocation(r.shadowProgram, "uViewProj");
  r.particleViewProj = glGetUniformLocation(r.particleProgram, "uViewProj");
  r.particleRight = glGetUniformLocation(r.particleProgram, "uCameraRight");
  r.particleUp = glGetUniformLocation(r.particleProgram, "uCameraUp");
  r.uiScreen = glGetUniformLocation(r.uiProgram, "uScreen");
  r.uiAtlas = glGetUniformLocation(r.uiProgram, "uAtlas");
  r.uiOutline = glGetUniformLocation(r.uiProgram, "uOutlineColor");

  // Every primitive in one vertex and one index buffer; indices are absolute (ES 3.0 has no base
  // vertex), which 16 bits hold easily for these low-poly shapes.
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  glGenVertexArrays(1, &r.meshVao);
  r.meshes.reserve(kFirstFileSlot + 16);
  for (size_t i = 0; i < kFirstFileSlot; ++i) {
    const MeshData m =
        makePrimitiveMesh(kMeshNames[i % kCoarse], i < kCoarse ? MeshDetail::Full : MeshDetail::Coarse);
    const auto base = static_cast<uint16_t>(vertices.size());
    r.meshes.push_back({static_cast<GLsizei>(m.indices.size()), indices.size(), r.meshVao});
    vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
    for (uint16_t k : m.indices) indices.push_back(static_cast<uint16_t>(base + k));
  }
  glBindVertexArray(r.meshVao);
  glGenBuffers(1, &r.meshVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.meshVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
               vertices.data(), GL_STATIC_DRAW);
  Impl::meshAttribs();
  glGenBuffers(1, &r.meshIbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &r.instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
  r.instanceAttribs(0);

  // Shadows and particles: a unit quad from -1 to 1, two vec4 per instance.
  const std::array<float, 8> corners{-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &r.quadVao);
  glBindVertexArray(r.quadVao);
  glGenBuffers(1, &r.quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &r.quadInstanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.quadInstanceVbo);
  for (GLuint i = 1; i < 3; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  r.quadInstanceAttribs(0);

  glGenVertexArrays(1, &r.uiVao);
  glBindVertexArray(r.uiVao);
  glGenBuffers(1, &r.uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, outline)));

  glGenVertexArrays(1, &r.emptyVao);
  glBindVertexArray(0);

  glGenTextures(1, &r.atlasTexture);
  glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, UiAtlas::kSize, UiAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               r.atlas.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  r.opaque.reserve(512);
  r.seeThrough.reserve(64);
  r.instances.reserve(576);
  r.quadInstances.reserve(1024);
  r.ui.reserve(4096);
  impl_ = std::move(impl);
  return true;
}

namespace {

// --- UI geometry -------------------------------------------------------------------------------

void pushQuad(std::vector<UiVertex>& out, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& c,
              float outline) {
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
  std::array<float, 6> steps{};  // offsets along the sweep: the start, corners inside, the end
  int n = 0;
  steps[static_cast<size_t>(n++)] = 0.0f;
  for (Vec2 corner :
       {Vec2(half.x, half.y), Vec2(-half.x, half.y), Vec2(-half.x, -half.y), Vec2(half.x, -half.y)}) {
    float delta = sign * (std::atan2(corner.y, corner.x) - start);
    delta = std::fmod(std::fmod(delta, twoPi) + twoPi, twoPi);
    if (delta > 0.0f && delta < sweep) steps[static_cast<size_t>(n++)] = delta;
  }
  steps[static_cast<size_t>(n++)] = sweep;
  // A handful of values: insertion sort (std::sort here trips g++ 12's -O3 bounds warning).
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && steps[static_cast<size_t>(j)] < steps[static_cast<size_t>(j - 1)]; --j)
      std::swap(steps[static_cast<size_t>(j)], steps[static_cast<size_t>(j - 1)]);
  const auto point = [&](float delta) {
    const float a = start + sign * delta;
    const Vec2 d(std::cos(a), std::sin(a));
    const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f,
                             std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f);
    return Vec2(c.x + d.x * t, c.y - d.y * t);  // back to window pixels, y down
  };
  const auto vertex = [&](Vec2 p) {
    const Vec2 t = (p - r.min()) / glm::max(Vec2(r.width, r.height), Vec2(1e-6f));
    return UiVertex{p, uv0 + (uv1 - uv0) * t, image.color, 0.0f};
  };
  for (int i = 0; i + 1 < n; ++i) {
    out.push_back(vertex(c));
    out.push_back(vertex(point(steps[static_cast<size_t>(i)])));
    out.push_back(vertex(point(steps[static_cast<size_t>(i) + 1])));
  }
}

// The renderer's own look with the scene's sky, fog and ambient, when it has an Environment.
RenderLook lookWith(RenderLook look, const Environment* environment) {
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

}  // namespace

void GlRenderer::draw(World& world, int width, int height) {
  stats_ = {};
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& r = *impl_;
  Render& render = world.render();
  const RenderLook frameLook = lookWith(look, render.environment());
  const float aspect = static_cast<float>(width) / static_cast<float>(height);

  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(frameLook.skyHorizon.x, frameLook.skyHorizon.y, frameLook.skyHorizon.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Camera* camera = render.mainCamera();
  Mat4 view(1.0f), proj = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
  Vec3 cameraPos(0.0f), cameraRight(1, 0, 0), cameraUp(0, 1, 0), cameraForward(0, 0, 1);
  if (camera) {
    view = camera->viewMatrix();
    proj = camera->projectionMatrix(aspect);
    const Node* cn = camera->node();
    cameraPos = cn->position();
    cameraRight = cn->right();
    cameraUp = cn->up();
    cameraForward = cn->forward();
  }
  const Mat4 viewProj = proj * view;
  const ViewVolume viewVolume(viewProj, cameraPos, frameLook.fogEnd,
                              proj[1][1] * static_cast<float>(height) * 0.5f);

  // --- sky ---------------------------------------------------------------------------------
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(r.skyProgram);
  const Mat4 invViewProj = glm::inverse(viewProj);
  glUniformMatrix4fv(r.skyInvViewProj, 1, GL_FALSE, &invViewProj[0][0]);
  glUniform3fv(r.skySkyHorizon, 1, &frameLook.skyHorizon[0]);
  glUniform3fv(r.skySkyTop, 1, &frameLook.skyTop[0]);
  glBindVertexArray(r.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  if (camera) {
    // --- meshes: gather, sort, upload once -------------------------------------------------
    r.opaque.clear();
    r.seeThrough.clear();
    for (MeshRenderer* mr : render.renderers()) {
      const auto& mats = mr->drawnMaterials();
      const Material* m = mats.empty() ? &render.defaultMaterial() : mats.front();
      const Shader* shader = m->shader;
      const bool lit = !shader || shader->lit;
      const bool blended = shader && shader->transparent();
      Color color = m->color(blended ? std::string_view(shader->blendColor) : std::string_view("_Color"));
      if (!blended) color.w = 1.0f;
      if (blended && color.w <= 0.0f) continue;
      const Mat4& model = mr->node()->worldMatrix();
      size_t mesh = primitiveMeshIndex(mr->mesh);
      // A mesh file missing or broken draws as a box (Resources logged why, once); any other
      // name, only possible from code, draws as a box too.
      const MeshFile* file =
          mesh == kMeshNames.size() && isMeshFileName(mr->mesh) ? world.resources().mesh(mr->mesh) : nullptr;
      if (mesh == kMeshNames.size()) mesh = 0;
      const BoundingSphere bounds = file ? boundsOfMesh(model, file->radius) : boundsOfUnitShape(model);
      if (!viewVolume.sees(bounds)) {
        ++stats_.culled;
        continue;
      }
      if (file)
        mesh = r.fileSlot(*file);
      else if (kRound[mesh] && viewVolume.pixelRadius(bounds) < kCoarseBelowPixels)
        mesh += kCoarse;
      const auto key = static_cast<uint32_t>((lit ? 0u : 1u) << kMeshBits | static_cast<uint32_t>(mesh));
      const float depth = glm::dot(Vec3(model[3]) - cameraPos, cameraForward);
      (blended ? r.seeThrough : r.opaque).push_back({key, depth, {model, color}});
    }
    std::sort(r.opaque.begin(), r.opaque.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.key < b.key; });
    std::sort(r.seeThrough.begin(), r.seeThrough.end(),
              [](const MeshItem& a, const MeshItem& b) { return a.depth > b.depth; });
    r.instances.clear();
    for (const auto& it : r.opaque) r.instances.push_back(it.instance);
    for (const auto& it : r.seeThrough) r.instances.push_back(it.instance);

    const Light* light = render.light();
    const Vec3 lightDir = light ? light->direction() : glm::normalize(Vec3(0.5f, -0.7f, 0.5f));
    const Vec3 lightColor =
        (light ? Vec3(light->color) * light->intensity : Vec3(1.0f, 0.956f, 0.839f)) * frameLook.lightScale;
    glUseProgram(r.meshProgram);
    glUniformMatrix4fv(r.mesh.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3fv(r.mesh.lightDir, 1, &lightDir[0]);
    glUniform3fv(r.mesh.lightColor, 1, &lightColor[0]);
    glUniform3fv(r.mesh.ambient, 1, &frameLook.ambient[0]);
    glUniform3fv(r.mesh.cameraPos, 1, &cameraPos[0]);
    glUniform2f(r.mesh.fog, frameLook.fogStart, std::max(frameLook.fogEnd, frameLook.fogStart + 0.01f));
    glUniform3fv(r.mesh.skyHorizon, 1, &frameLook.skyHorizon[0]);
    glUniform3fv(r.mesh.skyTop, 1, &frameLook.skyTop[0]);
    glBindVertexArray(r.meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    if (!r.instances.empty()) {
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.instances.size() * sizeof(Instance)), nullptr,
                   GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(r.instances.size() * sizeof(Instance)),
                      r.instances.data());
    }

    // Runs of equal keys become one instanced call each.
    const auto drawRuns = [&](const std::vector<MeshItem>& items, size_t firstInstance) {
      int lastLit = -1;
      GLuint boundVao = 0;
      for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && items[j].key == items[i].key) ++j;
        const int lit = (items[i].key >> kMeshBits) == 0 ? 1 : 0;
        if (lit != lastLit) glUniform1f(r.mesh.lit, static_cast<float>(lit));
        lastLit = lit;
        const auto& range = r.meshes[items[i].key & kMeshMask];
        if (range.vao != boundVao) glBindVertexArray(range.vao);
        boundVao = range.vao;
        // The instance attributes read the instance buffer (bound to GL_ARRAY_BUFFER throughout).
        r.instanceAttribs(firstInstance + i);
        glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_SHORT,
                                offset(range.firstIndex * sizeof(uint16_t)), static_cast<GLsizei>(j - i));
        ++stats_.drawCalls;
        stats_.meshInstances += static_cast<int>(j - i);
        stats_.triangles += range.count / 3 * static_cast<int>(j - i);
        i = j;
      }
    };
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes wind outwards by the right-hand rule; seen through the left-handed camera that is
    // clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    drawRuns(r.opaque, 0);

    // --- blob shadows ------------------------------------------------------------------------
    r.quadInstances.clear();
    for (BlobShadow* s : render.shadows()) {
      const Vec3 p = s->node()->position();
      const float above = std::max(0.0f, p.y - s->groundY);
      const float fade = s->fadeHeight > 0.0f ? std::clamp(1.0f - above / s->fadeHeight, 0.0f, 1.0f) : 1.0f;
      if (fade <= 0.0f || s->radius <= 0.0f) continue;
      r.quadInstances.push_back({p.x, s->groundY + 0.015f, p.z, s->radius * (0.6f + 0.4f * fade)});
      r.quadInstances.push_back({s->opacity * fade, 0.0f, 0.0f, 0.0f});
    }
    const size_t shadowCount = r.quadInstances.size() / 2;
    for (ParticleEmitter* e : render.emitters()) {
      if (e->particles().empty()) continue;
      const Mat4& m = e->node()->worldMatrix();
      const float life = std::max(e->lifetime, 1e-4f);
      for (const Particle& p : e->particles()) {
        const Vec3 w(m * Vec4(p.position, 1.0f));
        Color c = e->startColor;
        c.w *= std::clamp(1.0f - p.age / life, 0.0f, 1.0f);
        r.quadInstances.push_back({w, e->startSize});
        r.quadInstances.push_back(c);
      }
    }
    const size_t particleCount = r.quadInstances.size() / 2 - shadowCount;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!r.quadInstances.empty()) {
      glBindVertexArray(r.quadVao);
      glBindBuffer(GL_ARRAY_BUFFER, r.quadInstanceVbo);
      const auto bytes = static_cast<GLsizeiptr>(r.quadInstances.size() * sizeof(Vec4));
      glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
      glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, r.quadInstances.data());
    }
    if (shadowCount > 0) {
      glUseProgram(r.shadowProgram);
      glUniformMatrix4fv(r.shadowViewProj, 1, GL_FALSE, &viewProj[0][0]);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -1.0f);
      r.quadInstanceAttribs(0);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadowCount));
      glDisable(GL_POLYGON_OFFSET_FILL);
      ++stats_.drawCalls;
    }

    // --- see-through meshes, far to near -------------------------------------------------------
    if (!r.seeThrough.empty()) {
      glUseProgram(r.meshProgram);
      glBindVertexArray(r.meshVao);
      glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
      glEnable(GL_CULL_FACE);
      drawRuns(r.seeThrough, r.opaque.size());
      glDisable(GL_CULL_FACE);
    }

    // --- particles ---------------------------------------------------------------------------
    if (particleCount > 0) {
      glUseProgram(r.particleProgram);
      glUniformMatrix4fv(r.particleViewProj, 1, GL_FALSE, &viewProj[0][0]);
      glUniform3fv(r.particleRight, 1, &cameraRight[0]);
      glUniform3fv(r.particleUp, 1, &cameraUp[0]);
      glBindVertexArray(r.quadVao);
      glBindBuffer(GL_ARRAY_BUFFER, r.quadInstanceVbo);
      r.quadInstanceAttribs(shadowCount);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleCount));
      ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
  }

  // --- UI overlay ------------------------------------------------------------------------------
  r.ui.clear();
  if (Scene* scene = world.scene()) {
    const Vec2 screen = world.settings().screenSize;
    const Vec2 toFb(static_cast<float>(width) / std::max(screen.x, 1.0f),
                    static_cast<float>(height) / std::max(screen.y, 1.0f));
    const UiSystem& uiSystem = world.ui();
    scene->forEachNode([&](Node& n) {
      if (!n.activeInHierarchy()) return;
      const Image* image = n.getComponent<Image>();
      const Text* text = n.getComponent<Text>();
      if (!(image && image->enabled()) && !(text && text->enabled() && !text->text.empty())) return;
      Rect rect = uiSystem.screenRect(n);
      rect = {rect.x * toFb.x, rect.y * toFb.y, rect.width * toFb.x, rect.height * toFb.y};
      if (image && image->enabled() && image->color.w > 0.0f) {
        Vec2 uv0 = r.atlas.solidUv(), uv1 = uv0;
        float slice = 0.0f;
        if (!image->sprite.empty()) {
          if (const UiAtlas::Sprite* s = r.atlas.sprite(image->sprite)) {
            uv0 = s->uvMin;
            uv1 = s->uvMax;
            slice = s->slice;
          } else if (std::find(r.reportedSprites.begin(), r.reportedSprites.end(), image->sprite) ==
                     r.reportedSprites.end()) {
            r.reportedSprites.push_back(image->sprite);
            world.services().log.debug(n.path() + ": Image: no sprite \"" + image->sprite +
                                       "\" (heart, roundedRect, gem, hand, circle); drawing a plain rect");
          }
        }
        const float fill = image->fill();
        if (slice > 0.0f && fill >= 1.0f) {
          stats_.uiQuads += pushSliced(r.ui, rect, uv0, uv1, slice, image->color) - 1;
        } else if (image->fillKind() == FillMethod::Radial) {
          pushRadial(r.ui, rect, uv0, uv1, *image, fill);
        } else if (fill > 0.0f) {
          const Rect part = image->filledRect(rect);
          const Vec2 t0 = (part.min() - rect.min()) / glm::max(Vec2(rect.width, rect.height), Vec2(1e-6f));
          const Vec2 t1 = (part.max() - rect.min()) / glm::max(Vec2(rect.width, rect.height), Vec2(1e-6f));
          pushQuad(r.ui, part.min(), part.max(), uv0 + (uv1 - uv0) * t0, uv0 + (uv1 - uv0) * t1, image->color,
                   0.0f);
        }
        ++stats_.uiQuads;
      }
      if (text && text->enabled() && !text->text.empty() && text->color.w > 0.0f) {
        const float px = static_cast<float>(text->fontSize) * canvasScale(n, screen) * toFb.y;
        const float k = px / UiAtlas::kGlyphPixels;
        const TextAlignment align = text->align();
        const std::string_view all(text->text);
        int lines = 1;
        for (char ch : all) lines += ch == '\n' ? 1 : 0;
        const float lineH = r.atlas.lineHeight() * k;
        const float blockH = lineH * static_cast<float>(lines);
        float top = rect.y;
        if (align.vertical == 0) top = rect.y + (rect.height - blockH) * 0.5f;
        if (align.vertical < 0) top = rect.y + rect.height - blockH;
        // Light text gets the dark rim that keeps it readable over any background.
        const float luminance = 0.299f * text->color.x + 0.587f * text->color.y + 0.114f * text->color.z;
        const float outline = luminance > 0.5f ? 0.22f : 0.0f;
        size_t start = 0;
        for (int line = 0; line < lines; ++line) {
          size_t end = all.find('\n', start);
          if (end == std::string_view::npos) end = all.size();
          const std::string_view s = all.substr(start, end - start);
          const float w = r.atlas.lineWidth(s) * k;
          float x = rect.x;
          if (align.horizontal == 0) x = rect.x + (rect.width - w) * 0.5f;
          if (align.horizontal > 0) x = rect.x + rect.width - w;
          const float baseline = top + r.atlas.ascent() * k + lineH * static_cast<float>(line);
          for (char ch : s) {
            const UiAtlas::Glyph& g = r.atlas.glyph(ch);
            if (g.size.x > 0.0f) {
              const Vec2 p0(x + g.offset.x * k, baseline + g.offset.y * k);
              pushQuad(r.ui, p0, p0 + g.size * k, g.uvMin, g.uvMax, text->color, outline);
              ++stats_.uiQuads;
            }
            x += g.advance * k;
          }
          start = end + 1;
        }
      }
    });
  }
  if (!r.ui.empty()) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(r.uiProgram);
    glUniform2f(r.uiScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(r.uiAtlas, 0);
    glUniform4fv(r.uiOutline, 1, &frameLook.textOutline[0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
    glBindVertexArray(r.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
    const auto bytes = static_cast<GLsizeiptr>(r.ui.size() * sizeof(UiVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, r.ui.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(r.ui.size()));
    ++stats_.drawCalls;
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace sbs
