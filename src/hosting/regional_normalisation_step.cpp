// The end-of-turn steps that bring each region's shares back to a whole (control, loyalty, ethnic groups, religions),
// let a legitimate owner take back what factions at peace with it hold, report controls that reached 0 or 100, and,
// under the loyalty rule, dissolve revolters and let a loyal population push an enemy back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Shares of a region are brought back to this whole.
constexpr int32_t WholeShare = 100;
// A legitimate owner takes back at most this much control a turn from a
// faction at peace with it that has no military treaty with it.
constexpr int32_t PeacefulGiveBack = 5;
// Below this relationship the other structures may be seized as well.
constexpr int32_t SeizureRelationship = 25;
constexpr double SeizureRelationshipSpan = 20.0;
// Region refresh flag after a change of shares.
constexpr int32_t RefreshShares = 16;
// Text messages of the legitimate-owner rules.
constexpr int32_t LegitMessageCategory = 4;
// Stack kind of the loyal pressure, and the filter of the enemy count:
// stacks that are not passive, combat units only.
constexpr int32_t LandStacks = 0;
constexpr int32_t ActiveCombatUnits = 257;
// Sides of the die of control a loyal population takes back.
constexpr int32_t PressureDieSides = 6;

// The value becomes a double first, so the product cannot overflow and the division keeps its
// fraction: 50 out of 120 is 41.67 before rounding. The total must not be zero, which the callers
// rule out. Each share is rounded on its own, so the results may miss 100 by a little and the
// callers sum again.
int32_t Rescaled(int32_t value, int32_t total) {
  return RandomRound(static_cast<double>(value) * WholeShare / total);
}

// Brings the keyed shares (ethnic groups or religions) back to a whole; the
// main entry, taken after the rescaling, takes the rest.
template <typename MainOf>
void NormaliseShares(TDoubleList& shares, int32_t total, MainOf mainOf) {
  for (int32_t i = 0; i < shares.Count(); ++i)
    shares.SetValue(shares.Keys().Get(i), Rescaled(shares.Values().Get(i), total), false, false);
  // Three shares of 50 out of 150 become 33.33 each; if all three round down, the sum is 99 and
  // the main entry gets the missing 1. When the sum is over 100 the difference is negative and the
  // main entry loses it.
  int32_t sum = 0;
  for (int32_t i = 0; i < shares.Count(); ++i) sum += shares.Values().Get(i);
  if (sum != WholeShare) {
    const int32_t main = mainOf();
    if (shares.HasKey(main)) shares.IncValue(main, WholeShare - sum);
  }
}

}  // namespace

// ---- Normalisation ----

namespace {

// Holds references only, so it must not outlive the host and the simulation. The constructor
// dereferences RegionCmns, which the caller has to check first.
class RegionalNormaliser {
 public:
  RegionalNormaliser(THost& host, TGameSim& sim) : host_(host), sim_(sim), commons_(*sim.RegionCmns) {}

  // The order of the three passes matters: controls are settled everywhere first, then reported,
  // and loyalties come last because their rounding remainder goes to the faction with the highest
  // control. The trace belongs to the caller and is rewritten region by region, so that an
  // exception can be logged with the place it came from.
  void Run(std::string& trace) {
    for (int32_t regionUID = 0; regionUID < commons_.Count(); ++regionUID) {
      TRegionCmn* common = commons_.Get(regionUID);
      if (!common) continue;
      trace = "Control, Region " + std::to_string(regionUID);
      if (!NormaliseControls(*common)) continue;
      if (rulDiplomacyMode >= 2) LegitimateOwnerTakesBack(*common);
    }
    for (int32_t regionUID = 0; regionUID < commons_.Count(); ++regionUID) {
      TRegionCmn* common = commons_.Get(regionUID);
      trace = "Control report, Region " + std::to_string(regionUID);
      if (common && RegionDefs && RegionDefs->IsLandRegion(regionUID)) ReportControls(*common);
    }
    for (int32_t regionUID = 0; regionUID < commons_.Count(); ++regionUID) {
      TRegionCmn* common = commons_.Get(regionUID);
      if (!common) continue;
      trace = "Loyalty and shares, Region " + std::to_string(regionUID);
      NormaliseLoyalties(*common);
      NormaliseEthnics(*common);
      NormaliseReligions(*common);
    }
  }

