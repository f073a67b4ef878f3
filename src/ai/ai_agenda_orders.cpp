// The computer opponent's agenda resolution: each stack draws one of its agendas, which becomes the orders a
// player would give it (destination, posture, in-structure state, special orders, target stack); the stacks that
// end up together merge, and the agenda CSV and per-kind dumps are written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "core/strings.h"
#include "ai/ai_engine.h"
#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/terrains.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "hosting/weather.h"
#include "map/areas.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A chosen agenda of this lock is a garrison nobody needs to read about again in the log.
constexpr int32_t QuietLock = 1000;
// The garrison trim: a region this well held, by a stack no stronger than the ratio x this many points.
constexpr double GarrisonTrimRatio = 3.0;
constexpr int32_t GarrisonTrimPowerPerRatio = 100;
// The percentage a fleet's destination must pass in the naval superiority test.
constexpr int32_t FleetDestinationSuperiority = 120;
// AutoMerge: the move-ratio limit of the second stack and the highest travel mismatch, in percent.
constexpr int32_t AutoMergeMoveRatioLimit = 15;
constexpr int32_t AutoMergeMaxMismatch = 25;
// The assault test: the base ratio, the extra per enemy fort level, and the winter factor.
constexpr double AssaultBaseRatio = 1.40;
constexpr double AssaultWinterFactor = 0.80;
// The outmatched test: this share of the enemy power, in percent.
constexpr int32_t OutmatchedEnemyPercent = 150;
// Above this ratio a defending stack strong enough leaves the structure to fight in the open.
constexpr double LeaveStructureRatio = 2.0;
// The structure chance: per fort level, for a stack without combat units, per entrenchment level, per 100 power.
constexpr int32_t ChancePerFortLevel = 25;
constexpr int32_t ChanceWithoutCombat = 25;
constexpr int32_t ChancePerEntrenchment = 10;
constexpr int32_t ChancePer100Power = -5;
// The special orders of the region's situation.
constexpr double DestroyStructureMaxRatio = 0.20;
constexpr double DestroyRailMaxRatio = 0.80;
constexpr double RebuildRailRatioLoyal = 1.25;
constexpr double RebuildRailRatioDisloyal = 2.50;
constexpr int32_t LoyaltyThreshold = 40;
constexpr int32_t RebuildRailSupplyLevel = 3;
// Bombardment: order 12 when a draw of 1 .. this is at most the stack's power.
constexpr int32_t BombardDrawSides = 1000;
// The committed-force measure of free transport capacity, and the naval stack kind.
constexpr int32_t MeasurePower = 0;
constexpr int32_t MeasureFreeTransport = 2;

// The kinds in the order of the CSV's columns; the landing kind has two columns.
constexpr int32_t CSVKindOrder[] = {1,  2,  6,  8,  11, 17, 18, 20, 23, 3,  9,  14, 16, 19, 5,  4,  21,
                                    22, 11, 25, 26, 28, 29, 34, 35, 30, 31, 32, 12, 13, 24, 27, 33, 36};

const char* const AgendaCSVHeader = "UID;Name;Type;Power;Location;Stats;Selected Mission;AGENDAS; ";

int32_t RoundHalfEvenInt(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

bool HasCombatUnits(const TGroup& group) { return group.CountCombatUnits(false) > 0; }

// What AutoMerge asks of a stack's units, each worked out at its first question.
struct TAutoMergeFacts {
  int8_t Combat = -1;      // holds combat units (-1: not asked yet)
  int8_t UnitLocked = -1;  // one of its units is locked (-1: not asked yet)
  bool RatioKnown = false;
  int32_t MoveRatio = 0;

  bool HoldsCombatUnits(const TGroup& stack) {
    if (Combat < 0) Combat = HasCombatUnits(stack) ? 1 : 0;
    return Combat != 0;
  }
  // TGroup.IsLocked(true, limit): a limit at or over the move ratio, or a locked unit.
  bool LockedAt(const TGroup& stack, int32_t limit) {
    if (!RatioKnown) {
      MoveRatio = stack.GetMoveRatio();
      RatioKnown = true;
    }
    if (limit >= MoveRatio) return true;
    if (UnitLocked < 0) UnitLocked = stack.IsLocked(false, 0) ? 1 : 0;
    return UnitLocked != 0;
  }
};

// "(l leaders/L combat/S support)", the composition both the log and the CSV show.
std::string CountText(const TGroup& group) {
  return "Count: " + std::to_string(group.Count()) + "(l " + std::to_string(group.CountLeaderUnits(-1, false)) +
         "/L " + std::to_string(group.CountCombatUnits(false)) + "/S " +
         std::to_string(group.CountSupportUnits(false)) + ")";
}

// The one-line description that opens the per-stack lines of the AI log.
std::string DescribeStack(const TGroup& group) {
  return std::to_string(group.UID) + " " + group.GetName() + ", " + std::to_string(group.StartSubSpace) + " " +
         group.GetStartRegionName() + ", Pow:" + std::to_string(group.GetPower()) + ", " + CountText(group);
}

bool IsLandStack(const TGroup& group) { return group.GetKind() == LandKind; }
bool IsNavalStack(const TGroup& group) { return group.GetKind() == NavalKind; }

bool HasPositiveGoal(const TAIAgendas& agendas, int32_t kind) {
  const TAIAgenda* best = agendas.GetBest(kind);
  return best && best->GetGoalValue() > 0;
}

// The percentage of the elements of the non-leader, non-support units that are of the light families.
int32_t LightElementsPercent(const TGroup& group) {
  if (group.IsLeadersOnly()) return 0;
  int32_t all = 0;
  int32_t light = 0;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    if (unit.IsLeaderOnly() || unit.IsSupportUnit()) continue;
    all += unit.Count();
    light += unit.CountFamily(52) + unit.CountFamily(54) + unit.CountFamily(55);
  }
  return RoundHalfEvenInt(100.0 * light / std::max(1, all));
}

