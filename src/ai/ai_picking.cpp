// The computer opponent's shared choices: the best region around a place by a mix of criteria, the best stack
// around a region, and a stack's travel time to a region, cached per stack and shared between the stacks of a
// faction's pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// One candidate of a pick: a region or a stack, its key (UID) and its value.
struct PickEntry {
  // Settles equal values in SortByValue; in a stack pick it is the UID of the stack, not of its
  // region.
  int32_t Key = 0;
  // Kept in 64 bits because ScaleToHundred multiplies by 100 before it divides: a value of 30
  // million would already overflow 32 bits there.
  int64_t Value = 0;
  // In a stack pick this is the record of the region where the stack was found, which supplies the
  // threat and the travel target.
  TRegion* Region = nullptr;
  TGroup* Stack = nullptr;
};

// Highest value first; equal values put the higher key first, so that a pick never depends on list order.
void SortByValue(std::vector<PickEntry>& entries) {
  // Two entries can share both value and key, as when two shore regions draw the same water; the
  // stable sort then keeps their list order.
  std::stable_sort(entries.begin(), entries.end(), [](const PickEntry& a, const PickEntry& b) {
    if (a.Value != b.Value) return a.Value > b.Value;
    return a.Key > b.Key;
  });
}

// Every value v becomes v x 100 div the largest (1 when the largest is 0).
void ScaleToHundred(std::vector<PickEntry>& entries) {
  // The division drops fractions: 200 and 3 become 100 and 1, while 1 beside 200 becomes 0. An
  // entry at 0 stays in the list, but no later factor can raise it again.
  int64_t largest = 0;
  for (const PickEntry& e : entries) largest = std::max(largest, e.Value);
  if (largest == 0) largest = 1;
  for (PickEntry& e : entries) e.Value = e.Value * 100 / largest;
}

// The number of candidates that go on to a path search, which bounds the searches of one travel
// step.
int32_t TravelKeep() { return AIExtendTime ? 8 : 6; }

// Cutting happens before travel is priced, so a candidate outside the best few is lost even if it
// stands nearest.
void KeepBest(std::vector<PickEntry>& entries) {
  SortByValue(entries);
  if (static_cast<int32_t>(entries.size()) > TravelKeep()) entries.resize(static_cast<size_t>(TravelKeep()));
}

// A value decayed by a travel cost; unreachable gives 0.
int64_t DecayedByCost(int32_t cost, int64_t value) {
  // This test comes first so that an unreachable place gets exactly 0, which the final check of a
  // pick refuses, and not a small remainder.
  if (cost >= ImpassableCost) return 0;
  double decayed = static_cast<double>(value);
  DecayByTravel(cost, 50, decayed);
  // The cast cuts the fraction, so a value decayed below 1 counts as 0, the same as unreachable.
  return static_cast<int64_t>(decayed);
}

// Roots flatten large differences: 400 and 100 give 20 and 10. The result is rounded, not cut, so
// 3 gives 2.
int64_t SqrtRounded(int32_t value) { return RoundToInt32(std::sqrt(static_cast<double>(value))); }

// Without a region table a region is neither land nor water, and the picks by these criteria stay
// empty.
bool IsPickLand(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }
bool IsPickWater(int32_t regionUID) { return RegionDefs && RegionDefs->IsWaterRegion(regionUID); }

// The faction itself or one of its military partners. The partners are read from the treaties once for all the
// candidates of a pick (nothing a pick does changes a treaty), unless reading them wrote a log line, which reading
// them again for the next candidate writes again.
class TSelfOrPartner {
 public:
  explicit TSelfOrPartner(TFaction& faction) : faction_(faction) {}
  bool operator()(TFaction* other) {
    // An unowned region and the faction's own are answered before the treaties are read, so a pick
    // that meets no other owner does not read them.
    if (!other) return false;
    if (other == &faction_) return true;
    if (!kept_) {
      const uint64_t lines = LogLinesAdded;
      faction_.GetMilitaryPartners(partners_);
      kept_ = LogLinesAdded == lines;
    }
    return std::find(partners_.begin(), partners_.end(), other) != partners_.end();
  }

