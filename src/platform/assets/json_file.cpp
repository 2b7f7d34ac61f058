#include "platform/assets/json_file.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/capped_file.h"

namespace sbs {

namespace {

// nlohmann reports the byte just past the fault; designers want the line and column of the fault.
std::string lineAndColumn(const std::string& text, size_t byte) {
  const size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < end; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// nlohmann's message without its "[json.exception.parse_error.101] parse error at line 1, column
// 2: " prefix, which would repeat the place in a form that differs from ours.
std::string parseMessage(const std::string& what) {
  const size_t column = what.find("column ");
  if (column != std::string::npos) {
    const size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  const size_t bracket = what.find("] ");
  return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// Deeper than any file of ours needs: a scene at the loader's node depth limit nests about 410
// deep. Refused before parsing, so no later walk of a document (a copy, a dump, a check) goes
// deep enough to exhaust the stack, however the text is made.
constexpr int kMaxJsonDepth = 512;

// The byte at which arrays and objects first nest deeper than kMaxJsonDepth, or npos. Malformed
// text is the parser's to report; this only counts brackets outside strings.
size_t tooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

std::optional<Json> parseJsonText(const std::string& text, const std::string& file, Problems& problems) {
  if (const size_t deep = tooDeepAt(text); deep != std::string::npos) {
    problems.push_back({file, lineAndColumn(text, deep + 1),
                        "arrays and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep"});
    return std::nullopt;
  }
  // The parser takes a NUL for the end of the text, and would pass whatever follows it unread.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    problems.push_back({file, lineAndColumn(text, nul + 1), "a NUL character, which no JSON text holds"});
    return std::nullopt;
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    problems.push_back({file, lineAndColumn(text, e.byte), "malformed JSON: " + parseMessage(e.what())});
  } catch (const std::exception& e) {
    problems.push_back({file, "", std::string("malformed JSON: ") + e.what()});
  }
  return std::nullopt;
}

namespace {

bool readFileText(const std::string& path, std::string& text, Problems& problems) {
  const CappedRead read = readCappedFile(path, kMaxJsonFileBytes);
  switch (read.outcome) {
    case CappedRead::Outcome::Read: text = read.text; return true;
    case CappedRead::Outcome::NotRegular:
      problems.push_back({path, "", describeCappedRead(read, kMaxJsonFileBytes)});
      return false;
    case CappedRead::Outcome::TooLarge:
      problems.push_back(
          {path, "", "is larger than the " + byteSizeText(kMaxJsonFileBytes) + " a game file may be"});
      return false;
    case CappedRead::Outcome::Missing:
    case CappedRead::Outcome::Failed: break;
  }
  problems.push_back({path, "", "cannot read the file"});
  return false;
}

}  // namespace

std::optional<Json> readJsonFile(const std::string& path, Problems& problems) {
  std::string text;
  if (!readFileText(path, text, problems)) return std::nullopt;
  return parseJsonText(text, path, problems);
}

namespace {

// The text a document was parsed from: a file whose text is the same byte for byte needs no new
// parse. Comparing the text, not the modification time, also sees a save within the file system's
// clock tick that keeps the size.
struct SharedFile {
  std::string text;
  std::shared_ptr<const Json> doc;
};

struct SharedFiles {
  std::mutex mutex;
  std::map<std::string, SharedFile, std::less<>> byPath;  // by absolute, normalised path
};

SharedFiles& sharedFiles() {
  static SharedFiles files;
  return files;
}

}  // namespace

std::shared_ptr<const Json> readJsonFileShared(const std::string& path, Problems& problems) {
  std::string text;
  if (!readFileText(path, text, problems)) return nullptr;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::string key = ec ? path : absolute.lexically_normal().string();
  SharedFiles& files = sharedFiles();
  {
    const std::lock_guard<std::mutex> lock(files.mutex);
    if (auto it = files.byPath.find(key); it != files.byPath.end() && it->second.text == text)
      return it->second.doc;
  }
  std::optional<Json> doc = parseJsonText(text, path, problems);
  if (!doc) return nullptr;  // failures are reported afresh every time
  auto shared = std::make_shared<const Json>(std::move(*doc));
  const std::lock_guard<std::mutex> lock(files.mutex);
  files.byPath[key] = {std::move(text), shared};
  return shared;
}

void clearSharedJsonFiles() {
  SharedFiles& files = sharedFiles();
  const std::lock_guard<std::mutex> lock(files.mutex);
  files.byPath.clear();
}

std::string pointerToken(const std::string& key) {
  std::string out;
  out.reserve(key.size());
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

}  // namespace sbs
