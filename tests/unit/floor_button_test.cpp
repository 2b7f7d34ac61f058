// The stair flights raised by a floor button: what each member finds and shows at creation, where
// each of its blocks is (hidden, rising, up) at the times of its raise, when its end piece goes
// relative to the first block, a second start, a missing block, and the checks that name a
// flight's missing pieces.
#include <gtest/gtest.h>

#include "support/contract_cases.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game_types.h"
#include "platform/assets/validate.h"
#include "platform/engine_types.h"
#include "platform/loop/scheduler.h"
#include "platform/scene/scene.h"
#include "support/test_support.h"
#include "track/floor_button.h"

namespace sbs::test {
namespace {

constexpr float kEps = 1e-4f;
constexpr float kStep = 0.02f;  // frame length: every time in the tables is a whole number of frames
constexpr float kHiddenY = -3.18f;

// Records, when its node is switched off, whether the flight's first block was already shown.
class EndProbe : public Behaviour {
  SBS_COMPONENT(EndProbe)

 public:
  NodeRef firstBlock;
  int hides = 0;
  bool firstBlockShownAtHide = false;
  void onDisable() override {
    ++hides;
    firstBlockShownAtHide = firstBlock.get() && firstBlock->activeSelf();
  }
};

const TypeInfo& EndProbe::staticType() {
  static const TypeInfo type = TypeBuilder<EndProbe>("EndProbe").build();
  return type;
}

struct Member {
  const char* name;
  std::function<FloorButtonFamily*(Node&)> add;
  int blocks;
  bool showsBlocks;      // blocks are switched on as they start
  float height;          // where each block ends up
  float rise;            // each block's rise
  float pause;           // between two blocks
  const char* endPiece;  // under the group: shown at creation, hidden by the start; null: none
  bool endGoesFirst;     // the end piece goes before the first block shows (else right after)
  // From the raise's own time table:
  float lastStarts;
  float complete;
  float routineEnds;
};

template <class T>
std::function<FloorButtonFamily*(Node&)> adder() {
  return [](Node& n) -> FloorButtonFamily* { return n.addComponent<T>(); };
}

const Member kMembers[] = {
    {"ButtonColidr", adder<FloorButton>(), 9, false, 0.0f, 0.3f, 0.2f, nullptr, false, 1.6f, 1.9f, 1.8f},
    {"ButtonColidr1", adder<FloorButton1>(), 9, true, 0.16f, 0.2f, 0.1f, "End", false, 0.8f, 1.0f, 0.9f},
    {"ButtonColidr2", adder<FloorButton2>(), 5, true, 0.16f, 0.2f, 0.1f, "End/BigEnd", true, 0.4f, 0.6f,
     0.5f},
    {"ButtonColidr3", adder<FloorButton3>(), 5, true, 0.16f, 0.2f, 0.1f, "End/BigEnd", true, 0.4f, 0.6f,
     0.5f},
    {"ButtonColidr4", adder<FloorButton4>(), 6, true, 0.16f, 0.2f, 0.1f, "End/BigEnd", true, 0.5f, 0.7f,
     0.6f},
    {"ButtonColidr5", adder<FloorButton5>(), 3, true, 0.16f, 0.2f, 0.1f, "End/BigEnd", true, 0.2f, 0.4f,
     0.3f},
};

// A button group as the levels have it: "End" with "BigEnd" under it, and the flights node with
// the member and ten blocks "Cube1" ... "Cube10" hidden below the floor (one more than any member
// takes). Even blocks of the plain flight start shown, to see that it leaves them as they are.
struct Flight {
  explicit Flight(const Member& m, const std::vector<int>& missing = {}) : member(m) {
    registerEngineTypes();
    registerGameTypes();
    auto scene = std::make_unique<Scene>("flight");
    group = scene->addRoot("Group");
    end = group->addChild("End");
    bigEnd = end->addChild("BigEnd");
    end->setActive(false);
    bigEnd->setActive(false);
    flights = group->addChild("Flights");
    for (int k = 1; k <= 10; ++k) {
      if (std::find(missing.begin(), missing.end(), k) != missing.end()) {
        blocks.push_back(nullptr);
        continue;
      }
      Node* b = flights->addChild("Cube" + std::to_string(k));
      b->setLocalPosition({0.0f, kHiddenY, static_cast<float>(k)});
      b->setActive(!m.showsBlocks && k % 2 == 0);
      blocks.push_back(b);
    }
    flight = m.add(*flights);
    tw.world->setScene(std::move(scene));
    tw.frames(1, kStep);
  }
  Node* endPiece() const { return member.endPiece ? group->find(member.endPiece) : nullptr; }
  // Runs frames up to `t` seconds after the start.
  void runTo(float t) {
    const int target = static_cast<int>(std::lround(t / kStep));
    for (; framesRun < target; ++framesRun) tw.frames(1, kStep);
  }
  const Member& member;
  TestWorld tw;
  Node* group = nullptr;
  Node* end = nullptr;
  Node* bigEnd = nullptr;
  Node* flights = nullptr;
  std::vector<Node*> blocks;  // Cube1 at 0
  FloorButtonFamily* flight = nullptr;
  int framesRun = 0;
};

TEST(FloorButton, CreationListsTheMembersBlocksInOrderAndShowsItsEndPiece) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    Flight f(m);
    ASSERT_EQ(f.flight->blocks.size(), static_cast<size_t>(m.blocks));
    for (int k = 0; k < m.blocks; ++k) EXPECT_EQ(f.flight->blocks[k].get(), f.blocks[k]) << k;
    // The member's end piece, and only that, is shown; the plain flight shows none.
    EXPECT_EQ(f.end->activeSelf(), m.endPiece && std::string(m.endPiece) == "End");
    EXPECT_EQ(f.bigEnd->activeSelf(), m.endPiece && std::string(m.endPiece) == "End/BigEnd");
    if (auto* big = dynamic_cast<BigEndFlight*>(f.flight)) {
      EXPECT_EQ(big->bigEnd(), f.bigEnd);
    }
    // Nothing rises before the start.
    f.tw.frames(30, kStep);
    for (int k = 0; k < m.blocks; ++k) EXPECT_NEAR(f.blocks[k]->localPosition().y, kHiddenY, kEps) << k;
  }
}

