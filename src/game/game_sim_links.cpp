// What the root game object asks of the modules, the script engine, the factions' refresh rules and the display, until those are written.
#include "game/game_sim_links.h"

#include "core/not_built.h"
#include "factions/colonial_module.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "map/region_common.h"
#include "script/script_engine.h"

namespace tolk {

// With no economy module the result is the literal text "NULL", not an empty string.
std::string EcoModuleListText() {
  const TEcoModule* module = GameEcoModule();
  return module ? module->SerializePrices() : "NULL";
}

// With no economy module the text is dropped and the caller gets no sign of it.
void EcoModuleListFromText(std::string_view text) {
  if (TEcoModule* module = GameEcoModule()) module->UnSerializePrices(text);
}

void RegionCommonsProduceSupply(TRegionCmns& commons) { commons.ProduceSupply(); }

void ColonialTribalRevoltBookkeeping() {
  if (TColonialModule* module = GameColonialModule()) module->CheckTribalRevolts();
}

namespace {
// Borrowed, not owned: the object handed to SetScriptStandIn must stay alive until another pointer
// or nullptr replaces it.
const TScriptStandIn* ScriptStandIn = nullptr;
}

void SetScriptStandIn(const TScriptStandIn* standIn) { ScriptStandIn = standIn; }

bool ScriptLoad(TGameSim& game, const std::string& file) {
  if (ScriptStandIn && ScriptStandIn->Load) return ScriptStandIn->Load(game, file);
  return game.ScriptEngine && game.ScriptEngine->LoadScript(file);
}

// 0 also comes back when the game has no engine, so it does not by itself show that a script ran.
int32_t ScriptParse(TGameSim& game, const std::string& reportPath) {
  if (ScriptStandIn && ScriptStandIn->Parse) return ScriptStandIn->Parse(game, reportPath);
  return game.ScriptEngine ? game.ScriptEngine->Parse(reportPath) : 0;
}

void SaveCurrentGame(TGameSim&) { TOLK_NOT_BUILT("TGameSim.SaveGame"); }

// These forwarders let callers refresh a faction with only the forward declaration from the
// header.
void FactionUpdateRightsLists(TFaction& faction) { faction.UpdateRightsLists(); }
void FactionCalcPFLinks(TFaction& faction) { faction.CalcPFLinks(); }
void FactionInitTradeAreas(TFaction& faction) { faction.InitTradeAreas(); }
void FactionCalcPopMarketsDemand(TFaction& faction) { faction.CalcPopMarketsDemand(); }
// The windows and the game root show what the population would buy from the stock held now.
void FactionCalcPopBuyAllMarkets(TFaction& faction) { faction.CalcPopBuyAllMarkets(false); }
// DropStructure calls the faction's method directly after recounting structures, so logic added
// here would not reach that path.
void FactionUpdateOverallBalance(TFaction& faction) { faction.UpdateOverallBalance(); }
// The total is kept in the faction, so PowerUsage stays as it was at this call until something
// stores it again.
void FactionStorePowerUsage(TFaction& faction) { faction.PowerUsage = faction.GetAllPowerUsage(false); }
void FactionCalcAssetRecords(TFaction& faction) { faction.CalcAssetRecords(); }
void FactionAdjustFoWByAbilities(TFaction&) { TOLK_NOT_BUILT("TFaction.AdjustFoWByAbilities"); }
void FactionStoreStrongestEnemy(TFaction& faction) { faction.StoreStrongestEnemy(); }
void FactionCalcSOIRegionValues(TFaction& faction) { faction.CalcSOIRegionValues(); }

void FrontEndRebuildBorders() { TOLK_NOT_BUILT("TFrontEnd.RebuildBorders"); }

void RemoveRuntimeWidgets() { TOLK_NOT_BUILT("TTlkComponentManager.RemoveRuntimeWidgets"); }

// Without a current game the message is dropped. The duration passes through unchanged, including
// the 0 that DropStructure sends when assets fall short.
void GameShowTimedMessage(const std::string& text, int32_t duration) {
  if (TGameSim* game = GameSim()) game->ShowTimedMessage(text, duration);
}

void MediaPlaySound(const std::string&) { TOLK_NOT_BUILT("TMediaLibrarian.PlaySound"); }

void MediaPlaySoundByIndex(int32_t) { TOLK_NOT_BUILT("TMediaLibrarian.PlaySoundByIndex"); }

// Callers are told that no music plays.
bool MediaMusicPlaying() {
  TOLK_NOT_BUILT("TMediaLibrarian.IsMusicPlaying");
  return false;
}

void MediaPauseMusic(bool) { TOLK_NOT_BUILT("TMediaLibrarian.PauseMusic"); }

// ---- The online link's calls on the interface states ----
void InterfaceBackToMainMenu() { TOLK_NOT_BUILT("TGameStatesHandler.ToState"); }

void InterfaceSetMPStatusWin(bool) { TOLK_NOT_BUILT("TGameStatesHandler.SetMPStatusWin"); }

}  // namespace tolk
