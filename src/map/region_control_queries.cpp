// Who controls a region, whom its population is loyal to, who colonises it and how well a faction sees into it, read from the factions' summaries in the region's shared record.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/random_bag.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The colonial status from which a colonising faction owns the region.
constexpr int32_t ColonialOwnerStatus = 4;

// The summaries of the region's factions, empty for an unknown region.
const TOwningList<TRegionInfos>* InfosOf(const TRegionCmns& commons, int32_t regionUID) {
  const TRegionCmn* common = commons.Get(regionUID);
  return common ? &common->Infos : nullptr;
}

// Fills out with the factions whose value is above 0; returns the sum.
template <typename ValueOf>
int32_t ListAbove(const TRegionCmns& commons, int32_t regionUID, std::vector<TFaction*>& out, ValueOf valueOf) {
  out.clear();
  const auto* infos = InfosOf(commons, regionUID);
  if (!infos) return 0;
  int32_t sum = 0;
  for (const auto& info : *infos) {
    if (!info->Faction || valueOf(*info) <= 0) continue;
    out.push_back(info->Faction);
    sum += valueOf(*info);
  }
  return sum;
}

bool EnemyOfUID(const TFaction& faction, int32_t uid) { return map_links::FactionIsEnemyOfUID(faction, uid); }

}  // namespace

int32_t TRegionCmns::GetControl(int32_t regionUID, TFaction* faction) const {
  const TRegionInfos* info = GetRegionInfos(regionUID, faction);
  return info ? info->Control : 0;
}

int32_t TRegionCmns::GetControlList(int32_t regionUID, std::vector<TFaction*>& out) const {
  return ListAbove(*this, regionUID, out, [](const TRegionInfos& info) { return info.Control; });
}

int32_t TRegionCmns::GetLoyaltyList(int32_t regionUID, std::vector<TFaction*>& out) const {
  return ListAbove(*this, regionUID, out, [](const TRegionInfos& info) { return info.Loyalty; });
}

int32_t TRegionCmns::GetColPenList(int32_t regionUID, std::vector<TFaction*>& out) const {
  return ListAbove(*this, regionUID, out, [](const TRegionInfos& info) { return info.ColonialPen; });
}

int32_t TRegionCmns::GetAlliedControlOf(TFaction* faction, int32_t regionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos || !faction) return 0;
  int32_t sum = 0;
  // A record without control adds nothing whoever holds it, so its faction is
  // not asked about: nearly every faction keeps a record of every region it
  // has seen, and the question was asked millions of times a turn for records
  // that add nothing.
  for (const auto& info : *infos)
    if (info->Control != 0 && info->Faction &&
        map_links::FactionIsAlliedWithUID(*faction, map_links::FactionUID(*info->Faction)))
      sum += info->Control;
  return sum;
}

int32_t TRegionCmns::GetEnemyControl(TFaction* faction, int32_t regionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos || !faction) return 0;
  int32_t sum = 0;
  for (const auto& info : *infos)
    if (info->Faction && EnemyOfUID(*faction, map_links::FactionUID(*info->Faction))) sum += info->Control;
  return sum;
}

namespace {

// The records of the region whose faction is an enemy of the UID (every
// record for -1).
std::vector<const TRegionInfos*> LoyaltyCandidates(const TOwningList<TRegionInfos>& infos, int32_t factionUID) {
  std::vector<const TRegionInfos*> out;
  for (const auto& info : infos) {
    if (!info->Faction) continue;
    if (factionUID != -1 && !EnemyOfUID(*info->Faction, factionUID)) continue;
    out.push_back(info.get());
  }
  return out;
}

const TRegionInfos* TopLoyalty(const std::vector<const TRegionInfos*>& candidates, const TRegionInfos* skip,
                               int32_t below) {
  const TRegionInfos* best = nullptr;
  int32_t bestLoyalty = 0;
  for (const TRegionInfos* info : candidates) {
    if (info == skip || info->Loyalty >= below) continue;
    if (info->Loyalty > bestLoyalty) {
      best = info;
      bestLoyalty = info->Loyalty;
    }
  }
  return best;
}

}  // namespace

TFaction* TRegionCmns::GetMaxLoyaltyFaction(int32_t regionUID, int32_t factionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos) return nullptr;
  const TRegionInfos* top = TopLoyalty(LoyaltyCandidates(*infos, factionUID), nullptr, INT32_MAX);
  return top ? top->Faction : nullptr;
}