enum class At { Hidden, Starting, Rising, Up };

// Where block k (from 0) of a member stands t seconds after the start: it starts k pauses in and
// is up one rise later.
At expectedAt(const Member& m, int k, float t) {
  const float starts = static_cast<float>(k) * m.pause;
  if (t + 1e-4f < starts) return At::Hidden;
  if (t < starts + 1e-4f) return At::Starting;  // shown, the rise begins with the next frame
  if (t + 1e-4f < starts + m.rise) return At::Rising;
  return At::Up;
}

TEST(FloorButton, EachBlockStartsItsPausesAfterThePressAndStandsAtItsHeightOneRiseLater) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    // The raise's own table agrees with the member's block count, pause and rise.
    EXPECT_NEAR(m.lastStarts, static_cast<float>(m.blocks - 1) * m.pause, kEps);
    EXPECT_NEAR(m.complete, m.lastStarts + m.rise, kEps);
    EXPECT_NEAR(m.routineEnds, m.lastStarts + m.pause, kEps);

    Flight f(m);
    std::vector<bool> shownBefore;
    for (Node* b : f.blocks) shownBefore.push_back(b->activeSelf());
    f.flight->raise();
    std::vector<float> times = {0.0f,
                                m.pause,
                                2 * m.pause,
                                m.lastStarts - kStep,
                                m.lastStarts,
                                m.lastStarts + m.rise / 2,
                                m.complete - kStep,
                                m.complete,
                                m.complete + 0.5f};
    std::sort(times.begin(), times.end());
    for (float t : times) {
      f.runTo(t);
      for (int k = 0; k < m.blocks; ++k) {
        SCOPED_TRACE("t = " + std::to_string(t) + ", Cube" + std::to_string(k + 1));
        const Node& b = *f.blocks[k];
        const float y = b.localPosition().y;
        const At at = expectedAt(m, k, t);
        const bool shown = m.showsBlocks ? at != At::Hidden : static_cast<bool>(shownBefore[k]);
        EXPECT_EQ(b.activeSelf(), shown);
        switch (at) {
          case At::Hidden:
          case At::Starting: EXPECT_NEAR(y, kHiddenY, kEps); break;
          case At::Rising:
            EXPECT_GT(y, kHiddenY + kEps);
            EXPECT_LT(y, m.height - kEps);
            break;
          case At::Up: EXPECT_NEAR(y, m.height, kEps); break;
        }
      }
    }
    // The blocks beyond the member's count are never touched.
    EXPECT_NEAR(f.blocks[m.blocks]->localPosition().y, kHiddenY, kEps);
  }
}

TEST(FloorButton, TheRaiseEndsOnePauseAfterTheLastBlockStarts) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    Flight f(m);
    f.flight->raise();
    f.runTo(m.routineEnds - kStep);
    EXPECT_EQ(f.tw.world->scheduler().routineCount(), 1u);
    f.runTo(m.routineEnds);
    EXPECT_EQ(f.tw.world->scheduler().routineCount(), 0u);
  }
}

TEST(FloorButton, TheEndPieceGoesAtThePressBeforeOrAfterTheFirstBlockShows) {
  for (const Member& m : kMembers) {
    if (!m.endPiece) continue;
    SCOPED_TRACE(m.name);
    Flight f(m);
    f.end->setActive(true);  // the group's End is shown by the reset; BigEnd lies under it
    auto* probe = f.endPiece()->addComponent<EndProbe>();
    probe->firstBlock = f.blocks[0];
    f.flight->raise();
    EXPECT_FALSE(f.endPiece()->activeSelf());
    EXPECT_EQ(probe->hides, 1);
    EXPECT_EQ(probe->firstBlockShownAtHide, !m.endGoesFirst);
    EXPECT_TRUE(f.blocks[0]->activeSelf());
  }
}

