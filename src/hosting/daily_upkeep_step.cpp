// The small daily steps that keep forces in order: route graphs refreshed, fleets ejected where they may not stay, cohesion of resting stacks and trained units, and the orders that act on a day of the turn (disband, surrender).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/assets.h"
#include "core/dates.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/random.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/area_answers.h"
#include "forces/detection_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "game/map_anchors.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t PathFinderWarInterval = 5;
constexpr int32_t OrderDisband = 33, OrderSurrender = 34, OrderLanding = 14;
constexpr int32_t RefundControl = 51;
constexpr int32_t RefundWarSupplyPercent = 25, RefundConscriptPercent = 75, RefundMoneyPercent = 25;
constexpr int32_t HistoryDisbandVP = 1062, HistoryDisbandMorale = 1307;
constexpr int32_t UnitClassCompletedBuilt = 6;
constexpr int32_t UnitClassGuns = 4;

void DropStackOrder(TGroup& group, int32_t code) {
  const int32_t index = group.Orders.IndexOf(code);
  if (index >= 0) group.Orders.Delete(index);
}

int32_t PercentRounded(int32_t percent, int32_t amount) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(percent) * amount / 100.0));
}

// The message a disbanded unit leaves: ships scuttled, a leader dismissed, guns spiked, or a unit disbanded.
// An element still halted for training: the only kind that completing the training touches.
bool HasElementInTraining(const TUnit& unit) {
  for (int32_t s = 0; s < unit.Count(); ++s)
    if (unit.GetSubUnit(s)->Halted != 0) return true;
  return false;
}

// Whether a unit of the stack is supplied: its supply state is 2 (none supplied, or no unit) exactly when none is.
// The walk asks only that, so it stops at the first supplied unit rather than counting them all.
bool HasSuppliedUnit(const TGroup& group) {
  for (int32_t u = 0; u < group.Count(); ++u)
    if (group.GetUnit(u)->Supplied == 1) return true;
  return false;
}

// Asks for the lines of an element that the daily cohesion reads (its unit, level, faction, model, halt, cohesion
// and kept maximum, which stand together at its start, from its unit link to its kept maximum) to be brought into
// the cache; nothing for none.
void PrefetchElement(const TSubUnit* element) {
  if (!element) return;
  __builtin_prefetch(&element->UnitRef);
  __builtin_prefetch(&element->Cohesion);
  __builtin_prefetch(&element->DayMaxDefensive);
}

// The daily cohesion reads each stack, its units and their elements once a day, and each lies far from the one
// before it: most of the step was the wait for them. The stacks the walk comes to next are asked for ahead, one
// level of their lists for each stack nearer: the record of the stack three ahead (its lists, place, faction,
// posture, path and ability flags), the units of the one two ahead (their lists, type, region, supply, stack and
// ability flags), the first element of each unit of the next one (and again the units' stack, which the stack
// between may have pushed out). Only the lists are read on the way, and asking changes nothing. g is the index of
// the stack the walk is at; the walk goes down the list.
void PrefetchStacksAhead(const TFaction& faction, int32_t g) {
  if (const TGroup* far = faction.GetGroup(g - 3)) {
    __builtin_prefetch(far);
    __builtin_prefetch(&far->StartSubSpace);
    __builtin_prefetch(&far->Posture);
    __builtin_prefetch(&far->Path);
    __builtin_prefetch(&far->AbilityPresent[HomeCohesionAbilityKind]);
    __builtin_prefetch(&far->AbilityPresent[MaxCohesionAbilityKind]);
  }
  if (const TGroup* nearer = faction.GetGroup(g - 2)) {
    for (int32_t u = 0; u < nearer->Count(); ++u) {
      const TUnit* unit = nearer->GetUnit(u);
      __builtin_prefetch(unit);
      __builtin_prefetch(&unit->Supplied);
      __builtin_prefetch(&unit->ParentGroup);
      __builtin_prefetch(&unit->AbilityKinds[MaxCohesionAbilityKind]);
    }
  }
  if (const TGroup* next = faction.GetGroup(g - 1)) {
    for (int32_t u = 0; u < next->Count(); ++u) {
      const TUnit* unit = next->GetUnit(u);
      __builtin_prefetch(&unit->ParentGroup);
      PrefetchElement(unit->GetSubUnit(0));
    }
  }
}

// The best leader of each kind in a faction's record of a region, as the day's cohesion regain found it for one
// stack there, handed to the next stack of that faction in that region. The best leader reads which stacks stand
// in the record, their leaders, and the leaders' ranks, seniority and headquarters; setting cohesion changes none
// of them, and whatever else changes a stack (a unit done training) forgets them all. Only what a stack's regain
// asked is kept, so no record is fetched and no leader looked for that the regain would not have asked for; the
// record kept is the one the next stack's would fetch, its faction's record of the same region.
class RegionChiefs {
 public:
  void Seed(TSubUnit::TRegainScope& scope, const TGroup& group) const {
    scope.Group = &group;
    if (group.StartGameSpace != MainMapUID) return;
    const auto found = kept_.find(KeyOf(group));
    if (found == kept_.end()) return;
    scope.RegionFound = true;
    scope.Region = found->second.Region;
    scope.ChiefFound = found->second.ChiefFound;
    scope.Chief = found->second.Chief;
  }

