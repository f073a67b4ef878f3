// Stacks of every faction in one region: unit counts of friends, own and enemies by filter bits, opposing forces, stack counts, random enemy picks, police, patrol, power and defence values.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random_bag.h"
#include "definitions/abilities.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/faction_links.h"
#include "map/kept_faction_answers.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"
#include "forces/detection_links.h"
#include "forces/movement_links.h"

namespace tolk {

namespace {

// The stack and unit filter bits of the unit counts.
constexpr int32_t SkipPassive = 1;
constexpr int32_t SkipNotPostureZero = 2;
constexpr int32_t SkipInside = 4;
constexpr int32_t SkipOutside = 8;
constexpr int32_t SkipLeaderOnly = 16;
constexpr int32_t SkipSupport = 32;
constexpr int32_t SkipSupply = 64;
constexpr int32_t ControlTakersOnly = 128;
constexpr int32_t CombatOnly = 256;
constexpr int32_t TargetModeOnly = 512;
// The posture of a passive stack.
constexpr int32_t PassivePosture = 2;
// The sub-unit families of supply elements.
constexpr int32_t SupplyFamilyA = 72;
constexpr int32_t SupplyFamilyB = 95;
// The ability kind of police leaders.
constexpr int32_t PoliceAbilityKind = 18;
// The target mode of a stack that engages.
constexpr int32_t EngagingTargetMode = 2;

// The record of a region, logged as unknown when missing.
const TRegionCmn* FetchLogged(const TRegionCmns& commons, int32_t regionUID, const char* method) {
  const TRegionCmn* common = commons.Fetch(regionUID);
  if (!common) WriteLog({method, "Region common infos not found for region UID:", regionUID}, LogCritical);
  return common;
}

TFaction* StackFaction(const TGroup& group) { return map_links::FactionByUID(group.FactionUID, false); }

bool RegionForceQueriesIsEnemyStack(const TGroup& group, int32_t factionUID) {
  const TFaction* owner = StackFaction(group);
  return owner && map_links::FactionIsEnemyOfUID(*owner, factionUID);
}

bool IsAlliedStack(const TGroup& group, int32_t factionUID) {
  const TFaction* owner = StackFaction(group);
  return owner && map_links::FactionIsAlliedWithUID(*owner, factionUID);
}

bool IsNeutralStack(const TGroup& group, int32_t factionUID) {
  const TFaction* owner = StackFaction(group);
  return owner && group.FactionUID != factionUID &&
         !map_links::FactionIsAlliedWithUID(*owner, factionUID) && !map_links::FactionIsEnemyOfUID(*owner, factionUID);
}

// A stack all of whose units are leader-only.
bool OnlyLeaders(const TGroup& group) { return group.CountLeaderOnlyUnits() == group.Count(); }

// A relation code read from the stack's faction towards the faction: 0 the
// faction itself, 1 allied, 2 neutral, 3 enemy, 4 every faction.
bool PassesRelation(const TGroup& group, int32_t relation, int32_t factionUID) {
  switch (relation) {
    case 0: return group.FactionUID == factionUID;
    case 1: return IsAlliedStack(group, factionUID);
    case 2: return IsNeutralStack(group, factionUID);
    case 3: return RegionForceQueriesIsEnemyStack(group, factionUID);
    case 4: return true;
    default: return false;
  }
}

// Whether the stack filter bits of the unit counts leave the stack out.
bool StackFilteredOut(const TGroup& group, int32_t bits) {
  if ((bits & SkipPassive) && group.Posture == PassivePosture) return true;
  if ((bits & SkipNotPostureZero) && group.Posture != 0) return true;
  if ((bits & SkipInside) && group.InStructure == 1) return true;
  if ((bits & SkipOutside) && group.InStructure == 0) return true;
  return false;
}

// A unit able to take control of a region: it does not pillage and one of
// its sub-units is neither support nor marked as unable to capture.
bool CanTakeControl(const TUnit& unit) {
  const TUnitDef* def = unit.GetUnitDef();
  if (def && def->Pillage > 0) return false;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    if (subUnit->IsSupport()) continue;
    if (subUnit->HasAttribute("*NoCapture*") || subUnit->HasAttribute("*pillage*") ||
        subUnit->HasAttribute("*fullpillage*"))
      continue;
    return true;
  }
  return false;
}

bool UnitPasses(const TUnit& unit, int32_t bits) {
  if ((bits & CombatOnly) && !unit.IsCombatUnit()) return false;
  if ((bits & SkipLeaderOnly) && unit.IsLeaderOnly()) return false;
  if ((bits & SkipSupport) && unit.IsSupportUnit()) return false;
  if ((bits & SkipSupply) && unit.IsSupplyUnit()) return false;
  if ((bits & ControlTakersOnly) && !CanTakeControl(unit)) return false;
  return true;
}

bool SubUnitPasses(const TSubUnit& subUnit, int32_t bits) {
  if ((bits & (CombatOnly | SkipSupport)) && subUnit.IsSupport()) return false;
  if ((bits & SkipLeaderOnly) && subUnit.IsPureLeader()) return false;
  if (bits & SkipSupply) {
    const TModel* model = subUnit.GetModel();
    if (model && (model->Family == SupplyFamilyA || model->Family == SupplyFamilyB)) return false;
  }
  return true;
}

// The answers between the sides (factions) of one region's stacks, asked by
// the opposing forces' test: whether the first side counts the second as an
// enemy, unknown until asked, and which sides have met every stack with kept
// answers of "no". Up to a few sides the table lives on the caller's stack.
class TOpposingSides {
 public:
  static constexpr int8_t Unknown = -1;
  static constexpr int8_t No = 0;
  static constexpr int8_t Yes = 1;

