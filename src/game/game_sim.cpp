// The root game object: what it makes and frees, its reset, the system UIDs of the fixed interface, and the flush and completion of a game.
#include "game/game_sim.h"

#include <exception>
#include <string>

#include "ai/ai_agenda_defs.h"
#include "battles/air_module.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/uids.h"
#include "core/dates.h"
#include "core/local_strings.h"
#include "definitions/active_map_hazards.h"
#include "definitions/ai_agents.h"
#include "definitions/ethnics.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/map_hazards.h"
#include "definitions/merchandise.h"
#include "definitions/region_decisions.h"
#include "definitions/rulers.h"
#include "definitions/structures.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/treaty_matrix.h"
#include "factions/colonial_module.h"
#include "factions/eco_module.h"
#include "factions/factions.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "game/game_sim_links.h"
#include "game/replay.h"
#include "hosting/host.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

bool WholeMap = true;
bool BackgroundHosting = false;
int32_t GameFileReservedValue = 0;

TGameSim* detail::GameSimInstance = nullptr;

namespace {

void LogGuard(std::string_view method, const std::exception& e, int32_t step, int level) {
  WriteLog({method, "Exception caught:", e.what(), "DebugStep:", step}, level);
}

// The sizes of the fixed interface's tables, in the order their system UIDs
// are handed out. A count of 0 marks where the sample structures (one per
// structure definition) take their UIDs.
std::vector<int32_t> SysObjectCounts() {
  std::vector<int32_t> counts = {29, 8, 11, inoMaxSubFactionFilterNumber, 128, 128, 128, 128, 128, 4, 4, 256, 12,
                                 24 * 2, 15, cbtReportModelsNb * 8, 105, 12, 32, 14, 24, 9, 11, 2, 12, 255, 100,
                                 50, 50, 4, 6, ledBookmarkNb, 6, 5, 7, 9, 1, 5, 24, 0, 64, 3, 1, 33, 24, 32};
  return counts;
}

}  // namespace

TGameSim& CreateGameSim() {
  FreeGameSim();
  detail::GameSimInstance = new TGameSim();
  map_links::detail::GameCommonsHolder = &detail::GameSimInstance->RegionCmns;
  return *detail::GameSimInstance;
}

void FreeGameSim() {
  // The global is cleared first: what the objects ask of the game while they
  // are freed gets the answers of a program without a game.
  TGameSim* game = detail::GameSimInstance;
  detail::GameSimInstance = nullptr;
  map_links::detail::GameCommonsHolder = nullptr;
  delete game;
}

TGameSim::TGameSim() {
  Randomize();
  SelUnits.Clear();
  Merchandises = std::make_unique<TMerchandises>();
  // The unit models are program-wide and outlive the root object; the unit
  // definitions are the game's.
  if (!Models) CreateModels();
  CreateUnitDefs();
  ResetGameFactions(this);
  Factions = &GameFactions();
  Host = std::make_unique<THost>(this);
  ScriptEngine = std::make_unique<TScriptEngine>(this);
  Weather = std::make_unique<TWeather>(this, 1);
  SetGameWeather(Weather.get());
  EventStates = std::make_unique<TEventStates>();
  Ethnics = std::make_unique<TEthnics>();
  Religions = std::make_unique<TReligions>();
  ResearchDefs = std::make_unique<TResearchDefs>(this, ResearchFolder);
  RulerDefs = std::make_unique<TRulerDefList>(this);
  MapAleaDefs = std::make_unique<TMapAleaDefs>();
  AIAgentDefs = std::make_unique<TAIAgentDefs>();
  AgendaDefs = std::make_unique<TAgendaDefs>(this);
  FactionMods = std::make_unique<TFactionMods>(this);
  FacAttribDefs = std::make_unique<TFacAttribDefs>(this);
  FacAttribOverrides = std::make_unique<TFacAttribsOverrides>(this);
  RgnDecisionDefs = std::make_unique<TRgnDecisionDefs>(this);
  // A new game starts from an empty diplomatic state, with the options table
  // read for it.
  ResetGameDiplomacy();
  GameTreaties().Sim = this;
  SetGameDiplomacyDefs(std::make_unique<TDiplomacyDefList>(this));
  if (!BackgroundHosting) BindSysObjects();

  RegionCmns = std::make_unique<TRegionCmns>(this, Factions);
  EcoModule = std::make_unique<TEcoModule>(this);
  SetGameEcoModule(EcoModule.get());
  AirModule = std::make_unique<TAirModule>(this);
  ColonialModule = std::make_unique<TColonialModule>(this);
  SetGameColonialModule(ColonialModule.get());
  GameLoaded = false;
  GameFile.clear();
  ActiveFactions = Factions;
  const int32_t regionCount = RegionDefs ? RegionDefs->Count() : 0;
  RegionClaims.assign(static_cast<size_t>(regionCount), std::string());

  ScenarioPicture = "NothingBitmap.bmp";
  MapBoundX1 = -sysGameSimBorder;
  MapBoundY1 = -sysGameSimBorder;
  MapBoundX2 = sysGameSimWidth + sysGameSimBorder;
  MapBoundY2 = sysGameSimHeight + sysGameSimBorder;
  ResetVariables();

  if (Areas) {
    for (const auto& area : *Areas) {
      for (int32_t i = 0; i < area->Count(); ++i) {
        const int32_t region = area->Get(i);
        if (region < 0 || region >= regionCount)
          WriteLog({"TGameSim.Create", "The Area", area->Name, "reference an unknown region:", region,
                    "please check if the region file is OK"},
                   LogError);
      }
      area->NeighbourAreas.clear();
      if (area->Hierarchy != AreaHierarchyGrand) continue;
      std::vector<TArea*> theaters;
      for (const auto& other : *Areas)
        if (other->Hierarchy == AreaHierarchyGrand) theaters.push_back(other.get());
      Areas->GetAdjacentAreas(*area, theaters, area->NeighbourAreas, AreaHierarchyGrand);
    }
  }

  MapHazardWorld = std::make_unique<GameMapHazardWorld>(MapAleaDefs.get());
  ActiveMapAleas = std::make_unique<TMapAleas>(MapHazardWorld.get());
}

