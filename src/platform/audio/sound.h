// The audio components scene and prefab files attach.
//
//   {"type": "Sound", "clip": "gift_right", "volume": 0.8}               plays at every activation
//   {"type": "Sound", "clip": "music_garden", "loop": true}              a level's music
//
// A Sound plays its clip (assets/sounds/CLIP.ogg) through the world's Audio at every activation
// when playOnEnable is set, or when play() is called. With loop set it is the music: it plays on
// the looping music source while the node is active and stops when it is deactivated.
//
// MuteButton sits on a node with a Button: a click toggles the mute and plays `clip` (heard when
// the sound comes back on), and the Text on its node or below shows onText or offText as the mute
// is off or on (the M key of the window toggles too).
#pragma once

#include <string>

#include "platform/scene/component.h"

namespace sbs {

class Sound : public Component {
  SBS_COMPONENT(Sound)
 public:
  std::string clip;
  float volume = 1.0f;
  bool playOnEnable = true;
  bool loop = false;
  float pitch = 1.0f;  // the music's: 1.06 is about a semitone up and 6% faster

  void play();
  void stop();

  void onEnable() override;
  void onDisable() override;
};

class MuteButton : public Behaviour {
  SBS_COMPONENT(MuteButton)
 public:
  std::string onText = "SOUND";
  std::string offText = "MUTED";
  std::string clip;  // none: a silent toggle

  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  void show(bool muted);
  int listener_ = 0;
  int shown_ = -1;  // the mute state the label shows; -1 before the first
};

}  // namespace sbs
