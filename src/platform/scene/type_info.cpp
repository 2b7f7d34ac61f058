/*
 * Moves component fields to and from JSON, driven by each type's FieldInfo table. A plain field is
 * reached through its address, as an untyped pointer whose real type is given by the field's kind;
 * a computed field goes through its own read and write functions. Writing validates the value
 * first and reports a problem as text, with empty text meaning success, and component code is
 * notified only after the values are in place. The registry at the end maps type names to these
 * tables.
 */
#include "platform/scene/type_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/scene/node.h"

namespace sbs {

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool: return "a boolean";
    case FieldKind::Int: return "an integer";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "a string";
    case FieldKind::Vector2: return "an array of 2 numbers";
    case FieldKind::Vector3: return "an array of 3 numbers";
    case FieldKind::Rgba: return "an array of 4 numbers (r, g, b, a)";
    case FieldKind::Ref: return "a node path or null";
    case FieldKind::RefList: return "an array of node paths";
    case FieldKind::StringList: return "an array of strings";
    case FieldKind::FloatList: return "an array of numbers";
    case FieldKind::AnyJson: return "any JSON value";
  }
  return "a value";
}

// The first match wins. As inherit puts base fields in front, a base field hides a later one of
// the same name. The pointer leads into the fields vector, so it holds only until that vector
// changes.
const FieldInfo* TypeInfo::field(const std::string& fieldName) const {
  for (const auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::method(const std::string& methodName) const {
  for (const auto& m : methods)
    if (m.name == methodName) return &m;
  return nullptr;
}

// Gives a JSON null for infinity and NaN, which JSON numbers cannot express.
Json floatJson(float value) {
  if (!std::isfinite(value)) return nullptr;
  // Whole values below ten million become JSON integers, so 3.0f is written as 3 with no fraction.
  if (value == std::floor(value) && std::fabs(value) < 1e7f) return static_cast<int64_t>(value);
  char buf[32];
  // Tries more digits until the text parses back to the same float: 0.1f already passes at 6
  // digits, while 16777216 needs 8. Nine significant digits are enough for any 32-bit float, so
  // the loop always ends with an exact text.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  // Parsed as a double, so the JSON holds 0.1 and not the widened float, 0.10000000149.
  return std::strtod(buf, nullptr);
}

const char* jsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    // The JSON library keeps signed and unsigned integers as separate types; messages treat them
    // alike.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
  }
}

std::string numberText(const Json& v) {
  if (!v.is_number_float()) return v.dump();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v.get<double>());
  return buf;
}

std::string floatFieldProblem(const Json& v) {
  // Integers too: a 64-bit one beyond the float's range would also become infinity.
  const double x = v.get<double>();
  // Compared as a double, before any narrowing, since a float would already have lost the excess.
  if (std::isfinite(x) && std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max())) return {};
  return numberText(v) + " is too large for a number (at most about 3.4e38 either way)";
}

// The value must already be known to be a JSON integer; the writer checks that first.
std::string intFieldProblem(const Json& v) {
  // Unsigned values are compared as unsigned. Read as a signed 64-bit number, 18446744073709551615
  // would turn into -1 and pass.
  const bool fits = v.is_number_unsigned()
                        ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                        : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
  return fits ? std::string() : numberText(v) + " is out of range for an integer (-2147483648 to 2147483647)";
}

namespace {

std::string mismatch(FieldKind kind, const Json& v) {
  return std::string("expected ") + fieldKindName(kind) + ", got " + jsonTypeName(v);
}

}  // namespace

std::string rangeText(const NumberRange& r) {
  char buf[64];
  if (r.max >= kLargestFloat)
    std::snprintf(buf, sizeof buf, "%.9g or more", r.min);
  else
    std::snprintf(buf, sizeof buf, "%.9g to %.9g", r.min, r.max);
  return buf;
}