  void Keep(const TSubUnit::TRegainScope& scope) {
    if (!scope.Group || scope.Group->StartGameSpace != MainMapUID || !scope.RegionFound || !scope.Region) return;
    Entry& entry = kept_[KeyOf(*scope.Group)];
    entry.Region = scope.Region;
    for (size_t k = 0; k < scope.ChiefFound.size(); ++k) {
      if (!scope.ChiefFound[k]) continue;
      entry.ChiefFound[k] = true;
      entry.Chief[k] = scope.Chief[k];
    }
  }

  void Forget() { kept_.clear(); }

 private:
  struct Entry {
    TRegion* Region = nullptr;
    std::array<bool, TSubUnit::TRegainScope::Kinds> ChiefFound{};
    std::array<TSubUnit*, TSubUnit::TRegainScope::Kinds> Chief{};
  };

  static uint64_t KeyOf(const TGroup& group) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(group.FactionUID)) << 32) |
           static_cast<uint32_t>(group.StartSubSpace);
  }

  std::unordered_map<uint64_t, Entry> kept_;
};

// The terms of the regain a faction's stacks share in the day's cohesion, as the first stack that asked each found
// them: the morale efficiency and the imperialism. Setting cohesion changes neither the faction's morale nor its
// imperialism; whatever else changes a stack (a unit done training) forgets them. Only what a stack asked is kept,
// so nothing is asked that no stack would have asked. (The maximum's morale term stays in the step's one scope of
// the maximum.)
class FactionTerms {
 public:
  void Seed(TSubUnit::TRegainScope& regainScope, const TFaction* stackFaction) const {
    if (!stackFaction || stackFaction != stackFaction_) return;
    regainScope.MoraleFound = regainMorale_.Found;
    regainScope.MoraleEfficiency = regainMorale_.Value;
    regainScope.ImperialismFound = imperialism_.Found;
    regainScope.Imperialism = imperialism_.Value;
  }

  void Keep(const TSubUnit::TRegainScope& regainScope, const TFaction* stackFaction) {
    if (stackFaction != stackFaction_) {
      stackFaction_ = stackFaction;
      regainMorale_ = {};
      imperialism_ = {};
    }
    if (regainScope.Group && regainScope.MoraleFound) regainMorale_ = {true, regainScope.MoraleEfficiency};
    if (regainScope.Group && regainScope.ImperialismFound) imperialism_ = {true, regainScope.Imperialism};
  }

  void Forget() { *this = FactionTerms(); }

 private:
  struct Found {
    bool Found = false;
    int32_t Value = 0;
  };
  const TFaction* stackFaction_ = nullptr;  // the faction of the stacks the regain's terms were found for
  Found regainMorale_, imperialism_;
};

// The maximum cohesion of an element reads, besides the element's model, level, unit type, region and its stack's
// posture (which the element keeps with its last maximum), only its faction's terms and the game's tables and
// settings, where the element belongs to its stack's faction, stands in its stack's region and the stack holds no
// ability of the maximum or of the home cohesion: the faction's morale efficiency and whether it is being read, its
// modifier rows of the maximum, its theatre commanders' terms of the maximum, the model, unit definition, area,
// theatre and region tables, and the settings of the terms. A stamp stands for one faction's terms as they stood
// when it was given: a faction whose terms are the same as when its last stamp was given gets that stamp again,
// otherwise a new one, never given before in the program. An element whose kept stamp is its faction's stamp now,
// and whose own inputs are those it kept, has the maximum it kept. The terms are read once for each faction a day
// (a walk that changes a stack otherwise than by its cohesion asks again).
class MaxCohesionStamps {
 public:
  // The faction's stamp now; 0 when no stamp is left to give. The morale efficiency is asked through the scope,
  // as the first maximum worked out through it would ask it: the scope then holds it for the faction.
  uint32_t StampOf(const TFaction& faction, TMaxCohesionScope& scope) {
    if (&faction == faction_) return stamp_;
    faction_ = &faction;
    int32_t morale = 0;
    if (rulNationalMorale >= 0) {
      if (scope.Faction != &faction) {
        scope.Last.Unit = nullptr;
        scope.MoraleFound = false;
        scope.Faction = &faction;
      }
      if (!scope.MoraleFound) {
        scope.MoraleEfficiency = FactionMoraleEfficiency(faction);
        scope.MoraleFound = true;
      }
      morale = scope.MoraleEfficiency;
    }
    const TermScalars scalars = {reinterpret_cast<intptr_t>(Models.get()),
                                 reinterpret_cast<intptr_t>(UnitDefs.get()),
                                 reinterpret_cast<intptr_t>(Areas.get()),
                                 reinterpret_cast<intptr_t>(Theaters.get()),
                                 reinterpret_cast<intptr_t>(RegionDefs.get()),
                                 rulNationalMorale,
                                 areaOutsideHomeTQ,
                                 cohLocalAreaBonus,
                                 expGainPtsCoh,
                                 detection_links::FactionIsLoading(faction) ? 1 : 0,
                                 morale,
                                 faction.FacModCells.empty() ? 0 : 1};
    // The rows of the maximum stand one after another in the faction's table.
    const int32_t* rows =
        faction.FacModCells.empty() ? nullptr : faction.FacModCells.data() + size_t{FirstRow} * TFaction::FacModSlots;
    std::vector<Entry>& kept = Kept();
    auto entry =
        std::find_if(kept.begin(), kept.end(), [&faction](const Entry& e) { return e.FactionUID == faction.UID; });
    if (entry == kept.end()) {
      Entry fresh;
      fresh.FactionUID = faction.UID;
      entry = kept.insert(kept.end(), std::move(fresh));
    }
    if (entry->Stamp == 0 || !entry->Holds(scalars, rows, faction.TheaterCICMods)) {
      entry->Scalars = scalars;
      if (rows) entry->Rows.assign(rows, rows + RowCells);
      else entry->Rows.clear();
      entry->Commanders.clear();
      for (const TCICAbiMods& mods : faction.TheaterCICMods)
        entry->Commanders.push_back({mods.Key, mods.Mods[0], mods.Mods[1], mods.Mods[2]});
      entry->Stamp = NextStamp();
    }
    stamp_ = entry->Stamp;
    return stamp_;
  }

