// Lookup tables: the nodes and components a component finds in its scene, declared once.
//
// Each entry says where a node is (a child path below the owner or below its parent, a tag, the
// owner and its ancestors), which member it fills and the component that member needs. The same
// table is resolved when the component starts and read by the scene check (checkLookups), so a
// level is never told it is whole while the game skips a piece it lacks.
//
//   const LookupTable<Overlay>& Overlay::lookups() {
//     static const auto table = LookupTable<Overlay>("UIM")
//                                   .tag("Player", &Overlay::couple)        // Couple* on the tagged node
//                                   .child("Slider/Fill", &Overlay::fill)   // Image* below the owner
//                                   .child("Hint", &Overlay::hint);         // the node alone
//     return table;
//   }
//   void Overlay::onCreate() { lookups().resolve(*this); }
//
// A piece the scene lacks leaves its member empty; whoever uses it skips it. Resolving allocates
// nothing except for numbered entries (which build their list), so tables may also be resolved
// into a small struct on the stack when a lookup has to be made again later.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/problem.h"
#include "platform/scene/node.h"
#include "platform/scene/object.h"

namespace sbs {

class Scene;

// What the check reads of a table: the entries without the members they fill.
class LookupList {
 public:
  // Where an entry's path starts.
  enum class From {
    Owner,      // the node the table is resolved on
    Parent,     // its parent
    Tag,        // the first active node with the entry's tag
    Ancestors,  // the component on the owner or its nearest ancestor that has one
  };

  // Every entry is in every set unless the table says otherwise (see in()).
  static constexpr unsigned kEverySet = ~0u;

  struct Entry {
    From from = From::Owner;
    std::string tag;        // From::Tag
    std::string path;       // below the start; "" is the start itself
    int count = 0;          // numbered: path + "1" ... path + count, into one list
    std::string component;  // the type the member needs on the node; empty: the node alone
    std::function<bool(const Node&)> hasComponent;
    unsigned sets = kEverySet;
    bool optional = false;  // From::Tag: a scene without the tag is fine (what is below it is not)
  };

  // `ownerTag`: the tag the owner is found by, so the check can name it as "the node tagged ...".
  explicit LookupList(std::string ownerTag = {}) : ownerTag_(std::move(ownerTag)) {}

  const std::vector<Entry>& entries() const { return entries_; }
  const std::string& ownerTag() const { return ownerTag_; }

  // The node an entry starts from for `owner` (the owner itself for From::Ancestors), or null.
  static Node* startOf(const Entry& e, const Node& owner);
  // The node an entry names for `owner` (with `index` 1 ... count for a numbered entry), or null.
  static Node* nodeOf(const Entry& e, const Node& owner, int index = 0);
  // The first component on `node` registered under `typeName`, or null.
  static Component* componentNamed(const Node& node, const std::string& typeName);
  // The numbered entry's k-th path ("Cube" and 3 give "Cube3").
  static std::string numberedPath(const Entry& e, int index);

 protected:
  static Entry entry(From from, std::string tag, std::string path) {
    Entry e;
    e.from = from;
    e.tag = std::move(tag);
    e.path = std::move(path);
    return e;
  }

  std::vector<Entry> entries_;
  std::string ownerTag_;
};

// Appends what a scene lacks for `table` resolved on `owner`, each problem as
//   <who> looks for a child "Slider/Fill" of the node tagged "UIM"
// in table order. A missing node is named once, at the first segment of its path that is missing,
// so one absent branch does not drown the report in the pieces below it; a missing tag is named
// once. Only entries in `sets` are checked.
void checkLookups(const Scene& scene, const Node& owner, const LookupList& table, const std::string& who,
                  Problems& problems, unsigned sets = LookupList::kEverySet);

template <class T>
class LookupTable : public LookupList {
 public:
  using LookupList::LookupList;

