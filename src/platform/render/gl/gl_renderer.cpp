/*
 * Turns the CPU-built frame list into OpenGL ES draw calls. `init` links the programs and uploads
 * the static geometry and the glyph atlas once; after that each `draw` rebuilds the list, uploads
 * mesh files seen for the first time and runs the passes in a fixed order. The 3D passes can go to
 * a framebuffer of another size, which is stretched over the caller's before the UI is drawn at
 * full size. The passes share GL state as well as the list: see-through meshes reuse the opaque
 * pass's uniforms, and they and the particles rely on the blending and depth mask set by the
 * shadow pass, so reordering them changes the picture. All GL names live in `Impl`, and a current
 * context is needed for drawing and for destruction alike.
 */
#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/render/frame_list.h"
#include "platform/render/gl/gl.h"
#include "platform/render/gl/gl_shaders.h"
#include "platform/render/gl/ui_atlas.h"
#include "platform/render/mesh_file.h"
#include "platform/render/primitive_mesh.h"

namespace sbs {

namespace {

constexpr const auto& kMeshNames = kPrimitiveMeshNames;
// Each primitive comes twice in the mesh buffer: full detail, then coarse (the frame list's slots).
constexpr size_t kCoarse = FrameList::kCoarse;
constexpr size_t kFirstFileSlot = FrameList::kFirstFileSlot;
// The scene's own framebuffer is multisampled as an antialiased window is.
constexpr GLint kSceneSamples = 4;

// Returns a shader the caller must delete, or 0 with `error` filled in and the shader already
// deleted. The driver's log is cut to the 2048 bytes of the buffer, terminator included.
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

// Returns a program the caller owns, or 0. The fragment shader is not compiled when the vertex
// shader failed, so `error` still holds the first failure; the name goes in front, giving for
// example "mesh program: fragment shader: ..." and the driver's log.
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
  // An attached shader is only marked for deletion here and stays alive as long as the program
  // holds it, so deleting the program later frees all three.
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

}  // namespace

// Owns every GL object of the renderer. A name of 0 means not created yet, which lets the
// destructor clean up after an `init` that stopped halfway.
struct GlRenderer::Impl {
  GLuint meshProgram = 0, skyProgram = 0, shadowProgram = 0, particleProgram = 0, uiProgram = 0;
  GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
  GLuint quadVao = 0, quadVbo = 0, quadInstanceVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, atlasTexture = 0, emptyVao = 0;
  // Where one mesh slot's triangles are. `firstIndex` counts indices, not bytes, and `vao` tells
  // which vertex and index buffers they belong to.
  struct MeshRange {
    GLsizei count = 0;
    size_t firstIndex = 0;
    GLuint vao = 0;
  };
  // The primitives (full, then coarse) in the shared buffers, then each mesh file in buffers of
  // its own: 16-bit indices are absolute in ES 3.0 (no base vertex), and a file may fill them.
  std::vector<MeshRange> meshes;
  // Kept only for deletion: two buffers (vertices, indices) and one vertex array per mesh file.
  // Drawing goes through `meshes`.
  std::vector<GLuint> fileBuffers, fileVaos;
  UiAtlas atlas;
  std::vector<std::string> reportedSprites;

  // What to draw, rebuilt every frame into the same vectors.
  FrameList list;

  // `init` fills this by position, so a member added or moved here needs the same change in its
  // list of lookups.
  struct Uniforms {
    GLint viewProj, lightDir, lightColor, ambient, lit, cameraPos, fog, skyHorizon, skyTop;
  } mesh{};
  // GL ignores a write to location -1, so a uniform that was not found does no harm when set.
  GLint skyInvViewProj = -1, skySkyHorizon = -1, skySkyTop = -1;
  GLint shadowViewProj = -1;
  GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
  GLint uiScreen = -1, uiAtlas = -1, uiOutline = -1;