 private:
  void Refresh(const TRegionCmn& common) { commons_.Update(common.UID, RefreshShares); }

  void LogNoRecord(const TFaction& faction, const TRegionCmn& common) {
    host_.HostLog({"Faction", faction.GetFactionName(), "no infos on region", common.Name}, false, host_.AnomalyLogLevel);
  }

  void LogNoHighestController(const TRegionCmn& common) {
    host_.HostLog({"no highest controler in region", common.Name, "erroneous logic"}, false, host_.AnomalyLogLevel);
  }

  // Rescales the listed factions' control or loyalty; a faction without a
  // record is logged and left.
  template <typename Field>
  void RescaleRecords(const TRegionCmn& common, const std::vector<TFaction*>& listed, int32_t total, Field field) {
    // The total stays the one measured before the loop, so shares already rescaled do not affect
    // later ones. The field object reads with one argument and writes with two, which lets control
    // and loyalty share this code.
    for (TFaction* faction : listed) {
      TRegion* record = faction->Regions ? faction->Regions->Fetch(common.UID, false) : nullptr;
      if (!record) {
        LogNoRecord(*faction, common);
        continue;
      }
      field(*record, Rescaled(field(*record), total));
    }
  }

  // False when the shares could not be completed for lack of a controller:
  // the region's other control rules are then left for this turn.
  bool NormaliseControls(TRegionCmn& common) {
    std::vector<TFaction*> listed;
    int32_t total = commons_.GetControlList(common.UID, listed);
    // Only an excess is corrected: controls of 40 and 30 stay as they are, while 90 and 60 become
    // 60 and 40. Loyalties differ, as they are also scaled up.
    if (total <= WholeShare) return true;
    if (FullDebug)
      host_.HostLog({"Normalizing control in region", common.Name, "previous value:", total}, false, LogReporting);
    RescaleRecords(common, listed, total, ControlField());
    Refresh(common);
    total = commons_.GetControlList(common.UID, listed);
    if (total == WholeShare) return true;
    TFaction* highest = commons_.GetMaxControlFaction(common.UID, nullptr);
    TRegion* record = highest && highest->Regions ? highest->Regions->Fetch(common.UID, false) : nullptr;
    if (!record) {
      LogNoHighestController(common);
      return false;
    }
    // With a total of 101 the highest controller loses 1, with 99 it gains 1. The floor on the
    // next line keeps a negative remainder from driving its control below 0.
    record->SetControl(record->Control + WholeShare - total);
    record->SetControl(std::max(record->Control, 0));
    Refresh(common);
    return true;
  }

  struct ControlAccess {
    int32_t operator()(const TRegion& record) const { return record.Control; }
    void operator()(TRegion& record, int32_t value) const { record.SetControl(value); }
  };
  struct LoyaltyAccess {
    int32_t operator()(const TRegion& record) const { return record.Loyalty; }
    void operator()(TRegion& record, int32_t value) const { record.SetLoyalty(value); }
  };
  static ControlAccess ControlField() { return {}; }
  static LoyaltyAccess LoyaltyField() { return {}; }

  // Moves control to the legitimate owner point for point, so the total left by NormaliseControls
  // is kept. A military treaty hands over everything at once, peace alone a few points a turn;
  // without either, the faction keeps its control and its structures here.
  void LegitimateOwnerTakesBack(TRegionCmn& common) {
    TFaction* legit = common.LegitOwner;
    if (!legit || !legit->Regions) return;
    std::vector<TFaction*> present;
    commons_.GetRegionFactionsList(common.UID, present);
    for (TFaction* faction : present) {
      if (faction == legit || !faction->Regions) continue;
      TRegion* record = faction->Regions->Fetch(common.UID, false);
      if (!record) continue;
      TRegion* legitRecord = legit->Regions->Fetch(common.UID, true);
      if (!legitRecord) continue;
      const bool atPeace = legit->IsAtPeaceWith(faction);
      if (record->Control > 0) {
        if (legit->HasTreatyAttribWith(faction, "*Military*", true, 1)) {
          legitRecord->SetControl(legitRecord->Control + record->Control);
          record->SetControl(0);
          if (legit->Events)
            legit->Events->AddTextEvent("strLegitGetBackMC1", common.UID, LegitMessageCategory, faction->GetFactionName(),
                                        common.Name, "", "");
          if (faction->Events)
            faction->Events->AddTextEvent("strLegitGetBackMC2", common.UID, LegitMessageCategory, legit->GetFactionName(),
                                          common.Name, "", "");
          Refresh(common);
        } else if (atPeace) {
          // Capped by what is held, so control cannot go negative: 12 points give 5 and leave 7,
          // while 3 points give 3 and leave 0.
          const int32_t given = std::min(PeacefulGiveBack, record->Control);
          legitRecord->SetControl(legitRecord->Control + given);
          record->SetControl(record->Control - given);
          Refresh(common);
        }
      }
      // This stands outside the test on control, so a faction at peace that holds no control here
      // can still lose its structures. The treaty alone is not enough, and uncolonised regions are
      // exempt.
      if (atPeace && record->Structures.Count() > 0 && !commons_.IsUncolonized(common.UID))
        SeizeStructures(common, *legit, *faction, *record);
    }
  }

