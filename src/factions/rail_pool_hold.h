// The hold a walk of a faction's stack refreshes keeps on a rail pool of no level, worked out once for the walk.
#pragma once

namespace tolk {

class TFaction;

// A faction's rail pool of the advanced economy keeps its value once it has
// one, but a pool of no level is worked out again each time it is asked,
// over every region record of the faction: a refresh asks it for every stack
// whose special orders it checks. While a hold lives, a pool of no level
// worked out for its faction without a log line is kept until the hold ends.
// The pool reads the faction's region records and the cities in them, the
// transport level of the regions' shared summaries and the faction's modifier
// table; a hold is made only around a walk of refreshes of stacks of the
// faction's UID (the faction's own, or those of a copy of it read for orders,
// whose refreshes ask the game's faction), with the taking out of empty
// stacks and units: such a walk builds and destroys no structure, changes no
// transport level and rebuilds no modifier table, and a record it adds is
// new, without a city. Holds nest: the one that ends gives the faction and
// pool of the one before back.
class TRailPoolHold {
 public:
  explicit TRailPoolHold(const TFaction& faction);
  ~TRailPoolHold();
  TRailPoolHold(const TRailPoolHold&) = delete;
  TRailPoolHold& operator=(const TRailPoolHold&) = delete;

 private:
  const TFaction* previousFaction_;
  bool previousNone_;
};

}  // namespace tolk