int32_t RegionTerrainUID(int32_t regionUID) {
  if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return -1;
  const TRegionDef* def = RegionDefs->Get(regionUID);
  return def ? def->GetTerrainType() : -1;
}

// A headquarters stack's posture goes to the stacks attached to it that stand in its own region: those it
// activated, or any of them when the posture is not offensive. The stack's destination does not count, as the
// headquarters may already be under way.
void PassPostureToAttached(TGroup& hq, const TRegion& here) {
  for (TGroup* stack : here.Groups) {
    if (!stack || stack == &hq || stack->GetParentHQ() != &hq) continue;
    if (hq.Posture != psOffensive || stack->IsActivated()) stack->SetPosture(hq.Posture);
  }
}

// Writes lines with CRLF ends, replacing the file in one step.
void WriteLinesFile(const std::string& name, const std::vector<std::string>& lines) {
  if (!AILogsFolderUsable()) return;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  platform::ForceFolders(platform::NativePath(AILogsFolder));
  platform::WriteFileReplacing(platform::NativePath(AILogsFolder + name), text);
}

}  // namespace

bool TAIEngine::ApplyAgenda(TFaction& faction) {
  AgendaStep.clear();
  try {
    AILog({" "});
    AILog({"############ Starting ApplyAgenda: ", faction.GetFactionName(), " ############"});
    AILog({" "});
    AgendaKindDumps.assign(AgendaKindCount, {});
    AgendaCSV.assign(1, AgendaCSVHeader);

    auto theatreOf = [&](int32_t entry) -> TArea* {
      const int32_t index = TheaterOrder.Keys().Get(entry);
      if (index < 0 || index >= static_cast<int32_t>(faction.AIAreas.size())) return nullptr;
      return faction.AIAreas[static_cast<size_t>(index)].get();
    };
    for (int32_t e = 0; e < TheaterOrder.Count(); ++e) {
      TArea* theatre = theatreOf(e);
      if (!theatre || theatre->IsLandArea()) continue;
      AILog({""});
      AILog({"*** Theater: ", theatre->InternalName, "( NavRatio:" + TwoDecimals(theatre->NavRatio) + ") ***"});
      AgendaStep = "BlockadeHarbors";
      BlockadeHarbors(faction, *theatre);
    }
    for (int32_t e = 0; e < TheaterOrder.Count(); ++e) {
      if (TArea* theatre = theatreOf(e)) {
        AgendaStep = "Prep SR";
        PrepStratRedeployment(faction, *theatre);
      }
    }
    for (int32_t e = 0; e < TheaterOrder.Count(); ++e) {
      TArea* theatre = theatreOf(e);
      if (!theatre) continue;
      AILog({""});
      AILog({"*** Theater: ", theatre->InternalName,
             "(Ext:" + TwoDecimals(theatre->LandRatio) + " - Core:" + TwoDecimals(theatre->LandCoreRatio) +
                 " - Nav:" + TwoDecimals(theatre->NavRatio) + ") ***"});
      AgendaStep = "ReceiveArties";
      ReceiveArties(faction, *theatre);
      AgendaStep = "ReceiveSupplies";
      ReceiveSupplies(faction, *theatre);
      AgendaStep = "GatherUnits";
      GatherUnits(faction, *theatre);
      AgendaStep = "Execute SR";
      ExecStratRedeployment(faction, *theatre);
      AgendaStep = "GatherGarrisons";
      GatherGarrisons(faction, *theatre);
      // From the last to the first; a stack handled here may merge into another and be freed, so each is
      // looked up again by its UID before it is read.
      std::vector<int32_t> uids;
      for (TGroup* group : faction.Groups()) uids.push_back(group->UID);
      for (auto it = uids.rbegin(); it != uids.rend(); ++it) {
        TGroup* group = faction.GetGroupByUID(*it, true);
        if (!group || group->AgendaDone) continue;
        const int32_t at = group->StartSubSpace;
        if (IsLandStack(*group) && !theatre->InAIRegions(at)) continue;
        if (IsNavalStack(*group) && !theatre->Contains(at)) continue;
        ResolveStackAgenda(faction, *theatre, *group);
      }
    }
    AgendaStep = "SplitStaticUnits";
    SplitStaticUnits(faction);
    for (int32_t e = 0; e < TheaterOrder.Count(); ++e) {
      if (TArea* theatre = theatreOf(e)) {
        ManageHQStacks(faction, *theatre);
        SynchHQStacks(faction, *theatre);
        DeclareNewHQStacks(faction, *theatre);
      }
    }
    PromoteLeaders(faction);
    {
      const std::vector<TGroup*> stacks = faction.Groups();
      for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) (*it)->UpdateName();
    }
    AILog({" "});
    AILog({"ApplyAgenda", "AutoMerge"});
    AgendaStep = "AutoMerge";
    AutoMerge(faction);
    WriteAgendaFiles(faction);
  } catch (const std::exception& e) {
    WriteLog({"TAIEngine.ApplyAgenda", "Exception caught:", e.what(), "LogStep:", AgendaStep}, LogError);
    AgendaKindDumps.clear();
    AgendaCSV.clear();
    PhaseFlag = false;
    PathRegion = -1;
    return false;
  }
  AgendaKindDumps.clear();
  AgendaCSV.clear();
  return true;
}