namespace {

// Why number `v` (already known to fit the field's kind) is outside the field's range, or empty.
std::string rangeProblem(const FieldInfo& field, const Json& v) {
  if (!field.range) return {};
  const double x = v.get<double>();
  // The test uses the double from the file, not the rounded float: with a maximum of 1, the value
  // 1.00000000001 is refused although it would round to 1.0f.
  if (x >= field.range->min && x <= field.range->max) return {};
  return numberText(v) + " is out of range " + rangeText(*field.range);
}

// `count` numbers (0: any count) into `out`, each fitting a float and the field's range; nothing
// is written unless all of them do.
std::string numbersOf(const FieldInfo& field, const Json& v, size_t count, std::vector<float>& out) {
  if (!v.is_array() || (count != 0 && v.size() != count)) return mismatch(field.kind, v);
  // All items are checked for type before any is converted, as the range checks below read each
  // one as a number.
  for (const auto& item : v)
    if (!item.is_number()) return mismatch(field.kind, v);
  for (size_t i = 0; i < v.size(); ++i) {
    std::string err = floatFieldProblem(v[i]);
    if (err.empty()) err = rangeProblem(field, v[i]);
    // The index in the message counts from 0, so "item 2" is the third number.
    if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
  }
  out.clear();
  for (const auto& item : v) out.push_back(item.get<float>());
  return {};
}

// The same for a fixed-size vector of floats at `target`.
std::string vectorOf(const FieldInfo& field, const Json& v, size_t count, float* target) {
  // Collected in a temporary so that a bad item leaves the target vector as it was.
  std::vector<float> values;
  std::string err = numbersOf(field, v, count, values);
  if (err.empty()) std::copy(values.begin(), values.end(), target);
  return err;
}

Json numbersJson(const float* values, size_t count) {
  Json a = Json::array();
  for (size_t i = 0; i < count; ++i) a.push_back(floatJson(values[i]));
  return a;
}

// A reference never set and one whose node has died both give null. Without a pathOf function the
// bare node name stands in for the path.
Json refJson(const NodeRef& ref, const RefContext& refs) {
  const Node* n = ref.get();
  if (!n) return nullptr;
  return refs.pathOf ? refs.pathOf(n) : n->name;
}

// Null clears the reference; a string must resolve to a node. On an error `out` keeps its old
// value. Without a resolve function every path counts as not found.
std::string refFrom(const Json& v, NodeRef& out, const RefContext& refs) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_string()) return mismatch(FieldKind::Ref, v);
  Node* n = refs.resolve ? refs.resolve(v.get<std::string>()) : nullptr;
  if (!n) return "no node at path \"" + v.get<std::string>() + "\"";
  out = n;
  return {};
}

}  // namespace

Json componentRefJson(const Component* component) {
  if (!component || !component->node()) return nullptr;
  return component->node()->path();
}

// A custom reader takes precedence over the address, and a field without a reader must have an
// address. The const_cast is there because address functions take a mutable component; nothing is
// written through the pointer here.
Json readField(const FieldInfo& field, const Component& component, const RefContext& refs) {
  if (field.read) return field.read(component);
  void* p = field.address(const_cast<Component&>(component));
  switch (field.kind) {
    case FieldKind::Bool: return *static_cast<bool*>(p);
    case FieldKind::Int: return *static_cast<int*>(p);
    case FieldKind::Float: return floatJson(*static_cast<float*>(p));
    case FieldKind::String: return *static_cast<std::string*>(p);
    // Vector and colour fields are handled as float arrays starting at x, so their members must
    // stay consecutive floats in this order.
    case FieldKind::Vector2: return numbersJson(&static_cast<Vec2*>(p)->x, 2);
    case FieldKind::Vector3: return numbersJson(&static_cast<Vec3*>(p)->x, 3);
    case FieldKind::Rgba: return numbersJson(&static_cast<Color*>(p)->x, 4);
    case FieldKind::Ref: return refJson(*static_cast<NodeRef*>(p), refs);
    case FieldKind::RefList: {
      Json a = Json::array();
      for (const auto& r : *static_cast<std::vector<NodeRef>*>(p)) a.push_back(refJson(r, refs));
      return a;
    }
    case FieldKind::StringList: return *static_cast<std::vector<std::string>*>(p);
    case FieldKind::FloatList: {
      const auto& list = *static_cast<std::vector<float>*>(p);
      return numbersJson(list.data(), list.size());
    }
    case FieldKind::AnyJson: return *static_cast<Json*>(p);
  }
  return nullptr;
}

