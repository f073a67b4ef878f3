// The calls the supply, experience and loss rules of forces make into the weather, the factions and the game, gathered in one place.
#pragma once
#include <cstdint>

#include "core/assets.h"

namespace tolk {

class TFaction;
class TModel;

// Each answers as a game without that collaborator would.

// The harshness of a region under its current weather; 0 (fair weather) when unknown.
int32_t RegionWeatherHarshness(int32_t regionUID);
// The game's current turn; 0 when no game runs.
int32_t GameCurrentTurn();
// The cost of one element of a model for a faction; the model's own cost when the faction adjusts nothing.
TAssetsRec FactionModelCost(const TFaction& faction, const TModel& model);

}  // namespace tolk
