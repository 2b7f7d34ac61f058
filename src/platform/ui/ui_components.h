// The UI components other than Button: Canvas (the root of a UI tree), RectTransform (where a
// UI node sits inside its parent), Image and Text (what it draws). UiSystem turns them into
// screen rectangles; the renderer draws them over the 3D scene in scene order.
//
// Layout follows the usual anchor model. Inside the parent's rect, anchorMin/anchorMax (0..1)
// mark an anchor box; the node's size is the anchor box's size plus sizeDelta; its pivot (0..1
// inside its own rect) sits at the pivot's point of the anchor box plus anchoredPosition. Units
// are reference pixels, y up, as UI layouts are authored. A UI node without a RectTransform fills
// its parent.
#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/ui/rect.h"

namespace sbs {

// Root of a UI tree. It covers the whole window; one reference pixel is `scaleFor(screen)`
// window pixels. The scale blends the width ratio and the height ratio geometrically:
// matchWidthOrHeight 0 follows the width only, 1 the height only, 0.5 (default) sits between, so
// a portrait layout keeps its proportions on both tall phones and wide desktop windows.
class Canvas : public Component {
  SBS_COMPONENT(Canvas)
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;

  float scaleFor(Vec2 screenSize) const;
};

// Lays its node out in the window's safe area (settings().safeArea: the window less what a notch
// or rounded corners take) instead of its parent's rect: its anchors and position refer to that
// area. Put it on the parts of an overlay that must be seen and reached (labels, buttons), not on
// backdrops that should cover the whole window.
class SafeArea : public Component {
  SBS_COMPONENT(SafeArea)
};

class RectTransform : public Component {
  SBS_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.0f, 100.0f};
  Vec2 anchoredPosition{0.0f, 0.0f};
};

enum class FillMethod { Horizontal, Vertical, Radial };

// Parses "horizontal", "vertical" or "radial"; false for anything else.
bool parseFillMethod(const std::string& text, FillMethod& out);

// An image (a sprite by name, tinted by color; no sprite draws a plain rectangle). fillAmount
// (clamped to 0..1 when drawn) says how much of it shows:
//   horizontal  fillOrigin 0 fills from the left, 1 from the right
//   vertical    fillOrigin 0 fills from the bottom, 1 from the top
//   radial      a wedge about the centre starting at fillOrigin 0 bottom, 1 right, 2 top, 3 left,
//               clockwise unless fillClockwise is false
class Image : public Component {
  SBS_COMPONENT(Image)
 public:
  Color color{1.0f};
  float fillAmount = 1.0f;
  std::string fillMethod = "horizontal";
  int fillOrigin = 0;
  bool fillClockwise = true;
  std::string sprite;
  bool raycastTarget = true;

  // The fill method, Horizontal when the name is unknown (reported once when enabled).
  FillMethod fillKind() const;
  // fillAmount clamped to 0..1.
  float fill() const;
  // The part of `full` a linear fill shows (the whole rect for radial fills, whose wedge the
  // renderer cuts).
  Rect filledRect(const Rect& full) const;

  void onEnable() override;
  void onDisable() override;

 private:
  bool reported_ = false;
};

struct TextAlignment {
  int horizontal = 0;  // -1 left, 0 centre, 1 right
  int vertical = 0;    // 1 top, 0 middle, -1 bottom
};

// Parses "[top|middle|bottom] [left|center|right]" (either word alone keeps the other at its
// middle: "center" is the middle of both, "left" is middle left); false for anything else.
bool parseTextAlignment(const std::string& text, TextAlignment& out);

// A line of text in the shipped font (or `font`, a font file name), fontSize in reference pixels.
class Text : public Component {
  SBS_COMPONENT(Text)
 public:
  std::string text;
  int fontSize = 14;
  Color color{0.196f, 0.196f, 0.196f, 1.0f};
  std::string alignment = "top left";
  std::string font;

  // The alignment, top left when the text is unknown (reported once when enabled).
  TextAlignment align() const;

  void onEnable() override;
  void onDisable() override;

 private:
  bool reported_ = false;
};

}  // namespace sbs
