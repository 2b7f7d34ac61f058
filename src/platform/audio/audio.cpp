#include "platform/audio/audio.h"

#include <algorithm>
#include <filesystem>

#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/event_sink.h"
#include "platform/services/services.h"

namespace sbs {

namespace {

// The most of the headroom the music keeps for itself.
constexpr float kMusicShareMost = 0.5f;

}  // namespace

Audio::Audio(World& world) : world_(world) { muted_ = world_.services().store().get(kMuteKey, 0) != 0; }

Audio::~Audio() = default;

void Audio::setBackend(std::unique_ptr<AudioBackend> backend, const std::string& why) {
  backend_ = std::move(backend);
  why_ = why;
  awaiting_ = false;
  clips_.clear();  // buffers belong to a device
  voices_.clear();
  if (!backend_) return;
  voices_.resize(static_cast<size_t>(std::max(1, backend_->sourceCount())));
  applyMaster();
  if (!musicClip_.empty()) {
    const std::string clip = std::move(musicClip_);
    musicClip_.clear();
    playMusic(clip, musicVolume_, musicPitch_);
  }
}

bool Audio::silent() {
  if (backend_) return false;
  if (!noticed_ && !awaiting_) {
    noticed_ = true;
    // Its own event, not a log line: runs that count log lines see the same game with or without
    // a device.
    world_.sink().emit(Json{{"event", "audio"},
                            {"text", "no sound device" + (why_.empty() ? std::string() : " (" + why_ + ")") +
                                         "; the game plays silent"}});
  }
  return true;
}

const Audio::Loaded* Audio::load(std::string_view clip) {
  auto it = clips_.find(clip);
  if (it == clips_.end()) {
    Loaded loaded;
    SoundClip samples;
    std::string error;
    const std::string name(clip);
    const bool read = readClip(clip, samples, error);
    // On its way: read when it comes, not remembered as missing.
    if (!read && expected_.find(clip) != expected_.end()) return nullptr;
    if (read) {
      loaded.buffer = backend_->upload(samples);
      loaded.peak = samples.peak;
      if (loaded.buffer < 0) error = "the sound device refused the clip \"" + name + "\"";
    }
    if (loaded.buffer < 0) world_.services().log.error("audio: " + error);
    it = clips_.emplace(name, loaded).first;
  }
  return it->second.buffer >= 0 ? &it->second : nullptr;
}

bool Audio::readClip(std::string_view clip, SoundClip& samples, std::string& error) {
  const std::string& assets = world_.resources().assetsDir();
  const std::string path = soundFilePath(assets, clip);
  std::error_code ec;
  if (path.empty()) {
    error = "\"" + std::string(clip) + "\" is not a clip name";
    return false;
  }
  if (std::filesystem::is_regular_file(path, ec)) return readSoundFile(path, samples, error);
  // The sheet is read once, at the first clip that is not a file of its own.
  if (!sheetRead_) {
    sheetRead_ = true;
    std::string sheetError;
    const std::string sheetFile = assets + "/sounds/" + std::string(kSheetName) + ".ogg";
    if (readSheetIndex(assets, sheetIndex_, sheetError) && !readSoundFile(sheetFile, sheet_, sheetError))
      sheetIndex_.clear();
    if (!sheetError.empty()) world_.services().log.error("audio: " + sheetError);
  }
  const auto range = sheetIndex_.find(clip);
  if (range == sheetIndex_.end()) {
    error = "cannot read " + path + " (nor .wav, nor a clip of the sheet)";
    return false;
  }
  if (cutFromSheet(sheet_, range->second, samples)) return true;
  error = "\"" + std::string(clip) + "\" runs past the end of the sheet";
  return false;
}

// Takes the first source that is unused or finished, else the lowest serial: with 7, 4 and 9 all
// playing, index 1 is reused.
int Audio::pickVoice() const {
  const int pool = static_cast<int>(voices_.size()) - 1;  // the last source is the music's
  int oldest = 0;
  for (int i = 0; i < pool; ++i) {
    if (voices_[i].serial == 0 || !backend_->isPlaying(i)) return i;
    if (voices_[i].serial < voices_[oldest].serial) oldest = i;
  }
  return oldest;
}

void Audio::play(std::string_view clip, float volume) {
  ++playCount_;
  if (observer_) observer_(clip);
  // A sound of a moment the player is away from is not kept for their return.
  if (silent() || voices_.size() < 2 || paused_) return;
  const Loaded* loaded = load(clip);
  if (!loaded) return;
  const int source = pickVoice();
  voices_[source] = {++serial_, std::clamp(volume, 0.0f, 1.0f), loaded->peak};
  balance();
  backend_->play(source, loaded->buffer, voices_[source].gain, 1.0f, false);
}

void Audio::playMusic(const std::string& clip, float volume, float pitch) {
  ++playCount_;
  if (observer_) observer_(clip);
  pitch = std::clamp(pitch, 0.25f, 4.0f);
  const bool fading = musicFadeRate_ > 0.0f;
  musicFade_ = 1.0f;
  musicFadeRate_ = 0.0f;
  if (clip == musicClip_ && pitch == musicPitch_) {
    if (fading && backend_) balance();
    return;
  }
  musicClip_ = clip;
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  musicPitch_ = pitch;
  startMusic();
}

void Audio::startMusic() {
  if (silent()) return;
  const int source = static_cast<int>(voices_.size()) - 1;
  const Loaded* loaded = load(musicClip_);
  if (!loaded) {
    backend_->stop(source);
    voices_[source] = {};
    return;
  }
  voices_[source] = {++serial_, musicVolume_, loaded->peak};
  balance();
  backend_->play(source, loaded->buffer, voices_[source].gain, musicPitch_, true);
  if (paused_) backend_->pause(source);
}

void Audio::expectClip(std::string_view clip) { expected_.emplace(clip); }

void Audio::clipArrived(std::string_view clip) {
  if (const auto it = expected_.find(clip); it != expected_.end()) expected_.erase(it);
  // A failure kept from before it was expected would hide it; a loaded buffer stays good.
  if (const auto it = clips_.find(clip); it != clips_.end() && it->second.buffer < 0) clips_.erase(it);
  // Without a device the music starts with the device; already on its source, it plays on.
  if (clip != musicClip_ || !backend_ || voices_.back().serial != 0) return;
  startMusic();
}

void Audio::stopMusic(const std::string& clip) {
  if (musicClip_.empty() || (!clip.empty() && clip != musicClip_)) return;
  musicClip_.clear();
  musicFade_ = 1.0f;
  musicFadeRate_ = 0.0f;
  if (!backend_) return;
  const int source = static_cast<int>(voices_.size()) - 1;
  backend_->stop(source);
  voices_[source] = {};
  balance();
}

void Audio::setMuted(bool on) {
  if (on == muted_) return;
  muted_ = on;
  world_.services().store().set(kMuteKey, on ? 1 : 0);
  applyMaster();
}

void Audio::fadeOutMusic(float seconds) {
  if (musicClip_.empty()) return;
  if (seconds <= 0.0f) {
    stopMusic();
    return;
  }
  musicFadeRate_ = 1.0f / seconds;
}

void Audio::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // Silent from the first instant either way: the fade back in starts from nothing.
  fade_ = 0.0f;
  applyMaster();
  if (!backend_) return;
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].serial == 0) continue;
    if (paused)
      backend_->pause(static_cast<int>(i));
    else
      backend_->resume(static_cast<int>(i));
  }
}

