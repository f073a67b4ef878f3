// Stacks: their combat power, the commander's leadership value and how well a leader suits the stack's troops.
#include <cmath>
#include <cstddef>

#include "core/global_paths.h"
#include "forces/command_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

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

void TGroup::CalcPower(const TSortPowers* noted) const {
  LeaderRankWeight = 0;
  BuildSubUnitList();
  const TSubUnit* commander = GetLeader();
  const int32_t kind = GetKind();
  const bool standing = NotedPowersStand(noted);
  // The noted powers follow the order of the elements; one that does not match is asked again.
  size_t next = 0;
  double sum = 0.0;
  double factor = 100.0;
  for (TSubUnit* subUnit : SubUnits) {
    const double* notedPower = nullptr;
    if (standing && next < noted->Powers.size() && noted->Powers[next].first == subUnit)
      notedPower = &noted->Powers[next++].second;
    const TModel* model = subUnit->GetModel();
    const bool leader = subUnit->IsLeader();
    if (!leader && !(model && model->Kind == kind)) continue;
    if (subUnit == commander) factor = subUnit->GetLeaderPowerFactor();
    if (!leader || subUnit->Hits > 1) sum += notedPower ? *notedPower : subUnit->GetPower();
    if (leader) {
      const int32_t rank = subUnit->GetLeaderRank();
      LeaderRankWeight += rank < 2 ? JuniorRankWeight : rank == 2 ? RankTwoWeight : SeniorRankWeight;
    }
  }
  const double power = (100.0 - GetCmdPenalty()) * (sum * factor / 100.0) / 100.0;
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
