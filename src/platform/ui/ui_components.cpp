/*
 * Gives the UI components their field tables, their scale and fill arithmetic, and their entry
 * into the draw list. Image and Text join UiSystem's drawn list in onEnable and leave it in
 * onDisable, so the two calls must stay paired. Their modes are kept as strings and parsed again
 * on each query; a string that doesn't parse falls back to a default, and onEnable logs it.
 * Canvas::scaleFor supplies the factor from which UiSystem::screenRect starts its layout.
 */
#include "platform/ui/ui_components.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"
#include "platform/ui/ui_system.h"

namespace sbs {

// --- Canvas ----------------------------------------------------------------------------------

const TypeInfo& Canvas::staticType() {
  // A function-local static: the table is built on the first call, and later calls return the same
  // object.
  static const TypeInfo type = TypeBuilder<Canvas>("Canvas")
                                   .field("referenceResolution", &Canvas::referenceResolution)
                                   .atLeast(1)
                                   .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
                                   .range(0, 1)
                                   .build();
  return type;
}

float Canvas::scaleFor(Vec2 screenSize) const {
  // Guards the divisions and logarithms below. The result must also stay above zero, because
  // UiSystem::screenRect divides by it.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f ||
      screenSize.y <= 0.0f)
    return 1.0f;
  // A geometric blend: halving the width and doubling the height at match 0.5 keeps the scale.
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screenSize.x / referenceResolution.x);
  const float logH = std::log2(screenSize.y / referenceResolution.y);
  // Interpolates between the two logarithms, then undoes the log. With a 1080 x 1920 reference, a
  // 2160 x 1920 window and match 0.5, logW is 1 and logH is 0, so the scale is 2^0.5, about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

// --- SafeArea --------------------------------------------------------------------------------

const TypeInfo& SafeArea::staticType() {
  static const TypeInfo type = TypeBuilder<SafeArea>("SafeArea").build();
  return type;
}

// --- RectTransform ---------------------------------------------------------------------------

const TypeInfo& RectTransform::staticType() {
  static const TypeInfo type = TypeBuilder<RectTransform>("RectTransform")
                                   .field("anchorMin", &RectTransform::anchorMin)
                                   .field("anchorMax", &RectTransform::anchorMax)
                                   .field("pivot", &RectTransform::pivot)
                                   .field("sizeDelta", &RectTransform::sizeDelta)
                                   .field("anchoredPosition", &RectTransform::anchoredPosition)
                                   .build();
  return type;
}

// --- Image -----------------------------------------------------------------------------------

bool parseFillMethod(const std::string& text, FillMethod& out) {
  if (text == "horizontal")
    out = FillMethod::Horizontal;
  else if (text == "vertical")
    out = FillMethod::Vertical;
  else if (text == "radial")
    out = FillMethod::Radial;
  else
    return false;
  return true;
}

const TypeInfo& Image::staticType() {
  static const TypeInfo type = TypeBuilder<Image>("Image")
                                   .field("color", &Image::color)
                                   .field("fillAmount", &Image::fillAmount)
                                   .range(0, 1)
                                   .field("fillMethod", &Image::fillMethod)
                                   .field("fillOrigin", &Image::fillOrigin)
                                   .field("fillClockwise", &Image::fillClockwise)
                                   .field("sprite", &Image::sprite)
                                   .field("raycastTarget", &Image::raycastTarget)
                                   .build();
  return type;
}

FillMethod Image::fillKind() const {
  FillMethod m = FillMethod::Horizontal;
  // The result can be ignored because a failed parse leaves m untouched, at Horizontal.
  parseFillMethod(fillMethod, m);
  return m;
}

// NaN would pass straight through std::clamp, so the finite test comes first; it also turns either
// infinity into 0, an empty image. The clamp is still needed because fillAmount is public and code
// can set it directly.
float Image::fill() const { return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f; }

Rect Image::filledRect(const Rect& full) const {
  const float f = fill();
  Rect r = full;
  switch (fillKind()) {
    case FillMethod::Horizontal:
      r.width = full.width * f;
      // Any origin other than 1 keeps the left edge in place; 1 moves x so the right edge stays
      // put.
      if (fillOrigin == 1) r.x = full.x + full.width - r.width;
      break;
    case FillMethod::Vertical:
      r.height = full.height * f;
      // Rect has y down, so keeping the bottom edge means moving y. With y 100, height 200 and a
      // fill of 0.25, the height becomes 50 and y becomes 250.
      if (fillOrigin != 1) r.y = full.y + full.height - r.height;  // from the bottom
      break;
    case FillMethod::Radial: break;
  }
  return r;
}

void Image::onEnable() {
  // Joins before the name is checked, so an image with an unknown fillMethod is still drawn, using
  // the fallback.
  if (World* w = world()) w->ui().addDrawn(*this);
  FillMethod m;
  // Here m only receives the parse result; what matters is whether it succeeds. reported_ is not
  // cleared on disable, so showing the node again doesn't repeat the message.
  if (reported_ || parseFillMethod(fillMethod, m)) return;
  reported_ = true;
  if (World* w = world())
    w->services().log.error(node()->path() + ": Image: unknown fillMethod \"" + fillMethod +
                            "\" (horizontal, vertical or radial)");
}

// --- Text ------------------------------------------------------------------------------------

bool parseTextAlignment(const std::string& text, TextAlignment& out) {
  std::istringstream words(text);
  std::string word;
  TextAlignment a;
  bool sawVertical = false, sawHorizontal = false;
  int count = 0;
  // Extraction splits on whitespace, so extra spaces around or between the words don't matter.
  while (words >> word) {
    if (++count > 2) return false;
    if (word == "top" || word == "middle" || word == "bottom") {
      // Rejects "left top" as well as two vertical words such as "top middle".
      if (sawVertical || sawHorizontal) return false;  // the vertical word comes first
      sawVertical = true;
      a.vertical = word == "top" ? 1 : word == "bottom" ? -1 : 0;
    } else if (word == "left" || word == "center" || word == "right") {
      if (sawHorizontal) return false;
      sawHorizontal = true;
      a.horizontal = word == "left" ? -1 : word == "right" ? 1 : 0;
    } else {
      return false;
    }
  }
  // An empty or all-blank string never enters the loop and counts as unknown.
  if (count == 0) return false;
  // out is written only on success; Text::align relies on this to keep its default.
  out = a;
  return true;
}

const TypeInfo& Text::staticType() {
  static const TypeInfo type = TypeBuilder<Text>("Text")
                                   .field("text", &Text::text)
                                   .field("fontSize", &Text::fontSize)
                                   .range(0, 10000)
                                   .field("color", &Text::color)
                                   .field("alignment", &Text::alignment)
                                   .field("font", &Text::font)
                                   .build();
  return type;
}

TextAlignment Text::align() const {
  // Horizontal comes first in the struct, so this is left and top.
  TextAlignment a{-1, 1};
  parseTextAlignment(alignment, a);
  return a;
}

void Image::onDisable() {
  if (World* w = world()) w->ui().removeDrawn(*this);
}

void Text::onEnable() {
  if (World* w = world()) w->ui().addDrawn(*this);
  TextAlignment a;
  if (reported_ || parseTextAlignment(alignment, a)) return;
  reported_ = true;
  if (World* w = world())
    w->services().log.error(node()->path() + ": Text: unknown alignment \"" + alignment +
                            "\" (like \"center\" or \"top left\")");
}

void Text::onDisable() {
  if (World* w = world()) w->ui().removeDrawn(*this);
}

}  // namespace sbs