TFaction* TRegionCmns::GetSecondLoyaltyFaction(int32_t regionUID, int32_t factionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos) return nullptr;
  const auto candidates = LoyaltyCandidates(*infos, factionUID);
  const TRegionInfos* top = TopLoyalty(candidates, nullptr, INT32_MAX);
  if (!top) return nullptr;
  const TRegionInfos* second = TopLoyalty(candidates, top, top->Loyalty);
  return second ? second->Faction : nullptr;
}

TFaction* TRegionCmns::PickLoyaltyFaction(int32_t regionUID, int32_t excludedFactionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos) return nullptr;
  TRandomPntBag<TFaction> bag;
  for (const auto& info : *infos) {
    if (!info->Faction || info->Loyalty <= 0) continue;
    if (map_links::FactionUID(*info->Faction) == excludedFactionUID) continue;
    bag.Add(info->Faction, false, info->Loyalty);
  }
  return bag.Pick();
}

TFaction* TRegionCmns::GetLoyalFaction(int32_t regionUID) const {
  if (!map_links::GameLoyaltyRule()) return nullptr;
  if (!rulSimpleLoyalty) return GetMaxLoyaltyFaction(regionUID, -1);
  TRegionCmn* common = Get(regionUID);
  if (!common) return nullptr;
  const int32_t shared = common->GetLoyalty();
  if (shared < 0 || !Factions) return nullptr;
  const int32_t favoured = shared <= 50 ? 1 : 0;
  for (int32_t i = 0; i < map_links::FactionCount(*Factions); ++i) {
    TFaction* faction = map_links::FactionAt(*Factions, i);
    if (faction && map_links::FactionSide(*faction) == favoured) return faction;
  }
  return nullptr;
}

TFaction* TRegionCmns::GetTopColonialFaction(int32_t regionUID) const {
  TRegionCmn* common = Get(regionUID);
  if (!common) return nullptr;
  const TOwningList<TRegionInfos>& infos = common->Infos;
  // The standing records change only when the region's summary is rebuilt, which drops the top found (see
  // TopColonialIndex): until then the walk below would find the same one, and the colonial questions ask it for
  // the same region many times a day.
  if (common->TopColonialCount == infos.Count())
    return common->TopColonialIndex >= 0 ? infos.Get(common->TopColonialIndex)->Faction : nullptr;
  TFaction* best = nullptr;
  int32_t bestIndex = -1;
  int32_t bestStatus = -1, bestPen = -1;
  for (int32_t i = 0; i < infos.Count(); ++i) {
    const TRegionInfos& info = *infos.Get(i);
    if (!info.Faction) continue;
    if (info.ColStatus > bestStatus || (info.ColStatus == bestStatus && info.ColonialPen > bestPen)) {
      best = info.Faction;
      bestIndex = i;
      bestStatus = info.ColStatus;
      bestPen = info.ColonialPen;
    }
  }
  common->TopColonialIndex = bestIndex;
  common->TopColonialCount = infos.Count();
  return best;
}

int32_t TRegionCmns::GetMaxColStatus(int32_t regionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  int32_t best = -2;
  if (infos)
    for (const auto& info : *infos) best = std::max(best, info->ColStatus);
  return best;
}

TFaction* TRegionCmns::GetTopOtherColPenFaction(int32_t regionUID, TFaction* faction) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos) return nullptr;
  TFaction* best = nullptr;
  int32_t bestPen = 0;
  for (const auto& info : *infos)
    if (info->Faction && info->Faction != faction && info->ColonialPen > bestPen) {
      best = info->Faction;
      bestPen = info->ColonialPen;
    }
  return best;
}

int32_t TRegionCmns::GetMaxOtherColPen(int32_t regionUID, TFaction* faction) const {
  const auto* infos = InfosOf(*this, regionUID);
  int32_t best = 0;
  if (infos)
    for (const auto& info : *infos)
      if (info->Faction && info->Faction != faction) best = std::max(best, info->ColonialPen);
  return best;
}

int32_t TRegionCmns::GetNonEnemyColPen(TFaction* faction, int32_t regionUID) const {
  const auto* infos = InfosOf(*this, regionUID);
  if (!infos || !faction) return 0;
  int32_t sum = 0;
  for (const auto& info : *infos)
    if (info->Faction && !EnemyOfUID(*faction, map_links::FactionUID(*info->Faction))) sum += info->ColonialPen;
  return sum;
}

