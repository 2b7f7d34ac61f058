/*
 * Turns a JSON object of materials into named materials of a Render, in two passes. The first
 * checks the whole document and collects its problems without needing a Render; the second runs
 * only when there were none, and so reads shapes and types without testing them again. Nothing is
 * defined until the last entry has passed, so a bad file never leaves half a library behind.
 */
#include "platform/assets/material_library.h"

#include "platform/assets/json_file.h"
#include "platform/render/render.h"

namespace sbs {

namespace {

const Shader* shaderOf(const Json& entry, const Render* render) {
  // The default covers only an absent member: a "shader" that is not a string makes value() throw,
  // so entries must be validated first.
  const std::string name = entry.value("shader", std::string("Standard"));
  return render ? render->shader(name) : nullptr;
}

bool colorOf(const Json& v, Color& out) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  // Alpha starts at 1, so [0.25, 0.5, 0.95] comes out opaque. `out` is written only once every
  // number has passed.
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    // Checked as read: a double past a float's range has no float to become.
    const double x = v[i].get<double>();
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(x >= 0.0 && x <= 1.0)) return false;
    c[i] = static_cast<float>(x);
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// The built-in shader names, for checking a file without a world.
bool knownShader(const std::string& name) {
  // The match is exact, case included. The message for an unknown shader repeats this list, so the
  // two must change together.
  return name == "Standard" || name == "Unlit" || name == "VelkShader/OcclusionTransparent";
}

}  // namespace

Problems validateMaterialLibrary(const Json& doc, const std::string& file) {
  Problems problems;
  if (!doc.is_object()) {
    problems.push_back(
        {file, "", std::string("a material library is an object of materials, got ") + jsonTypeName(doc)});
    return problems;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // Keys are escaped because a name may hold a slash: "A/B" is reported at /A~1B.
    const std::string at = "/" + pointerToken(it.key());
    const Json& entry = it.value();
    if (!entry.is_object()) {
      problems.push_back({file, at, std::string("a material is an object, got ") + jsonTypeName(entry)});
      // Only this entry is given up; the rest are still checked, so one run shows every fault.
      continue;
    }
    for (auto m = entry.begin(); m != entry.end(); ++m) {
      const std::string where = at + "/" + pointerToken(m.key());
      if (m.key() == "shader") {
        if (!m->is_string())
          problems.push_back({file, where, std::string("expected a shader name, got ") + jsonTypeName(*m)});
        else if (!knownShader(m->get<std::string>()))
          problems.push_back({file, where,
                              "unknown shader \"" + m->get<std::string>() +
                                  "\" (Standard, Unlit, VelkShader/OcclusionTransparent)"});
      } else if (m.key() == "colors") {
        if (!m->is_object()) {
          problems.push_back(
              {file, where, std::string("expected an object of colours, got ") + jsonTypeName(*m)});
          continue;
        }
        for (auto c = m->begin(); c != m->end(); ++c) {
          Color color;
          if (!colorOf(*c, color))
            problems.push_back({file, where + "/" + pointerToken(c.key()),
                                "a colour is [r, g, b] or [r, g, b, a] with numbers from 0 to 1"});
        }
      } else {
        problems.push_back({file, where, "unknown member \"" + m.key() + "\" (shader, colors)"});
      }
    }
  }
  return problems;
}

Problems loadMaterialLibrary(const std::string& path, Render& render) {
  Problems problems;
  const std::shared_ptr<const Json> doc = readJsonFileShared(path, problems);
  if (!doc) return problems;
  problems = validateMaterialLibrary(*doc, path);
  if (!problems.empty()) return problems;
  for (auto it = doc->begin(); it != doc->end(); ++it) {
    NamedColors colors;
    // A material without "colors" is still defined, with an empty list.
    if (auto c = it->find("colors"); c != it->end())
      for (auto e = c->begin(); e != c->end(); ++e) {
        Color color;
        // The result can be ignored because validation has already run colorOf on this same value.
        colorOf(*e, color);
        colors.emplace_back(e.key(), color);
      }
    render.defineMaterial(it.key(), shaderOf(*it, &render), colors);
  }
  return problems;
}

}  // namespace sbs
