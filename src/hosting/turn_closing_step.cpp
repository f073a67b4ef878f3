// The last step of a turn: rail repair by inhabitants and engineers, the reset of every stack's and unit's per-turn
// state, locked stacks, fleets unloading in port, the wear of transport pools and prisoners, the drifts of foreign
// entry, morale and inflation, the resources log, blockade levels, the turn's lists and shared exploration.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/rounding.h"
#include "core/strings.h"
#include "diplomacy/game_events.h"
#include "factions/eco_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/locked_move_scope.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Destroyed railroads and what a repair brings back.
constexpr int32_t DestroyedRail = 131, DestroyedDoubleRail = 132;
constexpr int32_t Rail = 3, DoubleRail = 4;
// Development divided by this is the inhabitants' repair chance in percent.
constexpr double DevelopmentPerRepairPoint = 10.0;
// Engineers: sub-units of this model family add this many chance points each.
constexpr int32_t RailEngineerFamily = 75;
constexpr int32_t EngineerRepairPoints = 10;
constexpr int32_t RailRepairMessageCategory = 4;
// Special orders a turn's end takes away.
constexpr int32_t OrderGarrison = 1, OrderForcedMarch = 7, OrderAmbush = 8, OrderWait = 11, OrderUnload = 20,
                  OrderLand = 21, OrderLimitedOrder = 22;
// Transport pools and prisoners lose this share a turn, in percent.
constexpr int32_t RailPoolKept = 98, RiverPoolKept = 99, PrisonersLost = 1;
// Morale is held within these bounds and pulled toward the middle in peace.
constexpr int32_t MoraleFloor = 0, MoraleCeiling = 200, MoraleMiddle = 100;
constexpr double ResilienceLoseLevelFactor = 1.5;
constexpr int32_t ModifierWarWeariness = 11, ModifierResilience = 12;
constexpr int32_t HistoryMoraleDrift = 1302, HistoryMoraleResilience = 1303, HistoryMoraleWeariness = 1304,
                  HistoryVictoryPointsDecay = 1059;
// Inflation: recovery chance points per level of the computer player, and
// the cap a computer faction keeps below.
constexpr int32_t InflationPointsPerAILevel = 5, InflationCapBase = 25;
// Foreign entry moves on a draw of this or less.
constexpr int32_t ForeignEntryDrawEdge = 50;
constexpr int32_t ForeignEntryWatcher = 1, ForeignEntryActor = 2;
// Factions of kind 2 and 3 receive the shared exploration on these periods.
constexpr int32_t MinorExplorationPeriod = 3, NativeExplorationPeriod = 5;

void SendRailRepaired(TRegionCmn& common, const char* title) {
  TFaction* owner = common.LegitOwner;
  if (owner && owner->Events)
    owner->Events->AddTextEvent(title, common.UID, RailRepairMessageCategory, common.Name, "", "", "");
}

bool IsDestroyedRail(int32_t level) { return level == DestroyedRail || level == DestroyedDoubleRail; }
int32_t RepairedRail(int32_t level) { return level == DestroyedDoubleRail ? DoubleRail : Rail; }

// The rebuilds of region summaries that the losses of a faction's locked stacks make, cut down to what a loss
// changes where nothing but losses happened since the region's last rebuild. Losing a stack changes nothing of its
// region's records but their lists of stacks: a rebuild then finds the same structures, the same standing in the
// same standing records and so the same owner and graphics, and of the summary's stacks only the lost one goes. What
// it does change is the records' siege marks, which read the summary's stacks. That holds while every faction that a
// rebuild makes a record for has one of the region (so that it makes none), while the standing records are one for
// each record (none was made since the last rebuild), and while the lost stack is listed by its own faction's record
// alone, and once: the stack is then taken out of the summary's list and each record's siege mark is worked out
// again, as the rebuild would, in place of the whole rebuild. A stack unlinked, moved or damaged may change far more
// than its own region: the next loss in any region is rebuilt whole after one.
class TLostStackSummaries {
 public:
  TLostStackSummaries(TGameSim& sim, TLockedMoveScope& scope)
      : scope_(scope), commons_(&sim == GameSim() && !FullDebug ? sim.RegionCmns.get() : nullptr) {
    scope_.OnChange(&TLostStackSummaries::BeforeChange, this);
  }
  TLostStackSummaries(const TLostStackSummaries&) = delete;
  TLostStackSummaries& operator=(const TLostStackSummaries&) = delete;
  ~TLostStackSummaries() { scope_.OnChange(nullptr, nullptr); }