  TOpposingSides(const TOpposingSides&) = delete;
  TOpposingSides& operator=(const TOpposingSides&) = delete;
  explicit TOpposingSides(int32_t sides) : sides_(sides) {
    const size_t size = static_cast<size_t>(sides) * static_cast<size_t>(sides + 1);
    if (size > few_.size()) {
      many_.assign(size, Unknown);
      cells_ = many_.data();
    } else {
      std::fill_n(few_.begin(), size, Unknown);
      cells_ = few_.data();
    }
  }
  int8_t Get(int32_t asking, int32_t asked) const { return cells_[asking * sides_ + asked]; }
  void Set(int32_t asking, int32_t asked, bool enemy) { cells_[asking * sides_ + asked] = enemy ? Yes : No; }
  // The done marks follow the answers, one a side.
  bool Done(int32_t side) const { return cells_[sides_ * sides_ + side] == Yes; }
  void MarkDone(int32_t side) { cells_[sides_ * sides_ + side] = Yes; }

 private:
  int32_t sides_;
  std::array<int8_t, 16 * 17> few_;
  std::vector<int8_t> many_;
  int8_t* cells_ = nullptr;
};

enum class CountSide { Friendly, Own, Enemy };

// The units (or sub-units) of the region's stacks of a kind on one side of
// the faction that pass the filter bits. The region's own stack list is
// read, so no faction's other stacks are visited.
int32_t CountUnits(const TRegionCmns& commons, const char* method, CountSide side, int32_t kind, int32_t factionUID,
                   bool countSubUnits, int32_t bits, int32_t regionUID) {
  const TRegionCmn* common = FetchLogged(commons, regionUID, method);
  if (!common) return 0;
  int32_t count = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->GetKind() != kind) continue;
    const bool onSide = side == CountSide::Own      ? group->FactionUID == factionUID
                        : side == CountSide::Friendly ? IsAlliedStack(*group, factionUID)
                                                      : RegionForceQueriesIsEnemyStack(*group, factionUID);
    if (!onSide || StackFilteredOut(*group, bits)) continue;
    for (int32_t u = 0; u < group->Count(); ++u) {
      const TUnit* unit = group->GetUnit(u);
      if (!UnitPasses(*unit, bits)) continue;
      if (!countSubUnits) {
        ++count;
        continue;
      }
      for (int32_t s = 0; s < unit->Count(); ++s)
        if (SubUnitPasses(*unit->GetSubUnit(s), bits)) ++count;
    }
  }
  return count;
}

