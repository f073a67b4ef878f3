// The computer opponent's turn driver: who plays each faction, the pre-pass over all factions, the fixed order of
// one faction's phases, the progress shown meanwhile, and the orders file that carries its decisions to the game.
#include "ai/ai_engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "ai/ai_display_links.h"
#include "ai/ai_faction_guide.h"
#include "ai/ai_region_reach.h"
#include "core/fields.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/local_string_keys.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/save_blocks.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/rail_pool_hold.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosting/game_folders.h"
#include "hosting/host.h"
#include "hosting/host_file_links.h"
#include "map/areas.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The profiler slot that times one faction's pass.
constexpr int FactionTimerSlot = 2;
// Long loops give the game a tick every this many factions.
constexpr int32_t TickEvery = 10;
// The phases on a faction's amphibious operations are compiled in.
constexpr bool AmphibiousOpsSwitch = true;

// Raises the host's busy counter for one frame drawn while the computer opponent works, and lowers it again
// whatever the drawing does, so that the redraw never lets the turn processor advance a day.
class BusyFrame {
 public:
  explicit BusyFrame(THost* host) : host_(host) {
    if (host_) ++host_->BusyLevel;
  }
  ~BusyFrame() {
    if (host_) --host_->BusyLevel;
  }
  BusyFrame(const BusyFrame&) = delete;
  BusyFrame& operator=(const BusyFrame&) = delete;

 private:
  THost* host_;
};

// Sets a flag for the life of the scope and clears it whatever happens.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// True when the folder lies inside the Logs folder: the AI logs are deleted only there, so that an unset or
// strange Logs folder never turns the clean-up loose on another folder.
bool InsideLogsFolder(const std::string& path) {
  if (LogsFolder.empty()) return false;
  std::string logs = LogsFolder;
  while (!logs.empty() && logs.back() == '\\') logs.pop_back();
  if (logs.empty()) return false;
  return path.size() > logs.size() + 1 && path.compare(0, logs.size(), logs) == 0 && path[logs.size()] == '\\' &&
         path.find("..") == std::string::npos;
}

// A file in the Logs folder; empty when no Logs folder is known.
std::string LogsFile(const std::string& name) {
  if (LogsFolder.empty()) return std::string();
  return LogsFolder.back() == '\\' ? LogsFolder + name : LogsFolder + "\\" + name;
}

// The AI log and the per-faction dumps of the last pass: emptied with sysDeleteAILogs, else only made ready.
void PrepareAILogs() {
  const bool aiFolderSafe = InsideLogsFolder(AILogsFolder);
  if (sysDeleteAILogs) {
    if (InsideLogsFolder(LogFileNames[ChannelAI])) DeleteLogFiles(ChannelAI);
    if (!aiFolderSafe) return;
    if (platform::FolderExists(AILogsFolder))
      DeleteFiles(AILogsFolder + (AILogsFolder.back() == '\\' ? "*.*" : "\\*.*"));
    else
      platform::ForceFolders(AILogsFolder);
    return;
  }
  if (aiFolderSafe && !platform::FolderExists(AILogsFolder)) platform::ForceFolders(AILogsFolder);
}

}  // namespace

bool AILogsFolderUsable() { return InsideLogsFolder(AILogsFolder); }

namespace {

int64_t RoundedMilliseconds(int64_t micros) { return static_cast<int64_t>(std::nearbyint(micros / 1000.0)); }

}  // namespace

void AILog(std::initializer_list<LogValue> values, int level) {
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), level, ChannelAI, false, false);
}
void AILog(std::span<const LogValue> values, int level) { WriteLog(values, level, ChannelAI, false, false); }

TAIEngine::TAIEngine(THost* host) : Host(host), LocalRatioListings(std::make_unique<TRegionListings>()) {
  // Logged and carried on: an engine without its host can still evaluate a game handed to it.
  if (!host)
    WriteLog({"TAIEngine.Create, pHost is not a Host"}, LogError);
  else if (!host->Sim)
    WriteLog({"TAIEngine.Create, pGameSim is not a GameSim"}, LogError);
  GameSim = host ? host->Sim : nullptr;
  LogLevel = FullDebug ? 1 : 0;
}

TAIEngine::~TAIEngine() = default;

void TAIEngine::AdvanceProgress(int32_t step, int32_t cap) { SetProgress(std::min(Progress + step, cap)); }

void TAIEngine::SetProgress(int32_t value) {
  Progress = value;
  if (GameSim) GameSim->HostingProgress = Progress;
  if (Dormant) return;
  BusyFrame busy(Host);
  ai_display::RenderFrame();
}

