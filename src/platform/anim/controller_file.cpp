/*
 * Turns an animator controller's JSON into the index-based Controller in two passes. The first
 * walks the whole document with a Checker, which gathers problems and builds nothing; the second
 * builds and leans on what the first established, so it dereferences optionals and uses looked-up
 * indices without tests of its own. In both passes parameters and states come before transitions,
 * because transitions and their conditions refer to them by name. Loading from a path chains
 * reading, checking and building, and builds nothing when an earlier stage fails. Both passes read
 * type and op words through the same two functions, so they agree on the spellings.
 */
#include "platform/anim/controller_file.h"

#include "platform/assets/json_file.h"
#include "platform/assets/resource_names.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>

namespace sbs {

namespace {

// The JSON kinds a member can be asked to have. Integer is the narrower of the two numeric ones: 3
// fits both it and Number, 2.5 fits Number alone.
enum class Want { String, Number, Integer, Bool, Array, Object };

const char* wantName(Want w) {
  switch (w) {
    case Want::String: return "a string";
    case Want::Number: return "a number";
    case Want::Integer: return "an integer";
    case Want::Bool: return "a boolean";
    case Want::Array: return "an array";
    case Want::Object: return "an object";
  }
  return "a value";
}

// Judges the kind, not the size. The JSON library goes by how a number is written, so 1 is an
// integer here and 1.0 is not. Whether the number fits its field is rangeProblem's question, asked
// after this one.
bool fits(const Json& v, Want w) {
  switch (w) {
    case Want::String: return v.is_string();
    case Want::Number: return v.is_number();
    case Want::Integer: return v.is_number_integer();
    case Want::Bool: return v.is_boolean();
    case Want::Array: return v.is_array();
    case Want::Object: return v.is_object();
  }
  return false;
}

// Why a value of the wanted kind still cannot be read as one: a number beyond a 32-bit float, an
// integer beyond 32 bits (empty when it can, or for other kinds).
std::string rangeProblem(const Json& v, Want w) {
  if (w == Want::Number) return floatFieldProblem(v);
  if (w == Want::Integer) return intFieldProblem(v);
  return {};
}

// Extends a JSON pointer by one step: at("/states", 2) gives "/states/2", and at() of that with
// "clip" gives "/states/2/clip". The key is appended as it stands, so pass fixed member names
// here; keys taken from the document go through pointerToken in onlyKnown.
std::string at(const std::string& ptr, size_t index) { return ptr + "/" + std::to_string(index); }
std::string at(const std::string& ptr, const char* key) { return ptr + "/" + key; }

// Empty for an unknown word, which the checker reports and buildController dereferences untested.
// A new type also needs its case in paramValue and its kind in Checker::parameter.
std::optional<ParamType> paramTypeFrom(const std::string& s) {
  if (s == "int") return ParamType::Int;
  if (s == "float") return ParamType::Float;
  if (s == "bool") return ParamType::Bool;
  return std::nullopt;
}

std::optional<ConditionOp> opFrom(const std::string& s) {
  if (s == "greater") return ConditionOp::Greater;
  if (s == "less") return ConditionOp::Less;
  if (s == "equals") return ConditionOp::Equals;
  if (s == "notEqual") return ConditionOp::NotEqual;
  if (s == "true") return ConditionOp::IsTrue;
  if (s == "false") return ConditionOp::IsFalse;
  return std::nullopt;
}

// Splits the ops into those for bools and those for numbers. An op added to ConditionOp counts as
// a numeric one until it is listed here.
bool isBoolOp(ConditionOp op) { return op == ConditionOp::IsTrue || op == ConditionOp::IsFalse; }

// Stream formatting drops trailing zeros, so a message says 1.25 where std::to_string would say
// 1.250000.
std::string shortNumber(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Collects problems while walking one document.
class Checker {
 public:
  explicit Checker(const std::string& file) : file_(file) {}

  // Good for one document: the problem list is moved out at the end, and the name tables fill up
  // as the walk goes. Parameters and states must be walked before transitions, or names declared
  // in the file would be reported as unknown.
  Problems run(const Json& doc) {
    // Nothing else can have members to look at, so the walk ends with this one problem.
    if (!doc.is_object()) {
      add("", std::string("a controller must be a JSON object, got ") + jsonTypeName(doc));
      return std::move(problems_);
    }
    onlyKnown(doc, "", {"parameters", "defaultState", "states", "transitions"});
    if (const Json* params = member(doc, "", "parameters", Want::Array, false))
      for (size_t i = 0; i < params->size(); ++i) parameter((*params)[i], at("/parameters", i));
    const Json* states = member(doc, "", "states", Want::Array, true);
    // False when the list is missing, of the wrong kind or empty. The checks of state names ask
    // this before they consult states_.
    statesListed_ = states && !states->empty();
    if (states) {
      if (states->empty()) add("/states", "a controller needs at least one state");
      for (size_t i = 0; i < states->size(); ++i) state((*states)[i], at("/states", i));
    }
    // Without states every state name would be unknown; the one problem about that says enough.
    if (const Json* def = member(doc, "", "defaultState", Want::String, true); def && statesListed_)
      knownState(*def, "/defaultState", "default state");
    if (const Json* transitions = member(doc, "", "transitions", Want::Array, false))
      for (size_t i = 0; i < transitions->size(); ++i) transition((*transitions)[i], at("/transitions", i));
    // The move has to be spelled out: returning a data member copies it otherwise.
    return std::move(problems_);
  }

 private:
  void add(const std::string& where, std::string message) {
    problems_.push_back({file_, where, std::move(message)});
  }

  // The member `key` of `obj` if present with the wanted kind; reports it missing (when required)
  // or wrong-typed.
  const Json* member(const Json& obj, const std::string& ptr, const char* key, Want want, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      // A missing member has no pointer of its own, so the problem names its parent: a state
      // without a clip is reported at "/states/0", one whose clip is a number at "/states/0/clip".
      if (required) add(ptr, std::string("missing member \"") + key + "\" (" + wantName(want) + ")");
      return nullptr;
    }
    if (!fits(*it, want)) {
      add(at(ptr, key), std::string("expected ") + wantName(want) + ", got " + jsonTypeName(*it));
      return nullptr;
    }
    // Comes after the kind test because it reads the value as a number. 1e39 is a valid JSON
    // number but too large for a float; refusing it here lets buildController read plain floats
    // and ints.
    if (std::string err = rangeProblem(*it, want); !err.empty()) {
      add(at(ptr, key), std::move(err));
      return nullptr;
    }
    // Points into the document and lives as long as it does. Null covers both "absent" and
    // "already reported", so callers just skip the member.
    return &*it;
  }

  // For array elements, which member() cannot check because they are reached by index and not by
  // key. False means the problem is already recorded and the caller should return.
  bool object(const Json& v, const std::string& ptr, const char* what) {
    if (v.is_object()) return true;
    add(ptr, std::string(what) + " must be an object, got " + jsonTypeName(v));
    return false;
  }

  // Misspelt members would otherwise be ignored silently ("exittime"), so every unknown one counts.
  void onlyKnown(const Json& obj, const std::string& ptr, std::initializer_list<const char*> known) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      // This key comes from the document and may itself hold a "/", the separator of JSON
      // pointers, hence pointerToken.
      if (!ok) add(ptr + "/" + pointerToken(it.key()), "unknown member \"" + it.key() + "\"");
    }
  }

