#include "platform/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/core/assert.h"
#include "platform/core/portable_math.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"

namespace sbs {

namespace {
// Frame times are floats summed over many frames: a 1 s tween at 1/60 s frames must end on the
// 60th frame, not one frame late because the sum came to 0.99999994.
constexpr double kTimeEpsilon = 1e-6;

int axisIndex(Axis a) { return static_cast<int>(a); }

// A float's bits (the WebAssembly toolchain's library has no std::bit_cast yet).
uint32_t bitsOf(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}
}  // namespace

// --- Tween -----------------------------------------------------------------------------------

Tween& Tween::ease(Ease curve) {
  // A handle with no owner, or whose tween has ended, changes nothing and can still be chained.
  if (owner_)
    if (auto* e = owner_->find(id_)) e->curve = curve;
  return *this;
}

Tween& Tween::onComplete(TweenCallback callback) {
  if (owner_)
    if (auto* e = owner_->find(id_)) e->onComplete = std::move(callback);
  return *this;
}

Tween& Tween::loops(int count) {
  SBS_ASSERT(count >= 1 || count == -1);
  if (owner_)
    if (auto* e = owner_->find(id_)) {
      // A run of no length cannot repeat; anything below -1 or 0 reads as "once" or "forever".
      if (e->duration <= 0.0f || count == 0) count = 1;
      e->runsLeft = count < 0 ? -1 : count;
    }
  return *this;
}

void Tween::kill() {
  if (owner_) owner_->kill(id_);
}

bool Tween::active() const { return owner_ && owner_->isActive(id_); }

// --- Tweens ----------------------------------------------------------------------------------

Tweens::Tweens(World& world) : world_(world) { entries_.reserve(256); }

Tweens::~Tweens() = default;

Tweens::Entry* Tweens::find(TweenId id) {
  return const_cast<Entry*>(static_cast<const Tweens*>(this)->find(id));
}

const Tweens::Entry* Tweens::find(TweenId id) const {
  if (id == 0) return nullptr;
  // Binary search works because ids rise as entries are appended and erasing keeps their order. An
  // ended entry still waiting to be erased counts as not found.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, TweenId wanted) { return e.id < wanted; });
  if (it == entries_.end() || it->id != id || !it->alive) return nullptr;
  return &*it;
}

Tween Tweens::add(Node& node, Property property, float duration, Entry&& entry) {
  // A node of another world, or of none, would be moved by frames that are not its own.
  SBS_ASSERT(node.scene() && node.scene() == world_.scene());
  SBS_ASSERT(std::isfinite(duration) && duration >= 0.0f);
  entry.id = nextId_++;
  entry.property = property;
  entry.node = &node;
  entry.duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
  entries_.push_back(std::move(entry));
  ++live_;
  return Tween(this, entries_.back().id);
}

Tween Tweens::move(Node& node, const Vec3& target, float duration) {
  SBS_ASSERT(isFinite(target));
  Entry e;
  e.fromV = node.position();
  e.toV = target;
  return add(node, Property::Position, duration, std::move(e));
}

Tween Tweens::moveLocal(Node& node, const Vec3& target, float duration) {
  SBS_ASSERT(isFinite(target));
  Entry e;
  e.fromV = node.localPosition();
  e.toV = target;
  return add(node, Property::LocalPosition, duration, std::move(e));
}

Tween Tweens::moveAxis(Node& node, Axis axis, float target, float duration) {
  SBS_ASSERT(std::isfinite(target));
  Entry e;
  e.axis = axis;
  e.fromV.x = node.position()[axisIndex(axis)];
  e.toV.x = target;
  return add(node, Property::PositionAxis, duration, std::move(e));
}

Tween Tweens::moveLocalAxis(Node& node, Axis axis, float target, float duration) {
  SBS_ASSERT(std::isfinite(target));
  Entry e;
  e.axis = axis;
  e.fromV.x = node.localPosition()[axisIndex(axis)];
  e.toV.x = target;
  return add(node, Property::LocalPositionAxis, duration, std::move(e));
}

Tween Tweens::rotate(Node& node, const Quat& target, float duration) {
  SBS_ASSERT(isFinite(target) && glm::length(target) > 0.0f);
  Entry e;
  e.fromQ = node.rotation();
  e.toQ = glm::normalize(target);
  return add(node, Property::Rotation, duration, std::move(e));
}

Tween Tweens::rotateLocal(Node& node, const Quat& target, float duration) {
  SBS_ASSERT(isFinite(target) && glm::length(target) > 0.0f);
  Entry e;
  e.fromQ = node.localRotation();
  e.toQ = glm::normalize(target);
  return add(node, Property::LocalRotation, duration, std::move(e));
}

Tween Tweens::spinLocal(Node& node, const Vec3& axis, float degrees, float duration) {
  SBS_ASSERT(std::isfinite(degrees));
  const float len = glm::length(axis);
  const bool hasAxis = len > 1e-6f && std::isfinite(len);
  if (!hasAxis) {
    world_.services().log.error("Tweens: spinLocal on '" + node.path() + "' needs a non-zero axis");
    SBS_ASSERT(hasAxis);
    return {};
  }
  Entry e;
  e.fromQ = node.localRotation();
  e.spinAxis = axis / len;
  e.spinDegrees = degrees;
  return add(node, Property::Spin, duration, std::move(e));
}

// Marks the entry instead of erasing it, since a callback may kill tweens while update is walking
// the vector. The early return keeps live_ from being counted down twice for one entry. No
// callback runs here, so a killed tween never reports completion.
void Tweens::end(Entry& e) {
  if (!e.alive) return;
  e.alive = false;
  --live_;
  hasEnded_ = true;
}

void Tweens::kill(const Node& node) {
  const Handle<Node> h(const_cast<Node*>(&node));
  for (Entry& e : entries_)
    if (e.alive && e.node == h) end(e);
}

void Tweens::kill(TweenId id) {
  if (Entry* e = find(id)) end(*e);
}

bool Tweens::isTweening(const Node& node) const {
  const Handle<Node> h(const_cast<Node*>(&node));
  for (const Entry& e : entries_)
    if (e.alive && e.node == h) return true;
  return false;
}

bool Tweens::isActive(TweenId id) const { return find(id) != nullptr; }

Quat Tweens::spinRotation(const Entry& e, float share) {
  return e.fromQ * spinTurn(e.spinDegrees * share, e.spinAxis);
}

void Tweens::apply(const Entry& e, Node& node, float share) {
  switch (e.property) {
    case Property::Position: node.setPosition(glm::mix(e.fromV, e.toV, share)); break;
    case Property::LocalPosition: node.setLocalPosition(glm::mix(e.fromV, e.toV, share)); break;
    case Property::PositionAxis: {
      Vec3 p = node.position();
      p[axisIndex(e.axis)] = glm::mix(e.fromV.x, e.toV.x, share);
      node.setPosition(p);
      break;
    }
    case Property::LocalPositionAxis: {
      Vec3 p = node.localPosition();
      p[axisIndex(e.axis)] = glm::mix(e.fromV.x, e.toV.x, share);
      node.setLocalPosition(p);
      break;
    }
    case Property::Rotation: node.setRotation(pmath::slerp(e.fromQ, e.toQ, share)); break;
    case Property::LocalRotation: node.setLocalRotation(pmath::slerp(e.fromQ, e.toQ, share)); break;
    case Property::Spin: node.setLocalRotation(spinRotation(e, share)); break;
  }
}

const Quat& Tweens::spinTurn(float degrees, const Vec3& axis) {
  const uint32_t key[4] = {bitsOf(degrees), bitsOf(axis.x), bitsOf(axis.y), bitsOf(axis.z)};
  if (!hasTurn_ || !std::equal(std::begin(key), std::end(key), std::begin(turnKey_))) {
    hasTurn_ = true;
    std::copy(std::begin(key), std::end(key), std::begin(turnKey_));
    turn_ = quatAngleAxis(degrees, axis);
  }
  return turn_;
}

// The end of the last run lands exactly on the target, not on a blend that is only close to it.
void Tweens::applyTarget(const Entry& e, Node& node) {
  switch (e.property) {
    case Property::Position: node.setPosition(e.toV); break;
    case Property::LocalPosition: node.setLocalPosition(e.toV); break;
    case Property::PositionAxis:
    case Property::LocalPositionAxis: apply(e, node, 1.0f); break;  // mix(a, b, 1) is b exactly
    case Property::Rotation: node.setRotation(e.toQ); break;
    case Property::LocalRotation: node.setLocalRotation(e.toQ); break;
    case Property::Spin: apply(e, node, 1.0f); break;
  }
}

// One run or more of a looping tween ended in this frame: the next starts.
void Tweens::startNextRuns(Entry& e) {
  const double duration = e.duration;
  const double runsEnded = duration > 0.0 ? std::floor((e.elapsed + kTimeEpsilon) / duration) : 1.0;
  if (e.runsLeft > 0) e.runsLeft -= static_cast<int>(runsEnded);
  e.elapsed = std::max(0.0, e.elapsed - runsEnded * duration);
  if (e.property == Property::Spin) {
    // Each run adds the angle again, from where the last one ended.
    const float added = static_cast<float>(std::fmod(static_cast<double>(e.spinDegrees) * runsEnded, 360.0));
    e.fromQ = glm::normalize(e.fromQ * spinTurn(added, e.spinAxis));  // one working for a course of spins
  }
}

void Tweens::update(float dt) {
  const double step = std::isfinite(dt) && dt > 0.0f ? dt : 0.0;
  // Tweens made by a callback below are appended; they first move next frame. Entries are
  // re-read by index after every callback, since a callback may grow the vector.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.alive) continue;
    Node* node = e.node.get();
    if (!node) {  // the node was destroyed: end silently
      end(e);
      continue;
    }
    e.elapsed += step;
    const double duration = e.duration;
    if (e.elapsed + kTimeEpsilon < duration) {
      apply(e, *node, ease(e.curve, static_cast<float>(e.elapsed / duration)));
      continue;
    }
    // One run or more ended in this frame.
    const double runsEnded = duration > 0.0 ? std::floor((e.elapsed + kTimeEpsilon) / duration) : 1.0;
    if (e.runsLeft >= 0 && runsEnded >= e.runsLeft) {
      applyTarget(e, *node);
      TweenCallback callback = std::move(e.onComplete);
      end(e);
      if (callback) callback();  // may add or kill tweens: `e` is not used after this
      continue;
    }
    startNextRuns(e);
    apply(e, *node, ease(e.curve, static_cast<float>(e.elapsed / duration)));
  }
  if (hasEnded_) {
    hasEnded_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
  }
}

}  // namespace sbs
