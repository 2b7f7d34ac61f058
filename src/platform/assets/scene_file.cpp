/*
 * Turns parsed scene and prefab documents into node trees, appending faults to the caller's
 * problem list as it goes. The three build functions at the end each create one Builder, whose
 * node() makes a node and hands its keys to apply(), which recurses through children and sends
 * component entries to component(). A "prefab" key leads through prefab() and tree() back into
 * node(), with a stack of names guarding against cycles. References are queued while nodes are
 * made and written by resolve() once their tree is complete. Repeated problems are dropped last.
 */
#include "platform/assets/scene_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "platform/assets/json_file.h"
#include "platform/physics/layers.h"

namespace sbs {

// Built once, on the first call, from a freshly constructed LayerTable, so names a world has added
// to its own table do not show up here.
const LayerNames& builtinLayerNames() {
  static const LayerNames names = [] {
    LayerNames out;
    const LayerTable table;  // as it starts: the built-in names only
    // Unnamed indices are left out of the map. That absence is what lets readLayers treat an index
    // as free for a file to name.
    for (int i = 0; i < kLayerCount; ++i)
      if (!table.layerName(i).empty()) out[i] = table.layerName(i);
    return out;
  }();
  return names;
}

namespace {

// Serves as the choices for the hint on an unknown node key. The keys actually accepted are the
// branches in Builder::apply, so a key added there belongs here too, or misspellings of it get no
// suggestion.
const std::vector<std::string>& nodeKeys() {
  static const std::vector<std::string> keys = {"name",     "tag",   "layer",      "active",   "position",
                                                "rotation", "scale", "components", "children", "prefab"};
  return keys;
}

// Levenshtein distance, ignoring case, kept in one row instead of a full table. After step i,
// row[j] holds the cost of turning the first i letters of `a` into the first j of `b`. "ab"
// against "b" starts with row 0 1, goes to 1 1 after 'a' and to 2 1 after 'b', so the result is 1.
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // The value up and to the left is about to be overwritten, so it is carried in `diagonal`;
    // `up` saves the old row[j] for the next column in the same way.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      // The three candidates are dropping a letter of `a`, inserting a letter of `b`, and
      // replacing one letter by the other, which is free when they match.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// " (did you mean \"size\"?)" for a near miss, else "".
std::string nearMiss(const std::string& word, const std::vector<std::string>& choices) {
  const std::string* best = nullptr;
  // Starting at 3 admits distances up to 2, and the strict comparison keeps the earliest of
  // equally close choices.
  size_t bestDistance = 3;
  for (const auto& c : choices) {
    const size_t d = editDistance(word, c);
    // The second test stops short words from matching anything: "xy" is 2 away from "id", but its
    // length is also 2, so nothing is suggested. A word that differs in case alone has distance 0
    // and is suggested.
    if (d < bestDistance && d < word.size()) {
      best = &c;
      bestDistance = d;
    }
  }
  return best ? " (did you mean \"" + *best + "\"?)" : std::string();
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

// writeField with custom writers that may throw on a value of the wrong type.
std::string writeSafely(const FieldInfo& field, Component& component, const Json& value,
                        const RefContext& refs) {
  try {
    // An empty string means the field was written; any other text is the reason it was not.
    // Exceptions are turned into such text here so that one bad value does not end the whole
    // build.
    return writeField(field, component, value, refs);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // The JSON library starts its messages with a bracketed identifier.
    // "[json.exception.type_error.302] type must be string" becomes "bad value: type must be
    // string", and a message without "] " is kept whole.
    const size_t bracket = what.find("] ");
    return "bad value: " + (bracket == std::string::npos ? what : what.substr(bracket + 2));
  }
}

bool isRefKind(FieldKind kind) { return kind == FieldKind::Ref || kind == FieldKind::RefList; }

// A node reference waiting for the whole tree to exist.
struct PendingRef {
  // Not owned: the component belongs to a node of the tree being built, so that tree has to stay
  // alive until resolve() has run.
  Component* component;
  const FieldInfo* field;
  // Value, file and pointer are held by value, so the entry can be written and reported after the
  // calls that queued it have returned.
  Json value;
  std::string file;
  std::string where;
};

// Holds the state of one build: the node count, the prefab stack and the layer names are shared by
// the whole recursion, so the limits apply to the expanded tree and not to one file. Each public
// build function makes a new one.
class Builder {
 public:
  Builder(PrefabLibrary& prefabs, Problems& problems, const LayerNames& knownLayers)
      : prefabs_(prefabs), problems_(problems), layers_(builtinLayerNames()) {
    // Assigning by index lets a name from the caller replace a built-in one at the same index.
    for (const auto& [index, name] : knownLayers) layers_[index] = name;
  }

  void addLayers(const LayerNames& names) {
    for (const auto& [index, name] : names) layers_[index] = name;
  }

  void problem(const std::string& file, const std::string& where, std::string message) {
    problems_.push_back({file, where, std::move(message)});
  }

  // A node document and its subtree. Null when `j` is not a node at all.
  std::unique_ptr<Node> node(const Json& j, const std::string& file, const std::string& ptr,
                             std::vector<PendingRef>& refs, int depth) {
    if (!j.is_object()) {
      problem(file, ptr, std::string("expected a node object, got ") + jsonTypeName(j));
      return nullptr;
    }
    // The root is at depth 0, so depth 200 is still built and 201 is refused. A prefab's root is
    // built one deeper than the node that places it, which makes long chains of prefabs count
    // towards the limit even when none of them has children.
    if (depth > kMaxNodeDepth) {
      problem(file, ptr, "nodes nested more than " + std::to_string(kMaxNodeDepth) + " deep");
      return nullptr;
    }
    // Past the cap nothing more is built: the one problem says it all, and it comes quickly.
    if (tooMany_) return nullptr;
    std::unique_ptr<Node> n;
    bool fromPrefab = false;
    if (auto p = j.find("prefab"); p != j.end()) {
      if (!p->is_string()) {
        problem(file, ptr + "/prefab",
                std::string("expected a prefab name (a string), got ") + jsonTypeName(*p));
      } else if ((n = prefab(p->get<std::string>(), file, ptr + "/prefab", depth + 1))) {
        fromPrefab = true;
        // Has to come before apply(): first the copied components are all pointed at this
        // placement, then component() points those changed by an entry here at that entry. With
        // nested prefabs the outer placement is marked later and replaces the inner one.
        markPlaces(*n, file, ptr);
      }
    }
    // A node that came from a prefab is not counted here, because its root was already counted
    // when tree() called node() for it.
    if (!n && !countNode(file, ptr)) return nullptr;
    // A failed prefab still leaves a node, so the rest of this one is checked as well.
    if (!n) n = std::make_unique<Node>("Node");
    apply(*n, j, file, ptr, refs, depth, fromPrefab);
    return n;
  }

  // Writes the keys of node document `j` onto `n`. On a copy of a prefab (`fromPrefab`), a
  // component entry of a type `n` has changes that component, and a child entry without "prefab"
  // named like one of the copy's children changes that child the same way, however deep.
  void apply(Node& n, const Json& j, const std::string& file, const std::string& ptr,
             std::vector<PendingRef>& refs, int depth, bool fromPrefab) {
    for (const auto& [key, value] : j.items()) {
      const std::string where = ptr + "/" + pointerToken(key);
      if (key == "prefab") continue;
      if (key == "name") {
        if (value.is_string())
          n.name = value.get<std::string>();
        else
          mismatch(file, where, "a string", value);
      } else if (key == "tag") {
        if (value.is_string())
          n.tag = value.get<std::string>();
        else
          mismatch(file, where, "a string", value);
      } else if (key == "layer") {
        layer(n, value, file, where);
      } else if (key == "active") {
        if (value.is_boolean())
          n.setActive(value.get<bool>());
        else
          mismatch(file, where, "a boolean", value);
      } else if (key == "position" || key == "rotation" || key == "scale") {
        Vec3 v;
        // The vector reaches the transform only when all three numbers are good; otherwise the
        // node keeps its previous value, which on a prefab copy is the prefab's.
        if (std::string err = vec3(value, v); !err.empty()) {
          problem(file, where, std::move(err));
        } else if (key == "position") {
          n.setLocalPosition(v);
        } else if (key == "rotation") {
          n.setLocalEulerAngles(v);
        } else {
          n.setLocalScale(v);
        }
      } else if (key == "components") {
        if (!value.is_array()) {
          mismatch(file, where, "an array of components", value);
          continue;
        }
        for (size_t i = 0; i < value.size(); ++i)
          component(n, value[i], file, where + "/" + std::to_string(i), fromPrefab, refs);
      } else if (key == "children") {
        if (!value.is_array()) {
          mismatch(file, where, "an array of nodes", value);
          continue;
        }
        // Only the copy's own children are matched, never the ones this list adds.
        const size_t own = fromPrefab ? n.children().size() : 0;
        // An entry that copyChild matches is applied to the existing child and counts as no new
        // node. The others go through node(), which may return null after reporting; nothing is
        // added then and the remaining entries are still checked.
        for (size_t i = 0; i < value.size(); ++i) {
          const std::string at = where + "/" + std::to_string(i);
          // A change can nest no deeper than the copy itself, which is already bounded.
          if (Node* existing = copyChild(n, own, value[i]))
            apply(*existing, value[i], file, at, refs, depth + 1, true);
          else if (auto child = node(value[i], file, at, refs, depth + 1))
            n.addChild(std::move(child));
        }
      } else {
        problem(file, where, "unknown node key \"" + key + "\"" + nearMiss(key, nodeKeys()));
      }
    }
  }

  // A whole node document whose references are its own: resolved from its root.
  std::unique_ptr<Node> tree(const Json& doc, const std::string& file, const std::string& defaultName,
                             int depth) {
    // A separate list from the one of the tree that places this prefab. The prefab's own paths are
    // therefore resolved against its root before the copy is attached, while references in the
    // placing node's entries wait for the outer tree.
    std::vector<PendingRef> refs;
    std::unique_ptr<Node> root = node(doc, file, "", refs, depth);
    if (!root) return nullptr;
    // A "name" of the wrong type counts as present: it has been reported, and the node keeps the
    // name it was created with.
    if (!doc.contains("name")) root->name = defaultName;
    Node* r = root.get();
    // An empty path or "." means the root itself; other paths are looked up by the root's find().
    resolve(
        refs, [r](const std::string& path) { return path.empty() || path == "." ? r : r->find(path); },
        "the prefab root");
    return root;
  }

  std::unique_ptr<Node> prefab(const std::string& name, const std::string& file, const std::string& where,
                               int depth) {
    // Names are on the stack only while their prefab is being built, so placing one prefab twice
    // side by side is fine. If A places B and B places A, the stack holds A and B, and the message
    // shows "A -> B -> A".
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
      std::string chain;
      for (const auto& s : stack_) chain += s + " -> ";
      problem(file, where, "prefab \"" + name + "\" instances itself (" + chain + name + ")");
      return nullptr;
    }
    // The library gets the problem list and the place that asked, so a load that fails needs no
    // further message here.
    const Json* doc = prefabs_.load(name, file, where, problems_);
    if (!doc) return nullptr;
    // The two stacks move together, one entry per prefab in progress, because countNode() takes
    // the chain from one and the place from the other. An exception skips the pops, but the build
    // functions catch it outside the Builder's scope, so the unbalanced stacks are discarded with
    // it.
    stack_.push_back(name);
    placedAt_.push_back({file, where, ""});
    std::unique_ptr<Node> root = tree(*doc, prefabs_.pathOf(name), name, depth);
    stack_.pop_back();
    placedAt_.pop_back();
    return root;
  }

  // Writes the queued references, with `find` turning a path into a node. It must run after the
  // last node of the tree is attached, since a path may lead to a node that comes later in the
  // file. `from` is used only for wording the error.
  void resolve(std::vector<PendingRef>& refs, const std::function<Node*(const std::string&)>& find,
               const char* from) {
    RefContext context;
    context.resolve = find;
    for (auto& r : refs) {
      std::string err = writeSafely(*r.field, *r.component, r.value, context);
      if (err.empty()) continue;
      // Depends on the wording of the message that writeField returns: if that phrase changes, the
      // hint about where paths start disappears.
      if (err.find("no node at path") != std::string::npos)
        err += std::string(" (paths start at ") + from + ")";
      problem(r.file, r.where, std::move(err));
    }
    refs.clear();
  }

  // Keyed by component address, so an entry is meaningful only while the tree owning that
  // component exists. buildScene moves the map out when the build is done.
  std::unordered_map<const Component*, Problem> places;

 private:
  // Counts one more node; false (with the one problem) once the tree would pass the cap. The
  // problem lands where the designer can act: the outermost prefab placement of the chain that
  // multiplies, in the file being built, or the node itself in a file of plain nodes.
  bool countNode(const std::string& file, const std::string& ptr) {
    // Node 20000 is still accepted and node 20001 trips the cap. Setting tooMany_ makes later
    // node() calls return null early, which ends the expansion without an exception.
    if (++nodes_ <= kMaxExpandedNodes) return true;
    tooMany_ = true;
    const std::string cap = std::to_string(kMaxExpandedNodes);
    std::string message = "the tree expands to more than " + cap + " nodes";
    if (!stack_.empty()) {
      std::string chain;
      for (const auto& s : stack_) chain += (chain.empty() ? "" : " -> ") + s;
      message += " (through prefabs " + chain + ")";
    }
    message += "; a scene or prefab may hold at most " + cap;
    if (placedAt_.empty())
      problem(file, ptr, std::move(message));
    else
      problem(placedAt_.front().file, placedAt_.front().where, std::move(message));
    return false;
  }

  void mismatch(const std::string& file, const std::string& where, const char* expected, const Json& v) {
    problem(file, where, std::string("expected ") + expected + ", got " + jsonTypeName(v));
  }

  // Why `v` is not three numbers a node's transform can hold, or empty with them in `out`.
  static std::string vec3(const Json& v, Vec3& out) {
    // Prepared up front because the shape test and the test of each item share it.
    std::string expected = std::string("expected an array of 3 numbers, got ") + jsonTypeName(v);
    if (!v.is_array() || v.size() != 3) return expected;
    for (size_t i = 0; i < 3; ++i) {
      if (!v[i].is_number()) return expected;
      // Asked before the number is narrowed to float. The item's position goes into the message,
      // so a fault in the second number reads "item 1: ...".
      if (std::string err = floatFieldProblem(v[i]); !err.empty())
        return "item " + std::to_string(i) + ": " + err;
      out[static_cast<int>(i)] = v[i].get<float>();
    }
    return {};
  }

  // The first of the first `own` children of `n` that child entry `j` names, when `j` changes a
  // child of a prefab copy rather than adding one (it places no prefab of its own).
  static Node* copyChild(Node& n, size_t own, const Json& j) {
    // Null sends the entry to node(), which adds a new child. When several of the copy's children
    // share the name, the first one is changed, and a second entry with that name reaches the same
    // child again.
    if (!j.is_object() || j.contains("prefab")) return nullptr;
    auto name = j.find("name");
    if (name == j.end() || !name->is_string()) return nullptr;
    const auto& children = n.children();
    for (size_t i = 0; i < own && i < children.size(); ++i)
      if (children[i]->name == name->get_ref<const std::string&>()) return children[i].get();
    return nullptr;
  }

  // Covers the whole subtree, so components deep inside a prefab also lead back to the node that
  // placed it.
  void markPlaces(const Node& n, const std::string& file, const std::string& ptr) {
    for (const auto& c : n.components()) places[c.get()] = {file, ptr, ""};
    for (const auto& child : n.children()) markPlaces(*child, file, ptr);
  }

  void layer(Node& n, const Json& v, const std::string& file, const std::string& where) {
    if (v.is_number_integer()) {
      // The range is tested at 64 bits, before narrowing: 4294967304 is 2^32 + 8 and could pass
      // for layer 8 as an int. Unsigned values are tested separately so that very large ones are
      // not read as negative. A number such as 8.0 is not an integer to the JSON library and ends
      // in the mismatch below.
      const bool inRange =
          v.is_number_unsigned() ? v.get<uint64_t>() <= 31 : v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31;
      if (inRange)
        n.setLayer(v.get<int>());
      else
        problem(file, where, "layer " + v.dump() + " is out of range 0-31");
      return;
    }
    if (v.is_string()) {
      const std::string name = v.get<std::string>();
      // Goes through the map in index order and compares exactly, case included.
      for (const auto& [index, layerName] : layers_)
        if (layerName == name) {
          n.setLayer(index);
          return;
        }
      std::vector<std::string> known;
      for (const auto& [index, layerName] : layers_) known.push_back(layerName);
      problem(file, where, "unknown layer \"" + name + "\" (layers: " + joined(known) + ")");
      return;
    }
    mismatch(file, where, "a layer number 0-31 or a layer name", v);
  }

  void component(Node& n, const Json& j, const std::string& file, const std::string& ptr, bool fromPrefab,
                 std::vector<PendingRef>& refs) {
    if (!j.is_object()) {
      problem(file, ptr,
              std::string("expected a component object such as {\"type\": \"BoxCollider\"}, got ") +
                  jsonTypeName(j));
      return;
    }
    auto t = j.find("type");
    if (t == j.end()) {
      problem(file, ptr, "component has no \"type\"");
      return;
    }
    if (!t->is_string()) {
      mismatch(file, ptr + "/type", "a component type name (a string)", *t);
      return;
    }
    const std::string typeName = t->get<std::string>();
    // The registry is shared by the whole program, and the TypeInfo found here drives the rest:
    // how to create the component, which fields it has and how to validate it.
    const TypeInfo* type = TypeRegistry::global().find(typeName);
    if (!type) {
      problem(
          file, ptr + "/type",
          "unknown component type \"" + typeName + "\"" + nearMiss(typeName, TypeRegistry::global().names()));
      return;
    }
    // On a prefab instance, an entry of a type the root already has changes that component.
    Component* c = nullptr;
    // Fields the entry does not mention keep the prefab's values. Outside a prefab copy the search
    // is skipped, so two entries of one type give two components.
    if (fromPrefab)
      for (const auto& existing : n.components())
        if (existing->type().name == type->name) {
          c = existing.get();
          break;
        }
    if (!c) {
      if (!type->create) {
        problem(file, ptr + "/type", "component type \"" + typeName + "\" is abstract and cannot be placed");
        return;
      }
      c = n.addComponent(type->create());
    }
    // For a changed prefab component this replaces the mark left by markPlaces, so later messages
    // lead to the entry itself.
    places[c] = {file, ptr, ""};

    for (const auto& [key, value] : j.items()) {
      if (key == "type") continue;
      const std::string where = ptr + "/" + pointerToken(key);
      const FieldInfo* field = type->field(key);
      if (!field) {
        // Reached only when the type has no field called "enabled"; a type that declares one gets
        // the value through its field table instead.
        if (key == "enabled") {  // every component can start switched off
          if (value.is_boolean())
            c->setEnabled(value.get<bool>());
          else
            mismatch(file, where, "a boolean", value);
          continue;
        }
        std::vector<std::string> fields;
        // Read-only fields are left out of the suggestions because the check below would refuse
        // them anyway.
        for (const auto& f : type->fields)
          if (!f.readOnly) fields.push_back(f.name);
        std::string hint = nearMiss(key, fields);
        if (hint.empty())
          hint = fields.empty() ? " (it has no fields)" : " (its fields: " + joined(fields) + ")";
        std::string message = type->name;
        message += " has no field \"" + key + "\"";
        message += hint;
        problem(file, where, message);
        continue;
      }
      if (field->readOnly) {
        problem(file, where,
                "\"" + key + "\" of " + type->name + " is run-time state and cannot be set from a file");
        continue;
      }
      if (isRefKind(field->kind)) {
        // The target may not exist yet, so the write is left to resolve(). The type's validate
        // below therefore runs before this entry's references are written and cannot count on
        // them.
        refs.push_back({c, field, value, file, where});
        continue;
      }
      // An empty RefContext is enough here, since reference kinds have been set aside above.
      if (std::string err = writeSafely(*field, *c, value, RefContext{}); !err.empty())
        problem(file, where, err);
    }
    // Fields that are each fine can still be impossible together (an emitter holding a million
    // particles); the entry that set them is the place to say so.
    if (type->validate)
      if (std::string err = type->validate(*c); !err.empty()) problem(file, ptr, std::move(err));
  }

  PrefabLibrary& prefabs_;
  Problems& problems_;
  LayerNames layers_;
  std::vector<std::string> stack_;  // prefabs being built, outermost first
  std::vector<Problem> placedAt_;   // where each of them was placed (file and pointer)
  int nodes_ = 0;                   // nodes made so far, prefab copies included
  bool tooMany_ = false;            // the cap was passed: nothing more is built
};

// A prefab instanced many times repeats its own problems; a designer needs each once.
void dropRepeats(Problems& problems, size_t from) {
  // The key is file, pointer and message together: the same message at two places is kept twice.
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  // Entries before `from` were in the list before this build and are left alone. The rest is
  // compacted in place, keeping the first occurrence of each: A B A C becomes A B C, with C moved
  // from slot 3 to slot 2.
  size_t out = from;
  for (size_t i = from; i < problems.size(); ++i) {
    if (!seen.insert({problems[i].file, problems[i].where, problems[i].message}).second) continue;
    // The test avoids moving an element onto itself, which could empty its strings.
    if (out != i) problems[out] = std::move(problems[i]);
    ++out;
  }
  problems.resize(out);
}

// The whole text has to be a number: "8" gives 8, while "8x" stops before the end, "" has no
// digits and "32" is out of range. `index` is to be used only when the result is true.
bool parseLayerIndex(const std::string& text, int& index) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, index);
  return ec == std::errc() && ptr == end && index >= 0 && index <= 31;
}

