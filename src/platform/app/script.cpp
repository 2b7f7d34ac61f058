/*
 * Turns script text into commands and problems in one pass, without running anything. Each line
 * loses its comment, is split into words and is checked by its first word. A faulty line adds one
 * problem and is skipped while reading goes on, so a single call reports the bad lines together.
 * The good lines stay in the commands even then, so a caller has to look at the problems before it
 * runs them.
 */
#include "platform/app/script.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/app/decimal_text.h"

namespace sbs {

namespace {

// Splits a line into words; double quotes group a word with spaces. Returns false on an
// unterminated quote.
bool splitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Trailing blanks bring i to the end; without this stop they would add an empty last word.
    if (i >= line.size()) break;
    std::string word;
    // A quote groups only at the start of a word: a"b c" splits into a"b and c". An empty pair ""
    // gives an empty word, which still counts as an argument.
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) return false;
      word = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

// Positions and axis values end up as floats in the input: a number beyond a float's range would
// turn into infinity there, so it is refused here where the line can be named.
bool parseNumber(const std::string& s, double& out) {
  return parseDecimalNumber(s, out) &&
         std::fabs(out) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The upper bound fits an int, so the cast loses nothing. On failure `out` keeps its old value.
bool parseCount(const std::string& s, int& out) {
  int64_t n = 0;
  if (!parseDecimalInteger(s, 0, kMaxScriptFrames, n)) return false;
  out = static_cast<int>(n);
  return true;
}

}  // namespace

Script parseScript(const std::string& text, const std::string& file) {
  Script script;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  std::vector<std::string> w;
  while (std::getline(in, raw)) {
    ++lineNo;
    // The cut comes before quotes are read, so a '#' ends the line even between them.
    const size_t hash = raw.find('#');
    const std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
    auto problem = [&](const std::string& message) {
      script.problems.push_back({file, "line " + std::to_string(lineNo), message});
    };
    if (!splitWords(line, w)) {
      problem("unterminated double quote");
      continue;
    }
    // Blank and comment-only lines stop here, still counted in lineNo. Past this point w[0] exists
    // and w.size() - 1 cannot wrap around.
    if (w.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    const std::string& cmd = w[0];
    const size_t args = w.size() - 1;
    // Reports the usage problem itself, so a caller that gets false only has to skip the line.
    auto wantArgs = [&](size_t n, const char* usage) {
      if (args == n) return true;
      problem(std::string("usage: ") + usage);
      return false;
    };
    if (cmd == "frames") {
      if (!wantArgs(1, "frames N")) continue;
      if (!parseCount(w[1], c.count)) {
        problem("frames needs a whole number of frames from 0 to " + std::to_string(kMaxScriptFrames) +
                ", got \"" + w[1] + "\"");
        continue;
      }
      c.kind = ScriptCommand::Kind::Frames;
    } else if (cmd == "seconds") {
      if (!wantArgs(1, "seconds S")) continue;
      if (!parseNumber(w[1], c.value) || c.value < 0 || c.value > kMaxScriptSeconds) {
        problem("seconds needs a number of seconds from 0 to " +
                std::to_string(static_cast<int>(kMaxScriptSeconds)) + ", got \"" + w[1] + "\"");
        continue;
      }
      c.kind = ScriptCommand::Kind::Seconds;
    } else if (cmd == "press") {
      c.kind = ScriptCommand::Kind::Press;
      // With no arguments hasPosition stays false, which tells a plain "press" from "press 0 0".
      if (args == 2) {
        double x = 0, y = 0;
        if (!parseNumber(w[1], x) || !parseNumber(w[2], y)) {
          problem("press needs two numbers (window pixels), got \"" + w[1] + " " + w[2] + "\"");
          continue;
        }
        c.hasPosition = true;
        c.x = static_cast<float>(x);
        c.y = static_cast<float>(y);
      } else if (args != 0) {
        problem("usage: press [X Y]");
        continue;
      }
    } else if (cmd == "release") {
      if (!wantArgs(0, "release")) continue;
      c.kind = ScriptCommand::Kind::Release;
    } else if (cmd == "axis") {
      if (!wantArgs(1, "axis V")) continue;
      if (!parseNumber(w[1], c.value)) {
        problem("axis needs a number, got \"" + w[1] + "\"");
        continue;
      }
      c.kind = ScriptCommand::Kind::Axis;
    } else if (cmd == "drag") {
      if (!wantArgs(2, "drag V N")) continue;
      // A count of 0 passes, as it does for frames.
      if (!parseNumber(w[1], c.value) || !parseCount(w[2], c.count)) {
        problem("drag needs an axis value and a whole number of frames, got \"" + w[1] + " " + w[2] + "\"");
        continue;
      }
      c.kind = ScriptCommand::Kind::Drag;
    } else if (cmd == "click") {
      if (!wantArgs(1, "click SELECTOR")) continue;
      c.kind = ScriptCommand::Kind::Click;
      c.selectors.push_back(w[1]);
    } else if (cmd == "dump") {
      if (args == 0) {
        problem("usage: dump SELECTOR...");
        continue;
      }
      c.kind = ScriptCommand::Kind::Dump;
      // Selectors are kept as text: no scene is at hand here, so one that names no node is not a
      // problem yet.
      c.selectors.assign(w.begin() + 1, w.end());
    } else if (cmd == "quit") {
      if (!wantArgs(0, "quit")) continue;
      c.kind = ScriptCommand::Kind::Quit;
    } else {
      problem("unknown command \"" + cmd +
              "\" (frames, seconds, press, release, axis, drag, click, dump, quit)");
      continue;
    }
    // Every failed check above has already gone on to the next line, so no half-filled command
    // gets in, and script order is kept.
    script.commands.push_back(std::move(c));
  }
  return script;
}

}  // namespace sbs