// The region's own medium: land stacks in land regions, naval stacks in sea
// regions, stacks of the third kind in both.
bool OfRegionMedium(const TGroup& group, bool landRegion) {
  const int32_t kind = group.GetKind();
  if (kind == 1) return true;
  return landRegion ? kind == LandKind : kind == NavalKind;
}

bool IsLandRegion(int32_t regionUID) { return RegionDefs && RegionDefs->IsLandRegion(regionUID); }

int32_t RegionForceQueriesClampToInt(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t TRegionCmns::GetFriendlyGroupsNb(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits,
                                         int32_t regionUID) const {
  return CountUnits(*this, "TRegionCmns.GetFriendlyGroupsNb", CountSide::Friendly, kind, factionUID, countSubUnits,
                    filterBits, regionUID);
}

int32_t TRegionCmns::GetOwnedUnitsNb(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits,
                                     int32_t regionUID) const {
  return CountUnits(*this, "TRegionCmns.GetOwnedUnitsNb", CountSide::Own, kind, factionUID, countSubUnits, filterBits,
                    regionUID);
}

int32_t TRegionCmns::GetEnemyGroupsNb(int32_t kind, int32_t factionUID, bool countSubUnits, int32_t filterBits,
                                      int32_t regionUID) const {
  return CountUnits(*this, "TRegionCmns.GetEnemyGroupsNb", CountSide::Enemy, kind, factionUID, countSubUnits,
                    filterBits, regionUID);
}

bool TRegionCmns::HasOpposingForces(int32_t regionUID, bool skipPassive) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.HasOpposingForces");
  if (!common || common->Groups->Count() < 2) return false;
  const int32_t n = common->Groups->Count();
  // Each stack's leaders-only test and faction are read once, not once for
  // every pair it is part of: neither changes while the pairs are compared.
  // The stacks of one faction share a side: the answers between two sides
  // are kept in a table, since a crowded region holds many stacks of few
  // factions and every pair of stacks would otherwise ask its factions again.
  // A stack's leaders-only test walks its units: it is made only when a
  // pair's answer still depends on it, and kept once made.
  struct TStackSide {
    const TGroup* Stack;
    int32_t Side;
    int8_t LeadersOnly;  // -1 until tested
  };
  struct TFactionSide {
    int32_t FactionUID;
    const TFaction* Faction;
  };
  constexpr int32_t FewStacks = 32;
  std::array<TStackSide, FewStacks> few;
  std::array<TFactionSide, FewStacks> fewSides;
  std::vector<TStackSide> many;
  std::vector<TFactionSide> manySides;
  TStackSide* stacks = few.data();
  TFactionSide* sides = fewSides.data();
  if (n > FewStacks) {
    many.resize(static_cast<size_t>(n));
    manySides.resize(static_cast<size_t>(n));
    stacks = many.data();
    sides = manySides.data();
  }
  int32_t sideCount = 0;
  for (int32_t g = 0; g < n; ++g) {
    const TGroup* stack = common->Groups->Get(g);
    int32_t side = 0;
    while (side < sideCount && sides[side].FactionUID != stack->FactionUID) ++side;
    if (side == sideCount) sides[sideCount++] = {stack->FactionUID, StackFaction(*stack)};
    stacks[g] = {stack, side, -1};
  }
  const auto leadersOnly = [](TStackSide& entry) {
    if (entry.LeadersOnly < 0) entry.LeadersOnly = OnlyLeaders(*entry.Stack) ? 1 : 0;
    return entry.LeadersOnly == 1;
  };
  TOpposingSides answers(sideCount);
  // Whether one side's faction counts the other side's faction as an enemy.
  // An answer whose working out wrote a log line is not kept: asked again,
  // it is worked out (and logged) again, as every pair asks it. A side
  // without a faction asks nothing.
  bool allKept = true;
  const auto isEnemy = [&](int32_t asking, int32_t asked) {
    const TFaction* faction = sides[asking].Faction;
    if (!faction) return false;
    const int8_t kept = answers.Get(asking, asked);
    if (kept != TOpposingSides::Unknown) return kept == TOpposingSides::Yes;
    const uint64_t lines = LogLinesAdded;
    const bool enemy = map_links::FactionIsEnemyOfUID(*faction, sides[asked].FactionUID);
    if (LogLinesAdded == lines)
      answers.Set(asking, asked, enemy);
    else
      allKept = false;
    return enemy;
  };
  // Two sides whose answers both ways are kept "no" (or that have no
  // faction to ask) can make no pair of their stacks opposing, whatever the
  // stacks hold or their postures.
  const auto keptApart = [&](int32_t one, int32_t other) {
    return (!sides[one].Faction || answers.Get(one, other) == TOpposingSides::No) &&
           (!sides[other].Faction || answers.Get(other, one) == TOpposingSides::No);
  };
  for (int32_t a = 0; a < n; ++a) {
    TStackSide& first = stacks[a];
    if (first.Stack->Posture == PassivePosture) continue;
    // A later stack of a side whose stacks already met every stack here with
    // kept "no" answers meets the same sides again: the only stack it meets
    // that the earlier one did not is the earlier one itself, of its own side.
    if (answers.Done(first.Side) || leadersOnly(first)) continue;
    allKept = true;
    for (int32_t b = 0; b < n; ++b) {
      TStackSide& second = stacks[b];
      if (second.Stack == first.Stack || keptApart(first.Side, second.Side) || leadersOnly(second)) continue;
      if (skipPassive && second.Stack->Posture == PassivePosture) continue;
      if (isEnemy(first.Side, second.Side) || isEnemy(second.Side, first.Side)) return true;
    }
    if (allKept && (!sides[first.Side].Faction || answers.Get(first.Side, first.Side) == TOpposingSides::No))
      answers.MarkDone(first.Side);
  }
  return false;
}

