#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/assert.h"
#include "platform/loop/world.h"
#include "platform/scene/node.h"

namespace sbs {

namespace {

// Colliders longer than this along z stay out of the sorted sweep list (a floor running the whole
// track would otherwise widen every query); a query looks this far back from its own near end.
constexpr float kSweepBound = 4.0f;

bool inMask(int layer, int mask) {
  return layer >= 0 && layer < kLayerCount && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
}

// The stretch of z a ray's segment covers; an infinite ray runs to the end of the track.
// Inline: every ray cast asks it, and as a call it made level 5's probe step 8 % slower.
[[gnu::always_inline]] inline void rayZRange(const Vec3& origin, const Vec3& dir, float maxDistance,
                                             float& lowZ, float& highZ) {
  const float endZ = origin.z + dir.z * maxDistance;
  lowZ = std::isfinite(endZ) ? std::min(origin.z, endZ) : (dir.z < 0.0f ? -INFINITY : origin.z);
  highZ = std::isfinite(endZ) ? std::max(origin.z, endZ) : (dir.z > 0.0f ? INFINITY : origin.z);
}

// What a ray cast takes (see the top of physics.h).
void checkRay(const Vec3& origin, const Vec3& direction, float maxDistance) {
  SBS_ASSERT(isFinite(origin));
  SBS_ASSERT(isFinite(direction) && glm::length(direction) > 0.0f);
  SBS_ASSERT(maxDistance >= 0.0f);  // NaN fails too; infinity runs to the end of the track
}

}  // namespace

Physics::Physics(World& world) : world_(world) {
  // Room for a level's worth of volumes and contacts, so that steady play never grows them.
  colliders_.reserve(2048);
  sweep_.reserve(2048);
  long_.reserve(64);
  bodies_.reserve(64);
  moved_.reserve(2048);
  bodyComponents_.reserve(16);
  found_.reserve(64);
  contacts_.reserve(64);
  ends_.reserve(64);
  begins_.reserve(64);
  endScratch_.reserve(64);
  deliveries_.reserve(16);
}

Physics::~Physics() {
  for (Collider* c : colliders_) {
    c->physics_ = nullptr;
    c->queued_ = false;
    c->node()->unwatchTransform();
  }
  for (Body* b : bodyComponents_) b->physics_ = nullptr;
}

// --- registration ------------------------------------------------------------------------------

void Physics::addCollider(Collider& c) {
  if (c.physics_) return;
  c.physics_ = this;
  c.serial_ = ++nextSerial_;
  c.bodySerial_ = 0;
  c.bodyEpoch_ = 0;  // resolve the owner afresh
  c.list_ = kNoList;
  c.queued_ = false;
  colliders_.push_back(&c);
  c.node()->watchTransform();
  listsDirty_ = true;  // sorted in at the next use, so a scene load sorts once
}

void Physics::unlist(Collider& c) {
  std::erase(colliders_, &c);
  c.node()->unwatchTransform();
  if (c.queued_) std::erase(moved_, &c);
  c.queued_ = false;
  switch (c.list_) {
    case kSweepList:
      sweep_.erase(sweep_.begin() + c.slot_);
      for (size_t i = c.slot_; i < sweep_.size(); ++i) sweep_[i].collider->slot_ = static_cast<uint32_t>(i);
      break;
    case kLongList: std::erase(long_, &c); break;
    case kBodyList: std::erase(bodies_, &c); break;
    default: break;
  }
  c.list_ = kNoList;
  c.physics_ = nullptr;
}

void Physics::removeCollider(Collider& c) {
  if (c.physics_ != this) return;
  unlist(c);
  endContactsOf(c.serial_);
}

void Physics::forgetCollider(Collider& c) {
  if (c.physics_ != this) return;
  unlist(c);
  std::erase_if(contacts_,
                [&c](const Contact& k) { return k.serialA == c.serial_ || k.serialB == c.serial_; });
}

void Physics::addBody(Body& b) {
  if (b.physics_) return;
  b.physics_ = this;
  b.serial_ = ++nextBodySerial_;
  bodyComponents_.push_back(&b);
  ++bodyEpoch_;
  listsDirty_ = true;  // any volume may belong to it now
}

void Physics::removeBody(Body& b) {
  if (b.physics_ != this) return;
  std::erase(bodyComponents_, &b);
  b.physics_ = nullptr;
  b.serial_ = 0;
  ++bodyEpoch_;
  listsDirty_ = true;
}

// --- shapes and lists --------------------------------------------------------------------------

bool Physics::resolveBody(Collider& c) {
  if (c.bodyEpoch_ == bodyEpoch_ && c.bodyVersion_ == c.shapeVersion_) return false;
  c.bodyEpoch_ = bodyEpoch_;
  c.bodyVersion_ = c.shapeVersion_;  // reparenting moves the node, so the version covers it
  const Body* b = c.body();
  const uint32_t serial = b ? b->serial_ : 0;
  if (serial == c.bodySerial_) return false;
  c.bodySerial_ = serial;
  return true;
}

void Physics::rebuildLists() {
  sweep_.clear();
  long_.clear();
  bodies_.clear();
  for (Collider* c : colliders_) {
    c->refreshShape();
    resolveBody(*c);
    const Aabb& box = c->shape_->bounds;
    if (c->bodySerial_ != 0) {
      c->list_ = kBodyList;
      bodies_.push_back(c);
    } else if (box.max.z - box.min.z > kSweepBound) {
      c->list_ = kLongList;
      long_.push_back(c);
    } else {
      c->list_ = kSweepList;
      sweep_.push_back({box, c->serial_, c});
    }
  }
  std::sort(sweep_.begin(), sweep_.end(), sweepOrder);
  for (size_t i = 0; i < sweep_.size(); ++i) sweep_[i].collider->slot_ = static_cast<uint32_t>(i);
  for (Collider* c : moved_) c->queued_ = false;
  moved_.clear();
  std::sort(bodies_.begin(), bodies_.end(), [](const Collider* x, const Collider* y) {
    return x->bodySerial_ != y->bodySerial_ ? x->bodySerial_ < y->bodySerial_ : x->serial_ < y->serial_;
  });
  listsDirty_ = false;
}

void Physics::colliderMoved(Collider& c) {
  if (c.list_ != kSweepList) {
    // Bodies and long volumes are few: all are looked at again once any of them has moved.
    othersMoved_ = true;
    return;
  }
  if (c.queued_) return;
  c.queued_ = true;
  moved_.push_back(&c);
}

void Physics::resweep(Collider& c) {
  c.refreshShape();
  if (resolveBody(c)) listsDirty_ = true;
  const Aabb& box = c.shape_->bounds;
  if (box.max.z - box.min.z > kSweepBound) listsDirty_ = true;
  if (listsDirty_) return;
  // Compared with the entry, not with what refreshShape says: worldShape() may have rebuilt the
  // shape already.
  size_t i = c.slot_;
  if (sweep_[i].bounds.min == box.min && sweep_[i].bounds.max == box.max) return;
  const SweepItem item{box, c.serial_, &c};
  // A step's movement is small: the entry slides a few places at most.
  for (; i > 0 && sweepOrder(item, sweep_[i - 1]); --i) {
    sweep_[i] = sweep_[i - 1];
    sweep_[i].collider->slot_ = static_cast<uint32_t>(i);
  }
  for (; i + 1 < sweep_.size() && sweepOrder(sweep_[i + 1], item); ++i) {
    sweep_[i] = sweep_[i + 1];
    sweep_[i].collider->slot_ = static_cast<uint32_t>(i);
  }
  sweep_[i] = item;
  c.slot_ = static_cast<uint32_t>(i);
}

void Physics::syncShapes() {
  // The probes of many flights cast in one step; after the first, nothing has moved in between.
  if (!listsDirty_ && !othersMoved_ && moved_.empty()) return;
  if (!listsDirty_) {
    // Moves are reported by the nodes, edits of the shape fields by the colliders: what is queued
    // is all that changed.
    for (size_t i = 0; i < moved_.size() && !listsDirty_; ++i) {
      moved_[i]->queued_ = false;
      resweep(*moved_[i]);
    }
    if (!listsDirty_) moved_.clear();
    for (Collider* c : long_) {
      if (c->refreshShape() && c->shape_->bounds.max.z - c->shape_->bounds.min.z <= kSweepBound)
        listsDirty_ = true;
      if (resolveBody(*c)) listsDirty_ = true;
    }
    for (Collider* c : bodies_) {
      c->refreshShape();
      if (resolveBody(*c)) listsDirty_ = true;
    }
  }
  if (listsDirty_) rebuildLists();
  othersMoved_ = false;  // every body and long volume was refreshed above
}

// --- contact pass ------------------------------------------------------------------------------

void Physics::step() {
  SBS_ASSERT(!stepping_);
  if (stepping_) return;  // a callback that runs the loop again must not nest passes
  stepping_ = true;
  syncShapes();
  findOverlaps();
  diffContacts();
  // Callbacks below may switch colliders off or on, which ends contacts at once or registers new
  // colliders; every delivery looks its contact up again by id.
  for (size_t i = 0; i < ends_.size(); ++i) endContact(ends_[i]);
  for (size_t i = 0; i < begins_.size(); ++i) beginContact(begins_[i]);
  ends_.clear();
  begins_.clear();
  stepping_ = false;
}

void Physics::findOverlaps() {
  found_.clear();
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Collider& a = *bodies_[i];
    const WorldShape& sa = *a.shape_;
    const size_t first = found_.size();
    auto test = [&](Collider& b) {
      if (sa.bounds.overlaps(b.shape_->bounds) && shapesOverlap(sa, *b.shape_)) found_.push_back({&a, &b});
    };
    auto testSwept = [&](const SweepItem& item) {
      if (sa.bounds.overlaps(item.bounds) && shapesOverlap(sa, *item.collider->shape_))
        found_.push_back({&a, item.collider});
    };
    // Two bodies meet once: the pair is found from the earlier body's side only.
    for (size_t j = i + 1; j < bodies_.size(); ++j)
      if (bodies_[j]->bodySerial_ != a.bodySerial_) test(*bodies_[j]);
    auto it = std::lower_bound(sweep_.begin(), sweep_.end(), sa.bounds.min.z - kSweepBound,
                               [](const SweepItem& s, float z) { return s.bounds.min.z < z; });
    for (; it != sweep_.end() && it->bounds.min.z <= sa.bounds.max.z; ++it) testSwept(*it);
    for (Collider* b : long_) test(*b);
    std::sort(found_.begin() + static_cast<std::ptrdiff_t>(first), found_.end(),
              [](const Pair& x, const Pair& y) { return x.b->serial_ < y.b->serial_; });
  }
}

