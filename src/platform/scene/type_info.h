// Field descriptions: one table per component type says which fields it has, of what kind, and how
// to read and write them. The scene loader sets fields from files through it, the runner's `dump`
// prints them through it, and the debug inspector edits them through it. There is no second
// mechanism.
//
//   const TypeInfo& Spinner::staticType() {
//     static const TypeInfo type = TypeBuilder<Spinner>("Spinner")
//         .field("speed", &Spinner::speed)
//         .field("axis", &Spinner::axis)
//         .method("Stop", &Spinner::Stop)
//         .build();
//     return type;
//   }
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/object.h"

namespace sbs {

using Json = nlohmann::ordered_json;

class Component;
class Node;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Rgba,
  Ref,
  RefList,
  StringList,
  FloatList,
  AnyJson
};

const char* fieldKindName(FieldKind kind);

// How a field that refers to nodes is resolved and shown: by path.
struct RefContext {
  std::function<Node*(const std::string& path)> resolve;  // for reading files
  std::function<std::string(const Node* node)> pathOf;    // for dumps
};

// The largest value a float field holds: a range up to it has no upper end.
inline constexpr double kLargestFloat = 3.4028234663852886e38;

// The values a number field takes from files, both ends included.
struct NumberRange {
  double min = 0.0;
  double max = 0.0;
};

// "0 to 10000", "0 or more" (no upper end): a range's ends as messages and the docs write them.
std::string rangeText(const NumberRange& r);

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Float;
  bool readOnly = false;  // shown by dump and the inspector, never set from files
  // A number field's (or every number of a vector's) allowed values. Without one, a number still
  // has to fit the field: an integer 32 bits, any other number a 32-bit float.
  std::optional<NumberRange> range;
  // A string field's check: the error for a value it refuses (naming what is allowed), empty for
  // one it takes, so a typo in a file is an error, not a silent fallback. Set by checkedBy.
  std::function<std::string(const std::string&)> check;
  // Plain fields: the field's address inside a component.
  std::function<void*(Component&)> address;
  // Computed fields: custom read (and optionally write) as JSON.
  std::function<Json(const Component&)> read;
  std::function<void(Component&, const Json&)> write;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component&)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // A check of fields taken together, run once a file has set them: the error for a component
  // that cannot work as written (naming the fields), empty for one that can. Set by validatedBy.
  std::function<std::string(const Component&)> validate;

  const FieldInfo* field(const std::string& fieldName) const;
  const MethodInfo* method(const std::string& methodName) const;
};

// "null", "a boolean", "an integer", "a number", "a string", "an array", "an object": how error
// messages name the kind of a JSON value ("expected a number, got a string").
const char* jsonTypeName(const Json& value);

// A float as the shortest decimal that reads back as the same float (0.1f dumps as 0.1), so that
// dumps stay readable and files written from fields read back exactly.
Json floatJson(float value);

// A JSON number as a message shows it: integers as written, others as short as they go (1e+39,
// -100000), never with the ".0" a dump adds.
std::string numberText(const Json& value);
// Empty when JSON number `value` fits a 32-bit float field, else why not. A double beyond the
// float's range would turn into infinity (and an integer too large for it the same), which no
// field can work with.
std::string floatFieldProblem(const Json& value);
// Empty when JSON integer `value` fits a 32-bit integer field, else why not.
std::string intFieldProblem(const Json& value);

// A reference to another component as dumps show it: the path of the node that carries it, or null.
Json componentRefJson(const Component* component);

// Reading and writing a field as JSON. Writing checks the value's type and returns an error
// message ("expected a number, got a string") or an empty string on success.
Json readField(const FieldInfo& field, const Component& component, const RefContext& refs);
std::string writeField(const FieldInfo& field, Component& component, const Json& value,
                       const RefContext& refs);
// Copies the value of every field from one component to another of the same type (instantiate).
void copyFields(const TypeInfo& type, const Component& from, Component& to);

