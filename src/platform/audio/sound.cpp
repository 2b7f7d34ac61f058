/*
 * Connects two scene components to the world's Audio. A Sound turns activation and deactivation
 * into play() and stop(), and its loop flag picks between the music calls and the one-shot call. A
 * MuteButton sends clicks to Audio as a toggle and reads the mute back in onUpdate(), so its label
 * follows Audio's state rather than its own clicks.
 */
#include "platform/audio/sound.h"

#include "platform/audio/audio.h"
#include "platform/engine_types.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"

namespace sbs {

const TypeInfo& Sound::staticType() {
  static const TypeInfo type = TypeBuilder<Sound>("Sound")
                                   .field("clip", &Sound::clip)
                                   .field("volume", &Sound::volume)
                                   .range(0, 1)
                                   .field("playOnEnable", &Sound::playOnEnable)
                                   .field("loop", &Sound::loop)
                                   .field("pitch", &Sound::pitch)
                                   .range(0.01, 100)
                                   .method("play", &Sound::play)
                                   .method("stop", &Sound::stop)
                                   .build();
  return type;
}

void Sound::play() {
  World* w = world();
  if (!w || clip.empty()) return;
  // Only the music takes the pitch; a one-shot is played without it.
  if (loop)
    w->audio().playMusic(clip, volume, pitch);
  else
    w->audio().play(clip, volume);
}

void Sound::stop() {
  // A one-shot sound is short and left to finish; only the music is stopped.
  if (World* w = world(); w && loop) w->audio().stopMusic(clip);
}

void Sound::onEnable() {
  if (playOnEnable) play();
}

void Sound::onDisable() { stop(); }

const TypeInfo& MuteButton::staticType() {
  static const TypeInfo type = TypeBuilder<MuteButton>("MuteButton")
                                   .field("onText", &MuteButton::onText)
                                   .field("offText", &MuteButton::offText)
                                   .field("clip", &MuteButton::clip)
                                   .build();
  return type;
}

void MuteButton::onEnable() {
  if (auto* button = node()->getComponent<Button>())
    listener_ = button->addListener([this] {
      World* w = world();
      if (!w) return;
      // Toggled first, so the clip is played under the new mute state.
      w->audio().toggleMute();
      if (!clip.empty()) w->audio().play(clip);
    });
  // -1 matches neither 0 nor 1, so the onUpdate() call below writes the label at once, even when
  // the mute is the same as at the last activation.
  shown_ = -1;
  onUpdate();
}

// The listener holds a pointer to this component, so it is removed with the activation that added
// it. listener_ is 0 while none is registered.
void MuteButton::onDisable() {
  if (auto* button = node()->getComponent<Button>(); button && listener_ != 0)
    button->removeListener(listener_);
  listener_ = 0;
}

void MuteButton::onUpdate() {
  if (World* w = world()) show(w->audio().muted());
}

void MuteButton::show(bool muted) {
  // Searches for the Text only when the mute has changed, since onUpdate() comes through here each
  // time.
  if (shown_ == static_cast<int>(muted)) return;
  shown_ = static_cast<int>(muted);
  if (auto* text = node()->getComponentInChildren<Text>()) text->text = muted ? offText : onText;
}

void registerAudioTypes() {
  auto& registry = TypeRegistry::global();
  registry.add(Sound::staticType());
  registry.add(MuteButton::staticType());
}

}  // namespace sbs
