// The list of the factions of a game: its look-ups, its rankings, the reading of blocks into it, and the game's own list.
#include "factions/factions.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/game_links.h"
#include "forces/dropped_force_blocks.h"
#include "forces/force_index.h"
#include "forces/group.h"

namespace tolk {

TFactions* factions_detail::GameListFast = nullptr;

namespace {

// The power totals by slot: land and domain 1, naval, land, domain 1.
constexpr size_t PowerNaval = 1;
constexpr size_t PowerLand = 2;
constexpr size_t PowerDomain1 = 3;

// The widest span of faction UIDs kept in a table, for a list of count
// factions: room for a few gaps (a faction removed, UIDs reserved between
// them), never more than a few hundred slots.
int64_t UIDTableSpanLimit(size_t count) { return static_cast<int64_t>(count) * 4 + 64; }

struct GameListHolder {
  std::unique_ptr<TFactions> list;
  ~GameListHolder() {
    list.reset();
    factions_detail::GameListFast = nullptr;
  }
};

std::unique_ptr<TFactions>& GameList() {
  static GameListHolder holder;
  return holder.list;
}

}  // namespace

TFactions::TFactions(TGameSim* owner) : Owner(owner) {
  if (!owner) WriteLog({"TFactions.Create", "Erroneous object creation."}, LogCritical);
}

TFactions::TFactions(TGameSim* owner, GameListTag) : Owner(owner), indexesForces_(true) {}

TFactions::~TFactions() {
  for (auto& list : KindLists) list.clear();
  byUID_.clear();
  byTag_.clear();
  byUIDTable_.clear();
  items_.clear();
}

int32_t TFactions::AddFaction(std::unique_ptr<TFaction> faction) {
  if (!faction) return -1;
  faction->Factions = this;
  faction->Sim = Owner;
  items_.push_back(std::move(faction));
  IndexFaction(items_.back().get());
  RebuildUIDTable();
  return Count() - 1;
}

void TFactions::RemoveFaction(TFaction* faction) {
  const auto it = std::find_if(items_.begin(), items_.end(), [faction](const auto& item) { return item.get() == faction; });
  if (it == items_.end()) return;
  for (auto& list : KindLists) std::erase(list, faction);
  items_.erase(it);
  Reindex();
}

void TFactions::Clear() {
  for (auto& list : KindLists) list.clear();
  byUID_.clear();
  byTag_.clear();
  byUIDTable_.clear();
  // The game's own list is cleared only as the game is dropped, mostly for
  // the next one to be read: its stacks, units and elements keep their
  // memory for those the reading makes. Other lists (the orders' copies of
  // the factions) hand theirs back to the system allocator.
  std::optional<TDroppingGame> dropping;
  if (indexesForces_) dropping.emplace();
  // Freed from the last, as a game is dropped: nothing a faction frees asks
  // the list, so its look-ups are not rebuilt for each faction that goes.
  while (!items_.empty()) items_.pop_back();
}

void TFactions::IndexFaction(TFaction* faction) {
  // try_emplace keeps an entry already there: the first faction in list
  // order answers, as a scan in list order would.
  byUID_.try_emplace(faction->UID, faction);
  std::string tag = faction->GetFactionTag();
  if (!tag.empty()) byTag_.try_emplace(std::move(tag), faction);
}

void TFactions::Reindex() {
  byUID_.clear();
  byTag_.clear();
  for (const auto& faction : items_) IndexFaction(faction.get());
  RebuildUIDTable();
}

void TFactions::RebuildUIDTable() {
  byUIDTable_.clear();
  uidTableBase_ = 0;
  if (items_.empty()) return;
  int32_t lowest = items_.front()->UID;
  int32_t highest = lowest;
  for (const auto& faction : items_) {
    lowest = std::min(lowest, faction->UID);
    highest = std::max(highest, faction->UID);
  }
  // 64 bits: the UIDs of a damaged file may lie at both ends of the range.
  const int64_t span = static_cast<int64_t>(highest) - lowest + 1;
  if (span > UIDTableSpanLimit(items_.size())) return;
  uidTableBase_ = lowest;
  byUIDTable_.assign(static_cast<size_t>(span), nullptr);
  for (const auto& faction : items_) {
    TFaction*& slot = byUIDTable_[static_cast<size_t>(faction->UID - lowest)];
    if (!slot) slot = faction.get();  // the first in list order answers, as in byUID_
  }
}

TFaction* TFactions::GetFactionByUIDOutsideTable(int32_t uid, bool logMiss) const {
  // With a table, every faction's UID lies in it: a UID outside it, or an
  // empty slot, is a miss.
  if (byUIDTable_.empty()) {
    if (const auto it = byUID_.find(uid); it != byUID_.end()) return it->second;
  }
  if (logMiss) WriteLog({"TFactions.GetFactionByUID", "The faction of UID", uid, "was not found"}, LogCritical);
  return nullptr;
}

TFaction* TFactions::GetFactionByFactionTag(std::string_view tag, bool logMiss) const {
  const auto it = byTag_.find(std::string(tag));
  if (it != byTag_.end()) return it->second;
  if (logMiss)
    WriteLog({"TFactions.GetFactionByFactionTag", "The faction with Tag ", tag, "was not found"}, LogCritical);
  return nullptr;
}

TFaction* TFactions::GetFactionByDef(const TFactionDef* def) const {
  if (!def) return nullptr;
  for (const auto& faction : items_)
    if (faction->DefUID == def->UID) return faction.get();
  return nullptr;
}

TGroup* TFactions::GetGroupByUID(int32_t uid) const {
  if (indexesForces_) {
    TGroup* group = TForceIndex::FindGroup(uid);
    if (!group) return nullptr;
    const TFaction* faction = GetFactionByUID(group->FactionUID, false);
    return faction && faction->GetGroupByUID(uid, true) == group ? group : nullptr;
  }
  for (const auto& faction : items_)
    if (TGroup* group = faction->GetGroupByUID(uid, true)) return group;
  return nullptr;
}

TFaction* TFactions::GetRebelFaction() const {
  for (const char* tag : {"REB", "SLV", "NON"})
    if (TFaction* faction = GetFactionByFactionTag(tag, false)) return faction;
  return nullptr;
}

void TFactions::RestorePowerValues() {
  for (const auto& faction : items_) {
    faction->RestorePowerValues();
    faction->PowerTotals[4] = faction->PowerTotals[PowerNaval];
  }
}

void TFactions::FindStrongests(TDoubleList& target, int32_t relation, bool clearFirst, const TFaction* faction,
                               int32_t domain, int32_t maxCount) const {
  if (clearFirst) target.Clear();
  TDoubleList candidates;
  for (int32_t index = 0; index < Count() && candidates.Count() < maxCount; ++index) {
    const TFaction* other = GetFaction(index);
    if (other == faction) continue;
    if (relation == 3 && !other->IsEnemyOf(faction)) continue;
    if (relation == 1 && !other->IsAlliedWith(faction)) continue;
    if (relation == 2 && !other->IsNeutralTo(faction)) continue;
    const std::string_view tag = other->FactionTagView();
    if (tag == "NON" || tag == "REB") continue;
    if (target.HasKey(index)) continue;
    const auto& totals = other->PowerTotals;
    int64_t power = 0;
    switch (domain) {
      case -1:
        power = static_cast<int64_t>(totals[PowerLand]) + totals[PowerDomain1] + totals[PowerNaval];
        break;
      case 0:
        power = totals[PowerLand];
        break;
      case 1:
        power = totals[PowerDomain1];
        break;
      case 2:
        power = totals[PowerNaval];
        break;
      default:
        WriteLog({"TFactions.FindStrongests", "Erroneous entry parameter.", domain}, LogError);
        break;
    }
    // The sum of three totals can pass the 32-bit range; it then counts as the largest power.
    candidates.Add(index, static_cast<int32_t>(std::clamp<int64_t>(power, INT32_MIN, INT32_MAX)));
  }
  target.AddFrom(candidates, false);
  target.Sort(true, true);
}

int32_t TFactions::GetScarcestTradedAsset() const {
  const TMerchandises* merchandises = GameMerchandises();
  return merchandises ? GetScarcestTradedAsset(*merchandises) : -1;
}

int32_t TFactions::GetScarcestTradedAsset(const TMerchandises& merchandises) const {
  TDoubleList totals;
  for (const auto& faction : items_) {
    if (faction->GetFactionKind() == 3) continue;
    const TDoubleList& stock = faction->Resources;
    for (int32_t i = 0; i < stock.Count(); ++i) {
      const int32_t amount = stock.Values().Get(i);
      if (amount == 0) continue;
      const TMerchandise* merchandise = merchandises.Get(stock.Keys().Get(i));
      if (!merchandise || !merchandise->CanTrade) continue;
      totals.SetValue(stock.Keys().Get(i), amount, true, true);
    }
  }
  if (totals.Count() == 0) return -1;
  totals.Sort(true, true);
  return totals.Keys().Get(totals.Count() - 1);
}

int32_t TFactions::GetBusinessMerchandise() const {
  const TMerchandises* merchandises = GameMerchandises();
  return merchandises ? GetBusinessMerchandise(*merchandises) : -1;
}

int32_t TFactions::GetBusinessMerchandise(const TMerchandises& merchandises) const {
  int32_t best = -1;
  int64_t bestTotal = 0;
  for (int32_t uid = 0; uid < merchandises.Count(); ++uid) {
    const TMerchandise* merchandise = merchandises.Get(uid);
    if (!merchandise || !merchandise->HasAttribute(BusinessmenTag)) continue;
    // Summed in 64 bits: many factions' large stocks would overflow a 32-bit total.
    int64_t total = 0;
    for (const auto& faction : items_)
      if (faction->GetFactionKind() != 3) total += faction->GetResource(uid);
    if (best < 0 || total > bestTotal) {
      best = uid;
      bestTotal = total;
    }
  }
  return best;
}

void TFactions::ClearTurnMessages() {
  for (const auto& faction : items_) faction->Events->Clear();
}

void TFactions::RefillKindLists() {
  for (auto& list : KindLists) list.clear();
  for (const auto& faction : items_) {
    const int32_t kind = faction->GetFactionKind();
    const size_t slot = kind >= 1 && kind <= 3 ? static_cast<size_t>(kind) : 0;
    KindLists[slot].push_back(faction.get());
  }
}

TFactions& MakeGameFactions() {
  auto& list = GameList();
  if (!list) list.reset(new TFactions(nullptr, TFactions::GameListTag{}));
  factions_detail::GameListFast = list.get();
  return *list;
}

void ResetGameFactions(TGameSim* owner) {
  auto& list = GameList();
  factions_detail::GameListFast = nullptr;
  list.reset();
  list.reset(new TFactions(owner, TFactions::GameListTag{}));
  factions_detail::GameListFast = list.get();
}

}  // namespace tolk