TEST(FloorButton, ASecondStartRunsAnotherPassAndLeavesTheFlightUp) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    for (float secondAt : {m.pause, m.complete + 0.2f}) {  // while rising, and once up
      SCOPED_TRACE(secondAt);
      Flight f(m);
      f.flight->raise();
      f.runTo(secondAt);
      f.flight->raise();
      EXPECT_EQ(f.tw.world->scheduler().routineCount(), secondAt < m.routineEnds ? 2u : 1u);
      f.runTo(secondAt + m.complete + 0.1f);
      for (int k = 0; k < m.blocks; ++k) {
        if (m.showsBlocks) {
          EXPECT_TRUE(f.blocks[k]->activeSelf()) << k;
        }
        EXPECT_NEAR(f.blocks[k]->localPosition().y, m.height, kEps) << k;
      }
    }
  }
}

TEST(FloorButton, AMissingBlockIsSkippedAndTheOthersKeepTheirBeat) {
  const Member& m = kMembers[5];  // FloorButton5: Cube1 to Cube3
  Flight f(m, {2});
  ASSERT_EQ(f.flight->blocks.size(), 3u);
  EXPECT_EQ(f.flight->blocks[1].get(), nullptr);
  f.flight->raise();
  f.runTo(0.2f);
  EXPECT_TRUE(f.blocks[2]->activeSelf());
  EXPECT_NEAR(f.blocks[2]->localPosition().y, kHiddenY, kEps);  // starts at 0.2, as with Cube2 there
  f.runTo(0.4f);
  EXPECT_NEAR(f.blocks[0]->localPosition().y, 0.16f, kEps);
  EXPECT_NEAR(f.blocks[2]->localPosition().y, 0.16f, kEps);
  EXPECT_TRUE(f.tw.sink.of("error").empty());
}

TEST(FloorButton, AFlightWithoutItsGroupsEndPiecesStillRises) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    registerEngineTypes();
    registerGameTypes();
    TestWorld tw;
    auto scene = std::make_unique<Scene>("loose");
    Node* root = scene->addRoot("Flights");  // no parent, so no End or BigEnd
    Node* first = root->addChild("Cube1");
    FloorButtonFamily* flight = m.add(*root);
    tw.world->setScene(std::move(scene));
    flight->raise();
    tw.frames(100, kStep);
    EXPECT_NEAR(first->localPosition().y, m.height, kEps);
  }
}

// --- scene checks ----------------------------------------------------------------------------

Json& nodeAt(Json& doc, const std::vector<std::string>& names) {
  Json* list = &doc["nodes"];
  Json* found = nullptr;
  for (const std::string& name : names) {
    if (found) list = &(*found)["children"];
    found = nullptr;
    for (auto& n : *list)
      if (n.value("name", "") == name) found = &n;
    if (!found) throw std::runtime_error("the track fixture has no node " + name);
  }
  return *found;
}

void removeChild(Json& doc, const std::vector<std::string>& parent, const std::string& name) {
  Json& siblings = nodeAt(doc, parent)["children"];
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].value("name", "") == name) {
      siblings.erase(i);
      return;
    }
  throw std::runtime_error("the track fixture has no node " + name);
}

TEST(ButtonColidrContract, AMissingBlockOrEndPieceIsNamedAtTheFlight) {
  registerEngineTypes();
  registerGameTypes();
  const std::string flight1 = "/nodes/0/children/2/children/3/components/0";
  const std::string flight5 = "/nodes/0/children/3/children/3/components/0";
  const std::vector<ContractCase> cases = {
      {"a block of the nine",
       [](Json& d) {
         removeChild(d, {"Track", "ButtonGroup1", "Flights"}, "Cube4");
       },
       {{flight1, "ButtonColidr1 looks for a child \"Cube4\" of \"Track/ButtonGroup1/Flights\""}}},
      {"the last block of the three",
       [](Json& d) {
         removeChild(d, {"Track", "ButtonGroup5", "Flights"}, "Cube3");
       },
       {{flight5, "ButtonColidr5 looks for a child \"Cube3\" of \"Track/ButtonGroup5/Flights\""}}},
      {"no big end piece",
       [](Json& d) {
         removeChild(d, {"Track", "ButtonGroup5", "End"}, "BigEnd");
       },
       {{flight5, "ButtonColidr5 looks for a child \"End/BigEnd\" of \"Track/ButtonGroup5\""}}},
      {"the three-block flight made a four-block one",
       [](Json& d) {
         nodeAt(d, {"Track", "ButtonGroup5", "Flights"})["components"][0]["type"] = "ButtonColidr4";
       },
       {{flight5, "ButtonColidr4 looks for a child \"Cube4\" of \"Track/ButtonGroup5/Flights\""},
        {flight5, "ButtonColidr4 looks for a child \"Cube5\" of \"Track/ButtonGroup5/Flights\""},
        {flight5, "ButtonColidr4 looks for a child \"Cube6\" of \"Track/ButtonGroup5/Flights\""}}},
  };
  expectContractProblems(SBS_FIXTURES_DIR "/track.json", cases);
}

}  // namespace
}  // namespace sbs::test
