// Sub-units: the days a terrain in a weather costs a sub-unit in battle, capped at the days of a turn.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/dates.h"
#include "definitions/terrains.h"
#include "forces/composition_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// The theatre commander's column that speeds or slows land troops over ground.
constexpr int32_t TerrainDaysColumn = 39;
// A stack garrisoned in its region but outside its structure is slower to deploy.
constexpr double GarrisonedOutsideFactor = 1.33;

}  // namespace

int32_t TSubUnit::GetTerrainDays(int32_t terrainUID, int32_t weather) const {
  const int32_t turnDays = DaysPerTurn;
  const TModel* model = GetModel();
  const TUnit* unit = GetUnit();
  const TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  TFaction* faction = group ? group->GetFaction() : nullptr;
  if (!model || !faction) return turnDays;
  const TTerrainDef* terrain = TerrainDefs ? TerrainDefs->Get(terrainUID) : nullptr;
  // An unknown terrain is as impassable as the tables' sentinel; the cap
  // below turns it into a whole turn.
  double days = terrain ? terrain->GetDayCost(weather, model->MoveType) : ImpassableCost;
  if (model->Kind == LandKind)
    days = std::nearbyint(days * (100.0 + FactionTheaterCmdMod(*faction, group->StartSubSpace, TerrainDaysColumn)) /
                          100.0);
  if (group->InStructure == 0 && group->HasGarrisonUnitIn(group->StartSubSpace))
    days = std::nearbyint(days * GarrisonedOutsideFactor);
  return static_cast<int32_t>(std::min(days, static_cast<double>(turnDays)));
}

}  // namespace tolk