std::string TAIEngine::OrdersFilePath(const TFaction& faction) const {
  if (!GameSim) return std::string();
  // OrderFileName makes the game name and the file tag one safe path component each.
  return ExtractFilePath(GameSim->GameFile) + OrderFileName(GameSim->GameFile, faction.GetFactionFileID());
}

void TAIEngine::DecideWhoPlays(TFaction& faction) {
  const int32_t level = DiffLevel;
  if (AllAI) {
    faction.AILevel = level;
  } else if (platform::FileExists(OrdersFilePath(faction))) {
    faction.AILevel = 0;
  } else if (AIDoTakeOver) {
    faction.AILevel = level;
  } else if (GameSim && GameSim->CurrentTurn == GameSim->StartTurn) {
    faction.AILevel = level;
  }
}

void TAIEngine::WriteResourcesBlock(TFaction& faction, const std::string& suffix, bool append) {
  const TEcoModule* eco = GameSim ? GameSim->EcoModule.get() : nullptr;
  const std::string file = LogsFile("T" + IntToText(GameSim ? GameSim->CurrentTurn : 0) + "-Resources.csv");
  if (!eco || file.empty()) return;
  eco->WriteResourcesFile(faction.GetFactionName() + suffix, faction.GetResources(), append, true, file);
}

void TAIEngine::WriteOrdersFile(TFaction& faction) {
  // The block is written straight into one text, each line followed by CR LF: the bytes a list of lines joined
  // for the file would give, without a string of its own for every line.
  std::string& text = OrdersFileText;
  text.clear();
  FlagScope request(faction.RequestMode);
  TBlockWriter writer(text);
  faction.Serialize(writer, TFactionBlockContext::FromGame());
  const std::string path = OrdersFilePath(faction);
  // Written as a player's client writes its orders: a temporary file renamed over the target, zipped under the
  // archive password with UseZip.
  // Recorded before the write: a write that fails half-way may still leave the file behind.
  if (!path.empty()) WrittenOrdersFiles.push_back(path);
  if (path.empty() || !SaveGameFileText(path, text, UseZip))
    throw std::runtime_error("Unable to write file " + path);
}

void TAIEngine::RemoveWrittenOrdersFiles() {
  for (const std::string& path : WrittenOrdersFiles)
    if (platform::FileExists(path) && !platform::DeleteFileAt(path))
      WriteLog({"TAIEngine.RemoveWrittenOrdersFiles", "Unable to delete file", path}, LogError);
  WrittenOrdersFiles.clear();
}

bool TAIEngine::Execute() {
  if (SpeedHostingLevel != 0) return true;
  if (!GameSim || !GameSim->Factions) return false;
  TFactions& factions = *GameSim->Factions;
  WrittenOrdersFiles.clear();
  // A turn's listings are made afresh: the map may have been read again since the last pass.
  LocalRatioListings->Clear();

  PrepareAILogs();

  // Every faction's totals first: the threat ratios weigh each enemy by its own totals of this turn, which a
  // faction later in the list would otherwise still lack.
  for (int32_t i = 0; i < factions.Count(); ++i)
    if (TFaction* faction = factions.GetFaction(i)) faction->CalcGuidePowers();
  {
    // The pre-pass only reads the factions' forces and relations and writes the guides' figures: no treaty,
    // relation, side or kind changes in it, so each pair's war state is worked out once for all the factions.
    const TWarStateScope warStates;
    for (int32_t i = 0; i < factions.Count(); ++i) {
      TFaction* faction = factions.GetFaction(i);
      if (!faction) continue;
      faction->CalcPowerValues();
      CalcGuideRatios(*faction);
      if (Verbosity_AIAssets) WriteResourcesBlock(*faction, " (before AI spending)", i != 0);
      if (i % TickEvery == 0) GameSim->ProgressTick();
    }
  }
  if (GameSim->EcoModule) GameSim->EcoModule->RebuildTradeVolumes();
  GameSim->ProgressTick();

  bool result = true;
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    if (!faction) continue;
    // Each faction in its own guard: one that fails is logged and the next is played all the same, so that no
    // later faction is left without orders for the turn.
    try {
      if (i % TickEvery == 0) GameSim->ProgressTick();
      StartTimer(FactionTimerSlot);
      const std::string name = faction->GetFactionName();
      AILog({"Processing ", faction->UID, name});
      DecideWhoPlays(*faction);
      if (faction->Passive != 0 || !AIActivated || GameSim->IsTutorial) continue;
      if (faction->AILevel != 0 && !faction->IsInGame() && faction->GetFactionKind() == 3) {
        CalcTribalBehavior(*faction);
        continue;
      }
      if (faction->AILevel != 0) {
        BusyFrame busy(Host);
        FlagScope inProcess(InProcess);
        host_links::GameShowTimedMessage(strGenAIFiles + " " + name + "\xA7\xA7");
        ai_display::RenderFrame();
      }
      bool processed = false;
      {
        FlagScope inProcess(InProcess);
        processed = Process(faction->UID);
      }
      if (!processed) {
        WriteLog({"TAIEngine.Execute", "Faction", faction->UID, name, "was not processed, its orders are missing"},
                 LogError);
        result = false;
      }
      if (faction->AILevel != 0 && Host) ++Host->AIFactionCount;
      if (Verbosity_AIAssets) WriteResourcesBlock(*faction, " (after AI spending)", true);
      AILog({"AI Process done in ", RoundedMilliseconds(StopTimer(FactionTimerSlot, "", false)), "ms"});
    } catch (const std::exception& e) {
      WriteLog({"TAIEngine.Execute", "Exception caught:", e.what()}, LogError);
      result = false;
    }
  }
  std::string().swap(OrdersFileText);
  return result;
}

