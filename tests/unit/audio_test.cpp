// Sound: the WAV reader, the source pool and its headroom, the music source, the Sound and
// MuteButton components, the mute kept in the store, and the silence of a world without a device.
// No test opens a device: a recording backend stands in for OpenAL.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "couple/player_control.h"
#include "couple/player_info.h"
#include "game/sound_names.h"
#include "game_types.h"
#include "platform/assets/resources.h"
#include "platform/assets/validate.h"
#include "platform/audio/audio.h"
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
#include "support/test_support.h"

namespace sbs::test {
namespace {

namespace fs = std::filesystem;

// --- WAV files -------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& b, uint32_t v) {
  // Low byte first, the order RIFF uses. The cast drops all higher bits, so 22050 (0x5622) is
  // written as 22 56.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  // The low half goes first, so the whole value is little-endian: 22050 becomes 22 56 00 00.
  put16(b, v & 0xFFFFu);
  put16(b, v >> 16);
}
void putTag(std::vector<uint8_t>& b, const char* tag) {
  // Exactly four bytes are copied and no terminator is added. A three-letter tag such as "abc"
  // therefore contributes its own terminating zero as the fourth byte, and anything shorter would
  // be read past its end.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// The defaults describe a file the reader accepts, so a test changes just the field it is about.
// Samples are written as 16-bit values whatever `bits` says; that field alters the header alone.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  std::vector<int16_t> samples{0, 1000, -16384, 32767};
  bool extraChunk = false;  // a LIST chunk of odd size before the data
};

// Lays the file out as a 12-byte RIFF header, a 24-byte fmt chunk, the optional LIST chunk, then
// the data chunk. With the defaults the data tag starts at byte 36 and the file is 52 bytes long;
// the tests that cut or patch bytes rely on these offsets.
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
  // Bytes per second, then bytes per frame: 22050 * 1 * 16 / 8 = 44100 and 2 for the default mono
  // file.
  put32(b, s.rate * s.channels * s.bits / 8);
  put16(b, static_cast<uint32_t>(s.channels * s.bits / 8));
  put16(b, s.bits);
  if (s.extraChunk) {
    putTag(b, "LIST");
    // The declared size is 3 although four bytes follow, because RIFF pads chunks to an even
    // length without counting the pad. A reader that steps over only three bytes would look for
    // the data tag one byte too early.
    put32(b, 3);
    putTag(b, "abc");  // three bytes and the pad to an even size
  }
  putTag(b, "data");
  // The size counts bytes, so the four default samples give 8. For stereo the samples are already
  // interleaved and need no further factor.
  put32(b, static_cast<uint32_t>(s.samples.size() * 2));
  for (int16_t v : s.samples) put16(b, static_cast<uint16_t>(v));
  return b;
}

TEST(Wav, ReadsMonoAndStereoPcm16) {
  SoundClip clip;
  std::string error;
  WavSpec mono;
  mono.extraChunk = true;
  ASSERT_TRUE(parseWav(wavBytes(mono), clip, error)) << error;
  EXPECT_EQ(clip.sampleRate, 22050);
  EXPECT_EQ(clip.samples, mono.samples);
  // The peak is a fraction of 32768, so the largest positive sample lands just under 1.
  EXPECT_NEAR(clip.peak, 32767.0f / 32768.0f, 1e-6f);

  WavSpec stereo;
  stereo.channels = 2;
  stereo.samples = {100, 300, -2000, -4000};  // two frames, left and right
  ASSERT_TRUE(parseWav(wavBytes(stereo), clip, error)) << error;
  // Each frame is averaged into one mono sample: (100 + 300) / 2 = 200 and (-2000 - 4000) / 2 =
  // -3000. The clip still held the mono samples from above, so this also shows that a read
  // replaces the old contents.
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{200, -3000}));
}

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
  // Dropping three bytes leaves 5 of the 8 that the data chunk declares, which are the numbers in
  // the expected message.
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> noData = wavBytes({});
  noData.resize(36);  // RIFF header and the fmt chunk only
  std::vector<uint8_t> notWave = wavBytes({});
  // Byte 8 is the W of "WAVE", after the four-byte RIFF tag and the four-byte size.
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

