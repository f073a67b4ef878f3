// The calls the command rules of the forces make into the factions and the game: headquarters slots, level factors and the faction's stacks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tolk {

class TAIAgendas;
class TFaction;
class TGroup;

// Each answers as a game without that collaborator would: no free slot, no
// stack, no scaling.

// The number of headquarters the faction may still form at that level.
int32_t FactionFreeHQSlots(const TFaction& faction, int32_t level);
// The number of command slots of that kind (0 headquarters, 1 attachments)
// the faction still has free.
int32_t FactionFreeCommandSlots(const TFaction& faction, int32_t kind);
// The largest command penalty of the faction's stacks, by its level.
int32_t FactionLevelFactor(const TFaction& faction);
// The faction's stacks in its list order.
std::vector<TGroup*> FactionStacks(const TFaction& faction);

}  // namespace tolk

namespace tolk {

// The nation tags the faction's definition lists, each followed by "|".
std::string FactionNationList(const TFaction& faction);

}  // namespace tolk

namespace tolk {

// True while the game is a tutorial (the scenario's tutorial flag).
bool GameIsTutorial();
// Takes the upkeep of a formed command from the faction's stock when it has
// all three amounts; false, and nothing taken, otherwise.
bool FactionPayFormedCommand(TFaction& faction, int32_t money, int32_t warSupply, int32_t conscripts);
// Posts a turn message of that type about a stack in the region to the
// faction. The text holds the message's numbers, each followed by "|", then
// the stack's name (last, so that a name holding "|" stays whole): 124 and
// 169 to 171 the name alone; 87 to 90 the chance, then the name; 17 and 19
// the other faction's UID and the day, then the name.
void FactionTurnMessage(TFaction& faction, int32_t type, const std::string& text, int32_t regionUID);

}  // namespace tolk

namespace tolk {

class TFactionDef;
class TIntList;
class TUnit;

// The faction's definition; nil when the table does not hold it.
TFactionDef* FactionDefinition(const TFaction& faction);
// The picture of a promoted leader: a general's for a land leader, an
// admiral's otherwise, by rank 2 to 5 (any other rank takes the first).
std::string GameLeaderSymbol(bool landLeader, int32_t rank);
// The indexes of the faction definition's headquarters entries that no
// headquarters unit uses yet.
const TIntList& FactionFreeGHQEntries(const TFaction& faction);
// Rebuilds that list; true when it took a unit's headquarters role (see TFaction::CalcFreeHQNames).
bool FactionRecalcFreeHQNames(TFaction& faction);
// The faction's headquarters stack with a free slot nearest to the region
// whose nation tag holds the tag; with reachableOnly only one whose command
// radius reaches the region. nil when none.
TGroup* FactionFindNearestHQ(const TFaction& faction, int32_t regionUID, const std::string& nationTag,
                             bool reachableOnly);
// Breaks the unit's last combination entry off, into a unit of its own when
// asked; false when nothing was broken off.
bool UnitBreakLastCombination(TUnit& unit, bool makeUnit);
// Merges other into unit as a combination entry.
void UnitCombineInto(TUnit& unit, TUnit& other);
// The stack's land and sea detection values.
int32_t StackDetectLand(const TGroup& stack);
int32_t StackDetectSea(const TGroup& stack);
// Replaces the stack's AI agendas by copies of the other's, made for the stack.
void StackCopyAgendas(TGroup& stack, const TGroup& other);
// An empty agenda list for a new stack.
std::shared_ptr<TAIAgendas> NewStackAgendas();

}  // namespace tolk

namespace tolk {

// What the special-order rules ask of other families.
// Whether the stack may build that structure (3 fort, 4 depot) now.
bool StackCanBuildStruc(const TGroup& stack, int32_t code);
// Whether a land stack can bombard from where it stands.
bool StackCanBombard(const TGroup& stack);
// The largest fire range of the stack's sub-units.
int32_t StackMaxRange(const TGroup& stack);
// The weight the stack puts on rail transport, and its whole carried weight.
int32_t StackTransportWeight(const TGroup& stack);
int32_t StackTotalWeight(const TGroup& stack);
// The faction's free rail and river transport (pool less use); -1 when it has none.
int32_t FactionFreeRailCapacity(const TFaction& faction);
int32_t FactionFreeRiverCapacity(const TFaction& faction);
// The faction's war supply.
int32_t FactionWarSupply(const TFaction& faction);
// Whether the faction may redeploy the stack strategically this turn.
bool FactionCanStratRedeploy(const TFaction& faction, const TGroup& stack);
// Recounts the rail and river transport the faction's stacks use.
void FactionCalcTransportUsage(TFaction& faction);
// The stacks besieging the stack's region structure, against the faction.
std::vector<TGroup*> RegionBesiegingStacks(int32_t regionUID, const TFaction& faction);
// The number of enemy stacks of kind in the region, counted with a filter,
// seen from the faction.
int32_t RegionEnemyGroupsNb(int32_t regionUID, int32_t factionUID, int32_t kind, int32_t filter);

}  // namespace tolk
