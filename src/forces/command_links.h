// The calls the command rules of the forces make into the factions and the game: headquarters slots, level factors and the faction's stacks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

class TFaction;
class TGroup;

// Each answers as a game without that collaborator would: no free slot, no
// stack, no scaling.

// The number of headquarters the faction may still form at that level.
int32_t FactionFreeHQSlots(const TFaction& faction, int32_t level);
// The number of command slots of that kind (0 headquarters, 1 attachments)
// the faction still has free.
int32_t FactionFreeCommandSlots(const TFaction& faction, int32_t kind);
// The faction's scaling of a value by its level, in percent (100 unchanged).
int32_t FactionLevelFactorPct(const TFaction& faction);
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
// Posts a turn message of that type with a text and a region to the faction.
void FactionTurnMessage(TFaction& faction, int32_t type, const std::string& text, int32_t regionUID);

}  // namespace tolk