bool TAIEngine::Process(int32_t factionUID) {
  // The random bag and the working list live only while one faction is played.
  struct WorkScope {
    TAIEngine& engine;
    ~WorkScope() {
      engine.Bag.reset();
      engine.WorkList.Clear();
    }
  } work{*this};
  try {
    TFaction* faction =
        GameSim && GameSim->Factions ? GameSim->Factions->GetFactionByUID(factionUID, false) : nullptr;
    if (!faction) {
      AILog({"TAIEngine.Process, faction not found", factionUID}, LogLevel);
      return false;
    }
    const std::string name = faction->GetFactionName();
    AILog({""});
    SetProgress(0);
    AdvanceProgress(1, 100);
    AtPeace = faction->IsAtPeace();
    FullPeace = faction->IsAtFullPeace();
    Dormant = faction->IsDormant();
    if (!Dormant) faction->CalcPFLinks();
    AILog({"*** Starting Process on", name, "AILevel", faction->AILevel, "Kind:", faction->GetFactionKind(),
           "Dormant", Dormant ? "YES" : "NO", "Turn:", GameSim->CurrentTurn - GameSim->StartTurn,
           ExtractFileName(GameSim->GameFile), "***"});
    WorkList.Clear();
    // The railways served are the faction's own: another faction, or the next turn, may repair them again.
    RailRepairRegions.Clear();
    if (faction->AILevel != 0 || aiAllDumps) {
      // The set-up weighs the theatres from the forces and the relations as they stand and changes neither: the war
      // state of each pair it asks about is worked out once.
      const TWarStateScope warStates;
      if (!InitAndDumpData(*faction))
        throw std::runtime_error(IntToText(factionUID) + " " + name + " InitAndDumpData");
    }
    if (faction->AILevel == 0) return true;

    Bag = std::make_unique<TRandomBag>();
    AILog({"*** Faction-wide algorithms ***"});
    HandleFinancialsOptions(*faction);
    AdvanceProgress(1, 15);
    HandleDraftingOptions(*faction);
    AdvanceProgress(1, 15);
    HandlePoliticalOptions(*faction);
    AdvanceProgress(1, 15);
    BuildReplacements(*faction);
    AdvanceProgress(1, 16);
    HandleAdvancedFinances(*faction);
    AdvanceProgress(1, 16);
    HandleAdvancedCommerce(*faction);
    AdvanceProgress(1, 16);
    HandleAdvancedDiplomacy(*faction);
    AdvanceProgress(1, 17);
    HandleAdvancedStructures(*faction);
    AdvanceProgress(1, 18);
    HandleRegionsDecisions(*faction);
    HandleEconomicalOptions(*faction);
    if (rulRegionalBuild)
      BuildNewUnits(*faction);
    else
      BuildNewUnitsByPools(*faction);

    // A dormant faction keeps its policy but leaves its forces where they are.
    if (!Dormant) {
      // The passes over the forces below merge, split and refresh the faction's stacks and give them orders, each
      // refresh asking the rail pool of a stack that may move by rail; they build and destroy no structure, change
      // no transport level and rebuild no modifier table (the budget's passes above do, and orders are carried out
      // only by the turn's steps), so that a pool of no level is worked out once for them.
      const TRailPoolHold railPool(*faction);
      // Nor do these passes touch a treaty, a relation, a side, a tag or a faction's kind (the diplomacy and the
      // national options are played above, before the scope opens): each pair's war state, which they ask for every
      // stack they weigh, is worked out once for them.
      const TWarStateScope warStates;
      ManageFleetsComposition(*faction);
      CallFleet(*faction);
      LockFixedGroups(*faction);
      AdvanceProgress(1, 19);
      SplitStaticUnits(*faction);
      AdvanceProgress(1, 20);
      CalcPlannedLandingRegions(*faction);
      AdvanceProgress(1, 21);
      EnableStagingRegions(*faction);
      CheckAgents(*faction);
      AdvanceProgress(2, 23);
      ProcessAgents(*faction);
      SetProgress(25);

      // The theatres in the order of their value; a theatre without value and without own land forces has
      // nothing to decide, and a naval one is handled with the fleets below.
      auto theatreAt = [&](int32_t entry) -> TArea* {
        const int32_t index = TheaterOrder.Keys().Get(entry);
        if (index < 0 || index >= static_cast<int32_t>(faction->AIAreas.size())) return nullptr;
        return faction->AIAreas[static_cast<size_t>(index)].get();
      };
      auto landTheatre = [&](int32_t entry) -> TArea* {
        TArea* area = theatreAt(entry);
        if (!area || !area->IsLandArea()) return nullptr;
        return TheaterOrder.Values().Get(entry) != 0 || area->OwnPowLand != 0 ? area : nullptr;
      };
      const int32_t theatres = TheaterOrder.Count();
      for (int32_t t = 0; t < theatres; ++t) {
        TArea* area = landTheatre(t);
        if (!area) continue;
        TArea& theatre = *area;
        AILog({" "});
        AILog({"*** Theaters algorithms", theatre.UID, theatre.InternalName, "***"});
        PoolToGHQStack(*faction, theatre);
        ManageGHQ(*faction, theatre, t == 0);
        CombineUnitsHQ(*faction, theatre);
        PrivilegedCombine(*faction, theatre);
        DefendCapitalRegion(*faction, theatre);
        ReconAndRaids(*faction, theatre);
        SplitGroups(*faction, theatre);
        CheckBesiegedGroups(*faction, theatre);
        DetachDamagedUnits(*faction, theatre);
        GarrisonObjectives(*faction, theatre);
        RepairRailNetwork(*faction, theatre);
        CheckBesieging(*faction, theatre);
        EvacuateForce(*faction, theatre);
        CheckSimpleLanding(*faction, theatre);
        CheckLeaders(*faction, theatre);
        MakeSuperiorGroup(*faction, theatre);
        if (AmphibiousOpsSwitch) {
          AmpibiousStaging(*faction, theatre);
          AmphibiousLaunching(*faction, theatre);
        }
        AssignFleetsOperations(*faction, theatre);
        BuildAssets(*faction, theatre);
        SplitSupports(*faction, theatre);
        CheckForLandResupply(*faction, theatre);
        KeepPosition(*faction, theatre);
        Concentrate(*faction, theatre);
        CheckLocalOpportunities(*faction, theatre);
        AILog({" "});
        AdvanceProgress(std::max(1, RandomRound(50.0 / theatres)), 75);
      }
      for (int32_t t = 0; t < theatres; ++t) {
        TArea* area = landTheatre(t);
        if (!area) continue;
        AILog({" "});
        AILog({"*** Pre Iterations algorithms, Extended Theater", area->UID, area->InternalName, "***"});
        DistantGarrison(*faction, *area);
        AdvanceProgress(1, 76);
        AILog({" "});
      }

      if (faction->GroupCount() > 0) {
        faction->UpdateGroupNames();
        AILog({"All theaters prepared, AllOwnPowLand:", AllOwnPowLand, "AllOppPowLand:", AllOppPowLand,
               "AllOwnPowNav:", AllOwnPowNav, "AllOppPowNav", AllOppPowNav});
      }
      SetProgress(77);
      if (!FullPeace) MainAttackDefence(*faction);
      for (int32_t t = 0; t < theatres; ++t) {
        AdvanceProgress(1, 96);
        TArea* area = theatreAt(t);
        if (area && !area->IsLandArea() && area->OwnPowNav != 0) AssignFleetsOperations(*faction, *area);
      }
      SetProgress(97);
      if (faction->GroupCount() > 0 && !ApplyAgenda(*faction)) return false;
    }

    SetProgress(98);
    if (!rulNoOrderFileForAI || aiFlushOnCalc) WriteOrdersFile(*faction);
    AdvanceProgress(2, 100);
    SetProgress(-1);
    return true;
  } catch (const std::exception& e) {
    // Logged as an error, not a critical line: the turn goes on with the next faction.
    WriteLog({"TAIEngine.Process - Main", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

}  // namespace tolk
