// Who holds the land each day: control moved by patrols in regions where stacks stand, structures handed to an enemy nobody resists, and small structures pillaged.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/log.h"
#include "core/random.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Walks the regions by UID in three separate passes, each a THost method that logs its start and
// end and returns false after an exception. CheckControl moves control points between the
// factions' records of a region, ChangeStrucOwner hands over the structures of a region whose
// owner has no friendly stack left there, and CheckPillagers destroys structures that can be
// razed. The passes keep no state between them except the game itself, so each works on the
// stacks, control and structures as they stand when it is called. After structures are removed or
// a region gets a new holder, the region's common record is updated for later readers.
constexpr int32_t ControlCheckInterval = 3;
constexpr int32_t ControlRollSides = 3;
constexpr int32_t MaxControl = 100;
constexpr int32_t PatrolPerRoll = 100;
constexpr int32_t OverrunRatio = 5;
constexpr int32_t MaxOverrunLoss = 15;
constexpr int32_t LoyalAgainstPillagers = 51;
constexpr int32_t PillageStockLeftPercent = 10;
// Serves both as the kind handed to the stack queries and as the value OwnerSideDefends compares
// with GetKind, so the two uses must keep the same meaning.
constexpr int32_t ControlLandKind = 0;
constexpr int32_t ControlMessageCategory = 4;
// Enemy units that can take control: stacks not passive, not sheltered, no
// lone leaders, no support, no pillagers nor units barred from capture.
constexpr int32_t GainBlockingFilter = 1 | 4 | 16 | 32 | 128;
constexpr int32_t CaptureFilter = 1 | 16 | 32;
constexpr int32_t CaptureNoPillagerBit = 128;
constexpr int32_t FriendlyFieldFilter = 1 | 16;
constexpr int32_t FriendlyShelterFilter = 8 | 16;

// The number of control rolls that patrol points buy: one per started 100.
int64_t ControlRolls(int64_t patrol) {
  // Widened to 64 bits before dividing. 250 points give (250 + 99) / 100 = 3 rolls, 300 also give
  // 3, and 301 give 4; zero or negative points give none.
  const int64_t points = patrol * ctlChgControlCoeff;
  return points > 0 ? (points + PatrolPerRoll - 1) / PatrolPerRoll : 0;
}

// A null unit and a unit whose faction is not found both come back as null, so callers need one
// test for "nobody to gain the control".
TFaction* FactionOfUnit(const TUnit* unit) {
  return unit ? GameFactions().GetFactionByUID(unit->FactionUID, false) : nullptr;
}

// Callers pass create = true where the faction is about to receive something in the region, and
// false where a missing record simply means there is nothing to do.
TRegion* RecordOf(TFaction& faction, int32_t regionUID, bool create) {
  return faction.Regions ? faction.Regions->Fetch(regionUID, create) : nullptr;
}

int32_t ControlCheckIntervalFor(int32_t daysPerTurn) {
  // The inner max keeps the upper bound at 1 or more, which std::clamp needs and which keeps the
  // caller's modulo away from zero. A 15-day turn gives 3, a 2-day turn gives 2.
  return std::clamp(ControlCheckInterval, 1, std::max(1, daysPerTurn));
}

std::string ControlRegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

}  // namespace

