// Delayed calls and waiting routines. The world runs update() once per frame, after tweens.
//
// Delayed calls: invoke(behaviour, "Method", s) runs the behaviour's named operation (from its
// type's method table) once, when s seconds of game time have passed. It dies with the behaviour,
// and keeps waiting while the node is inactive. An unknown name is logged and nothing is queued.
//
// Waiting routines: start(behaviour, routine) runs a coroutine (see routine.h) at once up to its
// first co_await, then resumes it here each time its wait is over. It stops, its frame destroyed
// without resuming, when the behaviour's node stops being active in the hierarchy, when the node
// or the behaviour is destroyed, or on stop(). Reactivating the node does not bring it back.
//
// Each update runs the due delayed calls in the order they were made, then resumes the due
// routines in the order they were started. Calls and routines made during an update wait for the
// next one. Both live in reused vectors: a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/loop/routine.h"
// type_info.h first: it declares FieldKind::Ref before the NodeRef alias comes in.
#include "platform/scene/type_info.h"

namespace sbs {

class World;
class Node;
class Behaviour;
struct MethodInfo;

// Names one started routine; never reused. 0 names none.
using RoutineId = uint64_t;

class Scheduler {
 public:
  explicit Scheduler(World& world);
  // Destroys the frames of routines still waiting.
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- delayed calls -------------------------------------------------------------------------
  void invoke(Behaviour& b, const std::string& method, float seconds);
  void cancelInvokes(Behaviour& b);
  void cancelInvoke(Behaviour& b, const std::string& method);
  bool isInvoking(Behaviour& b, const std::string& method) const;
  bool isInvoking(Behaviour& b) const;

  // --- waiting routines ----------------------------------------------------------------------
  // Runs the routine up to its first wait and keeps it if it has not finished. Returns its id, or
  // 0 if it ended at once or could not start (an empty routine, or the behaviour's node inactive:
  // both are logged as errors).
  RoutineId start(Behaviour& b, Routine routine);
  void stop(RoutineId id);
  void stopRoutines(Behaviour& b);
  // Stops every routine of the node's behaviours; the world calls it for each node that stops
  // being active in the hierarchy.
  void stopRoutinesOf(Node& n);
  bool isRunning(RoutineId id) const;

  size_t pendingInvokeCount() const;
  size_t routineCount() const;

  void update(float dt);

 private:
  struct Call {
    Handle<Behaviour> behaviour;
    const MethodInfo* method = nullptr;  // null once run or cancelled
    double due = 0.0;
  };
  struct Running {
    RoutineId id = 0;
    Handle<Behaviour> behaviour;
    Handle<Node> node;
    Routine::CoHandle frame;   // null once ended
    double suspendedAt = 0.0;  // game time when it last suspended
    double resumeAt = 0.0;
    bool resuming = false;  // its body is on the stack: it may only be marked to stop
    bool stopRequested = false;
  };

  void resume(size_t index);
  void finish(Running& r);
  void requestStop(Running& r);
  void compact();

  World& world_;
  std::vector<Call> calls_;
  std::vector<Running> routines_;
  RoutineId nextRoutineId_ = 1;
  bool callsHaveHoles_ = false;
  bool routinesHaveHoles_ = false;
  int depth_ = 0;  // update() and resume() calls on the stack; compaction waits for 0
};

}  // namespace sbs
