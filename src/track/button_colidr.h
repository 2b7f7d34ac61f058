// The six stair flights raised by a floor button, each on a node at or below its button group's
// flights node (kFlightsNode), with its blocks "Cube1" ... as its own children:
//
//   member          blocks  at creation          StartAnima                     each block      pause
//   ButtonColidr     9      -                    raise                          y -> 0 in 0.3 s  0.2 s
//   ButtonColidr1    9      shows <parent>/End   raise, then hides <parent>/End show, y -> 0.16 in 0.2 s  0.1
//   s ButtonColidr2    5      shows BigEnd         hides BigEnd, then raise       as 1             0.1 s
//   ButtonColidr3    5      as 2                 as 2                           as 1             0.1 s
//   ButtonColidr4    6      as 2                 as 2                           as 1             0.1 s
//   ButtonColidr5    3      as 2                 as 2                           as 1             0.1 s
//
// BigEnd is <parent>/End/BigEnd. The plain ButtonColidr leaves its blocks' active state alone and
// always makes nine passes; the button contact starts members 1 to 5 only. Each member finds its
// blocks and end piece at creation through its lookups(); missing pieces are skipped, and
// `sidebyside validate` names them from the same table.
#pragma once

#include "platform/scene/lookup_table.h"
#include "track/button_colidr_family.h"

namespace sbs {

class ButtonColidr final : public ButtonColidrFamily {
  SBS_COMPONENT(ButtonColidr)

 public:
  ButtonColidr();
  static const LookupTable<ButtonColidr>& lookups();
  void onCreate() override;
  void StartAnima() override;
};

class ButtonColidr1 final : public ButtonColidrFamily {
  SBS_COMPONENT(ButtonColidr1)

 public:
  ButtonColidr1();
  static const LookupTable<ButtonColidr1>& lookups();
  void onCreate() override;
  void StartAnima() override;

 private:
  NodeRef end_;  // <parent>/End
};

// Members 2 to 5: the flight hides the big end piece ("End/BigEnd" under the parent) it showed at
// creation when its raise begins.
class BigEndFlight : public ButtonColidrFamily {
 public:
  void onCreate() override;
  void StartAnima() override;
  Node* bigEnd() const { return BigEnd.get(); }

 protected:
  BigEndFlight(const Timing& timing, const LookupTable<BigEndFlight>& lookups)
      : ButtonColidrFamily(timing), lookups_(lookups) {}
  static const TypeInfo& bigEndType();
  // The blocks of `timing` and the big end piece.
  static LookupTable<BigEndFlight> bigEndLookups(const Timing& timing);

 private:
  NodeRef BigEnd;
  const LookupTable<BigEndFlight>& lookups_;
};

class ButtonColidr2 final : public BigEndFlight {
  SBS_COMPONENT(ButtonColidr2)

 public:
  ButtonColidr2();
  static const LookupTable<BigEndFlight>& lookups();
};

class ButtonColidr3 final : public BigEndFlight {
  SBS_COMPONENT(ButtonColidr3)

 public:
  ButtonColidr3();
  static const LookupTable<BigEndFlight>& lookups();
};

class ButtonColidr4 final : public BigEndFlight {
  SBS_COMPONENT(ButtonColidr4)

 public:
  ButtonColidr4();
  static const LookupTable<BigEndFlight>& lookups();
};

class ButtonColidr5 final : public BigEndFlight {
  SBS_COMPONENT(ButtonColidr5)

 public:
  ButtonColidr5();
  static const LookupTable<BigEndFlight>& lookups();
};

}  // namespace sbs
