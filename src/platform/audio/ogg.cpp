#include "platform/audio/ogg.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace sbs {

namespace {

constexpr size_t kFirstDecoderBytes = size_t{256} * 1024;
constexpr size_t kMostDecoderBytes = size_t{16} * 1024 * 1024;

struct Close {
  void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

// stb_vorbis's error codes in words, for the few a damaged file gives.
std::string describe(int code) {
  switch (code) {
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_feature_not_supported: return "it uses floor type 0, which is not supported";
    case VORBIS_too_many_channels: return "too many channels";
    case VORBIS_unexpected_eof: return "it is cut short";
    case VORBIS_invalid_setup: return "the setup header is damaged";
    case VORBIS_invalid_stream: return "the stream is damaged";
    case VORBIS_missing_capture_pattern:
    case VORBIS_invalid_stream_structure_version:
    case VORBIS_continued_packet_flag_invalid:
    case VORBIS_incorrect_stream_serial_number:
    case VORBIS_invalid_first_page:
    case VORBIS_bad_packet_type: return "the Ogg pages are damaged or hold no Vorbis";
    case VORBIS_ogg_skeleton_not_supported: return "Ogg skeleton streams are not read";
    default: return "error " + std::to_string(code);
  }
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The Ogg page at `at`: where its body starts, where its first packet ends (`packetEnd`, or 0 when
// that packet goes on past the page) and where the page ends. False when no whole page is there.
bool readPage(const std::vector<uint8_t>& b, size_t at, size_t& start, size_t& packetEnd, size_t& end) {
  constexpr size_t kHeader = 27;
  if (at > b.size() || b.size() - at < kHeader || b[at] != 'O' || b[at + 1] != 'g' || b[at + 2] != 'g' ||
      b[at + 3] != 'S')
    return false;
  const size_t segments = b[at + 26];
  if (b.size() - at - kHeader < segments) return false;
  size_t length = 0;
  packetEnd = 0;
  start = at + kHeader + segments;
  for (size_t i = 0; i < segments; ++i) {
    length += b[at + kHeader + i];
    if (packetEnd == 0 && b[at + kHeader + i] < 255) packetEnd = start + length;
  }
  end = start + length;
  return end <= b.size();
}

// stb_vorbis takes the lengths of the comment header (the vendor's name, the count of comments and
// each comment's length) as they come, and a damaged one makes it write outside its memory or read
// through a null list. So the header is checked first: it must be the first packet of the second
// page and end there, as encoders write it, and every length must stay inside it. Gives the
// packet's size, which bounds what stb_vorbis takes for it.
bool commentHeaderSound(const std::vector<uint8_t>& b, size_t& packetBytes) {
  size_t start = 0, end = 0, pageEnd = 0;
  if (!readPage(b, 0, start, end, pageEnd) || !readPage(b, pageEnd, start, end, pageEnd) || end == 0)
    return false;
  packetBytes = end - start;
  size_t at = start + 7;  // packet type 3, "vorbis"
  const auto field = [&](uint32_t& value) {
    if (end - std::min(at, end) < 4) return false;
    value = le32(b, at);
    at += 4;
    return true;
  };
  uint32_t length = 0;
  if (!field(length) || length > end - at) return false;  // the vendor
  at += length;
  uint32_t count = 0;
  if (!field(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!field(length) || length > end - at) return false;
    at += length;
  }
  return at < end;  // the framing bit
}

}  // namespace

bool parseOgg(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "the file is too large";
    return false;
  }
  size_t commentBytes = 0;
  if (!commentHeaderSound(bytes, commentBytes)) {
    error = "not an Ogg Vorbis stream (its first pages are damaged or not Vorbis headers)";
    return false;
  }
  // stb_vorbis works in memory we give it: on some of a damaged file's error paths it would leak
  // what it took itself, and so a hostile file cannot ask for more than kMostDecoderBytes either.
  // The first size holds all the comment header can ask for (a failure there is not survived):
  // each comment takes at least 4 bytes of the page, and stb_vorbis at most 16 more for it.
  std::vector<char> arena(8 * commentBytes + kFirstDecoderBytes);
  std::unique_ptr<stb_vorbis, Close> vorbis;
  int code = 0;
  for (;;) {
    stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
    vorbis.reset(stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, &alloc));
    if (vorbis || code != VORBIS_outofmem || arena.size() >= kMostDecoderBytes) break;
    arena.assign(arena.size() * 2, 0);
  }
  if (!vorbis) {
    error = "not an Ogg Vorbis stream (" + describe(code) + ")";
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
  const int channels = info.channels;
  if (channels < 1 || channels > 2) {
    error = std::to_string(channels) + " channels: only mono or stereo is read";
    return false;
  }
  if (info.sample_rate < 8000 || info.sample_rate > 192000) {
    error = "sample rate " + std::to_string(info.sample_rate) + " is out of range";
    return false;
  }
  const size_t most = static_cast<size_t>(info.sample_rate) * kMaxOggSeconds;
  const size_t length = stb_vorbis_stream_length_in_samples(vorbis.get());
  if (length > most) {
    error = "longer than " + std::to_string(kMaxOggSeconds) + " s";
    return false;
  }
  // A damaged last page may give no length at all: the cap holds for what is decoded too.
  std::vector<int16_t> interleaved;
  std::vector<short> chunk(4096u * static_cast<size_t>(channels));
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(vorbis.get(), channels, chunk.data(),
                                                                static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    interleaved.insert(interleaved.end(), chunk.begin(),
                       chunk.begin() + static_cast<std::ptrdiff_t>(frames) * channels);
    if (interleaved.size() / static_cast<size_t>(channels) > most) {
      error = "longer than " + std::to_string(kMaxOggSeconds) + " s";
      return false;
    }
  }
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  if (frames == 0) {
    error = "no sound in the stream";
    return false;
  }
  clip.sampleRate = static_cast<int>(info.sample_rate);
  setMonoSamples(interleaved.data(), frames, channels, clip);
  return true;
}

}  // namespace sbs
