// The UI atlas: one single-channel texture of signed distance fields holding the glyphs of the
// shipped font and the procedural sprites (heart, rounded rect, gem, hand and its outline, circle,
// pill), plus a solid corner for plain rectangles. Everything the UI draws samples this one texture, so the
// whole overlay is one draw call.
//
// A texel is 0.5 on an outline, more inside, less outside; kDistanceScale texels of distance span
// that half range, which gives soft edges and the text outline for free in the shader.
//
//   UiAtlas atlas;
//   if (!atlas.build(assetsDir + "/fonts/Comfortaa-Bold.ttf", error)) ...
//   const UiAtlas::Sprite* heart = atlas.sprite("heart");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace sbs {

class UiAtlas {
 public:
  static constexpr int kSize = 1024;
  static constexpr float kGlyphPixels = 48.0f;  // the font is baked at this height
  static constexpr int kPadding = 8;            // texels of distance around each glyph
  static constexpr float kDistanceScale = 8.0f;

  struct Glyph {
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    Vec2 offset{0.0f};  // top left of the quad from the pen, in baked pixels, y down
    Vec2 size{0.0f};    // baked pixels
    float advance = 0.0f;
    bool present = false;
  };
  struct Sprite {
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    // The share of the sprite at each edge that is drawn unstretched (nine-slice), so a rounded
    // button keeps round corners at any width; 0 stretches the whole sprite.
    float slice = 0.0f;
  };

  // Reads the font and fills the texture. False with `error` naming the file when it cannot.
  bool build(const std::string& fontPath, std::string& error);

  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // A sprite by name ("heart", "roundedRect", "gem", "hand", "handOutline", "circle", "pill"), or
  // null. "handOutline" is the hand grown by a rim, to draw behind it; "pill" keeps its ends
  // round at any width.
  const Sprite* sprite(std::string_view name) const;
  // A texel that reads fully inside: plain rectangles sample it.
  Vec2 solidUv() const { return solidUv_; }

  // Glyph of a character; characters outside printable ASCII draw as '?'.
  const Glyph& glyph(char c) const;
  float ascent() const { return ascent_; }          // baked pixels above the baseline
  float lineHeight() const { return lineHeight_; }  // baked pixels from one baseline to the next
  // Width of one line in baked pixels.
  float lineWidth(std::string_view line) const;

 private:
  bool place(int w, int h, int& x, int& y);

  std::vector<uint8_t> pixels_;
  std::vector<Glyph> glyphs_;  // ' ' .. '~'
  std::vector<std::pair<std::string, Sprite>> sprites_;
  Vec2 solidUv_{0.0f};
  float ascent_ = 0.0f;
  float lineHeight_ = 0.0f;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace sbs
