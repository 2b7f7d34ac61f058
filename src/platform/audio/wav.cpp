/*
 * Walks a WAV file's chunks in order, takes the sample format from "fmt " and finishes at the
 * first "data" chunk, whose samples go to setMonoSamples(). The small helpers read at an offset
 * without a bounds check, so parseWav() makes sure the bytes are there before it calls them. A
 * failure after the format was read leaves the clip's sample rate set.
 */
#include "platform/audio/wav.h"

#include <algorithm>

namespace sbs {

namespace {

// Little-endian: the bytes 44 AC 00 00 give 44100.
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
  if (bytes.size() < 12 || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  int channels = 0;
  bool haveFormat = false;
  size_t at = 12;
  // A chunk header takes 8 bytes, a tag and a size. Having them all also keeps the subtraction for
  // `whole` from wrapping.
  while (at + 8 <= bytes.size()) {
    const uint32_t size = u32(bytes, at + 4);
    const size_t body = at + 8;
    const bool whole = size <= bytes.size() - body;
    if (tagAt(bytes, at, "fmt ")) {
      // The fields read below lie within the first 16 bytes; a longer chunk is accepted and its
      // rest skipped.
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
      clip.sampleRate = static_cast<int>(rate);
      haveFormat = true;
    } else if (tagAt(bytes, at, "data")) {
      // Without a format `channels` is still 0, and the frame count below would divide by zero.
      if (!haveFormat) {
        error = "the data chunk comes before the fmt chunk";
        return false;
      }
      if (!whole) {
        error = "the data chunk is cut short (" + std::to_string(bytes.size() - body) + " of " +
                std::to_string(size) + " bytes)";
        return false;
      }
      // A partial frame at the end is dropped: 10 bytes of stereo make 2 frames of 4 bytes. An
      // empty chunk gives an empty clip and still succeeds.
      const size_t frames = size / (2u * static_cast<size_t>(channels));
      std::vector<int16_t> interleaved(frames * static_cast<size_t>(channels));
      for (size_t i = 0; i < interleaved.size(); ++i)
        interleaved[i] = static_cast<int16_t>(u16(bytes, body + i * 2));
      setMonoSamples(interleaved.data(), frames, channels, clip);
      return true;
    }
    // Chunks are padded to an even size.
    at = body + size + (size & 1u);
    // A skipped chunk that claims more bytes than remain ends the walk, as no chunk can follow it.
    if (!whole) break;
  }
  error = haveFormat ? "no data chunk" : "no fmt chunk";
  return false;
}

}  // namespace sbs