void TAIEngine::TrimAgendas(TFaction& faction, TGroup& group, const std::string& description) {
  TAIAgendas& agendas = *group.Agendas;
  if (HasPositiveGoal(agendas, agLanding)) {
    agendas.KeepOnlyKinds({agLanding}, true);
    AILog({description, "Keeping only Disembark goal."});
  }
  if (const TAIAgenda* slave = agendas.GetBest(agMergeSlave); slave && slave->TargetFactionUID == faction.UID) {
    const TUnit* unit = faction.GetUnitByUID(slave->TargetUnitUID, true);
    const TGroup* master = unit ? unit->GetParentGroup() : nullptr;
    if (master && master->Agendas && HasPositiveGoal(*master->Agendas, agInterceptMaster)) {
      agendas.KeepOnlyKinds({agMergeSlave}, true);
      AILog({description, "Keeping only Merge tw Master goal."});
    }
  }
  TRegion* here = faction.Regions->Fetch(group.StartSubSpace, false);
  if (const TAIAgenda* garrison = agendas.GetBest(agGarrison);
      garrison && here && garrison->TargetRegionUID == here->UID) {
    const int32_t power = group.GetPower();
    if (here->LocalRatio < GarrisonTrimRatio && power <= here->LocalRatio * GarrisonTrimPowerPerRatio &&
        GameSim->RegionCmns->GetRegionAIValue(&faction, here->UID, true) > 0 &&
        GetCommittedForce(faction, here->UID, {agNoGoal, agGarrison}, MeasurePower, LandKind, true, false) ==
            power) {
      agendas.KeepOnlyKinds({agGarrison}, true);
      AILog({description, "Keeping only the Garrison goal for", here->UID, here->GetName()});
    }
  }
  if (TAIAgenda* calling = agendas.GetBest(agNavalCalling); calling && group.GetAbilityTotal() > 0) {
    TRegion* target = faction.Regions->Fetch(calling->TargetRegionUID, false);
    if (target && !HasCalledFleetFor(faction, *target)) {
      calling->BaseValue = 0;
      AILog({description,
             "had a naval docking mission but no group is waiting anymore, setting to 0 the value", target->UID,
             target->GetName()});
    }
  }
  if (const TAIAgenda* superiority = agendas.GetBest(agNavalSuperiority)) {
    const int32_t seaUID = superiority->TargetRegionUID;
    for (int32_t i = 0; i < StagingList.Count(); ++i) {
      TRegion* landing = faction.Regions->Fetch(StagingList.Get(i), false);
      const TRegion* sea = landing ? GetLandingSeaRegion(faction, *landing) : nullptr;
      if (!sea || sea->UID != seaUID) continue;
      agendas.DeleteKinds({agNavalDocking, agNavalCalling});
      AILog({description, "a landing is planned, aborting Docking&Calling ops in favor of Naval Superiority"});
    }
  }
  if (const TAIAgenda* attack = agendas.GetBest(agAttack); attack && attack->TargetRegionUID == group.StartSubSpace) {
    const int32_t regionUID = attack->TargetRegionUID;
    agendas.KeepOnlyKinds({agAttack}, true);
    AILog({description, "Keeping only the Best Attack (is Assault) goal for", regionUID,
           here ? here->GetName() : std::string()});
  }
}

