// Automatic garrisons: permanent garrison units raised from the replacement pools in a faction's own structures, and free temporary ones mustered where enemies threaten a structure.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Raises garrison units in two separate ways, and rulAutoGarrison lets at most one of them run.
// The permanent step goes faction by faction, draws the fit regions in random order and charges
// one replacement for each unit raised, so regions drawn early can empty a pool for later ones.
// The temporary step goes region by region and structure by structure, charges no replacement, and
// marks its units with the UID of the structure they came from. Both look up the unit in the
// faction's garrison table, fill a stack through RaiseGarrisonUnit and remove the stack if it ends
// up without units.
constexpr int32_t GarrisonPermanentMode = 1, GarrisonTemporaryMode = 2;
constexpr int32_t GarrisonMinAlliedControl = 51;
constexpr int32_t GarrisonMinSupplyStock = 25;
constexpr int32_t GarrisonValuePerUnit = 100;
constexpr int32_t GarrisonFixation = 999;
constexpr int32_t GarrisonLandKind = 0;
constexpr int32_t GarrisonMessageCategory = 3;
constexpr int32_t GarrisonStackPosture = 1;

bool HasGarrisonTable(const TFaction& faction) { return faction.CountGarrisonInfos() > 0; }

// A region too poor in supply to feed a garrison keeps none under advanced supply.
bool SupplyTooLow(const TRegionCmn& common) {
  // A stock of 25 is enough and 24 is not; with rulSupply below 2 the stock plays no part.
  return rulSupply >= 2 && common.SupplyStock < GarrisonMinSupplyStock;
}

// The structure a permanent garrison is raised for: the fort, else the city;
// a fort or city too small to hold one does not count, and the depot takes it.
TStructure* PermanentGarrisonStructure(const TRegion& record) {
  TStructure* structure = record.GetFort();
  if (!structure) structure = record.GetCity();
  // The city is tried only when there is no fort, so a small fort beside a large city leads to the
  // depot. The answer is null when that depot does not exist.
  if (!structure || structure->Level < stcCityMaxLevel / 3) structure = record.GetDepot();
  return structure;
}

// The garrison entry of the table for a structure type: strictly first, then
// an entry of any type. Answers the unit definition UID (-1 none).
int32_t PermanentGarrisonEntry(const TFaction& faction, int32_t regionUID, int32_t strucType, int32_t& rate) {
  int32_t unitDefUID = -1;
  rate = 0;
  faction.FindGarrisonInfo(regionUID, strucType, unitDefUID, rate, true);
  // A strict entry with a rate below 1 counts as no entry. The second search can fail too, so the
  // caller has to test both the UID and the rate.
  if (unitDefUID == -1 || rate < 1) {
    rate = 0;
    faction.FindGarrisonInfo(regionUID, strucType, unitDefUID, rate, false);
  }
  return unitDefUID;
}

// Either of two things counts as a garrison: a unit of the same definition in any stack, locked or
// not, or a locked stack that holds a combat unit. A free stack of other combat units does not
// stop a new garrison.
bool HasGarrisonAlready(const TRegion& record, int32_t unitDefUID) {
  for (const TGroup* stack : record.Groups) {
    bool combat = false;
    for (int32_t u = 0; u < stack->Count(); ++u) {
      const TUnit* unit = stack->GetUnit(u);
      if (unit->UnitType == unitDefUID) return true;
      combat = combat || unit->IsCombatUnit();
    }
    if (combat && stack->IsLocked(false, 0)) return true;
  }
  return false;
}

// One garrison unit of the definition in the stack, fixed for good.
TUnit* RaiseGarrisonUnit(TGroup& stack, int32_t unitDefUID, const std::string& name) {
  TUnit* unit = stack.CreateUnit(unitDefUID, -2, 2, name);
  // Null goes back to the caller, which still has to deal with the stack it made for this unit.
  if (!unit) return nullptr;
  unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
  unit->LockTurns = GarrisonFixation;
  return unit;
}

// How many temporary units a garrison value gives: one per full hundred, and
// one for the rest of less than a hundred when a die of 100 is at most it.
int32_t TemporaryGarrisonCount(int64_t value) {
  int32_t count = 0;
  // A value of 250 gives two units for certain and a third when the die shows 50 or less. A value
  // of 200 gives exactly two without a roll, and zero or less gives none.
  for (int64_t rest = value; rest > 0; rest -= GarrisonValuePerUnit) {
    if (rest >= GarrisonValuePerUnit) ++count;
    else if (rest >= Dice(GarrisonValuePerUnit)) ++count;
  }
  return count;
}

// CheckTempAutoGarrisons writes this mark on the units it raises and reads it back on later runs,
// to see which factions already have a garrison in a region.
bool IsGarrisonUnit(const TUnit& unit) { return unit.GarrisonStrucUID > 0; }

}  // namespace