  // Whatever changed a stack otherwise than by its cohesion may have changed a faction's terms.
  void Forget() { faction_ = nullptr; }

 private:
  // The faction rows of the maximum cohesion: the added numbers and percentages of both postures.
  static constexpr int32_t FirstRow = 15, LastRow = 18;
  static constexpr size_t RowCells = size_t{LastRow - FirstRow + 1} * TFaction::FacModSlots;
  // The tables, the settings, whether the faction is being read, its morale efficiency (0 where the rule is off)
  // and whether it has a table of modifiers.
  using TermScalars = std::array<int64_t, 12>;
  // A theatre's key and its terms of the three domains (the first entry of a theatre answers).
  using Theater = std::array<int32_t, 4>;
  struct Entry {
    int32_t FactionUID = -1;
    uint32_t Stamp = 0;  // 0: none given
    TermScalars Scalars{};
    std::vector<int32_t> Rows;  // empty without a table
    std::vector<Theater> Commanders;

    bool Holds(const TermScalars& scalars, const int32_t* rows, const std::vector<TCICAbiMods>& theaters) const {
      if (Scalars != scalars || Commanders.size() != theaters.size()) return false;
      if (rows && (Rows.size() != RowCells || std::memcmp(Rows.data(), rows, RowCells * sizeof(int32_t)) != 0))
        return false;
      for (size_t t = 0; t < theaters.size(); ++t)
        if (Commanders[t] != Theater{theaters[t].Key, theaters[t].Mods[0], theaters[t].Mods[1], theaters[t].Mods[2]})
          return false;
      return true;
    }
  };
  // The last terms each faction was given a stamp for, over the program's life, so that a stamp stands for one
  // faction's terms whatever game or host asks.
  static std::vector<Entry>& Kept() {
    static std::vector<Entry> kept;
    return kept;
  }
  static uint32_t NextStamp() {
    static uint32_t last = 0;
    if (last == UINT32_MAX) return 0;
    return ++last;
  }

  const TFaction* faction_ = nullptr;  // the faction stamp_ was found for this walk
  uint32_t stamp_ = 0;
};

// The day's cohesion of the stacks' elements: an element below its maximum regains, up to it. The stack's region,
// the leaders there and the faction's terms of the regain are found once for the stack's elements: setting their
// cohesion changes none of them. The scope is set up with the first element that regains: many stacks hold none
// below its maximum, a scope that no regain asked would hand the kept leaders back as it was given them, and the
// faction's terms are kept with the faction they were found for.
class StackCohesionWalk {
 public:
  StackCohesionWalk(TMaxCohesionScope& maxScope, MaxCohesionStamps& stamps, RegionChiefs& chiefs, FactionTerms& terms)
      : maxScope_(maxScope), stamps_(stamps), chiefs_(chiefs), terms_(terms) {}