  void parameter(const Json& p, const std::string& ptr) {
    if (!object(p, ptr, "a parameter")) return;
    onlyKnown(p, ptr, {"name", "type", "default"});
    const Json* name = member(p, ptr, "name", Want::String, true);
    const Json* type = member(p, ptr, "type", Want::String, true);
    std::optional<ParamType> t;
    if (type) {
      t = paramTypeFrom(type->get<std::string>());
      if (!t)
        add(at(ptr, "type"),
            "unknown parameter type \"" + type->get<std::string>() + "\" (int, float or bool)");
    }
    // Without a known type there is no telling what the default should be, so it goes unchecked;
    // the type's own problem is already listed.
    if (t) {
      const Want want = *t == ParamType::Int     ? Want::Integer
                        : *t == ParamType::Float ? Want::Number
                                                 : Want::Bool;
      // Called for its reports alone. An int parameter refuses a default of 1.5, a float one takes
      // 1 as well as 1.5.
      member(p, ptr, "default", want, false);
    }
    if (!name) return;
    const std::string n = name->get<std::string>();
    if (n.empty()) {
      add(at(ptr, "name"), "a parameter name must not be empty");
      return;
    }
    // Recorded even when the type is unknown, so that conditions using the name are not also told
    // it does not exist. On a duplicate try_emplace keeps the first entry, whose type then counts
    // for conditions and whose pointer goes into the message.
    auto [it, fresh] = params_.try_emplace(n, Param{t, ptr});
    if (!fresh) add(at(ptr, "name"), "duplicate parameter \"" + n + "\" (first at " + it->second.ptr + ")");
  }

