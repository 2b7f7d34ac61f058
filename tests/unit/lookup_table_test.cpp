// Lookup tables: one declaration of what a component finds in its scene, resolved into members
// and checked for what a scene lacks. Each case changes one piece of a small scene built in code
// and names both the members left empty and the exact report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/lookup_table.h"
#include "platform/scene/scene.h"

namespace sbs {
namespace {

// Carries no data and no hooks: the tests only ask whether a lookup found one on the right node.
class Marker : public Behaviour {
  SBS_COMPONENT(Marker)
};
const TypeInfo& Marker::staticType() {
  static const TypeInfo type = TypeBuilder<Marker>("Marker").build();
  return type;
}

// What the table fills. The two constants are set flags with distinct bits, passed as the sets
// argument to pick entries. The members cover the kinds of target used here: a raw component
// pointer, a node reference, a list of node references and a component handle.
struct Parts {
  static constexpr unsigned kFirst = 1;
  static constexpr unsigned kLater = 2;

  Marker* couple = nullptr;
  NodeRef hat;
  std::vector<NodeRef> cubes;
  NodeRef end;
  Marker* above = nullptr;
  Handle<Marker> volume;
  NodeRef later;
};

// Built once, on the first call, then shared by the tests. in() and optional() apply to the entry
// declared just before them: hat belongs to kFirst, later to kLater, and the PoolDown entry may
// lack its tagged node. An entry without in() is resolved whichever set is asked for.
const LookupTable<Parts>& partsLookups() {
  static const auto table = LookupTable<Parts>()
                                .tag("Player", &Parts::couple)
                                .tag("Player", &Parts::hat, "Man/Hat")
                                .in(Parts::kFirst)
                                .numbered("Cube", 3, &Parts::cubes)
                                .parentChild("End", &Parts::end)
                                .ancestors(&Parts::above)
                                .tag("PoolDown", &Parts::volume, "Vol")
                                .optional()
                                .child("Later", &Parts::later)
                                .in(Parts::kLater);
  return table;
}
// Entry indexes in the order partsLookups() declares them, with kEntries as their number. An entry
// added or moved there must be added or moved here too, or filled() is asked about the wrong one.
enum Entry { kCouple, kHat, kCubes, kEnd, kAbove, kVolume, kLater, kEntries };

// The scene: a tagged couple with a marker and Man/Hat; Track (with a marker) / Group / Flight,
// the owner, with Cube1-3 and Later, and Group/End; a pool tagged "PoolDown" with a marked "Vol".
struct Fixture {
  Scene scene{"s"};
  Node* couple;
  Node* track;
  Node* flight;
  Node* pool;

