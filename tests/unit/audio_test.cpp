// Sound: the Ogg Vorbis and WAV readers, the shipped set, the source pool and its headroom, the
// music source, the pause and the fade back in, the Sound and MuteButton components, the mute kept
// in the store, and the silence of a world without a device. No test opens a device: a recording
// backend stands in for OpenAL.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/audio/audio.h"
#include "platform/audio/ogg.h"
#include "platform/audio/sound.h"
#include "platform/audio/wav.h"
#include "platform/engine_types.h"
#include "platform/input/input.h"
#include "platform/scene/node.h"
#include "platform/scene/scene.h"
#include "platform/services/services.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_system.h"
#include "shared/sound_names.h"
#include "support/test_support.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// --- WAV files -------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& b, uint32_t v) {
  // The low byte goes first, as RIFF stores its numbers: 22050 is 0x5622 and comes out as 22 56.
  // Bits above the sixteenth are dropped.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half is written before the high one, so the four bytes are little-endian too: the size
// 16 becomes 10 00 00 00 in hex.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFFu);
  put16(b, v >> 16);
}
// Copies exactly four bytes, so the text must have at least three characters: with three, such as
// "abc", the literal's closing zero is the fourth byte, and wavBytes uses that as padding.
void putTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// The defaults describe a valid mono file of four samples, and a test changes only the field it is
// about. Stereo samples are interleaved, left first. The samples are written as 16 bits whatever
// the bits field says, so another value there alters only the header.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  std::vector<int16_t> samples{0, 1000, -16384, 32767};
  bool extraChunk = false;  // a LIST chunk of odd size before the data
};

// Tests cut and patch the result by offset, so the order and sizes here matter: 12 bytes of RIFF
// header, then 8 + 16 for the fmt chunk. Without the extra chunk the data chunk starts at byte 36,
// its samples at 44, and the default file is 52 bytes long.
std::vector<uint8_t> wavBytes(const WavSpec& s) {
  std::vector<uint8_t> b;
  putTag(b, "RIFF");
  put32(b, 0);  // the reader does not trust the RIFF size
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, s.format);
  put16(b, s.channels);
  put32(b, s.rate);
  // Bytes per second, then bytes per frame: the default mono file gives 22050 * 1 * 16 / 8 = 44100
  // and 2.
  put32(b, s.rate * s.channels * s.bits / 8);
  put16(b, static_cast<uint32_t>(s.channels * s.bits / 8));
  put16(b, s.bits);
  if (s.extraChunk) {
    putTag(b, "LIST");
    // The size says 3 although four bytes follow, because a RIFF chunk of odd size is padded and
    // the pad is not counted. A reader that skips only three bytes lands on the pad and misses the
    // data chunk.
    put32(b, 3);
    putTag(b, "abc");  // three bytes and the pad to an even size
  }
  putTag(b, "data");
  put32(b, static_cast<uint32_t>(s.samples.size() * 2));
  for (int16_t v : s.samples) put16(b, static_cast<uint16_t>(v));
  return b;
}

// The mono file carries the odd-sized chunk, so this also checks that unknown chunks are stepped
// over. The same clip is passed in twice, so the second read must replace the first one's samples.
TEST(Wav, ReadsMonoAndStereoPcm16) {
  SoundClip clip;
  std::string error;
  WavSpec mono;
  mono.extraChunk = true;
  ASSERT_TRUE(parseWav(wavBytes(mono), clip, error)) << error;
  EXPECT_EQ(clip.sampleRate, 22050);
  EXPECT_EQ(clip.samples, mono.samples);
  // The peak is the largest magnitude as a share of 32768; here the last sample, 32767, decides
  // it.
  EXPECT_NEAR(clip.peak, 32767.0f / 32768.0f, 1e-6f);

  WavSpec stereo;
  stereo.channels = 2;
  stereo.samples = {100, 300, -2000, -4000};  // two frames, left and right
  ASSERT_TRUE(parseWav(wavBytes(stereo), clip, error)) << error;
  // Each frame becomes the mean of its two channels: (100 + 300) / 2 = 200 and (-2000 - 4000) / 2
  // = -3000.
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{200, -3000}));
}

