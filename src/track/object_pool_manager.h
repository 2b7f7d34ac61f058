// The scene's object pool: inactive nodes kept for reuse under a pool name. A pool name is also
// the resource "Prefabs/" + name, from which the pool makes a new node (named exactly the pool
// name) when it has none to hand out. One per level scene: at creation it becomes its world's pool,
// which the behaviours that take from it or give back reach through their world (of()).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/node.h"

namespace sbs {

class World;

class ObjectPoolManager : public Behaviour {
  SBS_COMPONENT(ObjectPoolManager)

 public:
  // The pool of `world`'s scene: the latest created, empty before one is and once it is gone with
  // its scene. Null without a world.
  static ObjectPoolManager* of(World* world);

  // An active node at the scene root: a kept one, or a new one from the resource.
  Node* GetObject(std::string_view objName);
  // The same, placed at `position` with `rotation` in world space.
  Node* GetObject(std::string_view objName, const Vec3& position, const Quat& rotation);
  // Keeps `obj` under `objName`: deactivated and attached under the pool's node, world position
  // kept.
  void AddObjectToPool(std::string_view objName, Node* obj);
  // Room for `count` nodes kept under `objName`, so giving them back does not grow the pool.
  void Reserve(std::string_view objName, size_t count);
  // Destroys every node the pool still holds (when the pool goes with its scene).
  void DestroyAll();

  void onCreate() override;
  // Makes at load what the level's pick-ups will take (see effect_warmup.h).
  void onStart() override;
  void onDestroy() override;

  // Nodes kept for reuse, over all names (read by the soak benchmark: it must not grow with play).
  size_t pooledCount() const {
    size_t n = 0;
    for (const auto& entry : poolDic) n += entry.second.size();
    return n;
  }

 private:
  std::vector<NodeRef>& listOf(std::string_view objName);

  // std::less<> finds by string_view, without a string made per request.
  std::map<std::string, std::vector<NodeRef>, std::less<>> poolDic;
};

}  // namespace sbs
