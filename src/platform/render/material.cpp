/*
 * Resolves a material's colours by name: a value set on the material wins, then the shader's
 * default, then all zeros. The colour used for drawing takes the same path through a cached
 * lookup, which setColor makes stale by counting newly added names. Construction and destruction
 * keep the count of live materials, clones included.
 */
#include "platform/render/material.h"

namespace sbs {

namespace {
size_t g_liveMaterials = 0;
}

const Color* Shader::defaultColor(std::string_view colorName) const {
  for (const auto& [n, c] : defaults)
    if (n == colorName) return &c;
  return nullptr;
}

Material::Material(std::string materialName, const Shader* materialShader)
    : name(std::move(materialName)), shader(materialShader) {
  ++g_liveMaterials;
}

Material::~Material() { --g_liveMaterials; }

size_t Material::liveCount() { return g_liveMaterials; }

void Material::setColor(std::string_view colorName, const Color& value) {
  for (auto& [n, c] : colors_) {
    if (n == colorName) {
      c = value;
      return;
    }
  }
  colors_.emplace_back(std::string(colorName), value);
  ++names_;
}

Color Material::color(std::string_view colorName) const {
  for (const auto& [n, c] : colors_)
    if (n == colorName) return c;
  if (shader)
    if (const Color* d = shader->defaultColor(colorName)) return *d;
  return Color(0.0f);
}

bool Material::hasColor(std::string_view colorName) const {
  for (const auto& [n, c] : colors_)
    if (n == colorName) return true;
  return shader && shader->defaultColor(colorName);
}

Color Material::drawnColor() const {
  // Overwriting a colour leaves its position alone, so the cached slot reads the new value without
  // a fresh search. The slot is an index because adding a colour can reallocate colors_. The
  // default is kept as a pointer into the shader, whose defaults must therefore stay in place.
  if (drawnShader_ != shader || drawnNames_ != names_) {
    drawnShader_ = shader;
    drawnNames_ = names_;
    const std::string_view drawn =
        shader && shader->transparent() ? std::string_view(shader->blendColor) : std::string_view("_Color");
    drawnSlot_ = -1;
    for (size_t i = 0; i < colors_.size(); ++i)
      if (colors_[i].first == drawn) {
        drawnSlot_ = static_cast<int>(i);
        break;
      }
    drawnDefault_ = shader ? shader->defaultColor(drawn) : nullptr;
  }
  if (drawnSlot_ >= 0) return colors_[static_cast<size_t>(drawnSlot_)].second;
  return drawnDefault_ ? *drawnDefault_ : Color(0.0f);
}

std::unique_ptr<Material> Material::clone() const {
  auto copy = std::make_unique<Material>(name + " (Instance)", shader);
  copy->colors_ = colors_;
  return copy;
}

}  // namespace sbs