void Physics::diffContacts() {
  for (Contact& k : contacts_) k.seen = false;
  const size_t previous = contacts_.size();
  for (const Pair& p : found_) {
    const uint32_t sa = p.a->serial_;
    const uint32_t sb = p.b->serial_;
    auto it = std::find_if(contacts_.begin(), contacts_.begin() + static_cast<std::ptrdiff_t>(previous),
                           [&](const Contact& k) { return k.serialA == sa && k.serialB == sb; });
    if (it != contacts_.begin() + static_cast<std::ptrdiff_t>(previous)) {
      it->seen = true;
      it->bodySerial = p.a->bodySerial_;  // a body switched off and on again has a new serial
      continue;
    }
    const uint64_t id = ++nextContactId_;
    contacts_.push_back({id, p.a->node(), p.b->node(), p.a->bodySerial_, sa, sb, ContactState::PendingBegin,
                         false, false, true});
    begins_.push_back(id);
  }
  for (size_t i = 0; i < previous; ++i) {
    Contact& k = contacts_[i];
    if (k.seen || k.state == ContactState::PendingEnd) continue;
    k.state = ContactState::PendingEnd;
    ends_.push_back(k.id);
  }
  std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
    if (x.bodySerial != y.bodySerial) return x.bodySerial < y.bodySerial;
    if (x.serialA != y.serialA) return x.serialA < y.serialA;
    return x.serialB < y.serialB;
  });
}

