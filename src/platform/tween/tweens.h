// Tweens: move one property of a node to a target over a duration, with an easing curve, an
// optional completion callback and loops. Game behaviours make them through world.tweens():
//
//   world.tweens().moveLocalAxis(node, Axis::X, 1.5f, 0.3f).ease(Ease::Linear).onComplete([] { ... });
//   world.tweens().spinLocal(coin, {0, 0, 1}, 360.0f, 2.0f).ease(Ease::Linear).loops(-1);
//   world.tweens().kill(node);
//
// Start values are read when the tween is made. A tween runs whether or not its node is active;
// a tween whose node is destroyed ends silently, without its callback. Tweens advance once per
// frame, after the per-frame hooks, by the frame's time; a tween made inside a completion callback
// first moves in the next frame. Completion callbacks may make and kill tweens freely.
//
// What a caller must hand over is checked (SBS_ASSERT, see platform/core/assert.h): the node is in
// this world's scene, a duration is a time of 0 s or more, a target, an angle and a spin's axis are
// finite numbers (a rotation's target and a spin's axis not zero either), and loops() takes 1 or
// more, or -1. A release build goes on as before: a bad duration plays as an instant move, a spin
// about no axis is refused and logged, a loop count below -1 reads as forever and 0 as once.
//
// The tweens live in one vector that is reused from frame to frame, so a steady frame allocates
// nothing; a completion callback is kept inside its tween (TweenCallback), so making one does not
// allocate either unless its capture is unusually large.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/math.h"
// type_info.h first: it declares FieldKind::Ref before the NodeRef alias comes in.
#include "platform/scene/type_info.h"
#include "platform/tween/ease.h"

namespace sbs {

class World;
class Node;
class Tweens;

enum class Axis : uint8_t { X, Y, Z };

// Names one tween for as long as the world lives; ids are never reused. 0 names none.
using TweenId = uint32_t;

// A completion callback kept inside its tween: std::function holds only two pointers' worth in
// place and puts a larger capture (a handle, a target and a member to call) on the heap, so an
// ending's walk-in would allocate. Anything callable with no arguments converts to one; a capture
// larger than the room goes to the heap as before.
class TweenCallback {
 public:
  static constexpr size_t kRoom = 48;

  TweenCallback() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TweenCallback>>>
  TweenCallback(F&& f) {  // NOLINT(google-explicit-constructor): a callable stands for its callback
    emplace(std::forward<F>(f));
  }
  TweenCallback(TweenCallback&& other) noexcept { take(other); }
  TweenCallback& operator=(TweenCallback&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  TweenCallback(const TweenCallback&) = delete;
  TweenCallback& operator=(const TweenCallback&) = delete;
  ~TweenCallback() { reset(); }

  explicit operator bool() const { return call_ != nullptr; }
  void operator()() { call_(target()); }
  void reset() {
    if (manage_) manage_(nullptr, target());
    call_ = nullptr;
    manage_ = nullptr;
  }

 private:
  // Moves the callable from `from` into the room at `to`, or destroys it where `to` is null.
  using Manage = void (*)(void* to, void* from);

  template <class F>
  void emplace(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_constructible_v<bool, const Fn&>)
      if (!static_cast<bool>(f)) return;  // an empty std::function or a null function pointer
    if constexpr (sizeof(Fn) <= kRoom && alignof(Fn) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<Fn>) {
      ::new (static_cast<void*>(room_)) Fn(std::forward<F>(f));
      call_ = [](void* p) { (*static_cast<Fn*>(p))(); };
      manage_ = [](void* to, void* from) {
        if (to) ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
        static_cast<Fn*>(from)->~Fn();
      };
    } else {
      ::new (static_cast<void*>(room_)) Fn*(new Fn(std::forward<F>(f)));
      call_ = [](void* p) { (**static_cast<Fn**>(p))(); };
      manage_ = [](void* to, void* from) {
        if (to)
          ::new (to) Fn*(*static_cast<Fn**>(from));
        else
          delete *static_cast<Fn**>(from);
      };
    }
  }
  void take(TweenCallback& other) {
    if (!other.call_) return;
    other.manage_(target(), other.target());
    call_ = other.call_;
    manage_ = other.manage_;
    other.call_ = nullptr;
    other.manage_ = nullptr;
  }
  void* target() { return static_cast<void*>(room_); }

  alignas(std::max_align_t) unsigned char room_[kRoom];
  void (*call_)(void*) = nullptr;
  Manage manage_ = nullptr;
};

// A safe reference to one tween, returned by every Tweens::move... / rotate... / spin... call, so
// the settings chain after it. Every call does nothing once the tween has ended, so a behaviour
// may keep one and kill it later without checking.
class Tween {
 public:
  Tween() = default;