// Each faction is handled in two passes: the first puts its fit regions in a bag, the second draws
// them and tests structure, table entry, pool and chance. The trace text follows the region being
// worked on, so that the error log can name it.
bool THost::CheckPermAutoGarrisons() {
  std::string trace;
  try {
    if (rulAutoGarrison != GarrisonPermanentMode) return true;
    TFactions& factions = *Sim->Factions;
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->CountRemplEntries(true) == 0 || !HasGarrisonTable(*faction)) continue;
      TRandomBag candidates;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r) {
        TRegion* record = faction->Regions->Get(r);
        const TRegionCmn* common = commons.Get(record->UID);
        if (!common) continue;
        trace = std::to_string(record->UID) + " " + record->GetName() + "|Adding";
        if (common->BlockState != 0 || !record->HasStructures() ||
            record->GetAlliedControl() < GarrisonMinAlliedControl || record->IsBesieged() || SupplyTooLow(*common))
          continue;
        candidates.Add(record->UID);
      }
      TIntList raisedRegions;
      std::vector<std::string> raisedUnits;
      while (candidates.Count() > 0) {
        // The loop ends only when the bag is empty, and many draws end in a continue, so a pick
        // has to take its region out of the bag.
        const int32_t regionUID = candidates.Pick(true, true);
        TRegion* record = faction->Regions->Fetch(regionUID, false);
        if (!record) continue;
        trace = std::to_string(regionUID) + " " + record->GetName() + "|Picking";
        TStructure* structure = PermanentGarrisonStructure(*record);
        if (!structure) continue;
        int32_t rate = 0;
        const int32_t unitDefUID = PermanentGarrisonEntry(*faction, regionUID, structure->GetKind(), rate);
        if (unitDefUID == -1 || rate < 1) continue;
        if (HasGarrisonAlready(*record, unitDefUID)) continue;
        // Rolled before the definition, model and pool are checked, so a region that fails there
        // has still used a roll. Moving the line would change the sequence of random draws.
        const int32_t roll = Dice(100);
        const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
        if (!def) continue;
        // The first model of the definition alone decides, by nation tag and family, which
        // replacement pool is asked and charged for the whole unit.
        const TModel* model = def->ModelTypes.Count() > 0 && Models ? Models->Get(def->ModelTypes.Keys().Get(0)) : nullptr;
        if (!model) {
          WriteLog({"THost.CheckPermAutoGarrisons", "UnitDef", def->UID, def->Name, "has no model!"}, LogError,
                   ChannelHost);
          continue;
        }
        // Read again for each region, because a garrison raised earlier in this loop may have used
        // the same pool. The pool also sets the chance: 6 replacements at a rate of 5 succeed on a
        // roll of 30 or less.
        const int32_t available = faction->GetRemplNumber(model->NationTag, model->Family, true);
        if (available <= 0) continue;
        HostLog({"CheckPermAutoGarrisons", "Checking Unit creation:", def->UID, def->Name, "Chance per RPL:", rate,
                 "RPL total:", available, "Dice Rolled:", roll},
                false, LogReporting);
        // Both factors are capped small numbers; 64 bits keep the product exact anyway.
        if (static_cast<int64_t>(available) * rate < roll) continue;
        // Half of the faction's greatest entrenchment is passed, with ties going to the even
        // number: 5 gives 2 and 7 gives 4. The temporary step passes the full figure.
        TGroup* stack = faction->CreateGroup(record, -2, GarrisonStackPosture, true,
                                             RoundHalfEven(faction->GetMaxEntrench() / 2.0), def->GetKind(),
                                             std::string(GeneratedNameRequest));
        if (!stack) continue;
        stack->SetInStructure(1);
        TUnit* unit = RaiseGarrisonUnit(*stack, unitDefUID, std::string(GeneratedNameRequest));
        if (!unit) {
          faction->KillGroup(stack, true);
          continue;
        }
        stack->Update(3);
        // Charged only once the unit exists, so a creation that failed above costs no replacement.
        faction->ChangeRemplNumber(model->NationTag, model->Family, -1, true);
        HostLog({"CheckPermAutoGarrisons", "Created Unit:", unit->UID, unit->GetName(), "in group", stack->UID,
                 stack->GetName()},
                false, LogReporting);
        // Region and unit are noted side by side, the unit as definition UID, "&" and name, so
        // that one event can report all of the faction's new garrisons.
        raisedRegions.Add(regionUID);
        raisedUnits.push_back(std::to_string(unitDefUID) + "&" + unit->GetName());
      }
      if (raisedRegions.Count() > 0 && faction->Events) faction->Events->MakeRenforcementEvent(raisedRegions, raisedUnits);
    }
    PumpMessages();
    HostLog({"Ending CheckPermAutoGarrisons"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckPermAutoGarrisons", "Exception caught:", e.what(), trace}, LogError, ChannelHost);
    return false;
  }
}

