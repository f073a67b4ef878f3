// Codes, fixed rule values and save-block constants shared by the sub-units, units and stacks.
#pragma once
#include <bitset>
#include <cstdint>
#include <string_view>

#include "definitions/terrains.h"
#include "map/map_constants.h"

namespace tolk {

// A set of small codes 0..255 (families, unit classes, special orders): a
// code above 255 is never in a set.
using TCodeSet = std::bitset<256>;

// ---- Creation records ----
// A UID of -2 in a creation record asks for a new game UID.
constexpr int32_t NewGameUIDRequest = -2;
// A name asking the faction to generate one.
inline constexpr std::string_view GeneratedNameRequest = "_genName";

// ---- Save blocks ----
// The tags of the blocks, as the block reader and writer take them.
inline constexpr std::string_view SubUnitTag = "SubUnit";
inline constexpr std::string_view UnitTag = "Unit";
inline constexpr std::string_view SubUnitBlockStart = "{SubUnit}";
inline constexpr std::string_view SubUnitBlockEnd = "{/SubUnit}";
inline constexpr std::string_view UnitBlockStart = "{Unit}";
inline constexpr std::string_view UnitBlockEnd = "{/Unit}";
inline constexpr std::string_view GroupBlockStart = "{Group}";
inline constexpr std::string_view GroupBlockEnd = "{/Group}";
// How an empty text is written in a block.
inline constexpr std::string_view EmptyTextMarker = "NULL";
// The marker around the kind number of a stack's KindTag slot.
inline constexpr std::string_view KindTagMarker = "#Kind#";
// Abilities of these kinds raise an element's maximum cohesion: everywhere
// in its stack, and in its home area.
inline constexpr int32_t MaxCohesionAbilityKind = 17;
inline constexpr int32_t HomeCohesionAbilityKind = 6;
// The marker around the power number of a unit's PowerTag.
inline constexpr std::string_view PowerTagMarker = "#CbtPower#";
// Positional lines of each block after its tag line.
constexpr int32_t SubUnitSavedIntCount = 25;  // UID .. SpawnerUID, then the name line
constexpr int32_t UnitSavedIntCount = 22;
constexpr int32_t UnitSavedTextCount = 12;
constexpr int32_t GroupSavedIntCount = 35;
constexpr int32_t GroupSavedTextCount = 11;  // the last holds the landing target
// Nested blocks are indented by this many blanks per level.
constexpr int32_t BlockIndent = 2;

// ---- Costs, caches and the map ----
// Days meaning "cannot enter": the terrain tables' sentinel, the limit of
// sub-unit, unit and stack move costs and of the factions' path finders.
constexpr int32_t ImpassableCost = ImpassableMoveCost;
// A unit's cached step cost From -> To is keyed From + 32768 x (To + 1);
// region UIDs stay below 32768.
constexpr int32_t MoveCostKeyBase = 32768;
// The panel UID of the main map when hosting without windows, the only game
// space stacks move on.
constexpr int32_t MainMapUID = 50001;

// ---- Kinds, domains, supply ----
// Unit and stack kinds (a model's Kind, a unit definition's kind).
constexpr int32_t LandKind = 0;
constexpr int32_t NavalKind = 2;
// Model and unit-definition domains.
enum ForceDomain : int32_t { fdLand = 0, fdAir = 1, fdNaval = 2 };

// Movement types: the index into the terrain day costs. Column 12 is the one
// the terrain files set with the key Tracked, column 13 the key RailRoad.
enum UnitMoveType : int32_t {
  mtSkirmish = 0,
  mtLightFoot = 1,
  mtMediumFoot = 2,
  mtHeavyFoot = 3,
  mtMediumHorse = 4,
  mtHeavyHorse = 5,
  mtWheeled = 6,
  mtOcean = 7,
  mtShallow = 8,
  mtAllWater = 9,
  mtCoastalWater = 10,
  mtLightHorse = 11,
  mtTracked = 12,
  mtRailBound = 13,
};

// The range bands of the fire values; any other value is the base band.
constexpr int32_t LongRangeBand = -4;
constexpr int32_t MediumRangeBand = -3;
constexpr int32_t ShortRangeBand = -2;

// ---- Abilities ----
// Ability kinds 0..26, one presence flag each on units and stacks.
constexpr int32_t AbilityKindCount = 27;

// ---- Families ----
constexpr int32_t FamilyLeader = 0;
constexpr int32_t FamilyHQ = 11;
constexpr int32_t FamilySubordinateHQ = 12;
constexpr int32_t FamilyNeverCombined = 66;
constexpr int32_t FamilySupply = 72;
constexpr int32_t FamilyEngineer = 75;
constexpr int32_t FamilyTransportShip = 95;
constexpr int32_t FamilyNone = 199;
// The family order of a unit's sub-units is FamilyOrder (core/shared_constants.h).
// The most sub-units a combined unit may hold.
constexpr int32_t MaxCombinedSubUnits = 33;

// ---- Stacks ----
enum StackPosture : int32_t { psOffensive = 0, psDefensive = 1, psPassive = 2 };

// Special orders a stack may hold. Codes 25 and 28 have no rule in the game
// model; they keep their place so that the numbering stays whole.
enum SpecialOrder : int32_t {
  soEnterStructure = 1,
  soEntrench = 2,
  soBuildFort = 3,
  soBuildDepot = 4,
  soLeaveStructure = 5,
  soAssault = 6,
  soForcedMarch = 7,
  soAmbush = 8,
  soDestroyFort = 9,
  soDestroyStructure = 10,
  soWait = 11,
  soBombard = 12,
  soMarchTogether = 13,
  soDistantUnload = 14,
  soNoAirMissions = 15,
  soFormGHQ = 16,
  soDismissHQ = 17,
  soAttachToHQ = 18,
  soDetachFromHQ = 19,
  soRailMove = 20,
  soRiverMove = 21,
  soRebuildRailway = 22,
  soCombineUnits = 23,
  soDetachFromUnit = 24,
  soOrder25 = 25,
  soPromoteLeader = 26,
  soDestroyRailway = 27,
  soOrder28 = 28,
  soEvadeCombat = 29,
  soRecruit = 30,
  soStrategicRedeploy = 31,
  soNavalIntercept = 32,
  soSelfDestruct = 33,
  soSurrender = 34,
};
constexpr int32_t SpecialOrderCount = 34;

// How a stack stands towards the stack it is linked with.
enum StackLinkState : int32_t {
  lsLinkLost = 0,           // the linked stack no longer exists
  lsIdle = 1,               // not linked and not moving, or linked to a stack of its own kind
  lsMoving = 2,             // not linked and moving
  lsCarrierFreeCargo = 3,   // carries a stack that may enter its destination by itself
  lsCarrierBoundCargo = 4,  // carries a stack that may not
  lsCarriedFree = 5,        // carried, and may enter its destination by itself
  lsTransported = 6,        // carried, and may not
};

// How a land stack arrives in its region.
enum StackLandingState : int32_t { ldNone = 0, ldArrival = 1, ldCrossing = 7, ldLanding = 8 };

// A stack's battle target mode.
enum StackTargetMode : int32_t { tmEngaged = 2, tmRetreated = 3, tmDisengaging = 4 };

// Retreat modes the battle engine passes; any other value is a normal test.
constexpr int32_t RetreatModeAutoLevel = 1;
constexpr int32_t RetreatModeForced = 5;

// Why the last move-cost query found a region impassable (-1: no reason).
enum MoveCostCauseCode : int32_t {
  mcNone = -1,
  mcBlockState = 0,
  mcAreaBound = 1,
  mcStraitBlock = 2,
  mcWrongWater = 3,
  mcWrongLand = 4,
  mcSurrounded = 5,
};

}  // namespace tolk
