/*
 * Finds, reads and cuts sound clips. For a clip with its own file, readSoundFile() loads the
 * bytes, parseSoundFile() picks a parser by their first four, and the parser's error gains the
 * file's path on the way back. For a clip on the sheet, readSheetIndex() gives the ranges and
 * cutFromSheet() copies one out of the decoded sheet.
 */
#include "platform/audio/sound_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/assets/json_file.h"
#include "platform/assets/problem.h"
#include "platform/audio/ogg.h"
#include "platform/audio/wav.h"
#include "platform/scene/type_info.h"

namespace sbs {

namespace {

bool startsWith(const std::vector<uint8_t>& bytes, std::string_view tag) {
  return bytes.size() >= tag.size() && std::equal(tag.begin(), tag.end(), bytes.begin());
}

}  // namespace

std::string soundFilePath(const std::string& assetsDir, std::string_view clip) {
  if (clip.empty() || clip.find_first_of("/\\") != std::string_view::npos) return {};
  const std::string stem = assetsDir + "/sounds/" + std::string(clip);
  std::error_code ec;
  for (std::string_view extension : kSoundFileExtensions) {
    std::string path = stem + std::string(extension);
    // The error_code overload does not throw: a path that cannot be examined counts as no file.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return stem + std::string(kSoundFileExtensions[0]);
}

bool parseSoundFile(const std::vector<uint8_t>& bytes, SoundClip& clip, std::string& error) {
  if (startsWith(bytes, "OggS")) return parseOgg(bytes, clip, error);
  if (startsWith(bytes, "RIFF")) return parseWav(bytes, clip, error);
  error = "neither an Ogg Vorbis nor a WAV file";
  return false;
}

bool readSoundFile(const std::string& path, SoundClip& clip, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (parseSoundFile(bytes, clip, error)) return true;
  error = path + ": " + error;
  return false;
}

// A clip's own file is looked for before the sheet. A damaged index counts as not having the clip,
// and its error is dropped here.
bool soundClipExists(const std::string& assetsDir, std::string_view clip, std::string& lookedFor) {
  lookedFor = soundFilePath(assetsDir, clip);
  std::error_code ec;
  // One test covers two outcomes: an empty path is a refused name and gives false, an existing
  // file gives true.
  if (lookedFor.empty() || std::filesystem::is_regular_file(lookedFor, ec)) return !lookedFor.empty();
  SheetIndex sheet;
  std::string error;
  if (readSheetIndex(assetsDir, sheet, error) && sheet.count(clip) != 0) return true;
  lookedFor += " or .wav, and the sheet";
  return false;
}

bool readSheetIndex(const std::string& assetsDir, SheetIndex& index, std::string& error) {
  error.clear();
  index.clear();
  const std::string path = assetsDir + "/sounds/" + std::string(kSheetName) + ".json";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  Problems problems;
  const std::optional<Json> read = readJsonFile(path, problems);
  if (!read) {
    error = problems.empty() ? "cannot read " + path : formatProblem(problems.front());
    return false;
  }
  const Json& json = *read;
  const Json* clips = json.is_object() && json.contains("clips") ? &json["clips"] : nullptr;
  if (!clips || !clips->is_object()) {
    error = path + ": not a sheet index ({\"clips\": {\"NAME\": [first, length], ...}})";
    return false;
  }
  for (const auto& [name, range] : clips->items()) {
    // [0, 3528] passes; [-1, 3528] and [0, 1.5] are not unsigned whole numbers, and [0, 0] has no
    // length.
    const bool counts = range.is_array() && range.size() == 2 && range[0].is_number_unsigned() &&
                        range[1].is_number_unsigned() && range[1].get<uint64_t>() > 0;
    if (!counts) {
      error = path;
      error += ": the range of \"" + name + "\" is not two whole numbers, a first sample and a length";
      // One bad entry rejects the whole index, so the caller is not left with half of it.
      index.clear();
      return false;
    }
    index[name] = {range[0].get<size_t>(), range[1].get<size_t>()};
  }
  return true;
}

bool cutFromSheet(const SoundClip& sheet, const SheetRange& range, SoundClip& clip) {
  const size_t size = sheet.samples.size();
  // Subtracts instead of adding first and length, whose sum could wrap. On a sheet of 10000
  // samples {5733, 3969} fits, as 4267 remain, and {9000, 3969} does not, as 1000 remain.
  if (range.first > size || range.length > size - range.first) return false;
  clip.sampleRate = sheet.sampleRate;
  // The sheet is already mono, so this copies the stretch and measures the peak of that stretch
  // alone.
  setMonoSamples(sheet.samples.data() + range.first, range.length, 1, clip);
  return true;
}

// `channels` must be at least 1, as the sum is divided by it, and `interleaved` must not point
// into clip.samples, which is resized first. The sample rate is left to the caller.
void setMonoSamples(const int16_t* interleaved, size_t frames, int channels, SoundClip& clip) {
  clip.samples.resize(frames);
  int peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += interleaved[i * static_cast<size_t>(channels) + c];
    // The sum is an int, so two 16-bit samples cannot overflow it; 1000 and 501 give 750, rounded
    // toward zero.
    const int sample = sum / channels;
    clip.samples[i] = static_cast<int16_t>(sample);
    peak = std::max(peak, std::abs(sample));
  }
  // The largest magnitude is that of -32768, so dividing by 32768 keeps the peak within 1.0.
  clip.peak = static_cast<float>(peak) / 32768.0f;
}

}  // namespace sbs
