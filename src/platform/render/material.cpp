/*
 * Finds colours by scanning name and value lists in order, a material's own before its shader's
 * defaults, and counts live materials in one process-wide number that constructor and destructor
 * change. That number is a plain integer, so creating and destroying materials must not overlap
 * across threads.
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

std::unique_ptr<Material> Material::clone() const {
  // Going through the constructor counts the copy as live; cloning a clone adds a second "
  // (Instance)" to its name.
  auto copy = std::make_unique<Material>(name + " (Instance)", shader);
  copy->colors_ = colors_;
  return copy;
}

}  // namespace sbs