Physics::Contact* Physics::findContact(uint64_t id) {
  for (Contact& k : contacts_)
    if (k.id == id) return &k;
  return nullptr;
}

void Physics::beginContact(uint64_t id) {
  Contact* k = findContact(id);
  if (!k || k->state != ContactState::PendingBegin) return;  // ended before its turn
  k->state = ContactState::Active;
  for (int side = 0; side < 2; ++side) {
    k = findContact(id);
    if (!k) return;  // a callback of the first side ended it
    (side == 0 ? k->heardA : k->heardB) = true;
    tellSide(*k, side, true);
  }
}

void Physics::endContact(uint64_t id) {
  auto it = std::find_if(contacts_.begin(), contacts_.end(), [id](const Contact& k) { return k.id == id; });
  if (it == contacts_.end()) return;
  const Contact ended = *it;
  contacts_.erase(it);  // gone before any call, so nothing below can end it twice
  deliverEnd(ended);
}

void Physics::endContactsOf(uint32_t serial) {
  const size_t base = endScratch_.size();
  for (const Contact& k : contacts_)
    if (k.serialA == serial || k.serialB == serial) endScratch_.push_back(k.id);
  const size_t end = endScratch_.size();
  for (size_t i = base; i < end; ++i) endContact(endScratch_[i]);
  endScratch_.resize(base);
}

void Physics::deliverEnd(const Contact& contact) {
  if (contact.heardA) tellSide(contact, 0, false);
  if (contact.heardB) tellSide(contact, 1, false);
}

