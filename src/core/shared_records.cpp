// Small records shared by several subsystems: losses, region links, supply bookkeeping, battle bonuses, commander modifiers and replacement pools.
#include "core/shared_records.h"

#include <algorithm>
#include <utility>

#include "core/log.h"
#include "core/percentages.h"

namespace tolk {

// Builds and looks up small game records. The lists hand out plain pointers to entries they go on
// owning, and lookups by key walk the list from the front. Battle bonuses start from a neutral
// state, take in entries one after another and can then be tested for any change.
TLoss::TLoss(int32_t groupUID, std::string groupName, int32_t regionUID, int32_t day, uint8_t kind)
    : GroupUID(groupUID), GroupName(std::move(groupName)), RegionUID(regionUID), Day(day), Kind(kind) {}

TLoss* TLossList::Get(int32_t index) const {
  if (index >= 0 && index < Count()) return TOwningList<TLoss>::Get(index);
  // A bad index costs one turn message at most: no reason to end the program.
  WriteLog({"TLossList.Get", "TLossList Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError,
           ChannelMain);
  return TOwningList<TLoss>::Get(0);  // nullptr when the list is empty
}

// Does not look for an existing link to the same region; with duplicates, FindLink returns the
// first in list order.
TRegionLink* TRegionLinks::AddLink(int32_t regionUID) {
  auto link = std::make_unique<TRegionLink>(regionUID);
  // Taken before the move, which leaves the local pointer null.
  TRegionLink* added = link.get();
  Add(std::move(link));
  return added;
}

TRegionLink* TRegionLinks::FindLink(int32_t regionUID) const {
  for (const auto& link : *this)
    if (link->RegionUID == regionUID) return link.get();
  return nullptr;
}

// Returns nullptr only when the key is absent and createIfMissing is false.
TSupplyInfo* TSupplyInfos::Find(int32_t key, bool createIfMissing) {
  for (const auto& info : *this)
    if (info->Key == key) return info.get();
  if (!createIfMissing) return nullptr;
  auto info = std::make_unique<TSupplyInfo>(key);
  TSupplyInfo* added = info.get();
  Add(std::move(info));
  return added;
}

// Neutral is 100 for percentages and 0 for bonuses; IsModified tests against the same values, so
// change both together.
void TBattleBonusAbiDesc::Reset() {
  OffFirePct = 100;
  DefFirePct = 100;
  Initiative = 0;
  ROF = 0;
  ProtBonus = 0;
  TQBonus = 0;
  AssaultPct = 100;
  RiverCrossingPct = 100;
  BeachLandingPct = 100;
  ChargeBonus = 0;
  CounterChargeBonus = 0;
  Ability = nullptr;
  Index = -1;
}

// Ability and Index are left out: they alone do not make a record modified.
bool TBattleBonusAbiDesc::IsModified() const {
  return OffFirePct != 100 || DefFirePct != 100 || AssaultPct != 100 || RiverCrossingPct != 100 ||
         BeachLandingPct != 100 || Initiative != 0 || ROF != 0 || ProtBonus != 0 || TQBonus != 0 ||
         ChargeBonus != 0 || CounterChargeBonus != 0;
}

namespace {
// The product is formed in 64 bits, then division drops the fraction: 75 at 75 percent gives 56.
void MultiplyPercent(int32_t& v, int32_t p) { v = ClampToInt32(static_cast<int64_t>(v) * p / 100); }
void AddBonus(int32_t& v, int32_t b) { v = ClampToInt32(static_cast<int64_t>(v) + b); }
}  // namespace

// Percentages compound while bonuses add up, so a freshly Reset entry changes nothing. Truncation
// at each step makes order matter: 33 by 50 then 200 gives 32, the reverse 33.
void TBattleBonusAbiDesc::AddEntry(const TBattleBonusAbiDesc& entry) {
  MultiplyPercent(OffFirePct, entry.OffFirePct);
  MultiplyPercent(DefFirePct, entry.DefFirePct);
  MultiplyPercent(AssaultPct, entry.AssaultPct);
  MultiplyPercent(RiverCrossingPct, entry.RiverCrossingPct);
  MultiplyPercent(BeachLandingPct, entry.BeachLandingPct);
  AddBonus(Initiative, entry.Initiative);
  AddBonus(ROF, entry.ROF);
  AddBonus(ProtBonus, entry.ProtBonus);
  AddBonus(TQBonus, entry.TQBonus);
  AddBonus(ChargeBonus, entry.ChargeBonus);
  AddBonus(CounterChargeBonus, entry.CounterChargeBonus);
}

// Tests each count, not the sum, so 5 and -5 do not pass as empty.
bool TRempls::IsEmpty() const {
  return std::all_of(Counts.begin(), Counts.end(), [](int32_t count) { return count == 0; });
}

}  // namespace tolk
