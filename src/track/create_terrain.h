// The track generator, on the track root (the node tagged "Terrain"). It puts the course back into
// its starting state at level start, on retry and before a level change: the end gate's doors
// closed, the three end scenes hidden, every floor button raised with its group's "End" shown and
// its stair blocks back below the floor, every "Stairs1" node's "stairs" shown, every stair flight
// (ClimbStairs) watching for the couple again, and the one-person gifts the couple picked
// (`ZhangAis`, filled by the contact behaviours) shown again; diamonds and gifts for both stay
// taken. For the ending it opens
// the doors and shows one end scene.
//
// It also has generator operations that fill the obstacle root with course objects from the pool
// (a pair of gifts across a row, a heart shape) and give them back, and a list shuffle. No level
// calls them today; they stay public for a level that wants them.
//
// The scene it expects below its node (found once, at creation, through lookups(); the button
// groups and "Stairs1" nodes at each reset, through the tables below; a missing piece is skipped,
// and `sidebyside validate` names it from the same tables):
//
//   <track root, tag "Terrain">        CreateTerrain
//     ZhangAi                          the obstacle root
//     End
//       Scence1 Scence2 Scence3        parting, wedding and dance end scenes
//       Door/Men1/pCylinder18          Door1
//       Door/Men1/pCylinder17          Door2
//   anywhere: <group> / <tag "Button"> a floor button; its parent is the button group, which has
//             <group> / End            shown again by the reset
//             <group> / Flights        the flights node (kFlightsNode): the stair blocks (StairBlockMarker)
//             below
//   anywhere: <tag "Stairs1"> / stairs
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/lookup_table.h"
#include "platform/scene/node.h"
#include "platform/services/services.h"

namespace sbs {

// The fixed child name of a button group's flights node: the child that holds the group's stair
// flights (the FloorButton family and their StairBlockMarker blocks). The button contact uses it too.
inline constexpr std::string_view kFlightsNode = "Flights";

// What the course reset finds under each floor button's group (the button's parent).
struct ButtonGroupParts {
  NodeRef end;      // "End", shown again
  NodeRef flights;  // the flights node: its stair blocks go back below the floor
  static const LookupTable<ButtonGroupParts>& lookups();
};

// What the course reset finds under each node tagged "Stairs1".
struct Stairs1Parts {
  NodeRef stairs;  // "stairs", shown again
  static const LookupTable<Stairs1Parts>& lookups();
};

class CreateTerrain : public Behaviour {
  SBS_COMPONENT(CreateTerrain)

 public:
  // What creation finds, and what the scene check asks of a level.
  static const LookupTable<CreateTerrain>& lookups();

  // --- fields, in declaration order (obj1/obj2 are private, below) ---------------------------
  NodeRef obstacleRoot;  // the obstacle root: child "ZhangAi"
  NodeRef partingScene;  // parting: "End/Scence1"
  NodeRef weddingScene;  // wedding: "End/Scence2"
  NodeRef danceScene;    // dance:   "End/Scence3"
  NodeRef leftDoor;      // "End/Door/Men1/pCylinder18"
  NodeRef rightDoor;     // "End/Door/Men1/pCylinder17"
  // Picked gifts the contact behaviours hid, in pick order; a gift picked again after a retry is
  // in it twice. The reset shows them all again. A level may list some of its own.
  std::vector<NodeRef> pickedGifts;

  void onCreate() override;
  void onStart() override;

  // --- the course reset ----------------------------------------------------------------------
  void Init();
  void InitButtonAndStairs();
  void showPickedGiftsAgain();
  // Empties pickedGifts (the list itself stays, so a later reset or pick still has one).
  void forgetPickedGifts();

  // --- the ending ----------------------------------------------------------------------------
  void hideEndScenes();
  void showPartingScene();  // parting
  void showWeddingScene();  // wedding
  void showDanceScene();    // dance
  void OpenTheDoor();

  // --- generator operations ------------------------------------------------------------------
  // One gift pair of kind `listi` (1-7) across row `i`: z = 10 i + 10, x = -1.6 and 1.6, sides
  // drawn at random. Another kind re-places the pair made last (nothing before any pair).
  void placeGiftPair(int i, int listi);
  // Takes pair `listi` (1-7) from the pool into obj1 and obj2, both inactive.
  void takeGiftPair(int listi);
  // Heart shape "zaoxing" + i (1-6) under ZhangAi at local (0, 0, pos).
  void placeHeartShape(int i, int pos);
  // Gives the active heart shapes (HeartShapeMarker) and gifts (PowerUp) under ZhangAi back to the pool.
  void returnCourseObjects();

  // Reorders `list` in place with a clock-seeded generator and returns it. Each index swaps with a
  // partner drawn from 0 to count - 2, so two elements always come back reversed.
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list);

  // The pair made last by takeGiftPair (for the inspector and tests).
  Node* pairFirst() const { return pairFirst_.get(); }
  Node* pairSecond() const { return pairSecond_.get(); }

 private:
  NodeRef pairFirst_;
  NodeRef pairSecond_;
};

template <class T>
std::vector<T>& CreateTerrain::Shuffle(std::vector<T>& list) {
  Random random = Random::clockSeeded();
  for (size_t index = 0; index < list.size(); ++index) {
    const int count = static_cast<int>(list.size());
    const auto partner = static_cast<size_t>(random.range(0, count - 1));
    if (partner != index) std::swap(list[index], list[partner]);
  }
  return list;
}

}  // namespace sbs