// Returns true without doing anything on days that are not check days. After an exception it
// returns false, and the control already moved in earlier regions stays moved.
bool THost::CheckControl() {
  try {
    const int32_t interval = ControlCheckIntervalFor(DaysPerTurn);
    if (CurrentDay % interval != 0) return true;
    HostLog({"Starting CheckControl"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns* commons = sim.RegionCmns.get();
    TFaction* fallback = sim.FindFactionByTag("REB");
    if (!fallback) fallback = sim.FindFactionByTag("NON");
    const int32_t regionCount = commons ? commons->Count() : 0;
    std::vector<TFaction*> holders;
    for (int32_t regionUID = 0; regionUID < regionCount; ++regionUID) {
      TRegionCmn* common = commons->Get(regionUID);
      // A region without stacks is skipped whole, so its control stays as it was, even when nobody
      // holds it.
      if (!common || !RegionDefs || !RegionDefs->IsLandRegion(regionUID) || common->Groups->Count() == 0) continue;
      // The holders are listed once, before any control moves. A faction that gains its first
      // control during the walk below is therefore not visited until a later check.
      commons->GetControlList(regionUID, holders);
      const std::string regionName = ControlRegionName(regionUID);
      if (holders.empty()) {
        WriteLog({"THost.CheckControl", "This region is controlled by no one, trying to fix...", regionUID});
        TFaction* chosen = commons->GetStrongestFaction(ControlLandKind, regionUID, false, nullptr);
        // The REB faction, or NON if there is no REB, takes the region only when no strongest
        // faction is found; with neither in the game the region stays unheld.
        if (!chosen) chosen = fallback;
        if (!chosen) continue;
        if (TRegion* record = RecordOf(*chosen, regionUID, true)) record->SetControl(MaxControl);
        common->Update(RegionUpdateStructures);
        WriteLog({"...Fixed", "Using faction", chosen->UID, chosen->GetFactionName()});
        continue;
      }
      for (TFaction* faction : holders) {
        TRegion* record = RecordOf(*faction, regionUID, false);
        if (!record) continue;
        // Stored before the branches below change anything, so it keeps the control this faction
        // had when its turn in the check came.
        record->LastCheckControl = record->Control;
        bool enemyMissing = false;
        // The three branches exclude one another: a holder losing control to a siege neither gains
        // by patrol nor suffers an overrun in the same check.
        if (record->Control > 0 && record->IsBesieged(false, false)) {
          // Losing control under siege, roll by roll.
          const int32_t before = record->Control;
          int32_t control = before;
          // The enemy's patrol value sets the number of rolls here, while the gaining branch
          // counts the faction's own.
          for (int64_t n = ControlRolls(commons->GetPatrolValue(regionUID, faction->UID, true)); n > 0; --n)
            control = std::max(control - Dice(ControlRollSides), 0);
          record->SetControl(control);
          // Measured after the floor at 0, so the gainer is credited only with what was really
          // lost: from 4 control, rolls adding up to 7 hand over 4.
          const int32_t loss = before - control;
          if (loss > 0) {
            TFaction* gainer = FactionOfUnit(commons->PickEnemyUnit(ControlLandKind, regionUID, true, true, faction->UID));
            if (gainer) {
              TRegion* gained = RecordOf(*gainer, regionUID, true);
              gained->SetControl(std::min(MaxControl, gained->Control + loss));
              HostLog({"Region", regionUID, regionName, faction->GetFactionName(), "lost", loss, "Control, gained by",
                       gainer->GetFactionName()},
                      false, LogReporting);
            } else {
              HostLog({"Region", regionUID, regionName, "No enemy unit found but some expected",
                       faction->GetFactionName(), faction->UID},
                      false, LogError);
              // The loss stands although nobody gains it, and the flag keeps the garrison rule
              // below from lifting this record's control.
              enemyMissing = true;
            }
          }
        } else if (record->GetAlliedControl() < MaxControl && record->HasLandGroup() &&
                   commons->GetEnemyGroupsNb(ControlLandKind, faction->UID, false, GainBlockingFilter, regionUID) == 0) {
          // Gaining control: each roll brings at least to the contested level.
          const int32_t before = record->Control;
          int32_t control = before;
          for (int64_t n = ControlRolls(commons->GetPatrolValue(regionUID, faction->UID, false)); n > 0; --n)
            control = std::max(ctlContested, control + Dice(ControlRollSides));
          if (control > before)
            HostLog({"Region", regionUID, regionName, faction->GetFactionName(), "gained", control - before, "Control"},
                    false, LogReporting);
          record->SetControl(std::min(control, MaxControl));
        } else if (CurrentDay == DaysPerTurn && record->Control > 0) {
          // A patrol overrun on the last day of the turn.
          const int64_t own = std::max(1, commons->GetPatrolValue(regionUID, faction->UID, false));
          const int64_t enemy = commons->GetPatrolValue(regionUID, faction->UID, true);
          if (enemy >= OverrunRatio * own) {
            TFaction* gainer = FactionOfUnit(commons->PickEnemyUnit(ControlLandKind, regionUID, true, true, faction->UID));
            if (!gainer) {
              enemyMissing = true;
            } else {
              const int32_t rounded = RandomRound(static_cast<double>(enemy) / static_cast<double>(own));
              // The loss is the ratio of the patrols, limited by the control left and by 15. With
              // own 10 and enemy 400 the ratio is 40, so a holder with 60 loses 15 and one with 12
              // loses 12.
              const int32_t loss = std::min({record->Control, rounded, MaxOverrunLoss});
              record->SetControl(record->Control - loss);
              TRegion* gained = RecordOf(*gainer, regionUID, true);
              gained->SetControl(std::min(MaxControl, gained->Control + loss));
              HostLog({"Patrol overrun - Region", regionUID, regionName, faction->GetFactionName(), "% lost", loss,
                       "gained by", gainer->GetFactionName()},
                      false, LogReporting);
              if (faction->Events)
                faction->Events->AddTextEvent("strControlLostByPatrol", regionUID, ControlMessageCategory, regionName,
                                              std::to_string(loss), "", "");
              if (gainer->Events)
                gainer->Events->AddTextEvent("strControlGainByPatrol", regionUID, ControlMessageCategory, regionName,
                                             std::to_string(loss), "", "");
            }
          }
        }
        // Comes after the branches so that a garrison also lifts control that was lost a moment
        // ago back to the contested level.
        if (!enemyMissing && record->Control < ctlContested && record->HasGarrison()) record->SetControl(ctlContested);
      }
    }
    PumpMessages();
    HostLog({"Ending CheckControl"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.ChangeControl", "Exception caught:", e.what()}, LogError);
    return false;
  }
}

bool THost::ChangeStrucOwner() {
  // Declared outside the try so that the failure line can name the region under way; -1 means the
  // walk had not begun.
  int32_t regionUID = -1;
  try {
    HostLog({"Starting Check Structure Owner"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns* commons = sim.RegionCmns.get();
    const int32_t regionCount = commons ? commons->Count() : 0;
    for (regionUID = 0; regionUID < regionCount; ++regionUID) {
      TRegionCmn* common = commons->Get(regionUID);
      if (!common || common->Groups->Count() == 0 || common->Structures.Count() == 0) continue;
      if (!commons->GetOwner(regionUID)) continue;
      TStructure* main = common->Structures.GetMainStruc();
      TFaction* owner = main ? main->Faction : nullptr;
      TRegion* record = owner ? RecordOf(*owner, regionUID, false) : nullptr;
      if (!main || !owner || !record) continue;
      const TStrucDef* def = main->GetDef();
      // Pillagers are kept from capturing when the structure's definition bars them and, under the
      // loyalty rule, loyalty is at least 51. At loyalty 50 with that rule on they count like
      // other enemies, as they do when the main structure has no definition.
      const bool pillagersOut = def && !def->PillagerCanCapture &&
                                (!sim.LoyaltyRule || record->GetCurrentLoyalty() >= LoyalAgainstPillagers);
      const int32_t filter = pillagersOut ? CaptureFilter | CaptureNoPillagerBit : CaptureFilter;
      // Asked with the wider filter, which leaves pillagers in, and before the capture tests, so
      // the region is marked as threatened even when those enemies cannot take it.
      if (pillagersOut && commons->GetEnemyGroupsNb(ControlLandKind, owner->UID, false, CaptureFilter, regionUID) > 0)
        common->Threatened = true;
      if (commons->GetEnemyGroupsNb(ControlLandKind, owner->UID, false, filter, regionUID) == 0) continue;
      // Two separate counts, since stacks in the field and sheltered ones need different filters;
      // a single friendly stack found by either keeps the structures with their owner.
      if (commons->GetFriendlyGroupsNb(ControlLandKind, owner->UID, false, FriendlyFieldFilter, regionUID) > 0) continue;
      if (commons->GetFriendlyGroupsNb(ControlLandKind, owner->UID, false, FriendlyShelterFilter, regionUID) > 0) continue;
      TFaction* gainer = commons->GetStrongestFaction(ControlLandKind, regionUID, false, owner);
      if (!gainer) {
        HostLog({"Region", regionUID, ControlRegionName(regionUID), "While retrieving gaining faction: erroneous logic"}, false,
                LogError);
        continue;
      }
      commons->TransfertStruc(gainer, regionUID, false, true, -1, CurrentDay, true);
    }
    PumpMessages();
    HostLog({"Ending Check Structure Owner"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.ChangeStrucOwner", "Exception caught:", e.what(), "in region", regionUID}, LogError);
    return false;
  }
}

namespace {

// A stack whose leader is neither raider nor skirmisher does not pillage.
bool LeaderAllowsPillage(const TGroup& group) {
  const TSubUnit* leader = group.GetLeader();
  if (!leader) return true;
  const TModel* model = leader->GetModel();
  return model && (model->AIRole_Raider != 0 || model->AIRole_Skirmisher != 0);
}

// A land stack of the owner or of an ally stands in the region, lone leaders left out.
bool OwnerSideDefends(const TRegionCmn& common, const TFaction& owner) {
  for (int32_t g = 0; g < common.Groups->Count(); ++g) {
    const TGroup* group = common.Groups->Get(g);
    if (group->GetKind() != ControlLandKind || group->IsLeadersOnly()) continue;
    if (group->FactionUID == owner.UID || owner.IsAlliedWithUID(group->FactionUID)) return true;
  }
  return false;
}

}  // namespace

bool THost::CheckPillagers() {
  // What the failure line names: the stack under way, and the structure it was at. Their text is put together only
  // if the line is written; where a unit pillages, which may free the structure, it is written out at once.
  std::string trace = "Init";
  const TGroup* traceGroup = nullptr;
  const TStructure* traceStructure = nullptr;
  const auto stackHead = [](const TGroup& group) { return std::to_string(group.UID) + " " + group.GetName(); };
  try {
    HostLog({"Starting CheckPillagers"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns* commons = sim.RegionCmns.get();
    const int32_t regionCount = commons ? commons->Count() : 0;
    for (int32_t regionUID = 0; regionUID < regionCount; ++regionUID) {
      TRegionCmn* common = commons->Get(regionUID);
      if (!common || common->Structures.Count() == 0) continue;
      for (int32_t g = 0; g < common->Groups->Count(); ++g) {
        TGroup* group = common->Groups->Get(g);
        traceGroup = group;
        traceStructure = nullptr;
        if (group->Posture == 2 || !LeaderAllowsPillage(*group)) continue;
        TFaction* pillager = group->GetFaction();
        if (!pillager) continue;
        // Goes from last to first because pillaging shrinks the list: the places still to visit
        // stay valid when the current structure disappears.
        for (int32_t s = common->Structures.Count() - 1; s >= 0; --s) {
          TStructure* structure = common->Structures.Get(s);
          if (!structure) continue;
          // Set again for each structure, since pillaging the one before cleared the stack from
          // the trace.
          traceGroup = group;
          traceStructure = structure;
          if (!structure->CanBeRazed() || !structure->Faction) continue;
          TFaction* owner = structure->Faction;
          TRegion* ownerRecord = RecordOf(*owner, regionUID, true);
          if (!ownerRecord || OwnerSideDefends(*common, *owner) || !pillager->IsEnemyOf(owner)) continue;
          for (int32_t u = 0; u < group->Count(); ++u) {
            TUnit* unit = group->GetUnit(u);
            if (!unit->IsPillager()) continue;
            trace = stackHead(*group) + " " + std::to_string(unit->UID) + " " + unit->GetName();
            traceGroup = nullptr;
            if (rulSupply == 2) {
              const TStructure* main = commons->GetOwnerMainStruc(regionUID);
              if (!main) continue;
              // The event must come before the cuts, as it works out the burned amounts from the
              // full stocks. A stock of 250 is reported as 225 burned and drops to 25; a second
              // structure pillaged in the region cuts it again, to 2.
              if (pillager->Events)
                pillager->Events->MakeSupplyBurnedEvent(main->Name, common->SupplyStock * 90 / 100,
                                                        common->AmmoStock * 90 / 100, regionUID);
              common->SupplyStock = common->SupplyStock * PillageStockLeftPercent / 100;
              common->AmmoStock = common->AmmoStock * PillageStockLeftPercent / 100;
              common->PowerStock = common->PowerStock * PillageStockLeftPercent / 100;
            }
            const std::string stackName = group->GetName();
            const std::string structureName = structure->Name;
            if (pillager->Events)
              pillager->Events->MakeGenericDestroyEvent(regionUID, stackName, CurrentDay, structureName);
            if (owner->Events) owner->Events->MakeGenericDestroyEvent(regionUID, stackName, CurrentDay, structureName);
            // The structure may be gone after this line, so the names are copied and both sides'
            // events made beforehand. The update then refreshes the region's common record, whose
            // list the loop is walking.
            ownerRecord->Structures.Remove(structure);
            commons->Update(regionUID, RegionUpdateStructures);
            // One pillaging unit is enough for a structure. Only the unit loop ends, so the same
            // stack goes on to the region's next structure on the same day.
            break;
          }
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckPillagers"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // A stack still set here means the failure came outside a pillage, and its text is built now;
    // otherwise trace already holds the pillaging stack and unit, or "Init" if no stack was
    // reached.
    if (traceGroup) {
      trace = stackHead(*traceGroup);
      if (traceStructure) trace += " " + std::to_string(traceStructure->UID) + " " + traceStructure->Name;
    }
    WriteLog({"THost.CheckPillagers", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
