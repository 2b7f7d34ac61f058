/*
 * Connects the behaviours' lookup tables to the scene validator. registerSceneContracts files the
 * checks under type names, and each check receives the scene, the node that owns the component and
 * the list it appends problems to. The simple checks read one table from the owner; those for the
 * couple, the track and the contacts go on to tables read from other nodes, such as button groups,
 * the end area or stairs.
 */
#include "game/scene_contracts.h"

#include <string>
#include <vector>

#include "contacts/contact_steps.h"
#include "contacts/man_contacts.h"
#include "contacts/woman_contacts.h"
#include "couple/climb_stairs.h"
#include "couple/player_control.h"
#include "game/flight_coverage.h"
#include "game/pit_cover.h"
#include "platform/assets/validate.h"
#include "platform/physics/colliders.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/scene.h"
#include "scenery/transparent_control.h"
#include "track/create_terrain.h"
#include "track/floor_button.h"
#include "ui/ui_manager.h"

namespace sbs {

namespace {

// Each behaviour's own table, read as its creation resolves it.
template <class B>
void checkTable(const Scene& scene, const Node& owner, Problems& problems) {
  checkLookups(scene, owner, B::lookups(), B::staticType().name, problems);
}

// Turns the template into a plain function with the signature the other checks have, for a
// behaviour whose own table is all there is to check.
template <class B>
void registerTable() {
  registerContract(B::staticType().name, checkTable<B>);
}

// Calls `visit(group)` for the group (the parent) of every active floor button.
template <class Fn>
void forEachButtonGroup(const Scene& scene, Fn&& visit) {
  // A group holding two tagged buttons is visited twice, and a button without a parent is visited
  // with a null group, so visitors must test for it.
  std::vector<Node*> found;
  scene.findAllWithTag("Button", found);
  for (const Node* button : found) visit(*button, button->parent());
}

// What a character's contact behaviour finds (the couple, the track, the overlay), the parts of
// every button group it may press, and the pool a press switches off.
void checkContactContract(const Scene& scene, const Node& owner, const std::string& behaviour,
                          const LookupList& own, unsigned pressSet, Problems& problems) {
  checkLookups(scene, owner, own, behaviour, problems);
  forEachButtonGroup(scene, [&](const Node&, const Node* group) {
    // `pressSet` tells the lookup which character presses, since the man and the woman need
    // different parts of the same group. A null group is passed over here because the
    // CreateTerrain check reports it.
    if (group) checkLookups(scene, *group, PressedGroupParts::lookups(), behaviour, problems, pressSet);
  });
  // Stands outside the loop because it is looked up from the owner, not from a group; it runs once
  // even in a scene without buttons.
  checkLookups(scene, owner, PoolDownParts::lookups(), behaviour, problems);
}

}  // namespace

void checkPlayerControlContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkTable<PlayerControl>(scene, owner, problems);
  // The endings read their marks under the end area; without the area itself that is named above.
  if (const Node* end = scene.findWithTag("End"))
    checkLookups(scene, *end, EndMarks::lookups(), "PlayerControl", problems);
}

void checkUIManagerContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkTable<UIManager>(scene, owner, problems);
}

void checkCreateTerrainContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkTable<CreateTerrain>(scene, owner, problems);
  // The reset walks the active buttons and "Stairs1" nodes, as the check does.
  forEachButtonGroup(scene, [&](const Node& button, const Node* group) {
    // A button at the top of the scene has no group to read a table from, so the problem names the
    // button's path instead.
    if (group)
      checkLookups(scene, *group, ButtonGroupParts::lookups(), "CreateTerrain", problems);
    else
      problems.push_back(
          {"", "",
           "CreateTerrain looks for the group (the parent node) of the button \"" + button.path() + "\""});
  });
  std::vector<Node*> found;
  scene.findAllWithTag("Stairs1", found);
  // Each tagged node is checked as the root of its own parts. A scene with none adds no problem.
  for (const Node* stairs1 : found)
    checkLookups(scene, *stairs1, Stairs1Parts::lookups(), "CreateTerrain", problems);
}

void checkClimbStairsContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkTable<ClimbStairs>(scene, owner, problems);
}

void checkManColiderContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkContactContract(scene, owner, "ManColider", ManContacts::lookups(), PressedGroupParts::kByMan,
                       problems);
}

void checkWomanColiderContract(const Scene& scene, const Node& owner, Problems& problems) {
  checkContactContract(scene, owner, "WomanColider", WomanContacts::lookups(), PressedGroupParts::kByWoman,
                       problems);
}

void registerSceneContracts() {
  // Registering adds to what a type already has, as the two ClimbStairs entries below rely on, so
  // a second pass would run the checks twice and repeat their problems.
  static bool registered = false;
  if (registered) return;
  registered = true;
  registerContract(PlayerControl::staticType().name, checkPlayerControlContract);
  registerContract(ClimbStairs::staticType().name, checkClimbStairsContract);
  // A second check under the same type name: the one above covers what the flight looks up, this
  // one is kept apart in flight_coverage.
  registerContract(ClimbStairs::staticType().name, checkFlightCoverage);
  // Filed under the collider's type, so it is called for ordinary boxes too; checkPitCover returns
  // at once unless the owner has the pit tag.
  registerContract(BoxCollider::staticType().name, checkPitCover);
  registerContract(UIManager::staticType().name, checkUIManagerContract);
  registerContract(CreateTerrain::staticType().name, checkCreateTerrainContract);
  registerTable<TransparentControl>();
  registerContract(ManContacts::staticType().name, checkManColiderContract);
  registerContract(WomanContacts::staticType().name, checkWomanColiderContract);
  // The type name is the key, so each button type needs an entry of its own; a new one must be
  // added here to have its table checked.
  registerTable<FloorButton>();
  registerTable<FloorButton1>();
  registerTable<FloorButton2>();
  registerTable<FloorButton3>();
  registerTable<FloorButton4>();
  registerTable<FloorButton5>();
}

}  // namespace sbs
