// What an element brings to a battle round: the frontage it takes and whether it stands its ground.
#include "forces/sub_unit.h"

namespace tolk {

namespace {

// No element data gives a width of its own: every element takes one place,
// and the terrain's quotas and attack costs say how many places there are.
constexpr int32_t FrontagePerElement = 1;

}  // namespace

int32_t TSubUnit::GetFrontageCost(int32_t /*terrainUID*/, int32_t /*weather*/) const { return FrontagePerElement; }

bool TSubUnit::PassBattleTQTest() { return PassesStandCheck(); }

}  // namespace tolk
