/*
 * Plays clips through one OpenAL device and context, which the backend owns from construction and
 * releases in its destructor. Callers hold plain int indexes into sources_ and buffers_, and these
 * are used without a range check. The sources are made once at opening; upload() then fills a
 * buffer, and play() joins a buffer to a source, which is steered afterwards by the source's
 * index.
 */
#include "platform/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

namespace sbs {

namespace {

class OpenAlBackend : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  // The order matters: OpenAL refuses to delete a buffer still attached to a source, so the
  // sources go first. The context stops being current before it is destroyed, and is destroyed
  // before its device closes.
  ~OpenAlBackend() override {
    if (!sources_.empty()) {
      alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
      alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    }
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  // Stops at the first source OpenAL refuses and keeps those already made: asked for 32 and
  // refused at the tenth, it keeps 9 and succeeds. Fewer than two is a failure.
  bool makeSources(int count) {
    for (int i = 0; i < count; ++i) {
      ALuint source = 0;
      alGenSources(1, &source);
      if (alGetError() != AL_NO_ERROR) break;
      // Flat 2D playback: no distance model, the listener is the player.
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      sources_.push_back(source);
    }
    return sources_.size() >= 2;
  }

  int sourceCount() const override { return static_cast<int>(sources_.size()); }

  int upload(const SoundClip& clip) override {
    ALuint buffer = 0;
    // Clears an error left by an earlier call, which the check below would otherwise blame on this
    // upload.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return -1;
    }
    // Buffers are only appended, so an index handed out stays valid as long as the backend lives.
    buffers_.push_back(buffer);
    return static_cast<int>(buffers_.size()) - 1;
  }

  void play(int source, int buffer, float gain, float pitch, bool loop) override {
    const ALuint s = sources_[source];
    // OpenAL does not let the buffer of a playing or paused source be changed, so the source is
    // stopped first.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_[buffer]));
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, gain);
    alSourcef(s, AL_PITCH, pitch);
    alSourcePlay(s);
  }

  void stop(int source) override { alSourceStop(sources_[source]); }

  void pause(int source) override {
    if (state(source) == AL_PLAYING) alSourcePause(sources_[source]);
  }

  void resume(int source) override {
    // Playing a source that is already playing would restart it from the beginning, hence the
    // check.
    if (state(source) == AL_PAUSED) alSourcePlay(sources_[source]);
  }

  void setGain(int source, float gain) override { alSourcef(sources_[source], AL_GAIN, gain); }

  bool isPlaying(int source) const override {
    const ALint now = state(source);
    return now == AL_PLAYING || now == AL_PAUSED;
  }

  void setMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

 private:
  ALint state(int source) const {
    ALint now = AL_STOPPED;
    alGetSourcei(sources_[source], AL_SOURCE_STATE, &now);
    return now;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<ALuint> sources_;
  std::vector<ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> openOpenAl(int sources, std::string& why) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    why = "OpenAL found no output device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    why = "OpenAL could not make a context";
    return nullptr;
  }
  auto backend = std::make_unique<OpenAlBackend>(device, context);
  // On failure the unique_ptr destroys the backend, which releases the context and device it
  // already owns.
  if (!backend->makeSources(sources)) {
    why = "OpenAL gave too few sources";
    return nullptr;
  }
  return backend;
}

}  // namespace sbs
