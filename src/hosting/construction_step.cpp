// The day's building of structures (completion, upgrades, maintenance, destroy requests, on-built effects) and the count-down of the special orders that take days (entrenching, forts, depots, destruction, rail repair).
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "core/strings.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/host_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/map_constants.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t OrderEntrench = 2, OrderBuildFort = 3, OrderBuildDepot = 4, OrderSortie = 5, OrderAmbush = 8,
                  OrderDestroyFort = 9, OrderDestroyDepot = 10, OrderRepairRail = 22;
constexpr int32_t DestroyFortDays = 15;
constexpr int32_t DestroyDepotDays = 5;
constexpr int32_t RepairRailFastDays = 5, RepairRailSlowDays = 10;
constexpr int32_t RailRepairWarSupply = 3;
constexpr int32_t DestroyedFortVP = 3;
constexpr int32_t DestroyedFortHistoryUID = 1051;
constexpr int32_t EngineerFamily = 75;
constexpr int32_t MessageCategoryOrders = 4, MessageCategoryStructures = 6, MessageCategoryMaintenance = 7;
constexpr int32_t StructureKindForMaintenance = 4;

// The localized title of a maintenance refusal code.
const char* MaintenanceKey(int32_t code) {
  switch (code) {
    case 0: return "strStrucCanBuildMaintain";
    case 1: return "strStrucForcePoolMaintain";
    case 2: return "strStrucOnWaterMaintain";
    case 3: return "strStrucBlockedMaintain";
    case 4: return "strStrucExclusiveMaintain";
    case 5: return "strStrucMilControlMaintain";
    case 6: return "strStrucLoyaltyMaintain";
    case 7: return "strStrucEnemyMaintain";
    case 17: return "strStrucSpecificMaintain";
    case 18: return "strStrucLocalPopMaintain";
    case 19: return "strStrucResourceMaintain";
    case 20: return "strStrucAdjWaterMaintain";
    case 21: return "strStrucDuplicateMaintain";
    case 22: return "strStrucTreatyMaintain";
    case 23: return "strStrucDevHLevelMaintain";
    case 24: return "strStrucDevLLevelMaintain";
    case 25: return "strStrucColLevelMaintain";
    case 26: return "strStrucIndustryMaintain";
    case 27: return "strStrucTransportMaintain";
    case 28: return "stStrucLackAttribStcMaintain";
    case 29: return "strStrucExclAttribStcMaintain";
    case 30: return "strStrucNotColonialRgnMaintain";
    case 31: return "strStrucNotDisorgaRgnMaintain";
    case 32: return "strStrucMinAvgCPMaintain";
    case 33: return "strStrucWrongColStatusMaintain";
    case 34: return "strStrucColCapitalMaintain";
    case 35: return "strStrucNoECCMaintain";
    default: return "strStrucUnknownMaintain";
  }
}

void AddText(TFaction& faction, const char* key, int32_t regionUID, int32_t category, const std::string& p1,
             const std::string& p2 = std::string()) {
  if (faction.Events) faction.Events->AddTextEvent(key, regionUID, category, p1, p2, "", "");
}

// What the error log names when a structure's handling fails: the region, the structure and the stage reached. The
// text is put together only then, not for every structure of every day. Where the structure may be renamed or freed
// before the next stage is named (an upgrade, a completion, the day's removals, the on-built effects), the text is
// kept as it reads at that moment.
class StructureTrace {
 public:
  void Name(const TRegion& region, const TStructure& structure, const char* stage) {
    region_ = &region;
    structure_ = &structure;
    stage_ = stage;
    kept_ = false;
  }
  void Stage(const char* stage) { stage_ = stage; }
  void Keep() {
    if (kept_) return;
    text_ = Text();
    kept_ = true;
  }
  std::string Text() const {
    if (kept_) return text_;
    if (!region_) return std::string();
    return region_->GetName() + " " + structure_->Name + stage_;
  }

 private:
  const TRegion* region_ = nullptr;
  const TStructure* structure_ = nullptr;
  const char* stage_ = "";
  std::string text_;
  bool kept_ = false;
};