TGroup* TRegionCmns::PickEnemyGroup(int32_t factionUID, int32_t regionUID, int32_t kind) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.PickEnemyGroup");
  if (!common) return nullptr;
  TRandomBag bag;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->GetKind() != kind || !RegionForceQueriesIsEnemyStack(*group, factionUID)) continue;
    bag.Add(group->UID, false, std::max(1, group->Count() - group->CountLeaderOnlyUnits()));
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : TForceIndex::FindGroup(uid);
}

int32_t TRegionCmns::CountGroupsOfKind(int32_t kind, int32_t regionUID) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.CountGroupsOfKind");
  if (!common) return 0;
  int32_t count = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g)
    if (kind == -1 || common->Groups->Get(g)->GetKind() == kind) ++count;
  return count;
}

int32_t TRegionCmns::CountGroups(int32_t kind, TFaction* faction, bool sumSubUnits, int32_t filterBits,
                                 int32_t placement, int32_t relation, int32_t regionUID) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.CountGroups");
  if (!common) return 0;
  const int32_t factionUID = faction ? map_links::FactionUID(*faction) : -1;
  int32_t count = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (kind != -1 && group->GetKind() != kind) continue;
    if (!PassesRelation(*group, relation, factionUID)) continue;
    if ((filterBits & 1) && group->Posture != PassivePosture) continue;
    if ((filterBits & 2) && group->Posture != 0) continue;
    if ((filterBits & 4) && group->InStructure == 1) continue;
    if ((filterBits & 8) && group->InStructure == 0) continue;
    if ((filterBits & 16) && OnlyLeaders(*group)) continue;
    if ((filterBits & 32) && group->CountSupportUnits(false) + group->CountLeaderOnlyUnits() == group->Count())
      continue;
    if ((filterBits & TargetModeOnly) && group->GetTargetMode() != EngagingTargetMode) continue;
    if ((placement == 1 && group->InStructure == 0) || (placement == 2 && group->InStructure == 1)) continue;
    count += sumSubUnits ? group->GetSubUnitCount() : 1;
  }
  return count;
}

