// The calls the crisis rules make into the colonial module and the regional decision queue, built elsewhere.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TFaction;

namespace crisis_links {

// Each answers as a game without that rule would: no colonial area, no
// shared area, no contested region.

// The colonial area of the region; -1 when it lies in none.
int32_t ColonialAreaOfRegion(int32_t regionUID);
// The colonial areas of status below 1 where both factions reach the
// minimum penetration, in the module's order.
std::vector<int32_t> SharedColonialAreas(const TFaction& faction, const TFaction& other, int32_t minimum);
// A region drawn among the faction's queued decisions carrying the
// attribute; -1 when none.
int32_t PickDecisionRegion(const TFaction& faction, const std::string& attribute);

// Stand-ins that tests install for the calls above; an empty member leaves its call alone.
struct TCrisisLinkOverrides {
  std::function<int32_t(int32_t)> ColonialAreaOfRegion;
  std::function<std::vector<int32_t>(const TFaction&, const TFaction&, int32_t)> SharedColonialAreas;
  std::function<int32_t(const TFaction&, const std::string&)> PickDecisionRegion;
};
// Installs the table (nullptr removes it); the caller keeps it alive.
void SetCrisisLinkOverrides(const TCrisisLinkOverrides* overrides);

}  // namespace crisis_links
}  // namespace tolk