  void state(const Json& s, const std::string& ptr) {
    if (!object(s, ptr, "a state")) return;
    onlyKnown(s, ptr, {"name", "clip"});
    if (const Json* name = member(s, ptr, "name", Want::String, true)) {
      const std::string n = name->get<std::string>();
      // Only a name that passes the first two tests enters states_. "*" has to stay out because
      // buildController reads it as kAnyState in a transition's "from".
      if (n.empty())
        add(at(ptr, "name"), "a state name must not be empty");
      else if (n == "*")
        add(at(ptr, "name"), "\"*\" stands for any state in transitions; a state cannot be named so");
      else if (auto [it, fresh] = states_.try_emplace(n, ptr); !fresh)
        add(at(ptr, "name"), "duplicate state \"" + n + "\" (first at " + it->second + ")");
    }
    // Checked whatever became of the name, so one pass shows the problems of both.
    if (const Json* clipJson = member(s, ptr, "clip", Want::Object, true)) clip(*clipJson, at(ptr, "clip"));
  }

  void clip(const Json& c, const std::string& ptr) {
    onlyKnown(c, ptr, {"duration", "loop", "tracks"});
    // Stays empty when the duration is missing or refused. The tracks are still walked then, but
    // their key times are not compared with the clip's end.
    std::optional<double> duration;
    if (const Json* d = member(c, ptr, "duration", Want::Number, true)) {
      if (d->get<double>() > 0.0)
        duration = d->get<double>();
      else
        add(at(ptr, "duration"), "a clip's duration must be more than 0 seconds");
    }
    member(c, ptr, "loop", Want::Bool, false);
    if (const Json* tracks = member(c, ptr, "tracks", Want::Array, false))
      for (size_t i = 0; i < tracks->size(); ++i) track((*tracks)[i], at(at(ptr, "tracks"), i), duration);
  }

  void track(const Json& t, const std::string& ptr, std::optional<double> duration) {
    if (!object(t, ptr, "a track")) return;
    onlyKnown(t, ptr, {"path", "position", "rotation"});
    if (const Json* path = member(t, ptr, "path", Want::String, true)) {
      const std::string p = path->get<std::string>();
      // "" is the animator's own node; otherwise names separated by single slashes.
      if (!p.empty() && (p.front() == '/' || p.back() == '/' || p.find("//") != std::string::npos))
        add(at(ptr, "path"),
            "path \"" + p + "\" has an empty part (write names separated by single slashes)");
    }
    const Json* position = member(t, ptr, "position", Want::Array, false);
    const Json* rotation = member(t, ptr, "rotation", Want::Array, false);
    // Asks the document and not the two pointers: a "position" of the wrong kind also gives null,
    // and was reported as such already.
    if (!t.contains("position") && !t.contains("rotation"))
      add(ptr, "a track needs \"position\" or \"rotation\" keys");
    if (position) keys(*position, at(ptr, "position"), duration);
    if (rotation) keys(*rotation, at(ptr, "rotation"), duration);
  }