TEST(Wav, ClipNamesStayInsideTheSoundsFolder) {
  EXPECT_EQ(soundFilePath("/a", "pit"), "/a/sounds/pit.wav");
  // A refused name yields an empty path instead of a corrected one. Both kinds of slash are
  // refused, and so is an empty name.
  for (const char* bad : {"", "../pit", "x/pit", "x\\pit"}) EXPECT_EQ(soundFilePath("/a", bad), "") << bad;
}

TEST(Wav, TheShippedSoundsAreSmallMono22kHzAndCoverTheGame) {
  const std::string dir = assetsDirOf("") + "/sounds";
  uintmax_t total = 0;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".wav") continue;
    SoundClip clip;
    std::string error;
    ASSERT_TRUE(readWav(entry.path().string(), clip, error)) << error;
    EXPECT_EQ(clip.sampleRate, 22050) << entry.path();
    EXPECT_GT(clip.peak, 0.05f) << entry.path() << " is silent";
    EXPECT_LT(clip.seconds(), 3.5f) << entry.path();
    total += entry.file_size();
    ++count;
  }
  // An empty folder would skip the loop and pass the size limit with a total of 0, so at least one
  // sound has to have been read.
  EXPECT_GT(count, 0);
  EXPECT_LT(total, 500u * 1024u) << "the browser downloads every sound";
  // Every name the behaviours play exists.
  for (std::string_view name : sounds::kAll)
    EXPECT_TRUE(fs::is_regular_file(soundFilePath(assetsDirOf(""), name))) << name;
}

// --- a device that records ---------------------------------------------------------------------

class RecordingBackend : public AudioBackend {
 public:
  // A source stays `playing` until it is stopped or a test clears the flag; no time passes here,
  // so a test that needs a finished sound writes the flag itself.
  struct Source {
    int buffer = -1;
    float gain = 0.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playing = false;
  };
  struct Log {
    std::vector<Source> sources;
    std::vector<int> plays;    // the source of each play, in order
    std::vector<float> peaks;  // of each uploaded buffer
    int uploads = 0;
    float master = 1.0f;
  };

  // The log belongs to the test, since the world takes ownership of the backend and the test still
  // has to read what was recorded. The log must outlive any use of the backend.
  RecordingBackend(int sources, Log& log) : log_(log) { log_.sources.resize(static_cast<size_t>(sources)); }
  int sourceCount() const override { return static_cast<int>(log_.sources.size()); }
  int upload(const SoundClip& clip) override {
    // An empty clip is refused before anything is recorded. This keeps `peaks` and `uploads` in
    // step, so a buffer number is also the index of its peak.
    if (clip.samples.empty()) return -1;
    log_.peaks.push_back(clip.peak);
    return log_.uploads++;
  }
  void play(int source, int buffer, float gain, float pitch, bool loop) override {
    // The whole state is overwritten, so playing on a busy source replaces its sound and is logged
    // as one more play.
    log_.sources[source] = {buffer, gain, pitch, loop, true};
    log_.plays.push_back(source);
  }
  void stop(int source) override { log_.sources[source].playing = false; }
  void setGain(int source, float gain) override { log_.sources[source].gain = gain; }
  bool isPlaying(int source) const override { return log_.sources[source].playing; }
  void setMasterGain(float gain) override { log_.master = gain; }

 private:
  Log& log_;
};

