// The Audio service: short sounds on a fixed pool of sources and one looping music source.
//
//   world.audio().play("gift_right");            // a clip of assets/sounds/, by name
//   world.audio().playMusic("music_garden");     // looping, on its own source
//   world.audio().setMuted(true);                // kept in the store as "Mute" (0/1)
//
// Clips are read from assets/sounds/NAME.ogg (or NAME.wav, or the sheet: sound_file.h) the first
// time they are played and kept. When every source of the pool is busy the one started longest ago
// is reused. So that many sounds at once never clip, the effects' gains are scaled down together
// whenever the loudest sum of what plays (each clip's peak times its volume) would pass full scale;
// the music keeps its gain, so pick-ups, stairs and pools never make it dip.
//
// While the game is paused (the window unfocused or iconified, the tab hidden) every source is
// paused where it is; on return they go on from there and the sound fades back in over
// kFadeInSeconds of frames.
//
// A world starts without a device: front ends that have one (the window, the browser after the
// first touch) hand it over with setBackend. Without one every call is silent, and the first
// sound asked for sends one notice ({"event":"audio","text":...}), never an error per sound.
//
// A front end that fetches some clips after the game starts (the browser's music) says so with
// expectClip: until clipArrived, asking for one plays nothing and reports nothing, and the music
// asked for meanwhile starts when its clip arrives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace sbs {

class World;

class Audio {
 public:
  static constexpr int kPoolSize = 16;
  static constexpr const char* kMuteKey = "Mute";
  static constexpr float kFadeInSeconds = 0.6f;

  explicit Audio(World& world);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Hands over the device (null: none, with `why` for the notice). Music asked for before it
  // came starts now.
  void setBackend(std::unique_ptr<AudioBackend> backend, const std::string& why = "");
  // The device comes later (a browser opens it at the first touch): no notice until then.
  void awaitDevice() { awaiting_ = true; }
  bool hasDevice() const { return backend_ != nullptr; }

  // Plays a clip once at `volume` (0..1). Unknown clips are reported once each.
  void play(std::string_view clip, float volume = 1.0f);
  // The looping music at `pitch` (higher and faster above 1): the same clip at the same pitch
  // already playing keeps playing; anything else replaces it.
  void playMusic(const std::string& clip, float volume = 1.0f, float pitch = 1.0f);
  // `clip` is on its way (not yet readable): asked for meanwhile it is silent, with no error, and
  // nothing about it is kept.
  void expectClip(std::string_view clip);
  // `clip` can be read now. When it is the music asked for, the music starts, at the volume and
  // pitch asked for, held if the game is paused and under the mute and any fade.
  void clipArrived(std::string_view clip);
  // Stops the music if `clip` is what plays (empty: whatever plays).
  void stopMusic(const std::string& clip = "");
  // Fades the music out over `seconds` of frames, then stops it (a level that ends leaves on a
  // fade, not a cut). Music asked for again meanwhile comes back at once.
  void fadeOutMusic(float seconds);
  const std::string& music() const { return musicClip_; }

  bool muted() const { return muted_; }
  void setMuted(bool on);
  void toggleMute() { setMuted(!muted_); }

  // The game stops and goes on (the front ends follow the window and the tab). Sounds asked for
  // while paused are dropped; music asked for then waits for the return.
  void setPaused(bool paused);
  bool paused() const { return paused_; }
  // What the fade back in has reached, 0..1 (1 when no fade runs).
  float fade() const { return fade_; }

  // Once a frame: sources that finished free their share of the headroom, and the fade back in
  // goes on by `dt` seconds.
  void update(float dt);

  // How many sounds were asked for, device or not (tests and dumps read it).
  uint64_t playCount() const { return playCount_; }
  // Told the clip of every sound and music asked for, device or not: tests hear the game's events
  // through it.
  void setPlayObserver(std::function<void(std::string_view clip)> observer) {
    observer_ = std::move(observer);
  }

 private:
  struct Loaded {
    int buffer = -1;  // -1: could not load
    float peak = 0.0f;
  };
  struct Voice {
    uint64_t serial = 0;  // when it started; 0 = never
    float volume = 0.0f;
    float peak = 0.0f;
    float gain = -1.0f;  // as last given to the device
  };
  const Loaded* load(std::string_view clip);
  // A clip's samples, from its own file or from the sheet (sound_file.h).
  bool readClip(std::string_view clip, SoundClip& samples, std::string& error);
  bool silent();
  // The music's source takes musicClip_ (silent when it cannot be read).
  void startMusic();
  int pickVoice() const;
  void balance();
  void applyMaster();

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::string why_;
  bool awaiting_ = false;
  bool noticed_ = false;
  bool muted_ = false;
  bool paused_ = false;
  float fade_ = 1.0f;
  std::function<void(std::string_view)> observer_;
  std::map<std::string, Loaded, std::less<>> clips_;
  std::set<std::string, std::less<>> expected_;
  bool sheetRead_ = false;
  SheetIndex sheetIndex_;
  SoundClip sheet_;            // kept while the world lives: clips are cut from it as they are first played
  std::vector<Voice> voices_;  // the pool, then the music source last
  std::string musicClip_;
  float musicVolume_ = 1.0f;
  float musicPitch_ = 1.0f;
  float musicFade_ = 1.0f;      // what the fade out has left of the music's gain
  float musicFadeRate_ = 0.0f;  // per second; 0 while none runs
  uint64_t serial_ = 0;
  uint64_t playCount_ = 0;
};

}  // namespace sbs