  // The scene at a lower resolution: multisampled where the target is (resolved into `texture`),
  // made when a scale is first asked for and again only when its size changes.
  struct SceneTarget {
    // `msFbo` stays 0 without multisampling, and the scene then draws straight into `fbo`. `depth`
    // belongs to whichever of the two is drawn into.
    GLuint msFbo = 0, msColor = 0, depth = 0, fbo = 0, texture = 0;
    // The size the target was made for. 0 x 0 matches no request, since `draw` asks for at least 1
    // x 1, so a deleted target is always made again.
    int width = 0, height = 0;
  } scene;
  GLuint presentProgram = 0;
  GLint presentScene = -1;
  // Set once and never cleared: later frames skip the scaled path instead of retrying it every
  // time.
  bool presentFailed = false;

  // Also runs when `init` fails partway. The array deletes ignore names that are 0, so they need
  // no check of their own.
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
    deleteSceneTarget();
    if (presentProgram) glDeleteProgram(presentProgram);
  }

  // Resets the struct as well, so no deleted name can be bound or deleted twice and the recorded
  // size no longer matches.
  void deleteSceneTarget() {
    const std::array<GLuint, 2> fbos{scene.msFbo, scene.fbo};
    glDeleteFramebuffers(static_cast<GLsizei>(fbos.size()), fbos.data());
    const std::array<GLuint, 2> renderbuffers{scene.msColor, scene.depth};
    glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
    if (scene.texture) glDeleteTextures(1, &scene.texture);
    scene = {};
  }

  bool sceneTarget(int width, int height);
  void present(GLint outer, int width, int height, RenderStats& stats);

  // Points attributes 2 to 6 at the four matrix columns and the colour, beginning at the given
  // instance. It acts on the bound vertex array and the buffer bound to GL_ARRAY_BUFFER, so both
  // must be right before the call. An instance is 80 bytes: for instance 3 the matrix begins at
  // byte 240 and the colour at 304.
  void instanceAttribs(size_t firstInstance) {
    const size_t stride = sizeof(MeshInstance), base = firstInstance * stride;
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
    // A divisor of 1 moves these on once per instance instead of once per vertex. It is stored in
    // the vertex array, so each mesh file's own array needs it set too.
    for (GLuint i = 2; i < 7; ++i) {
      glEnableVertexAttribArray(i);
      glVertexAttribDivisor(i, 1);
    }
  }

  // A mesh file the frame list gave a new slot: into buffers of its own, as meshes[slot].
  void uploadFile(const MeshFile& file) {
    GLuint vao = 0;
    std::array<GLuint, 2> buffers{};
    glGenVertexArrays(1, &vao);
    glGenBuffers(2, buffers.data());
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(file.mesh.vertices.size() * sizeof(MeshVertex)),
                 file.mesh.vertices.data(), GL_STATIC_DRAW);
    meshAttribs();
    // The index buffer binding is part of the vertex array's state, so this has to happen while
    // `vao` is bound. The unbinding below keeps a later index buffer from replacing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(file.mesh.indices.size() * sizeof(uint16_t)),
                 file.mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    fileVaos.push_back(vao);
    fileBuffers.insert(fileBuffers.end(), buffers.begin(), buffers.end());
    // The new entry's position is its slot number, so files must be uploaded in slot order,
    // without gaps. The indices start at 0 because the file has its buffers to itself.
    meshes.push_back({static_cast<GLsizei>(file.mesh.indices.size()), 0, vao});
  }

  // --- the passes, in drawing order ------------------------------------------------------------
  void clear(int width, int height);
  void sky(RenderStats& stats);
  void uploadInstances();
  void opaqueMeshes(RenderStats& stats);
  void shadows(RenderStats& stats);
  void seeThroughMeshes(RenderStats& stats);
  void particles(RenderStats& stats);
  void overlay(int width, int height, RenderStats& stats);
  void meshBatches(const std::vector<MeshBatch>& batches, RenderStats& stats);

  // The same idea as `instanceAttribs` for quads of two vec4, 32 bytes each: with 10 shadows in
  // front, the particles begin at byte 320 and their second vec4 at 336. Needs the quad vertex
  // array and its instance buffer bound.
  void quadInstanceAttribs(size_t firstInstance) {
    const size_t stride = 2 * sizeof(Vec4), base = firstInstance * stride;
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), offset(base));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          offset(base + sizeof(Vec4)));
  }
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

