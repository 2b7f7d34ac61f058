// 16-bit PCM WAV files, read beside the Ogg Vorbis the game ships (sound_file.h). The reader is
// ours and small: RIFF/WAVE with a "fmt " chunk of PCM, 16 bits, one or two channels (two are
// mixed down to one), any other chunks skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_file.h"

namespace sbs {

// Parses a WAV file's bytes. False with `error` saying what is wrong ("not a RIFF/WAVE file",
// "8-bit samples: only 16-bit PCM is read", "the data chunk is cut short").
bool parseWav(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error);

}  // namespace sbs