  // Frees the lost stack through its faction; stack is nil afterwards.
  void Lose(TFaction& faction, TGroup*& stack) {
    const int32_t regionUID = stack->StartSubSpace;
    TRegionCmn* common = Unchanged(faction, *stack);
    if (!common) {
      const bool rebuilds = commons_ && !commons_->UpdatesSuspended;
      const uint64_t lines = LogLinesAdded;
      // A rebuild that wrote a line may have left the summary half made: it is not taken as a whole one.
      if (faction.KillGroup(stack, false) && rebuilds && LogLinesAdded == lines) NoteRebuilt(regionUID);
      return;
    }
    common->Groups->Remove(stack);
    {
      const TSuspended suspended(*commons_);
      faction.KillGroup(stack, false);
    }
    // In the factions' order, as the rebuild marks them (each mark reads its own record and the summary's stacks).
    for (TRegion* record : records_) record->UpdateSiege();
    // Nothing else of the region changed: what the search kept of it, but for the sieges, holds again.
    scope_.PutBackAfterLoss(regionUID);
  }

 private:
  class TSuspended {
   public:
    explicit TSuspended(TRegionCmns& commons) : commons_(commons) { commons_.UpdatesSuspended = true; }
    ~TSuspended() { commons_.UpdatesSuspended = false; }
    TSuspended(const TSuspended&) = delete;
    TSuspended& operator=(const TSuspended&) = delete;

   private:
    TRegionCmns& commons_;
  };

  static void BeforeChange(void* self) {
    std::vector<char>& rebuilt = static_cast<TLostStackSummaries*>(self)->rebuilt_;
    std::fill(rebuilt.begin(), rebuilt.end(), 0);
  }

  void NoteRebuilt(int32_t regionUID) {
    if (regionUID < 0 || regionUID >= commons_->Count()) return;
    if (rebuilt_.empty()) rebuilt_.assign(static_cast<size_t>(commons_->Count()), 0);
    rebuilt_[static_cast<size_t>(regionUID)] = 1;
  }

  // Whether a rebuild makes the faction's record of a region where it has none (the player's faction, and every
  // faction of kind 0 still in the game), asked as the rebuild asks it.
  static bool MakesMissingRecord(const TFaction& faction) {
    return &faction == map_links::GamePlayerFaction() ||
           (map_links::FactionKind(faction) == 0 && map_links::FactionIsInGame(faction));
  }

  // The region's summary when losing the stack changes no more of it than its list of stacks and the siege marks,
  // with the records of the region in the factions' order; nil otherwise.
  TRegionCmn* Unchanged(const TFaction& faction, const TGroup& stack) {
    if (!commons_ || commons_->UpdatesSuspended || !commons_->Factions) return nullptr;
    const int32_t regionUID = stack.StartSubSpace;
    if (regionUID < 0 || static_cast<size_t>(regionUID) >= rebuilt_.size() ||
        rebuilt_[static_cast<size_t>(regionUID)] == 0)
      return nullptr;
    TRegionCmn* common = commons_->Get(regionUID);
    if (!common || common->UID != regionUID || !common->Groups || !common->Groups->Contains(&stack)) return nullptr;
    TFactions& factions = *commons_->Factions;
    records_.clear();
    int32_t listings = 0;
    bool ownListing = false;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* other = factions.GetFaction(f);
      if (!other) continue;
      TRegion* record = other->Regions ? other->Regions->Fetch(regionUID, false) : nullptr;
      if (!record) {
        if (MakesMissingRecord(*other)) return nullptr;
        continue;
      }
      records_.push_back(record);
      for (const TGroup* group : record->Groups) {
        if (group != &stack) continue;
        ++listings;
        ownListing = ownListing || other == &faction;
      }
    }
    return static_cast<int32_t>(records_.size()) == common->Infos.Count() && listings == 1 && ownListing ? common
                                                                                                          : nullptr;
  }

  TLockedMoveScope& scope_;
  TRegionCmns* commons_;
  std::vector<char> rebuilt_;      // index = region UID: rebuilt whole since the last change other than a loss
  std::vector<TRegion*> records_;  // the region's records that Unchanged found, in the factions' order
};

class TurnCloser {
 public:
  TurnCloser(TGameSim& sim, std::string& progress) : sim_(sim), progress_(progress) {}

