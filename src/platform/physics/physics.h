// The physics system: trigger contacts between volumes, ray casts and the layer table. There is
// no dynamics; game code moves nodes and the system reports what overlaps.
//
// Contacts. World calls step() once per fixed step, right after every behaviour's onFixedUpdate.
// For each collider that belongs to a Body it finds the live colliders it overlaps (never those
// of its own body; two bodies meet once, not twice). A new overlap delivers
//   onContactBegin(otherNode)    to each live behaviour on the body collider's node, then
//   onContactBegin(bodyNode)     to each live behaviour on the other collider's node,
// and a lost overlap delivers onContactEnd the same way. Order is stable: lost contacts first,
// then new ones, each by body registration, then collider registration.
//
// A collider switched off, or whose node is deactivated or destroyed, ends its contacts at once:
// onContactEnd is delivered before setEnabled / setActive returns, so the other side still reads
// the node as it was (its tag, for instance). Callbacks may change the tree freely; each contact
// is looked up again before every single call, so none is skipped, repeated or read after free.
//
// Ray casts see every live collider (triggers too) on the layers of the mask; a ray that starts
// inside a volume does not hit that volume. A ray is a finite origin, a finite direction that is
// not zero and a length of 0 or more (infinity: to the end of the track); anything else is the
// caller's slip, checked (SBS_ASSERT, see platform/core/assert.h); a release build answers a ray
// with no direction, or one of a negative or NaN length, with a miss. A contact pass does not run
// from inside another: a callback of a pass that asks for one is checked, and a release build
// ignores the request.
//
// Cost. Volumes are kept sorted along z, a node tells the system when its world transform changes
// and a collider when one of its shape fields does (a box's size, a centre, a radius), so a pass or
// a ray only rebuilds the shapes of volumes that moved or changed (a tween's stair block, the
// lifted couple: seen by the very next query) and looks only at the volumes near its own z.
//
//   RaycastHit hit;
//   if (world.physics().raycast(origin, Vec3(1, 0, 0), 1.25f, hit)) ...
//   std::vector<RaycastHit> hits;   // keep it around: reused, it stops allocating
//   world.physics().raycastAll(eye, dir, dist, hits, 1 << layers.layerIndex("OcclusionTran"));
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/colliders.h"
#include "platform/physics/layers.h"
#include "platform/scene/handle_types.h"

namespace sbs {

class World;
class Node;

struct RaycastHit {
  Node* node = nullptr;
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

class Physics {
 public:
  explicit Physics(World& world);
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // One contact pass (see the top of this file).
  void step();

  // Nearest hit within maxDistance along `direction` (need not be normalised). False, with `hit`
  // cleared, when nothing is hit (or the ray is not one: see the top of this file).
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               int layerMask = kDefaultRaycastLayers);
  // Every hit within maxDistance, nearest first, into `out` (cleared first). Returns the count.
  int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& out,
                 int layerMask = kDefaultRaycastLayers);

  LayerTable& layers() { return layers_; }
  const LayerTable& layers() const { return layers_; }

  // --- state, for tests and tools ------------------------------------------------------------
  size_t colliderCount() const { return colliders_.size(); }
  size_t contactCount() const { return contacts_.size(); }
  // True while the two colliders are in contact (in either role).
  bool inContact(const Collider& a, const Collider& b) const;

 private:
  friend class Collider;
  friend class Body;

  enum List : uint8_t { kNoList, kSweepList, kLongList, kBodyList };
  enum class ContactState : uint8_t { PendingBegin, Active, PendingEnd };

  // A collider that belongs to no body, kept sorted by the near end of its z extent: the track is
  // long and straight, so a body only ever needs the few entries around its own z.
  struct SweepItem {
    // The volume's world bounds, here so that a query prunes without a detour through the
    // collider and its shape.
    Aabb bounds;
    uint32_t serial;
    Collider* collider;
  };
  static bool sweepOrder(const SweepItem& x, const SweepItem& y) {
    return x.bounds.min.z != y.bounds.min.z ? x.bounds.min.z < y.bounds.min.z : x.serial < y.serial;
  }
  struct Pair {
    Collider* a;  // the body collider
    Collider* b;
  };
  struct Contact {
    uint64_t id;
    Handle<Node> nodeA;  // the body collider's node
    Handle<Node> nodeB;
    uint32_t bodySerial;
    uint32_t serialA;
    uint32_t serialB;
    ContactState state;
    bool heardA;  // that side's behaviours were (or are being) told of the begin
    bool heardB;
    bool seen;
  };
  // A begin being delivered to one side, kept while its calls run, so that a contact that ends
  // meanwhile ends only for the behaviours that already heard it began.
  struct Delivery {
    uint64_t contact;
    int side;
    size_t heard;  // behaviours of the side's node with an index below this heard the begin
    bool cancelled;
  };

  // Registration, from the components' enable and disable hooks.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);  // ends its contacts now
  void forgetCollider(Collider& c);  // a collider freed without being disabled: no calls
  void addBody(Body& b);
  void removeBody(Body& b);

  void unlist(Collider& c);
  bool resolveBody(Collider& c);    // true when the owning body changed
  void colliderMoved(Collider& c);  // its node's world transform or one of its shape fields changed
  void resweep(Collider& c);        // rebuilds a swept volume's shape and moves its entry to its place
  void syncShapes();
  void rebuildLists();
  void findOverlaps();
  void diffContacts();
  template <class Fn>
  void forEachRayHit(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, Fn&& fn);

  Contact* findContact(uint64_t id);
  void beginContact(uint64_t id);
  void endContact(uint64_t id);
  void endContactsOf(uint32_t serial);
  void deliverEnd(const Contact& contact);
  void tellSide(const Contact& contact, int side, bool begin);

  World& world_;
  LayerTable layers_;

  std::vector<Collider*> colliders_;  // registration order
  std::vector<Body*> bodyComponents_;
  std::vector<SweepItem> sweep_;
  std::vector<Collider*> long_;    // no body, longer than the sweep bound along z
  std::vector<Collider*> bodies_;  // body colliders by body serial, then serial
  std::vector<Collider*> moved_;   // swept volumes whose node moved since the last sync
  bool listsDirty_ = false;
  bool othersMoved_ = true;  // a body or long volume moved since the last sync

  std::vector<Pair> found_;
  std::vector<Contact> contacts_;  // by body serial, body collider serial, other serial
  std::vector<uint64_t> ends_;
  std::vector<uint64_t> begins_;
  std::vector<uint64_t> endScratch_;  // a stack: nested switch-offs push above their callers
  std::vector<Delivery> deliveries_;  // a stack of begins in progress, innermost last

  uint32_t nextSerial_ = 0;
  uint32_t nextBodySerial_ = 0;
  uint32_t bodyEpoch_ = 1;
  uint64_t nextContactId_ = 0;
  bool stepping_ = false;
};

}  // namespace sbs
