// Codes and fixed values shared by the region records, the shared region state and the structures.
#pragma once
#include <cstdint>

namespace tolk {

// Flags of a single-region rebuild of the shared state. Both ask for the same
// rebuild; they say what changed so that callers read plainly.
constexpr int32_t RegionUpdateGroups = 4;       // a stack entered or left
constexpr int32_t RegionUpdateStructures = 16;  // a structure, colonial or ownership change

// The three stocks a region holds and the three kinds of every supply
// operation of regions, stacks, units and sub-units.
enum SupplyKind : int32_t {
  skSupply = 0,
  skAmmo = 1,
  skPower = 2,
};

// How another stack's faction stands towards a given faction in the region
// queries and random picks (read from the other faction's side).
enum RegionRelation : int32_t {
  rrSelf = 0,
  rrAllied = 1,
  rrNeutral = 2,
  rrEnemy = 3,
  rrAny = 4,  // counts every faction (only the stack count accepts it)
};

// The media of detection values.
constexpr int32_t DetectLand = 0;
constexpr int32_t DetectSea = 2;

// The domains of structure build weights and build capacity.
enum BuildDomain : int32_t {
  bdLand = 0,
  bdAir = 1,
  bdNaval = 2,
};

// The blocked states of a region: a region closed for good never opens.
constexpr int32_t BlockOpen = 0;
constexpr int32_t BlockClosed = 1;
constexpr int32_t BlockClosedForGood = 2;

// Colonial penetration and status bounds; 101 is complete penetration.
constexpr int32_t ColonialPenFull = 101;
constexpr int32_t ColStatusMin = -3;  // unknown
constexpr int32_t ColStatusUnclaimed = -1;
constexpr int32_t ColStatusMax = 6;  // national

// Filter bits of a random pick among a record's stacks (TRegion.PickGroup):
// leave out passive stacks, stacks not on the offensive, stacks inside a
// structure, stacks outside one, stacks of leaders only; weigh each stack by
// its combat units, by its units that are not leaders, by its supply units.
constexpr int32_t PickSkipPassive = 1;
constexpr int32_t PickOffensiveOnly = 2;
constexpr int32_t PickSkipSheltered = 4;
constexpr int32_t PickShelteredOnly = 8;
constexpr int32_t PickSkipLeadersOnly = 1024;
constexpr int32_t PickByCombatUnits = 2048;
constexpr int32_t PickBySupplyUnits = 4096;

// Marks a cached integer or cost counter (terrain costs, ability totals,
// production) as not computed yet.
constexpr int32_t CacheNotComputed = -2147483647 - 1;

}  // namespace tolk