void TAIEngine::ResolveStackAgenda(TFaction& faction, TArea& theatre, TGroup& group) {
  const std::string uidName = std::to_string(group.UID) + " " + group.GetName();
  AILog({" "});
  AgendaStep = "Trimming agendas " + uidName;
  if (!group.Agendas) group.Agendas = std::make_shared<TAIAgendas>();
  TAIAgendas& agendas = *group.Agendas;
  const std::string description = DescribeStack(group);
  TrimAgendas(faction, group, description);

  AgendaStep = "Picking an agenda " + uidName;
  TAIAgenda* agenda = agendas.PickRandom();
  if (!agenda || agenda->Kind == agNoGoal || agenda->BaseValue == 0) {
    AILog({group.UID, group.GetName(), "is doing nothing in", group.GetStartRegionName(), " Power:",
           group.GetPower(), " HealthPerc:", group.GetAvgStrengthPct(true)});
    group.AgendaDone = 1;
    return;
  }
  if (agenda->Lock != QuietLock) {
    AILog({"List of Agendas for", description});
    for (int32_t i = 0; i < agendas.Count(); ++i) AILog({"Agenda ", i + 1, " :", agendas.Get(i)->Describe()});
    AILog({"Choosen Agenda:", agenda->Describe()});
  }

  AgendaStep = "Handling Merging Agenda for" + uidName;
  const int32_t kind = agenda->Kind;
  TFactions& factions = *GameSim->Factions;
  if (agenda->TargetFactionUID != -1 && agenda->TargetUnitUID != -1) {
    if (kind == agInterceptMaster) {
      TFaction* target = factions.GetFactionByUID(agenda->TargetFactionUID, false);
      if (!target) {
        AILog({"(intercept)", group.UID, group.GetName(), "is targeting an unknown Faction (UID)",
               agenda->TargetFactionUID},
              LogLevel);
        return;
      }
      if (!target->GetUnitByUID(agenda->TargetUnitUID, true)) {
        AILog({"(intercept)", group.UID, group.GetName(), "is targeting an unknown Unit (UID)",
               agenda->TargetUnitUID, "Faction", target->GetFactionName()},
              LogLevel);
        return;
      }
      group.InterceptFactionUID = agenda->TargetFactionUID;
      group.InterceptUnitUID = agenda->TargetUnitUID;
      if (group.IsHQStack() && group.HasOrder(soMarchTogether)) group.MarchTogether();
    } else {
      if (agenda->TargetFactionUID != faction.UID) {
        AILog({"(agregate)", group.UID, group.GetName(), "is targeting another Faction (UID)",
               agenda->TargetFactionUID},
              LogLevel);
        return;
      }
      TUnit* unit = faction.GetUnitByUID(agenda->TargetUnitUID, true);
      TGroup* master = unit ? unit->GetParentGroup() : nullptr;
      if (!master) {
        AILog({"(agregate)", group.UID, group.GetName(), "is targeting an unknown Unit (UID)",
               agenda->TargetUnitUID, "Faction", faction.GetFactionName()},
              LogLevel);
        return;
      }
      if (master->StartSubSpace == group.StartSubSpace) {
        AILog({group.UID, group.GetName(), group.GetStartRegionName(), "has been merged in ", master->UID,
               master->GetName()});
        TGroup* absorbed = &group;
        master->AddGroup(absorbed, true, false);
        return;
      }
      AILog({group.UID, group.GetName(), group.GetStartRegionName(), "Health:", group.GetAvgStrengthPct(true),
             "% will target ", master->UID, master->GetName()});
      group.InterceptFactionUID = faction.UID;
      group.InterceptUnitUID = agenda->TargetUnitUID;
    }
  } else if (kind == agSynchronize) {
    TFaction* target = factions.GetFactionByUID(agenda->TargetFactionUID, false);
    if (!target) {
      AILog({"(synchronize)", group.UID, group.GetName(), "is targeting an unknown Faction (UID)",
             agenda->TargetFactionUID},
            LogLevel);
    } else {
      AILog({"(synchronize)", group.UID, group.GetName(), "is targeting an unknown Unit (UID)",
             agenda->TargetUnitUID, "Faction", target->GetFactionName()},
            LogLevel);
    }
    return;
  }

  if (agenda->TargetRegionUID == -1) return;
  TRegion* destination = faction.Regions->Fetch(agenda->TargetRegionUID, true);
  if (!destination) {
    AILog({group.UID, group.GetName(), "is targeting an unknown region (UID)", agenda->TargetRegionUID}, LogLevel);
    return;
  }

  if (kind != agSynchronize) {
    const bool naval = IsNavalStack(group);
    if (naval && !HasNavalSuperiority(faction, *destination, FleetDestinationSuperiority))
      AILog({"ApplyAgenda, Full Pathfinding:", group.UID, group.GetName(), ", destination,  is not in friendly water",
             destination->UID, destination->GetName()});
    PhaseFlag = naval && (HasPositiveGoal(agendas, agAmphibOperation) ||
                          (HasPositiveGoal(agendas, agNavalSuperiority) && StagingList.Count() > 0));
    AgendaStep = "PF'ing " + uidName;
    PathRegion = destination->UID;
    const bool unreachable =
        group.LinkGroupUID == -1 && GetPathCost(group, *destination, true, true, false) >= ImpassableCost;
    PhaseFlag = false;
    if (unreachable) {
      AILog({"ApplyAgenda, Full Pathfinding:", group.UID, group.GetName(), "unable to reach",
             destination->GetName(), "(can be too much threat along the path)"});
      group.CancelMove(false);
      group.AgendaDone = 1;
      // The region priced is no longer being priced: left set, it would spare it the threat test in every path
      // the later phases look for.
      PathRegion = -1;
      return;
    }
  }

  PathRegion = -1;
  group.PositionEditable = 1;
  group.SetEndSubSpace(destination->UID);
  group.PositionEditable = 0;
  int32_t x = -1, y = -1;
  GetCoo(&faction, group.StartSubSpace, group.GetKind(), x, y);
  group.StartX = x;
  group.StartY = y;
  x = -1;
  y = -1;
  GetCoo(&faction, destination->UID, group.GetKind(), x, y);
  group.EndX = x;
  group.EndY = y;
  if (group.LinkGroupUID != -1) {
    // A stack told to stay gets no path: a path from its region to itself would count as a move.
    group.Path.Clear();
    if (destination->UID != group.StartSubSpace) {
      group.Path.Add(group.StartSubSpace);
      group.Path.Add(destination->UID);
    }
  }

  AgendaStep = "Summary" + uidName;
  const bool followsStack = kind == agInterceptMaster || kind == agMergeSlave || kind == agSynchronize;
  std::string summary = std::to_string(group.UID) + "-" + group.GetName() + " Power:" +
                        std::to_string(group.GetPower()) + " Health:" +
                        std::to_string(group.GetAvgStrengthPct(true)) + "% " + group.GetStartRegionName() + ">" +
                        destination->GetName() + " Mission:" + AgendaKindName(kind);
  if (followsStack && group.InterceptFactionUID != faction.UID && group.InterceptFactionUID != -1) {
    const TFaction* target = factions.GetFactionByUID(group.InterceptFactionUID, false);
    TUnit* unit = target ? target->GetUnitByUID(group.InterceptUnitUID, true) : nullptr;
    summary += " " + (unit ? unit->GetName() : std::string());
  }
  summary += " Fitness:" + std::to_string(agenda->Fitness) + "% " + "Need:" + std::to_string(destination->AINeed) +
             " Threat:" + std::to_string(destination->AIThreat) +
             " GoalValue: " + std::to_string(agenda->GetGoalValue());
  if (followsStack && group.InterceptFactionUID == -1) {
    group.AgendaDone = 1;
    return;
  }
  if (!group.IsLocked(true, 0)) AILog({summary});
  group.AIComment = summary;
  if (FullDebug && kind >= 0 && kind < AgendaKindCount) {
    std::vector<std::string>& dump = AgendaKindDumps[static_cast<size_t>(kind)];
    dump.push_back(summary);
    dump.push_back(" ");
  }

  if (!group.IsLocked(false, 0)) {
    std::string row = std::to_string(group.UID) + ";" + group.GetName() + ";" +
                      (IsNavalStack(group) ? "NAV" : "LAND") + ";" + std::to_string(group.GetPower()) + ";" +
                      group.GetStartRegionName() + ";" + CountText(group) + ";" + AgendaKindName(kind) + " > " +
                      std::to_string(destination->UID) + " " + destination->GetName() + ";";
    std::vector<TAIAgenda*> ofKind;
    for (int32_t column : CSVKindOrder) {
      agendas.ListKinds({column}, ofKind);
      if (ofKind.empty()) continue;
      row += AgendaKindName(column);
      row += ": ";
      for (size_t i = 0; i < ofKind.size(); ++i) {
        if (i > 0) row += "|";
        row += std::to_string(ofKind[i]->GetGoalValue());
      }
      row += ";";
    }
    AgendaCSV.push_back(row);
  }

  AgendaStep = "FinalizeGroupAgenda " + uidName;
  FinalizeGroupAgenda(faction, theatre, group, *agenda);
}