  void keys(const Json& list, const std::string& ptr, std::optional<double> duration) {
    // The samplers assert that a list has a key. Leaving the list out is the way to say that a
    // track does not move or does not turn.
    if (list.empty()) add(ptr, "a key list needs at least one key");
    std::optional<double> previous;
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& k = list[i];
      const std::string kp = at(ptr, i);
      if (!object(k, kp, "a key")) continue;
      onlyKnown(k, kp, {"time", "value"});
      if (const Json* time = member(k, kp, "time", Want::Number, true)) {
        const double tm = time->get<double>();
        if (tm < 0.0)
          add(at(kp, "time"), "a key time must not be negative");
        else if (duration && tm > *duration)
          add(at(kp, "time"),
              "key time " + shortNumber(tm) + " is after the clip's end (" + shortNumber(*duration) + ")");
        // Times must strictly increase, so 0, 0.5, 0.5 is reported at its third key. This is a
        // test apart from the range checks above: after a key at 0, a key at -1 gets both
        // problems.
        if (previous && tm <= *previous)
          add(at(kp, "time"), "keys out of order: time " + shortNumber(tm) + " does not come after " +
                                  shortNumber(*previous));
        // Moves on even past a bad key, so one stray time is reported once: in 0, 5, 1, 2 only the
        // 1 is out of order, and the 2 is measured against it. A key without a usable time leaves
        // the previous one in place.
        previous = tm;
      }
      if (const Json* value = member(k, kp, "value", Want::Array, true)) {
        bool ok = value->size() == 3;
        for (const auto& x : *value) ok = ok && x.is_number();
        if (!ok) {
          add(at(kp, "value"), "expected an array of 3 numbers");
          // The loop below indexes three elements, which a shorter array does not have.
          continue;
        }
        for (size_t n = 0; n < 3; ++n)
          if (std::string err = rangeProblem((*value)[n], Want::Number); !err.empty())
            add(at(at(kp, "value"), n), std::move(err));
      }
    }
  }

  // Needs a string in `name` and states_ already filled; callers also ask statesListed_ first.
  void knownState(const Json& name, const std::string& ptr, const char* role) {
    const std::string n = name.get<std::string>();
    if (!states_.count(n)) add(ptr, std::string(role) + " \"" + n + "\" is not a state of this controller");
  }

  void transition(const Json& t, const std::string& ptr) {
    if (!object(t, ptr, "a transition")) return;
    onlyKnown(t, ptr, {"from", "to", "conditions", "exitTime"});
    const Json* from = member(t, ptr, "from", Want::String, true);
    const Json* to = member(t, ptr, "to", Want::String, true);
    if (from && from->get<std::string>() != "*" && statesListed_)
      knownState(*from, at(ptr, "from"), "source state");
    if (to) {
      if (to->get<std::string>() == "*")
        add(at(ptr, "to"), "\"*\" can only stand in \"from\"");
      else if (statesListed_)
        knownState(*to, at(ptr, "to"), "target state");
    }
    // Compares the two names as written, so "*" to "run" passes even though run is one of the
    // states "*" covers.
    if (from && to && *from == *to) add(ptr, "a transition from a state into itself never fires");
    // Only the lower bound is checked: 2.5, past the clip's first full length, is accepted.
    if (const Json* exit = member(t, ptr, "exitTime", Want::Number, false); exit && exit->get<double>() < 0.0)
      add(at(ptr, "exitTime"), "exitTime is a normalized time and must not be negative");
    if (const Json* conds = member(t, ptr, "conditions", Want::Array, false))
      for (size_t i = 0; i < conds->size(); ++i) condition((*conds)[i], at(at(ptr, "conditions"), i));
  }

  // Checks parameter and op each on its own, then whether they go together, then the value. Each
  // later step needs the earlier ones to have given a result.
  void condition(const Json& c, const std::string& ptr) {
    if (!object(c, ptr, "a condition")) return;
    onlyKnown(c, ptr, {"parameter", "op", "value"});
    const Json* param = member(c, ptr, "parameter", Want::String, true);
    const Json* opJson = member(c, ptr, "op", Want::String, true);
    std::optional<ConditionOp> op;
    if (opJson) {
      op = opFrom(opJson->get<std::string>());
      if (!op)
        add(at(ptr, "op"), "unknown op \"" + opJson->get<std::string>() +
                               "\" (greater, less, equals, notEqual for numbers; true, false for bools)");
    }
    // Points into params_, which no longer changes once the transitions are being walked.
    const Param* p = nullptr;
    if (param) {
      auto it = params_.find(param->get<std::string>());
      if (it == params_.end())
        add(at(ptr, "parameter"),
            "\"" + param->get<std::string>() + "\" is not a parameter of this controller");
      else
        p = &it->second;
    }
    // Asks for presence, not kind: "value": null counts as given, and is then reported as the
    // wrong kind for a numeric parameter.
    const bool hasValue = c.contains("value");
    if (op && isBoolOp(*op) && hasValue)
      add(at(ptr, "value"), "op \"" + opJson->get<std::string>() + "\" takes no value");
    // The rest needs the parameter's type; an unknown type was reported where it is declared.
    if (!op || !p || !p->type) return;
    const std::string& name = param->get<std::string>();
    const bool boolParam = *p->type == ParamType::Bool;
    // Catches both mismatches, "less" on a bool and "true" on an int. The value is not looked at
    // after that, since it is unclear which of the two was meant.
    if (boolParam != isBoolOp(*op)) {
      add(at(ptr, "op"), "op \"" + opJson->get<std::string>() + "\" does not apply to the " +
                             paramTypeName(*p->type) + " parameter \"" + name + "\"");
      return;
    }
    if (boolParam) return;
    // An int parameter is compared with integers only, so "greater" than 1.5 is refused for it.
    const Want want = *p->type == ParamType::Int ? Want::Integer : Want::Number;
    const std::string forParam =
        std::string(" for the ") + paramTypeName(*p->type) + " parameter \"" + name + "\"";
    // Same order as in member(): presence, kind, range. It is written out here so that each
    // message can end with the parameter's type and name.
    if (!hasValue)
      add(ptr, std::string("missing member \"value\" (") + wantName(want) + ")" + forParam);
    else if (!fits(c.at("value"), want))
      add(at(ptr, "value"),
          std::string("expected ") + wantName(want) + ", got " + jsonTypeName(c.at("value")) + forParam);
    else if (std::string err = rangeProblem(c.at("value"), want); !err.empty())
      add(at(ptr, "value"), err + forParam);
  }

  // What conditions need to know of a declared parameter, plus where it was first declared for the
  // duplicate message.
  struct Param {
    std::optional<ParamType> type;  // empty when the declared type is not a known one
    std::string ptr;
  };

  // A reference, so the caller's string must outlive the checker.
  const std::string& file_;
  Problems problems_;
  bool statesListed_ = false;
  std::map<std::string, Param> params_;
  std::map<std::string, std::string> states_;  // name -> pointer of its first declaration
};

