/*
 * Turns a WAV file into a mono 16-bit clip and its peak level. readWav loads the whole file and
 * hands the bytes to parseWav, which walks the chunks in file order, takes the format from the fmt
 * chunk and returns at the first data chunk. A failure comes back as false with a message, to
 * which readWav adds the path.
 */
#include "platform/audio/wav.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace sbs {

namespace {

// Joins the bytes low first, so the result does not depend on the machine's byte order or on
// alignment. The caller must make sure that at + 3 is inside the vector.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

bool parseWav(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error) {
  // The length is tested first because tagAt does no bounds check of its own.
  if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  int channels = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = u32(bytes, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so the subtraction cannot wrap, whereas body
    // + size could where size_t has 32 bits.
    const bool whole = size <= bytes.size() - body;
    if (tagAt(bytes, at, "fmt ")) {
      // The fields read below reach up to byte 15 of the chunk.
      if (!whole || size < 16) {
        error = "the fmt chunk is cut short";
        return false;
      }
      const uint16_t format = u16(bytes, body);
      channels = u16(bytes, body + 2);
      const uint32_t rate = u32(bytes, body + 4);
      const uint16_t bits = u16(bytes, body + 14);
      if (format != 1) {
        error = "format " + std::to_string(format) + ": only PCM (format 1) is read";
        return false;
      }
      if (bits != 16) {
        error = std::to_string(bits) + "-bit samples: only 16-bit PCM is read";
        return false;
      }
      if (channels < 1 || channels > 2) {
        error = std::to_string(channels) + " channels: only mono or stereo is read";
        return false;
      }
      if (rate == 0 || rate > 192000) {
        error = "sample rate " + std::to_string(rate) + " is out of range";
        return false;
      }
      // Written before the samples are known to be good, so clip is usable only when the parse
      // returns true.
      clip.sampleRate = static_cast<int>(rate);
      haveFormat = true;
    } else if (tagAt(bytes, at, "data")) {
      if (!haveFormat) {
        error = "the data chunk comes before the fmt chunk";
        return false;
      }
      if (!whole) {
        error = "the data chunk is cut short (" + std::to_string(bytes.size() - body) + " of " +
                std::to_string(size) + " bytes)";
        return false;
      }
      // An incomplete last frame is dropped: 10 bytes of stereo give 10 / 4 = 2 frames and the
      // last 2 bytes are ignored.
      const size_t frames = size / (2u * static_cast<size_t>(channels));
      clip.samples.resize(frames);
      int peak = 0;
      for (size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
          sum += static_cast<int16_t>(u16(bytes, body + (i * static_cast<size_t>(channels) + c) * 2));
        // The channels are averaged, rounding toward zero: 1000 and -501 give 499 / 2 = 249. An
        // average of 16-bit values fits 16 bits again.
        const int sample = sum / channels;
        clip.samples[i] = static_cast<int16_t>(sample);
        // Taken as int, since the size of -32768 does not fit int16_t; that sample gives a peak of
        // exactly 1.0.
        peak = std::max(peak, std::abs(sample));
      }
      clip.peak = static_cast<float>(peak) / 32768.0f;
      return true;
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1u);
    // A cut-off chunk runs past the end, so nothing can follow it, and at may have wrapped.
    if (!whole) break;
  }
  error = haveFormat ? "no data chunk" : "no fmt chunk";
  return false;
}

std::string soundFilePath(const std::string& assetsDir, std::string_view clip) {
  if (clip.empty() || clip.find_first_of("/\\") != std::string_view::npos) return {};
  return assetsDir + "/sounds/" + std::string(clip) + ".wav";
}

bool readWav(const std::string& path, SoundClip& clip, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (parseWav(bytes, clip, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace sbs
