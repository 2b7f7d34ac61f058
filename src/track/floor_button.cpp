/*
 * Sets up the six stair flights: each class picks a timing, a lookup table and a type description,
 * and the shared base does the raising. Creation resolves the table, which fills the blocks and
 * any end piece, and shows that end piece; raise() hides it again and starts the base's routine.
 * The base keeps only a reference to its timing, so the timings live at namespace scope and
 * outlast every flight.
 */
#include "track/floor_button.h"

namespace sbs {

namespace {

using Timing = FloorButtonFamily::Timing;

// blocks, shows blocks, height, rise, pause, fixed passes
constexpr Timing kPlain{9, false, 0.0f, 0.3f, 0.2f, true};
// The pause is shorter than the rise, so neighbouring blocks overlap: the ninth starts about 8 ×
// 0.1 = 0.8 s in and stands at about 1.0 s.
constexpr Timing kNine{9, true, 0.16f, 0.2f, 0.1f, false};
constexpr Timing kFive{5, true, 0.16f, 0.2f, 0.1f, false};
constexpr Timing kSix{6, true, 0.16f, 0.2f, 0.1f, false};
constexpr Timing kThree{3, true, 0.16f, 0.2f, 0.1f, false};

// Accepts null because a lookup may leave an end piece unfound; the flight then still raises its
// blocks.
void setActive(Node* n, bool active) {
  if (n) n->setActive(active);
}

template <class M>
TypeInfo memberType(const char* name, const TypeInfo& base) {
  return TypeBuilder<M>(name).inherit(base).method("StartAnima", &M::raise).build();
}

}  // namespace

// --- FloorButton ----------------------------------------------------------------------------

FloorButton::FloorButton() : FloorButtonFamily(kPlain) {}

const LookupTable<FloorButton>& FloorButton::lookups() {
  static const auto table =
      LookupTable<FloorButton>().numbered("Cube", kPlain.blockCount, &FloorButton::blocks);
  return table;
}

void FloorButton::onCreate() { lookups().resolve(*this); }

const TypeInfo& FloorButton::staticType() {
  static const TypeInfo type = memberType<FloorButton>("ButtonColidr", familyType());
  return type;
}

// No end piece to hide here; the ninth block starts after about 8 × 0.2 = 1.6 s and stands at
// about 1.9 s.
void FloorButton::raise() { startRaise(); }

// --- FloorButton1 ---------------------------------------------------------------------------

FloorButton1::FloorButton1() : FloorButtonFamily(kNine) {}

const TypeInfo& FloorButton1::staticType() {
  static const TypeInfo type = memberType<FloorButton1>("ButtonColidr1", familyType());
  return type;
}

const LookupTable<FloorButton1>& FloorButton1::lookups() {
  static const auto table = LookupTable<FloorButton1>()
                                .numbered("Cube", kNine.blockCount, &FloorButton1::blocks)
                                .parentChild("End", &FloorButton1::end_);
  return table;
}

void FloorButton1::onCreate() {
  lookups().resolve(*this);
  // Must follow resolve(), which fills end_.
  setActive(end_.get(), true);
}

void FloorButton1::raise() {
  // The first block is already up and rising when the end piece goes.
  startRaise();
  setActive(end_.get(), false);
}

// --- members 2 to 5 --------------------------------------------------------------------------

const TypeInfo& BigEndFlight::bigEndType() {
  static const TypeInfo type = TypeBuilder<BigEndFlight>("BigEndFlight")
                                   .inherit(familyType())
                                   .state("BigEnd", &BigEndFlight::bigEnd_)
                                   .build();
  return type;
}

LookupTable<BigEndFlight> BigEndFlight::bigEndLookups(const Timing& timing) {
  // Returned by value, so each caller has to store it in a static: the flights hold a reference to
  // their table, not a copy.
  return LookupTable<BigEndFlight>()
      .numbered("Cube", timing.blockCount, &BigEndFlight::blocks)
      .parentChild("End/BigEnd", &BigEndFlight::bigEnd_);
}

void BigEndFlight::onCreate() {
  lookups_.resolve(*this);
  setActive(bigEnd_.get(), true);
}

void BigEndFlight::raise() {
  // Hidden first, because startRaise() already shows and moves the first block before it returns.
  setActive(bigEnd_.get(), false);
  startRaise();
}

// lookups() is static, so it can run before the base is constructed; the first flight of a class
// builds the table and later ones share it.
FloorButton2::FloorButton2() : BigEndFlight(kFive, lookups()) {}
FloorButton3::FloorButton3() : BigEndFlight(kFive, lookups()) {}
FloorButton4::FloorButton4() : BigEndFlight(kSix, lookups()) {}
FloorButton5::FloorButton5() : BigEndFlight(kThree, lookups()) {}

const LookupTable<BigEndFlight>& FloorButton2::lookups() {
  static const auto table = bigEndLookups(kFive);
  return table;
}
const LookupTable<BigEndFlight>& FloorButton3::lookups() {
  static const auto table = bigEndLookups(kFive);
  return table;
}
const LookupTable<BigEndFlight>& FloorButton4::lookups() {
  static const auto table = bigEndLookups(kSix);
  return table;
}
const LookupTable<BigEndFlight>& FloorButton5::lookups() {
  static const auto table = bigEndLookups(kThree);
  return table;
}

// Inherits through bigEndType() to familyType(), so the description carries the blocks and the big
// end piece as well.
const TypeInfo& FloorButton2::staticType() {
  static const TypeInfo type = memberType<FloorButton2>("ButtonColidr2", bigEndType());
  return type;
}
const TypeInfo& FloorButton3::staticType() {
  static const TypeInfo type = memberType<FloorButton3>("ButtonColidr3", bigEndType());
  return type;
}
const TypeInfo& FloorButton4::staticType() {
  static const TypeInfo type = memberType<FloorButton4>("ButtonColidr4", bigEndType());
  return type;
}
const TypeInfo& FloorButton5::staticType() {
  static const TypeInfo type = memberType<FloorButton5>("ButtonColidr5", bigEndType());
  return type;
}

}  // namespace sbs