// Reads one key list, for positions and rotations alike; `convert` turns the file's three numbers
// into the key's value type. It relies on the checker for three numbers in each value and for
// ascending times, and does not sort.
template <class Key, class Convert>
std::vector<Key> readKeys(const Json& track, const char* member, Convert convert) {
  std::vector<Key> out;
  auto it = track.find(member);
  // An absent list gives an empty one, which Track allows.
  if (it == track.end()) return out;
  for (const auto& k : *it) {
    const auto& v = k.at("value");
    out.push_back(
        {k.at("time").get<float>(), convert(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()))});
  }
  return out;
}

// Sets the member that belongs to `type` and leaves the others at their defaults. A float
// parameter written as 2 becomes 2.0f.
ParamValue paramValue(ParamType type, const Json& v) {
  ParamValue out;
  switch (type) {
    case ParamType::Int: out.i = v.get<int>(); break;
    case ParamType::Float: out.f = v.get<float>(); break;
    case ParamType::Bool: out.b = v.get<bool>(); break;
  }
  return out;
}

}  // namespace

// Joins the parts as they are: "assets" and "man" give "assets/anim/man.json". Ask
// controllerNameProblem about a name before using it here.
std::string controllerFilePath(const std::string& assetsDir, const std::string& name) {
  return assetsDir + "/anim/" + name + ".json";
}

