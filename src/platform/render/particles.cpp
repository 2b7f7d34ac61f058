/*
 * Simulates a cone of particles with a repeatable random sequence. play() resets the run and emits
 * the burst; each simulate() then ages, moves and removes particles before emitting new ones, so a
 * newborn starts at the origin with age 0. Stopping ends emission only, and particles already out
 * live on while simulate() is called; disabling clears them.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/world.h"
#include "platform/render/render.h"

namespace sbs {

const TypeInfo& ParticleEmitter::staticType() {
  static const TypeInfo type = TypeBuilder<ParticleEmitter>("ParticleEmitter")
                                   .field("rate", &ParticleEmitter::rate)
                                   .field("lifetime", &ParticleEmitter::lifetime)
                                   .field("startColor", &ParticleEmitter::startColor)
                                   .field("startSize", &ParticleEmitter::startSize)
                                   .field("startSpeed", &ParticleEmitter::startSpeed)
                                   .field("spreadAngle", &ParticleEmitter::spreadAngle)
                                   .field("burstCount", &ParticleEmitter::burstCount)
                                   .field("duration", &ParticleEmitter::duration)
                                   .field("playOnAwake", &ParticleEmitter::playOnAwake)
                                   .field("looping", &ParticleEmitter::looping)
                                   .field("seed", &ParticleEmitter::seed)
                                   .method("play", &ParticleEmitter::play)
                                   .method("stop", &ParticleEmitter::stop)
                                   .build();
  return type;
}

void ParticleEmitter::play() {
  particles_.clear();
  // Room for the burst and for one lifetime of steady emission; nothing grows while stepping.
  const float steady = std::max(0.0f, rate) * std::max(0.0f, lifetime);
  // emit() treats this capacity as its limit. Rate 10, lifetime 1.5 and a burst of 5 reserve 5 +
  // 15 + 1 = 21.
  particles_.reserve(static_cast<size_t>(std::max(0, burstCount)) + static_cast<size_t>(std::ceil(steady)) +
                     1);
  // Restarting the generator here makes replays with equal settings and steps identical. Seed 0
  // gives state 1; xorshift could never leave state 0.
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
    // Only the part of the step inside the duration emits: with duration 1, a step of 0.05 from
    // 0.98 emits for 0.02.
    emitting = std::max(0.0f, duration - before);
    playing_ = false;
  }
  emitCarry_ += emitting * std::max(0.0f, rate);
  // Fractions carry over: rate 10 at 0.02 s adds 0.2 a step, so one particle leaves every fifth
  // step. The tolerance accepts a sum that rounding left just under a whole number.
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
