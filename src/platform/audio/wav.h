// Sound clips: 16-bit PCM WAV files, the one format the game ships (tools/make_sounds.py writes
// them). The reader is ours and small: RIFF/WAVE with a "fmt " chunk of PCM, 16 bits, one or two
// channels (two are mixed down to one), any other chunks skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sbs {

struct SoundClip {
  int sampleRate = 0;
  std::vector<int16_t> samples;  // mono
  float peak = 0.0f;             // the largest |sample| as a fraction of full scale, 0..1

  float seconds() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

// Parses a WAV file's bytes. False with `error` saying what is wrong ("not a RIFF/WAVE file",
// "8-bit samples: only 16-bit PCM is read", "the data chunk is cut short").
bool parseWav(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error);

// The file of a clip in an assets folder (ASSETS/sounds/CLIP.wav); empty for a name that is not a
// plain file name (empty, or with a path separator), so a clip name never reaches outside sounds/.
std::string soundFilePath(const std::string& assetsDir, std::string_view clip);

// Reads and parses the file at `path`; the error names the file's problem.
bool readWav(const std::string& path, SoundClip& clip, std::string& error);

}  // namespace sbs