template <class T>
constexpr FieldKind fieldKindOf();

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string name) {
    type_.name = std::move(name);
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
      type_.create = [] { return std::unique_ptr<Component>(new C()); };
    }
  }

  template <class T>
  TypeBuilder& field(const std::string& name, T C::*member) {
    FieldInfo f;
    f.name = name;
    f.kind = fieldKindOf<T>();
    f.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
    // A colour's channels are fractions, whatever the field: past 1 draws nothing brighter.
    if (f.kind == FieldKind::Rgba) f.range = NumberRange{0.0, 1.0};
    type_.fields.push_back(std::move(f));
    return *this;
  }

  // A field shown by dump and the inspector but not stored in files (state, not settings).
  template <class T>
  TypeBuilder& state(const std::string& name, T C::*member) {
    field(name, member);
    type_.fields.back().readOnly = true;
    return *this;
  }

  TypeBuilder& computed(const std::string& name, FieldKind kind, std::function<Json(const C&)> read,
                        std::function<void(C&, const Json&)> write = {}) {
    FieldInfo f;
    f.name = name;
    f.kind = kind;
    f.readOnly = !write;
    f.read = [read](const Component& c) { return read(static_cast<const C&>(c)); };
    if (write) f.write = [write](Component& c, const Json& v) { write(static_cast<C&>(c), v); };
    type_.fields.push_back(std::move(f));
    return *this;
  }

  // Checks every value written to the string field just added: `check` returns the error for a
  // value it refuses (naming what is allowed) and an empty string for one it takes.
  TypeBuilder& checkedBy(std::function<std::string(const std::string&)> check) {
    type_.fields.back().check = std::move(check);
    return *this;
  }

  // The values the number (or vector) field just added takes from files, both ends included.
  TypeBuilder& range(double min, double max) {
    type_.fields.back().range = NumberRange{min, max};
    return *this;
  }
  // `min` or more (a size, a duration: at least 0), up to the largest float.
  TypeBuilder& atLeast(double min) { return range(min, kLargestFloat); }

  // Checks the fields of a component together once a file has set them (see TypeInfo::validate).
  TypeBuilder& validatedBy(std::function<std::string(const C&)> check) {
    type_.validate = [check = std::move(check)](const Component& c) {
      return check(static_cast<const C&>(c));
    };
    return *this;
  }

  TypeBuilder& method(const std::string& name, void (C::*fn)()) {
    type_.methods.push_back({name, [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }

  // Fields and methods of a base type come first, as in the inspector.
  TypeBuilder& inherit(const TypeInfo& base) {
    type_.fields.insert(type_.fields.begin(), base.fields.begin(), base.fields.end());
    type_.methods.insert(type_.methods.begin(), base.methods.begin(), base.methods.end());
    return *this;
  }

  TypeInfo build() { return std::move(type_); }

 private:
  TypeInfo type_;
};

// Every component type that files may name, by name.
class TypeRegistry {
 public:
  static TypeRegistry& global();
  void add(const TypeInfo& type);
  const TypeInfo* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, const TypeInfo*> types_;
};

}  // namespace sbs

#include "platform/scene/handle_types.h"

namespace sbs {
template <class T>
constexpr FieldKind fieldKindOf() {
  if constexpr (std::is_same_v<T, bool>)
    return FieldKind::Bool;
  else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>)
    return FieldKind::Int;
  else if constexpr (std::is_same_v<T, float>)
    return FieldKind::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return FieldKind::String;
  else if constexpr (std::is_same_v<T, Vec2>)
    return FieldKind::Vector2;
  else if constexpr (std::is_same_v<T, Vec3>)
    return FieldKind::Vector3;
  else if constexpr (std::is_same_v<T, Color>)
    return FieldKind::Rgba;
  else if constexpr (std::is_same_v<T, NodeRef>)
    return FieldKind::Ref;
  else if constexpr (std::is_same_v<T, std::vector<NodeRef>>)
    return FieldKind::RefList;
  else if constexpr (std::is_same_v<T, std::vector<std::string>>)
    return FieldKind::StringList;
  else if constexpr (std::is_same_v<T, std::vector<float>>)
    return FieldKind::FloatList;
  else if constexpr (std::is_same_v<T, Json>)
    return FieldKind::AnyJson;
  else
    static_assert(sizeof(T) == 0, "this field type has no field kind");
}
}  // namespace sbs