struct AudioWorld {
  explicit AudioWorld(WorldSettings settings = {}) : tw(std::move(settings)) {
    // One source more than the pool: indexes 0 to kPoolSize - 1 serve the sounds and the last one,
    // kPoolSize, is kept for the music.
    tw.world->audio().setBackend(std::make_unique<RecordingBackend>(Audio::kPoolSize + 1, device));
  }
  Audio& audio() { return tw.world->audio(); }
  // The loudest the device could be: every playing source at its clip's peak, times the master.
  float worstSum() const {
    float sum = 0.0f;
    // Stopped sources keep their last gain and unused ones have buffer -1, so the `playing` test
    // below is needed both for the sum and for the index into `peaks`.
    for (const auto& s : device.sources)
      if (s.playing) sum += s.gain * device.peaks[s.buffer];
    return sum * device.master;
  }
  // Declared before `tw` so that it is destroyed after it: the world owns the backend, which holds
  // a reference to this log.
  RecordingBackend::Log device;
  TestWorld tw;
};

TEST(AudioPool, MorePlaysThanSourcesReuseTheOldestAndNeverClip) {
  AudioWorld a;
  const int pool = Audio::kPoolSize;
  // Odd turns play "diamond" and even ones "ui_click", so the two clips share the pool and exactly
  // two uploads are expected however many plays there are.
  for (int i = 0; i < pool + 5; ++i) a.audio().play(i % 2 ? "diamond" : "ui_click");
  ASSERT_EQ(a.device.plays.size(), static_cast<size_t>(pool + 5));
  for (int i = 0; i < pool; ++i) EXPECT_EQ(a.device.plays[i], i) << "a free source first";
  // All busy: the oldest again, in order; the music's source is never taken.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.device.plays[pool + i], i);
  EXPECT_LE(a.worstSum(), 1.0001f);
  // Together with the upper bound this pins the sum close to 1: a mix that was merely turned far
  // down would pass the first check and fail here.
  EXPECT_GT(a.worstSum(), 0.99f) << "scaled together, not silenced";
  EXPECT_TRUE(a.tw.sink.of("error").empty());
  EXPECT_EQ(a.device.uploads, 2) << "each clip is loaded once";
}

TEST(AudioPool, AFinishedSourceIsTakenBeforeTheOldestAndGivesBackItsHeadroom) {
  AudioWorld a;
  for (int i = 0; i < Audio::kPoolSize; ++i) a.audio().play("gift_right");
  // The flag is cleared behind the pool's back, with no call to tell it, so the next play has to
  // discover the free source by asking the device.
  a.device.sources[5].playing = false;  // finished between two frames
  a.audio().play("pit");
  EXPECT_EQ(a.device.plays.back(), 5) << "not the oldest, 0, which still plays";
  // Taken while the whole pool is playing, so this gain is already scaled down to share the
  // headroom.
  const float crowded = a.device.sources[7].gain;
  for (int i = 0; i < Audio::kPoolSize; ++i)
    if (i != 7) a.device.sources[i].playing = false;
  // No play or stop follows the change, so it is the frame's own update that has to notice the
  // finished sources and raise the remaining gain.
  a.tw.frames(1);
  EXPECT_GT(a.device.sources[7].gain, crowded) << "alone again, it is as loud as asked";
  EXPECT_NEAR(a.device.sources[7].gain, 1.0f, 1e-6f);
}

TEST(AudioMusic, LoopsOnItsOwnSourceAndStartsWhenTheDeviceComesLater) {
  TestWorld tw;
  Audio& audio = tw.world->audio();
  audio.awaitDevice();
  audio.playMusic("music", 0.35f, 1.059f);
  EXPECT_TRUE(tw.sink.of("audio").empty()) << "no notice while a device is expected";
  RecordingBackend::Log device;
  audio.setBackend(std::make_unique<RecordingBackend>(Audio::kPoolSize + 1, device));
  // Handing over the device starts the remembered music by itself, without another playMusic call
  // or a frame.
  ASSERT_EQ(device.plays.size(), 1u);
  const auto& music = device.sources[Audio::kPoolSize];
  EXPECT_EQ(device.plays[0], Audio::kPoolSize);
  EXPECT_TRUE(music.loop);
  EXPECT_FLOAT_EQ(music.pitch, 1.059f);
  EXPECT_NEAR(music.gain, 0.35f, 1e-6f);
  audio.playMusic("music", 0.35f, 1.059f);
  EXPECT_EQ(device.plays.size(), 1u) << "the same music keeps playing";
  // Name and volume are unchanged; the different pitch alone makes the music start again.
  audio.playMusic("music", 0.35f, 1.0f);
  EXPECT_EQ(device.plays.size(), 2u) << "another pitch is another tune";
  audio.stopMusic("gift_right");
  EXPECT_TRUE(device.sources[Audio::kPoolSize].playing) << "only the music named is stopped";
  audio.stopMusic("music");
  EXPECT_FALSE(device.sources[Audio::kPoolSize].playing);
}