// Returns the entries that passed, even when others were faulty, so nodes using the good names do
// not produce errors of their own.
LayerNames readLayers(const Json& j, const std::string& file, const std::string& where, Problems& problems) {
  LayerNames out;
  if (!j.is_object()) {
    problems.push_back({file, where,
                        std::string("expected an object of layer names such as {\"8\": \"Water2\"}, got ") +
                            jsonTypeName(j)});
    return out;
  }
  const LayerNames& builtin = builtinLayerNames();
  for (const auto& [key, value] : j.items()) {
    const std::string at = where + "/" + pointerToken(key);
    int index = 0;
    if (!parseLayerIndex(key, index)) {
      problems.push_back({file, at, "layer index \"" + key + "\" is not a number 0-31"});
    } else if (builtin.count(index)) {
      problems.push_back({file, at, "layer " + key + " is the built-in \"" + builtin.at(index) + "\""});
    } else if (!value.is_string() || value.get<std::string>().empty()) {
      problems.push_back({file, at, std::string("expected a layer name, got ") + jsonTypeName(value)});
    } else {
      const std::string name = value.get<std::string>();
      bool taken = false;
      // Nodes find a layer by its name, so a name may stand for one index only. {"8": "Water"} is
      // refused because the built-in layer 4 already has that name; the second loop does the same
      // for names accepted earlier in this file.
      for (const auto& [other, otherName] : builtin) taken = taken || otherName == name;
      for (const auto& [other, otherName] : out) taken = taken || otherName == name;
      if (taken)
        problems.push_back({file, at, "layer name \"" + name + "\" is used twice"});
      else
        out[index] = name;
    }
  }
  return out;
}