int32_t TRegionCmns::GetPoliceValue(int32_t regionUID, int32_t factionUID, bool enemies) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetPoliceValue");
  if (!common) return 0;
  int64_t total = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->GetKind() != LandKind || group->Posture == PassivePosture) continue;
    if (enemies && (group->FactionUID == factionUID || !RegionForceQueriesIsEnemyStack(*group, factionUID))) continue;
    group->BuildSubUnitList();
    int64_t sum = 0;
    for (const TSubUnit* subUnit : group->SubUnits) sum += subUnit->Police();
    if (const TAbiSubU* ability = detection_links::GroupBestLeaderAbility(*group, PoliceAbilityKind, nullptr); ability && ability->Def)
      sum *= static_cast<int64_t>(std::nearbyint(ability->Def->GetParam(0) / 100.0));
    total += sum;
  }
  return RegionForceQueriesClampToInt(total);
}

int32_t TRegionCmns::GetPatrolValue(int32_t regionUID, int32_t factionUID, bool enemies) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetPatrolValue");
  if (!common) return 0;
  int64_t total = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->GetKind() != LandKind || group->Posture == PassivePosture) continue;
    if (enemies ? !RegionForceQueriesIsEnemyStack(*group, factionUID) : group->FactionUID != factionUID) continue;
    group->BuildSubUnitList();
    for (const TSubUnit* subUnit : group->SubUnits) total += subUnit->Patrol();
  }
  return RegionForceQueriesClampToInt(total);
}

int32_t TRegionCmns::GetEnemyPower(TFaction* faction, int32_t regionUID, bool scaled, bool seen, int32_t kind) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetEnemyPower");
  if (!common || !faction) return 0;
  const int32_t factionUID = map_links::FactionUID(*faction);
  int64_t total = 0;
  TKeptFactionAnswers enemies;
  const auto isEnemy = [factionUID](int32_t ownerUID) {
    const TFaction* owner = map_links::FactionByUID(ownerUID, false);
    return owner && map_links::FactionIsEnemyOfUID(*owner, factionUID);
  };
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (kind != -1 && group->GetKind() != kind) continue;
    if (!enemies.Get(group->FactionUID, isEnemy)) continue;
    if (seen && FoWActivated && !group->IsSeenBy(faction, movement_links::RegionWeather(group->StartSubSpace))) continue;
    int64_t power = group->GetPower();
    if (scaled && group->Entrenchment > 0) {
      const int32_t protection = std::max(1, CompoundPercent(cbtProtCoef, group->Entrenchment));
      power = static_cast<int64_t>(std::nearbyint(static_cast<double>(power) * 100.0 / protection));
    }
    total += power;
  }
  return RegionForceQueriesClampToInt(total);
}

int32_t TRegionCmns::GetAlliedPower(TFaction* faction, int32_t regionUID, int32_t kind) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetAlliedPower");
  if (!common || !faction) return 0;
  const int32_t factionUID = map_links::FactionUID(*faction);
  int64_t total = 0;
  TKeptFactionAnswers allies;
  const auto isAlly = [factionUID](int32_t ownerUID) {
    const TFaction* owner = map_links::FactionByUID(ownerUID, false);
    return owner && map_links::FactionIsAlliedWithUID(*owner, factionUID);
  };
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if ((kind == -1 || group->GetKind() == kind) && allies.Get(group->FactionUID, isAlly)) total += group->GetPower();
  }
  return RegionForceQueriesClampToInt(total);
}

