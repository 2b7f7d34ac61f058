/*
 * Decides whether a name may become part of an asset path, giving the reason for a refusal or an
 * empty string.
 */
#include "platform/assets/resource_names.h"

namespace sbs {

std::string checkPlainName(const std::string& name) {
  if (name.empty()) return "empty resource name";
  if (name == "." || name == "..") return "resource name \"" + name + "\" is not a plain name";
  for (char c : name) {
    if (c == '/' || c == '\\') return "resource name \"" + name + "\" contains a path separator";
    // Where char is signed, UTF-8 bytes are negative; without the cast they would count as control
    // characters.
    if (c == '\0' || static_cast<unsigned char>(c) < 0x20)
      return "resource name contains a control character";
  }
  if (name.find("..") != std::string::npos) return "resource name \"" + name + "\" contains \"..\"";
  return {};
}

std::string checkResourceName(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return checkPlainName(name);
  std::string err = checkPlainName(name.substr(0, slash));
  // "a/b/c" splits into "a" and "b/c", and the second slash is refused here.
  if (err.empty()) err = checkPlainName(name.substr(slash + 1));
  return err.empty() ? err : "resource \"" + name + "\": " + err;
}

}  // namespace sbs
