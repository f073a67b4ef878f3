// The colonial module as the faction score reads it: the colonial areas each faction leads, by status.
#pragma once
#include <cstdint>

namespace tolk {

class TFaction;

class TColonialModule {
 public:
  // For every area whose dominant faction is faction, the counter of the
  // area's status (0 .. 4) grows by one; other statuses count nowhere.
  void CountLeadAreasByStatus(const TFaction* faction, int32_t& c0, int32_t& c1, int32_t& c2, int32_t& c3,
                              int32_t& c4) const;
};

// The game's colonial module; nullptr without a game.
TColonialModule* GameColonialModule();

}  // namespace tolk
