// The index of the game's force objects by UID: stacks, units and sub-units.
#pragma once
#include <cstdint>

namespace tolk {

class TGroup;
class TUnit;
class TSubUnit;

// Every stack, unit and sub-unit of the game that belongs to a faction's
// lists is registered here under its UID, so that a look-up never scans the
// factions' stacks. The objects register themselves when they join a
// faction's stack list (stacks), a stack (units) or a unit (sub-units), and
// leave when they are taken out or freed; the index never owns them.
// Program-wide, as the game's UIDs are.
class TForceIndex {
 public:
  // Registering a UID already taken by another object of the same kind
  // replaces the entry and answers false (the caller logs the clash).
  static bool AddGroup(TGroup* group);
  static bool AddUnit(TUnit* unit);
  static bool AddSubUnit(TSubUnit* subUnit);
  // Removes the entry only while it is this object, so that freeing a
  // duplicate never unregisters the object that holds the UID.
  static void RemoveGroup(const TGroup* group);
  static void RemoveUnit(const TUnit* unit);
  static void RemoveSubUnit(const TSubUnit* subUnit);
  // nil when no object of the kind has the UID.
  static TGroup* FindGroup(int32_t uid);
  static TUnit* FindUnit(int32_t uid);
  static TSubUnit* FindSubUnit(int32_t uid);
  static int32_t GroupCount();
  static int32_t UnitCount();
  static int32_t SubUnitCount();
  // Empties the index (for a new game, a load, and tests).
  static void Reset();
};

}  // namespace tolk
