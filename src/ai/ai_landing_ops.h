// The computer opponent's landing-operation record of one faction: a counter and three lists of regions (landing
// targets, second targets, stored regions), saved inside the faction guide's text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

class TFaction;
class TGameSim;
class TRegion;

class TAILandingOps {
 public:
  explicit TAILandingOps(TFaction* faction);

  // The game of the owning faction; nullptr without one.
  TGameSim* GetGameSim() const;

  // Empties the three lists and sets Counter to 0.
  void Clear();
  // Counter "&", then each list as its region UIDs each followed by "|" ("NULL" when empty), each followed by "&".
  std::string Serialize() const;
  // Starts from a cleared record; a text without exactly four "&" fields leaves it so. Entries that are not the UID
  // of a region of the map are skipped.
  void UnSerialize(std::string_view text);

  // The faction's records of a list's regions, in list order, made when missing.
  std::vector<TRegion*> Records(const TIntList& list) const;

  TFaction* Faction = nullptr;  // the owner; not owned
  int32_t Counter = 0;
  // The lists hold region UIDs, not the records: a record the faction frees later leaves nothing dangling here,
  // and Records gives the faction's records when they are wanted.
  TIntList TargetRegions;     // landing targets, refilled by the amphibious phase every pass
  TIntList AltTargetRegions;  // second targets, filled only by a saved game
  TIntList StoredRegions;     // kept and saved only
};

}  // namespace tolk
