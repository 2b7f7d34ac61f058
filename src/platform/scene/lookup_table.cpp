/*
 * Finds the nodes that lookup entries name, and reports what a scene lacks for them. Each entry is
 * turned into a start node and then a path below it; the check takes the same start but walks the
 * path segment by segment, so it can say where the path breaks. One checker object serves a whole
 * table, because its lists of missing tags and paths are what keep later entries from repeating an
 * earlier report.
 */
#include "platform/scene/lookup_table.h"

#include <string_view>

#include "platform/scene/scene.h"

namespace sbs {

Node* LookupList::startOf(const Entry& e, const Node& owner) {
  switch (e.from) {
    case From::Owner:
    // For Ancestors the owner is only where the climb begins; the search upward is made by whoever
    // uses the entry.
    case From::Ancestors: return const_cast<Node*>(&owner);
    case From::Parent: return owner.parent();
    case From::Tag: {
      // An owner in a detached tree has no scene to search, so its tag entries lead nowhere.
      const Scene* scene = owner.scene();
      return scene ? scene->findWithTag(e.tag) : nullptr;
    }
  }
  return nullptr;
}

std::string LookupList::numberedPath(const Entry& e, int index) { return e.path + std::to_string(index); }

Component* LookupList::componentNamed(const Node& node, const std::string& typeName) {
  for (const auto& c : node.components())
    if (c->type().name == typeName) return c.get();
  return nullptr;
}

Node* LookupList::nodeOf(const Entry& e, const Node& owner, int index) {
  Node* start = startOf(e, owner);
  if (!start || e.from == From::Ancestors) return start;
  // A numbered entry needs an index from 1 up: with path "Cube", index 3 looks for "Cube3".
  if (e.count > 0) return start->find(numberedPath(e, index));
  return start->find(e.path);
}

namespace {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string withArticle(const std::string& typeName) {
  const char c = typeName.empty() ? 'x' : typeName[0];
  const bool vowel = c == 'A' || c == 'E' || c == 'I' || c == 'O';
  return (vowel ? "an " : "a ") + typeName;
}

// Used once the tag lookup has found no active node, to tell a tag that is absent from one whose
// node is merely switched off.
bool hasInactiveTagged(const Scene& scene, std::string_view tagName) {
  bool found = false;
  scene.forEachNode([&](const Node& n) { found = found || (n.tag == tagName && !n.activeInHierarchy()); });
  return found;
}

class Check {
 public:
  Check(const Scene& scene, const Node& owner, const LookupList& table, const std::string& who,
        Problems& problems)
      : scene_(scene), owner_(owner), table_(table), who_(who), problems_(problems) {}

  void entry(const LookupList::Entry& e) {
    using From = LookupList::From;
    switch (e.from) {
      case From::Ancestors: return ancestors(e);
      case From::Tag: return tagged(e);
      case From::Parent: return parentChild(e);
      case From::Owner:
        // The start is named by its tag only when the owner really carries the table's owner tag;
        // otherwise its full path identifies it.
        below(e, owner_,
              !table_.ownerTag().empty() && owner_.tag == table_.ownerTag() ? taggedName(table_.ownerTag())
                                                                            : inQuotes(owner_.path()));
        return;
    }
  }

 private:
  static std::string taggedName(const std::string& tag) { return "the node tagged " + inQuotes(tag); }

  void report(const std::string& what) { problems_.push_back({"", "", who_ + " looks for " + what}); }

  void ancestors(const LookupList::Entry& e) {
    for (const Node* n = &owner_; n; n = n->parent())
      if (e.hasComponent(*n)) return;
    report(withArticle(e.component) + " on " + inQuotes(owner_.path()) + " or one of its ancestors");
  }