TGroup* TRegionCmns::GetStrongestAlliedGroup(TFaction* faction, int32_t regionUID, int32_t kind) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetStrongestAlliedGroup");
  if (!common || !faction) return nullptr;
  const int32_t factionUID = map_links::FactionUID(*faction);
  TGroup* best = nullptr;
  int32_t bestPower = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    TGroup* group = common->Groups->Get(g);
    if ((kind != -1 && group->GetKind() != kind) || !IsAlliedStack(*group, factionUID)) continue;
    const int32_t power = group->GetPower();
    if (!best || power > bestPower) {
      best = group;
      bestPower = power;
    }
  }
  return best;
}

int32_t TRegionCmns::CountGroupsSeen(int32_t kind, TFaction* faction, bool previouslyEngaged, bool seen,
                                     bool targetMode, int32_t placement, int32_t relation, int32_t regionUID) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.CountGroupsSeen");
  if (!common) return 0;
  const int32_t factionUID = faction ? map_links::FactionUID(*faction) : -1;
  int32_t count = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (kind != -1 && group->GetKind() != kind) continue;
    if (targetMode && group->GetTargetMode() != EngagingTargetMode) continue;
    if (seen && FoWActivated && !group->IsSeenBy(faction, movement_links::RegionWeather(group->StartSubSpace)))
      continue;
    if (previouslyEngaged && group->LastTargetFactionUID == -1) continue;
    if ((placement == 1 && group->InStructure == 0) || (placement == 2 && group->InStructure == 1)) continue;
    if (relation < 0 || relation > 3 || !PassesRelation(*group, relation, factionUID)) continue;
    ++count;
  }
  return count;
}

int32_t TRegionCmns::CountSubUnitsOfFamilies(const std::bitset<256>& families, int32_t regionUID, int32_t relation,
                                             TFaction* faction) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.CountSubUnitsOfFamilies");
  if (!common) return 0;
  const int32_t factionUID = faction ? map_links::FactionUID(*faction) : -1;
  int64_t count = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (relation < 0 || relation > 3 || !PassesRelation(*group, relation, factionUID)) continue;
    group->BuildSubUnitList();
    for (const TSubUnit* subUnit : group->SubUnits) {
      const TModel* model = subUnit->GetModel();
      if (!model) continue;
      if (families.test(255) || (model->Family >= 0 && model->Family < 256 && families.test(static_cast<size_t>(model->Family))))
        ++count;
    }
  }
  return RegionForceQueriesClampToInt(count);
}

int32_t TRegionCmns::CountSubUnitsWithAttributes(std::string_view attributes, int32_t regionUID, int32_t relation,
                                                 TFaction* faction) const {
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.CountSubUnitsWithAttributes");
  if (!common) return 0;
  const int32_t factionUID = faction ? map_links::FactionUID(*faction) : -1;
  std::vector<std::string_view> tags;
  for (size_t start = 0; start <= attributes.size();) {
    const size_t bar = attributes.find('|', start);
    const std::string_view tag = attributes.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (!tag.empty()) tags.push_back(tag);
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  int64_t count = 0;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (relation < 0 || relation > 3 || !PassesRelation(*group, relation, factionUID)) continue;
    group->BuildSubUnitList();
    for (const TSubUnit* subUnit : group->SubUnits)
      for (const std::string_view tag : tags)
        if (subUnit->HasAttribute(tag)) ++count;
  }
  return RegionForceQueriesClampToInt(count);
}

void TRegionCmns::GetFactionsWithGroupsList(int32_t regionUID, std::vector<TFaction*>& out) const {
  out.clear();
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetFactionsWithGroupsList");
  if (!common) return;
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->TargetFactionUID == -1) continue;
    TFaction* faction = StackFaction(*group);
    if (faction && std::find(out.begin(), out.end(), faction) == out.end()) out.push_back(faction);
  }
}

// ---- Factions present ----

