// The cost record of 27 asset counters and its arithmetic, and the actor pool records that begin with one.
#include "core/assets.h"

#include <algorithm>
#include <stdexcept>

#include "core/percentages.h"

namespace tolk {

namespace {

// The counters in record order, so that At(i) and the walking routines follow it.
constexpr int32_t TAssetsRec::*CounterFields[AssetCounterCount] = {
    &TAssetsRec::Money,         &TAssetsRec::Capital,      &TAssetsRec::Steel,      &TAssetsRec::Coal,
    &TAssetsRec::Goods,         &TAssetsRec::Minerals,     &TAssetsRec::Rare,       &TAssetsRec::Oil,
    &TAssetsRec::Inflation,     &TAssetsRec::Diplomats,    &TAssetsRec::Morale,     &TAssetsRec::VictoryPoints,
    &TAssetsRec::Conscripts,    &TAssetsRec::Officers,     &TAssetsRec::WarSupply,  &TAssetsRec::Supply,
    &TAssetsRec::Ammo,          &TAssetsRec::Power,        &TAssetsRec::RailPool,   &TAssetsRec::RiverPool,
    &TAssetsRec::Days,          &TAssetsRec::EngagementPts, &TAssetsRec::ForeignEntry, &TAssetsRec::Extra1,
    &TAssetsRec::Extra2,        &TAssetsRec::Extra3,       &TAssetsRec::Extra4,
};

void CheckCounter(int i) {
  if (i < 0 || i >= AssetCounterCount) throw std::out_of_range("TAssetsRec counter " + std::to_string(i));
}

}  // namespace

int32_t& TAssetsRec::At(int i) {
  CheckCounter(i);
  return this->*CounterFields[i];
}

int32_t TAssetsRec::At(int i) const {
  CheckCounter(i);
  return this->*CounterFields[i];
}

void ClearCost(TAssetsRec& r) { r = TAssetsRec{}; }

void AddCost(TAssetsRec& r, const TAssetsRec& s) {
  // Summed in 64 bits: a balance at the 32-bit limit stays at the limit.
  for (auto field : CounterFields) r.*field = ClampToInt32(static_cast<int64_t>(r.*field) + s.*field);
}

void ScaleCost(TAssetsRec& r, bool withDays, double factor) {
  for (int i = 0; i < AssetCounterCount; ++i) {
    if (i == acDays && !withDays) continue;
    int32_t& counter = r.*CounterFields[i];
    counter = RoundToInt32(static_cast<double>(counter) * factor);
  }
}

TAssetsRec MaxCost(const TAssetsRec& a, const TAssetsRec& b, bool withDays) {
  TAssetsRec result;
  for (auto field : CounterFields) result.*field = std::max(a.*field, b.*field);
  if (!withDays) result.Days = 0;
  return result;
}

bool IsZeroCost(const TAssetsRec& r) {
  return std::all_of(std::begin(CounterFields), std::end(CounterFields),
                     [&r](auto field) { return r.*field == 0; });
}

void ClearActorPoolRec(TActorPoolRec& rec) { rec = TActorPoolRec{}; }

void ClearComplexActor(TComplexActor& rec) { rec = TComplexActor{}; }

}  // namespace tolk
