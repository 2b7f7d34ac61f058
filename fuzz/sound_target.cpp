// A sound file, as a designer may drop one into assets/sounds/ or a damaged download may leave it:
// read as the game reads a clip, Ogg Vorbis or WAV by its first bytes. Every content is either
// refused with a reason or gives a clip the device can take: a rate in range, mono samples no
// longer than the cap, and a peak that is the samples' own.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/audio/ogg.h"
#include "platform/audio/sound_file.h"

namespace sbs::fuzz {

int soundTarget(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  SoundClip clip;
  std::string error;
  if (!parseSoundFile(bytes, clip, error)) {
    require(!error.empty(), "a refused file is said to be refused, and why");
    return 0;
  }
  require(error.empty(), "a clip that reads has no error");
  require(clip.sampleRate > 0 && clip.sampleRate <= 192000, "the sample rate is one a device plays");
  require(clip.seconds() <= static_cast<float>(kMaxOggSeconds) + 1.0f, "no clip passes the length cap");
  int peak = 0;
  for (int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  require(clip.peak == static_cast<float>(peak) / 32768.0f, "the peak is the samples' own");
  return 0;
}

}  // namespace sbs::fuzz
