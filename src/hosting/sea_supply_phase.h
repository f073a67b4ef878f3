// The sea phase of the supply distribution: each faction's naval pools carry stocks from harbours with spare supply
// to coastal depots and harbours that lack it.
#pragma once

namespace tolk {

class TGameSim;
class THost;

// For every faction but the tribal ones and every entry of its naval pool list, in list order: draws pairs of a
// source harbour and a destination until the pool's capacity or either list runs out, moves the stocks and counts
// them in the sea flow counters, and tells the faction how much of the pool was used.
void MakeSeaSupplyDistribution(THost& host, TGameSim& sim);

}  // namespace tolk