std::string stemOf(const std::string& file) { return std::filesystem::path(file).stem().string(); }

}  // namespace

SceneBuild buildScene(const Json& doc, const std::string& file, PrefabLibrary& prefabs, Problems& problems,
                      const LayerNames& knownLayers) {
  SceneBuild out;
  // Remembers where this build's problems begin, so dropRepeats leaves the caller's earlier ones
  // as they are.
  const size_t first = problems.size();
  if (!doc.is_object()) {
    problems.push_back(
        {file, "",
         std::string("expected a scene object {\"name\": ..., \"nodes\": [...]}, got ") + jsonTypeName(doc)});
    return out;
  }
  // The file name without folder and extension is the fallback: "levels/level1.json" gives
  // "level1". It also stays in use when "name" is not a string.
  std::string name = stemOf(file);
  if (auto n = doc.find("name"); n != doc.end()) {
    if (n->is_string())
      name = n->get<std::string>();
    else
      problems.push_back({file, "/name", std::string("expected a string, got ") + jsonTypeName(*n)});
  }
  out.scene = std::make_unique<Scene>(name);
  try {
    Builder builder(prefabs, problems, knownLayers);
    // Layer names first: nodes anywhere in the file may use them.
    if (auto l = doc.find("layers"); l != doc.end()) {
      out.layers = readLayers(*l, file, "/layers", problems);
      builder.addLayers(out.layers);
    }
    // One list for all the roots, so a component under one root can refer to a node under another.
    // It is resolved once, after the loop has added them all.
    std::vector<PendingRef> refs;
    for (const auto& [key, value] : doc.items()) {
      if (key == "name" || key == "layers") continue;
      if (key != "nodes") {
        builder.problem(file, "/" + pointerToken(key),
                        "unknown scene key \"" + key + "\"" + nearMiss(key, {"name", "layers", "nodes"}));
        continue;
      }
      if (!value.is_array()) {
        builder.problem(file, "/nodes",
                        std::string("expected an array of nodes, got ") + jsonTypeName(value));
        continue;
      }
      // A root that could not be built is skipped, and the pointer of the next one still uses its
      // index in the file, not its position in the scene.
      for (size_t i = 0; i < value.size(); ++i)
        if (auto root = builder.node(value[i], file, "/nodes/" + std::to_string(i), refs, 0))
          out.scene->addRoot(std::move(root));
    }
    if (!doc.contains("nodes")) builder.problem(file, "", "a scene needs \"nodes\": [...]");
    Scene* scene = out.scene.get();
    builder.resolve(
        refs, [scene](const std::string& path) { return scene->find(path); }, "a scene root");
    // Skipped when something above throws: the scene then comes back as far as it was built, with
    // `places` empty and the problem added below.
    out.places = std::move(builder.places);
  } catch (const std::exception& e) {
    problems.push_back({file, "", std::string("cannot build the scene: ") + e.what()});
  }
  dropRepeats(problems, first);
  return out;
}