  // Exclusive structures always pass to the legitimate owner; the others too
  // when the relationship is poor and the draw allows it.
  void SeizeStructures(const TRegionCmn& common, TFaction& legit, TFaction& faction, const TRegion& record) {
    const int32_t relationship = legit.GetRelationship(&faction, true);
    const int32_t before = record.Structures.Count();
    bool exclusiveOnly = true;
    if (relationship < SeizureRelationship) {
      const int32_t roll = Dice(100);
      // A relationship of -75 is 100 points below the limit, which makes 100 / 20 + 1 = 6, so a
      // draw of 6 or less opens the other structures to seizure. At 24 only a draw of 1 does. From
      // 25 upwards no draw is made and only exclusive structures pass.
      exclusiveOnly = roll > std::abs(relationship - SeizureRelationship) / SeizureRelationshipSpan + 1;
    }
    commons_.TransfertStruc(&legit, common.UID, exclusiveOnly, false, faction.UID, host_.CurrentDay, false);
    // Counting before and after the transfer shows whether anything changed hands. When only
    // exclusive structures were asked for, no event is added here.
    if (!exclusiveOnly && record.Structures.Count() != before && faction.Events)
      faction.Events->AddTextEvent("strSeizingEcoStruc", common.UID, LegitMessageCategory, legit.GetFactionName(), common.Name,
                                   "", "");
  }

  // Controls that ended at 0 or 100 this turn, in regions with stacks.
  void ReportControls(const TRegionCmn& common) {
    if (!common.Groups || common.Groups->Count() == 0 || !sim_.Factions) return;
    for (int32_t f = 0; f < sim_.Factions->Count(); ++f) {
      TFaction* faction = sim_.Factions->GetFaction(f);
      const TRegion* record = faction && faction->Regions ? faction->Regions->Fetch(common.UID, false) : nullptr;
      // A last check of -1 is treated as having no earlier value to compare with. Past this line
      // the two values differ, so a control that is not below the last check has risen, for
      // example from 60 to 100.
      if (!record || record->LastCheckControl == -1 || record->LastCheckControl == record->Control) continue;
      if (record->Control != 0 && record->Control != WholeShare) continue;
      if (faction->Events) {
        if (record->Control < record->LastCheckControl)
          faction->Events->MakeContReducedEvent(common.UID, record->Control, host_.CurrentDay);
        else
          faction->Events->MakeContIncreasedEvent(common.UID, record->Control, host_.CurrentDay);
      }
      host_.HostLog({"Faction", faction->GetFactionName(), "control reduced to", record->Control, "in region", common.Name}, false,
                    LogReporting);
    }
  }

