/*
 * Reads the level 1 document, lengthens it in memory by repeating the children of two of its root
 * nodes along z, and writes the result to a temporary folder that lasts as long as the owning
 * object. The constructor runs these steps in order and stops at the first failure it detects,
 * leaving a message instead of a path.
 */
#include "grown_course.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/assets/json_file.h"
#include "platform/assets/resources.h"

namespace sbs::bench {

namespace {

// Moved along z by `dz`: a node without a position stands at the origin.
Json shifted(Json node, float dz) {
  // Indexing adds a null entry when the key is absent, which the check below turns into the
  // origin; `node` is a by-value copy, so the source child stays unshifted for the next copy.
  Json& position = node["position"];
  if (!position.is_array() || position.size() != 3) position = Json::array({0.0f, 0.0f, 0.0f});
  position[2] = position[2].get<float>() + dz;
  return node;
}

bool isNamed(const Json& node, const char* name) { return node.value("name", std::string()) == name; }
bool isPrefab(const Json& node, const char* prefab) { return node.value("prefab", std::string()) == prefab; }

// The children of `parent` laid down `copies` times; those `stays` picks stand once, past the last.
template <class Stays>
void repeatChildren(Json& parent, int copies, float length, Stays&& stays) {
  Json& children = parent["children"];
  if (!children.is_array()) return;
  Json grown = Json::array();
  // With 4 copies of length 170 this is 510, so a gate at z 170 lands at 680, where the fourth
  // copy ends.
  const float end = length * static_cast<float>(copies - 1);
  for (const Json& child : children)
    if (stays(child)) grown.push_back(shifted(child, end));
  for (int copy = 0; copy < copies; ++copy)
    for (const Json& child : children)
      if (!stays(child)) grown.push_back(shifted(child, length * static_cast<float>(copy)));
  children = std::move(grown);
}

}  // namespace

Json growCourse(const Json& level, int copies, float courseLength) {
  Json grown = level;
  if (copies < 1) copies = 1;
  grown["name"] = level.value("name", std::string("level")) + "x" + std::to_string(copies);
  // Roots with other names are kept as they are, once.
  for (Json& root : grown["nodes"]) {
    if (isNamed(root, "Track"))
      repeatChildren(root, copies, courseLength, [](const Json& n) { return isPrefab(n, "EndGate"); });
    else if (isNamed(root, "Scenery"))
      repeatChildren(root, copies, courseLength, [](const Json& n) { return isNamed(n, "Background"); });
  }
  return grown;
}

GrownCourseFile::GrownCourseFile(int copies) {
  Problems problems;
  const std::string source = assetsDirOf("") + "/levels/level1.json";
  const std::optional<Json> level = readJsonFile(source, problems);
  if (!level) {
    error_ = "cannot read " + source;
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "sbs-grown-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    error_ = "cannot make a temporary folder";
    return;
  }
  // Set only once mkdtemp has filled in the X's in place, so the destructor removes nothing but a
  // folder made here, even if writing then fails.
  dir_ = pattern;
  const std::string file = dir_ + "/level1x" + std::to_string(copies) + ".json";
  std::ofstream out(file);
  out << growCourse(*level, copies).dump();
  if (!out.good()) {
    error_ = "cannot write " + file;
    return;
  }
  path_ = file;
}

GrownCourseFile::~GrownCourseFile() {
  if (dir_.empty()) return;
  // Passing an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace sbs::bench