void Schedule(std::vector<TStructure*>& removals, TStructure* structure) {
  if (std::find(removals.begin(), removals.end(), structure) == removals.end()) removals.push_back(structure);
}

// Takes the definition's UID and, when the structure bore its old
// definition's name, the new definition's name too.
void Redefine(TStructure& structure, const TStrucDef& newDef) {
  const TStrucDef* oldDef = structure.GetDef();
  if (oldDef && structure.Name == oldDef->Name) structure.Name = newDef.Name;
  structure.DefUID = newDef.UID;
}

// The completion attributes of a structure just finished.
void ApplyCompletionAttributes(TRegion& record, TStructure& built, const TStrucDef& def,
                               std::vector<TStructure*>& removals, TRegionCmns* commons) {
  if (def.HasAttribute("*LevelUp*")) {
    const std::string tag = def.GetAttributeText("*LevelUp*", 1);
    for (int32_t i = 0; i < record.Structures.Count(); ++i) {
      TStructure* other = record.Structures.Get(i);
      const TStrucDef* otherDef = other->GetDef();
      if (other->IsCompleted() && otherDef && otherDef->HasAttribute(tag)) other->SetLevel(other->Level + 1);
    }
    Schedule(removals, &built);
  }
  if (def.HasAttribute("*ConvertOther*")) {
    const std::string from = def.GetAttributeText("*ConvertOther*", 1);
    const std::string to = def.GetAttributeText("*ConvertOther*", 2);
    const TStrucDef* target = StrucDefs ? StrucDefs->GetByAttribute(to) : nullptr;
    if (target) {
      for (int32_t i = 0; i < record.Structures.Count(); ++i) {
        TStructure* other = record.Structures.Get(i);
        const TStrucDef* otherDef = other->GetDef();
        if (other->IsCompleted() && otherDef && otherDef->HasAttribute(from)) Redefine(*other, *target);
      }
    }
    Schedule(removals, &built);
  }
  const bool rail1 = def.HasAttribute("*Railroad1*");
  if (rail1 || def.HasAttribute("*Railroad2*")) {
    if (TRegionCmn* common = commons ? commons->Get(record.UID) : nullptr) common->TransportLvl = rail1 ? 3 : 4;
    Schedule(removals, &built);
  }
  if (def.HasAttribute("*AddDynGraphic*")) {
    if (TRegionCmn* common = commons ? commons->Get(record.UID) : nullptr)
      common->AddDynGraphic(def.GetAttributeText("*AddDynGraphic*", 1), def.GetAttributeText("*AddDynGraphic*", 2),
                            def.GetAttributeInt("*AddDynGraphic*", 3), def.GetAttributeInt("*AddDynGraphic*", 4),
                            def.GetAttributeInt("*AddDynGraphic*", 5), def.GetAttributeText("*AddDynGraphic*", 6),
                            0);
  }
}

// Stacks marked inside a structure leave it when the region has none left.
void CheckShelterLoss(TRegionCmns* commons, int32_t regionUID) {
  TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
  if (!common || common->Structures.Count() > 0) return;
  for (int32_t i = 0; i < common->Groups->Count(); ++i) {
    TGroup* group = common->Groups->Get(i);
    if (group->InStructure == 1) group->SetInStructure(0);
  }
}

// A land stack of the record outside any structure and in offensive posture.
bool HasFieldStack(const TRegion& record) {
  return std::any_of(record.Groups.begin(), record.Groups.end(), [](const TGroup* group) {
    return group->GetKind() == 0 && group->InStructure == 0 && group->Posture == 0;
  });
}

// Takes the order out of the list; the days left are the caller's to decide.
void DropOrder(TGroup& group, int32_t code) {
  const int32_t index = group.Orders.IndexOf(code);
  if (index >= 0) group.Orders.Delete(index);
}

bool HasEngineer(const TGroup& group) {
  return group.HasAttribute("*ConstEngineer*") || group.HasFamily(EngineerFamily);
}