TEST(AudioDevice, WithoutOneEverySoundIsSilentWithOneNotice) {
  TestWorld tw;
  for (int i = 0; i < 50; ++i) tw.world->audio().play("diamond");
  tw.world->audio().playMusic("music");
  // Without a device even an unknown clip is no error, unlike in a world that has one, where it is
  // reported.
  tw.world->audio().play("no_such_clip");
  EXPECT_EQ(tw.sink.of("audio").size(), 1u);
  EXPECT_TRUE(tw.sink.of("error").empty());
  // The count covers requests, heard or not: 50 sounds, the music and the unknown clip make 52.
  EXPECT_EQ(tw.world->audio().playCount(), 52u);
}

TEST(AudioDevice, AMissingClipIsReportedOnceAndPlaysNothing) {
  AudioWorld a;
  for (int i = 0; i < 3; ++i) a.audio().play("no_such_clip");
  EXPECT_TRUE(a.device.plays.empty());
  // Three plays give one error, so the failed load is remembered by name and not reported again.
  ASSERT_EQ(a.tw.sink.of("error").size(), 1u);
  EXPECT_NE(a.tw.sink.of("error")[0]["text"].get<std::string>().find("no_such_clip.wav"), std::string::npos);
}

// --- components --------------------------------------------------------------------------------

