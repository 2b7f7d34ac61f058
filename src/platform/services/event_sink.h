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
  // False for a sink that drops every line unread: the services then build none of the lines a
  // pick-up or an ending sends (pulses, analytics, debug log), so play allocates nothing for
  // them. Errors are sent to every sink.
  virtual bool listening() const { return true; }
  // A haptic pulse, {"event":"haptic","kind":KIND,"ms":MS}. Pulses come with every pick-up: a
  // sink that can write one without a Json object of its own does so here.
  virtual void haptic(const char* kind, int ms);
};

// One compact JSON object per line.
class StreamSink : public EventSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void emit(const Json& line) override;
  void haptic(const char* kind, int ms) override;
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
