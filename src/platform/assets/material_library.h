// The shared materials of the game, defined once in assets/materials.json and looked up by name
// by every MeshRenderer ("materials": ["RingBlue", "White"]):
//
//   { "RingBlue": { "shader": "Standard", "colors": { "_Color": [0.25, 0.5, 0.95, 1] } },
//     "Glass":    { "shader": "VelkShader/OcclusionTransparent", "colors": { "_Color": [1, 1, 1, 0.4] } } }
//
// "shader" defaults to "Standard"; a colour is [r, g, b] or [r, g, b, a] in 0..1. The world loads
// the library when it starts; `sidebyside validate assets/materials.json` checks it.
#pragma once

#include <string>

#include "platform/assets/problem.h"
#include "platform/scene/type_info.h"

namespace sbs {

class Render;

// Every problem of a library document, each at its JSON pointer.
Problems validateMaterialLibrary(const Json& doc, const std::string& file);
// Reads, checks and defines the library's materials in `render`. A file with problems defines
// nothing and returns them.
Problems loadMaterialLibrary(const std::string& path, Render& render);

}  // namespace sbs
