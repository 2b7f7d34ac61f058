#include "platform/services/store_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/assets/json_file.h"
#include "platform/scene/type_info.h"

namespace sbs {

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; players and designers only
// need what follows.
std::string withoutExceptionTag(const char* what) {
  std::string s = what;
  const auto close = s.find("] ");
  return s.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? s.substr(close + 2) : s;
}

std::string describe(const Json& v) {
  switch (v.type()) {
    // A float in range, even 3.0, is reported as a fraction: 2.5 gives "the fraction 2.5", 1e10
    // gives "outside the 32-bit range".
    case Json::value_t::number_float:
      // Integers past 64 bits also parse as floating point; name them as what they are.
      if (std::fabs(v.get<double>()) > 2147483648.0) return v.dump() + ", outside the 32-bit range";
      return "the fraction " + v.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return v.dump() + ", outside the 32-bit range";
    case Json::value_t::array:
    case Json::value_t::object: return std::string("an ") + v.type_name();
    default: return std::string("a ") + v.type_name() + " " + v.dump();
  }
}

bool fitsInt32(const Json& v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  // The parser stores non-negative integers as unsigned. Comparing them as uint64_t keeps values
  // past the int64_t range from wrapping to a negative number that would pass.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(hi);
  if (v.is_number_integer()) {
    const auto n = v.get<int64_t>();
    return n >= lo && n <= hi;
  }
  return false;
}

}  // namespace

std::string formatStoreText(const std::map<std::string, int>& values) { return Json(values).dump() + "\n"; }

bool parseStoreText(const std::string& text, std::map<std::string, int>& values, std::string& where,
                    std::string& what) {
  // The parser stops at a NUL as if the text ended there, so {"Level":3}<NUL>junk would read as a
  // good store; no store we write holds one.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    where.clear();
    what = "a NUL character at byte " + std::to_string(nul);
    return false;
  }
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception& e) {
    // Not only syntax: a number past a double's range ({"Level":1e400}) is the library's
    // out-of-range error. Every kind is a damaged store, never an abort at start-up.
    where.clear();
    what = withoutExceptionTag(e.what());
    return false;
  }
  if (!doc.is_object()) {
    where = "/";
    what = std::string("expected an object of integers, found ") + describe(doc);
    return false;
  }
  std::map<std::string, int> read;
  for (const auto& [key, v] : doc.items()) {
    if (!fitsInt32(v)) {
      where = "/" + pointerToken(key);
      what = "expected a 32-bit integer, found " + describe(v);
      return false;
    }
    read[key] = static_cast<int>(v.get<int64_t>());
  }
  values = std::move(read);
  return true;
}

}  // namespace sbs
