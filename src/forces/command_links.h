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
