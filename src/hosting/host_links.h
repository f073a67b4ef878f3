// What the turn processor asks of the computer opponent, the console, the replays and the unit rules, until those are written.
#pragma once
#include <cstdint>
#include <functional>

namespace tolk {

class TFaction;
class THost;

namespace host_links {

// The computer opponent writes the orders of the factions it plays; false
// when one of them failed. Without it no faction is played.
bool AIEngineExecute(THost& host);
// Applies the console's pending requests (player faction, reveal, queued
// diplomatic objects) and clears them.
void ApplyConsoleRequests();
// Adds the amount to the faction's history under the data UID for the turn.
void FactionHistoryAdd(TFaction& faction, int32_t dataUID, int32_t turn, int32_t amount);
// For tests: what FactionHistoryAdd does instead while the factions keep no
// history; nullptr removes it.
using TFactionHistoryHook = std::function<void(TFaction&, int32_t dataUID, int32_t turn, int32_t amount)>;
void SetFactionHistoryHook(const TFactionHistoryHook* hook);
// The replays of the turn: prepared at its start, one shot a day, saved at its end.
void PrepareReplays(THost& host);
void TakeReplayShots(THost& host);
void SaveReplays(THost& host);

}  // namespace host_links
}  // namespace tolk