 private:
  // Held by reference, so the object must not outlive the faction; PickRegion makes a new one for
  // each pick.
  TFaction& faction_;
  std::vector<TFaction*> partners_;
  bool kept_ = false;
};

// The regions linked to a region, in link order.
void LinkedRegions(int32_t regionUID, TIntList& out) {
  // The list is emptied even when there is no region table, so a caller that reuses it does not
  // see the links of the region before.
  out.Clear();
  if (!RegionDefs) return;
  RegionDefs->GetRegionsList(regionUID, out, 1, true, nullptr);
  // The region itself is taken out only when it stands first in the list.
  if (out.Count() > 0 && out.Get(0) == regionUID) out.Delete(0);
}

constexpr int32_t LeaderLevelForCombine = 3;
constexpr int32_t FamilyForCombine = 11;
constexpr int32_t UnitsForCombine = 8;
constexpr int32_t ClassForPick = 4;
// A percentage of the harbour value: 200 doubles it.
constexpr int32_t StagingBonusPercent = 200;

}  // namespace

// ---- PickRegion ----

TRegion* PickRegion(TAIEngine& engine, TFaction& faction, const TIntList& candidates, TGroup* stack, int32_t flags,
                    const TIntList* exclude) {
  // The chain below uses one selection only and tests land before supply, so with both flags the
  // supply test would never be reached. The two water and harbour pairs are refused for the same
  // reason.
  if ((flags & rpcAddAllLand) && (flags & rpcSupply)) {
    AILog({"Pick Region, can't combine rpcAddAllLand & rpcSupply"}, LogError);
    return nullptr;
  }
  if ((flags & rpcAddAllWater) && (flags & rpcOwnHarbor)) {
    AILog({"Pick Region, can't combine rpcAddAllWater & rpcOwnHarbor"}, LogError);
    return nullptr;
  }
  if ((flags & rpcAddAllWater) && (flags & rpcOppHarbor)) {
    AILog({"Pick Region, can't combine rpcAddAllWater & rpcOppHarbor"}, LogError);
    return nullptr;
  }
  constexpr int32_t selections = rpcAddAllLand | rpcAddAllWater | rpcOwnHarbor | rpcAnyOwnHarbor | rpcOppHarbor |
                                 rpcSupply | rpcAlliedStruc | rpcEnemyStruc;
  // The weighting flags only change entries that a selection has let in; with no selection every
  // value would stay 0 and the list empty.
  if ((flags & selections) == 0) {
    AILog({"Pick Region, Need a selection criteria"}, LogError);
    return nullptr;
  }
  TGameSim* game = engine.GameSim;
  TRegionCmns& commons = *game->RegionCmns;

  // Candidates by the first selection criterion set.
  std::vector<PickEntry> entries;
  TSelfOrPartner selfOrPartner(faction);
  for (int32_t uid : candidates) {
    if (exclude && exclude->Contains(uid, false)) continue;
    TRegion* record = faction.Regions->Fetch(uid, true);
    if (!record) continue;
    int64_t value = 0;
    if (flags & rpcAddAllLand) {
      if (IsPickLand(uid)) value = 100;
    } else if (flags & rpcAlliedStruc) {
      if (commons.HasAlliedStruc(faction.UID, uid, false)) value = 100;
    } else if (flags & rpcEnemyStruc) {
      if (commons.HasEnemyStruc(faction.UID, uid, false)) value = 100;
    } else if (flags & rpcAddAllWater) {
      if (IsPickWater(uid)) value = 100;
    } else if (flags & (rpcOwnHarbor | rpcAnyOwnHarbor)) {
      // With both own-harbour flags set the harbour's own value is used; the flat 100 is for
      // rpcAnyOwnHarbor alone.
      if (record->AIOwnHarbor > 0) {
        value = (flags & rpcOwnHarbor) ? record->AIOwnHarbor : 100;
        // A fleet gathering region whose staging is on draws the harbour picks of its theatre.
        const TArea* theatre = faction.GetTheaterOfRegion(uid);
        // The bonus comes before the scaling. Under the flat value, a staging region at 200 beside
        // others at 100 ends as 100 against 50.
        if (theatre && theatre->NavalGatheringRegion == uid && theatre->StagingEnabled)
          value = RoundToInt32(static_cast<double>(value) * StagingBonusPercent / 100);
      }
    } else if (flags & rpcOppHarbor) {
      if (record->AIOppHarbor > 0) value = record->AIOppHarbor;
    } else if (flags & rpcSupply) {
      if (selfOrPartner(commons.GetOwner(uid))) {
        const int32_t supply = record->GetSupplyAvailable();
        if (supply > 0) value = SqrtRounded(supply);
      }
    }
    // Only positive values enter, so a region that fails its test is dropped here and not carried
    // along at 0.
    if (value > 0) entries.push_back({uid, value, record, nullptr});
  }
  ScaleToHundred(entries);

  // Weightings, each followed by the same rescaling.
  auto weigh = [&](int32_t flag, int32_t TRegion::*field) {
    // A field of 0 or less leaves the value as it is, like a root of 1. Two entries at 100 with
    // fields of 400 and 0 become 2000 and 100, and after scaling 100 and 5.
    if (!(flags & flag)) return;
    for (PickEntry& e : entries) {
      const int32_t v = e.Region->*field;
      if (v > 0) e.Value *= SqrtRounded(v);
    }
    ScaleToHundred(entries);
  };
  weigh(rpcThreat, &TRegion::AIThreat);
  if (flags & rpcLowThreat) {
    for (PickEntry& e : entries) {
      // The factor of 1000 keeps digits through the rounding: from 100, a threat of 9 gives 33333
      // and a threat of 0 gives 100000, which scale to 33 and 100. Threats below 1 are not
      // divided, which also avoids a division by zero.
      double v = static_cast<double>(e.Value) * 1000;
      if (e.Region->AIThreat >= 1) v /= std::sqrt(static_cast<double>(e.Region->AIThreat));
      e.Value = RoundToInt32(v);
    }
    ScaleToHundred(entries);
  }
  weigh(rpcNeed, &TRegion::AINeed);
  weigh(rpcSelfVal, &TRegion::AISelfVal);
  weigh(rpcOwnerVal, &TRegion::AIOwnVal);
  weigh(rpcOwnPower, &TRegion::AIOwnPower);

  // From here the pick is among water regions. The weightings above were read from the region
  // beside the water, and its value passes to the water unchanged.
  if (flags & rpcAdjWater) {
    std::vector<PickEntry> shore;
    TIntList linked;
    for (const PickEntry& e : entries) {
      TRandomBag bag;
      LinkedRegions(e.Key, linked);
      for (int32_t uid : linked)
        if (IsPickWater(uid)) bag.Add(uid);
      // Draws go on until the stack can enter the region drawn; without a stack the first draw
      // stands. A candidate with no usable water leaves no entry.
      while (bag.Count() > 0) {
        const int32_t water = bag.Pick(true);
        if (stack && !stack->CanEnterRegion(water, false)) continue;
        shore.push_back({water, e.Value, faction.Regions->Fetch(water, true), nullptr});
        break;
      }
    }
    entries = std::move(shore);
  }

  // Without a stack there is nobody to travel, and the flag has no effect. The costs are asked
  // without keeping the path, so pricing the candidates does not give the stack a new route.
  if ((flags & rpcTravel) && stack) {
    KeepBest(entries);
    for (PickEntry& e : entries)
      e.Value = DecayedByCost(engine.GetPathCost(*stack, *e.Region, true, false, false), e.Value);
  }

  // Travel decay can change the order, so the list is sorted again. If the best value is 0, all
  // are, and the pick gives null.
  SortByValue(entries);
  if (entries.empty() || entries.front().Value <= 0) return nullptr;
  return entries.front().Region;
}