void Physics::tellSide(const Contact& contact, int side, bool begin) {
  // Copies: `contact` may live in contacts_, which callbacks reshape.
  const uint64_t id = contact.id;
  const Handle<Node> selfHandle = side == 0 ? contact.nodeA : contact.nodeB;
  const Handle<Node> otherHandle = side == 0 ? contact.nodeB : contact.nodeA;
  Node* self = selfHandle.get();
  if (!self) return;

  size_t limit = self->components().size();  // components added meanwhile wait for the next contact
  if (!begin) {
    // Ending while this side is still hearing the begin: only those that heard it hear the end.
    for (Delivery& d : deliveries_)
      if (d.contact == id && d.side == side) {
        limit = std::min(limit, d.heard);
        d.cancelled = true;
      }
  }
  // Index, not pointer: nested deliveries may grow the stack.
  const size_t mine = deliveries_.size();
  if (begin) deliveries_.push_back({id, side, 0, false});
  auto cancelled = [&] { return begin && deliveries_[mine].cancelled; };
  for (size_t i = 0; i < limit && !cancelled(); ++i) {
    self = selfHandle.get();
    Node* other = otherHandle.get();
    if (!self || !other || i >= self->components().size()) break;
    Component* c = self->components()[i].get();
    if (!c->isBehaviour() || !c->isActiveAndEnabled()) continue;
    world_.ensureStarted(*c);
    if (cancelled() || !c->isActiveAndEnabled()) continue;  // its start hook changed things
    auto* b = static_cast<Behaviour*>(c);
    if (begin) {
      deliveries_[mine].heard = i + 1;
      b->onContactBegin(*other);
    } else {
      b->onContactEnd(*other);
    }
  }
  if (begin) deliveries_.resize(mine);
}

bool Physics::inContact(const Collider& a, const Collider& b) const {
  if (!a.physics_ || !b.physics_) return false;
  for (const Contact& k : contacts_)
    if ((k.serialA == a.serial_ && k.serialB == b.serial_) ||
        (k.serialA == b.serial_ && k.serialB == a.serial_))
      return k.state != ContactState::PendingBegin;
  return false;
}

// --- ray casts ---------------------------------------------------------------------------------

template <class Fn>
void Physics::forEachRayHit(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, Fn&& fn) {
  syncShapes();
  Vec3 inverse;
  for (int i = 0; i < 3; ++i)
    inverse[i] = dir[i] != 0.0f ? 1.0f / dir[i] : std::numeric_limits<float>::infinity();
  auto exact = [&](Collider& c) {
    float distance = 0.0f;
    Vec3 normal;
    if (raycastShape(*c.shape_, origin, dir, maxDistance, distance, normal)) fn(c, distance, normal);
  };
  auto visit = [&](Collider& c) {
    if (!inMask(c.node()->layer(), layerMask)) return;
    if (!rayHitsAabb(c.shape_->bounds, origin, inverse, maxDistance)) return;
    exact(c);
  };
  // The swept entries carry their bounds: the prune reads nothing else.
  auto visitSwept = [&](const SweepItem& item) {
    if (!rayHitsAabb(item.bounds, origin, inverse, maxDistance)) return;
    if (!inMask(item.collider->node()->layer(), layerMask)) return;
    exact(*item.collider);
  };
  // The sweep list bounds the ray's z range; long volumes and bodies are few.
  float lowZ = 0.0f;
  float highZ = 0.0f;
  rayZRange(origin, dir, maxDistance, lowZ, highZ);
  auto it = std::lower_bound(sweep_.begin(), sweep_.end(), lowZ - kSweepBound,
                             [](const SweepItem& s, float z) { return s.bounds.min.z < z; });
  for (; it != sweep_.end() && it->bounds.min.z <= highZ; ++it)
    if (it->bounds.max.z >= lowZ) visitSwept(*it);
  for (Collider* c : long_) visit(*c);
  for (Collider* c : bodies_) visit(*c);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                      int layerMask) {
  hit = RaycastHit{};
  checkRay(origin, direction, maxDistance);
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return false;  // also refuses NaN
  const Vec3 dir = direction / length;
  uint32_t bestSerial = 0;
  forEachRayHit(origin, dir, maxDistance, layerMask, [&](Collider& c, float distance, const Vec3& normal) {
    if (hit.collider && (distance > hit.distance || (distance == hit.distance && c.serial_ > bestSerial)))
      return;
    hit = {c.node(), &c, origin + dir * distance, normal, distance};
    bestSerial = c.serial_;
  });
  return hit.collider != nullptr;
}

int Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                        std::vector<RaycastHit>& out, int layerMask) {
  out.clear();
  checkRay(origin, direction, maxDistance);
  const float length = glm::length(direction);
  if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return 0;
  const Vec3 dir = direction / length;
  forEachRayHit(origin, dir, maxDistance, layerMask, [&](Collider& c, float distance, const Vec3& normal) {
    out.push_back({c.node(), &c, origin + dir * distance, normal, distance});
  });
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) {
    return x.distance != y.distance ? x.distance < y.distance : x.collider->serial_ < y.collider->serial_;
  });
  return static_cast<int>(out.size());
}

}  // namespace sbs