  void Run() {
    RepairRailByInhabitants();
    for (int32_t f = 0; f < FactionCount(); ++f) ResetStacks(*Faction(f));
    for (int32_t f = 0; f < FactionCount(); ++f) CheckLockedStacks(*Faction(f));
    for (int32_t f = 0; f < FactionCount(); ++f) {
      progress_ = "AutoUnload Fleets " + Faction(f)->GetFactionName();
      Faction(f)->AutoUnloadFleets(true);
    }
    progress_ = "Rolling Stock Attrition ";
    for (int32_t f = 0; f < FactionCount(); ++f) WearTransportPools(*Faction(f));
    progress_ = "Prisoners Attrition ";
    for (int32_t f = 0; f < FactionCount(); ++f) WearPrisoners(*Faction(f));
    progress_ = "Calc Victory ";
    for (int32_t f = 0; f < FactionCount(); ++f) Faction(f)->CalcVictoryCounts();
    for (int32_t f = 0; f < FactionCount(); ++f) {
      TFaction& faction = *Faction(f);
      if (faction.CheckVictoryConditions() != 0) continue;
      DriftForeignEntry(faction);
      DriftMorale(faction);
      progress_ = "VP Decay ";
      // Nothing changes the victory points between the two readings: the
      // decay recorded is always 0, kept so that the history has its entry.
      const int32_t before = faction.GetVP();
      host_links::FactionHistoryAdd(faction, HistoryVictoryPointsDecay, sim_.CurrentTurn, faction.GetVP() - before);
      RecoverInflation(faction);
      if (Verbosity_AIAssets) WriteResources(faction);
    }
    if (RegroupArmies) {
      progress_ = "(Display) Regroup Armies";
      for (int32_t f = 0; f < FactionCount(); ++f) Faction(f)->RepositionGroups();
    }
    progress_ = "Calculating Blockade level ";
    for (int32_t f = 0; f < FactionCount(); ++f) Faction(f)->CalcBlockadeLevel();
    progress_ = "ResetBattlesNMChgList";
    for (int32_t f = 0; f < FactionCount(); ++f)
      if (Faction(f)->History) Faction(f)->History->ClearTurnTotals();
    if (rulExploration == 1 && FactionCount() > 0) {
      progress_ = "Explorations Resynch";
      ShareExploration();
    }
  }

 private:
  int32_t FactionCount() const { return sim_.Factions ? sim_.Factions->Count() : 0; }
  TFaction* Faction(int32_t index) const { return sim_.Factions->GetFaction(index); }