TGameSim::~TGameSim() {
  // The host-side copies of the factions go before the game's own.
  Host.reset();
  PlayerFaction = nullptr;
  VPLeader = nullptr;
  VPRunnerUp = nullptr;
  SelUnits.Clear();
  ResetGameFactions(nullptr);
  Factions = nullptr;
  ActiveFactions = nullptr;
  ScriptEngine.reset();
  SetGameWeather(nullptr);
  Weather.reset();
  SampleStructures.clear();
  RegionCmns.reset();
  if (GameEcoModule() == EcoModule.get()) SetGameEcoModule(nullptr);
  EcoModule.reset();
  AirModule.reset();
  if (GameColonialModule() == ColonialModule.get()) SetGameColonialModule(nullptr);
  ColonialModule.reset();
  EventStates.reset();
  ResetUnitDefs();
  ExportedRegions.Clear();
  TradeBoxRegions1.Clear();
  TradeBoxRegions2.Clear();
  HarborWaterRegions.Clear();
  Merchandises.reset();
  Ethnics.reset();
  Religions.reset();
  ResearchDefs.reset();
  RulerDefs.reset();
  RgnDecisionDefs.reset();
  ResetGameDiplomacy();
  FactionMods.reset();
  FacAttribDefs.reset();
  FacAttribOverrides.reset();
  MapAleaDefs.reset();
  AIAgentDefs.reset();
  AgendaDefs.reset();
  SysObjectUIDs.clear();
  ActiveMapAleas.reset();
  MapHazardWorld.reset();
}

void TGameSim::SetTurnsPerYear(int32_t turnsPerYear) {
  TurnsPerYear = turnsPerYear == 0 ? 12 : turnsPerYear;
  const int32_t daysBefore = DaysPerTurn;
  SetCalendar(TurnsPerYear);
  if (DaysPerTurn != daysBefore && !LocalStringsFile.empty()) LoadTurnNames();
}

void TGameSim::ResetVariables() {
  int32_t step = 0;
  try {
    step = 10;
    SelGroupUID = -1;
    SelUnits.Clear();
    SelUnitUID = -1;
    HighlightUID = -1;
    ActiveWindow = -1;
    JumpX = -1;
    JumpY = -1;
    HostingProgress = -1;
    HoverUID = -1;
    TextPanelLines = 8;
    MarkedRegions.Clear();
    ResetSelectionDetails();
    step = 30;
    MessageRowUIDs.Clear();
    if (PlayerFaction && PlayerFaction->Events)
      for (int32_t i = 0; i < PlayerFaction->Events->Count(); ++i) MessageRowUIDs.Add(MakeSystemUID(-2));
    step = 50;
    HintBoxUID = MakeSystemUID(-2);
  } catch (const std::exception& e) {
    LogGuard("TGameSim.ResetVariables", e, step, LogError);
  }
}