class SoundComponents : public ::testing::Test {
 protected:
  void SetUp() override { registerEngineTypes(); }
  Node* add(const std::string& name) {
    if (!scene) {
      auto s = std::make_unique<Scene>("audio");
      // The world takes ownership of the scene, so the raw pointer is fetched back from it. Nodes
      // are then added to a scene that is already live.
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
  // Counted only after the component was added and its node switched off, so whatever happened
  // during set-up does not enter the numbers. The two activations below then add exactly 2.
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
  // Called by name through the component's type information, which also proves that "play" is
  // registered there.
  byCall->type().method("play")->call(*byCall);
  EXPECT_EQ(a.device.plays.size(), before + 3);
  a.audio().play(sounds::kPit);
  EXPECT_EQ(a.device.plays.size(), before + 4);
}

TEST_F(SoundComponents, ALoopingSoundIsTheMusicWhileItsNodeIsActive) {
  Node* music = add("Music");
  auto* sound = music->addComponent<Sound>();
  sound->clip = "music";
  sound->loop = true;
  sound->volume = 0.35f;
  // The fields were set after the component was added to a live node; switching the node off and
  // on makes the activation run with the clip, loop and volume given above.
  music->setActive(false);
  music->setActive(true);
  EXPECT_EQ(a.audio().music(), "music");
  EXPECT_TRUE(a.device.sources[Audio::kPoolSize].playing);
  music->setActive(false);
  EXPECT_EQ(a.audio().music(), "");
  EXPECT_FALSE(a.device.sources[Audio::kPoolSize].playing);
}

TEST_F(SoundComponents, MuteButtonTogglesTheMuteAndShowsIt) {
  Node* node = add("Mute");
  auto* button = node->addComponent<Button>();
  auto* mute = node->addComponent<MuteButton>();
  Node* label = node->addChild("Label");
  auto* text = label->addComponent<Text>();
  // The label was added after the MuteButton, so the node is activated afresh before the text is
  // checked.
  node->setActive(false);
  node->setActive(true);
  EXPECT_EQ(text->text, mute->onText);
  button->click();
  a.tw.frames(1);
  EXPECT_TRUE(a.audio().muted());
  EXPECT_EQ(a.device.master, 0.0f);
  EXPECT_EQ(text->text, mute->offText);
  // The mute changes without a click here, so the label has to follow the audio's state and cannot
  // simply flip on each press.
  a.audio().toggleMute();  // the M key
  a.tw.frames(1);
  EXPECT_EQ(a.device.master, 1.0f);
  EXPECT_EQ(text->text, mute->onText);
}

TEST(AudioMute, IsKeptInTheStoreAndReadAtStart) {
  // The process id keeps test processes running side by side out of each other's store; a leftover
  // file of the same name is removed so that the first world starts without a saved mute.
  const fs::path store = fs::temp_directory_path() / ("sbs_mute_" + std::to_string(::getpid()) + ".json");
  fs::remove(store);
  WorldSettings settings;
  settings.storePath = store.string();
  {
    AudioWorld first(settings);
    EXPECT_FALSE(first.audio().muted());
    first.audio().setMuted(true);
    // The default of -1 tells a missing key apart from a stored 0, which matters for the last
    // check of this test as well.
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
  // A missing canvas gives a null speaker, so the assertion below reports it in place of a crash.
  Node* speaker = canvas ? canvas->find("Mute") : nullptr;
  ASSERT_NE(speaker, nullptr);
  auto* couple = world.scene()->findWithTag("Player")->getComponent<PlayerControl>();
  const Vec2 at = world.ui().screenRect(*speaker).center();
  // The first tap mutes and the second unmutes. Press and release go into separate frames, and the
  // couple's speed must still be 0 after both.
  for (bool on : {true, false}) {
    world.input().queuePointerDown(at);
    a.tw.frames(1);
    world.input().queuePointerUp();
    a.tw.frames(1);
    EXPECT_EQ(a.audio().muted(), on);
    EXPECT_EQ(couple->MoveSpeed, 0.0f) << "the tap on the speaker started the walk";
  }
  // The middle of the screen lies away from the speaker, and the press alone, with no release, is
  // enough to start the walk.
  world.input().queuePointerDown(world.settings().screenSize * 0.5f);
  a.tw.frames(1);
  EXPECT_GT(couple->MoveSpeed, 0.0f);
  PlayerInfo::useStore(nullptr);  // the level bound the game's progress to this world's store
}

// --- validate ----------------------------------------------------------------------------------

TEST(AudioValidate, ASoundNamesAClipOfTheAssetsFolder) {
  registerEngineTypes();
  const fs::path root = fs::temp_directory_path() / ("sbs_sound_validate_" + std::to_string(::getpid()));
  fs::create_directories(root / "Prefabs");
  fs::create_directories(root / "sounds");
  // Four bytes are no readable WAV, yet "tick" is expected to pass: the check asks whether the
  // file exists and does not read its sound.
  std::ofstream(root / "sounds/tick.wav", std::ios::binary) << "RIFF";
  const fs::path prefab = root / "Prefabs/Fx.json";
  std::ofstream(prefab) << R"({"name": "Fx", "components": [{"type": "Sound", "clip": "tick"},
                              {"type": "Sound", "clip": "tock"}, {"type": "Sound", "clip": "../tick"}]})";
  const Problems problems = validateFile(prefab.string());
  // Component 0 names the existing clip and adds no problem, so the two reports belong to
  // components 1 and 2, in file order.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].where, "/components/1/clip");
  EXPECT_EQ(problems[0].message, "no sound \"tock\" (looked for " + root.string() + "/sounds/tock.wav)");
  EXPECT_EQ(problems[1].where, "/components/2/clip");
  // This name is refused for its form and not looked up, so the message differs from the one for a
  // missing file.
  EXPECT_EQ(problems[1].message, "\"../tick\" is not a clip name (a file of sounds/, without \".wav\")");
  fs::remove_all(root);
}

}  // namespace
}  // namespace sbs::test
