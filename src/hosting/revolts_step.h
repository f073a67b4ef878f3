// The phases of the advanced revolts step of the turn, for the step itself and for the tests of each phase.
#pragma once
#include <cstdint>
#include <vector>

namespace tolk {

class TFaction;
class THost;

// What the colonial module's tribal-revolt step left for one region: the
// faction likeliest to revolt there (nullptr when none) and its risk in
// hundredths of a percent.
struct TRegionRevoltRisk {
  TFaction* Revolter = nullptr;
  int32_t Risk = 0;
};

// The revolter and risk of every region, by region UID.
std::vector<TRegionRevoltRisk> CurrentRevoltRisks(int32_t regionCount);
// Running revolts are won or lost.
void SettleRunningRevolts(THost& host);
// New revolts break out by the regions' risks (one entry per region UID).
void StartNewRevolts(THost& host, const std::vector<TRegionRevoltRisk>& risks);
// Running revolts may raise a reinforcement.
void ReinforceRunningRevolts(THost& host);
// Regions the rebels hold may rejoin a loyal neighbour.
void RejoinRebelRegions(THost& host);

}  // namespace tolk
