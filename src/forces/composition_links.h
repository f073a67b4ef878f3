// The calls the stack composition, battle and retreat rules make into the factions and the game, gathered in one place.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

class TFaction;
class TGroup;
class TSubUnit;
class TRegion;
class TUnit;
struct TGroupStruc;

// Each answers as a game without that collaborator would: nothing killed,
// no modifier, no relinking.

// The faction takes the stack out of its region and its stack list and frees
// it; false when the faction could not (the caller keeps the stack).
bool FactionKillGroup(TFaction& faction, TGroup& group);
// A new stack of the record made by the faction: in its stack list, the
// index and its record of the start region. nil when it could not be made.
TGroup* FactionCreateGroup(TFaction& faction, const TGroupStruc& record, int32_t kindHint);
// The game's selection is cleared (a stack merged away may be selected).
void GameUnselectElement();
// The faction learns the model of a sub-unit it lost (its known models).
void FactionRegisterKnownModel(TFaction& faction, int32_t modelUID);
// Every stack attached to a headquarters looks for its parent again and every
// headquarters stack refreshes its children.
void FactionRelinkHQs(TFaction& faction);
// The faction is told that a leader of one of its stacks died in battle in the region.
void FactionLeaderDeathMessage(TFaction& faction, const std::string& leaderName, int32_t regionUID);
// A unit's strength percentage (useDefinition: against its definition's full strength).
int32_t UnitStrengthPct(const TUnit& unit, bool useDefinition);
// The faction's theater-commander modifier of a column for the grand area of a region; 0 when none.
int32_t FactionTheaterCmdMod(const TFaction& faction, int32_t regionUID, int32_t column);

// Whether the region is among the keys of the faction's naval pool list (the
// regions where its commerce ships rest); false when none.
bool FactionNavalPoolHolds(const TFaction& faction, int32_t regionUID);
// The faction's imperialism rating (its rulers' sum) as the cohesion regain reads it.
int32_t FactionImperialismForCohesion(const TFaction& faction);
// A sub-unit's daily cohesion regain (0 for a pure leader).
double SubUnitCohesionRegain(const TSubUnit& subUnit);

}  // namespace tolk
