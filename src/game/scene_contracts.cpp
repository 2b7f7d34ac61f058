#include "game/scene_contracts.h"

#include <string>
#include <string_view>
#include <vector>

#include "contacts/man_colider.h"
#include "contacts/woman_colider.h"
#include "couple/climb_stairs.h"
#include "couple/player_control.h"
#include "game/flight_coverage.h"
#include "platform/anim/animator.h"
#include "platform/assets/validate.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_components.h"
#include "scenery/transparent_control.h"
#include "track/button_colidr.h"
#include "track/create_terrain.h"
#include "ui/ui_manager.h"

namespace sbs {

namespace {

// A component a lookup expects on the node it finds.
struct Needs {
  std::string typeName;  // empty: the node alone is enough
  bool (*presentOn)(const Node&) = nullptr;
};

template <class T>
Needs needs() {
  return {T::staticType().name, [](const Node& n) { return n.getComponent<T>() != nullptr; }};
}

struct Lookup {
  enum class Kind { Tag, Child };
  Kind kind;
  std::string name;  // the tag, or the slash path below the behaviour's node
  Needs component;
};

Lookup tag(std::string name, Needs component = {}) {
  return {Lookup::Kind::Tag, std::move(name), std::move(component)};
}
Lookup child(std::string path, Needs component = {}) {
  return {Lookup::Kind::Child, std::move(path), std::move(component)};
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string withArticle(const std::string& typeName) {
  const char c = typeName.empty() ? 'x' : typeName[0];
  const bool vowel = c == 'A' || c == 'E' || c == 'I' || c == 'O';
  return (vowel ? "an " : "a ") + typeName;
}

bool hasInactiveTagged(const Scene& scene, std::string_view tagName) {
  bool found = false;
  scene.forEachNode([&](const Node& n) { found = found || (n.tag == tagName && !n.activeInHierarchy()); });
  return found;
}

// Checks one behaviour's lookups in the order its creation makes them. A missing node is named
// once, at the first segment of its path that is missing, so one absent carrier does not drown
// the report in the outfits below it.
class LookupCheck {
 public:
  LookupCheck(const Scene& scene, const Node& owner, std::string behaviour, const std::string& expectedTag,
              Problems& problems)
      : scene_(scene), owner_(owner), behaviour_(std::move(behaviour)), problems_(problems) {
    ownerName_ =
        owner.tag == expectedTag ? "the node tagged " + inQuotes(expectedTag) : inQuotes(owner.path());
  }

  void run(const std::vector<Lookup>& lookups) {
    for (const auto& l : lookups) l.kind == Lookup::Kind::Tag ? checkTag(l) : checkChild(l);
  }

 private:
  void report(const std::string& what) { problems_.push_back({"", "", behaviour_ + " looks for " + what}); }

  void checkTag(const Lookup& l) {
    const Node* found = scene_.findWithTag(l.name);
    if (!found) {
      std::string what = "an active node tagged " + inQuotes(l.name);
      if (hasInactiveTagged(scene_, l.name)) what += " (the one in the scene is inactive)";
      report(what);
      return;
    }
    if (l.component.presentOn && !l.component.presentOn(*found))
      report(withArticle(l.component.typeName) + " on the node tagged " + inQuotes(l.name) + " (" +
             inQuotes(found->path()) + ")");
  }

  void checkChild(const Lookup& l) {
    // Walk the path one name at a time to find the first missing segment.
    const Node* at = &owner_;
    size_t start = 0;
    while (at && start <= l.name.size()) {
      const size_t slash = l.name.find('/', start);
      const size_t end = slash == std::string::npos ? l.name.size() : slash;
      const std::string prefix = l.name.substr(0, end);
      at = at->find(std::string_view(l.name).substr(start, end - start));
      if (!at) {
        if (!alreadyMissing(prefix)) {
          missing_.push_back(prefix);
          report("a child " + inQuotes(prefix) + " of " + ownerName_);
        }
        return;
      }
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (at && l.component.presentOn && !l.component.presentOn(*at))
      report(withArticle(l.component.typeName) + " on its child " + inQuotes(l.name) + " (under " +
             ownerName_ + ")");
  }

  bool alreadyMissing(const std::string& prefix) const {
    for (const auto& m : missing_)
      if (prefix == m || prefix.rfind(m + "/", 0) == 0) return true;
    return false;
  }

  const Scene& scene_;
  const Node& owner_;
  std::string behaviour_;
  std::string ownerName_;
  Problems& problems_;
  std::vector<std::string> missing_;
};

const std::vector<Lookup>& playerControlLookups() {
  // The carriers, their animators and the outfits under them, the end area, the camera and the
  // overlay: everything the couple controller keeps a reference to.
  static const std::vector<Lookup> lookups = {
      child("Man"),
      child("Woman"),
      child("Man/Man", needs<Animator>()),
      child("Woman/Women", needs<Animator>()),
      tag("End"),
      child("Man/Man/Genesis8Male/Wedding_Suit"),
      child("Woman/Women/Genesis8Female/Wedding_dress"),
      child("Man/Man/Genesis8Male/TshiftMan"),
      child("Woman/Women/Genesis8Female/TshiftWomen"),
      child("Man/Man/Genesis8Male/sailor_suit_man"),
      child("Woman/Women/Genesis8Female/sailor_suit"),
      child("Man/Man/Genesis8Male/Shift_jersey"),
      child("Woman/Women/Genesis8Female/ShiftDress"),
      tag("MainCamera"),
      tag("UIM", needs<UIManager>()),
  };
  return lookups;
}

const std::vector<Lookup>& uiManagerLookups() {
  // In the order the overlay makes them at creation.
  static const std::vector<Lookup> lookups = {
      tag("Player", needs<PlayerControl>()),
      tag("Terrain", needs<CreateTerrain>()),
      child("Slider/Love_Fill"),
      child("Slider/Love_Fill/RightLove", needs<Image>()),
      child("Slider/Love_Fill/LeftLove", needs<Image>()),
      child("Slider/Love_Fill/RightLine", needs<Image>()),
      child("Slider/Love_Fill/LeftLine", needs<Image>()),
      child("GemaWate"),
      child("GemaWate/ZuanShi/NumText", needs<Text>()),
      child("GemaWate/Level/LevelText", needs<Text>()),
      child("Game Interface"),
      child("Game Interface/ZuanShi/Continue", needs<Button>()),
      child("Game Interface/ZuanShi/Retry", needs<Button>()),
      child("Game Interface/LevelText", needs<Text>()),
      child("Game Interface/Text", needs<Text>()),
      child("Game Interface/Image", needs<Image>()),
      child("GemaWate/TAPTOPLAY"),
      child("Slider/Love_Fill/CardglowType"),
  };
  return lookups;
}

const std::vector<Lookup>& createTerrainLookups() {
  // The obstacle root, the end scenes and the gate's doors, in the order creation finds them.
  static const std::vector<Lookup> lookups = {
      child("ZhangAi"),
      child("End/Scence1"),
      child("End/Scence2"),
      child("End/Scence3"),
      child("End/Door/Men1/pCylinder18"),
      child("End/Door/Men1/pCylinder17"),
  };
  return lookups;
}

// What the course reset needs of each floor button's group: the "End" it shows again and the
// flights node whose blocks it lowers.
const std::vector<Lookup>& buttonGroupLookups() {
  static const std::vector<Lookup> lookups = {child("End"), child(std::string(kFlightsNode))};
  return lookups;
}

const std::vector<Lookup>& stairs1Lookups() {
  static const std::vector<Lookup> lookups = {child("stairs")};
  return lookups;
}

// The marks the endings read under the end area (the node tagged "End"), in the order the wedding,
// the dance and the parting look for them.
const std::vector<Lookup>& endingMarkLookups() {
  static const std::vector<Lookup> lookups = {
      child("Scence2/StartPos"), child("Scence3/StartPos"), child("Scence1/StartPos"),
      child("Scence1/EndPos1"),  child("Scence1/EndPos2"),
  };
  return lookups;
}

// A stair flight's marks and the couple it lifts, in the order its creation finds them.
const std::vector<Lookup>& climbStairsLookups() {
  static const std::vector<Lookup> lookups = {
      child("stepRayUpper"), child("stepTopPos"), child("stepJumpPos"),
      child("HideStair"),    child("stairs"),     tag("Player", needs<PlayerControl>()),
  };
  return lookups;
}

// How many blocks each member of the family finds and which end piece under its parent it shows.
struct FlightNeeds {
  const char* typeName;
  int blocks;
  const char* endPiece;  // null: none
};

constexpr FlightNeeds kFlights[] = {
    {"ButtonColidr", 9, nullptr},       {"ButtonColidr1", 9, "End"},
    {"ButtonColidr2", 5, "End/BigEnd"}, {"ButtonColidr3", 5, "End/BigEnd"},
    {"ButtonColidr4", 6, "End/BigEnd"}, {"ButtonColidr5", 3, "End/BigEnd"},
};

// The sight line runs to the man: the child "Man" of the couple's root.
void checkTransparentControlContract(const Scene& scene, const Node& owner, Problems& problems) {
  LookupCheck(scene, owner, "TransparentControl", "", problems).run({tag("Player")});
  if (const Node* player = scene.findWithTag("Player"))
    LookupCheck(scene, *player, "TransparentControl", "Player", problems).run({child("Man")});
}

// What a character's contact behaviour finds: the couple's controller on its node or an ancestor,
// the track and the overlay by tag; and, for the floor buttons it may press, each group's flights
// node (and for the man "BasicZoneYellow"), and the volume of the pool a button switches off.
void checkContactContract(const Scene& scene, const Node& owner, const std::string& behaviour, bool man,
                          Problems& problems) {
  if (!owner.getComponentInParent<PlayerControl>())
    problems.push_back(
        {"", "",
         behaviour + " looks for a PlayerControl on " + inQuotes(owner.path()) + " or one of its ancestors"});
  LookupCheck(scene, owner, behaviour, "", problems)
      .run({tag("Terrain", needs<CreateTerrain>()), tag("UIM", needs<UIManager>())});
  std::vector<Node*> found;
  scene.findAllWithTag("Button", found);
  for (const Node* button : found) {
    const Node* group = button->parent();
    if (!group) continue;  // named by CreateTerrain's check
    std::vector<Lookup> lookups = {child(std::string(kFlightsNode))};
    if (man) lookups.push_back(child("BasicZoneYellow"));
    LookupCheck(scene, *group, behaviour, "", problems).run(lookups);
  }
  if (const Node* poolDown = scene.findWithTag("PoolDown"))
    LookupCheck(scene, *poolDown, behaviour, "PoolDown", problems)
        .run({child("Cube.003", needs<BoxCollider>())});
}

}  // namespace

void checkPlayerControlContract(const Scene& scene, const Node& owner, Problems& problems) {
  LookupCheck(scene, owner, "PlayerControl", "Player", problems).run(playerControlLookups());
  // The endings read their marks under the end area; without the area itself that is named above.
  if (const Node* end = scene.findWithTag("End"))
    LookupCheck(scene, *end, "PlayerControl", "End", problems).run(endingMarkLookups());
}

void checkUIManagerContract(const Scene& scene, const Node& owner, Problems& problems) {
  LookupCheck(scene, owner, "UIManager", "UIM", problems).run(uiManagerLookups());
}

void checkCreateTerrainContract(const Scene& scene, const Node& owner, Problems& problems) {
  LookupCheck(scene, owner, "CreateTerrain", "Terrain", problems).run(createTerrainLookups());
  // The reset walks the active buttons and "Stairs1" nodes, as the check does.
  std::vector<Node*> found;
  scene.findAllWithTag("Button", found);
  for (const Node* button : found) {
    if (const Node* group = button->parent())
      LookupCheck(scene, *group, "CreateTerrain", "", problems).run(buttonGroupLookups());
    else
      problems.push_back(
          {"", "",
           "CreateTerrain looks for the group (the parent node) of the button " + inQuotes(button->path())});
  }
  found.clear();
  scene.findAllWithTag("Stairs1", found);
  for (const Node* stairs1 : found)
    LookupCheck(scene, *stairs1, "CreateTerrain", "", problems).run(stairs1Lookups());
}

void checkButtonColidrContract(const Scene& scene, const std::string& typeName, const Node& owner,
                               Problems& problems) {
  for (const FlightNeeds& f : kFlights) {
    if (typeName != f.typeName) continue;
    std::vector<Lookup> blocks;
    for (int k = 1; k <= f.blocks; ++k) blocks.push_back(child("Cube" + std::to_string(k)));
    LookupCheck(scene, owner, typeName, "", problems).run(blocks);
    if (!f.endPiece) return;
    if (const Node* parent = owner.parent())
      LookupCheck(scene, *parent, typeName, "", problems).run({child(f.endPiece)});
    else
      problems.push_back({"", "",
                          typeName + " looks for a parent node of " + inQuotes(owner.path()) +
                              " (with a child " + inQuotes(f.endPiece) + ")"});
    return;
  }
}

void checkClimbStairsContract(const Scene& scene, const Node& owner, Problems& problems) {
  LookupCheck(scene, owner, "ClimbStairs", "", problems).run(climbStairsLookups());
}

void checkManColiderContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkContactContract(scene, owner, "ManColider", /*man=*/true, problems);
}

void checkWomanColiderContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkContactContract(scene, owner, "WomanColider", /*man=*/false, problems);
}

void registerSceneContracts() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  registerContract(PlayerControl::staticType().name, checkPlayerControlContract);
  registerContract(ClimbStairs::staticType().name, checkClimbStairsContract);
  registerContract(ClimbStairs::staticType().name, checkFlightCoverage);
  registerContract(UIManager::staticType().name, checkUIManagerContract);
  registerContract(CreateTerrain::staticType().name, checkCreateTerrainContract);
  registerContract(TransparentControl::staticType().name, checkTransparentControlContract);
  registerContract(ManColider::staticType().name, checkManColiderContract);
  registerContract(WomanColider::staticType().name, checkWomanColiderContract);
  for (const FlightNeeds& f : kFlights) {
    const std::string typeName = f.typeName;
    registerContract(typeName, [typeName](const Scene& scene, const Node& owner, Problems& problems) {
      checkButtonColidrContract(scene, typeName, owner, problems);
    });
  }
}

}  // namespace sbs
