#include "track/object_pool_manager.h"

#include <utility>

#include "platform/assets/resources.h"
#include "platform/loop/world.h"
#include "platform/services/services.h"
#include "track/effect_warmup.h"

namespace sbs {

const TypeInfo& ObjectPoolManager::staticType() {
  static const TypeInfo type = TypeBuilder<ObjectPoolManager>("ObjectPoolManager")
                                   .computed("poolDic", FieldKind::AnyJson,
                                             [](const ObjectPoolManager& pool) {
                                               // Name -> node count (stale entries included), enough to see
                                               // leaks in a dump.
                                               Json out = Json::object();
                                               for (const auto& [name, list] : pool.poolDic)
                                                 out[name] = list.size();
                                               return out;
                                             })
                                   .method("DestroyAll", &ObjectPoolManager::DestroyAll)
                                   .build();
  return type;
}

namespace {

// The world's pool, kept with the world: each world (and each copy of a process) has its own.
struct WorldPool {
  Handle<ObjectPoolManager> pool;
};

}  // namespace

ObjectPoolManager* ObjectPoolManager::of(World* world) {
  return world ? world->services().kept<WorldPool>().pool.get() : nullptr;
}

void ObjectPoolManager::onCreate() {
  if (World* w = world()) w->services().kept<WorldPool>().pool = Handle<ObjectPoolManager>(this);
}

void ObjectPoolManager::onStart() { warmEffects(*this); }

void ObjectPoolManager::onDestroy() { DestroyAll(); }

std::vector<NodeRef>& ObjectPoolManager::listOf(std::string_view objName) {
  auto it = poolDic.find(objName);
  if (it == poolDic.end()) it = poolDic.emplace(std::string(objName), std::vector<NodeRef>()).first;
  return it->second;
}

void ObjectPoolManager::Reserve(std::string_view objName, size_t count) { listOf(objName).reserve(count); }

Node* ObjectPoolManager::GetObject(std::string_view objName) {
  Node* node = nullptr;
  auto it = poolDic.find(objName);
  if (it != poolDic.end() && !it->second.empty()) {
    // The earliest returned node goes out first. A stale front entry is dropped and replaced by a
    // new node; the entries behind it wait for the next request.
    node = it->second.front().get();
    it->second.erase(it->second.begin());
  }
  World* w = world();
  if (!node) {
    std::unique_ptr<Node> made;
    const std::string name(objName);
    if (w) made = w->resources().instantiate("Prefabs/" + name);
    if (!made) {
      // A missing resource must not take the caller down: it gets an empty node of that name, and
      // the gap is in the log for whoever assembles the assets.
      if (w) w->services().log.error("ObjectPoolManager: no resource Prefabs/" + name);
      made = std::make_unique<Node>(name);
    }
    made->name = objName;
    made->setActive(true);
    Scene* scene = this->node() ? this->node()->scene() : nullptr;
    if (scene) return scene->addRoot(std::move(made));
    // Without a scene there is no root to stand at; the pool's own node keeps it alive.
    return this->node()->addChild(std::move(made));
  }
  node->setActive(true);
  // To the scene's root; a pool outside any scene keeps it under its own node, as it does a new one.
  if (node->scene()) node->setParent(nullptr);
  return node;
}

Node* ObjectPoolManager::GetObject(std::string_view objName, const Vec3& position, const Quat& rotation) {
  Node* node = GetObject(objName);
  node->setPosition(position);
  node->setRotation(rotation);
  return node;
}

void ObjectPoolManager::AddObjectToPool(std::string_view objName, Node* obj) {
  if (!obj) return;
  Node* self = node();
  if (self->isDescendantOf(obj)) {
    // Parking the pool's own node (or an ancestor of it) under itself cannot be done; listing it
    // anyway would later hand out a node that holds the pool.
    if (World* w = world())
      w->services().log.error("ObjectPoolManager: cannot keep \"" + obj->path() + "\", it holds the pool");
    return;
  }
  std::vector<NodeRef>& list = listOf(objName);
  // A node given back twice (two timers, two characters touching one diamond in a step) is listed
  // once, so two callers are never handed the same node.
  const NodeRef ref(obj);
  bool listed = false;
  for (const NodeRef& entry : list) listed = listed || entry == ref;
  if (!listed) list.push_back(ref);
  obj->setActive(false);
  obj->setParent(self);
}

void ObjectPoolManager::DestroyAll() {
  World* w = world();
  for (auto& [name, list] : poolDic)
    for (NodeRef& ref : list)
      if (Node* n = ref.get(); n && w) w->destroy(n);
  poolDic.clear();
  if (w) w->services().screen.collectMemory();
}

}  // namespace sbs
