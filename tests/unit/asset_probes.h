// Component types for the scene file, instantiate and validate tests: one field of each kind, so
// that every path through the field table is exercised without leaning on the engine's own types,
// which change as their systems grow. The fixtures under tests/fixtures/files/ name these types.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/node.h"

namespace sbs::test {

class FileProbe : public Component {
  SBS_COMPONENT(FileProbe)
 public:
  float speed = 1.0f;
  int count = 0;
  bool flag = false;
  std::string label;
  Vec3 offset{0.0f};
  Color tint{1.0f};
  NodeRef target;
  std::vector<NodeRef> targets;
  std::vector<std::string> words;
  int hits = 0;  // run-time state: shown, never read from files
};

inline const TypeInfo& FileProbe::staticType() {
  static const TypeInfo type = TypeBuilder<FileProbe>("FileProbe")
                                   .field("speed", &FileProbe::speed)
                                   .field("count", &FileProbe::count)
                                   .field("flag", &FileProbe::flag)
                                   .field("label", &FileProbe::label)
                                   .field("offset", &FileProbe::offset)
                                   .field("tint", &FileProbe::tint)
                                   .field("target", &FileProbe::target)
                                   .field("targets", &FileProbe::targets)
                                   .field("words", &FileProbe::words)
                                   .state("hits", &FileProbe::hits)
                                   .build();
  return type;
}

class FileMarker : public Component {
  SBS_COMPONENT(FileMarker)
 public:
  int value = 0;
};

inline const TypeInfo& FileMarker::staticType() {
  static const TypeInfo type =
      TypeBuilder<FileMarker>("FileMarker").field("value", &FileMarker::value).build();
  return type;
}

// A behaviour, so tests can see when hooks run on loaded or copied trees.
class FileWatcher : public Behaviour {
  SBS_COMPONENT(FileWatcher)
 public:
  NodeRef watch;
  float weight = 0.0f;
  int createCalls = 0;  // not a field: a copy starts at 0
  void onCreate() override { ++createCalls; }
};

inline const TypeInfo& FileWatcher::staticType() {
  static const TypeInfo type = TypeBuilder<FileWatcher>("FileWatcher")
                                   .field("watch", &FileWatcher::watch)
                                   .field("weight", &FileWatcher::weight)
                                   .build();
  return type;
}

inline void registerAssetProbes() {
  TypeRegistry::global().add(FileProbe::staticType());
  TypeRegistry::global().add(FileMarker::staticType());
  TypeRegistry::global().add(FileWatcher::staticType());
}

inline std::string fixtureAssets() { return std::string(SBS_FIXTURES_DIR) + "/files/assets"; }

}  // namespace sbs::test
