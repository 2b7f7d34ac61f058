// docs/level-format.md lists the range of every component field that has one, so a designer
// reads there what `validate` will hold a file to. Colours (0 to 1, every one) and the particle
// emitter (a table of its own) are said apart.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game_types.h"
#include "platform/engine_types.h"
#include "platform/scene/type_info.h"

namespace sbs {
namespace {

// How the docs' table begins a field's row, a note may follow: | `Camera` | `fieldOfView` | 1 to 179
std::string rowOf(const std::string& type, const FieldInfo& f) {
  return "| `" + type + "` | `" + f.name + "` | " + rangeText(*f.range);
}

TEST(FieldRangesDoc, EveryRangedFieldIsInTheLevelFormatTable) {
  registerEngineTypes();
  registerGameTypes();
  std::ifstream in(SBS_ASSETS_DIR "/../docs/level-format.md");
  const std::string doc{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(doc.empty());
  std::string missing;
  int rows = 0;
  for (const std::string& name : TypeRegistry::global().names()) {
    if (name == "ParticleEmitter") continue;
    for (const FieldInfo& f : TypeRegistry::global().find(name)->fields) {
      if (!f.range || f.kind == FieldKind::Rgba || f.readOnly) continue;
      ++rows;
      const std::string row = rowOf(name, f);
      if (doc.find(row) == std::string::npos) missing += row + "\n";
    }
  }
  EXPECT_GT(rows, 10);
  EXPECT_EQ(missing, "") << "docs/level-format.md lacks these rows:\n" << missing;
}

}  // namespace
}  // namespace sbs
