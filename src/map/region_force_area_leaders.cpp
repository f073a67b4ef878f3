// Force queries over an area that look inside the stacks: sub-units counted by family or class, the best leader of an ability, the prevailing leader, and the factions trading by ship in a region.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/log.h"
#include "definitions/abilities.h"
#include "forces/detection_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region_common.h"

namespace tolk {

namespace {

// Class set members that stand for every sub-unit, and for every sub-unit
// that is not a leader.
constexpr int32_t AnyClass = 255;
constexpr int32_t AnyNonLeaderClass = 254;
constexpr int32_t LeaderFamily = 0;
// A leader's own ability counts with the scope of its stack.
constexpr int32_t StackScope = 2;

// Calls visit for every stack of the regions, in list order; an unknown
// region is logged and ends the walk.
template <typename Visit>
void ForEachStack(const TRegionCmns& commons, const TIntList& regions, const char* method, Visit visit) {
  for (const int32_t regionUID : regions) {
    const TRegionCmn* common = commons.Fetch(regionUID);
    if (!common) {
      WriteLog({method, "Unknown region", regionUID}, LogCritical);
      return;
    }
    for (int32_t g = 0; g < common->Groups->Count(); ++g) visit(*common->Groups->Get(g));
  }
}

// The area of the UID; an unknown one is reported under the asking method.
const TArea* AreaOrLog(int32_t areaUID, const char* method) {
  const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
  if (!area) WriteLog({method, "Unknown area", areaUID}, LogCritical);
  return area;
}

int32_t ClampToInt(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t TRegionCmns::GetNumOfSubUnitsFamiliesInArea(int32_t factionUID, const TIntList& regions, bool weighted,
                                                    const std::bitset<256>& families) const {
  int64_t count = 0;
  ForEachStack(*this, regions, "TRegionCmns.GetNumOfSubUnitsFamiliesInArea", [&](const TGroup& group) {
    if (group.FactionUID != factionUID) return;
    group.BuildSubUnitList();
    for (const TSubUnit* subUnit : group.SubUnits) {
      const TModel* model = subUnit->GetModel();
      if (!model || model->Family < 0 || model->Family >= 256 || !families.test(model->Family)) continue;
      if (!weighted) ++count;
      else if (model->Family == LeaderFamily) count += subUnit->GetLeaderRank();
      else count += static_cast<int64_t>(std::nearbyint(subUnit->GetPower()));
    }
  });
  return ClampToInt(count);
}

int32_t TRegionCmns::GetNumOfSubUnitsSubTypesInArea(int32_t factionUID, const TIntList& regions, bool flaggedOnly,
                                                    bool skipLocked, const std::bitset<256>& classes) const {
  int64_t count = 0;
  ForEachStack(*this, regions, "TRegionCmns.GetNumOfSubUnitsSubTypesInArea", [&](const TGroup& group) {
    if (group.FactionUID != factionUID || (flaggedOnly && !group.CallsFleet)) return;
    group.BuildSubUnitList();
    for (const TSubUnit* subUnit : group.SubUnits) {
      const TUnit* unit = subUnit->GetUnit();
      if (skipLocked && unit && unit->IsLocked()) continue;
      const TModel* model = subUnit->GetModel();
      const int32_t modelClass = model ? model->ModelClass : -1;
      if (classes.test(AnyClass) || (classes.test(AnyNonLeaderClass) && !subUnit->IsLeader()) ||
          (modelClass >= 0 && modelClass < 256 && classes.test(modelClass)))
        ++count;
    }
  });
  return ClampToInt(count);
}

// Each kept area's stacks of each asking faction, in the order the full walk meets them (region in the area's order,
// place in the region's list; a stack listed twice comes twice). An area with a region that the full walk would
// report, or would fetch under another UID, is not kept: it is walked in full, its log line written as before; so is
// an ask for a faction not listed at the start.
struct TRegionCmns::TKeptAreaStacks {
  struct TAreaStacks {
    const TArea* Area = nullptr;
    std::vector<std::vector<const TGroup*>> ByFaction;  // in the order of FactionUIDs
  };
  std::vector<int32_t> FactionUIDs;
  std::vector<TAreaStacks> Kept;

  // The kept stacks of the faction in the area; nullptr when either is not kept.
  const std::vector<const TGroup*>* Find(const TArea& area, int32_t factionUID) const {
    const auto slot = std::find(FactionUIDs.begin(), FactionUIDs.end(), factionUID);
    if (slot == FactionUIDs.end()) return nullptr;
    for (const TAreaStacks& entry : Kept)
      if (entry.Area == &area) return &entry.ByFaction[static_cast<size_t>(slot - FactionUIDs.begin())];
    return nullptr;
  }
};

std::vector<const TArea*> TRegionCmns::TKeepAreaStacks::Theaters() {
  std::vector<const TArea*> theaters;
  if (tolk::Theaters && Areas)
    for (const TArea* theater : *tolk::Theaters)
      if (theater && theater->UID >= 0 && theater->UID < Areas->Count()) theaters.push_back(Areas->Get(theater->UID));
  return theaters;
}

TRegionCmns::TKeepAreaStacks::TKeepAreaStacks(TRegionCmns& commons, const std::vector<const TArea*>& areas,
                                              const std::vector<int32_t>& factionUIDs)
    : commons_(commons), previous_(commons.keptAreaStacks_), kept_(std::make_unique<TKeptAreaStacks>()) {
  // A faction's place among the asking ones, by its UID less the lowest; -1 for the others. When the UIDs lie
  // further apart than the table may reach, nothing is kept and every ask takes the full walk.
  constexpr int64_t MaxKeptFactionSpan = 1 << 16;
  if (factionUIDs.empty()) return;
  const auto [low, high] = std::minmax_element(factionUIDs.begin(), factionUIDs.end());
  const int64_t base = *low;
  if (int64_t{*high} - base >= MaxKeptFactionSpan) return;
  std::vector<int32_t> slotOf(static_cast<size_t>(int64_t{*high} - base + 1), -1);
  for (const int32_t uid : factionUIDs) {
    int32_t& slot = slotOf[static_cast<size_t>(int64_t{uid} - base)];
    if (slot >= 0) continue;
    slot = static_cast<int32_t>(kept_->FactionUIDs.size());
    kept_->FactionUIDs.push_back(uid);
  }
  for (const TArea* area : areas) {
    if (!area || std::any_of(kept_->Kept.begin(), kept_->Kept.end(), [&](const auto& e) { return e.Area == area; }))
      continue;
    TKeptAreaStacks::TAreaStacks entry;
    entry.Area = area;
    entry.ByFaction.resize(kept_->FactionUIDs.size());
    bool plain = true;
    for (const int32_t regionUID : *area) {
      // Within the table Get writes nothing, and Fetch gives the same record when its UID is the region's.
      const TRegionCmn* common = regionUID >= 0 && regionUID < commons.Count() ? commons.Get(regionUID) : nullptr;
      if (!common || common->UID != regionUID) {
        plain = false;
        break;
      }
      for (int32_t g = 0; g < common->Groups->Count(); ++g) {
        const TGroup* group = common->Groups->Get(g);
        const int64_t at = int64_t{group->FactionUID} - base;
        const int32_t slot = at >= 0 && at < static_cast<int64_t>(slotOf.size()) ? slotOf[static_cast<size_t>(at)] : -1;
        if (slot >= 0) entry.ByFaction[static_cast<size_t>(slot)].push_back(group);
      }
    }
    if (plain) kept_->Kept.push_back(std::move(entry));
  }
  commons.keptAreaStacks_ = kept_.get();
}

TRegionCmns::TKeepAreaStacks::~TKeepAreaStacks() { commons_.keptAreaStacks_ = previous_; }

TSubUnit* TRegionCmns::GetLeaderByAbiInArea(int32_t areaUID, int32_t factionUID, int32_t abilityKind) const {
  const TArea* area = AreaOrLog(areaUID, "TRegionCmns.GetLeaderByAbiInArea");
  if (!area) return nullptr;
  TSubUnit* best = nullptr;
  int32_t bestLevel = 0;
  const auto visit = [&](const TGroup& group) {
    group.FindLeader();
    TSubUnit* leader = group.GetLeader();
    if (!leader) return;
    const TAbiSubU* ability = detection_links::GroupBestLeaderAbility(group, abilityKind, nullptr);
    if (!ability) ability = leader->GetBestAbility(StackScope, abilityKind);
    // Only a higher level replaces the best so far: the first met wins a
    // tie, and a level of 0 never wins.
    if (ability && ability->Level > bestLevel) {
      best = leader;
      bestLevel = ability->Level;
    }
  };
  // The kept stacks are those of the faction that the full walk would pass its faction test, in its order.
  if (const std::vector<const TGroup*>* kept = keptAreaStacks_ ? keptAreaStacks_->Find(*area, factionUID) : nullptr) {
    for (const TGroup* group : *kept) visit(*group);
    return best;
  }
  ForEachStack(*this, *area, "TRegionCmns.GetLeaderByAbiInArea", [&](const TGroup& group) {
    if (group.FactionUID == factionUID) visit(group);
  });
  return best;
}

// Each stack's commander is found again first: a stack whose units changed
// since it last looked would otherwise offer a leader it no longer holds.
TSubUnit* TRegionCmns::GetLeaderByPrevalence(int32_t areaUID, int32_t factionUID, bool hq, int32_t kind) const {
  const TArea* area = AreaOrLog(areaUID, "TRegionCmns.GetLeaderByPrevalence");
  if (!area) return nullptr;
  TSubUnit* kept = nullptr;
  const auto visit = [&](const TGroup& group) {
    if (group.GetKind() != kind) return;
    group.FindLeader();
    TSubUnit* candidate = hq ? group.GetHQLeader() : group.GetLeader();
    if (!candidate) return;
    if (!kept || candidate->LeaderIsPrevalent(kept, kind, true)) kept = candidate;
  };
  // The kept stacks are those of the faction that the full walk would pass its faction test, in its order.
  if (const std::vector<const TGroup*>* stacks = keptAreaStacks_ ? keptAreaStacks_->Find(*area, factionUID) : nullptr) {
    for (const TGroup* group : *stacks) visit(*group);
    return kept;
  }
  ForEachStack(*this, *area, "TRegionCmns.GetLeaderByPrevalence", [&](const TGroup& group) {
    if (group.FactionUID == factionUID) visit(group);
  });
  return kept;
}

void TRegionCmns::GetCommerceFactionsList(int32_t regionUID, std::vector<TFaction*>& out, bool clear) const {
  if (clear) out.clear();
  const TRegionCmn* common = Fetch(regionUID);
  if (!common) return;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->GetAttributeValue("*CommerceShip*") <= 0) continue;
    TFaction* faction = map_links::FactionByUID(group->FactionUID, false);
    if (faction && std::find(out.begin(), out.end(), faction) == out.end()) out.push_back(faction);
  }
}

}  // namespace tolk