void TAIEngine::FinalizeGroupAgenda(TFaction& faction, TArea& /*theatre*/, TGroup& group, TAIAgenda& agenda) {
  ApplyAgendaOrders(faction, agenda, group);
  if (agenda.Kind == agAttack || agenda.Kind == agDefend) ChooseMarchModes(group, agenda.TargetRegionUID);
  group.AgendaDone = 1;
  TAIAgendas& agendas = *group.Agendas;
  for (int32_t i = agendas.Count() - 1; i >= 0; --i)
    if (agendas.Get(i) != &agenda) agendas.Delete(i);
  if (agendas.Count() != 1)
    WriteLog({"FinalizeGroupAgenda", "Erroneous logic on", group.UID, group.GetName()}, LogError);
}

bool TAIEngine::IsOutmatchedInRegion(TGroup& group) {
  TRegionCmns& commons = *GameSim->RegionCmns;
  TFaction* faction = group.GetFaction();
  const int32_t regionUID = group.StartSubSpace;
  const int32_t kind = group.GetKind();
  if (!commons.HasOpposingForces(regionUID, false)) return false;
  if (commons.GetStrongestAlliedGroup(faction, regionUID, kind) == &group) return false;
  const int64_t enemy = static_cast<int64_t>(commons.GetEnemyPower(faction, regionUID, true, true, kind));
  return enemy * OutmatchedEnemyPercent / 100 > commons.GetAlliedPower(faction, regionUID, kind);
}

