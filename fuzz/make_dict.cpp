// Writes the libFuzzer dictionary of scene and prefab files to each file named on the command
// line: the format's keys, every component type and field the registry knows, the prefab names
// an input can give its own parts, the line that starts a part, and values at the edges of what
// fields hold (a JSON number is a double, most fields are floats or 32-bit integers).
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/scene/type_info.h"

int main(int argc, char** argv) {
  sbs::fuzz::registerTypes();
  std::set<std::string> words{"name",     "nodes", "components", "type",   "prefab",  "children",
                              "layers",   "tag",   "layer",      "active", "enabled", "position",
                              "rotation", "scale", "F1",         "F2",     "F3",      "Prefabs/F1"};
  const auto& registry = sbs::TypeRegistry::global();
  for (const std::string& typeName : registry.names()) {
    words.insert(typeName);
    for (const sbs::FieldInfo& field : registry.find(typeName)->fields) words.insert(field.name);
  }
  for (int i = 1; i < argc; ++i) {
    std::ofstream out(argv[i]);
    out << "part=\"\\x0a%%\\x0a\"\n";
    for (const char* value : {"0", "-1", "1e8", "1e30", "1e39", "1e400", "-1e39", "2000000000", "2147483648",
                              "-0.0", "true", "null", "[]", "{}", "[1e30, 0, 0]"})
      out << "\"" << value << "\"\n";
    for (const std::string& w : words) {
      out << "\"\\\"";
      for (const char c : w) {
        if (c == '"' || c == '\\') out << '\\';
        out << c;
      }
      out << "\\\"\"\n";
    }
    if (!out) {
      std::cerr << "cannot write " << argv[i] << "\n";
      return 1;
    }
  }
  return 0;
}
