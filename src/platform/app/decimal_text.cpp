#include "platform/app/decimal_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sbs {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Skips a run of digits from `i`; how many there were.
size_t skipDigits(const std::string& s, size_t& i) {
  const size_t from = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  return i - from;
}

}  // namespace

bool parseDecimalInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  size_t first = i;
  if (skipDigits(text, i) == 0 || i != text.size()) return false;
  while (first + 1 < text.size() && text[first] == '0') ++first;
  // Eighteen digits always fit; any range a caller gives lies well within them.
  if (text.size() - first > 18) return false;
  int64_t value = 0;
  for (size_t k = first; k < text.size(); ++k) value = value * 10 + (text[k] - '0');
  if (text[0] == '-') value = -value;
  if (value < lo || value > hi) return false;
  out = value;
  return true;
}

bool parseDecimalNumber(const std::string& text, double& out) {
  size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  size_t digits = skipDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += skipDigits(text, i);
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (skipDigits(text, i) == 0) return false;
  }
  if (i != text.size()) return false;
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // ERANGE on underflow still gives a usable value (0 or a tiny one); on overflow an infinity.
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace sbs