// What the countdown of special orders asks of a faction for each of its
// stacks, day after day: the record of the region a stack stands in, and the
// faction's entrenchment limit. A stack listed by the faction belongs to it
// (its faction is found by its UID), so the record is the faction's own and
// the limit is the faction's, and neither needs the stack to look its faction
// up again. The limit is asked once and kept while the step does nothing to
// the faction but count its stacks' order days down; a stack that sorties,
// builds, razes, repairs or is killed makes it be asked again. With full
// debug the asking may write a line, so nothing is kept then and every stack
// asks as it would on its own.
class TFactionStackQueries {
 public:
  explicit TFactionStackQueries(TFaction& faction)
      : faction_(faction), listed_(GameFactions().GetFactionByUID(faction.UID, false) == &faction) {}

  // TGroup::pStartRegion, from the faction's records for its own stacks.
  TRegion* StartRecord(const TGroup& group) const {
    if (Owns(group) && group.StartGameSpace == MainMapUID) return faction_.Regions->Fetch(group.StartSubSpace, true);
    return group.pStartRegion();
  }
  // TGroup::CanEntrenchDeeper: a stack already as deep as its faction allows
  // cannot dig deeper, with or without artillery.
  bool CanEntrenchDeeper(const TGroup& group) {
    if (KeepsLimit(group) && group.Entrenchment >= Limit()) return false;
    return group.CanEntrenchDeeper();
  }
  // The depth one more day of entrenching reaches: the next level, up to
  // TGroup::GetMaxEntrenchment, whose artillery is searched only when the
  // next level passes what troops without artillery may reach.
  int32_t NextEntrenchment(const TGroup& group) {
    const int32_t next = group.Entrenchment + 1;
    if (KeepsLimit(group) && next <= std::min(Limit(), cbtMaxEntrenchNotArt)) return next;
    return std::min(next, group.GetMaxEntrenchment());
  }
  // The stack did more than count down its order: the limit is asked again.
  void Forget() { limitKnown_ = false; }

 private:
  bool Owns(const TGroup& group) const { return listed_ && group.FactionUID == faction_.UID; }
  bool KeepsLimit(const TGroup& group) const { return !FullDebug && Owns(group); }
  int32_t Limit() {
    if (!limitKnown_) {
      limit_ = faction_.GetMaxEntrench();
      limitKnown_ = true;
    }
    return limit_;
  }

  TFaction& faction_;
  const bool listed_;
  bool limitKnown_ = false;
  int32_t limit_ = 0;
};

// The count-down of special orders reads each of a faction's stacks once a day, and most hold no order: the walk was
// mostly the wait for each stack's lines (its place and faction, its days of order, its orders and path, its mark of
// an order done today) to be brought in, one stack after the other. Those of the stack some places further down the
// list are asked for ahead (the stack's first line too, which holds its list of units), and, nearer, the record of
// the region it stands in and its list of orders, whose places are read from the lines asked for before; only the
// faction's list of stacks and records and those lines are read on the way, and asking changes nothing. g is the
// index of the stack the walk is at; the walk goes down the list.
constexpr int32_t CountdownStacksAhead = 8;
constexpr int32_t CountdownRecordsAhead = 4;
// Inlined by force: the compiler takes a call that only asks for lines for one that does nothing, and drops it.
[[gnu::always_inline]] inline void PrefetchCountdownStack(const TFaction& faction, int32_t g) {
  if (const TGroup* ahead = faction.GetGroup(g - CountdownStacksAhead)) {
    __builtin_prefetch(ahead);
    __builtin_prefetch(&ahead->FactionUID);
    __builtin_prefetch(&ahead->SpecOrderDays);
    __builtin_prefetch(&ahead->Orders);
    __builtin_prefetch(&ahead->Path);
    __builtin_prefetch(&ahead->KindCache);
    __builtin_prefetch(&ahead->SpecOrderDoneToday);
  }
  if (const TGroup* ahead = faction.GetGroup(g - CountdownRecordsAhead)) {
    if (ahead->Orders.Count() > 0) __builtin_prefetch(&*ahead->Orders.begin());
    if (faction.Regions)
      if (const TRegion* record = faction.Regions->Get(ahead->StartSubSpace)) __builtin_prefetch(&record->UID);
  }
}

