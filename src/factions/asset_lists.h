// Asset lists (merchandise UID to amount) measured and paid against cost records, and their display text.
#pragma once
#include <cstdint>
#include <string>

namespace tolk {

class TDoubleList;
struct TAssetsRec;

// True when the list covers the cost's positive counters at the percentage:
// each cost amount is at most round(list amount x percentage / 100).
// Inflation, victory points, foreign entry and days are not tested.
bool CanCoverAssets(const TDoubleList& list, const TAssetsRec& cost, int32_t percentage);
// When the list covers the whole cost, subtracts every asset of it but days;
// inflation, victory points and foreign entry may go to 0 or below, any
// other pair whose result falls below 1 is removed.
void PayAssetsFromList(TDoubleList& list, const TAssetsRec& cost);
// "amount name" for every pair with a non-zero amount and a known
// merchandise, joined by ", "; withAt puts "@" before each amount, withSection
// "§" after each piece.
void AssetsListToText(const TDoubleList& list, bool withAt, bool withSection, std::string& text);

}  // namespace tolk