std::string controllerNameProblem(const std::string& name) {
  const std::string err = checkPlainName(name);
  return err.empty() ? err
                     : "animator controller \"" + name + "\" refused: " + err +
                           " (a controller is named by its file in anim/, without folder or \".json\")";
}

// The checker lives until the end of this expression, as long as it needs its reference to `file`.
Problems validateController(const Json& doc, const std::string& file) { return Checker(file).run(doc); }

// Parameters and states are filled in first because findState and findParameter search the
// controller being built; called any earlier they would give -1.
std::shared_ptr<const Controller> buildController(const Json& doc, std::string name) {
  auto c = std::make_shared<Controller>();
  c->name = std::move(name);
  if (auto it = doc.find("parameters"); it != doc.end())
    for (const auto& p : *it) {
      Parameter param;
      param.name = p.at("name").get<std::string>();
      param.type = *paramTypeFrom(p.at("type").get<std::string>());
      // Without a default the parameter starts at 0, 0.0 or false, from ParamValue's own
      // initializers.
      if (auto d = p.find("default"); d != p.end()) param.initial = paramValue(param.type, *d);
      c->parameters.push_back(std::move(param));
    }
  for (const auto& s : doc.at("states")) {
    State state;
    state.name = s.at("name").get<std::string>();
    const Json& clip = s.at("clip");
    state.clip.duration = clip.at("duration").get<float>();
    state.clip.loop = clip.value("loop", false);
    if (auto tracks = clip.find("tracks"); tracks != clip.end())
      for (const auto& t : *tracks) {
        Track track;
        track.path = t.at("path").get<std::string>();
        track.position = readKeys<PositionKey>(t, "position", [](const Vec3& v) { return v; });
        track.rotation = readKeys<RotationKey>(t, "rotation", [](const Vec3& v) { return quatFromEuler(v); });
        state.clip.tracks.push_back(std::move(track));
      }
    // Must come before the move on the next line, which empties the track list. Clips with 2, 5
    // and 3 tracks give 5.
    c->maxTracks = std::max(c->maxTracks, state.clip.tracks.size());
    c->states.push_back(std::move(state));
  }
  c->defaultState = c->findState(doc.at("defaultState").get<std::string>());
  if (auto it = doc.find("transitions"); it != doc.end())
    for (const auto& t : *it) {
      Transition tr;
      const std::string from = t.at("from").get<std::string>();
      // kAnyState is -1, the same number findState gives for an unknown name. An unchecked
      // misspelling would therefore turn into a transition from any state, which is why the
      // document has to be validated first.
      tr.from = from == "*" ? Transition::kAnyState : c->findState(from);
      tr.to = c->findState(t.at("to").get<std::string>());
      // The flag tells an exit time of 0 from none at all, as exitTime is 0 in both cases.
      if (auto exit = t.find("exitTime"); exit != t.end()) {
        tr.hasExitTime = true;
        tr.exitTime = exit->get<float>();
      }
      if (auto conds = t.find("conditions"); conds != t.end())
        for (const auto& cj : *conds) {
          Condition cond;
          // Looked up before the value, which is read according to this parameter's declared type.
          // Conditions with a bool op have no value and keep the default one.
          cond.parameter = c->findParameter(cj.at("parameter").get<std::string>());
          cond.op = *opFrom(cj.at("op").get<std::string>());
          if (auto v = cj.find("value"); v != cj.end())
            cond.value = paramValue(c->parameters[cond.parameter].type, *v);
          tr.conditions.push_back(cond);
        }
      c->transitions.push_back(std::move(tr));
    }
  return c;
}

std::shared_ptr<const Controller> loadControllerFile(const std::string& path, Problems& problems) {
  const std::shared_ptr<const Json> doc = readJsonFileShared(path, problems);
  if (!doc) return nullptr;
  // Kept apart from `problems`, which may already hold those of other files; testing that list
  // instead would refuse a good file for their sake.
  Problems found = validateController(*doc, path);
  if (!found.empty()) {
    problems.insert(problems.end(), found.begin(), found.end());
    return nullptr;
  }
  // The controller is named after its file: "assets/anim/man.json" gives "man".
  return buildController(*doc, std::filesystem::path(path).stem().string());
}

}  // namespace sbs
