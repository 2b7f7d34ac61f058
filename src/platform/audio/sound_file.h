// Sound clips and their files. The game ships Ogg Vorbis (tools/make_sounds.py writes it; ogg.h
// reads it); 16-bit PCM WAV (wav.h) is read too, so a designer may drop in a clip without
// encoding it. A file is read by what it holds, not by its name.
//
// A clip is its own file, sounds/NAME.ogg (or NAME.wav), or else a stretch of the sheet: the short
// clips all in one file, sounds/sheet.ogg, listed by sounds/sheet.json,
//
//   {"clips": {"diamond": [0, 3528], "drain": [5733, 3969]}}
//
// (each clip's first sample and its length in samples), so the download carries the encoder's
// tables once instead of once a clip.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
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

// The file names a clip may have in sounds/, in the order they are looked for.
inline constexpr std::array<std::string_view, 2> kSoundFileExtensions{".ogg", ".wav"};

// The file of a clip in an assets folder: ASSETS/sounds/CLIP.ogg, or CLIP.wav where only that one
// exists (CLIP.ogg when neither does, the name to report). Empty for a name that is not a plain
// file name (empty, or with a path separator), so a clip name never reaches outside sounds/.
std::string soundFilePath(const std::string& assetsDir, std::string_view clip);

// Parses a sound file's bytes, Ogg Vorbis or WAV by their first bytes. False with `error` saying
// what is wrong.
bool parseSoundFile(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error);

// Reads and parses the file at `path`; the error names the file and its problem.
bool readSoundFile(const std::string& path, SoundClip& clip, std::string& error);

// Whether a clip exists in an assets folder, as its own file or on the sheet; `lookedFor` names
// where it was looked for when it does not.
bool soundClipExists(const std::string& assetsDir, std::string_view clip, std::string& lookedFor);

struct SheetRange {
  size_t first = 0;
  size_t length = 0;
};
using SheetIndex = std::map<std::string, SheetRange, std::less<>>;

inline constexpr std::string_view kSheetName = "sheet";

// Reads ASSETS/sounds/sheet.json. False with `error` empty when there is no sheet, with `error`
// saying what is wrong when the index is damaged.
bool readSheetIndex(const std::string& assetsDir, SheetIndex& index, std::string& error);

// The clip that `range` marks on `sheet`; false when the range runs past the sheet's end.
bool cutFromSheet(const SoundClip& sheet, const SheetRange& range, SoundClip& clip);

// The mono samples of `frames` frames of `channels` interleaved channels (their mean), and their
// peak: what every reader ends with.
void setMonoSamples(const int16_t* interleaved, size_t frames, int channels, SoundClip& clip);

}  // namespace sbs