// Works on a local `Impl` and hands it over only at the end, so a failure leaves the renderer as
// it was and frees what had been made. Needs a current GL context.
bool GlRenderer::init(const std::string& assetsDir, std::string& error) {
  auto impl = std::make_unique<Impl>();
  Impl& r = *impl;
  r.meshProgram = link("mesh", glsl::kMeshVertex, glsl::kMeshFragment, error);
  // Each program is linked only if the one before it was, so checking the last one covers all five
  // and `error` tells of the first that failed.
  if (r.meshProgram) r.skyProgram = link("sky", glsl::kSkyVertex, glsl::kSkyFragment, error);
  if (r.skyProgram) r.shadowProgram = link("shadow", glsl::kShadowVertex, glsl::kShadowFragment, error);
  if (r.shadowProgram)
    r.particleProgram = link("particle", glsl::kParticleVertex, glsl::kParticleFragment, error);
  if (r.particleProgram) r.uiProgram = link("ui", glsl::kUiVertex, glsl::kUiFragment, error);
  if (!r.uiProgram) return false;
  if (!r.atlas.build(assetsDir + "/fonts/Comfortaa-Bold.ttf", error)) return false;

  const GLuint mp = r.meshProgram;
  // The order here is the order of the members of `Uniforms`.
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
  // Runs through the names twice, so slots match the frame list's numbering: with 8 names, slot 2
  // is the third shape in full detail and slot 10 the same shape coarse.
  for (size_t i = 0; i < kFirstFileSlot; ++i) {
    const MeshData m =
        makePrimitiveMesh(kMeshNames[i % kCoarse], i < kCoarse ? MeshDetail::Full : MeshDetail::Coarse);
    // Taken before this mesh's vertices are appended, as the index start is below. If the first
    // mesh has 24 vertices and 36 indices, the second gets base 24 and starts at index 36, and its
    // own index 0 is stored as 24.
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
  // Must come while the vertex buffer is bound: an attribute pointer remembers the buffer bound to
  // GL_ARRAY_BUFFER at the time of the call, and the instance buffer takes that place further
  // down.
  Impl::meshAttribs();
  glGenBuffers(1, &r.meshIbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &r.instanceVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
  // Only records buffer and offsets; the buffer gets its storage when the first instances are
  // uploaded.
  r.instanceAttribs(0);

  // Shadows and particles: a unit quad from -1 to 1, two vec4 per instance.
  const std::array<float, 8> corners{-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &r.quadVao);
  glBindVertexArray(r.quadVao);
  glGenBuffers(1, &r.quadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, r.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Two floats per corner, tightly packed. The corners are in strip order: bottom left, bottom
  // right, top left, top right.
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
  // These pointers are set once and hold for good: the overlay gives the buffer new storage every
  // frame but keeps its name, and it always draws from vertex 0.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offset(offsetof(UiVertex, outline)));

  // No attribute is enabled in this one. The sky and the present pass draw three vertices without
  // any vertex buffer, but still bind a vertex array of their own so that the others' attributes
  // stay out of it.
  glGenVertexArrays(1, &r.emptyVao);
  glBindVertexArray(0);

  glGenTextures(1, &r.atlasTexture);
  glBindTexture(GL_TEXTURE_2D, r.atlasTexture);
  // Atlas rows are one byte per texel with no padding. The default alignment of 4 would misread
  // rows whose width is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, UiAtlas::kSize, UiAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               r.atlas.pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  impl_ = std::move(impl);
  return true;
}

// Draws one frame into the framebuffer that is bound on entry. The counters are reset before the
// early return, so a skipped frame reports zeros rather than the last frame's numbers.
void GlRenderer::draw(World& world, int width, int height, FrameList::Motion motion, double sceneScale) {
  stats_ = {};
  if (!impl_ || width <= 0 || height <= 0) return;
  Impl& r = *impl_;
  FrameList& list = r.list;
  list.build(world, r.atlas, look, width, height, motion);
  stats_.culled = list.culled;
  stats_.uiQuads = list.uiQuads;
  // Mesh files drawn for the first time: their slots follow the primitives' in order.
  while (r.meshes.size() < kFirstFileSlot + list.meshFiles.size())
    r.uploadFile(*list.meshFiles[r.meshes.size() - kFirstFileSlot].file);

  // The frame list keeps the full size: the view and the coarse meshes' choice do not change
  // with the scale, only how many pixels the 3D passes fill.
  GLint outer = 0;
  int sceneWidth = width, sceneHeight = height;
  bool scaled = false;
  // A scale of 0 or less draws directly into the caller's framebuffer. Otherwise the 3D passes get
  // their own size: 1280 x 720 at 0.5 gives 640 x 360, and a tiny window is kept to at least one
  // pixel each way.
  if (sceneScale > 0.0 && !r.presentFailed) {
    // Read before `sceneTarget` binds its own framebuffer, so that `present` can go back to the
    // caller's, which need not be 0.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &outer);
    sceneWidth = std::max(1, static_cast<int>(std::lround(width * sceneScale)));
    sceneHeight = std::max(1, static_cast<int>(std::lround(height * sceneScale)));
    scaled = r.sceneTarget(sceneWidth, sceneHeight);
    if (!scaled) {
      sceneWidth = width;
      sceneHeight = height;
    }
  }
  r.clear(sceneWidth, sceneHeight);
  r.sky(stats_);
  if (list.hasCamera) {
    r.uploadInstances();
    r.opaqueMeshes(stats_);
    r.shadows(stats_);
    r.seeThroughMeshes(stats_);
    r.particles(stats_);
    // The shadow pass turned depth writes off. Left off, the mask would also stop a depth clear
    // done after this frame.
    glDepthMask(GL_TRUE);
  }
  // Before the overlay, so the text is drawn at full resolution and is not stretched along with
  // the scene.
  if (scaled) r.present(outer, width, height, stats_);
  r.overlay(width, height, stats_);
  // Leaves blending off and the depth test on, whichever passes ran, and no vertex array bound
  // that a later index buffer binding could change.
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// Null until `init` has succeeded. The list belongs to the renderer and its contents are
// overwritten by the next `draw`.
const FrameList* GlRenderer::frameList() const { return impl_ ? &impl_->list : nullptr; }

// Binds the scene's framebuffer of width x height, making it first where needed. False (and never
// asked again) when the driver cannot: the scene then draws at the full size.
bool GlRenderer::Impl::sceneTarget(int width, int height) {
  // Linked the first time a scale is asked for, so running without one costs nothing. It shares
  // the sky's vertex shader, as both draw the same three vertices.
  if (!presentProgram) {
    std::string error;
    presentProgram = link("present", glsl::kSkyVertex, glsl::kPresentFragment, error);
    if (!presentProgram) {
      presentFailed = true;
      return false;
    }
    presentScene = glGetUniformLocation(presentProgram, "uScene");
  }
  // Steady frames skip all of this and only bind. A scale that changes every frame would remake
  // the target every frame.
  if (scene.width != width || scene.height != height) {
    // Asked only here: in a browser, reading GL state can wait for the GPU to finish its frame.
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    samples = std::min(samples, kSceneSamples);
    // Storage made with glTexStorage2D cannot be resized, so a new size needs new objects.
    deleteSceneTarget();
    scene.width = width;
    scene.height = height;
    glGenTextures(1, &scene.texture);
    glBindTexture(GL_TEXTURE_2D, scene.texture);
    // One level only, which is why the filters below must not ask for mipmaps.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &scene.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene.texture, 0);
    glGenRenderbuffers(1, &scene.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, scene.depth);
    if (samples > 0) {
      // Edges as smooth as the page's own antialiased canvas: draw multisampled, resolve to the texture.
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
      glGenRenderbuffers(1, &scene.msColor);
      glBindRenderbuffer(GL_RENDERBUFFER, scene.msColor);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
      glGenFramebuffers(1, &scene.msFbo);
      glBindFramebuffer(GL_FRAMEBUFFER, scene.msFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.msColor);
    } else {
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    // Goes to the framebuffer bound last: the multisampled one if it was made, else the one with
    // the texture. Colour and depth must have equal sample counts, so the depth storage was chosen
    // in the same branch.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      deleteSceneTarget();
      presentFailed = true;
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scene.msFbo ? scene.msFbo : scene.fbo);
  return true;
}

// The scene's pixels stretched over the outer framebuffer, filtered, before the UI goes on top.
void GlRenderer::Impl::present(GLint outer, int width, int height, RenderStats& stats) {
  // Multisampled renderbuffers cannot be read as a texture, and a resolving blit may not change
  // the size. So the samples are first merged at the scene's size, and the stretching is left to
  // the texture filter below. Only colour is copied, as nothing reads the depth afterwards.
  if (scene.msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.fbo);
    glBlitFramebuffer(0, 0, scene.width, scene.height, 0, 0, scene.width, scene.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  // Sets the read and the draw binding together, undoing the split made for the blit.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outer));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(presentProgram);
  glUniform1i(presentScene, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.texture);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

// glClear obeys the scissor test and the write masks, so these are put in a known state first;
// otherwise leftovers from other GL code could keep part of the old picture or the old depth.
void GlRenderer::Impl::clear(int width, int height) {
  const Color& horizon = list.look.skyHorizon;
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(horizon.x, horizon.y, horizon.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::Impl::sky(RenderStats& stats) {
  // With the test disabled, depth is not written either, so the sky leaves the cleared depth alone
  // and everything drawn later can cover it.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(skyProgram);
  const Mat4 invViewProj = glm::inverse(list.viewProj);
  glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, &invViewProj[0][0]);
  // Colours have four components; the 3fv calls read the first three and leave alpha out.
  glUniform3fv(skySkyHorizon, 1, &list.look.skyHorizon[0]);
  glUniform3fv(skySkyTop, 1, &list.look.skyTop[0]);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

// Every mesh instance of the frame in one upload; the shadow and particle quads in another.
void GlRenderer::Impl::uploadInstances() {
  // An empty list leaves the buffer's old contents in place, which is harmless: there are then no
  // batches to draw, or both quad counts are 0 and their passes return early.
  const auto upload = [](GLuint buffer, GLsizeiptr bytes, const void* data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes == 0) return;
    // Passing null asks for fresh storage, so the driver need not wait for draws still reading
    // last frame's data before the copy.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
  };
  upload(quadInstanceVbo, static_cast<GLsizeiptr>(list.quads.size() * sizeof(Vec4)), list.quads.data());
  upload(instanceVbo, static_cast<GLsizeiptr>(list.instances.size() * sizeof(MeshInstance)),
         list.instances.data());
}

// One instanced call per batch. The mesh program, its vertex array and the instance buffer (bound
// to GL_ARRAY_BUFFER throughout) are set up by the caller.
void GlRenderer::Impl::meshBatches(const std::vector<MeshBatch>& batches, RenderStats& stats) {
  // Neither start value can match a batch, so the first one always sets the uniform and binds its
  // vertex array, whatever an earlier pass left. After that, calls are made only on a change.
  int lastLit = -1;
  GLuint boundVao = 0;
  for (const MeshBatch& b : batches) {
    const int lit = b.lit ? 1 : 0;
    if (lit != lastLit) glUniform1f(mesh.lit, static_cast<float>(lit));
    lastLit = lit;
    const MeshRange& range = meshes[b.mesh];
    // Changing the vertex array does not touch the GL_ARRAY_BUFFER binding, so the instance buffer
    // stays bound for the pointers set next.
    if (range.vao != boundVao) glBindVertexArray(range.vao);
    boundVao = range.vao;
    // Has to follow the bind above, because the pointers are stored in the bound vertex array. ES
    // 3.0 has no first-instance argument for the draw, so the start is put into the pointers: a
    // batch at instance 100 reads from byte 8000.
    instanceAttribs(b.first);
    // The index start is given in bytes: index 36 is byte 72.
    glDrawElementsInstanced(GL_TRIANGLES, range.count, GL_UNSIGNED_SHORT,
                            offset(range.firstIndex * sizeof(uint16_t)), static_cast<GLsizei>(b.count));
    ++stats.drawCalls;
    stats.meshInstances += static_cast<int>(b.count);
    // Three indices make a triangle: a 36-index mesh drawn 10 times counts 120.
    stats.triangles += range.count / 3 * static_cast<int>(b.count);
  }
}

void GlRenderer::Impl::opaqueMeshes(RenderStats& stats) {
  const RenderLook& l = list.look;
  glUseProgram(meshProgram);
  glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, &list.viewProj[0][0]);
  glUniform3fv(mesh.lightDir, 1, &list.lightDir[0]);
  glUniform3fv(mesh.lightColor, 1, &list.lightColor[0]);
  glUniform3fv(mesh.ambient, 1, &l.ambient[0]);
  glUniform3fv(mesh.cameraPos, 1, &list.cameraPos[0]);
  // Keeps the fog range wider than zero even when the look has the end at or before the start: 30
  // and 30 become 30 and 30.01.
  glUniform2f(mesh.fog, l.fogStart, std::max(l.fogEnd, l.fogStart + 0.01f));
  glUniform3fv(mesh.skyHorizon, 1, &l.skyHorizon[0]);
  glUniform3fv(mesh.skyTop, 1, &l.skyTop[0]);
  glBindVertexArray(meshVao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Meshes wind outwards by the right-hand rule; seen through the left-handed camera that is
  // clockwise on screen.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  meshBatches(list.opaqueBatches, stats);
}

// Blob shadows and particles blend over the opaque scene without writing depth.
void GlRenderer::Impl::shadows(RenderStats& stats) {
  // This state is set before the early return on purpose: the see-through meshes and the particles
  // need the blending and the depth mask even in a frame without shadows.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1. With the colour factors it would be 0.25 + 0.5 = 0.75, and a browser page could show
  // through the canvas.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (list.shadowCount == 0) return;
  glUseProgram(shadowProgram);
  glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, &list.viewProj[0][0]);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadInstanceVbo);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Draws the quads slightly nearer in depth, so a shadow lying on a surface passes the depth test
  // instead of flickering against it.
  glPolygonOffset(-1.0f, -1.0f);
  quadInstanceAttribs(0);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.shadowCount));
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++stats.drawCalls;
}

// Far to near, with the opaque pass's uniforms (the program keeps them).
void GlRenderer::Impl::seeThroughMeshes(RenderStats& stats) {
  if (list.seeThroughBatches.empty()) return;
  glUseProgram(meshProgram);
  glBindVertexArray(meshVao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // The shadow pass switched culling off. It is switched off again afterwards for the particles,
  // whose quads are drawn whichever way they wind.
  glEnable(GL_CULL_FACE);
  meshBatches(list.seeThroughBatches, stats);
  glDisable(GL_CULL_FACE);
}

void GlRenderer::Impl::particles(RenderStats& stats) {
  if (list.particleCount == 0) return;
  glUseProgram(particleProgram);
  glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, &list.viewProj[0][0]);
  glUniform3fv(particleRight, 1, &list.cameraRight[0]);
  glUniform3fv(particleUp, 1, &list.cameraUp[0]);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadInstanceVbo);
  // Shadows and particles share one buffer, shadows first, so the particles start after
  // `shadowCount` instances.
  quadInstanceAttribs(list.shadowCount);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.particleCount));
  ++stats.drawCalls;
}

void GlRenderer::Impl::overlay(int width, int height, RenderStats& stats) {
  if (list.ui.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Set again here because a frame without a camera skips the shadow pass that would have done it.
  // With no depth test, later triangles cover earlier ones, so the list's order is the stacking
  // order.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiProgram);
  // Always the full framebuffer size, since the vertices are in its pixels and not in those of a
  // scaled scene.
  glUniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(uiAtlas, 0);
  glUniform4fv(uiOutline, 1, &list.look.textOutline[0]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  const auto bytes = static_cast<GLsizeiptr>(list.ui.size() * sizeof(UiVertex));
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.ui.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.ui.size()));
  ++stats.drawCalls;
}

}  // namespace sbs
