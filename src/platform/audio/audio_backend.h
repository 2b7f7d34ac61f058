// What the Audio service needs from a sound device. The engine core holds only this interface:
// the OpenAL backend (openal_backend.h) lives with the window and browser front ends, so the
// headless runner, the tools and the tests link no audio library. Tests use a recording backend.
#pragma once

#include "platform/audio/sound_file.h"

namespace sbs {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The number of sources the device gave (the service asks for its pool plus one for music).
  virtual int sourceCount() const = 0;
  // Copies a clip's samples to the device; returns the buffer's handle, or -1 when it cannot.
  virtual int upload(const SoundClip& clip) = 0;
  // Starts `buffer` from its beginning on `source` (stopping what that source played); pitch 2
  // plays it an octave up and twice as fast.
  virtual void play(int source, int buffer, float gain, float pitch, bool loop) = 0;
  virtual void stop(int source) = 0;
  // Holds a playing source where it is, and lets a held one go on from there; a held source
  // still counts as playing.
  virtual void pause(int source) = 0;
  virtual void resume(int source) = 0;
  virtual void setGain(int source, float gain) = 0;
  virtual bool isPlaying(int source) const = 0;
  // Scales everything (mute is 0).
  virtual void setMasterGain(float gain) = 0;
};

}  // namespace sbs
