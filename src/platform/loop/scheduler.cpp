#include "platform/loop/scheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"

namespace sbs {

namespace {
// Game time is a sum of float frame times: a 0.5 s wait at 0.02 s frames must end on the 25th
// frame even when the sum came to 0.49999999.
constexpr double kTimeEpsilon = 1e-6;

std::string describe(const Behaviour& b) {
  return b.type().name + " on '" + (b.node() ? b.node()->path() : std::string("?")) + "'";
}

double delayOf(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0; }
}  // namespace

Scheduler::Scheduler(World& world) : world_(world) {
  calls_.reserve(64);
  routines_.reserve(64);
}

Scheduler::~Scheduler() {
  for (Running& r : routines_)
    if (r.frame && !r.resuming) r.frame.destroy();
}

// --- delayed calls ---------------------------------------------------------------------------

void Scheduler::invoke(Behaviour& b, const std::string& method, float seconds) {
  const MethodInfo* m = b.type().method(method);
  if (!m) {
    world_.services().log.error("invoke: " + b.type().name + " has no method '" + method + "' (" +
                                describe(b) + "); nothing was scheduled");
    return;
  }
  calls_.push_back({&b, m, world_.time() + delayOf(seconds)});
}

void Scheduler::cancelInvokes(Behaviour& b) {
  const Handle<Behaviour> h(&b);
  for (Call& c : calls_)
    if (c.method && c.behaviour == h) {
      c.method = nullptr;
      callsHaveHoles_ = true;
    }
}

void Scheduler::cancelInvoke(Behaviour& b, const std::string& method) {
  const Handle<Behaviour> h(&b);
  for (Call& c : calls_)
    if (c.method && c.behaviour == h && c.method->name == method) {
      c.method = nullptr;
      callsHaveHoles_ = true;
    }
}

bool Scheduler::isInvoking(Behaviour& b, const std::string& method) const {
  const Handle<Behaviour> h(&b);
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.method && c.behaviour == h && c.method->name == method; });
}

bool Scheduler::isInvoking(Behaviour& b) const {
  const Handle<Behaviour> h(&b);
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.method && c.behaviour == h; });
}

size_t Scheduler::pendingInvokeCount() const {
  return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(),
                                           [](const Call& c) { return c.method && c.behaviour.get(); }));
}

// --- waiting routines ------------------------------------------------------------------------

RoutineId Scheduler::start(Behaviour& b, Routine routine) {
  if (!routine.valid()) {
    world_.services().log.error("start routine: the routine for " + describe(b) + " is empty");
    return 0;
  }
  Node* n = b.node();
  if (!n || !n->activeInHierarchy()) {
    // The routine's frame is freed as `routine` goes out of scope.
    world_.services().log.error("start routine: " + describe(b) + " is not active in the hierarchy");
    return 0;
  }
  Running r;
  r.id = nextRoutineId_++;
  r.behaviour = &b;
  r.node = n;
  r.frame = routine.release();
  routines_.push_back(r);
  const size_t index = routines_.size() - 1;
  resume(index);
  return routines_[index].frame ? r.id : 0;
}

void Scheduler::resume(size_t index) {
  Routine::CoHandle h = routines_[index].frame;  // not const: the old libc++ resume() is non-const
  routines_[index].resuming = true;
  h.promise().wait = 0.0f;
  // No compaction while a body runs: it may start, stop or deactivate, and indices must hold.
  ++depth_;
  h.resume();
  --depth_;
  Running& r = routines_[index];  // the body may have grown the vector
  r.resuming = false;
  if (std::exception_ptr error = h.promise().error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    const Behaviour* b = r.behaviour.get();
    world_.services().log.error("routine of " + (b ? describe(*b) : std::string("a destroyed behaviour")) +
                                " stopped: " + what);
    finish(r);
    return;
  }
  if (r.stopRequested || h.done()) {
    finish(r);
    return;
  }
  r.suspendedAt = world_.time();
  r.resumeAt = r.suspendedAt + delayOf(h.promise().wait);
}

void Scheduler::finish(Running& r) {
  if (r.frame) r.frame.destroy();
  r.frame = {};
  r.stopRequested = false;
  routinesHaveHoles_ = true;
}

void Scheduler::requestStop(Running& r) {
  if (!r.frame) return;
  if (r.resuming)
    r.stopRequested = true;  // destroyed once its body returns to the scheduler
  else
    finish(r);
}

void Scheduler::stop(RoutineId id) {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                             [](const Running& r, RoutineId wanted) { return r.id < wanted; });
  if (it != routines_.end() && it->id == id) requestStop(*it);
}

void Scheduler::stopRoutines(Behaviour& b) {
  const Handle<Behaviour> h(&b);
  for (Running& r : routines_)
    if (r.behaviour == h) requestStop(r);
}

void Scheduler::stopRoutinesOf(Node& n) {
  if (routines_.empty()) return;
  const Handle<Node> h(&n);
  for (Running& r : routines_)
    if (r.node == h) requestStop(r);
}

bool Scheduler::isRunning(RoutineId id) const {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                             [](const Running& r, RoutineId wanted) { return r.id < wanted; });
  return it != routines_.end() && it->id == id && it->frame && !it->stopRequested;
}

size_t Scheduler::routineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                           [](const Running& r) { return r.frame && !r.stopRequested; }));
}

// --- frame -----------------------------------------------------------------------------------

void Scheduler::update(float /*dt*/) {
  ++depth_;
  const double now = world_.time();
  // Index loops over the entries present now: a call or a routine may add entries (reallocating
  // the vector), and those wait for the next frame.
  const size_t callCount = calls_.size();
  for (size_t i = 0; i < callCount; ++i) {
    Call& c = calls_[i];
    if (!c.method) continue;
    Behaviour* b = c.behaviour.get();
    if (!b) {  // died with its behaviour
      c.method = nullptr;
      callsHaveHoles_ = true;
      continue;
    }
    if (now + kTimeEpsilon < c.due) continue;
    const MethodInfo* m = c.method;
    c.method = nullptr;
    callsHaveHoles_ = true;
    m->call(*b);  // `c` may dangle from here on
  }

  const size_t routineCount = routines_.size();
  for (size_t i = 0; i < routineCount; ++i) {
    Running& r = routines_[i];
    if (!r.frame || r.resuming) continue;
    if (!r.behaviour.get()) {  // the behaviour was destroyed on its own
      finish(r);
      continue;
    }
    // Game time must have moved on since it suspended: a zero wait made in a frame's hooks
    // resumes in the next frame, not later in the same one.
    if (now <= r.suspendedAt || now + kTimeEpsilon < r.resumeAt) continue;
    resume(i);
  }
  --depth_;
  compact();
}

void Scheduler::compact() {
  if (depth_ != 0) return;
  if (callsHaveHoles_) {
    std::erase_if(calls_, [](const Call& c) { return !c.method; });
    callsHaveHoles_ = false;
  }
  if (routinesHaveHoles_) {
    std::erase_if(routines_, [](const Running& r) { return !r.frame; });
    routinesHaveHoles_ = false;
  }
}

}  // namespace sbs