// The structure a build order raises, asked when a stack may start an order.
// The definitions stay as loaded for the whole turn, so one found is kept;
// an order without one is asked again, and reported again, every time, as
// it would be without the keeping.
class TSpecOpStrucs {
 public:
  const TStrucDef* Get(int32_t order) {
    const TStrucDef*& kept = order == OrderBuildFort ? fort_ : depot_;
    if (!kept && StrucDefs) kept = StrucDefs->GetSpecOpStruc(order);
    return kept;
  }

 private:
  const TStrucDef* fort_ = nullptr;
  const TStrucDef* depot_ = nullptr;
};

}  // namespace

bool THost::BuildStructures() {
  StructureTrace trace;
  try {
    HostLog({"Starting BuildStructures"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns* commons = sim.RegionCmns.get();
    TRandomPntBag<TRegion> builtBag;
    TFaction* faction = nullptr;
    // The day's work on one record that holds structures, from the last structure to the first.
    const auto buildRecord = [&](TRegion* record) {
      std::vector<TStructure*> removals;
      for (int32_t s = record->Structures.Count() - 1; s >= 0; --s) {
        TStructure* structure = record->Structures.Get(s);
        const TStrucDef* def = structure->GetDef();
        if (!def) continue;
        trace.Name(*record, *structure, "");
        if (structure->IsNotStarted() || structure->IsUnderConstruction()) {
          trace.Stage(" completion step");
          --structure->RemainingCost;
          if (structure->Active == 1) structure->Active = 0;
          if (structure->RemainingCost <= 0) {
            trace.Keep();
            structure->RemainingCost = 0;
            structure->SetActive(true);
            HostLog({"Faction, Region", faction->GetFactionName(), record->GetName(), "Structure complete", def->Name},
                    false, LogReporting);
            if (faction->Events) faction->Events->MakeStrucFinishedEvent(record->UID, def->Name, CurrentDay);
            builtBag.Add(record);
            structure->JustCompleted = true;
            ApplyCompletionAttributes(*record, *structure, *def, removals, commons);
          }
        } else if (structure->IsCompleted() && structure->UpgradeOrder != 0) {
          trace.Stage(" upgrading step");
          if (!faction->IsStrucDefAvailable(structure->DefUID)) {
            structure->UpgradeOrder = 0;
          } else {
            const int32_t target = structure->UpgradeOrder == 1   ? def->UpgradeTo1
                                   : structure->UpgradeOrder == 2 ? def->UpgradeTo2
                                                                  : -1;
            const TStrucDef* upgrade = target >= 0 && StrucDefs ? StrucDefs->Get(target) : nullptr;
            TDoubleList cost;
            if (!upgrade) {
              // The request stays; the structure is left as it is for the day.
              HostLog({"BuildStructures", "Erroneous value when upgrading", structure->UID, structure->Name}, false,
                      LogError);
              continue;
            }
            if (structure->UpgradeOrder == 1)
              faction->GetUpgradeCost1(structure->DefUID, cost);
            else
              faction->GetUpgradeCost2(structure->DefUID, cost);
            if (faction->CanPayResources(cost)) {
              trace.Keep();
              Redefine(*structure, *upgrade);
              faction->PayResources(cost);
              AddText(*faction, "strStructureUpgradedMsg", record->UID, MessageCategoryStructures, structure->Name,
                      record->GetName());
            }
            structure->UpgradeOrder = 0;
          }
        }
        const TStrucDef* current = structure->GetDef();
        if (rulEconomyMode > 1 && current) {
          trace.Name(*record, *structure, " Maintain step, part 1");
          const int32_t code = faction->CheckBuildStructure(record->UID, structure, true, false, current);
          if (code != 0) {
            trace.Stage(" Maintain step, part 2");
            const int32_t category =
                current->Kind == StructureKindForMaintenance ? MessageCategoryMaintenance : MessageCategoryStructures;
            AddText(*faction, MaintenanceKey(code), record->UID, category, structure->Name, record->GetName());
            Schedule(removals, structure);
          }
        }
        if (structure->DestroyOrder == 1) {
          Schedule(removals, structure);
          AddText(*faction, "strStructureRequestDestroyDone", record->UID, MessageCategoryStructures,
                  structure->Name, record->GetName());
        }
      }
      if (!removals.empty()) trace.Keep();
      for (TStructure* structure : removals) {
        // The bag keeps no structures, only records: a removed structure
        // that was built today simply has no on-built effects left.
        structure->ApplyLossEffects(nullptr);
        record->RemoveStruc(structure);
      }
    };
    // The records holding structures of the faction's list, taken before its walk: handling a record may change
    // what the list holds.
    std::vector<TStructureRecords::TPlace> places;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      faction = sim.Factions->GetFaction(f);
      if (!faction || !faction->Regions) continue;
      if (CurrentDay == 1) faction->RecountStructures();
      // The records holding structures are those a walk of every record reaches, one after the other, for as long
      // as no record's list took or let go of a structure and the next one stands at its place: the records
      // between them hold none. Once that fails (a build, a removal, the list shifted under a record being handled)
      // the walk of every record goes on from the place after the last record handled, as it would have anyway.
      const TListRegions* records = faction->Regions.get();
      const uint64_t changes = TStructures::RecordListChanges();
      places = TStructureRecords::Of(*records);
      const auto unchanged = [&] {
        return TStructures::RecordListChanges() == changes && faction->Regions.get() == records;
      };
      int32_t r = 0;
      bool stood = true;
      for (const TStructureRecords::TPlace& place : places) {
        if (!unchanged() || !TStructureRecords::Stands(*records, place)) {
          stood = false;
          break;
        }
        buildRecord(place.Record);
        r = place.Index + 1;
      }
      if (stood && unchanged()) continue;
      for (; r < faction->Regions->Count(); ++r) {
        // A record without structures gives the day nothing to do: the run of them up to the next record that holds
        // one is passed over in a walk that reads only their lists, which nothing in the walk changes.
        if (!TStructureRecords::SkipToHolding(*faction->Regions, r)) break;
        buildRecord(faction->Regions->Get(r));
      }
    }
    // The on-built effects of the day, once every faction's structures
    // advanced, region by region in random order.
    while (builtBag.Count() > 0) {
      TRegion* record = builtBag.Pick(true, false);
      for (int32_t s = record->Structures.Count() - 1; s >= 0; --s) {
        TStructure* structure = record->Structures.Get(s);
        if (!structure || !structure->JustCompleted) continue;
        trace.Name(*record, *structure, " On Built step");
        trace.Keep();
        structure->JustCompleted = false;
        structure->ApplyBuildEffects();
      }
    }
    PumpMessages();
    HostLog({"Ending BuildStructures"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.BuildStructures", "Exception caught:", e.what(), trace.Text()}, LogError);
    return false;
  }
}

bool THost::CheckTimeUsingSpecOrders() {
  // What the error log names when a stack's handling fails: the stack, as it was named when its handling began,
  // and the stage reached. The text is put together only then, not for every stack. The step renames no stack, so
  // the name is read from the stack then; only a stack that may be freed (when building leaves it empty) has its
  // name kept before, since it may be gone by then.
  int64_t traceUID = 0;
  const TGroup* traceGroup = nullptr;
  std::string traceName;
  bool traceNamed = false;
  const char* traceStage = nullptr;
  try {
    HostLog({"Starting CheckTimeUsingSpecOrders"}, false, LogReporting);
    TGameSim& sim = *Sim;
    TRegionCmns* commons = sim.RegionCmns.get();
    TSpecOpStrucs specOpStrucs;
    for (int32_t f = 0; f < sim.Factions->Count(); ++f) {
      TFaction* faction = sim.Factions->GetFaction(f);
      if (!faction) continue;
      TFactionStackQueries queries(*faction);
      for (int32_t g = faction->GroupCount() - 1; g >= 0; --g) {
        PrefetchCountdownStack(*faction, g);
        TGroup* group = faction->GetGroup(g);
        if (!group) continue;
        TRegion* record = queries.StartRecord(*group);

        traceUID = group->UID;
        traceGroup = group;
        traceNamed = false;
        // The step asks each stack for several orders, and most stacks hold none of them, or only the one they carry
        // out. Orders only leave the list until the step gives one, after which it leaves the stack, so an order not
        // in the list when the stack's turn comes is not there later: the codes held then are marked once, and only
        // an order marked is looked for in the list. A code outside the marks' range marks them all.
        uint64_t held = 0;
        for (const int32_t code : group->Orders)
          held |= code >= 0 && code < 64 ? uint64_t{1} << code : ~uint64_t{0};
        const auto holds = [held, &group](int32_t code) { return (held >> code & 1) != 0 && group->HasOrder(code); };
        traceStage = " - consistency check";
        group->SpecOrderDoneToday = 0;
        if (holds(OrderSortie) && record && HasFieldStack(*record)) {
          DropOrder(*group, OrderSortie);
          group->SetInStructure(0);
          group->SetPosture(0);
          queries.Forget();
        }
        if (holds(OrderBuildFort) && group->CanBuildStruc(OrderBuildFort, true) == 0) DropOrder(*group, OrderBuildFort);
        if (holds(OrderBuildDepot) && group->CanBuildStruc(OrderBuildDepot, true) == 0)
          DropOrder(*group, OrderBuildDepot);

        traceStage = " - suppress check";
        if (group->IsMoving()) {
          DropOrder(*group, OrderEntrench);
          DropOrder(*group, OrderAmbush);
          group->SetWaitMode(0);
        }

        traceStage = " - Entrench request removal";
        if (holds(OrderEntrench) && group->SpecOrderDays > DaysPerTurn / 2) {
          for (int32_t code : {OrderBuildFort, OrderBuildDepot, OrderRepairRail, OrderDestroyFort, OrderDestroyDepot}) {
            if (!holds(code)) continue;
            DropOrder(*group, OrderEntrench);
            group->SpecOrderDays = 0;
            break;
          }
        }

        if (group->SpecOrderDays <= 0) {
          traceStage = " - order initiated";
          const bool hasUnits = group->Count() > 0;
          const TStrucDef* fort = specOpStrucs.Get(OrderBuildFort);
          const TStrucDef* depot = specOpStrucs.Get(OrderBuildDepot);
          if (holds(OrderBuildFort) && group->CanBuildStruc(OrderBuildFort) != 0) {
            queries.Forget();
            traceName.assign(group->ShownName());
            traceNamed = true;
            group->MarkUnitsActed();
            group->BuildStructure(OrderBuildFort);
            DropOrder(*group, OrderBuildFort);
            group->SpecOrderDays = fort ? fort->BuildCost.Days : 0;
            AddText(*faction, "strStrucFortStarted", group->StartSubSpace, MessageCategoryOrders,
                    record ? record->GetName() : std::string());
            if (group->Count() == 0) faction->KillGroup(group, true);
          } else if (hasUnits && holds(OrderBuildDepot) && group->CanBuildStruc(OrderBuildDepot) != 0) {
            queries.Forget();
            traceName.assign(group->ShownName());
            traceNamed = true;
            group->MarkUnitsActed();
            AddText(*faction, "strStrucDepotStarted", group->StartSubSpace, MessageCategoryOrders,
                    record ? record->GetName() : std::string());
            group->BuildStructure(OrderBuildDepot);
            DropOrder(*group, OrderBuildDepot);
            group->SpecOrderDays = depot ? depot->BuildCost.Days : 0;
            if (group->Count() == 0) faction->KillGroup(group, true);
          } else if (hasUnits && holds(OrderDestroyFort)) {
            group->MarkUnitsActed();
            group->SpecOrderDays = DestroyFortDays;
          } else if (hasUnits && holds(OrderDestroyDepot)) {
            group->MarkUnitsActed();
            group->SpecOrderDays = DestroyDepotDays;
          } else if (hasUnits && holds(OrderRepairRail) && group->CanUseSpecOrder(OrderRepairRail)) {
            group->MarkUnitsActed();
            group->SpecOrderDays = HasEngineer(*group) ? RepairRailFastDays : RepairRailSlowDays;
          } else if (group->GetKind() == 0 && hasUnits && queries.CanEntrenchDeeper(*group) &&
                     RegionDefs && RegionDefs->IsLandRegion(group->StartSubSpace) && !group->IsMoving() &&
                     !group->HasInterceptTarget() && !group->IsLeadersOnly()) {
            group->Orders.Add(OrderEntrench);
            group->SpecOrderDays = group->GetEntrenchDays();
          }
          continue;
        }

        traceStage = " - order finished";
        bool finished = false;
        if (group->SpecOrderDays == 1) {
          if (holds(OrderEntrench)) {
            group->SetEntrenchment(queries.NextEntrenchment(*group));
            DropOrder(*group, OrderEntrench);
            finished = true;
          } else if (holds(OrderRepairRail) && group->CanUseSpecOrder(OrderRepairRail)) {
            queries.Forget();
            TRegionCmn* common = commons ? commons->Get(group->StartSubSpace) : nullptr;
            if (common && (common->TransportLvl == 131 || common->TransportLvl == 132)) {
              common->TransportLvl = common->TransportLvl == 131 ? 3 : 4;
              AddText(*faction, "strStrucRailRepaired", group->StartSubSpace, MessageCategoryOrders,
                      record ? record->GetName() : std::string());
              faction->SetWSU(faction->GetWSU() - RailRepairWarSupply);
            }
            DropOrder(*group, OrderRepairRail);
            finished = true;
          } else if (holds(OrderDestroyFort)) {
            queries.Forget();
            DropOrder(*group, OrderDestroyFort);
            finished = true;
            TStructure* target = record ? record->Structures.GetFort() : nullptr;
            if (target && target->CanBeRazed()) {
              if (faction->Events)
                faction->Events->MakeGenericDestroyEvent(record->UID, group->GetName(), CurrentDay, target->Name);
              record->RemoveStruc(target);
              faction->SetVP(faction->GetVP() - DestroyedFortVP);
              host_links::FactionHistoryAdd(*faction, DestroyedFortHistoryUID, sim.CurrentTurn, -DestroyedFortVP);
              if (commons) commons->Update(record->UID, RegionUpdateStructures);
              CheckShelterLoss(commons, record->UID);
            }
          } else if (holds(OrderDestroyDepot)) {
            queries.Forget();
            DropOrder(*group, OrderDestroyDepot);
            finished = true;
            TStructure* target = record ? record->Structures.GetDepot() : nullptr;
            if (!target && record) target = record->Structures.GetCity();
            if (target && target->CanBeRazed()) {
              if (faction->Events)
                faction->Events->MakeGenericDestroyEvent(record->UID, group->GetName(), CurrentDay, target->Name);
              record->RemoveStruc(target);
              TRegionCmn* common = commons ? commons->Get(record->UID) : nullptr;
              if (rulSupply > 1 && common) {
                // What is left is what the stacks there use in a day.
                int64_t use[3] = {0, 0, 0};
                for (const TGroup* present : record->Groups)
                  for (int32_t kind = 0; kind < 3; ++kind) use[kind] += present->GetDailySupplyUse(kind);
                auto cap = [](int32_t& stock, int64_t limit) {
                  if (stock > limit) stock = static_cast<int32_t>(limit);
                };
                cap(common->SupplyStock, use[0]);
                cap(common->AmmoStock, use[1]);
                cap(common->PowerStock, use[2]);
              }
              if (commons) commons->Update(record->UID, RegionUpdateStructures);
              CheckShelterLoss(commons, record->UID);
            }
          }
        }
        if (!finished && !group->HasTimeUsingOrder()) group->SpecOrderDays = 1;
        --group->SpecOrderDays;
        if (group->SpecOrderDays == 0) group->SpecOrderDoneToday = 1;
      }
    }
    PumpMessages();
    HostLog({"Ending CheckTimeUsingSpecOrders"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    std::string trace;
    if (traceStage) {
      AssignNumberedText(trace, traceUID, traceNamed || !traceGroup ? traceName : traceGroup->ShownName());
      trace += traceStage;
    }
    WriteLog({"THost.CheckTimeUsingSpecOrders", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