  // Walks the elements of the stack, whose faction (of its UID) is stackOwner, in the order of the stack's element
  // list, where they stand in their units instead of copied into the list: setting cohesion changes no unit's
  // elements, and every reader of the list makes it before it reads it. Answers whether it met an element in
  // training. Kept out of the step's body, so that the walk keeps what it compares in registers; the small routines
  // it asks for each element (the kept leaders and terms, the element's cohesion and maximum where the scope
  // answers it) are taken into it (flattened).
  [[gnu::noinline, gnu::flatten]] bool Walk(TGroup& group, const TFaction* stackOwner) {
    group_ = &group;
    stackOwner_ = stackOwner;
    // The cohesion offset of the stack's faction, found once for its elements.
    ownerOffset_ = stackOwner ? FactionCohesionOffset(*stackOwner) : 0;
    // An element's maximum is kept from one day to the next only in a stack that holds no ability of the maximum
    // or of the home cohesion, whose lists the kept inputs do not cover, and only for an element of the stack's
    // faction standing in the stack's unit and region. The faction's stamp is asked with the first element that
    // needs its maximum.
    stackKeeps_ = stackOwner && !group.AbilityPresent[MaxCohesionAbilityKind] &&
                  !group.AbilityPresent[HomeCohesionAbilityKind];
    defensive_ = group.Posture == psDefensive || group.Posture == psPassive;
    region_ = group.StartSubSpace;
    stamped_ = false;
    stamp_ = 0;
    regainScoped_ = false;
    bool inTraining = false;
    // Setting cohesion adds or takes no unit or element: the counts are read once.
    const int32_t units = group.Count();
    for (int32_t u = 0; u < units; ++u) {
      const TUnit* holder = group.GetUnit(u);
      // The next element of this unit, and the first of the next unit (asked for a stack ahead, but it may
      // have been pushed out since), are asked for while this one is worked out.
      if (const TUnit* nextUnit = group.GetUnit(u + 1)) PrefetchElement(nextUnit->GetSubUnit(0));
      // What the walk reads of the unit of an element that stands in it (as nearly every one does), read once for
      // its elements: setting cohesion changes none of it.
      const bool supplied = holder->Supplied != 0;
      const bool unitKeeps = stackKeeps_ && holder->GetParentGroup() == &group && holder->StartSubSpace == region_;
      const int32_t unitType = holder->UnitType;
      const int32_t elements = holder->Count();
      for (int32_t k = 0; k < elements; ++k) {
        TSubUnit* subUnit = holder->GetSubUnit(k);
        PrefetchElement(holder->GetSubUnit(k + 1));
        inTraining |= subUnit->Halted != 0;
        // An element of this unit and of the stack's faction keeps its maximum: the stamp is asked for it as for
        // any such element, and a kept maximum that holds is taken at once, as the walk of any element would take
        // it.
        if (subUnit->UnitRef == holder && subUnit->UnitUID != -1) {
          if (!supplied) continue;
          if (unitKeeps && subUnit->FactionUID == group.FactionUID) {
            if (!stamped_) {
              stamp_ = stamps_.StampOf(*stackOwner_, maxScope_);
              stamped_ = true;
            }
            if (stamp_ != 0 && KeptMaxHolds(*subUnit, unitType)) {
              const int32_t cohesion = subUnit->CohesionGivenOffset(ownerOffset_);
              if (cohesion < subUnit->DayMaxValue) Regain(*subUnit, subUnit->DayMaxValue, cohesion);
              continue;
            }
          }
        }
        Element(*subUnit);
      }
    }
    if (regainScoped_) {
      chiefs_.Keep(regainScope_);
      terms_.Keep(regainScope_, stackOwner_);
    }
    return inTraining;
  }

 private:
  // Whether the maximum the element keeps was found for the faction's terms of the stamp and its own inputs now.
  bool KeptMaxHolds(const TSubUnit& subUnit, int32_t unitType) const {
    return subUnit.DayMaxStamp == stamp_ && subUnit.DayMaxModelUID == subUnit.ModelUID &&
           subUnit.DayMaxLevel == subUnit.ExpLevel && subUnit.DayMaxRegion == region_ &&
           subUnit.DayMaxUnitType == unitType && subUnit.DayMaxDefensive == defensive_;
  }

  // One element: its maximum, kept or worked out, and its regain below it.
  void Element(TSubUnit& subUnit) {
    const TUnit* unit = subUnit.GetUnit();
    if (!unit || unit->Supplied == 0) return;
    const TFaction* own = subUnit.FactionUID == group_->FactionUID ? stackOwner_ : subUnit.GetFaction();
    // Nothing until the cohesion is set reads what the maximum depends on: it is worked out once for
    // the element, where the test, the day's gain and the cap each asked it again.
    // The day's gain only reads the element: its cohesion is the same before and after it is worked out.
    const bool keeps =
        stackKeeps_ && own == stackOwner_ && unit->GetParentGroup() == group_ && unit->StartSubSpace == region_;
    if (keeps && !stamped_) {
      stamp_ = stamps_.StampOf(*stackOwner_, maxScope_);
      stamped_ = true;
    }
    int32_t maxCohesion;
    if (keeps && stamp_ != 0 && KeptMaxHolds(subUnit, unit->UnitType)) {
      maxCohesion = subUnit.DayMaxValue;
    } else {
      const uint64_t lines = LogLinesAdded;
      maxCohesion = subUnit.MaxCohesionIn(maxScope_, own);
      // Kept only where working it out wrote no line: the same inputs would write none either.
      if (keeps && stamp_ != 0 && LogLinesAdded == lines && subUnit.ExpLevel >= 0 && subUnit.ExpLevel <= INT16_MAX) {
        subUnit.DayMaxStamp = stamp_;
        subUnit.DayMaxValue = maxCohesion;
        subUnit.DayMaxModelUID = subUnit.ModelUID;
        subUnit.DayMaxLevel = static_cast<int16_t>(subUnit.ExpLevel);
        subUnit.DayMaxRegion = region_;
        subUnit.DayMaxUnitType = unit->UnitType;
        subUnit.DayMaxDefensive = defensive_;
      }
    }
    const int32_t cohesion =
        own == stackOwner_ ? subUnit.CohesionGivenOffset(ownerOffset_) : subUnit.CohesionOf(own);
    if (cohesion < maxCohesion) Regain(subUnit, maxCohesion, cohesion);
  }

  // The day's regain of an element whose cohesion is below its maximum, up to the maximum.
  void Regain(TSubUnit& subUnit, int32_t maxCohesion, int32_t cohesion) {
    if (!regainScoped_) {
      regainScope_ = TSubUnit::TRegainScope();
      chiefs_.Seed(regainScope_, *group_);
      terms_.Seed(regainScope_, stackOwner_);
      regainScoped_ = true;
    }
    const int32_t gain = RandomRound(subUnit.GetCohesionRegainBelowMax(maxCohesion, cohesion, regainScope_));
    const int32_t value = std::min(maxCohesion, cohesion + gain);
    // Setting cohesion gives a leader its maximum and any other element the value, at least 0. Whether the element
    // leads is told from its model's rank and kinds of command as the walk keeps them, without reading the model
    // again for each element that regains; a leader, and an element whose model is not kept, are set as before.
    if (MayLead(subUnit)) subUnit.SetCohesion(value);
    else subUnit.SetNonLeaderCohesion(value);
  }

