// What the market step of the turn decides by itself, for the tests: the weight of a sale offer in the draw of a seller.
#pragma once
#include <cstdint>

namespace tolk {

class TEcoResourceInfos;
class TFaction;

// The weight of an offer at its unit price against the lowest unit price of
// its merchandise: (w1 + w2) x round(S / 100), at least 1, where w1 is
// round((lowest / price)^2 x 100), w2 a fifth of the quantity capped by w1,
// and S the seller's trade modifier (100 without a seller).
int32_t MarketOfferWeight(int32_t lowestUnitPrice, const TEcoResourceInfos& offer, const TFaction* seller);

}  // namespace tolk