TFaction* TRegionCmns::GetColonialOwner(int32_t regionUID) const {
  if (rulColonialMode <= 0) return GetOwner(regionUID);
  TFaction* top = GetTopColonialFaction(regionUID);
  if (!top) return nullptr;
  TListRegions* records = map_links::FactionRegions(*top);
  const TRegion* record = records ? records->Fetch(regionUID, false) : nullptr;
  if (!record || record->ColStatus <= ColonialOwnerStatus) return nullptr;
  return top;
}

bool TRegionCmns::IsUncolonized(int32_t regionUID) const {
  if (rulColonialMode <= 0) return false;
  if (RegionDefs && RegionDefs->IsWaterRegion(regionUID)) return false;
  return GetColonialOwner(regionUID) == nullptr;
}

// ---- Detection ----

namespace {

// The raw detection of the faction in the region; record is the faction's
// record of the region, made when it had none (nullptr when none could be),
// and infos, when asked for, the faction's standing read (nullptr when none).
int32_t RawDetectionOf(const TRegionCmns& commons, int32_t regionUID, TFaction& faction, int32_t medium,
                       TRegion*& record, TRegionInfos** infos = nullptr) {
  TListRegions* records = map_links::FactionRegions(faction);
  record = records ? records->Fetch(regionUID, true) : nullptr;
  TRegionInfos* info = commons.GetRegionInfos(regionUID, &faction);
  if (infos) *infos = info;
  if (!info) return 0;
  if (medium == DetectLand) return info->GetDetectLand();
  if (medium == DetectSea) return info->GetDetectSea();
  return 0;
}

}  // namespace

int32_t TRegionCmns::GetRawDetection(int32_t regionUID, TFaction* faction, int32_t medium) {
  if (!faction) return 0;
  TRegion* record = nullptr;
  return RawDetectionOf(*this, regionUID, *faction, medium, record);
}

int32_t TRegionCmns::GetDetectionLevel(int32_t regionUID, TFaction* faction, int32_t medium) {
  TRegion* record = nullptr;
  int32_t detection = faction ? RawDetectionOf(*this, regionUID, *faction, medium, record) : 0;
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  if (!def) return detection;
  // Detection reaches one link step into the neighbouring regions, one level weaker.
  for (int32_t l = 0; l < def->Links.Count(); ++l)
    detection = std::max(detection, GetRawDetection(def->Links.Get(l)->RegionUID, faction, medium) - 1);
  // The record fetched first is the one a second fetch would find: the
  // records the links made since are added beside it, never in its place.
  // Without one, the fetch is asked again, with its report.
  return detection + (record ? record->AirRecoMod : GetAirReconMod(regionUID, faction));
}

