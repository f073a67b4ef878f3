// Stacks: their faction, the records and names of their start, destination and previous regions, the region that lists them, the weather where they stand and their map coordinates.
#include <algorithm>
#include <exception>
#include <string>

#include "core/log.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// The name of a region of the map for a stack standing (or heading) there;
// empty off the main map or outside the map, so that asking the name of a
// stack in an editor space never ends the program.
std::string RegionNameOnMainMap(int32_t gameSpace, int32_t regionUID) {
  if (gameSpace != MainMapUID || !RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) return {};
  const TRegionDef* def = RegionDefs->Get(regionUID);
  return def ? def->Name : std::string();
}

}  // namespace

std::string TGroup::GetFactionName() const {
  const TFaction* faction = GetFaction();
  return faction ? faction->GetFactionName() : std::string("InvalidString");
}

TFactionDef* TGroup::GetFactionDef() const {
  const TFaction* faction = GetFaction();
  return faction ? faction->GetFactionDef() : nullptr;
}

TRegion* TGroup::pStartRegion() const {
  if (StartGameSpace != MainMapUID) {
    WriteLog({"TGroup.pStartRegion", UID, Name, "not on main map"}, LogCritical);
    return nullptr;
  }
  TFaction* faction = GetFaction();
  return faction ? FactionRegion(*faction, StartSubSpace) : nullptr;
}

TRegion* TGroup::pEndRegion() const {
  if (EndGameSpace != MainMapUID) {
    WriteLog({"TGroup.pEndRegion", UID, Name, "not on main map"}, LogCritical);
    return nullptr;
  }
  TFaction* faction = GetFaction();
  return faction ? FactionRegion(*faction, EndSubSpace) : nullptr;
}

TRegion* TGroup::GetPrevRegion() const {
  if (PrevSubSpace == -1) return nullptr;
  TFaction* faction = GetFaction();
  return faction ? FactionRegion(*faction, PrevSubSpace) : nullptr;
}

std::string TGroup::GetStartRegionName() const {
  try {
    return RegionNameOnMainMap(StartGameSpace, StartSubSpace);
  } catch (const std::exception& error) {
    WriteLog({"TGroup.GetStartRegionName", "Exception caught:", UID, Name, StartGameSpace, StartSubSpace, error.what()},
             LogError, ChannelMain);
    return {};
  }
}

std::string TGroup::GetEndRegionName() const {
  try {
    return RegionNameOnMainMap(EndGameSpace, EndSubSpace);
  } catch (const std::exception& error) {
    WriteLog({"TGroup.GetEndRegionName", "Exception caught:", UID, Name, EndGameSpace, EndSubSpace, error.what()},
             LogError, ChannelMain);
    return {};
  }
}

TRegion* TGroup::FindHostRegion() const {
  TFaction* faction = GetFaction();
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  if (!records) return nullptr;
  for (int32_t i = 0; i < records->Count(); ++i) {
    TRegion* region = records->Get(i);
    if (region && std::find(region->Groups.begin(), region->Groups.end(), this) != region->Groups.end())
      return region;
  }
  return nullptr;
}

int32_t TGroup::GetWeather() const {
  const TWeather* weather = GameWeather();
  return weather ? weather->GetWeather(StartSubSpace) : 0;
}

// A stack inside its structure, or a fleet in port, is drawn at the place of
// that structure, which the anchor of the region is not.
void TGroup::UpdateScreenPositions() {
  if (InStructure == 1 || IsInPort()) return;
  const int32_t kind = GetKind();
  int32_t x = -1, y = -1;
  if (RegionAnchorPoint(FactionUID, StartSubSpace, kind, x, y)) {
    StartX = x;
    StartY = y;
  }
  if (RegionAnchorPoint(FactionUID, EndSubSpace, kind, x, y)) {
    EndX = x;
    EndY = y;
  }
}

}  // namespace tolk
