// Small records shared by several subsystems: losses, region links, supply bookkeeping, battle bonuses, commander modifiers and replacement pools.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

class TAbiDef;

// An owning list in the order items were added. Get of an index outside
// 0..Count-1 gives nullptr rather than reading past the end.
template <typename T>
class TOwningList {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  T* Get(int32_t index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
  }
  // Takes ownership and returns the index; a null item is refused (-1).
  int32_t Add(std::unique_ptr<T> item) {
    if (!item) return -1;
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  void Clear() { items_.clear(); }
  // Frees the items from position count on; the others stay where they are.
  void Truncate(int32_t count) {
    if (count >= 0 && count < Count()) items_.resize(static_cast<size_t>(count));
  }

  typename std::vector<std::unique_ptr<T>>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<std::unique_ptr<T>>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

// The losses of one stack in one kind of event of a turn. The faction turns
// each record into turn messages chosen by Kind: 0 weather, 1 bombardment,
// 2 retreat, 3 siege, 4 out of supply, 5 forced march.
class TLoss {
 public:
  TLoss(int32_t groupUID, std::string groupName, int32_t regionUID, int32_t day, uint8_t kind);

  int32_t GroupUID;
  std::string GroupName;  // the stack's name when the loss was recorded
  int32_t RegionUID;
  int32_t Day;
  int32_t LostCount = 0;
  // Lost elements below the recorder's size threshold; the others are named below.
  int32_t LostMinorCount = 0;
  std::vector<std::string> LandNames;
  std::vector<std::string> NavalNames;
  std::vector<std::string> AirNames;
  std::vector<std::string> ExtraNames;
  uint8_t Kind;

  bool IsWeatherLoss() const { return Kind == 0; }
  bool IsBombardmentLoss() const { return Kind == 1; }
  bool IsRetreatLoss() const { return Kind == 2; }
  bool IsSiegeLoss() const { return Kind == 3; }
  bool IsOutOfSupplyLoss() const { return Kind == 4; }
  bool IsForcedMarchLoss() const { return Kind == 5; }
};

// A faction's losses in the order recorded.
class TLossList : public TOwningList<TLoss> {
 public:
  // A bad index is logged as critical and gives the first loss, or nullptr
  // when the list is empty.
  TLoss* Get(int32_t index) const;
};

// A link of a region definition to another region.
class TRegionLink {
 public:
  explicit TRegionLink(int32_t regionUID = -1) : RegionUID(regionUID) {}
  int32_t RegionUID;
  // The link kind code of a region file's jump-link entry; -1 for none.
  int32_t JumpLink = -1;
};

// The links of a region definition, searched from the first.
class TRegionLinks : public TOwningList<TRegionLink> {
 public:
  // Appends a new link to regionUID (JumpLink -1) and returns it.
  TRegionLink* AddLink(int32_t regionUID);
  // The first link to regionUID, or nullptr.
  TRegionLink* FindLink(int32_t regionUID) const;
};

// Per-region bookkeeping of the supply distribution.
class TSupplyInfo {
 public:
  explicit TSupplyInfo(int32_t key = -1) : Key(key) {}
  int32_t Key;     // the region UID
  TIntList UIDs;   // the targets: the region itself and/or stacks in it
  int32_t Value = -1;  // the distance in days, -1 until found
  // The transport availability under which Value was found.
  bool RailUsable = false;
  bool RiverUsable = false;
};

class TSupplyInfos : public TOwningList<TSupplyInfo> {
 public:
  // The first record of key; when there is none and createIfMissing is set,
  // a new record of key appended; else nullptr.
  TSupplyInfo* Find(int32_t key, bool createIfMissing);
};

// A set of battle modifiers from abilities: percentage factors (100 is
// neutral) and additive bonuses (0 is neutral). Stacks build one per ability
// entry and sum the entries that apply into one descriptor.
class TBattleBonusAbiDesc {
 public:
  TBattleBonusAbiDesc() { Reset(); }

  int32_t OffFirePct;
  int32_t DefFirePct;
  int32_t Initiative;
  int32_t ROF;
  int32_t ProtBonus;
  int32_t TQBonus;
  int32_t AssaultPct;
  int32_t RiverCrossingPct;
  int32_t BeachLandingPct;
  int32_t ChargeBonus;
  int32_t CounterChargeBonus;
  // The ability definition an entry comes from; the definitions outlive every descriptor.
  const TAbiDef* Ability;
  // The element the entry applies to; -1 for any.
  int32_t Index;

  // Every field back to its default.
  void Reset();
  // True when a factor differs from 100 or a bonus from 0; Ability and Index do not count.
  bool IsModified() const;
  // Sums an entry into this descriptor: each factor becomes v x p / 100
  // (truncated) and each bonus v + b. Both are formed in 64 bits and clamped
  // to the 32-bit range, so extreme entries saturate instead of wrapping.
  // Ability and Index are left as they are.
  void AddEntry(const TBattleBonusAbiDesc& entry);
};

// A faction's commander-in-chief ability modifiers in one theater.
class TCICAbiMods {
 public:
  static constexpr int ModCount = 40;
  int32_t Key = -1;  // the theater
  std::array<int32_t, ModCount> Mods{};
};

// One replacement pool of a faction: a count per unit family 0 .. 199.
class TRempls {
 public:
  static constexpr int FamilyCount = 200;
  std::array<int32_t, FamilyCount> Counts{};
  // True when all counts are 0; the faction writes only pools that are not empty.
  bool IsEmpty() const;
};

}  // namespace tolk