void Audio::applyMaster() {
  if (backend_) backend_->setMasterGain(muted_ ? 0.0f : fade_);
}

void Audio::update(float dt) {
  if (!paused_ && fade_ < 1.0f) {
    fade_ = std::min(1.0f, fade_ + std::max(0.0f, dt) / kFadeInSeconds);
    applyMaster();
  }
  if (!paused_ && musicFadeRate_ > 0.0f) {
    musicFade_ -= std::max(0.0f, dt) * musicFadeRate_;
    if (musicFade_ <= 0.0f)
      stopMusic();
    else if (backend_)
      balance();
  }
  if (!backend_ || paused_) return;
  bool freed = false;
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].serial != 0 && !backend_->isPlaying(static_cast<int>(i))) {
      voices_[i] = {};
      freed = true;
    }
  }
  if (freed) balance();
}

void Audio::balance() {
  // The worst case of what plays: every clip at its peak at the same instant. The music's share
  // comes first and stays as it is (a level mixed so hot that it takes more than half is brought
  // down to half); the effects share what it leaves.
  const size_t music = voices_.size() - 1;
  const float musicShare = voices_[music].volume * voices_[music].peak;
  const float musicScale = musicShare > kMusicShareMost ? kMusicShareMost / musicShare : 1.0f;
  float effects = 0.0f;
  for (size_t i = 0; i < music; ++i) effects += voices_[i].volume * voices_[i].peak;
  const float room = 1.0f - musicShare * musicScale;
  const float effectScale = effects > room ? room / effects : 1.0f;
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    const float gain = v.volume * (i == music ? musicScale * musicFade_ : effectScale);
    if (v.serial == 0 || v.gain == gain) continue;
    v.gain = gain;
    backend_->setGain(static_cast<int>(i), v.gain);
  }
}

}  // namespace sbs