void TRegionCmns::GetFactionWithUnitsList(int32_t kind, int32_t regionUID, bool clear, bool skipPassive,
                                          TIntList& out) const {
  if (clear) out.Clear();
  const TRegionCmn* common = FetchLogged(*this, regionUID, "TRegionCmns.GetFactionWithUnitsList");
  if (!common) return;
  std::vector<int32_t> uids(out.begin(), out.end());
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if ((kind != -1 && group->GetKind() != kind) || (skipPassive && group->Posture == PassivePosture)) continue;
    uids.push_back(group->FactionUID);
  }
  // The list keeps its entries sorted as text and once each: UID 10 comes before UID 9.
  std::sort(uids.begin(), uids.end(),
            [](int32_t a, int32_t b) { return std::to_string(a) < std::to_string(b); });
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  out.Clear();
  for (const int32_t uid : uids) out.Add(uid);
}

TFaction* TRegionCmns::GetStrongestFaction(int32_t kind, int32_t regionUID, bool skipPassive, TFaction* faction) const {
  TIntList present;
  GetFactionWithUnitsList(kind, regionUID, true, skipPassive, present);
  TFaction* best = nullptr;
  int32_t bestStrength = 0;
  for (const int32_t uid : present) {
    if (faction && !map_links::FactionIsEnemyOfUID(*faction, uid)) continue;
    TFaction* candidate = map_links::FactionByUID(uid, false);
    TListRegions* records = candidate ? map_links::FactionRegions(*candidate) : nullptr;
    const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
    if (!record) continue;
    const int32_t strength = std::max(1, record->GetPowerOfKind(kind));
    if (!best || strength > bestStrength) {
      best = candidate;
      bestStrength = strength;
    }
  }
  return best;
}

// ---- Defence values ----

namespace {

// The defence value of a region for one side of the faction: the fort of
// that side weighed by its owner's allied control, the patrols of that
// side's stacks, and a share of the control of the last record met.
int32_t DefenceValue(const TRegionCmns& commons, int32_t factionUID, int32_t regionUID, bool enemySide) {
  const TRegionCmn* common =
      FetchLogged(commons, regionUID, enemySide ? "TRegionCmns.GetEnemyDefenceValue" : "TRegionCmns.GetAlliedDefenceValue");
  if (!common) return 0;
  int64_t value = 0;
  const TRegion* remembered = nullptr;
  if (TStructure* fort = commons.GetFort(regionUID); fort && fort->Faction) {
    const TFaction& owner = *fort->Faction;
    const bool onSide = enemySide ? map_links::FactionIsEnemyOfUID(owner, factionUID)
                                  : map_links::FactionIsAlliedWithUID(owner, factionUID);
    if (onSide) {
      TListRegions* records = map_links::FactionRegions(*fort->Faction);
      const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
      if (record) {
        value = static_cast<int64_t>(fort->Level) * record->GetAlliedControl();
        remembered = record;
      }
    }
  }
  const bool land = IsLandRegion(regionUID);
  for (int32_t g = 0; g < common->Groups->Count(); ++g) {
    const TGroup* group = common->Groups->Get(g);
    if (group->InStructure == 1 || group->Posture == PassivePosture || !OfRegionMedium(*group, land)) continue;
    if (enemySide) {
      if (!RegionForceQueriesIsEnemyStack(*group, factionUID) || group->IsLocked(true, 0)) continue;
      value += group->GetPatrolValue();
      if (const TRegion* record = group->pStartRegion()) remembered = record;
    } else {
      if (!IsAlliedStack(*group, factionUID)) continue;
      group->BuildSubUnitList();
      for (const TSubUnit* subUnit : group->SubUnits) value += subUnit->Patrol();
    }
  }
  if (value != 0 && remembered) {
    const int64_t share = static_cast<int64_t>(std::nearbyint(remembered->GetAlliedControl() * 33 / 100.0));
    value += std::min(value, share);
  }
  return RegionForceQueriesClampToInt(value);
}

}  // namespace

int32_t TRegionCmns::GetAlliedDefenceValue(int32_t factionUID, int32_t regionUID) const {
  return DefenceValue(*this, factionUID, regionUID, false);
}

int32_t TRegionCmns::GetEnemyDefenceValue(int32_t factionUID, int32_t regionUID) const {
  return DefenceValue(*this, factionUID, regionUID, true);
}

}  // namespace tolk
