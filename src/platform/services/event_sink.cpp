#include "platform/services/event_sink.h"

#include <ostream>

namespace sbs {

void StreamSink::emit(const Json& line) {
  if (line.is_object() && line.value("event", "") == "error") ++errors_;
  // The replace handler substitutes invalid UTF-8, where the default would throw.
  out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  out_.flush();
}

void EventSink::haptic(const char* kind, int ms) {
  emit(Json{{"event", "haptic"}, {"kind", kind}, {"ms", ms}});
}

// The line emit() would write for the same pulse, byte for byte; the kinds are the engine's own
// words, which need no escaping.
void StreamSink::haptic(const char* kind, int ms) {
  out_ << R"({"event":"haptic","kind":")" << kind << R"(","ms":)" << ms << "}\n";
  out_.flush();
}

std::vector<Json> CollectingSink::of(const std::string& event) const {
  std::vector<Json> out;
  for (const auto& l : lines)
    if (l.value("event", "") == event) out.push_back(l);
  return out;
}

}  // namespace sbs