// Apart from the empty one, each case takes a valid file and spoils one thing, so the error can
// have only one cause. The whole text is compared: rewording a message in the reader means
// changing it here as well.
TEST(Wav, RefusesWhatItDoesNotReadWithAClearError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  WavSpec eightBit;
  eightBit.bits = 8;
  WavSpec floats;
  floats.format = 3;
  WavSpec surround;
  surround.channels = 6;
  std::vector<uint8_t> cut = wavBytes({});
  // The chunk still declares 8 bytes, but with the last three gone only 5 are there, the two
  // numbers in the expected message.
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> noData = wavBytes({});
  noData.resize(36);  // RIFF header and the fmt chunk only
  std::vector<uint8_t> notWave = wavBytes({});
  // Byte 8 is the first letter of "WAVE", after the "RIFF" tag and its four size bytes.
  notWave[8] = 'X';
  const std::vector<Case> cases = {
      {"truncated data", cut, "the data chunk is cut short (5 of 8 bytes)"},
      {"no data chunk", noData, "no data chunk"},
      {"8-bit", wavBytes(eightBit), "8-bit samples: only 16-bit PCM is read"},
      {"float", wavBytes(floats), "format 3: only PCM (format 1) is read"},
      {"6 channels", wavBytes(surround), "6 channels: only mono or stereo is read"},
      {"not WAVE", notWave, "not a RIFF/WAVE file"},
      {"empty", {}, "not a RIFF/WAVE file"},
  };
  for (const Case& c : cases) {
    SoundClip clip;
    std::string error;
    EXPECT_FALSE(parseWav(c.bytes, clip, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// A name that is empty or holds a slash or backslash gives an empty path. The three lookups after
// that depend on their order: no file at all gives the .ogg path, a WAV alone is found, and an Ogg
// file added beside it takes over.
TEST(SoundFiles, ClipNamesStayInsideTheSoundsFolderAndFindOggBeforeWav) {
  EXPECT_EQ(soundFilePath("/a", "pit"), "/a/sounds/pit.ogg") << "the name to report when there is none";
  for (const char* bad : {"", "../pit", "x/pit", "x\\pit"}) EXPECT_EQ(soundFilePath("/a", bad), "") << bad;
  const fs::path root = fs::temp_directory_path() / ("sbs_sound_files_" + std::to_string(::getpid()));
  fs::create_directories(root / "sounds");
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // lookup on the next line. Only the path is checked, hence the stub contents.
  std::ofstream(root / "sounds/tick.wav") << "RIFF";
  EXPECT_EQ(soundFilePath(root.string(), "tick"), (root / "sounds/tick.wav").string());
  std::ofstream(root / "sounds/tick.ogg") << "OggS";
  EXPECT_EQ(soundFilePath(root.string(), "tick"), (root / "sounds/tick.ogg").string());
  fs::remove_all(root);
}

// A file that cannot be opened gives an empty vector rather than an error, so a test that indexes
// into the bytes must check the size first. The stream buffer iterators keep whitespace bytes,
// which formatted reading would skip.
std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kSoundFixtures = fs::path(SBS_FIXTURES_DIR) / "sounds";

// A quarter second of 440 Hz at half scale on the left channel, silence on the right, 16 kHz.
TEST(Ogg, DecodesAStereoFixtureToMono) {
  SoundClip clip;
  std::string error;
  ASSERT_TRUE(parseSoundFile(fileBytes(kSoundFixtures / "tone_stereo.ogg"), clip, error)) << error;
  EXPECT_EQ(clip.sampleRate, 16000);
  // A quarter of a second at 16000 frames a second is 4000 samples once the two channels are
  // merged.
  EXPECT_EQ(clip.samples.size(), 4000u) << "every frame, no more";
  // Half scale on one channel and silence on the other average to 0.25. The tolerance is there
  // because Vorbis is lossy.
  EXPECT_NEAR(clip.peak, 0.25f, 0.03f) << "the two channels' mean";
  // A tone changes sign twice in each cycle: 440 Hz for 0.25 s is 110 cycles, or about 220
  // changes, and 220 / 2 / 0.25 gives 440 again. A wrong rate or a doubled channel would shift
  // this figure.
  int crossings = 0;
  for (size_t i = 1; i < clip.samples.size(); ++i)
    if ((clip.samples[i - 1] < 0) != (clip.samples[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings / 2.0 / clip.seconds(), 440.0, 10.0) << "the tone's pitch";
}

// The damaged streams are all derived from one good fixture, patched at offsets worked out from
// its page layout. Another fixture must keep a first page of 58 bytes and the comment header at
// the start of the second page.
TEST(Ogg, RefusesWhatItDoesNotReadWithAClearError) {
  const std::vector<uint8_t> good = fileBytes(kSoundFixtures / "tone_stereo.ogg");
  // A missing fixture reads as empty, and the fixed offsets below would then run outside the
  // vector.
  ASSERT_GT(good.size(), 200u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // its beginning
  };
  // The first page takes 58 bytes, so 60 keeps it whole with two bytes of the next.
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 60);
  std::vector<uint8_t> junk{'O', 'g', 'g', 'S'};
  junk.resize(300, 0x5a);
  std::vector<uint8_t> noVorbis = good;
  for (size_t i = 28; i < 36; ++i) noVorbis[i] = 'x';  // the identification packet's "\1vorbis"
  // The comment header: on the second page, after the first (27 + 1 + 30 bytes), its packet type
  // and "vorbis" (7 bytes), the vendor's name by its length, then the count of comments.
  const size_t body = 58 + 27 + good[58 + 26];
  // The length is little-endian and follows the 7 bytes of type and "vorbis". Three of its four
  // bytes are read, enough for a name shorter than 2^24 bytes.
  const uint32_t vendor = good[body + 7] | good[body + 8] << 8 | good[body + 9] << 16;
  // Returns a copy with four bytes replaced, low byte first, so the good stream stays intact for
  // the next case.
  const auto withWord = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  size_t packet = 0;  // the comment packet's length, by the second page's lacing
  // A packet's length is the sum of its lacing values up to and including the first one below 255:
  // 255, 255, 40 means 550 bytes. The loop must add before it tests, or that last part would be
  // lost.
  for (size_t i = 0; i < good[58 + 26]; ++i) {
    packet += good[58 + 27 + i];
    if (good[58 + 27 + i] < 255) break;
  }
  // Eleven bytes of the packet come before the vendor's name, so a length of packet - 11 + 8 makes
  // the name end 8 bytes beyond the packet. There must be real bytes there, so that the packet's
  // bound is what gets tested and not the end of the data.
  ASSERT_LT(body + packet + 16, good.size()) << "the setup header follows on the same page";
  const std::vector<Case> cases = {
      {"empty", {}, "neither an Ogg Vorbis nor a WAV file"},
      {"a vendor's name past its packet, inside the page",
       withWord(body + 7, static_cast<uint32_t>(packet) - 11 + 8), "not an Ogg Vorbis stream ("},
      {"a vendor's name past the page", withWord(body + 7, 0xfffffff0u), "not an Ogg Vorbis stream ("},
      {"more comments than the page holds", withWord(body + 11 + vendor, 0x7fffff00u),
       "not an Ogg Vorbis stream ("},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "neither an Ogg Vorbis nor a WAV file"},
      {"the first page only", headerOnly, "not an Ogg Vorbis stream ("},
      {"pages of junk", junk, "not an Ogg Vorbis stream ("},
      {"an Ogg stream of something else", noVorbis, "not an Ogg Vorbis stream ("},
      {"three channels", fileBytes(kSoundFixtures / "three_channels.ogg"),
       "3 channels: only mono or stereo is read"},
  };
  for (const Case& c : cases) {
    SoundClip clip;
    std::string error;
    EXPECT_FALSE(parseSoundFile(c.bytes, clip, error)) << c.name;
    // Only as much of the message as the case gives is compared, which leaves the detail after the
    // opening bracket free.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
    // A refusal must not leave half-decoded samples behind in the caller's clip.
    EXPECT_TRUE(clip.samples.empty()) << c.name;
  }
  // Cut anywhere, a file is either refused or gives at most what the whole one holds.
  for (size_t cut = 0; cut < good.size(); cut += 97) {
    SoundClip clip;
    std::string error;
    const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    if (parseSoundFile(part, clip, error))
      EXPECT_LE(clip.samples.size(), 4000u) << cut;
    else
      EXPECT_FALSE(error.empty()) << cut;
  }
}

// The music of each level: its own clip, a loop of at least 30 s.
std::map<std::string, std::string> levelMusic() {
  // Only components of the nodes in the scene's own "nodes" list are looked at. A second looping
  // Sound in a level would replace the first, and a level without one gets no entry, which the
  // caller notices by the count.
  std::map<std::string, std::string> music;
  for (int level = 1; level <= 5; ++level) {
    const std::string name = "level" + std::to_string(level);
    std::ifstream in(assetsDirOf("") + "/levels/" + name + ".json");
    const Json scene = Json::parse(in);
    for (const Json& node : scene.value("nodes", Json::array()))
      for (const Json& c : node.value("components", Json::array()))
        if (c.value("type", "") == "Sound" && c.value("loop", false)) music[name] = c.value("clip", "");
  }
  return music;
}

// Decodes the whole sounds folder once, then checks it in two parts: the short effects, cut from
// the sheet by its index, and the files that remain, which must be music used by the levels.
TEST(SoundFiles, TheShippedSoundsAreSmallOggAndCoverTheGame) {
  const std::string assets = assetsDirOf("");
  uintmax_t total = 0;
  std::map<std::string, SoundClip> clips;
  for (const auto& entry : fs::directory_iterator(assets + "/sounds")) {
    // Added before the index file is skipped, since that file counts towards the size too although
    // it holds no sound.
    total += entry.file_size();
    if (entry.path().filename() == "sheet.json") continue;
    EXPECT_EQ(entry.path().extension(), ".ogg") << entry.path() << ": the game ships Ogg Vorbis";
    SoundClip clip;
    std::string error;
    ASSERT_TRUE(readSoundFile(entry.path().string(), clip, error)) << error;
    clips[entry.path().stem().string()] = std::move(clip);
  }
  // What the WAV set weighed (348,164 bytes): the browser downloads every sound.
  EXPECT_LE(total, 348164u);
  ASSERT_EQ(clips.count("sheet"), 1u);
  SheetIndex sheet;
  std::string error;
  ASSERT_TRUE(readSheetIndex(assets, sheet, error)) << error;
  for (std::string_view name : sounds::kAll)
    EXPECT_EQ(sheet.count(name), 1u) << name << " is not on the sheet";
  // Carries the end of the previous clip in the index's own iteration order, so the sheet must be
  // laid out in that order. A range [1, 3] ends at 4: the next clip may start at 4, but not at 3.
  size_t end = 0;
  for (const auto& [name, range] : sheet) {
    SoundClip clip;
    ASSERT_TRUE(cutFromSheet(clips["sheet"], range, clip)) << name;
    EXPECT_EQ(clip.sampleRate, 22050) << name;
    EXPECT_LT(clip.seconds(), 1.5f) << name;
    EXPECT_GT(clip.peak, 0.05f) << name << " is silent";
    EXPECT_LT(clip.peak, 0.99f) << name << " clips";
    EXPECT_GE(range.first, end) << name << " overlaps the clip before it";
    end = range.first + range.length;
  }
  // The sheet has to leave the map first, because everything still in it is held to the music
  // naming rule.
  clips.erase("sheet");
  for (const auto& [name, clip] : clips) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(name.rfind("music_", 0), 0u) << name << ": the short clips are on the sheet";
    EXPECT_GT(clip.peak, 0.05f) << name << " is silent";
    EXPECT_LT(clip.peak, 0.99f) << name << " clips";
  }
  const auto music = levelMusic();
  ASSERT_EQ(music.size(), 5u);
  std::set<std::string> distinct;
  for (const auto& [level, clip] : music) {
    // This must stop the test when the clip is missing: the subscript on the next line would
    // otherwise insert an empty clip and hide the real cause.
    ASSERT_EQ(clips.count(clip), 1u) << level << " plays " << clip;
    EXPECT_GE(clips[clip].seconds(), 30.0f) << level;
    distinct.insert(clip);
  }
  // The set drops repeats, so two levels sharing a clip would leave 4 here although the map above
  // still has 5 entries.
  EXPECT_EQ(distinct.size(), 5u) << "each level its own music";
}

// A folder of sounds for one test, removed after it.
struct SoundFolder {
  // The name comes from the process id alone, so two of these alive at once would share a folder,
  // and the first to go would delete it for both. Keep one per test, or one per round of a loop.
  SoundFolder() : root(fs::temp_directory_path() / ("sbs_sounds_" + std::to_string(::getpid()))) {
    fs::create_directories(root / "sounds");
  }
  ~SoundFolder() { fs::remove_all(root); }
  // A copy would remove the same folder a second time, while the first one still needs it.
  SoundFolder(const SoundFolder&) = delete;
  SoundFolder& operator=(const SoundFolder&) = delete;
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(root / "sounds" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(root / "sounds" / name) << text;
  }
  fs::path root;
};

// --- a device that records ---------------------------------------------------------------------

class RecordingBackend : public AudioBackend {
 public:
  // Holds what the device was last told. Nothing ends by itself here: a test clears the playing
  // flag to say that a clip has run out.
  struct Source {
    int buffer = -1;
    float gain = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playing = false;  // a held source still plays
    bool held = false;
  };
  // Kept apart from the backend because the world takes ownership of that, while the test still
  // needs to read the record. It must outlive the backend, which holds a reference to it.
  struct Log {
    std::vector<Source> sources;
    std::vector<int> plays;    // the source of each play, in order
    std::vector<float> peaks;  // of each uploaded buffer
    int uploads = 0;
    float master = 1.0f;
  };

  // The sources are sized once, here, and not resized by anything the backend does later, so a
  // test may keep a reference to one of them across plays.
  RecordingBackend(int sources, Log& log) : log_(log) { log_.sources.resize(static_cast<size_t>(sources)); }
  int sourceCount() const override { return static_cast<int>(log_.sources.size()); }
  // The returned number is also the index of the clip's peak in the log. An empty clip uses up
  // neither a number nor a peak, which keeps the two in step.
  int upload(const SoundClip& clip) override {
    if (clip.samples.empty()) return -1;
    log_.peaks.push_back(clip.peak);
    return log_.uploads++;
  }
  void play(int source, int buffer, float gain, float pitch, bool loop) override {
    // The whole record is replaced, so a source that was held before starts its new clip playing
    // and not held.
    log_.sources[source] = {buffer, gain, pitch, loop, true, false};
    log_.plays.push_back(source);
  }
  void stop(int source) override { log_.sources[source].playing = false; }
  // Only a source that plays can be held; an idle one stays idle. The playing flag is left alone,
  // so isPlaying still answers true for a held source and the pool can tell it from a finished
  // one.
  void pause(int source) override { log_.sources[source].held = log_.sources[source].playing; }
  void resume(int source) override { log_.sources[source].held = false; }
  void setGain(int source, float gain) override { log_.sources[source].gain = gain; }
  bool isPlaying(int source) const override { return log_.sources[source].playing; }
  void setMasterGain(float gain) override { log_.master = gain; }

 private:
  Log& log_;
};

struct AudioWorld {
  explicit AudioWorld(WorldSettings settings = {}) : tw(std::move(settings)) {
    // One source more than the pool: numbers 0 to kPoolSize - 1 play effects, and the last, number
    // kPoolSize, is the music's.
    tw.world->audio().setBackend(std::make_unique<RecordingBackend>(Audio::kPoolSize + 1, device));
  }
  Audio& audio() { return tw.world->audio(); }
  // The loudest the device could be: every playing source at its clip's peak, times the master.
  float worstSum() const {
    // Two playing sources at gain 0.5 with peaks 0.8 and 0.6 add up to 0.7; a sum above 1 could
    // clip. The playing check also keeps out unused sources, whose buffer is -1 and no valid
    // index.
    float sum = 0.0f;
    for (const auto& s : device.sources)
      if (s.playing) sum += s.gain * device.peaks[s.buffer];
    return sum * device.master;
  }
  // Must stay declared before the world: members are destroyed in reverse order, so the backend
  // inside the world goes while its log still exists.
  RecordingBackend::Log device;
  TestWorld tw;
};

// Plays five sounds more than there are sources and checks three things at once: which source each
// play takes, that the scaled sum fills the range without passing 1, and that two clips cost two
// uploads however often they play.
TEST(AudioPool, MorePlaysThanSourcesReuseTheOldestAndNeverClip) {
  AudioWorld a;
  const int pool = Audio::kPoolSize;
  for (int i = 0; i < pool + 5; ++i) a.audio().play(i % 2 ? "diamond" : "ui_click");
  ASSERT_EQ(a.device.plays.size(), static_cast<size_t>(pool + 5));
  for (int i = 0; i < pool; ++i) EXPECT_EQ(a.device.plays[i], i) << "a free source first";
  // All busy: the oldest again, in order; the music's source is never taken.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.device.plays[pool + i], i);
  EXPECT_LE(a.worstSum(), 1.0001f);
  EXPECT_GT(a.worstSum(), 0.99f) << "scaled together, not silenced";
  EXPECT_TRUE(a.tw.sink.of("error").empty());
  EXPECT_EQ(a.device.uploads, 2) << "each clip is loaded once";
}

TEST(AudioPool, AFinishedSourceIsTakenBeforeTheOldestAndGivesBackItsHeadroom) {
  AudioWorld a;
  for (int i = 0; i < Audio::kPoolSize; ++i) a.audio().play("gift_right");
  // Set straight in the log, as a device would finish a clip on its own. Audio is not told and has
  // to ask the backend.
  a.device.sources[5].playing = false;  // finished between two frames
  a.audio().play("pit");
  EXPECT_EQ(a.device.plays.back(), 5) << "not the oldest, 0, which still plays";
  // Taken while the pool is full, when the gains are scaled down. The other sources are then
  // ended, and the frame that follows is what lets source 7 rise again to the volume asked for.
  const float crowded = a.device.sources[7].gain;
  for (int i = 0; i < Audio::kPoolSize; ++i)
    if (i != 7) a.device.sources[i].playing = false;
  a.tw.frames(1);
  EXPECT_GT(a.device.sources[7].gain, crowded) << "alone again, it is as loud as asked";
  EXPECT_NEAR(a.device.sources[7].gain, 1.0f, 1e-6f);
}

TEST(AudioMusic, LoopsOnItsOwnSourceAndStartsWhenTheDeviceComesLater) {
  TestWorld tw;
  Audio& audio = tw.world->audio();
  // Has to come before the first request: without an expected device, a request gives the notice
  // checked for below.
  audio.awaitDevice();
  audio.playMusic("music_city", 0.35f, 1.059f);
  EXPECT_TRUE(tw.sink.of("audio").empty()) << "no notice while a device is expected";
  RecordingBackend::Log device;
  // Handing over the backend is itself what starts the music remembered from before, with the
  // volume and pitch it was asked for.
  audio.setBackend(std::make_unique<RecordingBackend>(Audio::kPoolSize + 1, device));
  ASSERT_EQ(device.plays.size(), 1u);
  const auto& music = device.sources[Audio::kPoolSize];
  EXPECT_EQ(device.plays[0], Audio::kPoolSize);
  EXPECT_TRUE(music.loop);
  EXPECT_FLOAT_EQ(music.pitch, 1.059f);
  EXPECT_NEAR(music.gain, 0.35f, 1e-6f);
  audio.playMusic("music_city", 0.35f, 1.059f);
  EXPECT_EQ(device.plays.size(), 1u) << "the same music keeps playing";
  audio.playMusic("music_city", 0.35f, 1.0f);
  EXPECT_EQ(device.plays.size(), 2u) << "another pitch is another tune";
  audio.stopMusic("gift_right");
  EXPECT_TRUE(device.sources[Audio::kPoolSize].playing) << "only the music named is stopped";
  audio.stopMusic("music_city");
  EXPECT_FALSE(device.sources[Audio::kPoolSize].playing);
}

TEST(AudioMusic, EffectsShareTheHeadroomTheMusicLeavesAndNeverMakeItDip) {
  AudioWorld a;
  a.audio().playMusic("music_beach");
  const auto& music = a.device.sources[Audio::kPoolSize];
  const float alone = music.gain;
  EXPECT_FLOAT_EQ(alone, 1.0f);
  // Double pick-ups, the stairs, a pool: the effects crowd in, the music stays where it was.
  for (const char* clip : {"diamond", "diamond", "gift_right", "stairs", "splash", "drain", "pit"}) {
    a.audio().play(clip);
    // Compared exactly, not nearly: the music's gain must be untouched by the effects, not merely
    // come out close to its old value.
    EXPECT_EQ(music.gain, alone) << "the music dipped under " << clip;
    EXPECT_LE(a.worstSum(), 1.0001f) << clip;
  }
  EXPECT_LT(a.device.sources[0].gain, 1.0f) << "the crowd of effects was scaled instead";
}

TEST(AudioMusic, FadesOutWhenALevelEndsAndComesBackWhenAskedAgain) {
  AudioWorld a;
  a.audio().playMusic("music_garden");
  const auto& music = a.device.sources[Audio::kPoolSize];
  a.audio().fadeOutMusic(1.0f);
  // The check takes a frame as a sixtieth of a second, so 30 frames are half of the one-second
  // fade and the gain is 1 - 0.5.
  a.tw.frames(30);
  EXPECT_NEAR(music.gain, 0.5f, 0.02f) << "half way";
  EXPECT_TRUE(music.playing);
  a.audio().playMusic("music_garden");
  EXPECT_EQ(music.gain, 1.0f) << "asked for again, it is back at once";
  a.audio().fadeOutMusic(1.0f);
  // One frame more than the 60 of the fade, so that rounding in the summed time cannot leave the
  // music just short of its end.
  a.tw.frames(61);
  EXPECT_FALSE(music.playing);
  EXPECT_EQ(a.audio().music(), "");
  a.audio().playMusic("music_park");
  EXPECT_TRUE(music.playing);
  EXPECT_EQ(music.gain, 1.0f) << "the next music starts whole";
}

TEST(AudioPause, HoldsEverySourceAndFadesBackIn) {
  AudioWorld a;
  Audio& audio = a.audio();
  audio.playMusic("music_snow");
  audio.play("gift_right");
  audio.play("stairs");
  const size_t playsBefore = a.device.plays.size();
  audio.setPaused(true);
  EXPECT_TRUE(audio.paused());
  EXPECT_EQ(a.device.master, 0.0f) << "silent at once";
  // Sources 0 and 1 took the two effects, in that order, and kPoolSize is the music.
  for (int source : {0, 1, Audio::kPoolSize}) {
    EXPECT_TRUE(a.device.sources[source].held) << source;
    EXPECT_TRUE(a.device.sources[source].playing) << source << " is held, not stopped";
  }
  audio.play("diamond");
  EXPECT_EQ(a.device.plays.size(), playsBefore) << "no sound starts while the game is away";
  a.tw.frames(30);  // a front end that still draws: nothing comes back until the return
  EXPECT_EQ(a.device.master, 0.0f);
  EXPECT_TRUE(a.device.sources[0].held) << "a held source is not taken as finished";

  audio.setPaused(false);
  for (int source : {0, 1, Audio::kPoolSize}) EXPECT_FALSE(a.device.sources[source].held) << source;
  EXPECT_EQ(a.device.master, 0.0f) << "it goes on from silence";
  // Over kFadeInSeconds of frames the sound comes back, never by more than a frame's share.
  const float dt = 1.0f / 60.0f;
  float last = 0.0f;
  int frames = 0;
  // The limit of 120 frames ends the loop if the sound never comes back; the check after it then
  // fails instead of the test hanging.
  while (a.device.master < 1.0f && frames < 120) {
    a.tw.frames(1, dt);
    ++frames;
    EXPECT_GT(a.device.master, last);
    // The jump at each frame is held to that frame's share of the fade, with a little room for
    // rounding, so a sudden return to full volume would be caught.
    EXPECT_LE(a.device.master - last, dt / Audio::kFadeInSeconds + 1e-4f);
    last = a.device.master;
  }
  EXPECT_EQ(a.device.master, 1.0f);
  EXPECT_NEAR(static_cast<float>(frames) * dt, Audio::kFadeInSeconds, 2.0f * dt);
}

TEST(AudioPause, MusicAskedForWhileAwayWaitsAndTheMuteOutlastsTheFade) {
  AudioWorld a;
  Audio& audio = a.audio();
  audio.setPaused(true);
  audio.playMusic("music_park");
  const auto& music = a.device.sources[Audio::kPoolSize];
  EXPECT_TRUE(music.playing && music.held) << "started held, to go on at the return";
  audio.setMuted(true);
  audio.setPaused(false);
  EXPECT_FALSE(music.held);
  // Long enough for the fade to run out while muted. That is why unmuting below gives full volume
  // at once and not some level part way through.
  a.tw.frames(60);
  EXPECT_EQ(a.device.master, 0.0f) << "the fade does not unmute";
  audio.setMuted(false);
  EXPECT_EQ(a.device.master, 1.0f);
}

TEST(AudioDevice, WithoutOneEverySoundIsSilentWithOneNotice) {
  TestWorld tw;
  for (int i = 0; i < 50; ++i) tw.world->audio().play("diamond");
  tw.world->audio().playMusic("music");
  tw.world->audio().play("no_such_clip");
  EXPECT_EQ(tw.sink.of("audio").size(), 1u);
  EXPECT_TRUE(tw.sink.of("error").empty());
  // Requests are counted even when nothing can be heard: 50 effects, the music and the unknown
  // clip make 52. Without a device the unknown clip is not reported as an error.
  EXPECT_EQ(tw.world->audio().playCount(), 52u);
}

TEST(AudioDevice, AMissingClipIsReportedOnceAndPlaysNothing) {
  AudioWorld a;
  for (int i = 0; i < 3; ++i) a.audio().play("no_such_clip");
  EXPECT_TRUE(a.device.plays.empty());
  // Three plays, one report. The text names the .ogg path, the one soundFilePath gives when
  // neither kind of file is there.
  ASSERT_EQ(a.tw.sink.of("error").size(), 1u);
  EXPECT_NE(a.tw.sink.of("error")[0]["text"].get<std::string>().find("no_such_clip.ogg"), std::string::npos);
}

// A browser fetches the music after the game starts: the level asks for it before it is there.
TEST(AudioLater, AnExpectedClipIsSilentUntilItArrivesAndTheMusicThenStartsAsAsked) {
  SoundFolder folder;
  WavSpec tune;
  tune.samples = {0, 8000, -16000, 4000};
  WorldSettings settings;
  settings.assetsDir = folder.root.string();
  // Each state is entered after the music was requested and before its file is there, so what is
  // tested is that the late start obeys the state at arrival, not the one at the request.
  for (const char* state : {"playing", "paused", "muted", "fading"}) {
    AudioWorld a(settings);
    Audio& audio = a.audio();
    // Announced before the requests, because a clip that is neither expected nor present is
    // reported as an error.
    audio.expectClip("tune");
    audio.expectClip("pop");
    audio.playMusic("tune", 0.4f, 1.059f);
    for (int i = 0; i < 3; ++i) audio.play("pop");
    audio.playMusic("tune", 0.4f, 1.059f);
    EXPECT_TRUE(a.device.plays.empty()) << state;
    EXPECT_EQ(audio.music(), "tune") << state << ": still the music asked for";
    if (std::string(state) == "paused") audio.setPaused(true);
    if (std::string(state) == "muted") audio.setMuted(true);
    if (std::string(state) == "fading") {
      audio.fadeOutMusic(1.0f);
      a.tw.frames(30);
    }
    folder.write("tune.wav", wavBytes(tune));
    audio.clipArrived("pop");  // not the music: nothing starts
    EXPECT_TRUE(a.device.plays.empty()) << state;
    audio.clipArrived("tune");
    // Exactly one play, on the music's source. The three effects asked for earlier are dropped and
    // not caught up on, since by now they would be out of place.
    ASSERT_EQ(a.device.plays, std::vector<int>{Audio::kPoolSize}) << state;
    const auto& music = a.device.sources[Audio::kPoolSize];
    EXPECT_TRUE(music.loop && music.playing) << state;
    EXPECT_FLOAT_EQ(music.pitch, 1.059f) << state;
    EXPECT_EQ(music.held, std::string(state) == "paused") << state;
    // Mute and pause silence the master, while the fade works on the music's own gain and leaves
    // the master at 1. The fade's clock runs even before the clip is there: half way, 0.4 * 0.5
    // gives 0.2.
    EXPECT_EQ(a.device.master, std::string(state) == "muted" || std::string(state) == "paused" ? 0.0f : 1.0f)
        << state;
    if (std::string(state) == "fading")
      EXPECT_NEAR(music.gain, 0.2f, 0.01f) << "half way through the fade";
    else
      EXPECT_NEAR(music.gain, 0.4f, 1e-6f) << state;
    audio.clipArrived("tune");
    EXPECT_EQ(a.device.plays.size(), 1u) << state << ": playing on, not started again";
    EXPECT_TRUE(a.tw.sink.of("error").empty()) << state;
    // All four states share the folder, and each must begin with the clip not there.
    fs::remove(folder.root / "sounds" / "tune.wav");
  }
}

TEST(AudioLater, AClipNeitherExpectedNorArrivedIsReportedAndAFailureBeforeArrivalIsForgotten) {
  SoundFolder folder;
  WorldSettings settings;
  settings.assetsDir = folder.root.string();
  AudioWorld a(settings);
  Audio& audio = a.audio();
  audio.expectClip("tune");
  audio.clipArrived("tune");  // said to have come, but it is not there
  audio.playMusic("tune");
  audio.play("other");
  ASSERT_EQ(a.tw.sink.of("error").size(), 2u) << "arrived or never expected: missing as ever";
  EXPECT_NE(a.tw.sink.of("error")[0]["text"].get<std::string>().find("tune.ogg"), std::string::npos);
  // The file turns up after all and is said to have arrived: the failure is not kept.
  folder.write("tune.wav", wavBytes({}));
  audio.clipArrived("tune");
  // The music asked for earlier is still remembered after its failure, so the arrival alone starts
  // it, without a second request.
  EXPECT_EQ(a.device.plays, std::vector<int>{Audio::kPoolSize});
  EXPECT_EQ(a.tw.sink.of("error").size(), 2u);
}

TEST(AudioSheet, AClipWithoutAFileIsCutFromTheSheetAndAFileComesFirst) {
  SoundFolder folder;
  WavSpec sheet;  // a sheet may be WAV too: the file is read by what it holds
  sheet.samples = {0, 100, -200, 300, 0, 0, 16000, -8000, 0};
  folder.write("sheet.ogg", wavBytes(sheet));
  // Each range is a first sample and a length: tick covers 100, -200, 300 and tock covers 16000,
  // -8000. The range of late would need samples 8 to 12 of a sheet that has only 9. The clip own
  // is here and also has a file, to show which one is used.
  folder.write("sheet.json", R"({"clips": {"tick": [1, 3], "tock": [6, 2], "late": [8, 5], "own": [0, 1]}})");
  WavSpec own;
  own.samples = {1, 2, 3, 4, 5, 6, 7};
  folder.write("own.wav", wavBytes(own));
  WorldSettings settings;
  settings.assetsDir = folder.root.string();
  AudioWorld a(settings);
  // This order fixes the order of the uploaded peaks (tick, tock, own) and of the two errors
  // (late, none) that the checks below index.
  for (const char* clip : {"tick", "tock", "own", "late", "none"}) a.audio().play(clip);
  ASSERT_EQ(a.device.peaks.size(), 3u) << "tick, tock and own uploaded";
  EXPECT_NEAR(a.device.peaks[0], 300.0f / 32768.0f, 1e-6f) << "tick: samples 1 to 3 of the sheet";
  EXPECT_NEAR(a.device.peaks[1], 16000.0f / 32768.0f, 1e-6f);
  EXPECT_NEAR(a.device.peaks[2], 7.0f / 32768.0f, 1e-6f) << "own: its file, not the sheet's stretch";
  const auto errors = a.tw.sink.of("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("\"late\" runs past the end of the sheet"),
            std::string::npos);
  EXPECT_NE(errors[1]["text"].get<std::string>().find("nor a clip of the sheet"), std::string::npos);
  std::string lookedFor;
  EXPECT_TRUE(soundClipExists(folder.root.string(), "tock", lookedFor));
  EXPECT_FALSE(soundClipExists(folder.root.string(), "none", lookedFor));
  EXPECT_EQ(lookedFor, (folder.root / "sounds/none.ogg").string() + " or .wav, and the sheet");
}

TEST(AudioSheet, ADamagedIndexIsReportedOnceAndLeavesTheClipsSilent) {
  // One index for each way to be wrong: not JSON, a range without its length, a negative start, a
  // length of zero, and no list of clips at all.
  for (const char* index : {"not json", R"({"clips": {"tick": [1]}})", R"({"clips": {"tick": [-1, 2]}})",
                            R"({"clips": {"tick": [0, 0]}})", R"({"other": 1})"}) {
    SoundFolder folder;
    folder.write("sheet.ogg", wavBytes({}));
    folder.write("sheet.json", index);
    WorldSettings settings;
    settings.assetsDir = folder.root.string();
    AudioWorld a(settings);
    a.audio().play("tick");
    // The second play must add no error, so the count below stays at two.
    a.audio().play("tick");
    EXPECT_TRUE(a.device.plays.empty()) << index;
    const auto errors = a.tw.sink.of("error");
    ASSERT_EQ(errors.size(), 2u) << index << ": the sheet's problem once, the clip once";
    EXPECT_NE(errors[0]["text"].get<std::string>().find("sheet.json: "), std::string::npos) << index;
  }
}

// --- components --------------------------------------------------------------------------------

class SoundComponents : public ::testing::Test {
 protected:
  void SetUp() override { registerEngineTypes(); }
  Node* add(const std::string& name) {
    // The scene is made at the first call and then belongs to the world, so the pointer is fetched
    // back from there; the local one is empty after the move. Later calls add roots to the same
    // scene.
    if (!scene) {
      auto s = std::make_unique<Scene>("audio");
      a.tw.world->setScene(std::move(s));
      scene = a.tw.world->scene();
    }
    return scene->addRoot(name);
  }
  AudioWorld a;
  Scene* scene = nullptr;
};

TEST_F(SoundComponents, PlayOnEnableAtEveryActivationOrByCall) {
  Node* fx = add("Effect");
  auto* sound = fx->addComponent<Sound>();
  sound->clip = "gift_right";
  fx->setActive(false);
  // Counted only after the node was switched off, so that whatever adding the component may have
  // played does not enter the sums below.
  const size_t before = a.device.plays.size();
  fx->setActive(true);
  fx->setActive(false);
  fx->setActive(true);
  EXPECT_EQ(a.device.plays.size(), before + 2);

  Node* quiet = add("Quiet");
  auto* byCall = quiet->addComponent<Sound>();
  byCall->clip = "diamond";
  byCall->playOnEnable = false;
  quiet->setActive(false);
  quiet->setActive(true);
  EXPECT_EQ(a.device.plays.size(), before + 2);
  // Looked up by name in the type's table and called through it, so the name "play" is part of
  // what this test holds fixed.
  byCall->type().method("play")->call(*byCall);
  EXPECT_EQ(a.device.plays.size(), before + 3);
  a.audio().play(sounds::kPit);
  EXPECT_EQ(a.device.plays.size(), before + 4);
}

TEST_F(SoundComponents, ALoopingSoundIsTheMusicWhileItsNodeIsActive) {
  Node* music = add("Music");
  auto* sound = music->addComponent<Sound>();
  sound->clip = "music_garden";
  sound->loop = true;
  sound->volume = 0.35f;
  // Switching the node off and on again makes the component start with the fields set above, which
  // were still at their defaults when it was added.
  music->setActive(false);
  music->setActive(true);
  EXPECT_EQ(a.audio().music(), "music_garden");
  EXPECT_TRUE(a.device.sources[Audio::kPoolSize].playing);
  music->setActive(false);
  EXPECT_EQ(a.audio().music(), "");
  EXPECT_FALSE(a.device.sources[Audio::kPoolSize].playing);
}

TEST_F(SoundComponents, MuteButtonTogglesTheMuteAndShowsIt) {
  Node* node = add("Mute");
  auto* button = node->addComponent<Button>();
  auto* mute = node->addComponent<MuteButton>();
  // The text sits on a child of the button's node, which is where the button is expected to find
  // it.
  Node* label = node->addChild("Label");
  auto* text = label->addComponent<Text>();
  node->setActive(false);
  node->setActive(true);
  EXPECT_EQ(text->text, mute->onText);
  button->click();
  a.tw.frames(1);
  EXPECT_TRUE(a.audio().muted());
  EXPECT_EQ(a.device.master, 0.0f);
  EXPECT_EQ(text->text, mute->offText);
  a.audio().toggleMute();  // the M key
  // The mute was changed behind the button's back here, so the label must follow the state of the
  // audio itself and not a count of its own clicks.
  a.tw.frames(1);
  EXPECT_EQ(a.device.master, 1.0f);
  EXPECT_EQ(text->text, mute->onText);
}

TEST(AudioMute, IsKeptInTheStoreAndReadAtStart) {
  const fs::path store = fs::temp_directory_path() / ("sbs_mute_" + std::to_string(::getpid()) + ".json");
  fs::remove(store);
  WorldSettings settings;
  settings.storePath = store.string();
  {
    // Each world lives in its own block, so it is gone before the next one reads the store: only
    // the file carries the setting across.
    AudioWorld first(settings);
    EXPECT_FALSE(first.audio().muted());
    first.audio().setMuted(true);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(first.tw.world->services().store().get(Audio::kMuteKey, -1), 1);
  }
  {
    AudioWorld second(settings);
    EXPECT_TRUE(second.audio().muted());
    EXPECT_EQ(second.device.master, 0.0f) << "a device handed over later starts muted";
    second.audio().play("diamond");
    EXPECT_EQ(second.device.plays.size(), 1u) << "muted sounds still run, unheard";
    second.audio().setMuted(false);
  }
  AudioWorld third(settings);
  EXPECT_FALSE(third.audio().muted());
  EXPECT_EQ(third.tw.world->services().store().get(Audio::kMuteKey, -1), 0);
  fs::remove(store);
}

// The speaker of level 1's overlay: a tap on it mutes and leaves the couple standing; a tap
// elsewhere starts the walk.
TEST(SpeakerButton, ATapOnItMutesWithoutStartingTheWalk) {
  registerEngineTypes();
  registerGameTypes();
  AudioWorld a;
  World& world = *a.tw.world;
  world.setScene(world.resources().loadScene("level1"));
  a.tw.frames(2);
  Node* canvas = world.scene()->findWithTag("UIM");
  Node* speaker = canvas ? canvas->find("Mute") : nullptr;
  ASSERT_NE(speaker, nullptr);
  auto* couple = world.scene()->findWithTag("Player")->getComponent<PlayerControl>();
  const Vec2 at = world.ui().screenRect(*speaker).center();
  // The first tap mutes and the second unmutes, so the expected state is simply the loop's value.
  // Press and release each get a frame of their own, so neither is lost in the other.
  for (bool on : {true, false}) {
    world.input().queuePointerDown(at);
    a.tw.frames(1);
    world.input().queuePointerUp();
    a.tw.frames(1);
    EXPECT_EQ(a.audio().muted(), on);
    EXPECT_EQ(couple->walkSpeed, 0.0f) << "the tap on the speaker started the walk";
  }
  // Comes last because it sets the couple walking, after which the check for a speed of 0 would no
  // longer hold. It also shows that the zeros above were not just input being ignored.
  world.input().queuePointerDown(world.settings().screenSize * 0.5f);
  a.tw.frames(1);
  EXPECT_GT(couple->walkSpeed, 0.0f);
}

// --- validate ----------------------------------------------------------------------------------

TEST(AudioValidate, ASoundNamesAClipOfTheAssetsFolder) {
  registerEngineTypes();
  const fs::path root = fs::temp_directory_path() / ("sbs_sound_validate_" + std::to_string(::getpid()));
  fs::create_directories(root / "Prefabs");
  fs::create_directories(root / "sounds");
  // Four bytes are no readable sound, yet the clip that names this file must pass: the check is
  // whether a file exists, not whether it decodes.
  std::ofstream(root / "sounds/tick.wav", std::ios::binary) << "RIFF";
  const fs::path prefab = root / "Prefabs/Fx.json";
  std::ofstream(prefab) << R"({"name": "Fx", "components": [{"type": "Sound", "clip": "tick"},
                              {"type": "Sound", "clip": "tock"}, {"type": "Sound", "clip": "../tick"},
                              {"type": "MuteButton"}, {"type": "MuteButton", "clip": "tack"}]})";
  // Only the prefab's path is passed in, so the sounds folder has to be worked out from where the
  // prefab lies; the first message below shows the folder it arrived at.
  const Problems problems = validateFile(prefab.string());
  // Five components, three problems: number 0 names a file that exists and number 3 gives no clip
  // at all, which leaves 1, 2 and 4, reported in file order.
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].where, "/components/1/clip");
  EXPECT_EQ(problems[0].message,
            "no sound \"tock\" (looked for " + root.string() + "/sounds/tock.ogg or .wav, and the sheet)");
  EXPECT_EQ(problems[1].where, "/components/2/clip");
  EXPECT_EQ(problems[1].message, "\"../tick\" is not a clip name (a file of sounds/, without \".ogg\")");
  EXPECT_EQ(problems[2].where, "/components/4/clip") << "a speaker button's click sound is checked too";
  fs::remove_all(root);
}

}  // namespace
}  // namespace sbs::test
