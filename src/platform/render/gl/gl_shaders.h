// GLSL ES 3.00 sources of the renderer's programs (valid WebGL 2 shaders as well).
#pragma once

namespace sbs::glsl {

// Meshes: "Standard" and "VelkShader/OcclusionTransparent" (uLit 1) and "Unlit" (uLit 0); model
// matrix and colour come per instance.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Normals under non-uniform scale: M^-T n = R S^-1 n, and R S^-1 = M S^-2.
  mat3 r = mat3(m);
  vec3 s2 = vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2]));
  vNormal = r * (aNormal / max(s2, vec3(1e-8)));
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// The sky function is shared by the sky and the fog, so fogged objects melt into the sky behind.
#define SBS_SKY_GLSL                                                        \
  "uniform vec3 uSkyHorizon;\n"                                             \
  "uniform vec3 uSkyTop;\n"                                                 \
  "vec3 sky(float elevation) {\n"                                           \
  "  return mix(uSkyHorizon, uSkyTop, smoothstep(0.0, 0.55, elevation));\n" \
  "}\n"

// With uLit 0 the light factor is 1 and the instance colour passes through unshaded; with 1 it is
// ambient plus a diffuse term. uLightDir is the way the light travels, hence the minus, and must
// arrive at unit length. Faces turned away keep the ambient part. The fog needs uFog.x below
// uFog.y: for 20 and 40, a fragment at distance 30 is mixed half with the sky. Dividing by the
// distance gives the same elevation measure the sky shader uses; the 1e-4 avoids a division by
// zero at the camera.
inline constexpr const char* kMeshFragment =
    "#version 300 es\n"
    "precision highp float;\n" SBS_SKY_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uLit;
uniform vec3 uCameraPos;
uniform vec2 uFog;
out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  float ndl = max(dot(n, -uLightDir), 0.0);
  vec3 light = mix(vec3(1.0), uAmbient + uLightColor * ndl, uLit);
  vec3 c = vColor.rgb * light;
  vec3 toFrag = vWorld - uCameraPos;
  float dist = length(toFrag);
  float f = smoothstep(uFog.x, uFog.y, dist);
  c = mix(c, sky(toFrag.y / max(dist, 1e-4)), f);
  outColor = vec4(c, vColor.a);
}
)";

// Needs no vertex buffer: a draw of three vertices gives ids 0, 1 and 2, which become (-1,-1),
// (3,-1) and (-1,3), and clipping trims the excess. Depth is 0 in clip space, not the far plane,
// so this position alone does not put the sky behind the meshes.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Unprojects the pixel on the near and far planes; the divisions by w must come before the
// subtraction to get a world-space ray. dir.y is the sine of the elevation, so the gradient
// reaches uSkyTop at about 33 degrees and everything below the horizon stays uSkyHorizon.
inline constexpr const char* kSkyFragment =
    "#version 300 es\n"
    "precision highp float;\n" SBS_SKY_GLSL R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
out vec4 outColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  outColor = vec4(sky(dir.y), 1.0);
}
)";

// The scene drawn at a lower resolution, stretched over the framebuffer (kSkyVertex's triangle).
inline constexpr const char* kPresentFragment = R"(#version 300 es
precision mediump float;
in vec2 vNdc;
uniform sampler2D uScene;
out vec4 outColor;
void main() { outColor = texture(uScene, vNdc * 0.5 + 0.5); }
)";

// Blob shadows: a flat disc on the ground per instance (centre, radius; opacity).
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreRadius;
layout(location = 2) in vec4 aParams;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vAlpha;
void main() {
  vCorner = aCorner;
  vAlpha = aParams.x;
  vec3 w = aCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * aCentreRadius.w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Full strength up to a quarter of the radius, then fading to nothing at length 1, so the quad's
// corners leave no edge. At 0.625 the fade is half: an opacity of 0.4 gives 0.2. The colour is not
// multiplied by alpha, so blending has to do that.
inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in float vAlpha;
out vec4 outColor;
void main() {
  float a = vAlpha * (1.0 - smoothstep(0.25, 1.0, length(vCorner)));
  outColor = vec4(0.16, 0.10, 0.22, a);
}
)";

// Particles: camera-facing quads per instance (centre, size; colour).
inline constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vec3 w = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * (0.5 * aCentreSize.w);
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Length 1 is half the particle's size, because the vertex shader scales the corner by 0.5. Alpha
// holds up to 0.45 and is halved at 0.725; the colour stays unmultiplied, as for the shadows.
inline constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 outColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, length(vCorner)));
  outColor = vec4(vColor.rgb, a);
}
)";

// The UI overlay: window pixels in, the distance-field atlas sampled for sprites and glyphs.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aOutline;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out float vOutline;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The edge softness w follows how fast the distance changes per screen pixel, so edges stay about
// equally sharp at any scale. Its floor keeps the two smoothstep limits apart where the atlas is
// flat, as in the solid block. vOutline is in the atlas's distance units: with 0.2 and w 0.02 the
// rim starts at 0.28 and is full at 0.44. vOutline plus w must stay below 0.5, or texels at
// distance value 0 would be tinted too.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vOutline;
uniform sampler2D uAtlas;
uniform vec4 uOutlineColor;
out vec4 outColor;
void main() {
  float d = texture(uAtlas, vUv).r;
  float w = max(fwidth(d) * 0.7, 1e-3);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  if (vOutline > 0.0) {
    // A soft dark rim outside the letters, fading outwards.
    float rim = smoothstep(0.5 - vOutline - w, 0.5 - vOutline * 0.3, d) * uOutlineColor.a;
    vec3 rgb = mix(uOutlineColor.rgb, vColor.rgb, fill);
    float a = max(fill, rim);
    outColor = vec4(rgb, a * vColor.a);
  } else {
    outColor = vec4(vColor.rgb, fill * vColor.a);
  }
}
)";

}  // namespace sbs::glsl