  // False only where the element surely does not lead (TSubUnit::LeadsAs its model): its model stands at its UID's
  // place in the model table, where GetModel answers it at once and without a line, and its rank with the element's
  // modifier is not above 0 or it has no kind of command. What decides it of the model, the rank and whether it
  // commands at all, is kept by model UID for the table it was read from; the walk changes no model.
  bool MayLead(const TSubUnit& subUnit) {
    const TModels* models = Models.get();
    if (models != leadsTable_) {
      leadsTable_ = models;
      leads_.clear();
    }
    const auto uid = static_cast<uint32_t>(subUnit.ModelUID);
    if (uid < leads_.size() && leads_[uid].State != ModelLead::NotKept) {
      const ModelLead& lead = leads_[uid];
      return lead.State == ModelLead::Commands && lead.Rank + subUnit.RankMod > 0;
    }
    const TModel* model = subUnit.ModelAtItsPlace();
    if (!model) return true;
    // The model stands at its UID's place, inside the table.
    if (uid >= leads_.size()) leads_.resize(static_cast<size_t>(models->Count()));
    leads_[uid] = {model->LeaderRank, model->LandLeader || model->NavalLeader ? ModelLead::Commands : ModelLead::None};
    return subUnit.LeadsAs(*model);
  }

 public:
  // Whatever changed a stack otherwise than by its cohesion may have changed the models: their kept ranks and
  // kinds of command are read again.
  void ForgetModels() {
    leadsTable_ = nullptr;
    leads_.clear();
  }

 private:
  struct ModelLead {
    enum : uint8_t { NotKept, Commands, None };
    int32_t Rank = 0;
    uint8_t State = NotKept;
  };
  // By model UID: the rank and whether the model has a kind of command, for the model table leadsTable_.
  std::vector<ModelLead> leads_;
  const TModels* leadsTable_ = nullptr;

  TMaxCohesionScope& maxScope_;
  MaxCohesionStamps& stamps_;
  // The regain's scope of the stack being walked, set up afresh for each stack that has an element regain.
  TSubUnit::TRegainScope regainScope_;
  RegionChiefs& chiefs_;
  FactionTerms& terms_;
  // The stack being walked and what is read of it once.
  const TGroup* group_ = nullptr;
  const TFaction* stackOwner_ = nullptr;
  int64_t ownerOffset_ = 0;
  bool stackKeeps_ = false;
  bool defensive_ = false;
  int32_t region_ = 0;
  uint32_t stamp_ = 0;  // the faction's stamp, once asked
  bool stamped_ = false;
  bool regainScoped_ = false;
};

void DisbandMessage(TFaction& faction, TUnit& unit, int32_t regionUID) {
  if (!faction.Events) return;
  const std::string name = unit.GetName();
  if (unit.GetKind() == 2) {
    faction.Events->MakeShipsScuttledEvent(name, regionUID);
    return;
  }
  bool leader = false, guns = false;
  for (int32_t s = 0; s < unit.Count(); ++s) {
    const TSubUnit* subUnit = unit.GetSubUnit(s);
    if (subUnit->IsLeader()) leader = true;
    else if (const TModel* model = subUnit->GetModel(); model && model->ModelClass == UnitClassGuns) guns = true;
  }
  if (leader) faction.Events->MakeGeneralDismissedEvent(name, regionUID);
  else if (guns) faction.Events->MakeGunsSpikedEvent(name, regionUID);
  else faction.Events->MakeUnitDisbandedEvent(name, regionUID);
}

}  // namespace

