// The material library (assets/materials.json): checked as `validate` checks it and loaded as a
// world loads it when it starts. A library validate passes defines every material it names.
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/assets/json_file.h"
#include "platform/assets/validate.h"
#include "platform/loop/world.h"
#include "platform/render/render.h"
#include "platform/services/event_sink.h"

namespace sbs::fuzz {

int materialsTarget(const uint8_t* data, size_t size) {
  registerTypes();
  // An assets folder of its own: the library is all a world reads when it starts, and the scratch
  // assets of the other targets keep the real one.
  const std::string& folder = scratchFolder();
  const std::string path = folder + "/materials.json";
  writeFile(path, {reinterpret_cast<const char*>(data), size});

  const bool validated = !hasErrors(validateFile(path));
  CollectingSink sink;
  World world(scratchWorldSettings(folder), sink);
  require(sink.of("error").empty() == validated,
          "a world loads the library without errors exactly when validate passes it");
  if (!validated) return 0;

  Problems problems;
  const std::optional<Json> doc = readJsonFile(path, problems);
  require(doc.has_value() && doc->is_object(), "a library validate passes is an object");
  for (auto it = doc->begin(); it != doc->end(); ++it)
    require(world.render().material(it.key()) != nullptr, "every material of the library is defined");
  return 0;
}

}  // namespace sbs::fuzz
