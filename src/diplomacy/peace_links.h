// The calls the peace rules make into the colonial module and the computer opponent's faction guide, built elsewhere.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace tolk {

class TFaction;

namespace peace_links {

// Each answers as a game without that rule would: no colonial area, no
// dominant faction, no capital, a neutral bias.

// The UIDs of the colonial areas, in the module's order.
std::vector<int32_t> ColonialAreaUIDs();
// Whether a colonial area of that UID exists.
bool ColonialAreaExists(int32_t areaUID);
// The status and the dominant faction of the area's capital region.
int32_t ColonialAreaStatus(int32_t areaUID);
TFaction* ColonialAreaDominant(int32_t areaUID);
// The area's capital region; -1 when there is no such area.
int32_t ColonialAreaCapital(int32_t areaUID);
// The gainer takes the ceder's colonial standing in the area.
void TransferColonialStanding(int32_t areaUID, TFaction& gainer, TFaction& ceder);
// The computer opponent's relation bias of the faction towards the other, in percent.
int32_t DiploRelBias(const TFaction& faction, const TFaction& other);

// Stand-ins that tests install for the calls above; an empty member leaves its call alone.
struct TPeaceLinkOverrides {
  std::function<std::vector<int32_t>()> ColonialAreaUIDs;
  std::function<bool(int32_t)> ColonialAreaExists;
  std::function<int32_t(int32_t)> ColonialAreaStatus;
  std::function<TFaction*(int32_t)> ColonialAreaDominant;
  std::function<int32_t(int32_t)> ColonialAreaCapital;
  std::function<void(int32_t, TFaction&, TFaction&)> TransferColonialStanding;
  std::function<int32_t(const TFaction&, const TFaction&)> DiploRelBias;
};
// Installs the table (nullptr removes it); the caller keeps it alive.
void SetPeaceLinkOverrides(const TPeaceLinkOverrides* overrides);

}  // namespace peace_links
}  // namespace tolk
