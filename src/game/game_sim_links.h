// What the root game object asks of the weather, the diplomacy objects, the economy and colonial modules, the script engine, the factions' refresh rules and the display, gathered in one place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/save_blocks.h"

namespace tolk {

class TFaction;
class TGameSim;
class TRegionCmns;
class TWeather;

// Each answers as a game without that collaborator would: no weather, no
// treaty, nothing to refresh, no script found.

// ---- The weather ----
// The game's weather, owned by the game root (made with the owner and the
// particle value 1); nullptr when there is none.
TWeather* CreateGameWeather(TGameSim* owner);
void FreeGameWeather(TWeather* weather);
// Appends the {Weather Patterns} block to lines (nothing without a weather
// it can write: an empty block then).
void WeatherSerialize(TWeather* weather, TextLines& lines);
// Reads the {Weather Patterns} block; false when it is refused.
bool WeatherUnSerialize(TWeather* weather, const TextLines& lines);
// Draws the weather of every region for the turn (the severity draw when alt).
void WeatherCalc(TWeather* weather, int32_t turn, bool alt);
// True when the turn is a no-growth (winter) turn in the region.
bool WeatherIsNoGrowthTurn(TWeather* weather, int32_t regionUID, int32_t turn);

// ---- The diplomacy objects ----
// The pair matrix of the treaties in its text form, and reading it back.
std::string TreatiesText();
void TreatiesFromText(std::string_view text);
void TreatiesClear();
// Adds a faction to the treaty matrix.
void TreatiesAddFaction(int32_t factionUID);
// The diplomatic objects ("#DO#" texts) as one line, and reading them back.
std::string DiploObjectsText();
void DiploObjectsFromText(std::string_view text);
// Switches the look-up of the diplomatic objects off (before reading them)
// and rebuilds it.
void DiploObjectsLookupOff();
void DiploObjectsRebuildLookup();

// ---- The shared region state ----
// Adds the supply production of each region's structure owner to its stocks.
void RegionCommonsProduceSupply(TRegionCmns& commons);

// ---- The economy and colonial modules ----
// The economy module's keyed list in the text form of a keyed list.
std::string EcoModuleListText();
void EcoModuleListFromText(std::string_view text);
// The colonial module's tribal-revolt bookkeeping after a load.
void ColonialTribalRevoltBookkeeping();

// ---- The script engine ----
// Loads a script file into the main engine; false when it does not exist.
bool ScriptLoad(TGameSim& game, const std::string& file);
// Runs the loaded script with its report; the number of errors.
int32_t ScriptParse(TGameSim& game, const std::string& reportPath);

// ---- The commands on a game ----
// Saves the game as the Save command does (in editor mode the scenario file).
void SaveCurrentGame(TGameSim& game);

// ---- The factions' refresh rules after a load ----
void FactionUpdateRightsLists(TFaction& faction);
void FactionCalcPFLinks(TFaction& faction);
void FactionInitTradeAreas(TFaction& faction);
void FactionCalcPopMarketsDemand(TFaction& faction);
void FactionCalcPopBuyAllMarkets(TFaction& faction);
void FactionUpdateOverallBalance(TFaction& faction);
void FactionStorePowerUsage(TFaction& faction);
// The income, production and total stock records of the faction's regions.
void FactionCalcAssetRecords(TFaction& faction);
void FactionAdjustFoWByAbilities(TFaction& faction);
void FactionStoreStrongestEnemy(TFaction& faction);
void FactionCalcSOIRegionValues(TFaction& faction);

// ---- The display ----
// Rebuilds the front end's cached border layers.
void FrontEndRebuildBorders();
// Removes the widgets that game windows made while the game ran.
void RemoveRuntimeWidgets();

}  // namespace tolk
