// Sub-units: leaders, their ranks and ratings.
#include "core/not_built.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

int32_t TSubUnit::GetLeaderRank() const {
  const TModel* model = GetModel();
  return model ? model->LeaderRank + RankMod : 0;
}

bool TSubUnit::IsLandLeader() const {
  const TModel* model = GetModel();
  return model && model->LandLeader;
}

bool TSubUnit::IsNavalLeader() const {
  const TModel* model = GetModel();
  return model && model->NavalLeader;
}

bool TSubUnit::IsLeader() const { return GetLeaderRank() > 0 && (IsLandLeader() || IsNavalLeader()); }

bool TSubUnit::IsPureLeader() const {
  const TModel* model = GetModel();
  return IsLeader() && model && model->Hits == 1;
}

int32_t TSubUnit::Strategic() const {
  TOLK_NOT_BUILT("TSubUnit.Strategic");
  return 0;
}

bool TSubUnit::GenerateLeaderRatings() {
  TOLK_NOT_BUILT("TSubUnit.GenerateLeaderRatings");
  return true;
}

}  // namespace tolk
