// Where the engine's observable events go: log lines, analytics, haptic pulses, errors, scene
// changes and dumps. The headless runner writes each as one JSON line; the window front end writes
// them to stderr; tests collect them.
#pragma once

#include <iosfwd>
#include <vector>

#include "platform/scene/type_info.h"

namespace sbs {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const Json& line) = 0;
};

// One compact JSON object per line.
class StreamSink : public EventSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void emit(const Json& line) override;

 private:
  std::ostream& out_;
};

class CollectingSink : public EventSink {
 public:
  void emit(const Json& line) override { lines.push_back(line); }
  // Lines whose "event" is `event`.
  std::vector<Json> of(const std::string& event) const;
  std::vector<Json> lines;
};

}  // namespace sbs
