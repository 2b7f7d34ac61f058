/*
 * Turns a Replay into base64url text and back. encodeReplay lays the fields out through Writer and
 * hands the bytes to replayTextOf, which appends the check and makes the text; decodeReplay undoes
 * the text, tests the magic, format and check in that order, and lets readBody pull the same
 * fields through Reader. Nothing in the bytes names a field, so the two sides must agree on order,
 * width and condition, and a change to one needs the same change to the other. Both carry a
 * running frame, position and axis from event to event.
 */
#include "platform/input/replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/assert.h"
#include "platform/core/capped_file.h"

namespace sbs {

namespace {

constexpr uint8_t kMagic[3] = {'S', 'B', 'R'};
// decodeReplay refuses any other number, so a change to the byte layout, the flag bits or the
// event kinds' values needs a new one, or replays already written would be misread.
constexpr uint8_t kFormat = 1;
// Frame times that are whole 1/1200ths of a second (what the front ends' clock gives, and the
// fixed step's 24) take a byte or two instead of four.
constexpr double kTicksPerSecond = 1200.0;
// One second, the longest frame time readBody accepts in either form.
constexpr int kMaxTicks = 1200;
constexpr int kMaxTouches = 10;
constexpr float kMaxScreen = 16384.0f;
// Positions are kept as whole eighths. A float holds every whole number of eighths exactly only
// below 2^24 of them (2 million pixels, past the 1e6 Input clamps to); a replay past it would not
// read back as it was written.
constexpr double kMaxEighths = 1 << 24;

// These values are written into the replay, so they are part of the format. kHasSafeArea also
// decides whether four floats follow the screen size; the others only carry a bool.
enum Flags : uint8_t {
  kTouchDevice = 1,
  kReducedMotion = 2,
  kHasSafeArea = 4,
  kHeld = 8,
  kKeyHold = 16,
  kGestureLocked = 32,
  kStartsAtLoad = 64,
};

// 32-bit FNV-1a. The multiplication is meant to wrap, which unsigned arithmetic defines, so the
// writer and the reader get the same number on every platform.
uint32_t fnv1a(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

// --- writing ---------------------------------------------------------------------------------

uint32_t floatBits(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  return bits;
}

class Writer {
 public:
  void byte(uint8_t b) { out_.push_back(b); }
  // Seven bits a byte, lowest first, with the top bit set on all but the last. 300 becomes 0xAC
  // 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 leaves 2.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<uint8_t>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
  void zigzag(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void u32(uint32_t v) {
    // Shifting, rather than copying memory, fixes the order as low byte first whatever the
    // machine's own order is.
    for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float f) { u32(floatBits(f)); }
  void f64(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void text(std::string_view s) {
    varint(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  std::vector<uint8_t>& bytes() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// Pixels to whole eighths: 100.125 becomes 801. A value off the grid, such as 0.1 (0.8 eighths),
// trips the assert, since rounding it would play back a different position.
int64_t eighths(float v) {
  const double scaled = static_cast<double>(v) * kReplayPositionGrid;
  SBS_ASSERT(scaled == std::round(scaled) &&
             std::fabs(scaled) < kMaxEighths);  // Input keeps them on the grid
  return static_cast<int64_t>(std::llround(scaled));
}

float fromEighths(int64_t e) { return static_cast<float>(static_cast<double>(e) / kReplayPositionGrid); }

bool isTouch(ReplayEventKind k) {
  return k == ReplayEventKind::TouchBegan || k == ReplayEventKind::TouchMoved ||
         k == ReplayEventKind::TouchEnded;
}

// Both the writer and readBody ask this whether two deltas follow, so they stay in step. PointerUp
// has no position and leaves the running one as it was.
bool hasPosition(ReplayEventKind k) {
  return k == ReplayEventKind::PointerDown || k == ReplayEventKind::PointerMove || isTouch(k);
}

void writeValues(Writer& w, const std::vector<std::pair<std::string, int32_t>>& values) {
  w.varint(values.size());
  for (const auto& [key, value] : values) {
    w.text(key);
    w.zigzag(value);
  }
}

// A character's index is its six-bit value, and sextet is the inverse, so the two must change
// together. The last two characters are '-' and '_', which need no escaping in a link.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string base64url(const std::vector<uint8_t>& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  // Three bytes make four characters: 'S', 'B', 'R' is 0x534252, which splits into 20, 52, 9, 18
  // and gives "U0JS", the start of every replay's text.
  for (; i + 2 < in.size(); i += 3) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  const size_t left = in.size() - i;
  // One byte left over gives two characters and two bytes give three, the unused low bits being
  // zero. No '=' is added, and decodeReplay would refuse one.
  if (left > 0) {
    uint32_t v = uint32_t{in[i]} << 16;
    if (left == 2) v |= uint32_t{in[i + 1]} << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (left == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// --- reading ---------------------------------------------------------------------------------

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool byte(uint8_t& b) {
    if (p_ == end_) return false;
    b = *p_++;
    return true;
  }
  bool varint(uint64_t& v) {
    v = 0;
    // Shifts run from 0 to 63, so at most ten bytes are taken; a tenth that still has its top bit
    // set is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = 0;
      if (!byte(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;  // longer than any 64-bit number
  }
  bool zigzag(int64_t& v) {
    uint64_t u = 0;
    if (!varint(u)) return false;
    // Undoes Writer::zigzag: 3 gives 1 ^ -1, which is -2, and 2 gives 1 ^ 0, which is 1.
    v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    return true;
  }
  bool int32(int32_t& v) {
    int64_t wide = 0;
    // Compared while still 64 bits wide, so a number too large for an int32 is refused instead of
    // being cut down to another value.
    if (!zigzag(wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
    v = static_cast<int32_t>(wide);
    return true;
  }
  bool u32(uint32_t& v) {
    if (end_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{*p_++} << (8 * i);
    return true;
  }
  bool f32(float& f) {
    uint32_t bits = 0;
    if (!u32(bits)) return false;
    std::memcpy(&f, &bits, 4);
    // Infinities and NaN count as unreadable, so the range checks in readBody deal with finite
    // numbers only.
    return std::isfinite(f);
  }
  bool f64(double& d) {
    if (end_ - p_ < 8) return false;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t{*p_++} << (8 * i);
    std::memcpy(&d, &bits, 8);
    return std::isfinite(d);
  }
  bool text(std::string& s) {
    uint64_t n = 0;
    // The length is checked against the cap and against the bytes that remain before anything is
    // copied, so a wrong length can neither read past the end nor ask for a huge string.
    if (!varint(n) || n > kMaxReplayString || static_cast<uint64_t>(end_ - p_) < n) return false;
    s.assign(reinterpret_cast<const char*>(p_), static_cast<size_t>(n));
    p_ += n;
    return true;
  }
  bool atEnd() const { return p_ == end_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

bool readValues(Reader& r, std::vector<std::pair<std::string, int32_t>>& values) {
  uint64_t n = 0;
  // The count is capped before the resize, since it comes from the text and would otherwise decide
  // how much memory is taken.
  if (!r.varint(n) || n > kMaxReplayValues) return false;
  values.resize(static_cast<size_t>(n));
  for (auto& [key, value] : values)
    if (!r.text(key) || !r.int32(value)) return false;
  return true;
}

bool screenLength(float v) { return v >= 1.0f && v <= kMaxScreen; }

// The body after the magic and format byte, up to the check. False with `what` naming the part
// that is wrong.
bool readBody(Reader& r, Replay& out, const char*& what) {
  // Set again before each part is read, so on a failure it still names the part being read, and
  // decodeReplay can put that in its message.
  what = "its header";
  uint8_t flags = 0;
  if (!r.text(out.version) || !r.text(out.commit) || !r.text(out.scene) || out.scene.empty()) return false;
  uint64_t seed = 0;
  if (!r.varint(seed) || seed > UINT32_MAX || !r.byte(flags)) return false;
  out.seed = static_cast<uint32_t>(seed);
  out.touchDevice = (flags & kTouchDevice) != 0;
  out.reducedMotion = (flags & kReducedMotion) != 0;
  out.startsAtLoad = (flags & kStartsAtLoad) != 0;
  what = "its screen";
  if (!r.f32(out.screenSize.x) || !r.f32(out.screenSize.y) || !screenLength(out.screenSize.x) ||
      !screenLength(out.screenSize.y))
    return false;
  out.safeArea = {};
  if ((flags & kHasSafeArea) != 0 && (!r.f32(out.safeArea.top) || !r.f32(out.safeArea.right) ||
                                      !r.f32(out.safeArea.bottom) || !r.f32(out.safeArea.left)))
    return false;
  what = "its clocks";
  if (!r.varint(out.startFrame) || !r.f64(out.startTime) || out.startTime < 0.0 || !r.varint(out.startSteps))
    return false;
  what = "its stored values";
  if (!readValues(r, out.store) || !readValues(r, out.state)) return false;

  what = "the pointer's state";
  ReplayInputState& in = out.input;
  in.held = (flags & kHeld) != 0;
  in.keyHold = (flags & kKeyHold) != 0;
  in.gestureLocked = (flags & kGestureLocked) != 0;
  int64_t px = 0, py = 0;
  uint64_t touches = 0;
  // The magnitude is taken as a double because the absolute value of the smallest int64 does not
  // fit an int64. Bounding the start position here also keeps the first event's sum small.
  if (!r.zigzag(px) || !r.zigzag(py) || std::fabs(static_cast<double>(px)) >= kMaxEighths ||
      std::fabs(static_cast<double>(py)) >= kMaxEighths || !r.f32(in.unstepped) ||
      !r.int32(in.steerDirection) || in.steerDirection < -1 || in.steerDirection > 1 ||
      !r.int32(in.pointerTouch) || !r.varint(touches) || touches > kMaxTouches)
    return false;
  in.position = {fromEighths(px), fromEighths(py)};
  in.touches.resize(static_cast<size_t>(touches));
  for (int32_t& id : in.touches)
    if (!r.int32(id)) return false;

  what = "its events";
  uint64_t frames = 0, count = 0;
  if (!r.varint(frames) || frames > kMaxReplayFrames || !r.varint(count) || count > kMaxReplayEvents)
    return false;
  out.frames = static_cast<uint32_t>(frames);
  out.events.clear();
  out.events.reserve(static_cast<size_t>(count));
  uint64_t frame = 0;
  float lastAxis = 0.0f;
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t head = 0;
    if (!r.byte(head)) return false;
    // The top four bits hold the frames since the last event. 15 means that a varint with the rest
    // follows, so 15 itself is written as 15 and then 0.
    uint64_t delta = head >> 4;
    if (delta == 15) {
      uint64_t more = 0;
      if (!r.varint(more) || more > kMaxReplayFrames) return false;
      delta += more;
    }
    frame += delta;
    // An event may sit at out.frames itself: it was queued after the last frame ran. Checking on
    // every turn also keeps the sum far from overflowing and within the uint32 it is stored in.
    if (frame > out.frames) return false;
    // Dump must stay the last kind for this bound to hold. A kind has four bits here, so values
    // past 15 would not fit.
    if ((head & 15) > static_cast<uint8_t>(ReplayEventKind::Dump)) return false;
    ReplayEvent e;
    e.frame = static_cast<uint32_t>(frame);
    e.kind = static_cast<ReplayEventKind>(head & 15);
    if (isTouch(e.kind) && !r.int32(e.id)) return false;
    if (hasPosition(e.kind)) {
      int64_t dx = 0, dy = 0;
      if (!r.zigzag(dx) || !r.zigzag(dy)) return false;
      // A step no position on the grid can take is refused before it is added: a huge one would
      // overflow the sum.
      if (std::fabs(static_cast<double>(dx)) >= 2 * kMaxEighths ||
          std::fabs(static_cast<double>(dy)) >= 2 * kMaxEighths)
        return false;
      // The largest true step, from one edge of the grid to the other, is 2^25 - 2 eighths, just
      // under the limit above. Pointer and touch events share this running position, which starts
      // at the pointer's state.
      px += dx;
      py += dy;
      if (std::fabs(static_cast<double>(px)) >= kMaxEighths ||
          std::fabs(static_cast<double>(py)) >= kMaxEighths)
        return false;
      e.x = fromEighths(px);
      e.y = fromEighths(py);
    }
    switch (e.kind) {
      case ReplayEventKind::FrameTime: {
        uint64_t ticks = 0;
        if (!r.varint(ticks)) return false;
        // The lowest bit tells the two forms apart: an even number is twice the tick count, and
        // exactly 1 says that a plain float follows. Any other odd number is refused.
        if (ticks == 1) {
          if (!r.f32(e.x)) return false;
        } else {
          if ((ticks & 1) != 0 || ticks / 2 > kMaxTicks) return false;
          const uint64_t whole = ticks / 2;
          e.x = static_cast<float>(static_cast<double>(whole) / kTicksPerSecond);
        }
        if (!(e.x >= 0.0f && e.x <= 1.0f)) return false;  // a frame may take no time (two on one timestamp)
        break;
      }
      case ReplayEventKind::SteerKeys: {
        uint8_t d = 0;
        if (!r.byte(d) || d > 2) return false;
        // The byte holds the direction plus one, so 0, 1, 2 read back as -1, 0, 1.
        e.id = d - 1;
        break;
      }
      case ReplayEventKind::Axis: {
        uint8_t same = 0;
        if (!r.byte(same) || same > 1) return false;
        // A new value replaces lastAxis, and "same" leaves it alone, so e.x takes the right one in
        // both cases.
        if (same == 0 && !r.f32(lastAxis)) return false;
        e.x = lastAxis;
        break;
      }
      case ReplayEventKind::Resize:
        if (!r.f32(e.x) || !r.f32(e.y) || !screenLength(e.x) || !screenLength(e.y)) return false;
        break;
      case ReplayEventKind::SafeArea:
        if (!r.f32(e.x) || !r.f32(e.y) || !r.f32(e.z) || !r.f32(e.w)) return false;
        break;
      case ReplayEventKind::Dump:
        if (!r.text(e.text) || e.text.empty()) return false;
        break;
      // The other kinds have nothing beyond the head byte and, where they have one, the id and
      // position read above.
      default: break;
    }
    out.events.push_back(std::move(e));
  }
  return true;
}

}  // namespace

// Needs events in frame order, none past replay.frames, and positions on the eighths grid. The
// caps are applied when reading, so a replay beyond them still gets a text, but decodeReplay
// refuses it.
std::string encodeReplay(const Replay& replay) {
  Writer w;
  for (uint8_t b : kMagic) w.byte(b);
  w.byte(kFormat);
  w.text(replay.version);
  w.text(replay.commit);
  w.text(replay.scene);
  w.varint(replay.seed);
  const Insets& sa = replay.safeArea;
  // Insets that are all zero are left out, and readBody sets them back to zero when the flag is
  // missing.
  const bool safeArea = sa.top != 0.0f || sa.right != 0.0f || sa.bottom != 0.0f || sa.left != 0.0f;
  const ReplayInputState& in = replay.input;
  w.byte(static_cast<uint8_t>(
      (replay.touchDevice ? kTouchDevice : 0) | (replay.reducedMotion ? kReducedMotion : 0) |
      (safeArea ? kHasSafeArea : 0) | (in.held ? kHeld : 0) | (in.keyHold ? kKeyHold : 0) |
      (in.gestureLocked ? kGestureLocked : 0) | (replay.startsAtLoad ? kStartsAtLoad : 0)));
  w.f32(replay.screenSize.x);
  w.f32(replay.screenSize.y);
  if (safeArea) {
    w.f32(sa.top);
    w.f32(sa.right);
    w.f32(sa.bottom);
    w.f32(sa.left);
  }
  w.varint(replay.startFrame);
  w.f64(replay.startTime);
  w.varint(replay.startSteps);
  writeValues(w, replay.store);
  writeValues(w, replay.state);

  // px and py carry on into the event loop: the first event with a position is stored as its
  // distance from here.
  int64_t px = eighths(in.position.x), py = eighths(in.position.y);
  w.zigzag(px);
  w.zigzag(py);
  w.f32(in.unstepped);
  w.zigzag(in.steerDirection);
  w.zigzag(in.pointerTouch);
  w.varint(in.touches.size());
  for (int32_t id : in.touches) w.zigzag(id);

  w.varint(replay.frames);
  w.varint(replay.events.size());
  uint32_t frame = 0;
  float lastAxis = 0.0f;
  bool axisSeen = false;
  for (const ReplayEvent& e : replay.events) {
    SBS_ASSERT(e.frame >= frame);
    // Unsigned, so an event out of order would wrap to a huge step; hence the assert.
    const uint32_t delta = e.frame - frame;
    frame = e.frame;
    // A PointerDown (kind 1) 20 frames after the last event is 0xF1 and then a varint 5.
    w.byte(static_cast<uint8_t>(static_cast<uint8_t>(e.kind) | (std::min<uint32_t>(delta, 15) << 4)));
    if (delta >= 15) w.varint(delta - 15);
    if (isTouch(e.kind)) w.zigzag(e.id);
    if (hasPosition(e.kind)) {
      const int64_t x = eighths(e.x), y = eighths(e.y);
      w.zigzag(x - px);
      w.zigzag(y - py);
      px = x;
      py = y;
    }
    switch (e.kind) {
      case ReplayEventKind::FrameTime: {
        const double ticks = std::round(static_cast<double>(e.x) * kTicksPerSecond);
        // Ticks are used only if the reader's own division gives back the very same float. 1/60 s
        // is 20 ticks and is written as 40, one byte; 1/144 s is 8.33 ticks, so it goes out as the
        // marker and four bytes. Both sides must keep the same expression.
        if (ticks >= 0 && ticks <= kMaxTicks && static_cast<float>(ticks / kTicksPerSecond) == e.x) {
          w.varint(static_cast<uint64_t>(ticks) * 2);
        } else {
          w.varint(1);
          w.f32(e.x);
        }
        break;
      }
      case ReplayEventKind::SteerKeys: w.byte(static_cast<uint8_t>(std::clamp(e.id, -1, 1) + 1)); break;
      case ReplayEventKind::Axis: {
        // Bit for bit: a drag repeats its axis frame after frame.
        const bool same = axisSeen && floatBits(lastAxis) == floatBits(e.x);
        w.byte(same ? 1 : 0);
        if (!same) w.f32(e.x);
        lastAxis = e.x;
        axisSeen = true;
        break;
      }
      case ReplayEventKind::Resize:
        w.f32(e.x);
        w.f32(e.y);
        break;
      case ReplayEventKind::SafeArea:
        w.f32(e.x);
        w.f32(e.y);
        w.f32(e.z);
        w.f32(e.w);
        break;
      case ReplayEventKind::Dump: w.text(e.text); break;
      default: break;
    }
  }
  return replayTextOf(std::move(w.bytes()));
}

std::string replayTextOf(std::vector<uint8_t> bytes) {
  // Taken before the four check bytes are added, and covering the magic and format too.
  // decodeReplay likewise leaves the last four bytes out.
  const uint32_t check = fnv1a(bytes.data(), bytes.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(check >> (8 * i)));
  return base64url(bytes);
}

bool decodeReplay(std::string_view text, Replay& out, std::string& error) {
  // Measured on the text as given, link and white space included, before any work is done on it.
  if (text.size() > kMaxReplayTextBytes) {
    error = "the replay is longer than the " + byteSizeText(kMaxReplayTextBytes) + " a replay may be";
    return false;
  }
  const size_t link = text.find("#replay=");
  // 8 is the length of "#replay=". Cutting the link off before trimming means white space right
  // after the '=' goes too.
  if (link != std::string_view::npos) text.remove_prefix(link + 8);
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  if (text.empty()) {
    error = "the replay is empty";
    return false;
  }
  std::vector<uint8_t> bytes;
  // Four characters give three bytes, and up to three left over give at most two more.
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = sextet(text[i]);
    if (v < 0) {
      const auto c = static_cast<unsigned char>(text[i]);
      // The position counts from 1 in the trimmed text, without the link. A character that does
      // not print is named by its byte value. White space inside the text ends up here as well.
      error = "the replay is damaged: character " + std::to_string(i + 1) + " (" +
              (c >= 0x21 && c < 0x7f ? "\"" + std::string(1, text[i]) + "\"" : "byte " + std::to_string(c)) +
              ") is no part of a replay";
      return false;
    }
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // Fewer than 8 bits are pending before each character, so one character completes at most one
    // byte. Older bits stay in acc above it and the cast drops them. Bits still pending at the end
    // are the encoder's zero fill.
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 3) != 0) {
    error = "this is no replay: it does not start as one";
    return false;
  }
  // Tested before the check, so a replay in another format is reported as that and not as damaged.
  if (bytes[3] != kFormat) {
    error = "the replay is in format " + std::to_string(bytes[3]) + ", and this build reads format " +
            std::to_string(kFormat) + " only";
    return false;
  }
  // Four bytes of magic and format plus four of check are the least there can be; the size test
  // comes first because the sizes below are unsigned and would wrap.
  if (bytes.size() < 8 ||
      fnv1a(bytes.data(), bytes.size() - 4) !=
          (uint32_t{bytes[bytes.size() - 4]} | (uint32_t{bytes[bytes.size() - 3]} << 8) |
           (uint32_t{bytes[bytes.size() - 2]} << 16) | (uint32_t{bytes[bytes.size() - 1]} << 24))) {
    error = "the replay is damaged: its check does not match (cut short or changed)";
    return false;
  }
  Reader r(bytes.data() + 4, bytes.size() - 8);
  // Read into a local, so a failure part way leaves the caller's `out` as it was.
  Replay parsed;
  const char* what = "";
  // Bytes left after the last event count as damage too, and are reported under the events, the
  // last part named.
  if (!readBody(r, parsed, what) || !r.atEnd()) {
    error = std::string("the replay is damaged: ") + what + " cannot be read";
    return false;
  }
  out = std::move(parsed);
  return true;
}

// Compares the whole version string, with no notion of older or newer; the commit only appears in
// the message. decodeReplay does not call this, so a caller that wants the refusal must.
bool checkReplayVersion(const Replay& replay, std::string_view version, std::string& error) {
  if (replay.version == version) return true;
  error = "the replay was recorded by version " + replay.version +
          (replay.commit.empty() ? "" : " (commit " + replay.commit + ")") + ", and this is version " +
          std::string(version) + ": a run plays the same only on the version that recorded it";
  return false;
}

}  // namespace sbs
