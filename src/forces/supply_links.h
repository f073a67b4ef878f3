// The calls the supply, experience and loss rules of forces make into the weather, the factions and the game, gathered in one place.
#pragma once
#include <cstdint>

#include "core/assets.h"

namespace tolk {

class TFaction;
class TLossList;
class TMapAleas;
class TModel;

// Each answers as a game without that collaborator would.

// The harshness of a region under its current weather; 0 (fair weather) when unknown.
int32_t RegionWeatherHarshness(int32_t regionUID);
// The game's current turn; 0 when no game runs.
int32_t GameCurrentTurn();
// The cost of one element of a model for a faction; the model's own cost when the faction adjusts nothing.
TAssetsRec FactionModelCost(const TFaction& faction, const TModel& model);

// Whether the region's shared state marks its supply as pillaged; false when unknown.
bool RegionSupplyPillaged(int32_t regionUID);
// The turn processor's current day of the turn; 0 outside processing.
int32_t HostCurrentDay();
// The kind (0 to 5) under which the faction records losses now; 6 when losses are not recorded.
uint8_t FactionLossKind(const TFaction& faction);
// The faction's loss records; nil when it keeps none.
TLossList* FactionLosses(TFaction& faction);

// The game's list of map hazards; nil without a game.
TMapAleas* GameMapHazards();

}  // namespace tolk