std::unique_ptr<Node> buildNodeTree(const Json& doc, const std::string& file, const std::string& defaultName,
                                    PrefabLibrary& prefabs, Problems& problems,
                                    const LayerNames& knownLayers) {
  const size_t first = problems.size();
  std::unique_ptr<Node> root;
  try {
    Builder builder(prefabs, problems, knownLayers);
    // Calls tree() directly, so the prefab stack starts empty: the document itself is not on it,
    // and `file` is used for messages as given.
    root = builder.tree(doc, file, defaultName, 0);
  } catch (const std::exception& e) {
    problems.push_back({file, "", std::string("cannot build the node: ") + e.what()});
  }
  dropRepeats(problems, first);
  return root;
}

std::unique_ptr<Node> buildPrefab(const std::string& name, const std::string& file, const std::string& where,
                                  PrefabLibrary& prefabs, Problems& problems, const LayerNames& knownLayers) {
  const size_t first = problems.size();
  std::unique_ptr<Node> root;
  try {
    Builder builder(prefabs, problems, knownLayers);
    // Goes through prefab() rather than tree(), which puts `name` on the stack from the start, so
    // a prefab that places itself is caught at its first inner placement. The caller's `file` and
    // `where` become the outermost placement, which is where a tree over the node cap is reported.
    root = builder.prefab(name, file, where, 0);
  } catch (const std::exception& e) {
    problems.push_back({file, where, "cannot build prefab \"" + name + "\": " + e.what()});
  }
  dropRepeats(problems, first);
  return root;
}

}  // namespace sbs