TRegion* PickRegionAround(TAIEngine& engine, TFaction& faction, int32_t centreUID, int32_t radius, TGroup* stack,
                          int32_t flags, const TIntList* exclude) {
  TIntList area;
  // Without a region table the area stays empty and the pick finds nothing.
  if (RegionDefs) RegionDefs->GetRegionsList(centreUID, area, radius, true, nullptr);
  return PickRegion(engine, faction, area, stack, flags, exclude);
}

// ---- PickGroup ----

TGroup* TAIEngine::PickGroup(TFaction& faction, TGroup* reference, TRegion& target, int32_t radius, int32_t kind,
                             int32_t maxLock, const std::vector<int32_t>& agendaKinds, int32_t flags,
                             const TIntList* exclude) {
  // agAllGoals lifts the agenda test only when it is the sole kind listed; beside others it is
  // just one more member of the set.
  const bool anyKind = agendaKinds.empty() || (agendaKinds.size() == 1 && agendaKinds.front() == agAllGoals);
  TAgendaKindSet kinds;
  for (int32_t k : agendaKinds) kinds.Include(k);
  TIntList area;
  if (RegionDefs) RegionDefs->GetRegionsList(target.UID, area, radius, true, nullptr);

  std::vector<PickEntry> entries;
  for (int32_t uid : area) {
    if (kind == 0 && !IsPickLand(uid)) continue;
    TRegion* record = faction.Regions->Fetch(uid, false);
    if (!record) continue;
    // A copy of the list, so the loop stays valid even if the region's own list changes while its
    // stacks are questioned.
    const std::vector<TGroup*> stacks = record->Groups;
    for (TGroup* c : stacks) {
      if (!c || c == reference || c->GetKind() != kind || c->IsLocked(false, 0)) continue;
      // A lock equal to maxLock still passes. A stack without agendas passes here too, but the
      // next test drops it unless any kind will do.
      if (c->Agendas && c->Agendas->GetMaxLock() > maxLock) continue;
      if (!anyKind && !(c->Agendas && c->Agendas->HasKinds(kinds))) continue;
      if ((flags & pgcActivated) && ActivationLevel > 0 && !c->IsActivated()) continue;
      const bool independent = c->IsIndependent();
      // Set together, these two flags leave no stack at all.
      if ((flags & pgcNoIndependent) && independent) continue;
      if ((flags & pgcIndependentOnly) && !independent) continue;
      if (exclude && exclude->Contains(c->UID, false)) continue;
      // A stack whose leaders have command to spare is a receiver, not a unit to hand over.
      if ((flags & (pgcCommand | pgcCombine)) && c->GetLeadersCommandSurplus() > 0) continue;
      int64_t weight = 0;
      // The first weighting flag set decides the weight and the others are ignored. Unit counts
      // are taken times 100 so that the whole-number divisions below lose less: three combat units
      // weigh 300.
      if (flags & pgcCombatUnits) {
        weight = 100LL * c->CountCombatUnits(true);
        if (weight <= 0) continue;
      } else if (flags & pgcClassUnits) {
        TCodeSet classes;
        classes.set(ClassForPick);
        weight = 100LL * c->CountUnitsOfClasses(classes, false);
        if (weight <= 0) continue;
      } else if (flags & pgcSupplyUnits) {
        weight = 100LL * c->CountSupplyUnits();
        if (weight <= 0) continue;
      } else if (flags & pgcPower) {
        // Unlike the counts, a power of 0 is not dropped here; such an entry is refused by the
        // check at the end.
        weight = c->GetPower();
      } else if (flags & pgcSqrtPower) {
        weight = SqrtRounded(c->GetPower());
      } else if (flags & pgcHQPower) {
        if (!c->IsHQStack()) continue;
        weight = c->GetPowerWithChildren(c->GetHQRadius(true));
      } else if (flags & pgcAny) {
        // All stacks weigh the same, so unless a later step separates them the highest UID wins. A
        // weight of 1 falls to 0 in any division that makes it smaller.
        weight = 1;
      } else {
        WriteLog({"TAIEngine.PickGroup: Group", c->UID, c->Name, "no weighting criteria"},
                 FullDebug ? LogError : LogReporting);
        // Without a weighting flag every stack that passed the tests ends here, and the pick gives
        // null.
        continue;
      }
      entries.push_back({c->UID, weight, record, c});
    }
  }

  const int64_t referencePower = reference ? reference->GetPower() : 0;
  for (PickEntry& e : entries) {
    const int64_t threat = e.Region->AIThreat;
    if (flags & pgcPowerVsThreat) {
      // A shortfall against the threat shrinks the value in proportion: powers of 40 and 20
      // against 120 turn 300 into 150. Enough power leaves it alone, and pgcThreat is then not
      // looked at.
      const int64_t together = e.Stack->GetPower() + referencePower;
      if (together < threat) e.Value = e.Value * together / threat;
    } else if (flags & pgcThreat) {
      // The threat works as a percentage: 250 turns 300 into 750, and 0 takes the stack out of the
      // choice.
      e.Value = e.Value * threat / 100;
    }
  }
  // A penalty of 10 leaves the value as it is, and 20 doubles it, so stacks with the larger
  // penalty come first.
  if (flags & pgcCommand)
    for (PickEntry& e : entries)
      e.Value = RoundToInt32(static_cast<double>(e.Value) * e.Stack->GetStackCmdPenalty(false) / 10);
  if ((flags & pgcCombine) && reference) {
    std::string referenceTags;
    reference->GetUnitNationTags(referenceTags);
    const bool referenceHasHighLeader = reference->CountLeaderUnits(LeaderLevelForCombine, false) > 0;
    for (PickEntry& e : entries) {
      TGroup& c = *e.Stack;
      // The factors of this block multiply: a stack at 100 that earns both fourfold bonuses
      // reaches 1600. The quarter is cut to a whole number, so 3 becomes 0.
      if (!c.MatchesUnitTags(referenceTags)) e.Value /= 4;
      if (c.IsIndependent() && c.HasFamily(FamilyForCombine) && c.CountLeaderUnits(LeaderLevelForCombine, false) == 0 &&
          c.CountCombatUnits(true) + c.CountSupportUnits(true) >= UnitsForCombine && referenceHasHighLeader)
        e.Value *= 4;
      // The threefold bonus, for a leaderless stack joining one with a leader, is tried only when
      // the tag bonus was not given.
      if (c.HasUnitTags(*reference))
        e.Value *= 4;
      else if (reference->GetLeader() && !c.GetLeader())
        e.Value = RoundToInt32(static_cast<double>(e.Value) * 300 / 100);
    }
  }
  // This prices the way from the reference to the candidate, the next step the way from the
  // candidate to the target. With both flags the two decays apply one after the other.
  if ((flags & pgcTravelFromGroup) && reference) {
    KeepBest(entries);
    for (PickEntry& e : entries) e.Value = DecayedByCost(GetPathCost(*reference, *e.Region, true, false, false), e.Value);
  }
  if (flags & pgcTravelToTarget) {
    KeepBest(entries);
    for (PickEntry& e : entries) e.Value = DecayedByCost(GetPathCost(*e.Stack, target, true, false, false), e.Value);
  }
  SortByValue(entries);
  // Only the first entry is looked at: if that stack holds no units the answer is null, and the
  // next best is not tried.
  if (entries.empty() || entries.front().Value <= 0 || entries.front().Stack->Count() == 0) return nullptr;
  return entries.front().Stack;
}

