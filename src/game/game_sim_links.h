// What the root game object asks of the economy and colonial modules, the script engine, the factions' refresh rules and the display, gathered in one place.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/save_blocks.h"

namespace tolk {

class TFaction;
class TGameSim;
class TRegionCmns;

// Each answers as a game without that collaborator would: nothing to
// refresh, no script found.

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
// Runs the main engine's loaded script with its report; the number of errors.
int32_t ScriptParse(TGameSim& game, const std::string& reportPath);
// For tests: what ScriptLoad and ScriptParse do instead of the main engine
// (a script run that changes the game in a known way, or fails); nullptr
// gives the calls back to the engine.
struct TScriptStandIn {
  std::function<bool(TGameSim&, const std::string&)> Load;
  std::function<int32_t(TGameSim&, const std::string&)> Parse;
};
void SetScriptStandIn(const TScriptStandIn* standIn);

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
// Shows a text to the player for the duration in milliseconds (0: the default).
void GameShowTimedMessage(const std::string& text, int32_t duration);
// Plays an interface sound by its "$" alias.
void MediaPlaySound(const std::string& alias);
// Plays a sound by its number (a turn message's sound).
void MediaPlaySoundByIndex(int32_t index);
// Whether a track of the playlist plays; pausing (true) or resuming (false) it.
bool MediaMusicPlaying();
void MediaPauseMusic(bool pause);

// ---- Advanced revolts: what the colonial module's tribal-revolt step leaves for each region ----

// ---- The online link's calls on the interface states ----
// Switches every active interface state off and shows the main menu.
void InterfaceBackToMainMenu();
// Switches the online orders-status window's state on or off (its timer with it).
void InterfaceSetMPStatusWin(bool on);
}  // namespace tolk