  // With markers false the nodes, names and tags stay the same and just the three Marker
  // components are left out, so lookups of plain nodes still succeed while lookups of a component
  // fail.
  explicit Fixture(bool markers = true) {
    couple = scene.addRoot("Couple");
    couple->tag = "Player";
    couple->addChild("Man")->addChild("Hat");
    track = scene.addRoot("Track");
    Node* group = track->addChild("Group");
    flight = group->addChild("Flight");
    for (const char* cube : {"Cube1", "Cube2", "Cube3"}) flight->addChild(cube);
    flight->addChild("Later");
    group->addChild("End");
    pool = scene.addRoot("Pool");
    pool->tag = "PoolDown";
    Node* volume = pool->addChild("Vol");
    if (markers) {
      couple->addComponent<Marker>();
      track->addComponent<Marker>();
      volume->addComponent<Marker>();
    }
  }
};

// Runs the checker with Flight as the owner and keeps just the message texts, in the order
// reported, so a test compares the whole report at once and an extra line fails it as surely as a
// missing one.
std::vector<std::string> check(const Fixture& f, unsigned sets = LookupList::kEverySet) {
  Problems problems;
  checkLookups(f.scene, *f.flight, partsLookups(), "Flight", problems, sets);
  std::vector<std::string> lines;
  for (const Problem& p : problems) lines.push_back(p.message);
  return lines;
}

// Asks about the whole table whatever sets were resolved, so an entry outside the requested set
// shows up here as empty.
std::vector<int> emptyEntries(const Parts& parts) {
  std::vector<int> empty;
  for (int k = 0; k < kEntries; ++k)
    if (!partsLookups().filled(parts, static_cast<size_t>(k))) empty.push_back(k);
  return empty;
}

// The report names the first missing step of a path: with Man renamed, the message asks for Man,
// not Hat. Losing Cube2 makes the whole cubes entry count as empty, though Cube1 and Cube3 are
// still there. optional() excuses an absent pool, but not a tagged pool without its Vol.
TEST(LookupTable, EachMissingPieceLeavesItsMembersEmptyAndIsNamedOnce) {
  struct Case {
    const char* what;
    bool markers;
    std::function<void(Fixture&)> change;
    std::vector<int> empty;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"the whole scene", true, [](Fixture&) {}, {}, {}},
      {"no Man: the hat below it",
       true,
       [](Fixture& f) { f.couple->find("Man")->name = "Boy"; },
       {kHat},
       {"Flight looks for a child \"Man\" of the node tagged \"Player\""}},
      {"the couple untagged: named once for both entries",
       true,
       [](Fixture& f) { f.couple->tag = "Untagged"; },
       {kCouple, kHat},
       {"Flight looks for an active node tagged \"Player\""}},
      {"the couple inactive",
       true,
       [](Fixture& f) { f.couple->setActive(false); },
       {kCouple, kHat},
       {"Flight looks for an active node tagged \"Player\" (the one in the scene is inactive)"}},
      {"a numbered block missing",
       true,
       [](Fixture& f) { f.flight->find("Cube2")->name = "Cube9"; },
       {kCubes},
       {"Flight looks for a child \"Cube2\" of \"Track/Group/Flight\""}},
      {"no end piece beside the owner",
       true,
       [](Fixture& f) { f.flight->parent()->find("End")->name = "X"; },
       {kEnd},
       {"Flight looks for a child \"End\" of \"Track/Group\""}},
      {"the owner on its own: no parent, no ancestor",
       true,
       [](Fixture& f) { f.flight->setParent(nullptr); },
       {kEnd, kAbove},
       {"Flight looks for a parent node of \"Flight\" (with a child \"End\")",
        "Flight looks for a Marker on \"Flight\" or one of its ancestors"}},
      {"no pool: it may be absent", true, [](Fixture& f) { f.pool->tag = "Untagged"; }, {kVolume}, {}},
      {"the pool without its volume",
       true,
       [](Fixture& f) { f.pool->find("Vol")->name = "V"; },
       {kVolume},
       {"Flight looks for a child \"Vol\" of the node tagged \"PoolDown\""}},
      {"nodes without their components",
       false,
       [](Fixture&) {},
       {kCouple, kAbove, kVolume},
       {"Flight looks for a Marker on the node tagged \"Player\" (\"Couple\")",
        "Flight looks for a Marker on \"Track/Group/Flight\" or one of its ancestors",
        "Flight looks for a Marker on its child \"Vol\" (under the node tagged \"PoolDown\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each row, because change alters it in place and would otherwise leak into
    // the next row.
    Fixture f(c.markers);
    c.change(f);
    Parts parts;
    partsLookups().resolve(*f.flight, parts);
    EXPECT_EQ(emptyEntries(parts), c.empty);
    EXPECT_EQ(check(f), c.named);
  }
}

TEST(LookupTable, ResolvesAndChecksOnlyTheEntriesOfTheSetsAsked) {
  Fixture f;
  f.flight->find("Later")->name = "Gone";
  Parts parts;
  partsLookups().resolve(*f.flight, parts, Parts::kFirst);
  EXPECT_EQ(emptyEntries(parts), std::vector<int>{kLater});
  EXPECT_EQ(parts.couple, f.couple->getComponent<Marker>());
  EXPECT_EQ(parts.cubes.size(), 3u);
  // Later is missing from the scene at this point, yet a check of kFirst stays silent because that
  // entry is in kLater; the check of every set that follows reports it.
  EXPECT_TRUE(check(f, Parts::kFirst).empty());
  EXPECT_EQ(check(f),
            std::vector<std::string>{"Flight looks for a child \"Later\" of \"Track/Group/Flight\""});

  // A later set refills its own members and those of every set, not the first set's hat.
  f.flight->find("Gone")->name = "Later";
  // The first resolve filled both members, so they are cleared here; otherwise the checks below
  // would see old values and not what the second resolve wrote.
  parts.couple = nullptr;
  parts.hat = NodeRef();
  partsLookups().resolve(*f.flight, parts, Parts::kLater);
  EXPECT_EQ(parts.later.get(), f.flight->find("Later"));
  EXPECT_EQ(parts.couple, f.couple->getComponent<Marker>());
  EXPECT_EQ(parts.hat.get(), nullptr);
}

}  // namespace
}  // namespace sbs
