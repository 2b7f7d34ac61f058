/*
 * Serialises events to a stream one per line, or filters collected ones by name.
 */
#include "platform/services/event_sink.h"

#include <ostream>

namespace sbs {

void StreamSink::emit(const Json& line) {
  if (line.is_object() && line.value("event", "") == "error") ++errors_;
  // The replace handler substitutes invalid UTF-8, where the default would throw.
  out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  out_.flush();
}

std::vector<Json> CollectingSink::of(const std::string& event) const {
  std::vector<Json> out;
  for (const auto& l : lines)
    if (l.value("event", "") == event) out.push_back(l);
  return out;
}

}  // namespace sbs