void TAIEngine::ApplyAgendaOrders(TFaction& faction, TAIAgenda& agenda, TGroup& group) {
  if (group.IsLocked(true, 0)) return;
  TRegionCmns& commons = *GameSim->RegionCmns;
  TRegion* here = faction.Regions->Fetch(group.StartSubSpace, true);
  if (!here) return;
  const TFaction* owner = commons.GetOwner(here->UID);
  const bool land = IsLandStack(group);
  const int32_t kind = agenda.Kind;

  group.SetOrder(soAssault, false, false);
  for (int32_t order : {agenda.Order1, agenda.Order2, agenda.Order3})
    if (order != -1) group.SetOrder(order, true, false);
  if (group.IsHQStack()) PassPostureToAttached(group, *here);

  bool assault = false;
  if (agenda.Posture != -1) {
    group.SetPosture(agenda.Posture);
  } else {
    int32_t posture = psDefensive;
    const bool moving = group.IsMoving();
    const bool combat = HasCombatUnits(group);
    const TStructure* cityScape = here->GetCityScapeStruc();
    if (kind == agNavalSuperiority) {
      posture = psOffensive;
    } else if (kind == agNavalDocking || kind == agNavalCalling ||
               (kind >= agPatrolConvoyBox && kind <= agBlockadeBoxRun)) {
      posture = psDefensive;
    } else if (kind == agAttack || kind == agInterceptMaster || kind == agLanding || kind == agBreakSiege) {
      posture = psOffensive;
      const int32_t target = agenda.TargetRegionUID;
      if (target != -1 && commons.GetDetectionLevel(target, &faction, DetectLand) > 0 &&
          commons.HasEnemyStruc(faction.UID, target, true)) {
        if (GameSim->CurrentTurn == GameSim->LastTurn) {
          assault = true;
        } else {
          const TRegion* aimed = faction.Regions->Fetch(target, false);
          const int32_t opposing = !aimed ? 0 : (group.StartSubSpace == target ? aimed->AIOppPower : aimed->AIThreat);
          double needed = AssaultBaseRatio;
          const int32_t fortLevel = commons.GetEnemyFortLevel(group.FactionUID, target);
          if (fortLevel > 0)
            needed = (100.0 * fortLevel + 100) / 100 + group.GetRaiderPercent() / 100.0 +
                     LightElementsPercent(group) / 100.0;
          const TWeather* weather = GameWeather();
          if (weather && weather->IsNoGrowthTurn(group.StartSubSpace, GameSim->CurrentTurn))
            needed *= AssaultWinterFactor;
          assault = static_cast<double>(group.GetPower()) / std::max(1, opposing) >= needed;
        }
      }
    } else if (land && (kind == agDefend || kind == agRecover || kind == agGatherToGHQ || kind == agGarrison ||
                        kind == agKeepPosition || kind == agWaitForHelp)) {
      const bool outmatched = IsOutmatchedInRegion(group);
      if (!outmatched && !moving && cityScape && (group.GetPower() <= 0 || !combat)) {
        group.SetInStructure(1);
        posture = psDefensive;
      } else if (!outmatched && combat && !moving && here->LocalRatio > LeaveStructureRatio &&
                 group.GetPower() > here->AIThreat) {
        group.SetInStructure(0);
        posture = psOffensive;
      } else {
        posture = psDefensive;
        if (moving || !cityScape) {
          group.SetInStructure(0);
        } else {
          const TStructure* fort = here->GetFort();
          int32_t chance = ChancePerFortLevel * (fort ? fort->Level : 0);
          if (!combat) chance += ChanceWithoutCombat;
          chance += (group.InStructure == 1 ? 1 : -1) * ChancePerEntrenchment * group.Entrenchment;
          chance += RoundHalfEvenInt(group.GetPower() / 100.0 * ChancePer100Power);
          const TTerrainDef* terrain = TerrainDefs ? TerrainDefs->Get(RegionTerrainUID(here->UID)) : nullptr;
          chance += 100 - (terrain ? terrain->GetDEFFire(group.GetWeather(), 0, 1) : 100);
          if (Dice(100) <= chance) group.SetInStructure(1);
        }
      }
    } else {
      posture = psDefensive;
      if (land && !combat && !moving && cityScape) group.SetInStructure(1);
      if (land && moving && commons.HasStructures(group.EndSubSpace)) group.SetOrder(soEnterStructure, true, false);
    }
    if (group.Posture != posture) group.SetPosture(posture);
  }

  if (IsOutmatchedInRegion(group)) group.SetPosture(psDefensive);
  if (land && group.InStructure == 1 && !group.IsMoving() && group.GetPower() > 0)
    group.SetOrder(soLeaveStructure, true, false);
  if (land && assault && !group.HasOrder(soAssault)) group.SetOrder(soAssault, true, false);
  if (assault && group.Posture == -1) group.SetPosture(psOffensive);

  group.SetOrder(soBombard, false, false);
  if (group.CanNavalBombard() &&
      GetCommittedForce(faction, group.StartSubSpace, {agTransport, agAmphibOperation}, MeasureFreeTransport,
                        NavalKind, true, false) > 0)
    group.SetOrder(soBombard, true, false);
  if (land) group.SetOrder(soBombard, group.CanBombard() && Dice(BombardDrawSides) <= group.GetPower(), false);

  for (int32_t order : {soDestroyStructure, soDestroyRailway, soRebuildRailway})
    if (group.HasOrder(order)) group.SetOrder(order, false, false);
  if (here->GetDepot() && group.CanUseSpecOrder(soDestroyStructure) && here->LocalRatio <= DestroyStructureMaxRatio &&
      !here->GetFort() && !here->IsBesieged())
    group.SetOrder(soDestroyStructure, true, false);
  const int32_t loyalty = here->GetCurrentLoyalty();
  if (group.CanUseSpecOrder(soDestroyRailway) && here->LocalRatio <= DestroyRailMaxRatio &&
      loyalty < LoyaltyThreshold && GetRailRepairInterest(faction, *here) < 0 &&
      !(owner && owner != &faction && faction.IsAlliedWith(owner)))
    group.SetOrder(soDestroyRailway, true, false);
  if (land && group.CanUseSpecOrder(soRebuildRailway) && GetSupplyLevel(faction) >= RebuildRailSupplyLevel &&
      ((here->LocalRatio >= RebuildRailRatioLoyal && loyalty >= LoyaltyThreshold) ||
       (here->LocalRatio >= RebuildRailRatioDisloyal && loyalty < LoyaltyThreshold)))
    group.SetOrder(soRebuildRailway, true, false);
  if (group.IsLeadersOnly()) group.SetPosture(psPassive);
  const bool evades = kind == agTransport || kind == agReconRaid || kind == agPatrolConvoyBox ||
                      kind == agHuntConvoyFleet || kind == agBlockadeBoxRun || group.IsRaiderStack() ||
                      !HasCombatUnits(group);
  if (evades && group.CanUseSpecOrder(soEvadeCombat)) group.SetOrder(soEvadeCombat, true, false);
  if (kind == agNavalSuperiority && group.CanUseSpecOrder(soNavalIntercept))
    group.SetOrder(soNavalIntercept, true, false);
  if (rulROE) group.SetROE(1);
}