// ---- Path costs ----

void TAIEngine::ClearPathRecords() {
  // The index holds positions in the record list, so the two must be emptied together.
  PathRecords.clear();
  PathRecordIndex.clear();
}

void TAIEngine::AddPathRecord(std::unique_ptr<TAIPathRecord> record) {
  // Records emptied without their index would leave positions pointing at the next faction's records.
  if (PathRecords.empty()) PathRecordIndex.clear();
  const auto key = std::make_pair(record->OriginUID, record->TargetUID);
  // The position is taken before the record is added, when the size still equals its future place.
  // Positions under a key therefore rise, which FindPathRecord relies on to stop early.
  PathRecordIndex[key].push_back(static_cast<int32_t>(PathRecords.size()));
  PathRecords.push_back(std::move(record));
}

const TAIPathRecord* TAIEngine::FindPathRecord(const TGroup& stack, int32_t regionUID, bool& reversed) const {
  reversed = false;
  TFaction* faction = stack.GetFaction();
  // GetPathCost stores the same -1 for a stack without a faction, so such stacks share records
  // among themselves.
  const int32_t factionUID = faction ? faction->UID : -1;
  const int32_t kind = stack.GetKind();
  const int32_t power = stack.GetPower();
  const int32_t order21 = stack.HasOrder(21) ? 1 : 0;
  const int32_t order20 = stack.HasOrder(20) ? 1 : 0;
  // The first fitting record of the turn, whichever way it runs.
  int32_t best = -1;
  // The first pass looks for records from the stack's place to the region, the second for the way
  // back.
  for (int pass = 0; pass < 2; ++pass) {
    const auto key = pass == 0 ? std::make_pair(stack.StartSubSpace, regionUID)
                               : std::make_pair(regionUID, stack.StartSubSpace);
    const auto found = PathRecordIndex.find(key);
    if (found == PathRecordIndex.end()) continue;
    for (int32_t index : found->second) {
      if (index < 0 || index >= static_cast<int32_t>(PathRecords.size())) continue;
      // Positions rise, so nothing further on can be earlier. With a forward match at 5, a return
      // record at 3 replaces it, while a return list starting at 7 ends the search.
      if (best >= 0 && index >= best) break;
      const TAIPathRecord& r = *PathRecords[static_cast<size_t>(index)];
      if (r.OriginUID != key.first || r.TargetUID != key.second) continue;
      // A record serves stacks no stronger than the one it was made for: one made at power 50
      // answers for 40 but not for 60.
      if (r.FactionUID != factionUID || r.StackKind != kind || r.StackPower < power || r.HasOrder21 != order21 ||
          r.HasOrder20 != order20)
        continue;
      best = index;
      reversed = pass == 1;
      break;
    }
  }
  return best >= 0 ? PathRecords[static_cast<size_t>(best)].get() : nullptr;
}

