/*
 * Puts the track back for a new attempt, stages its ending and places pooled objects on it.
 * Creation resolves the fixed pieces (doors, end scenes, obstacle root) once, and Init then works
 * on those references, while buttons, "Stairs1" nodes and flights are searched for again at each
 * reset. pickedGifts carries state between attempts: a reset shows its entries but does not remove
 * them. The generator operations share the obstacle root and the pair references, which
 * takeGiftPair fills and placeGiftPair then positions, parents and shows.
 */
#include "track/create_terrain.h"

#include <string>

#include "couple/climb_stairs.h"
#include "platform/loop/world.h"
#include "platform/safe_calls.h"
#include "platform/scene/scene.h"
#include "platform/tween/tweens.h"
#include "track/markers.h"
#include "track/object_pool_manager.h"
#include "track/power_up.h"

namespace sbs {

namespace {

// Where the reset puts things back.
constexpr float kButtonRaisedY = 0.05f;
// A local height, like the targets of the raise: a block that rises to 0.16 travels 3.34 units
// from here.
constexpr float kBlockHiddenY = -3.18f;
// The gifts' row: 10 units apart from z = 10, one on each side of the centre line.
constexpr float kRowSpacing = 10.0f;
// The two gifts of a row take opposite signs of this, so they stand 3.2 apart.
constexpr float kGiftX = 1.6f;
constexpr float kDoorSwingSeconds = 1.0f;

// The seven gift pairs: the man's gift first, the woman's second.
constexpr const char* kPairs[7][2] = {
    {"Basketball", "Lipstick"},  {"Hat_Man", "Hat_Woman"},     {"Shoe_Man", "High_heeled_shoes"},
    {"Watch", "necklace"},       {"Skirt_Man", "Skirt_Woman"}, {"Wallet", "Lady_bag"},
    {"tobacco pipe", "perfume"},
};

// The shape number is one-based, so shape i is entry i - 1.
constexpr const char* kHeartShapes[6] = {"zaoxing1", "zaoxing2", "zaoxing3",
                                         "zaoxing4", "zaoxing5", "zaoxing6"};

using safe::setActive;

// Keeps x and z, so a button or block stays at its place in the layout.
void setLocalY(Node& n, float y) {
  const Vec3 p = n.localPosition();
  n.setLocalPosition({p.x, y, p.z});
}

// Every node carrying a T at or below `root` that is active in the hierarchy, collected before
// anything is changed (giving a node back to the pool moves it out of the subtree).
template <class T>
std::vector<Node*> activeMarked(const Node& root) {
  std::vector<T*> marks;
  root.getComponentsInChildren<T>(marks);
  std::vector<Node*> nodes;
  nodes.reserve(marks.size());
  // A node counts only if all its ancestors are active too; one whose own flag is on below a
  // hidden parent is left out.
  for (T* m : marks)
    if (m->node()->activeInHierarchy()) nodes.push_back(m->node());
  return nodes;
}

}  // namespace

// Several registered names differ from the C++ ones, and two of them differ by a single letter:
// "ClearZhangAis" empties the list of picked gifts, while "ClearZhangAi" gives the objects under
// the obstacle root back to the pool.
const TypeInfo& CreateTerrain::staticType() {
  static const TypeInfo type = TypeBuilder<CreateTerrain>("CreateTerrain")
                                   .state("ZhangAi", &CreateTerrain::obstacleRoot)
                                   .state("obj1", &CreateTerrain::pairFirst_)
                                   .state("obj2", &CreateTerrain::pairSecond_)
                                   .state("Scence1", &CreateTerrain::partingScene)
                                   .state("Scence2", &CreateTerrain::weddingScene)
                                   .state("Scence3", &CreateTerrain::danceScene)
                                   .state("Door1", &CreateTerrain::leftDoor)
                                   .state("Door2", &CreateTerrain::rightDoor)
                                   .field("ZhangAis", &CreateTerrain::pickedGifts)
                                   .method("Init", &CreateTerrain::Init)
                                   .method("InitButtonAndStairs", &CreateTerrain::InitButtonAndStairs)
                                   .method("InitZhangAi", &CreateTerrain::showPickedGiftsAgain)
                                   .method("ClearZhangAis", &CreateTerrain::forgetPickedGifts)
                                   .method("HideAllScence", &CreateTerrain::hideEndScenes)
                                   .method("ShowScenceOne", &CreateTerrain::showPartingScene)
                                   .method("ShowScenceTwo", &CreateTerrain::showWeddingScene)
                                   .method("ShowScenceThree", &CreateTerrain::showDanceScene)
                                   .method("OpenTheDoor", &CreateTerrain::OpenTheDoor)
                                   .method("ClearZhangAi", &CreateTerrain::returnCourseObjects)
                                   .build();
  return type;
}

// The paths start at the track root. obj1 and obj2 are not in the table, since takeGiftPair fills
// them from the pool.
const LookupTable<CreateTerrain>& CreateTerrain::lookups() {
  static const auto table = LookupTable<CreateTerrain>("Terrain")
                                .child("ZhangAi", &CreateTerrain::obstacleRoot)
                                .child("End/Scence1", &CreateTerrain::partingScene)
                                .child("End/Scence2", &CreateTerrain::weddingScene)
                                .child("End/Scence3", &CreateTerrain::danceScene)
                                .child("End/Door/Men1/pCylinder18", &CreateTerrain::leftDoor)
                                .child("End/Door/Men1/pCylinder17", &CreateTerrain::rightDoor);
  return table;
}

// Resolved against a group node into a plain struct, not into a component, so the reset can use
// one table for every button group.
const LookupTable<ButtonGroupParts>& ButtonGroupParts::lookups() {
  static const auto table = LookupTable<ButtonGroupParts>()
                                .child("End", &ButtonGroupParts::end)
                                .child(std::string(kFlightsNode), &ButtonGroupParts::flights);
  return table;
}

const LookupTable<Stairs1Parts>& Stairs1Parts::lookups() {
  static const auto table = LookupTable<Stairs1Parts>().child("stairs", &Stairs1Parts::stairs);
  return table;
}

void CreateTerrain::onCreate() { lookups().resolve(*this); }

// Init depends on the references onCreate resolved; without them it would pass over the doors and
// end scenes as missing.
void CreateTerrain::onStart() { Init(); }

// --- the course reset ------------------------------------------------------------------------

void CreateTerrain::Init() {
  // Closed at once. A swing still under way would open them again, so it goes too.
  for (const NodeRef& door : {leftDoor, rightDoor})
    if (Node* d = door.get()) {
      if (World* w = world()) w->tweens().kill(*d);
      d->setLocalEulerAngles({0.0f, 0.0f, 0.0f});
    }
  hideEndScenes();
  InitButtonAndStairs();
  showPickedGiftsAgain();
}

void CreateTerrain::InitButtonAndStairs() {
  Scene* scene = node()->scene();
  // Outside a scene there is nothing to search, so the whole step is skipped.
  if (!scene) return;
  std::vector<Node*> found;
  scene->findAllWithTag("Button", found);
  for (Node* button : found) {
    // Done before the parent check: a button without a group is still raised, and only the group's
    // pieces are passed over.
    setLocalY(*button, kButtonRaisedY);
    Node* group = button->parent();
    if (!group) continue;
    // Made anew for each button, so a piece missing in this group cannot be mistaken for the
    // previous group's.
    ButtonGroupParts parts;
    ButtonGroupParts::lookups().resolve(*group, parts);
    setActive(parts.end, true);
    if (Node* flights = parts.flights.get())
      for (Node* block : activeMarked<StairBlockMarker>(*flights)) {
        // Lowered as well as hidden, because the raise moves a block to its target height from
        // wherever it stands. One left at the top would reappear there with no visible rise.
        setLocalY(*block, kBlockHiddenY);
        block->setActive(false);
      }
  }
  // Emptied before reuse, so the buttons above are not handled again as "Stairs1" nodes.
  found.clear();
  scene->findAllWithTag("Stairs1", found);
  for (Node* stairs1 : found) {
    Stairs1Parts parts;
    Stairs1Parts::lookups().resolve(*stairs1, parts);
    setActive(parts.stairs, true);
  }
  // Every flight, hidden ones too (a button group's flights wait inactive until it is pressed),
  // lifts again in the next attempt.
  std::vector<ClimbStairs*> flights;
  for (const auto& root : scene->roots()) root->getComponentsInChildren<ClimbStairs>(flights, true);
  for (ClimbStairs* flight : flights) flight->Rearm();
}

// A gift listed twice is simply switched on twice.
void CreateTerrain::showPickedGiftsAgain() {
  // Not emptied: a gift picked again after this reset is appended once more.
  for (const NodeRef& item : pickedGifts) setActive(item, true);
}

// Leaves the gifts themselves as they are. One that is hidden at this point stays hidden, and a
// later reset no longer reaches it, so call showPickedGiftsAgain first when the gifts should come
// back.
void CreateTerrain::forgetPickedGifts() { pickedGifts.clear(); }

// --- the ending ------------------------------------------------------------------------------

void CreateTerrain::hideEndScenes() {
  setActive(partingScene, false);
  setActive(weddingScene, false);
  setActive(danceScene, false);
}

// Like the other two show methods, sets all three scenes, so the result does not depend on which
// one was showing before.
void CreateTerrain::showPartingScene() {
  setActive(partingScene, true);
  setActive(weddingScene, false);
  setActive(danceScene, false);
}

void CreateTerrain::showWeddingScene() {
  setActive(partingScene, false);
  setActive(weddingScene, true);
  setActive(danceScene, false);
}

void CreateTerrain::showDanceScene() {
  setActive(partingScene, false);
  setActive(weddingScene, false);
  setActive(danceScene, true);
}

// Only starts the swings, which run on for a second after the call returns. Init sets the angles
// back to zero.
void CreateTerrain::OpenTheDoor() {
  World* w = world();
  if (!w) return;
  // Opposite ways, so the gate swings open from the middle.
  if (Node* d = leftDoor.get()) w->tweens().rotateLocalEuler(*d, {0.0f, 90.0f, 0.0f}, kDoorSwingSeconds);
  if (Node* d = rightDoor.get()) w->tweens().rotateLocalEuler(*d, {0.0f, -90.0f, 0.0f}, kDoorSwingSeconds);
}

// --- generator operations --------------------------------------------------------------------

void CreateTerrain::placeGiftPair(int i, int listi) {
  // Leaves the pair references alone when listi is outside 1 to 7 or there is no pool. The pair
  // taken before is then moved: placeGiftPair(2, 9) puts it at z = 30.
  takeGiftPair(listi);
  Node* first = pairFirst_.get();
  Node* second = pairSecond_.get();
  if (!first && !second) return;  // another kind before any pair: nothing to place
  World* w = world();
  // The upper bound is not drawn, so r runs from 1 to 99. An odd r puts the first gift at x = -1.6
  // and the second at 1.6, and an even r swaps them. Without a world r is 1, the odd case.
  const int r = w ? w->services().random.range(1, 100) : 1;
  // Row 0 lies at z = 10 and row 3 at z = 40.
  const float z = kRowSpacing * static_cast<float>(i) + kRowSpacing;
  const float side = r % 2 == 1 ? -kGiftX : kGiftX;
  // World positions: a fresh pair stands at the scene root, where the pool leaves it.
  if (first) first->setPosition({side, 0.0f, z});
  if (second) second->setPosition({-side, 0.0f, z});
  Node* root = obstacleRoot.get();
  // Without an obstacle root the pair is still placed and shown, but keeps the parent it has.
  if (root) {
    if (first) first->setParent(root);
    if (second) second->setParent(root);
  }
  // A fresh pair comes inactive from takeGiftPair, so it first appears once it is in position.
  if (first) first->setActive(true);
  if (second) second->setActive(true);
}

void CreateTerrain::takeGiftPair(int listi) {
  if (listi < 1 || listi > 7) return;
  ObjectPoolManager* pool = ObjectPoolManager::of(world());
  if (!pool) {
    if (World* w = world()) w->services().log.error("CreateTerrain: no ObjectPoolManager in the scene");
    return;
  }
  // listi counts from one: 4 takes "Watch" and "necklace".
  const auto& pair = kPairs[listi - 1];
  // Overwrites the references to the previous pair without giving its nodes back; active gifts
  // under the obstacle root go back through returnCourseObjects.
  pairFirst_ = pool->GetObject(pair[0]);
  pairSecond_ = pool->GetObject(pair[1]);
  setActive(pairFirst_, false);
  setActive(pairSecond_, false);
}

void CreateTerrain::placeHeartShape(int i, int pos) {
  // A number outside the six shapes is ignored without a log entry.
  if (i < 1 || i > 6) return;
  ObjectPoolManager* pool = ObjectPoolManager::of(world());
  if (!pool) {
    if (World* w = world()) w->services().log.error("CreateTerrain: no ObjectPoolManager in the scene");
    return;
  }
  Node* shape = pool->GetObject(kHeartShapes[i - 1]);
  if (!shape) return;
  if (Node* root = obstacleRoot.get()) shape->setParent(root);
  // Set after the parenting, so pos is measured from the obstacle root. Without that root it is
  // measured from whatever parent the shape has.
  shape->setLocalPosition({0.0f, 0.0f, static_cast<float>(pos)});
}

void CreateTerrain::returnCourseObjects() {
  Node* root = obstacleRoot.get();
  ObjectPoolManager* pool = ObjectPoolManager::of(world());
  if (!root) return;
  if (!pool) {
    if (World* w = world()) w->services().log.error("CreateTerrain: no ObjectPoolManager in the scene");
    return;
  }
  // Each goes back under its own name: the pool named it so when it made it.
  for (Node* shape : activeMarked<HeartShapeMarker>(*root)) pool->AddObjectToPool(shape->name, shape);
  // Collected only after the shapes have left the subtree, so a gift inside a returned shape goes
  // with it and is not handed back separately. Hidden gifts are not collected and stay under the
  // root.
  for (Node* gift : activeMarked<PowerUp>(*root)) pool->AddObjectToPool(gift->name, gift);
}

}  // namespace sbs