namespace {

std::string writeValue(const FieldInfo& field, Component& component, const Json& v, const RefContext& refs) {
  // A read-only flag blocks the write only when there is no custom writer.
  if (field.readOnly && !field.write) return "field \"" + field.name + "\" is read-only";
  // A custom writer receives the JSON as it came: the kind, range and string checks below are not
  // applied, and the result counts as success unless the writer throws.
  if (field.write) {
    field.write(component, v);
    return {};
  }
  void* p = field.address(component);
  switch (field.kind) {
    case FieldKind::Bool:
      if (!v.is_boolean()) return mismatch(field.kind, v);
      *static_cast<bool*>(p) = v.get<bool>();
      return {};
    case FieldKind::Int: {
      // A number written with a fraction, even 2.0, is a JSON float and is refused here. Float
      // fields, in contrast, accept integers too.
      if (!v.is_number_integer()) return mismatch(field.kind, v);
      std::string err = intFieldProblem(v);
      // The 32-bit check comes first, then the field's own range; the first problem found is the
      // one reported.
      if (err.empty()) err = rangeProblem(field, v);
      if (!err.empty()) return err;
      *static_cast<int*>(p) = v.get<int>();
      return {};
    }
    case FieldKind::Float: {
      if (!v.is_number()) return mismatch(field.kind, v);
      std::string err = floatFieldProblem(v);
      if (err.empty()) err = rangeProblem(field, v);
      if (!err.empty()) return err;
      *static_cast<float*>(p) = v.get<float>();
      return {};
    }
    case FieldKind::String:
      if (!v.is_string()) return mismatch(field.kind, v);
      // The check sees the new text before it is stored, so a refused string leaves the old one in
      // place.
      if (field.check)
        if (std::string err = field.check(v.get<std::string>()); !err.empty()) return err;
      *static_cast<std::string*>(p) = v.get<std::string>();
      return {};
    case FieldKind::Vector2: return vectorOf(field, v, 2, &static_cast<Vec2*>(p)->x);
    case FieldKind::Vector3: return vectorOf(field, v, 3, &static_cast<Vec3*>(p)->x);
    case FieldKind::Rgba: return vectorOf(field, v, 4, &static_cast<Color*>(p)->x);
    case FieldKind::Ref: return refFrom(v, *static_cast<NodeRef*>(p), refs);
    case FieldKind::RefList: {
      if (!v.is_array()) return mismatch(field.kind, v);
      // Built aside and moved in at the end, so one unresolved path keeps the whole previous list.
      std::vector<NodeRef> list(v.size());
      for (size_t i = 0; i < v.size(); ++i) {
        std::string err = refFrom(v[i], list[i], refs);
        if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
      }
      *static_cast<std::vector<NodeRef>*>(p) = std::move(list);
      return {};
    }
    case FieldKind::StringList: {
      if (!v.is_array()) return mismatch(field.kind, v);
      std::vector<std::string> list;
      for (const auto& item : v) {
        if (!item.is_string()) return mismatch(field.kind, v);
        list.push_back(item.get<std::string>());
      }
      *static_cast<std::vector<std::string>*>(p) = std::move(list);
      return {};
    }
    case FieldKind::FloatList: {
      std::vector<float> list;
      if (std::string err = numbersOf(field, v, 0, list); !err.empty()) return err;
      *static_cast<std::vector<float>*>(p) = std::move(list);
      return {};
    }
    case FieldKind::AnyJson: *static_cast<Json*>(p) = v; return {};
  }
  return "unsupported field";
}

}  // namespace

// The component's onFieldsWritten runs after each successful write and is skipped on an error.
// Setting several fields this way therefore calls it once per field, with later fields still
// holding their old values.
std::string writeField(const FieldInfo& field, Component& component, const Json& v, const RefContext& refs) {
  std::string error = writeValue(field, component, v, refs);
  if (error.empty()) component.onFieldsWritten();
  return error;
}

// Both components must be of the type described, since the addresses are cast without a check.
// Values are copied directly, past the read-only flag, ranges and string checks, so state fields
// are copied as well. References are copied as they are and still point to the same nodes as in
// the source.
void copyFields(const TypeInfo& type, const Component& from, Component& to) {
  for (const auto& f : type.fields) {
    if (f.address) {
      void* src = f.address(const_cast<Component&>(from));
      void* dst = f.address(to);
      switch (f.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<bool*>(src); break;
        case FieldKind::Int: *static_cast<int*>(dst) = *static_cast<int*>(src); break;
        case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<float*>(src); break;
        case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<std::string*>(src); break;
        case FieldKind::Vector2: *static_cast<Vec2*>(dst) = *static_cast<Vec2*>(src); break;
        case FieldKind::Vector3: *static_cast<Vec3*>(dst) = *static_cast<Vec3*>(src); break;
        case FieldKind::Rgba: *static_cast<Color*>(dst) = *static_cast<Color*>(src); break;
        case FieldKind::Ref: *static_cast<NodeRef*>(dst) = *static_cast<NodeRef*>(src); break;
        case FieldKind::RefList:
          *static_cast<std::vector<NodeRef>*>(dst) = *static_cast<std::vector<NodeRef>*>(src);
          break;
        case FieldKind::StringList:
          *static_cast<std::vector<std::string>*>(dst) = *static_cast<std::vector<std::string>*>(src);
          break;
        case FieldKind::FloatList:
          *static_cast<std::vector<float>*>(dst) = *static_cast<std::vector<float>*>(src);
          break;
        case FieldKind::AnyJson: *static_cast<Json*>(dst) = *static_cast<Json*>(src); break;
      }
    } else if (f.read && f.write) {
      // Computed fields go through JSON, and one that lacks a reader or a writer is left out.
      f.write(to, f.read(from));
    }
  }
  // Called once, after the last field, so the component sees the complete set of copied values.
  to.onFieldsWritten();
}

// Created on first use, so it can also be called while other static objects are being initialised.
TypeRegistry& TypeRegistry::global() {
  static TypeRegistry registry;
  return registry;
}

// Stores the address, not a copy: the TypeInfo must outlive its use here, as a function-local
// static does. Adding a second type under the same name replaces the first.
void TypeRegistry::add(const TypeInfo& type) { types_[type.name] = &type; }

const TypeInfo* TypeRegistry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

// The names come out sorted, following the order of the map, whatever the order of registration.
std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_) out.push_back(name);
  return out;
}

}  // namespace sbs
