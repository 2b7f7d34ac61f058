#include "platform/render/gl/ui_atlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

namespace sbs {

namespace {

constexpr int kSpriteTexels = 128;
constexpr char kFirstGlyph = ' ';
constexpr char kLastGlyph = '~';

float dot2(Vec2 v) { return glm::dot(v, v); }

float sdRoundBox(Vec2 p, Vec2 halfSize, float r) {
  const Vec2 q = glm::abs(p) - halfSize + Vec2(r);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float sdPolygon(Vec2 p, const Vec2* v, int n) {
  float d = dot2(p - v[0]);
  float s = 1.0f;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, dot2(b));
    const bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
    if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
  }
  return s * std::sqrt(d);
}

// Signed distances in sprite units: the sprite spans -1..1 both ways, y up, negative inside.
float sdHeart(Vec2 q) {
  // The classic two-arc heart lives in 0..1.1 upwards; fit it to the square.
  constexpr float s = 0.65f;
  Vec2 p = q * s + Vec2(0.0f, 0.5f);
  p.x = std::abs(p.x);
  float d;
  if (p.y + p.x > 1.0f)
    d = std::sqrt(dot2(p - Vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
  else
    d = std::sqrt(std::min(dot2(p - Vec2(0.0f, 1.0f)), dot2(p - 0.5f * std::max(p.x + p.y, 0.0f)))) *
        (p.x - p.y < 0.0f ? -1.0f : 1.0f);
  return d / s;
}

float sdGem(Vec2 q) {
  // A cut gem seen from the side: a flat table, a short crown and a long pointed pavilion.
  static const std::array<Vec2, 5> v{Vec2{-0.45f, 0.62f}, Vec2{-0.9f, 0.2f}, Vec2{0.0f, -0.88f},
                                     Vec2{0.9f, 0.2f}, Vec2{0.45f, 0.62f}};
  return sdPolygon(q, v.data(), static_cast<int>(v.size()));
}

float sdHand(Vec2 q) {
  // A hand pointing up with its index finger, the others curled over the palm, thumb out.
  float d = sdRoundBox(q - Vec2(0.05f, -0.38f), {0.42f, 0.42f}, 0.2f);        // palm
  d = std::min(d, sdRoundBox(q - Vec2(-0.2f, 0.38f), {0.14f, 0.5f}, 0.14f));  // index finger
  for (float x : {0.07f, 0.3f})
    d = std::min(d, sdRoundBox(q - Vec2(x, 0.02f), {0.12f, 0.2f}, 0.12f));  // curled fingers
  const float a = 0.6f, c = std::cos(a), s = std::sin(a);
  const Vec2 t = q - Vec2(-0.48f, -0.3f);
  d = std::min(d, sdRoundBox({c * t.x - s * t.y, s * t.x + c * t.y}, {0.12f, 0.28f}, 0.12f));  // thumb
  return d;
}

// The hand grown by a rim: drawn dark behind the hand, it outlines it on any background.
constexpr float kHandRim = 0.07f;
float sdHandOutline(Vec2 q) { return sdHand(q) - kHandRim; }

float sdRoundedRect(Vec2 q) { return sdRoundBox(q, {0.94f, 0.94f}, 0.4f); }
float sdCircle(Vec2 q) { return glm::length(q) - 0.94f; }

// The atlas texel at (x, y), counted in size_t so rows never overflow int arithmetic.
size_t texelIndex(int x, int y) {
  return static_cast<size_t>(y) * static_cast<size_t>(UiAtlas::kSize) + static_cast<size_t>(x);
}

uint8_t encode(float distanceTexels) {
  // Inside is above 0.5; kDistanceScale texels of distance span the half range.
  const float v = 128.0f - distanceTexels * (128.0f / UiAtlas::kDistanceScale);
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

bool UiAtlas::place(int w, int h, int& x, int& y) {
  if (shelfX_ + w > kSize) {
    shelfX_ = 0;
    shelfY_ += shelfH_ + 1;
    shelfH_ = 0;
  }
  if (shelfY_ + h > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

bool UiAtlas::build(const std::string& fontPath, std::string& error) {
  pixels_.assign(static_cast<size_t>(kSize) * kSize, 0);
  sprites_.clear();
  glyphs_.assign(static_cast<size_t>(kLastGlyph) - static_cast<size_t>(kFirstGlyph) + 1, Glyph{});
  shelfX_ = shelfY_ = shelfH_ = 0;
  const float texel = 1.0f / kSize;

  // Solid block first, so plain rectangles sample the middle of a fully-inside area.
  int sx = 0, sy = 0;
  place(4, 4, sx, sy);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pixels_[texelIndex(sx + x, sy + y)] = 255;
  solidUv_ = Vec2(static_cast<float>(sx) + 2.0f, static_cast<float>(sy) + 2.0f) * texel;

  struct Shape {
    const char* name;
    float (*sd)(Vec2);
    float slice;
  };
  // The rounded rect's corners (radius 0.4 of the half size, inset 0.06) end a quarter in. The
  // pill is the circle cut in halves: its ends stay round at any width, the stadium of a glow.
  const std::array<Shape, 7> shapes{{{"heart", sdHeart, 0.0f},
                                     {"roundedRect", sdRoundedRect, 0.25f},
                                     {"gem", sdGem, 0.0f},
                                     {"hand", sdHand, 0.0f},
                                     {"handOutline", sdHandOutline, 0.0f},
                                     {"circle", sdCircle, 0.0f},
                                     {"pill", sdCircle, 0.5f}}};
  for (const auto& [name, sd, slice] : shapes) {
    int x0 = 0, y0 = 0;
    place(kSpriteTexels, kSpriteTexels, x0, y0);
    const float half = kSpriteTexels * 0.5f;
    for (int y = 0; y < kSpriteTexels; ++y) {
      for (int x = 0; x < kSpriteTexels; ++x) {
        // Row 0 of the atlas is the top of the sprite (UI texture coordinates grow downwards).
        const Vec2 q((static_cast<float>(x) + 0.5f - half) / half,
                     (half - static_cast<float>(y) - 0.5f) / half);
        pixels_[texelIndex(x0 + x, y0 + y)] = encode(sd(q) * half);
      }
    }
    sprites_.push_back(
        {name,
         {Vec2(static_cast<float>(x0), static_cast<float>(y0)) * texel,
          Vec2(static_cast<float>(x0 + kSpriteTexels), static_cast<float>(y0 + kSpriteTexels)) * texel,
          slice}});
  }

  std::ifstream file(fontPath, std::ios::binary);
  if (!file) {
    error = fontPath + ": cannot read the UI font";
    return false;
  }
  const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    error = fontPath + ": not a TrueType font";
    return false;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, kGlyphPixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  ascent_ = static_cast<float>(ascent) * scale;
  lineHeight_ = static_cast<float>(ascent - descent + gap) * scale;

  for (char c = kFirstGlyph; c <= kLastGlyph; ++c) {
    Glyph& g = glyphs_[static_cast<size_t>(c - kFirstGlyph)];
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    g.present = true;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&font, scale, c, kPadding, 128, 128.0f / kDistanceScale, &w, &h, &xoff, &yoff);
    if (!sdf) continue;  // a blank glyph (space): advance only
    int x0 = 0, y0 = 0;
    if (!place(w, h, x0, y0)) {
      stbtt_FreeSDF(sdf, nullptr);
      error = fontPath + ": the glyphs do not fit the UI atlas";
      return false;
    }
    for (int y = 0; y < h; ++y)
      std::copy_n(sdf + static_cast<std::ptrdiff_t>(y) * w, w,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(texelIndex(x0, y0 + y)));
    stbtt_FreeSDF(sdf, nullptr);
    g.uvMin = Vec2(static_cast<float>(x0), static_cast<float>(y0)) * texel;
    g.uvMax = Vec2(static_cast<float>(x0 + w), static_cast<float>(y0 + h)) * texel;
    g.offset = Vec2(static_cast<float>(xoff), static_cast<float>(yoff));
    g.size = Vec2(static_cast<float>(w), static_cast<float>(h));
  }
  return true;
}

const UiAtlas::Sprite* UiAtlas::sprite(std::string_view name) const {
  for (const auto& [n, s] : sprites_)
    if (n == name) return &s;
  return nullptr;
}

const UiAtlas::Glyph& UiAtlas::glyph(char c) const {
  if (c < kFirstGlyph || c > kLastGlyph) c = '?';
  return glyphs_[static_cast<size_t>(c - kFirstGlyph)];
}

float UiAtlas::lineWidth(std::string_view line) const {
  float w = 0.0f;
  for (char c : line) w += glyph(c).advance;
  return w;
}

}  // namespace sbs
