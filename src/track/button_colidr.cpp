/*
 * Sets up six stair flights that share one raising routine and differ in their timing, their
 * number of blocks and how they treat an end piece. Creation resolves a flight's lookup table into
 * its node references and, where there is an end piece, shows it. StartAnima then hides that piece
 * and calls the family's startRaise(), which works through the blocks found at creation. The
 * tables are function-local statics, so flights of one class share a single table.
 */
#include "track/button_colidr.h"

namespace sbs {

namespace {

using Timing = ButtonColidrFamily::Timing;

// blocks, shows blocks, height, rise, pause, fixed passes
constexpr Timing kPlain{9, false, 0.0f, 0.3f, 0.2f, true};
// With fixed passes off, the raise makes one pass per entry of objs, and the count only tells the
// lookup table how many cubes to find. The pause is half the rise, so neighbouring blocks overlap:
// with nine blocks the last starts after about 0.8 s and is up at about 1.0 s.
constexpr Timing kNine{9, true, 0.16f, 0.2f, 0.1f, false};
constexpr Timing kFive{5, true, 0.16f, 0.2f, 0.1f, false};
constexpr Timing kSix{6, true, 0.16f, 0.2f, 0.1f, false};
constexpr Timing kThree{3, true, 0.16f, 0.2f, 0.1f, false};

// An end piece the lookup did not find gives a null node here and is skipped.
void setActive(Node* n, bool active) {
  if (n) n->setActive(active);
}

// Adds StartAnima, bound to the member's own class, to what the base registers: familyType() for
// the first two members, bigEndType() for the others.
template <class M>
TypeInfo memberType(const char* name, const TypeInfo& base) {
  return TypeBuilder<M>(name).inherit(base).method("StartAnima", &M::StartAnima).build();
}

}  // namespace

// --- ButtonColidr ----------------------------------------------------------------------------

ButtonColidr::ButtonColidr() : ButtonColidrFamily(kPlain) {}

const LookupTable<ButtonColidr>& ButtonColidr::lookups() {
  static const auto table =
      LookupTable<ButtonColidr>().numbered("Cube", kPlain.blockCount, &ButtonColidr::objs);
  return table;
}

void ButtonColidr::onCreate() { lookups().resolve(*this); }

const TypeInfo& ButtonColidr::staticType() {
  static const TypeInfo type = memberType<ButtonColidr>("ButtonColidr", familyType());
  return type;
}

void ButtonColidr::StartAnima() { startRaise(); }

// --- ButtonColidr1 ---------------------------------------------------------------------------

ButtonColidr1::ButtonColidr1() : ButtonColidrFamily(kNine) {}

const TypeInfo& ButtonColidr1::staticType() {
  static const TypeInfo type = memberType<ButtonColidr1>("ButtonColidr1", familyType());
  return type;
}

const LookupTable<ButtonColidr1>& ButtonColidr1::lookups() {
  static const auto table = LookupTable<ButtonColidr1>()
                                .numbered("Cube", kNine.blockCount, &ButtonColidr1::objs)
                                .parentChild("End", &ButtonColidr1::end_);
  return table;
}

void ButtonColidr1::onCreate() {
  // Has to come first: end_ is empty until the table is resolved.
  lookups().resolve(*this);
  setActive(end_.get(), true);
}

void ButtonColidr1::StartAnima() {
  // The first block is already up and rising when the end piece goes.
  startRaise();
  setActive(end_.get(), false);
}

// --- members 2 to 5 --------------------------------------------------------------------------

const TypeInfo& BigEndFlight::bigEndType() {
  // Registered on the shared base, so members 2 to 5 inherit the BigEnd entry along with the
  // family's objs.
  static const TypeInfo type = TypeBuilder<BigEndFlight>("BigEndFlight")
                                   .inherit(familyType())
                                   .state("BigEnd", &BigEndFlight::BigEnd)
                                   .build();
  return type;
}

// Returns a table by value. Each member's lookups() keeps its copy in a static, because
// BigEndFlight stores only a reference to it.
LookupTable<BigEndFlight> BigEndFlight::bigEndLookups(const Timing& timing) {
  return LookupTable<BigEndFlight>()
      .numbered("Cube", timing.blockCount, &BigEndFlight::objs)
      .parentChild("End/BigEnd", &BigEndFlight::BigEnd);
}

void BigEndFlight::onCreate() {
  lookups_.resolve(*this);
  setActive(BigEnd.get(), true);
}

void BigEndFlight::StartAnima() {
  // Hidden before the raise starts, the opposite order to ButtonColidr1.
  setActive(BigEnd.get(), false);
  startRaise();
}

// lookups() is static, so it can be called before the base is constructed. The timing passed here
// and the one inside lookups() must be the same constant, or the blocks searched for would not
// match the flight's count.
ButtonColidr2::ButtonColidr2() : BigEndFlight(kFive, lookups()) {}
ButtonColidr3::ButtonColidr3() : BigEndFlight(kFive, lookups()) {}
ButtonColidr4::ButtonColidr4() : BigEndFlight(kSix, lookups()) {}
ButtonColidr5::ButtonColidr5() : BigEndFlight(kThree, lookups()) {}

const LookupTable<BigEndFlight>& ButtonColidr2::lookups() {
  static const auto table = bigEndLookups(kFive);
  return table;
}
const LookupTable<BigEndFlight>& ButtonColidr3::lookups() {
  static const auto table = bigEndLookups(kFive);
  return table;
}
const LookupTable<BigEndFlight>& ButtonColidr4::lookups() {
  static const auto table = bigEndLookups(kSix);
  return table;
}
const LookupTable<BigEndFlight>& ButtonColidr5::lookups() {
  static const auto table = bigEndLookups(kThree);
  return table;
}

const TypeInfo& ButtonColidr2::staticType() {
  static const TypeInfo type = memberType<ButtonColidr2>("ButtonColidr2", bigEndType());
  return type;
}
const TypeInfo& ButtonColidr3::staticType() {
  static const TypeInfo type = memberType<ButtonColidr3>("ButtonColidr3", bigEndType());
  return type;
}
const TypeInfo& ButtonColidr4::staticType() {
  static const TypeInfo type = memberType<ButtonColidr4>("ButtonColidr4", bigEndType());
  return type;
}
const TypeInfo& ButtonColidr5::staticType() {
  static const TypeInfo type = memberType<ButtonColidr5>("ButtonColidr5", bigEndType());
  return type;
}

}  // namespace sbs