bool THost::CheckTempAutoGarrisons() {
  std::string trace;
  try {
    if (rulAutoGarrison != GarrisonTemporaryMode) return true;
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t regionUID = 0; regionUID < commons.Count(); ++regionUID) {
      TRegionCmn* common = commons.Get(regionUID);
      if (!common || common->Structures.Count() == 0 || common->Groups->Count() == 0 || common->BlockState != 0)
        continue;
      // Holds the factions that already have a marked unit here, and each faction that musters
      // below joins it. A faction therefore musters at most once per region in a run, at the first
      // of its structures that passes every test.
      TIntList garrisoned;
      for (int32_t g = 0; g < common->Groups->Count(); ++g) {
        const TGroup* stack = common->Groups->Get(g);
        for (int32_t u = 0; u < stack->Count(); ++u) {
          if (!IsGarrisonUnit(*stack->GetUnit(u))) continue;
          if (!garrisoned.Contains(stack->FactionUID, false)) garrisoned.Add(stack->FactionUID);
          break;
        }
      }
      for (int32_t s = 0; s < common->Structures.Count(); ++s) {
        TStructure* structure = common->Structures.Get(s);
        const int32_t value = structure->GetGarrisonValue();
        TFaction* faction = Sim->Factions->GetFactionByUID(structure->FactionUID, false);
        if (value == 0 || !faction || !HasGarrisonTable(*faction)) continue;
        // In a surrendered region, exclusive structures and those of the region's owner raise
        // nothing; the others can still muster.
        if (common->Surrendered && (structure->IsExclusive() || common->Owner == faction)) continue;
        if (garrisoned.Contains(faction->UID, false)) continue;
        if (commons.GetEnemyPower(faction, regionUID, false, false, GarrisonLandKind) <= 0) continue;
        // An uncolonized region is excused from the supply minimum that the permanent step applies
        // without exception.
        if (SupplyTooLow(*common) && !commons.IsUncolonized(regionUID)) continue;
        int32_t unitDefUID = -1, rate = 0;
        faction->FindGarrisonInfo(regionUID, structure->GetKind(), unitDefUID, rate, true);
        // The loose search runs only when no UID was found, not when the rate is low. An entry
        // with rate 0 is kept and then fails the roll below.
        if (unitDefUID == -1) faction->FindGarrisonInfo(regionUID, -1, unitDefUID, rate, false);
        if (unitDefUID == -1) continue;
        if (unitDefUID == 0) {
          if (FullDebug)
            WriteLog({"THost.CheckTemporaryAutoGarrisons", "This structure generates an unknown garrison",
                      structure->Name, "for nation", faction->GetFactionName()},
                     LogError, ChannelHost);
          continue;
        }
        // A level or rate from data may be large; 64 bits keep the product exact.
        if (!(Dice(100) < static_cast<int64_t>(structure->Level) * rate)) continue;
        // Only a fort multiplies its value by its level. A value of 40 at level 3 becomes 120 for
        // a fort, which is one unit and a 20 in 100 chance of a second, while for another
        // structure it stays 40.
        const int64_t garrisonValue =
            structure->IsFort() ? static_cast<int64_t>(value) * structure->Level : static_cast<int64_t>(value);
        const int32_t count = TemporaryGarrisonCount(garrisonValue);
        if (count <= 0) continue;
        const TUnitDef* def = UnitDefs ? UnitDefs->Get(unitDefUID) : nullptr;
        if (!def) continue;
        TRegion* record = faction->Regions->Fetch(regionUID, true);
        trace = std::to_string(regionUID) + " " + record->GetName() + " before creation";
        TGroup* stack = nullptr;
        for (TGroup* candidate : record->Groups) {
          // The count is tested first because an empty stack has no unit 0 to look at.
          if (candidate->Count() > 0 && IsGarrisonUnit(*candidate->GetUnit(0))) {
            stack = candidate;
            break;
          }
        }
        if (!stack) {
          stack = faction->CreateGroup(record, -2, GarrisonStackPosture, true, faction->GetMaxEntrench(),
                                       def->GetKind(), std::string(GeneratedNameRequest));
          if (!stack) continue;
          stack->SetInStructure(1);
          // The message goes with a newly made stack; units that join a stack already present send
          // none.
          if (faction->Events)
            faction->Events->AddTextEvent("strMusteringGarrison", regionUID, GarrisonMessageCategory, structure->Name,
                                          record->GetName(), std::to_string(CurrentDay), "");
        }
        for (int32_t n = 1; n <= count; ++n) {
          TUnit* unit = RaiseGarrisonUnit(*stack, unitDefUID,
                                          std::to_string(n) + "." + def->Name + " " + structure->Name);
          // The link to the structure is what IsGarrisonUnit tests, so without it the next run
          // would not see this garrison and could muster another.
          if (unit) unit->GarrisonStrucUID = structure->UID;
        }
        // A stack whose units could not be made is not kept.
        if (stack->Count() == 0) {
          faction->KillGroup(stack, true);
          continue;
        }
        stack->Update(3);
        stack->SetName(faction->GetShortName() + " " + structure->Name);
        garrisoned.Add(faction->UID);
        HostLog({"CheckTempAutoGarrisons", "Created", count, "Unit(s) of type:", def->UID, def->Name, "in group",
                 stack->UID, stack->GetName()},
                false, LogReporting);
      }
    }
    PumpMessages();
    HostLog({"Ending CheckTempAutoGarrisons"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckTempAutoGarrisons", "Exception caught:", e.what(), trace}, LogError, ChannelHost);
    return false;
  }
}

}  // namespace tolk