  void NormaliseLoyalties(TRegionCmn& common) {
    if (rulSimpleLoyalty) {
      // Under the simple rule the region's single loyalty figure is clamped and no faction's
      // record is touched: 130 becomes 100 and -5 becomes -1, the lowest value kept.
      common.Loyalty = std::clamp(common.Loyalty, -1, WholeShare);
      return;
    }
    std::vector<TFaction*> listed;
    int32_t total = commons_.GetLoyaltyList(common.UID, listed);
    // Unlike control, a total below 100 is scaled up too: loyalties of 20 and 30 become 40 and 60.
    // A total under 1 is left alone, since Rescaled would otherwise divide by zero.
    if (total == WholeShare || total < 1) return;
    if (FullDebug)
      host_.HostLog({"Normalizing loyalties in region", common.Name, "previous value:", total}, false, LogReporting);
    RescaleRecords(common, listed, total, LoyaltyField());
    Refresh(common);
    total = commons_.GetLoyaltyList(common.UID, listed);
    if (total == WholeShare) return;
    // The remainder goes to the faction with the highest control, not the highest loyalty. If no
    // such record is found, the rescaled loyalties stand and their sum stays off 100.
    TFaction* highest = commons_.GetMaxControlFaction(common.UID, nullptr);
    TRegion* record = highest && highest->Regions ? highest->Regions->Fetch(common.UID, false) : nullptr;
    if (!record) {
      LogNoHighestController(common);
      return;
    }
    // A holder with loyalty 0 and a total of 101 would reach -1; the floor on the next line
    // returns it to 0, and the sum then stays at 101.
    record->SetLoyalty(record->Loyalty + WholeShare - total);
    record->SetLoyalty(std::max(record->Loyalty, 0));
    Refresh(common);
  }

  void NormaliseEthnics(TRegionCmn& common) {
    const int32_t total = commons_.GetEthnicTotal(common.UID);
    if (total == WholeShare || total < 1) return;
    if (FullDebug)
      host_.HostLog({"Normalizing ethnics in region", common.Name, "previous value:", total}, false, LogReporting);
    // The main group is looked up through a call, not passed as a value, because rescaling may
    // change which group is the largest.
    NormaliseShares(common.Ethnics, total, [&] { return commons_.GetMainEthnic(common.UID); });
    Refresh(common);
  }

  void NormaliseReligions(TRegionCmn& common) {
    const int32_t total = commons_.GetReligionTotal(common.UID);
    if (total == WholeShare || total < 1) return;
    if (FullDebug)
      host_.HostLog({"Normalizing Religions in region", common.Name, "previous value:", total}, false, LogReporting);
    NormaliseShares(common.Religions, total, [&] { return commons_.GetMainReligion(common.UID, -1); });
    Refresh(common);
  }

  THost& host_;
  TGameSim& sim_;
  TRegionCmns& commons_;
};

}  // namespace