TKeptRoute::TKeptRoute(const TGroup& stack)
    : Path(stack.Path), EndGameSpace(stack.EndGameSpace), EndSubSpace(stack.EndSubSpace), EndX(stack.EndX),
      EndY(stack.EndY) {}

void TKeptRoute::Restore(TGroup& stack) const {
  stack.Path = Path;
  // The path is put back in every case; the end position only if the search moved it.
  if (stack.EndSubSpace == EndSubSpace) return;
  stack.PositionEditable = 1;
  stack.EndGameSpace = EndGameSpace;
  stack.SetEndSubSpace(EndSubSpace);
  // The coordinates are written after SetEndSubSpace, so the kept ones are what stands at the end.
  stack.EndX = EndX;
  stack.EndY = EndY;
  stack.PositionEditable = 0;
}

int32_t TAIEngine::GetPathCost(TGroup& stack, TRegion& region, bool useShared, bool keepPath, bool refresh) {
  try {
    const int32_t target = region.UID;
    int32_t cached = ImpassableCost;
    // With AIExtendTime on, the stack's own cache is written but not read.
    int32_t cacheIndex = AIExtendTime ? -1 : stack.AIPathCostCache.IndexOfKey(target);
    if (cacheIndex >= 0) cached = stack.AIPathCostCache.Values().Get(cacheIndex);
    if (target == stack.StartSubSpace) return 0;
    // This drops only the stack's own entry. A shared record can still answer, so a forced new
    // search also needs useShared off.
    if (refresh && cacheIndex >= 0) {
      stack.AIPathCostCache.Delete(cacheIndex);
      cacheIndex = -1;
    }
    TFaction* faction = stack.GetFaction();
    // At peace, colonized land outside the faction's national regions counts as unreachable. The
    // test stands before the cached answer and stores nothing, so an older cached cost does not
    // override it.
    if (!keepPath && faction && faction->IsAtPeace() && IsPickLand(target) &&
        !GameSim->RegionCmns->IsUncolonized(target) && !faction->GetNationalRegions().Contains(target, false))
      return ImpassableCost;
    // A caller keeping the path needs the path itself, which the cache does not hold: answered from the cache, a
    // stack priced earlier in the pass would get its destination without a way to it, and the turn drops a move
    // whose path does not start where the stack stands.
    if (cacheIndex >= 0 && !keepPath) return cached;

    if (useShared) {
      bool reversed = false;
      if (const TAIPathRecord* record = FindPathRecord(stack, target, reversed)) {
        if (keepPath) {
          TIntList path;
          path.SetFromStr(record->PathText);
          // A record of the way back is turned round: 4, 7, 9 becomes 9, 7, 4, so that the path
          // starts where this stack stands.
          if (reversed) {
            TIntList back;
            for (int32_t i = path.Count() - 1; i >= 0; --i) back.Add(path.Get(i));
            path = back;
          }
          stack.Path = path;
        }
        return record->Cost;
      }
    }

    // Stored before the search, so that if the search throws, the region stays marked unreachable
    // in the stack's cache.
    stack.AIPathCostCache.SetValue(target, ImpassableCost, false, false);
    PathRegion = target;
    // Must be copied before PathExists, which may replace the path and the end position.
    const TKeptRoute kept(stack);
    int32_t cost = ImpassableCost;
    // The cap keeps every cost at or below ImpassableCost; without a path the cost stays at that
    // limit, and this too is recorded for other stacks.
    if (stack.PathExists(target, true, false, false)) cost = std::min(stack.GetPathCost(true, 0), ImpassableCost);
    stack.AIPathCostCache.SetValue(target, cost, false, false);
    auto record = std::make_unique<TAIPathRecord>();
    record->OriginUID = stack.StartSubSpace;
    record->TargetUID = target;
    record->StackKind = stack.GetKind();
    record->StackPower = stack.GetPower();
    record->Cost = cost;
    record->StackUID = stack.UID;
    record->HasOrder21 = stack.HasOrder(21) ? 1 : 0;
    record->HasOrder20 = stack.HasOrder(20) ? 1 : 0;
    // The path text has to be taken before Restore puts the old route back.
    record->PathText = stack.Path.WriteToStr();
    record->FactionUID = faction ? faction->UID : -1;
    AddPathRecord(std::move(record));
    if (!keepPath) kept.Restore(stack);
    PathRegion = -1;
    return cost;
  } catch (const std::exception& e) {
    // Cleared on this way out too, so a failed search does not leave its target set.
    PathRegion = -1;
    WriteLog({"TAIEngine.GetPathCost", "Exception caught:", e.what()}, LogCritical);
    return ImpassableCost;
  }
}

