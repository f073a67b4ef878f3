// Stacks: the blockade they bring, what their loss costs the faction, and the label that names them in the opponent's logs.
#include <string>

#include "core/assets.h"
#include "core/percentages.h"
#include "core/rule_routines.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"

namespace tolk {

namespace {

constexpr double MoraleDivisor = 100.0;
constexpr double PoliticalDivisor = 5.0;

}  // namespace

// Sums the units' blockade in 64 bits and applies the percentage to the sum, so rounding happens
// once and not per unit.
int32_t TGroup::GetBlockadeValue() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetBlockade();
  return RoundToInt32(static_cast<double>(total) * OMBHandlingPercent() / 100.0);
}

// Leaders weigh twice: their loss costs twice their political value.
void TGroup::GetLossValue(TAssetsRec& record) const {
  // Drops whatever the caller's record held; only VictoryPoints and Morale are filled below.
  record = TAssetsRec();
  const int32_t vpValue = GetTotalVPValue();
  int64_t victoryPoints = vpValue;
  int64_t morale = RoundToInt32(vpValue / MoraleDivisor);
  TFaction* faction = GetFaction();
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k) {
      TSubUnit& subUnit = *unit.GetSubUnit(k);
      const int32_t political = subUnit.POLValue();
      const bool leader = subUnit.IsLeader();
      // Leaders pass whatever their value, even zero or below; other elements count only with a
      // positive value.
      if (!leader && political <= 0) continue;
      const int32_t weight = leader ? 2 : 1;
      const int32_t scaled = faction ? faction->ScaleByVP(political) : political;
      victoryPoints += static_cast<int64_t>(weight) * scaled;
      // Morale uses the unscaled value and rounds before weighting: a leader worth 7 gives 7 / 5 =
      // 1.4, rounded to 1, then doubled to 2, not 3.
      morale += static_cast<int64_t>(weight) * RoundToInt32(political / PoliticalDivisor);
    }
  }
  // The 64-bit sums are narrowed only here, so a total beyond 32 bits is clamped and does not
  // wrap.
  record.VictoryPoints = ClampToInt32(victoryPoints);
  record.Morale = ClampToInt32(morale);
}

void TGroup::GetDebugLabel(std::string& text) const {
  // Off the main map no region is looked up, and the label shows the region number with an empty
  // name.
  const TRegion* record = StartGameSpace == MainMapUID ? pStartRegion() : nullptr;
  text = std::to_string(UID) + " " + GetName() + ", " + std::to_string(StartSubSpace) + " " +
         (record ? record->Name : std::string()) + ", Pow:" + std::to_string(GetPower()) +
         ", Count: " + std::to_string(Count()) + "(l " + std::to_string(CountLeaderUnits(-1, false)) + "/L " +
         std::to_string(CountCombatUnits(false)) + "/S " + std::to_string(CountSupportUnits(false)) + ")";
}

}  // namespace tolk