  void tagged(const LookupList::Entry& e) {
    const Node* found = scene_.findWithTag(e.tag);
    if (!found) {
      // Being optional excuses just the missing tag. When the tagged node exists, its path and
      // component are checked as for other entries.
      if (e.optional || named(missingTags_, e.tag)) return;
      missingTags_.push_back(e.tag);
      std::string what = "an active node tagged " + inQuotes(e.tag);
      if (hasInactiveTagged(scene_, e.tag)) what += " (the one in the scene is inactive)";
      report(what);
      return;
    }
    // The entry means the tagged node itself, so there is no path to walk, and the report can add
    // where that node is.
    if (e.path.empty() && e.count == 0) {
      if (e.hasComponent && !e.hasComponent(*found))
        report(withArticle(e.component) + " on the node tagged " + inQuotes(e.tag) + " (" +
               inQuotes(found->path()) + ")");
      return;
    }
    below(e, *found, taggedName(e.tag));
  }

  void parentChild(const LookupList::Entry& e) {
    if (const Node* parent = owner_.parent()) {
      below(e, *parent, inQuotes(parent->path()));
      return;
    }
    report("a parent node of " + inQuotes(owner_.path()) + " (with a child " + inQuotes(e.path) + ")");
  }

  void below(const LookupList::Entry& e, const Node& start, const std::string& startName) {
    if (e.count == 0) {
      path(e, start, startName, e.path);
      return;
    }
    for (int k = 1; k <= e.count; ++k) path(e, start, startName, LookupList::numberedPath(e, k));
  }

  // Walks the path one name at a time to find the first missing segment.
  void path(const LookupList::Entry& e, const Node& start, const std::string& startName,
            const std::string& p) {
    const Node* at = &start;
    size_t from = 0;
    // For "Slider/Fill" the first turn finds "Slider" and moves from to 7, and the second finds
    // "Fill" and breaks. An empty path skips the loop and leaves the start node for the component
    // test.
    while (!p.empty()) {
      const size_t slash = p.find('/', from);
      const size_t end = slash == std::string::npos ? p.size() : slash;
      at = at->find(std::string_view(p).substr(from, end - from));
      if (!at) {
        // The start name is part of the key, so the same path missing below two differently named
        // starts is reported for both. If "Slider" is absent, "Slider/Fill" and "Slider/Knob" both
        // stop at "Slider" and give one report.
        const std::string prefix = startName + "\n" + p.substr(0, end);
        if (!missingBelow(prefix)) {
          missingPaths_.push_back(prefix);
          report("a child " + inQuotes(p.substr(0, end)) + " of " + startName);
        }
        return;
      }
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    if (e.hasComponent && !e.hasComponent(*at)) {
      const std::string where =
          p.empty() ? startName : "its child " + inQuotes(p) + " (under " + startName + ")";
      report(withArticle(e.component) + " on " + where);
    }
  }

  static bool named(const std::vector<std::string>& list, const std::string& s) {
    for (const auto& m : list)
      if (m == s) return true;
    return false;
  }

  // True when the path (or one of its leading parts) below the same start was named already.
  bool missingBelow(const std::string& prefix) const {
    // The added slash makes the match end at a whole name: a missing "Slider" does not hide
    // "Slider2".
    for (const auto& m : missingPaths_)
      if (prefix == m || prefix.rfind(m + "/", 0) == 0) return true;
    return false;
  }

  const Scene& scene_;
  const Node& owner_;
  const LookupList& table_;
  const std::string& who_;
  Problems& problems_;
  std::vector<std::string> missingTags_;
  std::vector<std::string> missingPaths_;  // start name, newline, the missing leading part
};

}  // namespace

void checkLookups(const Scene& scene, const Node& owner, const LookupList& table, const std::string& who,
                  Problems& problems, unsigned sets) {
  Check check(scene, owner, table, who, problems);
  // One shared bit is enough: an entry in sets 6 is checked for sets 2, but not for sets 1.
  for (const LookupList::Entry& e : table.entries())
    if (e.sets & sets) check.entry(e);
}

}  // namespace sbs