int32_t TAIEngine::GroupTravelMismatch(TGroup& a, TGroup& b) {
  const bool aMoving = a.IsMoving(), bMoving = b.IsMoving();
  if (!aMoving && !bMoving) return 0;
  // The largest number stands for trips that cannot be compared, as when only one stack moves or a
  // cost is unusable.
  constexpr int32_t apart = std::numeric_limits<int32_t>::max();
  if (aMoving != bMoving) return apart;
  TFaction* fa = a.GetFaction();
  TFaction* fb = b.GetFaction();
  if (!fa || !fb) return apart;
  const int32_t ca = GetPathCost(a, *fa->Regions->Fetch(a.EndSubSpace, true), true, false, false);
  const int32_t cb = GetPathCost(b, *fb->Regions->Fetch(b.EndSubSpace, true), true, false, false);
  // Costs of 0 are turned away here because each cost is a divisor below.
  if (ca >= ImpassableCost || cb >= ImpassableCost || ca <= 0 || cb <= 0) return apart;
  // The larger ratio makes the order of the stacks irrelevant: costs of 40 and 50 give 125 and 80,
  // so the mismatch is 25.
  const int32_t ratio = std::max(RoundToInt32(static_cast<double>(cb) / ca * 100),
                                 RoundToInt32(static_cast<double>(ca) / cb * 100));
  return std::abs(ratio - 100);
}

}  // namespace tolk
