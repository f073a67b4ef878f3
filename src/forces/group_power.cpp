// Stacks: their combat power, the commander's leadership value and how well a leader suits the stack's troops.
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

#include "core/global_paths.h"
#include "core/log.h"
#include "forces/command_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/faction_links.h"

namespace tolk {

namespace {

// The weight of each leader in LeaderRankWeight, which orders stacks by who
// leads them before by how strong they are.
constexpr int32_t JuniorRankWeight = 100, RankTwoWeight = 1000, SeniorRankWeight = 10000;
constexpr int32_t FullAffinity = 100;
// Of the stack's ability flags an element's power reads only those of the abilities that raise its maximum
// cohesion: on the stack (17) and in its home area (6).
constexpr int32_t PowerAbilityKinds[] = {6, 17};

// The affinity table's value for a row and family; -1 (no preference) outside the table.
int32_t AffinityValue(int32_t row, int32_t family) {
  if (row < 0 || row >= static_cast<int32_t>(AIAffinity.size()) || family < 0 || family >= AIAffinityColumns)
    return -1;
  return AIAffinity[static_cast<size_t>(row)][static_cast<size_t>(family)];
}

}  // namespace

int32_t TGroup::GetPower() const {
  if (PowerCache == -1) CalcPower();
  return PowerCache;
}

void TGroup::CalcPower() const { CalcPower(nullptr); }

bool TGroup::NotedPowersStand(const TSortPowers* noted) const {
  // The sort of the same refresh asked most elements their power already. An element's power reads its own
  // values, its unit's, its faction's and tables, and of its stack the place, the posture, the commander and the
  // flags of the maximum-cohesion abilities. Between that sort and the sum of the power the refresh works out again
  // only the ability flags and the commander of these: revalidating the orders, binding the headquarters links and
  // counting the command points change none of them. Nor do clearing the value caches, naming the stack and its
  // strength, before the mean cohesion is taken. So the noted powers (and the cohesion percentages they worked out)
  // stand when those flags and the commander are as the sort saw them, and no other refresh of this stack ran in
  // between (a stack detached from its headquarters is refreshed at once, and that refresh may sort, retype or drop
  // units). The place and the posture are compared as well, as cheap as they are.
  bool standing = noted && noted->Refresh == RefreshCount && noted->Commander == GetLeader() &&
                  noted->Posture == Posture && noted->StartSubSpace == StartSubSpace;
  for (const int32_t abilityKind : PowerAbilityKinds)
    standing = standing && noted->AbilityPresent[static_cast<size_t>(abilityKind)] ==
                               AbilityPresent[static_cast<size_t>(abilityKind)];
  return standing;
}

void TGroup::CalcPower(const TSortPowers* noted, int32_t* cmdPenalty) const {
  LeaderRankWeight = 0;
  // The elements are walked in their units, in the order the stack's element list would hold them: that list is
  // built again by each of its readers before it is read, so it is left as its last reader built it.
  const TSubUnit* commander = GetLeader();
  const int32_t kind = GetKind();
  const bool standing = NotedPowersStand(noted);
  // The noted powers follow the order of the elements; one that does not match is asked again.
  const std::pair<const TSubUnit*, double>* next = standing ? noted->Powers.data() : nullptr;
  const std::pair<const TSubUnit*, double>* const notedEnd = standing ? next + noted->Powers.size() : nullptr;
  double sum = 0.0;
  double factor = 100.0;
  const uint64_t lines = LogLinesAdded;
  TPowerScope powerScope;
  size_t elements = 0;
  for (const auto& unit : units_)
    for (int32_t i = 0; i < unit->Count(); ++i) {
      TSubUnit* subUnit = unit->GetSubUnit(i);
      ++elements;
      const double* notedPower = nullptr;
      if (next != notedEnd && next->first == subUnit) notedPower = &(next++)->second;
      // Whether it leads is read of the model found, unless finding it wrote a line, which asking again writes again.
      const uint64_t modelLines = LogLinesAdded;
      const TModel* model = subUnit->GetModel();
      const bool leader = LogLinesAdded == modelLines ? model && subUnit->LeadsAs(*model) : subUnit->IsLeader();
      if (!leader && !(model && model->Kind == kind)) continue;
      if (subUnit == commander) factor = subUnit->GetLeaderPowerFactor();
      if (!leader || subUnit->Hits > 1) sum += notedPower ? *notedPower : subUnit->GetPower(nullptr, &powerScope);
      if (leader) {
        const int32_t rank = subUnit->GetLeaderRank();
        LeaderRankWeight += rank < 2 ? JuniorRankWeight : rank == 2 ? RankTwoWeight : SeniorRankWeight;
      }
    }
  // A refresh keeps its element sum while the stack's faction is being read, the only time it is taken again; a sum
  // that wrote a log line is not kept, as asked again it writes it again.
  const TFaction* loading = noted ? GetFaction() : nullptr;
  if (loading && !map_links::FactionIsLoading(*loading)) loading = nullptr;
  if (noted && !loading) RefreshPowerSum.reset();
  if (loading) {
    if (!RefreshPowerSum) RefreshPowerSum = std::make_unique<TRefreshPowerSum>();
    TRefreshPowerSum& kept = *RefreshPowerSum;
    kept.Elements.clear();
    kept.Elements.reserve(elements);  // the elements walked above, all of them kept
    for (const auto& unit : units_)
      for (int32_t i = 0; i < unit->Count(); ++i)
        kept.Elements.push_back({unit->GetSubUnit(i), unit.get(), unit->UnitType});
    kept.Sum = sum;
    kept.Factor = factor;
    kept.RankWeight = LeaderRankWeight;
    kept.AbilityPresent = AbilityPresent;
    kept.Commander = commander;
    kept.Kind = kind;
    kept.Posture = Posture;
    kept.StartSubSpace = StartSubSpace;
    kept.Refresh = RefreshCount;
    kept.Kept = LogLinesAdded == lines;
  }
  const int32_t penalty = GetCmdPenalty();
  if (cmdPenalty) *cmdPenalty = penalty;
  const double power = (100.0 - penalty) * (sum * factor / 100.0) / 100.0;
  PowerCache = static_cast<int32_t>(std::nearbyint(power));
  LeaderRankWeight += PowerCache;
}

bool TGroup::RefreshPowerSumStands() const {
  // The element sum reads of the stack its elements (and each one's unit and unit type), its commander, its kind,
  // posture and place, and its ability flags: it stands when these are as the refresh saw them and no other refresh
  // ran since (a refresh may sort, retype or take out units, and changes what the elements read).
  if (!RefreshPowerSum) return false;
  const TRefreshPowerSum& kept = *RefreshPowerSum;
  if (!kept.Kept || kept.Refresh != RefreshCount || kept.Commander != GetLeader() || kept.Kind != GetKind() ||
      kept.Posture != Posture || kept.StartSubSpace != StartSubSpace || kept.AbilityPresent != AbilityPresent)
    return false;
  size_t next = 0;
  for (const auto& unit : units_)
    for (int32_t i = 0; i < unit->Count(); ++i, ++next)
      if (next >= kept.Elements.size() || kept.Elements[next].SubUnit != unit->GetSubUnit(i) ||
          kept.Elements[next].Unit != unit.get() || kept.Elements[next].UnitType != unit->UnitType)
        return false;
  return next == kept.Elements.size();
}

void TGroup::CalcPowerAfterRefresh() const {
  // After a faction's stacks are read, each is refreshed, and then its command points and power are worked out
  // again once the stack is no longer marked as loading. In between only the refreshes of the faction's other stacks
  // run: they change none of this stack's elements, nor the faction's values and the tables an element's power reads.
  // Only the command penalty may differ (the command points count the headquarters only outside the loading). Once
  // the faction is read, anything may have changed an element without a refresh: the elements are asked again.
  const TFaction* faction = GetFaction();
  if (!faction || !map_links::FactionIsLoading(*faction)) {
    RefreshPowerSum.reset();
    CalcPower();
    return;
  }
  if (!RefreshPowerSumStands()) {
    CalcPower();
    return;
  }
  const TRefreshPowerSum& kept = *RefreshPowerSum;
  LeaderRankWeight = kept.RankWeight;
  const double power = (100.0 - GetCmdPenalty()) * (kept.Sum * kept.Factor / 100.0) / 100.0;
  PowerCache = static_cast<int32_t>(std::nearbyint(power));
  LeaderRankWeight += PowerCache;
}

int32_t TGroup::GetLeadershipValue() const {
  if (const TSubUnit* leader = GetLeader()) return leader->Strategic();
  return GetKind() == LandKind ? StackDetectLand(*this) : StackDetectSea(*this);
}

int32_t TGroup::GetLeaderAffinity(TSubUnit* leader) const {
  const TModel* leaderModel = leader ? leader->GetModel() : nullptr;
  if (!leaderModel || leaderModel->AIAffinity == -1) return FullAffinity;
  const int32_t row = leaderModel->AIAffinity;
  BuildSubUnitList();
  int32_t sum = 0, count = 0;
  for (const TSubUnit* subUnit : SubUnits) {
    if (subUnit->IsLeader()) continue;
    const TModel* model = subUnit->GetModel();
    if (!model) continue;
    int32_t value = AffinityValue(row, model->Family);
    if (value < 0) {
      const bool wrongDomain = (!leader->IsLandLeader() && model->Kind == LandKind) ||
                               (!leader->IsNavalLeader() && model->Kind == NavalKind);
      value = wrongDomain ? 0 : FullAffinity;
    }
    sum += value;
    ++count;
  }
  if (count == 0) return sum;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(sum) / count));
}

}  // namespace tolk
