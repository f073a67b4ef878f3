// The battle engine of the turn processor: resolves the battle of the day in a region.
#pragma once
#include <cstdint>
#include <vector>

namespace tolk {

class TFaction;
class THost;

class TBattleEngine {
 public:
  // The owner must be the turn processor.
  explicit TBattleEngine(THost* owner);
  virtual ~TBattleEngine() = default;
  TBattleEngine(const TBattleEngine&) = delete;
  TBattleEngine& operator=(const TBattleEngine&) = delete;

  // Resolves the region's battle of the day; participants is replaced by the
  // factions that own stacks in the region. False only when an error ended
  // the resolution.
  virtual bool CheckBattles(int32_t regionUID, int32_t day, std::vector<TFaction*>& participants);

  THost* Owner;
};

}  // namespace tolk
