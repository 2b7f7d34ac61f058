#include "track/timer_to_pool.h"

#include "platform/loop/world.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"
#include "track/object_pool_manager.h"

namespace sbs {

const TypeInfo& TimerToPool::staticType() {
  static const TypeInfo type = TypeBuilder<TimerToPool>("TimerToPool")
                                   .field("interval", &TimerToPool::interval)
                                   .atLeast(0)
                                   .state("timer", &TimerToPool::timer)
                                   .build();
  return type;
}

// Every activation starts a fresh count: a reused effect lives its full interval again.
void TimerToPool::onEnable() { timer = 0.0f; }

void TimerToPool::onUpdate() {
  timer += world()->deltaTime();
  if (timer < interval) return;
  if (ObjectPoolManager* pool = ObjectPoolManager::of(world())) {
    // Deactivating the node (the pool does it) ends this timer's frames and those of any other
    // timer left on the node from earlier uses, so the node goes back once.
    pool->AddObjectToPool(node()->name, node());
    return;
  }
  // A scene without a pool: the effect still ends on time instead of staying on screen, and the
  // missing pool is named once.
  if (!reportedNoPool_) {
    reportedNoPool_ = true;
    world()->services().log.error(node()->path() + ": TimerToPool: no ObjectPoolManager in the scene");
  }
  node()->setActive(false);
}

}  // namespace sbs
