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
  // How many "error" lines went out (the runner's exit status depends on it).
  int errorCount() const { return errors_; }

 private:
  std::ostream& out_;
  int errors_ = 0;
};

class CollectingSink : public EventSink {
 public:
  void emit(const Json& line) override { lines.push_back(line); }
  // Lines whose "event" is `event`.
  std::vector<Json> of(const std::string& event) const;
  std::vector<Json> lines;
};

}  // namespace sbs
