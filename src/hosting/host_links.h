// What the turn processor asks of the computer opponent, the console, the replays and the unit rules, until those are written.
#pragma once
#include <cstdint>

namespace tolk {

class THost;

namespace host_links {

// The computer opponent writes the orders of the factions it plays; false
// when one of them failed. Without it no faction is played.
bool AIEngineExecute(THost& host);
// Applies the console's pending requests (player faction, reveal, queued
// diplomatic objects) and clears them.
void ApplyConsoleRequests();
// Adds to OMBRegions the regions of the factions' naval pools and blockade
// runners, then the off-map regions.
void GatherOMBRegions(THost& host);
// Every unit with queued orders makes its first queued order the current one.
void EndUnitsStartOfTurn();
// The replays of the turn: prepared at its start, one shot a day, saved at its end.
void PrepareReplays(THost& host);
void TakeReplayShots(THost& host);
void SaveReplays(THost& host);

}  // namespace host_links
}  // namespace tolk