  // The easing curve; OutQuad unless set.
  Tween& ease(Ease curve);
  // Runs once, right after the last run reaches the target (never when killed or when the node is
  // destroyed). Replaces an earlier callback.
  Tween& onComplete(TweenCallback callback);
  // How many runs in all: 1 (the default) plays once, -1 forever; other counts are a misuse
  // (checked). Each run starts again from the start value; a spin adds its angle again on each
  // run. A tween of zero duration runs once.
  Tween& loops(int count);

  // Ends the tween where it is, without its callback.
  void kill();
  bool active() const;
  TweenId id() const { return id_; }

 private:
  friend class Tweens;
  Tween(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
  Tweens* owner_ = nullptr;
  TweenId id_ = 0;
};

class Tweens {
 public:
  explicit Tweens(World& world);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // --- positions -----------------------------------------------------------------------------
  Tween move(Node& node, const Vec3& target, float duration);       // world position
  Tween moveLocal(Node& node, const Vec3& target, float duration);  // local position
  // One coordinate; the other two are left to whoever else moves the node.
  Tween moveAxis(Node& node, Axis axis, float target, float duration);
  Tween moveLocalAxis(Node& node, Axis axis, float target, float duration);

  // --- rotations (the shortest way) ----------------------------------------------------------
  Tween rotate(Node& node, const Quat& target, float duration);
  Tween rotateLocal(Node& node, const Quat& target, float duration);
  Tween rotateEuler(Node& node, const Vec3& degrees, float duration) {
    return rotate(node, quatFromEuler(degrees), duration);
  }
  Tween rotateLocalEuler(Node& node, const Vec3& degrees, float duration) {
    return rotateLocal(node, quatFromEuler(degrees), duration);
  }
  // Adds `degrees` about `axis` (in the node's own frame) to the local rotation over the duration:
  // with loops(-1) and Ease::Linear, an endless spin. Any angle works, 360 and beyond included.
  Tween spinLocal(Node& node, const Vec3& axis, float degrees, float duration);

  // --- control -------------------------------------------------------------------------------
  // Ends every tween of the node, without callbacks.
  void kill(const Node& node);
  void kill(TweenId id);
  bool isTweening(const Node& node) const;
  bool isActive(TweenId id) const;
  // Tweens still running (killed and finished ones do not count).
  size_t activeCount() const { return live_; }

  // Advances every tween by dt; called by the world once per frame.
  void update(float dt);

 private:
  friend class Tween;
  enum class Property : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Rotation,
    LocalRotation,
    Spin
  };

  struct Entry {
    TweenId id = 0;
    bool alive = true;
    Property property = Property::LocalPosition;
    Axis axis = Axis::X;
    Ease curve = Ease::OutQuad;
    int runsLeft = 1;  // -1: forever
    float duration = 0.0f;
    double elapsed = 0.0;  // in the current run
    Handle<Node> node;
    Vec3 fromV{0.0f}, toV{0.0f};              // positions; one coordinate uses x
    Quat fromQ{1, 0, 0, 0}, toQ{1, 0, 0, 0};  // rotations; a spin's start of this run
    Vec3 spinAxis{0, 0, 1};
    float spinDegrees = 0.0f;
    TweenCallback onComplete;
  };

  Tween add(Node& node, Property property, float duration, Entry&& entry);
  Entry* find(TweenId id);
  const Entry* find(TweenId id) const;
  void end(Entry& entry);
  // A spin's rotation `share` of the way through its run (unnormalised), as apply() sets it.
  Quat spinRotation(const Entry& entry, float share);
  void apply(const Entry& entry, Node& node, float share);
  void applyTarget(const Entry& entry, Node& node);
  void startNextRuns(Entry& entry);
  // A spin's turn for `degrees` about `axis`, worked out once for every spin that asks for the
  // same two in a row (a course's gifts all spin in step).
  const Quat& spinTurn(float degrees, const Vec3& axis);

  World& world_;
  std::vector<Entry> entries_;  // in id order; ended entries are dropped at the end of update()
  TweenId nextId_ = 1;
  size_t live_ = 0;
  bool hasEnded_ = false;
  // The last spinTurn(), by the bits of what it was asked: the same bits give the same turn.
  uint32_t turnKey_[4] = {};
  bool hasTurn_ = false;
  Quat turn_{1, 0, 0, 0};
};

}  // namespace sbs
