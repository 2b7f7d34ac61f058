#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/loop/world.h"
#include "platform/render/render.h"

namespace sbs {

namespace {
// The ranges files are held to: far past any effect on a phone, short of the absurd.
constexpr double kMaxRate = 1000.0;     // particles per second
constexpr double kMaxSeconds = 3600.0;  // lifetime and duration
constexpr double kMaxSize = 100.0;      // units across
constexpr double kMaxSpeed = 1000.0;    // units per second
constexpr float kMaxCarry = static_cast<float>(ParticleEmitter::kMaxParticles) + 1.0f;
}  // namespace

const TypeInfo& ParticleEmitter::staticType() {
  static const TypeInfo type = TypeBuilder<ParticleEmitter>("ParticleEmitter")
                                   .field("rate", &ParticleEmitter::rate)
                                   .range(0, kMaxRate)
                                   .field("lifetime", &ParticleEmitter::lifetime)
                                   .range(0, kMaxSeconds)
                                   .field("startColor", &ParticleEmitter::startColor)
                                   .range(0, 1)
                                   .field("startSize", &ParticleEmitter::startSize)
                                   .range(0, kMaxSize)
                                   .field("startSpeed", &ParticleEmitter::startSpeed)
                                   .range(-kMaxSpeed, kMaxSpeed)
                                   .field("spreadAngle", &ParticleEmitter::spreadAngle)
                                   .range(0, 180)
                                   .field("burstCount", &ParticleEmitter::burstCount)
                                   .range(0, kMaxParticles)
                                   .field("duration", &ParticleEmitter::duration)
                                   .range(0, kMaxSeconds)
                                   .field("playOnAwake", &ParticleEmitter::playOnAwake)
                                   .field("looping", &ParticleEmitter::looping)
                                   .field("seed", &ParticleEmitter::seed)
                                   .method("play", &ParticleEmitter::play)
                                   .method("stop", &ParticleEmitter::stop)
                                   .validatedBy([](const ParticleEmitter& e) { return e.tooManyProblem(); })
                                   .build();
  return type;
}

double ParticleEmitter::neededParticles() const {
  // Negative settings emit nothing, as play treats them.
  const double burst = std::max(0, burstCount);
  const double steady =
      std::max(0.0, static_cast<double>(rate)) * std::max(0.0, static_cast<double>(lifetime));
  return burst + std::ceil(steady) + 1.0;
}

std::string ParticleEmitter::tooManyProblem() const {
  const double needed = neededParticles() - 1.0;  // the one to spare is ours, not the designer's
  if (needed <= kMaxParticles) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "burstCount + rate x lifetime is %.9g particles alive at once; an emitter holds at most %d "
                "(lower the burst, the rate or the lifetime)",
                needed, kMaxParticles);
  return buf;
}

void ParticleEmitter::play() {
  particles_.clear();
  // Room for the burst and for one lifetime of steady emission; nothing grows while stepping.
  // NaN and infinity fail the comparison and take the cap, so no conversion sees them.
  const double needed = neededParticles();
  const double room = needed < kMaxParticles ? needed : kMaxParticles;
  particles_.reserve(static_cast<size_t>(room));
  rng_ = static_cast<uint32_t>(seed) * 2654435761u + 1u;
  playing_ = true;
  playTime_ = 0.0f;
  emitCarry_ = 0.0f;
  emit(burstCount);
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::clear() {
  playing_ = false;
  particles_.clear();
}

float ParticleEmitter::random01() {
  // xorshift32: small, fast and the same everywhere.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::emit(int count) {
  const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
  for (int i = 0; i < count && particles_.size() < particles_.capacity(); ++i) {
    // Uniform over the cone's cap: cos(theta) uniform in [cos(spread), 1].
    const float cosTheta = 1.0f - random01() * (1.0f - std::cos(spread));
    // Rounding can push the difference just below zero, and the square root would then be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random01() * glm::two_pi<float>();
    // The cone opens around +Y: a spread of 0 sends everything straight up, 180 covers the whole
    // sphere.
    const Vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    particles_.push_back({Vec3(0.0f), dir * startSpeed, 0.0f});
  }
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0.0f) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
  if (!playing_) return;
  const float before = playTime_;
  playTime_ += dt;
  float emitting = dt;
  // A small tolerance: fifty frames of 0.02 s add up to a hair under one second.
  if (!looping && playTime_ >= duration - 1e-5f) {
    emitting = std::max(0.0f, duration - before);
    playing_ = false;
  }
  emitCarry_ += emitting * std::max(0.0f, rate);
  // More than the table holds would be dropped anyway; keeping the carry below that keeps it
  // convertible however large (or non-finite) the rate.
  if (!(emitCarry_ < kMaxCarry)) emitCarry_ = kMaxCarry;
  const int count = static_cast<int>(emitCarry_ + 1e-4f);
  emitCarry_ -= static_cast<float>(count);
  emit(count);
}

void ParticleEmitter::onEnable() {
  world()->render().add(*this);
  // Every activation replays, so a pooled effect shows again each time it is taken.
  if (playOnAwake) play();
}

void ParticleEmitter::onDisable() {
  world()->render().remove(*this);
  clear();
}

}  // namespace sbs