// A host without a simulation or region data has nothing to normalise and reports success. False
// comes back only after an exception, and regions changed up to that point keep their changes.
bool THost::NormalizeRegionalData() {
  if (!Sim || !Sim->RegionCmns) return true;
  std::string trace;
  try {
    HostLog({"Starting NormalizeControls"}, false, LogReporting);
    RegionalNormaliser(*this, *Sim).Run(trace);
    HostLog({"Ending NormalizeRegionalData"}, false, LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.NormalizeRegionalData", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

// ---- Loyalty effects ----

namespace {

// Each revolter unit of the faction may dissolve, and may come back as a
// replacement; a stack left empty goes.
void DissolveRevolters(TFaction& faction, int32_t revolterUID, int32_t dismissChance, int32_t convertChance) {
  // Every unit of the faction (no filter), by region.
  faction.BuildUnitsList(0, -1);
  // The walk uses a copy of the list, so taking units out and killing groups cannot disturb it if
  // they change the faction's own list. The copy holds pointers, not units.
  const std::vector<TUnit*> units = faction.UnitsWorkList;
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    TUnit* unit = *it;
    if (!unit || unit->UnitType != revolterUID) continue;
    if (Dice(100) > dismissChance) continue;
    // Drawn only for units that are already dissolving. The replacement is booked while the unit
    // is still in its stack, as its definition supplies the nation and the model family of the
    // pool.
    if (Dice(100) <= convertChance) {
      const TUnitDef* def = unit->GetUnitDef();
      const TModel* model = def ? def->GetFirstModel() : nullptr;
      if (def && model) faction.ChangeRemplNumber(def->NationTag, model->Family, 1, true);
    }
    TGroup* group = unit->GetParentGroup();
    if (!group) continue;
    group->ExtractUnit(unit);
    if (group->Count() == 0) faction.KillGroup(group, true);
  }
}

// The loyal population rises in the city the enemy holds: a stack of
// revolters appears inside it and the enemy's stacks there are put out.
void RaiseRevoltersInCity(TRegionCmns& commons, TFaction& loyal, TRegion& record, TFaction& enemy,
                          TRegion& enemyRecord, TRegionCmn& common) {
  TStructure* city = enemyRecord.GetCity();
  if (!city) return;
  int32_t revolterUID = -1, cityRaise = 0, dismiss = 0, convert = 0;
  loyal.GetRevoltersInfos(revolterUID, cityRaise, dismiss, convert);
  if (revolterUID == -1) return;
  // The three figures must add up to more than 100 for there to be a chance: loyalty 80, a raise
  // of 20 and a level 5 city give 5, so a draw of 1 to 5 starts the rising. The sum is taken in 64
  // bits so that large values cannot overflow it.
  const int64_t chance = int64_t{record.GetCurrentLoyalty()} + cityRaise + city->Level - 100;
  if (chance < Dice(100)) return;
  TGroup* group = loyal.CreateUnitInRegion(common.UID, revolterUID, false, false);
  if (!group) return;
  group->SetInStructure(1);
  if (TUnit* unit = group->Count() > 0 ? group->GetUnit(0) : nullptr) {
    const TUnitDef* def = unit->GetUnitDef();
    unit->Name = city->Name + " " + (def ? def->Name : std::string());
    unit->GetName();
  }
  // The ejection names the enemy faction, so the revolters placed inside just before are not its
  // target.
  commons.EjectFromStructures(&enemy, common.UID, true);
  if (loyal.Events) loyal.Events->MakeOwnRevoltersEvent(common.Name, city->Name, common.UID);
  if (enemy.Events) enemy.Events->MakeOppRevoltersEvent(common.Name, city->Name, common.UID);
}

}  // namespace

// With the loyalty rule off this succeeds without doing anything. Revolters are dissolved for all
// factions before the regions are walked, so a stack raised in this call does not face the
// dissolving draw until the next one.
bool THost::CheckLoyaltyEffects() {
  if (!Sim || !Sim->LoyaltyRule || !Sim->RegionCmns || !Sim->Factions) return true;
  std::string trace;
  try {
    HostLog({"Starting CheckLoyaltyEffects"}, false, LogReporting);
    TGameSim& sim = *Sim;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      int32_t revolterUID = -1, cityRaise = 0, dismiss = 0, convert = 0;
      faction->GetRevoltersInfos(revolterUID, cityRaise, dismiss, convert);
      if (revolterUID == -1) continue;
      trace = "Revolters of " + faction->GetFactionName();
      DissolveRevolters(*faction, revolterUID, dismiss, convert);
    }
    TRegionCmns& commons = *sim.RegionCmns;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || !RegionDefs || RegionDefs->IsWaterRegion(regionUID) || common->BlockState != 0) continue;
      trace = "Loyal pressure, Region " + std::to_string(regionUID);
      TFaction* loyal = commons.GetLoyalFaction(regionUID);
      if (!loyal || !loyal->Regions) continue;
      TRegion* record = loyal->Regions->Fetch(regionUID, true);
      // One active enemy combat stack is enough to stop both the loss of control and the rising.
      if (commons.GetEnemyGroupsNb(LandStacks, loyal->UID, false, ActiveCombatUnits, regionUID) > 0) continue;
      TFaction* enemy = commons.GetStrongestFaction(LandStacks, regionUID, true, loyal);
      if (!enemy || !enemy->Regions || !record) continue;
      TRegion* enemyRecord = enemy->Regions->Fetch(regionUID, true);
      int32_t taken = Dice(PressureDieSides);
      if (enemyRecord->Control > 0) {
        // Capped by what the enemy holds, so a roll of 5 against 3 points moves 3. The same amount
        // is taken and given, which leaves the region's total unchanged.
        taken = std::min(taken, enemyRecord->Control);
        enemyRecord->SetControl(enemyRecord->Control - taken);
        record->SetControl(record->Control + taken);
      }
      // Tried even when the enemy had no control left to lose.
      RaiseRevoltersInCity(commons, *loyal, *record, *enemy, *enemyRecord, *common);
    }
    HostLog({"Ending CheckLoyaltyEffects"}, false, LogReporting);
    PumpMessages();
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckLoyaltyEffects", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