void TAIEngine::AutoMerge(TFaction& faction) {
  for (int32_t r = 0; r < faction.Regions->Count(); ++r) {
    TRegion* region = faction.Regions->Get(r);
    if (!region || region->Groups.size() < 2) continue;
    AgendaStep = "AutoMerge|" + region->GetName();
    // A merge frees one stack and changes the other, so the region's scan starts again after each. What a
    // rescan needs is kept between scans: a stack is paired only with the stacks of its own destination and
    // kind, and a pair found unfit is not tested again until one of the two has absorbed another stack.
    std::unordered_map<int32_t, int32_t> changes;  // stack UID -> merges it took part in
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> unfit;
    // Whether a stack holds combat units and whether it is locked are read from its own units alone (their hits,
    // kinds, lock turns, halts and models), which a merge changes in the two stacks it joins only: each stack's
    // answers are worked out once and asked again only of those two.
    std::unordered_map<int32_t, TAutoMergeFacts> facts;
    auto factsOf = [&facts](const TGroup& stack) -> TAutoMergeFacts& { return facts[stack.UID]; };
    // The refresh of a stack that takes the region's stacks one after the other may wait for the next merge into
    // it (see TGroup.TMergeRun): until then the scan reads of it only what that refresh leaves as it is (its units,
    // its kind, its name, that it stands without headquarters, its link and its route), but for the travel time of a
    // stack on its way, which the refresh's power, orders and movement caches decide: the refresh comes first there.
    TGroup::TMergeRun run;
    bool merged = true;
    while (merged) {
      merged = false;
      const std::vector<TGroup*> stacks = region->Groups;
      std::vector<bool> candidate(stacks.size());
      std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byWay;  // (destination, kind) -> positions
      for (size_t i = 0; i < stacks.size(); ++i) {
        candidate[i] = stacks[i]->IsIndependent() && factsOf(*stacks[i]).HoldsCombatUnits(*stacks[i]) &&
                       stacks[i]->LinkGroupUID == -1;
        if (candidate[i]) byWay[{stacks[i]->EndSubSpace, stacks[i]->GetKind()}].push_back(i);
      }
      for (size_t xi = stacks.size(); xi-- > 0 && !merged;) {
        TGroup* x = stacks[xi];
        if (!candidate[xi] || factsOf(*x).LockedAt(*x, 0)) continue;
        const std::vector<size_t>& way = byWay[{x->EndSubSpace, x->GetKind()}];
        for (auto yit = way.rbegin(); yit != way.rend(); ++yit) {
          TGroup* y = stacks[*yit];
          if (y == x) continue;
          const auto pair = std::make_tuple(x->UID, y->UID, changes[x->UID], changes[y->UID]);
          if (unfit.count(pair)) continue;
          if (factsOf(*y).LockedAt(*y, AutoMergeMoveRatioLimit)) {
            unfit.insert(pair);
            continue;
          }
          if ((run.Waiting() == x || run.Waiting() == y) && (x->IsMoving() || y->IsMoving())) run.Finish();
          if (GroupTravelMismatch(*x, *y) > AutoMergeMaxMismatch) {
            unfit.insert(pair);
            continue;
          }
          AgendaStep = "Merging-AutoMerge|" + region->GetName();
          TGroup* keeper = x->Count() < y->Count() ? y : x;
          TGroup* joining = keeper == y ? x : y;
          AILog({joining->UID, joining->GetName(), "will be merged into", keeper->UID, keeper->GetName(),
                 "in region", joining->GetStartRegionName()});
          facts.erase(keeper->UID);
          facts.erase(joining->UID);
          keeper->AddGroup(joining, true, false, &run);
          if (joining) {
            // A full stack took what it could and the rest stayed: the pair is not tried again, or the scan
            // would find it first every time and never end.
            unfit.insert(pair);
          } else {
            ++changes[keeper->UID];
          }
          merged = true;
          break;
        }
      }
    }
  }
}

void TAIEngine::WriteAgendaFiles(TFaction& faction) {
  const std::string prefix = SanitizeFileName(faction.GetFactionTag()) + std::to_string(GameSim->CurrentTurn) + "_";
  for (int32_t kind = 0; kind < static_cast<int32_t>(AgendaKindDumps.size()); ++kind) {
    const std::vector<std::string>& dump = AgendaKindDumps[static_cast<size_t>(kind)];
    if (!dump.empty()) WriteLinesFile(prefix + SanitizeFileName(AgendaKindName(kind)) + ".txt", dump);
  }
  WriteLinesFile(prefix + "Agendas" + ".csv", AgendaCSV);
}

}  // namespace tolk