int32_t TRegionCmns::GetDetectionLevel(int32_t regionUID, TFaction& faction, int32_t medium, TDetectionMemo& memo) {
  if (memo.Faction != &faction) {
    memo.Regions.assign(memo.Regions.size(), TDetectionMemo::Found{});
    memo.Levels.assign(memo.Levels.size(), 0);
    memo.Raw.assign(memo.Raw.size(), 0);
    memo.Faction = &faction;
  }
  // Room for every region of the table at once: a slot never filled reads as nothing found or kept, as a slot
  // beyond the end did, and the walk of the links below reads its slots without a check of the size for each.
  const auto count = static_cast<size_t>(Count());
  if (memo.Regions.size() < count) memo.Regions.resize(count);
  // Land and sea detections of kept regions are kept too, each in its own slot.
  const bool keepsRaw = medium == DetectLand || medium == DetectSea;
  if (keepsRaw && memo.Raw.size() < count * 2) memo.Raw.resize(count * 2, 0);
  const size_t side = medium == DetectSea ? 1 : 0;
  // The raw detection as RawDetectionOf finds it, the record and standing kept once both were found quietly.
  const auto raw = [&](int32_t uid, TRegion*& record) {
    const auto slot = static_cast<size_t>(uid);
    if (uid >= 0 && slot < memo.Regions.size() && memo.Regions[slot].Record) {
      const TDetectionMemo::Found& found = memo.Regions[slot];
      record = found.Record;
      int32_t value = 0;
      if (found.Infos && medium == DetectLand) value = found.Infos->GetDetectLand();
      if (found.Infos && medium == DetectSea) value = found.Infos->GetDetectSea();
      // Kept regions are regions of the table (see below), which have their slots.
      if (keepsRaw) memo.Raw[slot * 2 + side] = value + 1;
      return value;
    }
    TRegionInfos* infos = nullptr;
    const int32_t value = RawDetectionOf(*this, uid, faction, medium, record, &infos);
    // Asked quietly: a region without a shared record has reported already, and is not kept. One with a shared
    // record is a region of the table.
    if (record && TUIDObjectList::Get(uid)) {
      // The value was read from this very standing, found as a second look would find it.
      memo.Regions[slot] = {record, infos};
      if (keepsRaw) memo.Raw[slot * 2 + side] = value + 1;
    }
    return value;
  };
  TRegion* record = nullptr;
  int32_t detection = 0;
  if (keepsRaw) {
    // The kept raw detection + 1 of each region for this medium, at every second slot from the medium's own (0: none
    // kept), read only for a region of the table: an empty table has no slots to point into. A first look writes a
    // slot already there and grows no list, so the slots are read where they stand.
    const int32_t* const keptRaw = count > 0 ? memo.Raw.data() + side : nullptr;
    const auto own = static_cast<size_t>(regionUID);
    if (own < count && keptRaw[own * 2] > 0) {
      detection = keptRaw[own * 2] - 1;
      record = memo.Regions[own].Record;
    } else {
      detection = raw(regionUID, record);
    }
    const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
    if (!def) return detection;
    for (const auto& link : def->Links) {
      const int32_t uid = link->RegionUID;
      const auto slot = static_cast<size_t>(uid);
      int32_t value = slot < count ? keptRaw[slot * 2] - 1 : -1;
      if (value < 0) {
        TRegion* linked = nullptr;
        value = raw(uid, linked);
      }
      detection = std::max(detection, value - 1);
    }
  } else {
    // No other medium keeps its raw detection: each region is asked through its kept record and standing.
    detection = raw(regionUID, record);
    const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
    if (!def) return detection;
    for (const auto& link : def->Links) {
      TRegion* linked = nullptr;
      detection = std::max(detection, raw(link->RegionUID, linked) - 1);
    }
  }
  return detection + (record ? record->AirRecoMod : GetAirReconMod(regionUID, &faction));
}

int32_t TRegionCmns::GetKeptDetectionLevel(int32_t regionUID, TFaction& faction, int32_t medium,
                                           TDetectionMemo& memo) {
  const bool keepable = medium >= 0 && medium <= 2 && regionUID >= 0 && regionUID < Count();
  const size_t slot = static_cast<size_t>(regionUID) * 3 + static_cast<size_t>(medium);
  if (keepable && memo.Faction == &faction && slot < memo.Levels.size() && memo.Levels[slot] != 0)
    return memo.Levels[slot] - 1;
  const int32_t level = GetDetectionLevel(regionUID, faction, medium, memo);
  if (!keepable) return level;
  // Kept only when nothing was asked with a report: the region and each neighbour are in the memo.
  const auto kept = [&memo](int32_t uid) {
    return uid >= 0 && static_cast<size_t>(uid) < memo.Regions.size() && memo.Regions[static_cast<size_t>(uid)].Record;
  };
  if (!kept(regionUID)) return level;
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  if (!def) return level;
  for (int32_t l = 0; l < def->Links.Count(); ++l)
    if (!kept(def->Links.Get(l)->RegionUID)) return level;
  if (memo.Levels.size() < static_cast<size_t>(Count()) * 3) memo.Levels.resize(static_cast<size_t>(Count()) * 3, 0);
  memo.Levels[slot] = level + 1;
  return level;
}

int32_t TRegionCmns::GetAirReconMod(int32_t regionUID, TFaction* faction) const {
  if (!faction) return 0;
  TListRegions* records = map_links::FactionRegions(*faction);
  const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  return record ? record->AirRecoMod : 0;
}

// ---- A faction's record ----

int32_t TRegion::GetAlliedControl() const {
  TRegionCmns* commons = map_links::GameRegionCommons();
  TFaction* faction = GetFaction();
  return commons && faction ? commons->GetAlliedControlOf(faction, UID) : 0;
}

}  // namespace tolk
