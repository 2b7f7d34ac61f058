// The Ogg Vorbis reader (the format the game ships; stb_vorbis decodes it): mono or stereo (mixed
// down to one channel), any sample rate a device plays, at most kMaxOggSeconds long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/sound_file.h"

namespace sbs {

// Longer is not a clip of this game: refused before it is decoded, so a damaged or hostile file
// cannot make the game hold minutes of samples.
inline constexpr int kMaxOggSeconds = 300;

// Parses an Ogg Vorbis file's bytes. False with `error` saying what is wrong ("not an Ogg Vorbis
// stream", "3 channels: only mono or stereo is read", "no sound in the stream").
bool parseOgg(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error);

}  // namespace sbs
