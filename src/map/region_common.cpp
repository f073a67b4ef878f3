// The shared state of every region and the game's table of them: starting state and storage.
#include "map/region_common.h"

#include <algorithm>
#include <array>

#include "forces/group.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The development that each development level stands for; a level outside
// 0..3 is first brought into it.
int32_t DevelopmentOfLevel(int32_t level) {
  static constexpr std::array<int32_t, 4> development{10, 35, 60, 80};
  return development[static_cast<size_t>(std::clamp(level, 0, 3))];
}

}  // namespace

// Nothing is cached or described yet; the colonial status is "unclaimed".
TRegionInfos::TRegionInfos(TRegionCmn* common) : Common(common) {}

// The starting state of a region's shared record: the default development
// level of the rules, no loyalty (-1), open, not pillaged, no stocks or
// production, fog not computed, and empty summaries. The name is the region's own.
TRegionCmn::TRegionCmn(int32_t uid, TRegionCmns* commons)
    : Commons(commons), Groups(std::make_unique<TListGroups>(false)), Structures(uid, false) {
  UID = uid;
  DevLevel = std::clamp(civDefaultLevel, 0, 3);
  Development = DevelopmentOfLevel(civDefaultLevel);
  // Without a region table (a tool, a test) the record simply has no name yet.
  if (RegionDefs) {
    if (const TRegionDef* def = RegionDefs->Get(uid)) Name = def->Name;
  }
}

// Frees the summaries and working lists; the stacks and structures listed
// belong to the factions and stay.
TRegionCmn::~TRegionCmn() = default;

int32_t TRegionCmn::GetPopTotalRaw() const { return PopTotal; }

// One record per region definition, record i for region i.
TRegionCmns::TRegionCmns(TGameSim* gameSim, TFactions* factions) : GameSim(gameSim), Factions(factions) {
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  for (int32_t i = 0; i < count; ++i) TUIDObjectList::Add(std::make_unique<TRegionCmn>(i, this));
}

TRegionCmns::~TRegionCmns() = default;

TRegionCmn* TRegionCmns::Get(int32_t regionUID) const {
  return static_cast<TRegionCmn*>(TUIDObjectList::Get(regionUID));
}

}  // namespace tolk