bool THost::RebuildPathfindersNodes() {
  try {
    HostLog({"Starting RebuildPathfindersNodes"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || faction->GroupCount() == 0) continue;
      const bool warringMajor = CurrentDay > 1 && CurrentDay % PathFinderWarInterval == 0 && !faction->IsAtPeace() &&
                                faction->IsMajor();
      if (CurrentDay == 1 || warringMajor) faction->CalcPFLinks();
    }
    PumpMessages();
    HostLog({"Ending RebuildPathfindersNodes"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.RebuildPathfindersNodes", "Exception caught:", "ExportStep:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

namespace {

// The fleets' check reads the list of stacks of every record of every faction, and nearly all are empty: the walk was
// mostly the wait for each record's list to be brought in. The list of the record some places further down is asked
// for ahead.
constexpr int32_t FleetRecordsAhead = 24;

// Whether the kind of every stack of every faction is worked out already. The check of a record asks its stacks for
// their kind (whether one is a fleet) before it asks whether a structure stands in the region; the first asking of a
// stack works its kind out and keeps it, later ones only read it. Every stack a record lists is one of a faction's.
bool EveryStackKindKnown(const TFactions& factions) {
  for (int32_t f = 0; f < factions.Count(); ++f) {
    const TFaction* faction = factions.GetFaction(f);
    if (!faction) continue;
    for (int32_t g = 0; g < faction->GroupCount(); ++g)
      if (const TGroup* group = faction->GetGroup(g); group && group->KindCache == -1) return false;
  }
  return true;
}

// How many of the faction's first records are known to stand at the place of their region's UID, up to the number of
// regions that have a summary. The records are kept in ascending order of distinct UIDs: when the first is region 0
// and the last of them is the region of its place, each record in between is the region of its place too.
int32_t RecordsAtTheirPlaces(const TListRegions& records, int32_t summaries) {
  const int32_t count = std::min(records.Count(), summaries);
  if (count <= 0 || records.Get(0)->UID != 0 || records.Get(count - 1)->UID != count - 1) return 0;
  return count;
}

}  // namespace

bool THost::CheckFleets() {
  try {
    HostLog({"Starting CheckFleets"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    // A fleet is put out only of a region where a structure stands, as the region's summary tells it when its record
    // is checked: once every stack's kind is known, the check of a record of a region without one changes nothing,
    // and such a record is passed over unread, by its place, while the records stand at the places of their UIDs.
    // The regions whose summaries hold a structure are listed once, in ascending order, and again whenever a check
    // did anything: a check that puts out, takes or loses no fleet (it answers so) and frees no empty stack changes
    // no summary. Only a fleet taken by another faction may make a stack (of its land units, whose kind is not known
    // yet).
    const TRegionCmns* summaries = map_links::GameRegionCommons();
    std::vector<int32_t> built;
    bool kindsKnown = false;
    const auto readSummaries = [&] {
      built.clear();
      kindsKnown = summaries && EveryStackKindKnown(factions);
      if (!kindsKnown) return;
      for (int32_t uid = 0; uid < summaries->Count(); ++uid)
        if (summaries->HasStructures(uid)) built.push_back(uid);
    };
    readSummaries();
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || !faction->Regions) continue;
      TListRegions& records = *faction->Regions;
      int32_t placed = kindsKnown ? RecordsAtTheirPlaces(records, summaries->Count()) : 0;
      size_t next = 0;  // the first listed region from the walk's place on
      // Nearly every record holds no stack, and a record without one has no fleet to eject: it is passed over
      // here, as the check itself would pass it over at once.
      for (int32_t r = 0; r < records.Count(); ++r) {
        if (r < placed) {
          while (next < built.size() && built[next] < r) ++next;
          if (next == built.size() || built[next] >= placed) {
            r = placed - 1;
            continue;
          }
          r = built[next];
        } else {
          records.PrefetchMember(r + FleetRecordsAhead, &TRegion::Groups);
        }
        TRegion* record = records.Get(r);
        if (record->Groups.empty()) continue;
        const TFaction* owner = record->GetFaction();
        const int32_t stacks = owner ? owner->GroupCount() : 0;
        if (!record->CheckEjectFleets(true) && (owner ? owner->GroupCount() : 0) == stacks) continue;
        readSummaries();
        placed = kindsKnown ? RecordsAtTheirPlaces(records, summaries->Count()) : 0;
        next = 0;
      }
    }
    PumpMessages();
    HostLog({"Ending CheckFleets"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckFleets", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

// The small routines the walk asks for each stack (the supply and move tests, the stacks asked for ahead) are taken
// into its body (flattened), as the walk over a stack's elements takes those it asks for each element: the walk
// runs for every stack on every day of a turn.
[[gnu::flatten]] bool THost::UpdateDailyCohesion() {
  try {
    TFactions& factions = *Sim->Factions;
    RegionChiefs chiefs;
    FactionTerms terms;
    // The step changes no area's list. The record has room for about two pairs a stack.
    int32_t stacks = 0;
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (const TFaction* faction = factions.GetFaction(f)) stacks += faction->GroupCount();
    TAreaAnswers areaAnswers(static_cast<uint32_t>(stacks) * 2);
    // One scope of the maximum for all the stacks: what it keeps names the stack, the unit and the faction it was
    // worked out for, and setting cohesion changes none of what it reads. Whatever else changes a stack (a unit
    // done training), and may free a stack or a unit whose place a new one takes, starts it again.
    TMaxCohesionScope maxScope;
    maxScope.AreaAnswers = &areaAnswers;
    MaxCohesionStamps stamps;
    StackCohesionWalk walk(maxScope, stamps, chiefs, terms);
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      // Whether the game's list answers the faction for its UID: then it is the faction of each of its stacks of
      // that UID, which is not looked up for each. The step adds and frees no faction.
      const bool listed = GameFactions().GetFactionByUID(faction->UID, false) == faction;
      // The first stacks of the faction are asked for as the walk would have asked for them had they not been
      // the first.
      for (int32_t g = faction->GroupCount() + 2; g >= faction->GroupCount(); --g) PrefetchStacksAhead(*faction, g);
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        PrefetchStacksAhead(*faction, g);
        // Whether the walk over the stack's elements ran, and whether it met an element in training.
        bool walked = false, inTraining = false;
        if (rulCohesion) {
          if (!HasSuppliedUnit(*group) || group->IsMoving()) continue;
          walked = true;
          // The faction of the stack's UID, as its elements of that UID would each look it up.
          const TFaction* stackOwner = listed && group->FactionUID == faction->UID ? faction : group->GetFaction();
          inTraining = walk.Walk(*group, stackOwner);
        }
        // The walk above saw every element of the stack: none in training leaves no unit to complete.
        if (walked && !inTraining) continue;
        for (int32_t u = group->Count() - 1; u >= 0; --u) {
          TUnit* unit = group->GetUnit(u);
          // A unit in training may get elements released (their state and hits set), and one done training
          // changes its stack (its posture, or the unit leaves it): the leaders kept for the regions are then
          // asked afresh. A unit with no element in training is left as it is: completing its training has
          // nothing to release, so it is not asked.
          if (!HasElementInTraining(*unit)) continue;
          chiefs.Forget();
          terms.Forget();
          stamps.Forget();
          walk.ForgetModels();
          maxScope = TMaxCohesionScope();
          maxScope.AreaAnswers = &areaAnswers;
          if (!host_links::UnitCompleteTraining(*unit)) continue;
          const int32_t region = group->StartSubSpace;
          const TUnitDef* def = unit->GetUnitDef();
          if (!def || !def->HasAttribute("*RPLWhenBuilt*")) {
            if (faction->Events) {
              if (unit->GetClass() == UnitClassCompletedBuilt) {
                faction->Events->MakeUnitBuiltEvent(unit->GetName(), region);
              } else {
                faction->Events->MakeUnitTrainedEvent(unit->GetName(), region);
              }
            }
            group->SetPosture(1);
            continue;
          }
          const int32_t count = unit->Count();
          host_links::UnitToReplacements(*faction, *unit);
          if (faction->Events) {
            const TRegion* start = group->pStartRegion();
            faction->Events->AddTextEvent("strUnitConvertRPL", region, 3, unit->GetName(),
                                          start ? start->GetName() : std::string(), std::to_string(count), "");
          }
          group->RemoveUnit(unit, false);
          if (group->Count() == 0) {
            faction->KillGroup(group, false);
            break;
          }
          group->Update(4);
        }
      }
    }
    PumpMessages();
    HostLog({"Ending UpdateDailyCohesion"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.UpdateDailyCohesion", "Exception caught:", e.what()}, LogError, ChannelHost);
    return false;
  }
}

namespace {

// Puts the fleet's land units ashore on its landing target: they split off
// into a stack of their own, linked to the fleet, bound for the target. The
// order is spent either way; without land units aboard the target stays.
void LandOnTarget(TGroup& fleet) {
  DropStackOrder(fleet, OrderLanding);
  TGroup* landed = fleet.SplitLandFromNav(1);
  if (!landed) return;
  fleet.MakeLinking(landed);
  const uint8_t wasEditable = landed->PositionEditable;
  landed->PositionEditable = 1;
  landed->EndGameSpace = MainMapUID;
  landed->SetEndSubSpace(fleet.LandingTarget);
  landed->PositionEditable = wasEditable;
  int32_t x = landed->EndX, y = landed->EndY;
  GetCoo(fleet.GetFaction(), fleet.LandingTarget, fleet.GetKind(), x, y);
  landed->SetEndX(x);
  landed->SetEndY(y);
  fleet.LandingTarget = -1;
}

// The day's special orders look at each of a faction's stacks, and most hold none: the walk was mostly the wait for
// each stack's lines (its place and faction, its orders) to be brought in, one stack after the other. Those of the
// stack some places further down the list are asked for ahead; only the faction's list of stacks is read on the
// way, and asking changes nothing. g is the index of the stack the walk is at; the walk goes down the list.
// Nearer, the stack's record and list of orders are asked for too, their places read from the lines asked for before.
constexpr int32_t OrderStacksAhead = 8;
constexpr int32_t OrderListsAhead = 4;
// Inlined by force: the compiler takes a call that only asks for lines for one that does nothing, and drops it.
[[gnu::always_inline]] inline void PrefetchOrderStack(const TFaction& faction, int32_t g) {
  if (const TGroup* ahead = faction.GetGroup(g - OrderStacksAhead)) {
    __builtin_prefetch(&ahead->UID);
    __builtin_prefetch(&ahead->FactionUID);
    __builtin_prefetch(&ahead->Orders);
  }
  if (const TGroup* ahead = faction.GetGroup(g - OrderListsAhead)) {
    if (ahead->Orders.Count() > 0) __builtin_prefetch(&*ahead->Orders.begin());
    if (faction.Regions)
      if (const TRegion* record = faction.Regions->Get(ahead->StartSubSpace)) __builtin_prefetch(&record->UID);
  }
}

// The record of the region a stack stands in, as TGroup::pStartRegion finds it: a stack listed by the faction whose
// stacks are walked, and that is its own, finds it among that faction's records without looking its faction up.
class TOrderStackRecords {
 public:
  explicit TOrderStackRecords(TFaction& faction)
      : faction_(faction), listed_(GameFactions().GetFactionByUID(faction.UID, false) == &faction) {}
  TRegion* StartRecord(const TGroup& group) const {
    if (listed_ && faction_.Regions && group.FactionUID == faction_.UID && group.StartGameSpace == MainMapUID)
      return faction_.Regions->Fetch(group.StartSubSpace, true);
    return group.pStartRegion();
  }

 private:
  TFaction& faction_;
  const bool listed_;
};

// Whether the stack holds one of the orders the day's step acts on (disband, surrender, landing): a stack holding
// none, or only others, is left as it is.
bool HoldsStepOrder(const TGroup& group) {
  for (const int32_t held : group.Orders)
    if (held == OrderDisband || held == OrderSurrender || held == OrderLanding) return true;
  return false;
}

}  // namespace

bool THost::CheckSpecOrdersByStep() {
  int32_t stage = 0;
  // The stack under way, for the failure line: its number is written out only if the line is written. Its name is
  // kept only once the stack is found to hold an order, since only then may the step free it; a stack holding none
  // is left as it is, and its name is read from it if the line is written.
  bool traced = false;
  int64_t traceUID = 0;
  const TGroup* traceGroup = nullptr;
  bool traceNamed = false;
  std::string traceName;
  try {
    HostLog({"Starting CheckSpecOrdersByStep"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TFactions& factions = *sim.Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      const TOrderStackRecords records(*faction);
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        PrefetchOrderStack(*faction, g);
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        traced = true;
        traceUID = group->UID;
        traceGroup = group;
        traceNamed = false;
        TRegion* record = records.StartRecord(*group);
        const int32_t region = group->StartSubSpace;
        stage = 0;
        // The orders below are all the step acts on: a stack holding none of them, as most do, is left as it is.
        if (!HoldsStepOrder(*group)) continue;
        // Written over in place: the name keeps its room from one stack to the next.
        traceName.assign(group->ShownName());
        traceNamed = true;
        if (group->HasOrder(OrderDisband) && !group->CanUseSpecOrder(OrderDisband)) DropStackOrder(*group, OrderDisband);
        if (group->HasOrder(OrderDisband)) {
          stage = 10;
          if (Dice(DaysPerTurn) <= CurrentDay) {
            // Nothing from the start of the stack's turn up to here changes who controls its region.
            const int32_t alliedControl = record ? record->GetAlliedControl() : 0;
            TAssetsRec cost;
            const bool free = rulEconomyMode >= 2 && !group->IsBesieged() && alliedControl >= RefundControl;
            if (!free) host_links::GroupDisbandPoliticalCost(*group, cost);
            faction->SetVP(faction->GetVP() - cost.VictoryPoints);
            faction->SetMorale(faction->GetMorale() - cost.Morale);
            host_links::FactionHistoryAdd(*faction, HistoryDisbandVP, sim.CurrentTurn, -cost.VictoryPoints);
            host_links::FactionHistoryAdd(*faction, HistoryDisbandMorale, sim.CurrentTurn, -cost.Morale);
            DropStackOrder(*group, OrderDisband);
            for (int32_t u = 0; u < group->Count(); ++u) DisbandMessage(*faction, *group->GetUnit(u), region);
            if (group->IsSheltered() && !group->IsBesieged() && alliedControl >= RefundControl) {
              TAssetsRec build;
              host_links::GroupBuildCost(*group, build);
              faction->SetWSU(faction->GetWSU() + PercentRounded(RefundWarSupplyPercent, build.WarSupply));
              faction->SetConscripts(faction->GetConscripts() + PercentRounded(RefundConscriptPercent, build.Conscripts));
              faction->SetMoney(faction->GetMoney() + PercentRounded(RefundMoneyPercent, build.Money));
            }
            faction->KillGroup(group, false);
            continue;
          }
        }
        if (group->HasOrder(OrderSurrender) && !group->CanUseSpecOrder(OrderSurrender))
          DropStackOrder(*group, OrderSurrender);
        if (group->HasOrder(OrderSurrender)) {
          stage = 20;
          TAssetsRec cost;
          host_links::GroupDisbandPoliticalCost(*group, cost);
          std::vector<TGroup*> besiegers, besieged;
          if (sim.RegionCmns) sim.RegionCmns->GetSiegeParties(region, besiegers, besieged);
          std::vector<TFaction*> winners;
          for (TGroup* besieger : besiegers) {
            TFaction* winner = besieger->GetFaction();
            if (winner && std::find(winners.begin(), winners.end(), winner) == winners.end()) winners.push_back(winner);
          }
          for (int32_t u = 0; u < group->Count(); ++u) {
            const std::string name = group->GetUnit(u)->GetName();
            if (faction->Events) faction->Events->MakeSurrenderEvent(name, region);
            for (TFaction* winner : winners)
              if (winner->Events) winner->Events->MakeAcceptSurrenderEvent(name, region);
          }
          for (TFaction* winner : winners) {
            winner->SetVP(winner->GetVP() + cost.VictoryPoints);
            winner->SetMorale(winner->GetMorale() + cost.Morale);
            host_links::FactionHistoryAdd(*winner, HistoryDisbandVP, sim.CurrentTurn, cost.VictoryPoints);
            host_links::FactionHistoryAdd(*winner, HistoryDisbandMorale, sim.CurrentTurn, cost.Morale);
            if (winner->Events) winner->Events->MakeSpecOrderGainEvent(region, cost.VictoryPoints, cost.Morale);
          }
          faction->KillGroup(group, false);
          continue;
        }
        if (group->HasOrder(OrderLanding) && !group->CanUseSpecOrder(OrderLanding)) DropStackOrder(*group, OrderLanding);
        if (group->HasOrder(OrderLanding)) {
          stage = 30;
          TIntList coasts;
          if (RegionDefs) RegionDefs->GetAdjLandRegionsList(region, coasts, true);
          if (group->LandingTarget >= 0 && coasts.IndexOf(group->LandingTarget) >= 0) LandOnTarget(*group);
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckSpecOrders"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    std::string trace;
    if (traced) AssignNumberedText(trace, traceUID, traceNamed || !traceGroup ? traceName : traceGroup->ShownName());
    WriteLog({"THost.CheckSpecOrdersByStep", "Exception caught:", "ExportStep:", stage, e.what(), trace}, LogError,
             ChannelHost);
    return false;
  }
}

}  // namespace tolk
