// ParticleEmitter: the settings of a particle effect and a small deterministic simulation.
//
// Playing emits `burstCount` particles at once, then `rate` per second for `duration` seconds
// (for ever when looping). Each particle leaves the emitter's origin along a direction inside a
// cone of `spreadAngle` degrees about the node's up axis at `startSpeed`, and lives `lifetime`
// seconds. Positions are in the emitter's local space. The directions come from the emitter's own
// generator seeded by `seed`, so an effect looks the same on every run.
//
// Render::simulateParticles(dt) steps every live emitter; the front end calls it before drawing.
// The particle table is sized when play starts and never grows during a step. It holds at most
// kMaxParticles: files are held to that (see the field ranges), and settings made in code that go
// past it are cut to it rather than trusted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace sbs {

struct Particle {
  Vec3 position{0.0f};
  Vec3 velocity{0.0f};
  float age = 0.0f;
};

class ParticleEmitter : public Component {
  SBS_COMPONENT(ParticleEmitter)
 public:
  // The most particles one emitter holds at once.
  static constexpr int kMaxParticles = 10000;

  float rate = 10.0f;  // particles per second
  float lifetime = 1.0f;
  Color startColor{1.0f};
  float startSize = 0.2f;
  float startSpeed = 1.0f;
  float spreadAngle = 25.0f;
  int burstCount = 0;
  float duration = 1.0f;
  bool playOnAwake = true;  // play at every activation
  bool looping = false;
  int seed = 1;

  void play();
  // Stops emitting; particles in flight live out their lifetime.
  void stop();
  // Removes every particle and stops.
  void clear();
  bool isPlaying() const { return playing_; }
  // True while playing or while particles are still alive.
  bool isAlive() const { return playing_ || !particles_.empty(); }
  void simulate(float dt);
  const std::vector<Particle>& particles() const { return particles_; }
  // How many particles these settings can have alive at once: the burst and one lifetime of
  // steady emission, with one to spare for rounding. A double, since absurd settings give absurd
  // counts (infinity or NaN for non-finite ones), which are compared, never converted.
  double neededParticles() const;
  // Empty when the settings fit kMaxParticles, else a problem line naming the fields.
  std::string tooManyProblem() const;

  void onEnable() override;
  void onDisable() override;

 private:
  void emit(int count);
  float random01();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float playTime_ = 0.0f;
  float emitCarry_ = 0.0f;
  uint32_t rng_ = 1;
};

}  // namespace sbs
