// Shaders and materials, as data: what a renderer draws with.
//
// A Shader is one of the built-in programs, found by name through Render::shader():
//   "Standard"                          lit, opaque
//   "Unlit"                             flat colour, opaque
//   "VelkShader/OcclusionTransparent"   lit, blended by the alpha of its colour "_Color" (the
//                                       see-through look of scenery between camera and player)
// A Material has a name, a shader and named colours. A colour the material has not set reads as
// the shader's default ("_Color" is white for every built-in), so code can fade "_Color" of any
// material without setting it up first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace sbs {

struct Shader {
  std::string name;
  bool lit = true;
  // Drawn after the opaque pass, blended by the alpha of the colour named here (empty: opaque).
  std::string blendColor;
  // Colours every material of this shader has until it sets its own.
  std::vector<std::pair<std::string, Color>> defaults;

  bool transparent() const { return !blendColor.empty(); }
  const Color* defaultColor(std::string_view colorName) const;
};

using NamedColors = std::vector<std::pair<std::string, Color>>;

// Materials are Objects, so a Handle<Material> reads as empty once a dropped copy is freed.
class Material : public Object {
 public:
  Material(std::string materialName, const Shader* materialShader);
  ~Material() override;

  std::string name;
  const Shader* shader = nullptr;

  // Setting a colour the material already has never allocates (per-frame fades).
  void setColor(std::string_view colorName, const Color& value);
  // The material's own value, else the shader's default, else transparent black.
  Color color(std::string_view colorName) const;
  bool hasColor(std::string_view colorName) const;
  // The colour it is drawn with: the shader's blend colour when that is see-through, else
  // "_Color". Found by name only when the shader or the names of the colours changed, so a
  // renderer asks every frame for nothing.
  Color drawnColor() const;
  // Only the colours set on this material, in the order they were first set.
  const NamedColors& ownColors() const { return colors_; }
  void setColors(const NamedColors& colors) {
    colors_ = colors;
    ++names_;
  }

  // A new material with the same shader and colours, named "<name> (Instance)".
  std::unique_ptr<Material> clone() const;

  // Materials alive right now (library, defaults and per-renderer copies).
  static size_t liveCount();

 private:
  NamedColors colors_;
  uint32_t names_ = 1;  // bumped when a colour name is added or the colours are replaced
  // drawnColor's lookup: for this shader and names_, the slot in colors_ (-1: none) and else the
  // shader's default (null: none).
  mutable const Shader* drawnShader_ = nullptr;
  mutable uint32_t drawnNames_ = 0;
  mutable int drawnSlot_ = -1;
  mutable const Color* drawnDefault_ = nullptr;
};

}  // namespace sbs