  void RepairRailByInhabitants() {
    TRegionCmns& commons = *sim_.RegionCmns;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !IsDestroyedRail(common->TransportLvl)) continue;
      const int32_t roll = Dice(100);
      if (common->Development / DevelopmentPerRepairPoint < roll) continue;
      common->TransportLvl = RepairedRail(common->TransportLvl);
      SendRailRepaired(*common, "strRailroadRepairedCivilians");
    }
  }

  void ResetStacks(TFaction& faction) {
    progress_ = "SpecOrder Resets|" + faction.GetFactionName();
    faction.StratRedeploysMade = 0;
    faction.ClearRemplCostCache();
    faction.NormalizeForcePools();
    faction.BreakAllCombinations();
    // Nothing below renames the faction: the head of its stacks' traces is made once.
    const std::string traceHead = "Updating|" + faction.GetFactionName() + '|';
    for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
      TGroup* stack = faction.GetGroup(g);
      if (!stack) continue;
      if (stack->Count() == 0) {
        // A failure to remove an empty stack leaves it for the next turn.
        try {
          faction.KillGroup(stack, false);
        } catch (const std::exception&) {
        }
        continue;
      }
      progress_.assign(traceHead);
      progress_ += stack->Name;
      ResetStack(faction, *stack);
    }
    // The trace of the last stack reset stands whole until the next one is begun.
    WriteUnitTraces();
  }

  void ResetStack(TFaction& faction, TGroup& stack) {
    const int32_t regionUID = stack.StartSubSpace;
    stack.SetOrder(OrderForcedMarch, false, true);
    if (stack.HasOrder(OrderLimitedOrder) && !stack.CanUseSpecOrder(OrderLimitedOrder))
      stack.SetOrder(OrderLimitedOrder, false, true);
    if (!stack.IsMoving()) {
      stack.SetOrder(OrderUnload, false, true);
      if (RegionDefs && RegionDefs->IsClosedToShips(regionUID, stack.GetWeather()))
        stack.SetOrder(OrderLand, false, true);
    }
    stack.SetOrder(OrderWait, false, true);
    if (stack.InStructure != 0) {
      stack.SetOrder(OrderGarrison, false, true);
      if (!sim_.RegionCmns->HasCityScapeStruc(regionUID)) stack.SetInStructure(0);
    }
    // The turn's values go back to their rest: the march delay (kept while
    // an order still needs it), the ambush margin, the region of the last
    // engagement, the last move as operational reserve, the shore
    // bombardment mark, the retreat test and the day's interception.
    if (stack.Orders.Count() == 0) stack.SpecOrderDays = 0;
    stack.SurpriseValue = 0;
    stack.EvasionTestRegion = -1;
    stack.OpReserveMarker = 0;
    stack.OpReserveDestination = -1;
    stack.BombardDone = 0;
    stack.RetreatTested = 0;
    stack.InterceptOrigin = -1;
    if (stack.HasOrder(OrderAmbush)) stack.SetPosture(stack.InitialPosture);
    if (stack.GetKind() == NavalKind) {
      stack.SetInStructure(0);
      stack.SetEntrenchment(0);
    }
    RepairRailByEngineers(stack);
    TRegion* record = faction.Regions ? faction.Regions->Fetch(regionUID, false) : nullptr;
    const bool garrisoned = record && record->HasGarrison();
    // The elements' maxima are worked out through one scope for the stack: holding an element at its maximum
    // changes nothing a maximum reads, and checking a unit's combination changes only that unit (its definition,
    // name and combination list), which the scope answers for no other unit: what it keeps of a kind of element is
    // kept by the unit's definition and region, and its last maximum by the unit itself. Each unit's elements are
    // asked after its combination was checked.
    TMaxCohesionScope maxCohesion;
    // Each unit's trace, and its last element's, follow the stack's: they are written when they may be read (a
    // failure leaving the walk, the stack's naming, the faction's last stack), rather than unit after unit, as the
    // trace is only read after a failure. Until then nothing renumbers a unit or an element or renames an element,
    // and the combination check renames only a unit in a combination (whose name is kept as traced).
    unitTraces_.clear();
    try {
      for (int32_t u = 0; u < stack.Count(); ++u) {
        TUnit* unit = stack.GetUnit(u);
        if (!unit) continue;
        TUnitTrace& trace = unitTraces_.emplace_back();
        trace.Unit = unit;
        trace.Combined = !unit->CombiList.empty();
        if (trace.Combined) trace.Name = unit->Name;
        unit->GarrisonRegion = stack.InStructure != 0 && garrisoned ? regionUID : -1;
        unit->CheckCombiConsistency();
        unit->BattleTarget = -1;
        for (int32_t s = 0; s < unit->Count(); ++s) {
          TSubUnit* subUnit = unit->GetSubUnit(s);
          if (!subUnit) continue;
          trace.Element = subUnit;
          subUnit->SetCohesion(std::min(subUnit->GetCohesion(), subUnit->MaxCohesionIn(maxCohesion)));
          const TModel* model = subUnit->GetModel();
          subUnit->AirMissions = model ? model->AirMissionNb : 0;
        }
      }
    } catch (...) {
      WriteUnitTraces();
      throw;
    }
    if (stack.Count() == 1) {
      // A lone leader's element takes its unit's name as the stack is named.
      WriteUnitTraces();
      stack.SetName(stack.GetUnit(0)->GetName());
    }
  }

  // What a unit's trace reads: the unit, its name where the combination check may change it, and the element being
  // worked on when a failure left the walk, or else the last one (none while no element was reached).
  struct TUnitTrace {
    const TUnit* Unit = nullptr;
    const TSubUnit* Element = nullptr;
    bool Combined = false;
    std::string Name;
  };

  // Writes the traces of the units walked since the stack's own, each after the one before it: the unit, then its
  // element's (in place of the combination check's step), or the check's step where no element was reached.
  void WriteUnitTraces() {
    for (const TUnitTrace& trace : unitTraces_) {
      progress_ += '|';
      AppendNumber(progress_, trace.Unit->UID);
      progress_ += trace.Combined ? trace.Name : trace.Unit->Name;
      if (!trace.Element) {
        progress_ += "|CleanupIfCombined";
        continue;
      }
      progress_ += '|';
      AppendNumber(progress_, trace.Element->UID);
      progress_ += trace.Element->Name;
      progress_ += "|CheckingMaxCohesion";
    }
    unitTraces_.clear();
  }

  void RepairRailByEngineers(TGroup& stack) {
    TRegionCmn* common = sim_.RegionCmns->Get(stack.StartSubSpace);
    if (!common || !IsDestroyedRail(common->TransportLvl)) return;
    TCodeSet engineers;
    engineers.set(RailEngineerFamily);
    const int64_t chance = int64_t{stack.GetAttributeValue("*RailRepair*")} +
                           int64_t{EngineerRepairPoints} * stack.CountSubUnitsOfFamilies(engineers);
    if (chance < Dice(100)) return;
    common->TransportLvl = RepairedRail(common->TransportLvl);
    SendRailRepaired(*common, "strRailroadRepairedEngineers");
  }

  void CheckLockedStacks(TFaction& faction) {
    // Moving, damaging and removing stacks changes no war state: each pair's
    // is found once for the faction's stacks (the ring regions' owners).
    TWarStateScope warStates;
    // Nor the links of the map, nor, as a stack is lost where it stands, what
    // the regions around it answer to whether they are closed to a unit: the
    // rings around a region are listed, and those answers worked out, once
    // for the faction's stacks.
    TLockedMoveScope lockedMoves;
    TLostStackSummaries summaries(sim_, lockedMoves);
    // Nothing below renames the faction: the head of its stacks' traces is made once.
    const std::string traceHead = "Locked Groups " + faction.GetFactionName() + ' ';
    for (int32_t g = faction.GroupCount() - 1; g >= 0; --g) {
      TGroup* stack = faction.GetGroup(g);
      if (!stack) continue;
      progress_.assign(traceHead);
      AppendNumber(progress_, stack->UID);
      progress_ += ' ';
      progress_ += stack->Name;
      if (!stack->CheckLockedInstantMove()) summaries.Lose(faction, stack);
    }
  }

  static void WearTransportPools(TFaction& faction) {
    faction.SetRailPool(RoundHalfEven(faction.GetRailPool() * static_cast<double>(RailPoolKept) / 100.0));
    faction.SetRiverPool(RoundHalfEven(faction.GetRiverPool() * static_cast<double>(RiverPoolKept) / 100.0));
  }

  static void WearPrisoners(TFaction& faction) {
    const std::string keys = faction.GetPrisonersKeys();
    for (std::string_view key : WordFields(keys)) {
      if (key.empty()) continue;
      const int32_t lost = RandomRound(faction.GetPrisoners(key) * static_cast<double>(PrisonersLost) / 100.0);
      faction.ChangePrisoners(key, -lost);
    }
  }


  // A faction that watches from afar drifts toward entering the war as its
  // strongest enemy, an actor of it, fares better or worse.
  void DriftForeignEntry(TFaction& faction) {
    progress_ = "Foreign Entry Variation ";
    if (faction.GetForeignEntryKind() != ForeignEntryWatcher) return;
    TFaction* enemy = faction.GetStrongestEnemy();
    if (!enemy || enemy->GetForeignEntryKind() != ForeignEntryActor) return;
    const int32_t comparisons[2][2] = {{enemy->GetMorale(), faction.GetMorale()}, {enemy->GetVP(), faction.GetVP()}};
    for (const auto& [theirs, ours] : comparisons) {
      if (theirs < ours) {
        if (Dice(100) <= ForeignEntryDrawEdge) faction.SetForeignEntry(faction.GetForeignEntry() + 1);
      } else if (theirs > ours) {
        if (Dice(100) <= ForeignEntryDrawEdge) faction.SetForeignEntry(faction.GetForeignEntry() - 1);
      }
    }
  }

  void DriftMorale(TFaction& faction) {
    progress_ = "Morale & contentment changes ";
    const int32_t turn = sim_.CurrentTurn;
    faction.SetMorale(std::clamp(faction.GetMorale(), MoraleFloor, MoraleCeiling));
    if (Dice(100) <= faction.GetMorale() - MoraleMiddle) {
      faction.SetMorale(faction.GetMorale() - 1);
      host_links::FactionHistoryAdd(faction, HistoryMoraleDrift, turn, -1);
    }
    const bool atWar = faction.IsAtWar();
    if (!atWar) {
      if (faction.GetMorale() < MoraleMiddle) {
        faction.SetMorale(faction.GetMorale() + 1);
        host_links::FactionHistoryAdd(faction, HistoryMoraleDrift, turn, 1);
      } else if (faction.GetMorale() > MoraleMiddle) {
        faction.SetMorale(faction.GetMorale() - 1);
        host_links::FactionHistoryAdd(faction, HistoryMoraleDrift, turn, -1);
      }
      return;
    }
    if (rulSocialMode >= 2 && Dice(100) > faction.GetMorale()) faction.ChangeNationalContentment(-1, true);
    const int32_t weariness = faction.FM_GetFacModValue(ModifierWarWeariness, -1) + faction.GetWarWeariness();
    for (int32_t i = 0; i < weariness; ++i) {
      faction.SetMorale(faction.GetMorale() - 1);
      host_links::FactionHistoryAdd(faction, HistoryMoraleWeariness, turn, -1);
    }
    if (faction.GetMorale() < MoraleMiddle &&
        faction.GetMorale() <= ResilienceLoseLevelFactor * faction.MoraleLoseLevel) {
      const int32_t resilience = faction.FM_GetFacModValue(ModifierResilience, -1) + faction.GetNationResilience();
      for (int32_t i = 0; i < resilience; ++i) {
        if (Dice(100) <= faction.GetMorale()) continue;
        faction.SetMorale(faction.GetMorale() + 1);
        host_links::FactionHistoryAdd(faction, HistoryMoraleResilience, turn, 1);
      }
    }
  }

  void RecoverInflation(TFaction& faction) {
    progress_ = "Inflation Recovery ";
    const int32_t inflation = faction.GetInflation();
    if (inflation > 0 && inflation + InflationPointsPerAILevel * faction.AILevel >= Dice(100)) {
      faction.SetInflation(inflation - 1);
      if (faction.Events)
        faction.Events->MakeScriptMessageEvent("", "strInflationDown", "", 0, -1, -1, false, "1", "", "", "");
    }
    if (faction.AILevel > 0)
      faction.SetInflation(std::min(faction.GetInflation(), InflationCapBase - InflationPointsPerAILevel * faction.AILevel));
  }

  void WriteResources(TFaction& faction) {
    const TEcoModule* eco = sim_.EcoModule.get();
    // The table lives in the Logs folder beside the computer opponent's blocks of the same turn; without a Logs
    // folder it is not written, rather than landing in whatever folder the host was started from.
    if (!eco || LogsFolder.empty()) return;
    const std::string file = LogsFolder + (LogsFolder.back() == '\\' ? "" : "\\") + "T" +
                             IntToText(sim_.CurrentTurn - 1) + "-Resources.csv";
    eco->WriteResourcesFile(faction.GetFactionName() + " (after turn processing)", faction.GetResources(), true, true,
                            file);
  }

  void ShareExploration() {
    const int32_t turn = sim_.CurrentTurn;
    TFaction* reference = nullptr;
    for (int32_t f = 0; f < FactionCount() && !reference; ++f) {
      TFaction* faction = Faction(f);
      // A turn of 0 has no remainder to take: no faction is picked by it.
      if (faction->GetFactionKind() == 0 && turn != 0 && faction->UID % turn <= 1) reference = faction;
    }
    if (!reference) reference = Faction(0);
    for (int32_t f = 0; f < FactionCount(); ++f) {
      TFaction* faction = Faction(f);
      if (faction == reference) continue;
      const int32_t kind = faction->GetFactionKind();
      if (kind == 2 && turn % MinorExplorationPeriod != 0) continue;
      if (kind == 3 && turn % NativeExplorationPeriod != 0) continue;
      faction->ShareKnowledgeFrom(*reference);
    }
  }

  TGameSim& sim_;
  std::string& progress_;
  std::vector<TUnitTrace> unitTraces_;  // the stack's units whose traces are still to be written, in order
};

}  // namespace

bool THost::UpdateVariousGameObjects() {
  if (!Sim || !Sim->RegionCmns) return true;
  std::string progress;
  try {
    HostLog({"Starting UpdateVariousGameObjects"}, false, LogReporting);
    TurnCloser(*Sim, progress).Run();
    PumpMessages();
    HostLog({"Ending UpdateVariousGameObjects"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.UpdateVariousGameObjects", "Exception caught:", e.what(), progress}, LogError);
    return false;
  }
}

}  // namespace tolk
