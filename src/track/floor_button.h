// The six stair flights raised by a floor button, each on a node at or below its button group's
// flights node (kFlightsNode), with its blocks "Cube1" ... as its own children:
//
//   class (file type)            blocks  at creation          raise()                         each block
//   pause FloorButton  (ButtonColidr)   9      -                    raise                           y -> 0 in
//   0.3 s           0.2 s FloorButton1 (ButtonColidr1)  9      shows <parent>/End   raise, then hides
//   <parent>/End  show, y -> 0.16 in 0.2 s  0.1 s FloorButton2 (ButtonColidr2)  5      shows BigEnd hides
//   BigEnd, then raise        as 1                      0.1 s FloorButton3 (ButtonColidr3)  5      as 2 as 2
//   as 1                      0.1 s FloorButton4 (ButtonColidr4)  6      as 2                 as 2 as 1 0.1 s
//   FloorButton5 (ButtonColidr5)  3      as 2                 as 2                            as 1 0.1 s
//
// BigEnd is <parent>/End/BigEnd. The plain FloorButton leaves its blocks' active state alone and
// always makes nine passes; the button contact starts members 1 to 5 only. Each member finds its
// blocks and end piece at creation through its lookups(); missing pieces are skipped, and
// `sidebyside validate` names them from the same table.
#pragma once

#include "platform/scene/lookup_table.h"
#include "track/floor_button_family.h"

namespace sbs {

class FloorButton final : public FloorButtonFamily {
  SBS_COMPONENT(FloorButton)

 public:
  FloorButton();
  static const LookupTable<FloorButton>& lookups();
  void onCreate() override;
  void raise() override;
};

class FloorButton1 final : public FloorButtonFamily {
  SBS_COMPONENT(FloorButton1)

 public:
  FloorButton1();
  static const LookupTable<FloorButton1>& lookups();
  void onCreate() override;
  void raise() override;

 private:
  NodeRef end_;  // <parent>/End
};

// Members 2 to 5: the flight hides the big end piece ("End/BigEnd" under the parent) it showed at
// creation when its raise begins.
class BigEndFlight : public FloorButtonFamily {
 public:
  void onCreate() override;
  void raise() override;
  Node* bigEnd() const { return bigEnd_.get(); }

 protected:
  BigEndFlight(const Timing& timing, const LookupTable<BigEndFlight>& lookups)
      : FloorButtonFamily(timing), lookups_(lookups) {}
  static const TypeInfo& bigEndType();
  // The blocks of `timing` and the big end piece.
  static LookupTable<BigEndFlight> bigEndLookups(const Timing& timing);

 private:
  NodeRef bigEnd_;
  const LookupTable<BigEndFlight>& lookups_;
};

class FloorButton2 final : public BigEndFlight {
  SBS_COMPONENT(FloorButton2)

 public:
  FloorButton2();
  static const LookupTable<BigEndFlight>& lookups();
};

class FloorButton3 final : public BigEndFlight {
  SBS_COMPONENT(FloorButton3)

 public:
  FloorButton3();
  static const LookupTable<BigEndFlight>& lookups();
};

class FloorButton4 final : public BigEndFlight {
  SBS_COMPONENT(FloorButton4)

 public:
  FloorButton4();
  static const LookupTable<BigEndFlight>& lookups();
};

class FloorButton5 final : public BigEndFlight {
  SBS_COMPONENT(FloorButton5)

 public:
  FloorButton5();
  static const LookupTable<BigEndFlight>& lookups();
};

}  // namespace sbs
