// The Behaviour helpers for routines live beside the Routine type, so component.h needs only a
// forward declaration.
#include "platform/loop/routine.h"

#include "platform/loop/scheduler.h"
#include "platform/loop/world.h"

namespace sbs {

namespace {

// Every routine of the game fits a block this size; a larger frame comes from the heap.
constexpr std::size_t kFrameBlock = 512;

struct FreeBlock {
  FreeBlock* next;
};

struct FramePool {
  FreeBlock* head = nullptr;
  size_t free = 0;
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() {
    while (FreeBlock* b = head) {
      head = b->next;
      ::operator delete(b);
    }
    free = 0;
  }
  void give(void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = head;
    head = b;
    ++free;
  }
};

thread_local FramePool t_frames;

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (size > kFrameBlock) return ::operator new(size);
  if (FreeBlock* b = t_frames.head) {
    t_frames.head = b->next;
    --t_frames.free;
    return b;
  }
  return ::operator new(kFrameBlock);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (size > kFrameBlock)
    ::operator delete(frame);
  else
    t_frames.give(frame);
}

void reserveRoutineFrames(size_t count) {
  while (t_frames.free < count) t_frames.give(::operator new(kFrameBlock));
}

uint64_t Behaviour::startRoutine(Routine routine) {
  World* w = world();
  return w ? w->scheduler().start(*this, std::move(routine)) : 0;
}

void Behaviour::stopRoutines() {
  if (World* w = world()) w->scheduler().stopRoutines(*this);
}

}  // namespace sbs