  // A node below the owner, or a component on it (a raw pointer or a Handle member).
  template <class M>
  LookupTable& child(std::string path, M T::*member) {
    return add(entry(From::Owner, {}, std::move(path)), member);
  }
  // A node below the owner's parent.
  template <class M>
  LookupTable& parentChild(std::string path, M T::*member) {
    return add(entry(From::Parent, {}, std::move(path)), member);
  }
  // The first active node tagged `tagName`, or a node below it.
  template <class M>
  LookupTable& tag(std::string tagName, M T::*member, std::string path = {}) {
    return add(entry(From::Tag, std::move(tagName), std::move(path)), member);
  }
  // The component registered as `typeName` on the first active node tagged `tagName`, held as a
  // plain component: for a folder that must not know the class of what it finds (a lower layer
  // of a game naming a behaviour above it). The check names the type as the typed entries do.
  LookupTable& tag(std::string tagName, const std::string& typeName, Handle<Component> T::*member) {
    Entry e = entry(From::Tag, std::move(tagName), {});
    e.component = typeName;
    e.hasComponent = [typeName](const Node& n) { return componentNamed(n, typeName) != nullptr; };
    entries_.push_back(std::move(e));
    fills_.push_back({[member, typeName](T& t, const Entry& found, const Node& owner) {
                        const Node* n = nodeOf(found, owner);
                        t.*member = n ? componentNamed(*n, typeName) : nullptr;
                      },
                      [member](const T& t) { return (t.*member).get() != nullptr; }});
    return *this;
  }
  // The component on the owner or its nearest ancestor that has one.
  template <class C>
  LookupTable& ancestors(C* T::*member) {
    return addComponent<C>(
        entry(From::Ancestors, {}, {}), [member](T& t, Node* n) { t.*member = inParent<C>(n); },
        [member](const T& t) { return t.*member != nullptr; });
  }
  template <class C>
  LookupTable& ancestors(Handle<C> T::*member) {
    return addComponent<C>(
        entry(From::Ancestors, {}, {}), [member](T& t, Node* n) { t.*member = inParent<C>(n); },
        [member](const T& t) { return (t.*member).get() != nullptr; });
  }
  // `prefix` + "1" ... `prefix` + `count` below the owner, in that order, one list entry each (an
  // empty entry where one is missing).
  LookupTable& numbered(std::string prefix, int count, std::vector<NodeRef> T::*member) {
    Entry e = entry(From::Owner, {}, std::move(prefix));
    e.count = count;
    entries_.push_back(std::move(e));
    fills_.push_back({[member, count](T& t, const Entry& entry, const Node& owner) {
                        std::vector<NodeRef> found;
                        found.reserve(static_cast<size_t>(count));
                        for (int k = 1; k <= count; ++k) found.emplace_back(nodeOf(entry, owner, k));
                        t.*member = std::move(found);
                      },
                      [member, count](const T& t) {
                        const auto& list = t.*member;
                        if (list.size() != static_cast<size_t>(count)) return false;
                        for (const auto& n : list)
                          if (!n) return false;
                        return true;
                      }});
    return *this;
  }

  // The last entry belongs only to `sets`: resolve(..., s) fills it when s shares a bit with them.
  LookupTable& in(unsigned sets) {
    entries_.back().sets = sets;
    return *this;
  }
  // The last entry's tag may be absent from a scene.
  LookupTable& optional() {
    entries_.back().optional = true;
    return *this;
  }

  // Fills the members of `into` that `owner` leads to, for the entries in `sets`.
  void resolve(const Node& owner, T& into, unsigned sets = kEverySet) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].sets & sets) fills_[i].fill(into, entries_[i], owner);
  }
  // For a component: its own node is the owner.
  void resolve(T& component, unsigned sets = kEverySet) const { resolve(*component.node(), component, sets); }

  // True when entry `i`'s member holds what it looks for (every node, for a numbered entry).
  bool filled(const T& from, size_t i) const { return fills_[i].filled(from); }

 private:
  struct Fill {
    std::function<void(T&, const Entry&, const Node&)> fill;
    std::function<bool(const T&)> filled;
  };

  template <class C>
  static C* inParent(Node* n) {
    return n ? n->getComponentInParent<C>() : nullptr;
  }
  template <class C>
  static C* on(Node* n) {
    return n ? n->getComponent<C>() : nullptr;
  }

  LookupTable& add(Entry e, NodeRef T::*member) {
    entries_.push_back(std::move(e));
    fills_.push_back(
        {[member](T& t, const Entry& entry, const Node& owner) { t.*member = nodeOf(entry, owner); },
         [member](const T& t) { return (t.*member).get() != nullptr; }});
    return *this;
  }
  template <class C>
  LookupTable& add(Entry e, C* T::*member) {
    return addComponent<C>(
        std::move(e), [member](T& t, Node* n) { t.*member = on<C>(n); },
        [member](const T& t) { return t.*member != nullptr; });
  }
  template <class C>
  LookupTable& add(Entry e, Handle<C> T::*member) {
    return addComponent<C>(
        std::move(e), [member](T& t, Node* n) { t.*member = on<C>(n); },
        [member](const T& t) { return (t.*member).get() != nullptr; });
  }
  template <class C, class Set, class Filled>
  LookupTable& addComponent(Entry e, Set set, Filled isFilled) {
    e.component = C::staticType().name;
    e.hasComponent = [](const Node& n) { return n.getComponent<C>() != nullptr; };
    entries_.push_back(std::move(e));
    fills_.push_back(
        {[set](T& t, const Entry& entry, const Node& owner) { set(t, nodeOf(entry, owner)); }, isFilled});
    return *this;
  }

  std::vector<Fill> fills_;
};

}  // namespace sbs