void TGameSim::BindSysObjects() {
  if (SysObjectsBound) return;
  int32_t step = 0;
  try {
    SysObjectUIDs.clear();
    SampleStructures.clear();
    for (const int32_t count : SysObjectCounts()) {
      step += 10;
      std::vector<int32_t> table;
      if (count == 0) {
        // One sample structure per structure definition, in definition order.
        const int32_t defs = StrucDefs ? StrucDefs->Count() : 0;
        for (int32_t def = 0; def < defs; ++def) {
          auto sample = std::make_unique<TStructure>();
          sample->UID = MakeSystemUID(-2);
          sample->DefUID = def;
          sample->Level = 1;
          if (const TStrucDef* definition = StrucDefs->Get(def)) sample->Name = definition->Name;
          table.push_back(sample->UID);
          SampleStructures.push_back(std::move(sample));
        }
      } else {
        for (int32_t i = 0; i < count; ++i) table.push_back(MakeSystemUID(-2));
      }
      SysObjectUIDs.push_back(std::move(table));
    }
    SysIndex1 = -1;
    SysIndex2 = -1;
    SysObjectsBound = true;
  } catch (const std::exception& e) {
    LogGuard("TGameSim.BindSysObjects", e, step, LogCritical);
  }
}

void TGameSim::Flush() {
  int32_t step = 0;
  try {
    step = 10;
    ResetGameUID();
    PlayerFaction = nullptr;
    VPLeader = nullptr;
    VPRunnerUp = nullptr;
    Factions->Clear();
    // Nothing of the dropped game's relations, treaties or items may carry
    // over into the next one; the options table stays.
    GameRelations().Clear();
    GameTreaties().Matrix.Clear();
    GameDiploObjects().Clear();
    step = 20;
    CalcRegionCommons(RegionCommonsFull);
    step = 30;
    GameLoaded = false;
    ResetVariables();
    // The main script engine starts the next game empty: its variables,
    // registers and bind lists are not saved, so a hosted turn must not see
    // what scripts of another game left in them, and its selection would
    // point into the factions just freed. An engine that is running keeps
    // its state until it ends.
    if (!ScriptEngine || !ScriptEngine->Parsing) ScriptEngine = std::make_unique<TScriptEngine>(this);
    step = 40;
  } catch (const std::exception& e) {
    LogGuard("TGameSim.Flush", e, step, LogError);
  }
}

void TGameSim::FinalizeLoading() {
  int32_t step = 0;
  try {
    step = 10;
    if (!BackgroundHosting) {
      CalcExportedRegions(0);
      FrontEndRebuildBorders();
    }
    ResetVariables();
    GameLoaded = true;
    SelRegion = -1;
    SelStructureUID = -1;
    SelOther = -1;
    step = 20;
    for (int32_t i = 0; i < Factions->Count(); ++i) FactionUpdateRightsLists(*Factions->GetFaction(i));
    CalcRegionCommons(RegionCommonsFull);
    RegionCmns->TlkLanesUpdates();
    step = 30;
    if (PlayerFaction) {
      FactionCalcPFLinks(*PlayerFaction);
      FactionInitTradeAreas(*PlayerFaction);
      FactionCalcPopMarketsDemand(*PlayerFaction);
      FactionCalcPopBuyAllMarkets(*PlayerFaction);
      FactionUpdateOverallBalance(*PlayerFaction);
      FactionStorePowerUsage(*PlayerFaction);
    }
    // A game without its own seed draws from its turn number, so that two
    // loads of the same file throw the same dice.
    SetRandSeed(static_cast<uint32_t>(RandomSeed > 0 ? RandomSeed : CurrentTurn));
    step = 40;
    if (!BackgroundHosting) {
      CalcExportedRegions(0);
      // The display's season and refresh hooks do nothing; the question is
      // still asked so that the weather's answer stays in step.
      if (Weather) Weather->IsNoGrowthTurn(0, CurrentTurn);
      CalcUserInterfaceLookups();
      MapRebuild = true;
    }
    step = 50;
    for (int32_t i = 0; i < Factions->Count(); ++i) {
      TFaction& faction = *Factions->GetFaction(i);
      FactionStoreStrongestEnemy(faction);
      FactionCalcSOIRegionValues(faction);
    }
    if (Language == 4 && RegionDefs && !TFileParser::GetAliasValue("RegionName0", true).empty()) {
      for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
        const std::string name = Localize("$RegionName" + std::to_string(uid));
        if (TRegionDef* def = RegionDefs->Get(uid)) def->Name = name;
        if (TRegionCmn* common = RegionCmns->Get(uid)) common->Name = name;
      }
    }
    step = 60;
    ColonialTribalRevoltBookkeeping();
    CalcRegionClaims();
    RemoveRuntimeWidgets();
    Factions->RefillKindLists();
    MarkedRegions.Clear();
  } catch (const std::exception& e) {
    LogGuard("TGameSim.FinalizeLoading", e, step, LogError);
  }
}

int32_t GetFileFactionUID(const BlockLines& lines) {
  int32_t uid = 0;
  if (lines.size() < 2 || !ParseHeaderInt(lines[1], uid)) return INT32_MIN;
  return uid;
}

}  // namespace tolk
