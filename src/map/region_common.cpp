// The shared state of every region and the game's table of them: starting state, storage, look-ups, getters and setters.
#include "map/region_common.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/fields.h"
#include "core/freed_blocks.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "core/uids.h"
#include "forces/group.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The development that each development level stands for; a level outside
// 0..3 is first brought into it.
int32_t DevelopmentOfLevel(int32_t level) {
  static constexpr std::array<int32_t, 4> development{10, 35, 60, 80};
  return development[static_cast<size_t>(std::clamp(level, 0, 3))];
}

// The detection value of the faction's record of the region, its partners included.
int32_t RecordDetection(TFaction* faction, int32_t regionUID, int32_t medium) {
  TListRegions* records = faction ? map_links::FactionRegions(*faction) : nullptr;
  const TRegion* record = records ? records->Fetch(regionUID, true) : nullptr;
  return record ? record->GetDetectValue(medium, true) : 0;
}

}  // namespace

// ---- TRegionInfos ----

namespace {

// The memory of freed records, for the next record made.
constinit TFreedBlocks freedInfos(sizeof(TRegionInfos));

}  // namespace

void* TRegionInfos::operator new(std::size_t size) { return freedInfos.Take(size); }

void TRegionInfos::operator delete(void* block, std::size_t size) noexcept { freedInfos.Give(block, size); }

bool TRegionInfos::KeepsFreedMemory() { return TFreedBlocks::Keeps; }

// Nothing is cached or described yet; the colonial status is "unclaimed".
TRegionInfos::TRegionInfos(TRegionCmn* common) : Common(common) {}

int32_t TRegionInfos::GetDetectLand() {
  if (DetectLandCache == -1) DetectLandCache = RecordDetection(Faction, RegionUID, DetectLand);
  return DetectLandCache;
}

int32_t TRegionInfos::GetDetectSea() {
  if (DetectSeaCache == -1) DetectSeaCache = RecordDetection(Faction, RegionUID, DetectSea);
  return DetectSeaCache;
}

// ---- TRegionCmn ----

// The starting state of a region's shared record: the default development
// level of the rules, no loyalty (-1), open, not pillaged, no stocks or
// production, fog not computed, and empty summaries. The name is the region's own.
TRegionCmn::TRegionCmn(int32_t uid, TRegionCmns* commons)
    : Commons(commons), Groups(std::make_unique<TListGroups>(false)), Structures(uid, false) {
  UID = uid;
  SetDevLevel(civDefaultLevel);
  // Without a region table (a tool, a test) the record simply has no name yet.
  if (RegionDefs) {
    if (const TRegionDef* def = RegionDefs->Get(uid)) Name = def->Name;
  }
}

// Frees the summaries and working lists; the stacks and structures listed
// belong to the factions and stay.
TRegionCmn::~TRegionCmn() = default;

TRegionDef* TRegionCmn::GetDef() const { return RegionDefs ? RegionDefs->Get(UID) : nullptr; }

void TRegionCmn::SetSupplyStock(int32_t value) { SupplyStock = std::max(value, 0); }

void TRegionCmn::SetAmmoStock(int32_t value) { AmmoStock = std::max(value, 0); }

void TRegionCmn::SetPowerStock(int32_t value) { PowerStock = std::max(value, 0); }

void TRegionCmn::SetMoneyProd(int32_t value) { MoneyProd = std::max(value, 0); }

void TRegionCmn::SetWSUProd(int32_t value) { WSUProd = std::max(value, 0); }

void TRegionCmn::SetConsProd(int32_t value) { ConsProd = std::max(value, 0); }

int32_t TRegionCmn::GetLoyalty() {
  Loyalty = Clamp(Loyalty, -1, 100);
  return Loyalty;
}

void TRegionCmn::SetLoyalty(int32_t value) { Loyalty = Clamp(value, -1, 100); }

int32_t TRegionCmn::GetDevLevel() {
  if (DevLevel > 3) DevLevel = 3;
  return DevLevel;
}

void TRegionCmn::SetDevLevel(int32_t level) {
  DevLevel = std::clamp(level, 0, 3);
  Development = DevelopmentOfLevel(DevLevel);
}

// The level follows the development as stored: a value outside 0..100 would
// otherwise give a level below 0 (or far above 3) that no table of levels has.
void TRegionCmn::SetDevelopment(int32_t value) {
  if (value == Development) return;
  Development = Clamp(value, 0, 100);
  DevLevel = Development / 25;
}

int32_t TRegionCmn::GetPopTotalRaw() const { return PopTotal; }

TGroup* TRegionCmn::GetGroupByUID(int32_t factionUID, int32_t groupUID) const {
  for (int32_t i = 0; i < Groups->Count(); ++i) {
    TGroup* group = Groups->Get(i);
    if (group->UID != groupUID) continue;
    if (group->FactionUID == factionUID) return group;
    WriteLog({"TRegionCmn.GetGroupByUID", "Wrong faction reference in region (UID):", UID, "Faction (UID):",
              factionUID, "Group (UID/Name):", group->UID, StackLabel(*group)},
             LogCritical);
    return nullptr;
  }
  return nullptr;
}

// ---- TRegionCmns ----

// One record per region definition, record i for region i.
TRegionCmns::TRegionCmns(TGameSim* gameSim, TFactions* factions) : GameSim(gameSim), Factions(factions) {
  const int32_t count = RegionDefs ? RegionDefs->Count() : 0;
  for (int32_t i = 0; i < count; ++i) Add(std::make_unique<TRegionCmn>(i, this));
  for (int32_t i = 0; i < Count(); ++i) {
    const TUIDObject* item = TUIDObjectList::Get(i);
    if (item->UID != i)
      WriteLog({"TRegionCmns.Create", "Region Commons numbering discrepancies (Index/UID)", i, item->UID},
               LogCritical);
  }
}

TRegionCmns::~TRegionCmns() = default;

int32_t TRegionCmns::Add(std::unique_ptr<TRegionCmn> common) {
  if (!common) return -1;
  const int32_t uid = common->UID;
  const int32_t count = Count();
  const bool inOrder = count == 0 || TUIDObjectList::Get(count - 1)->UID <= uid;
  TUIDObjectList::Add(std::move(common));
  if (!inOrder) Sort([](const TUIDObject& a, const TUIDObject& b) { return CompareUID(a, b); });
  return FastFind(uid);
}

// The record is the item at the region's index. An index outside the table
// answers nothing, with a log line, rather than a record of another region.
TRegionCmn* TRegionCmns::ReportMissingCommon(int32_t regionUID) {
  WriteLog({"TRegionCmns.Get", "Region common infos not found for region UID:", regionUID}, LogError);
  return nullptr;
}

TRegionCmn* TRegionCmns::FetchOtherUID(TRegionCmn* common) {
  if (!FullDebug) return common;
  WriteLog({"TRegionCmns.Fetch", "Erroneous logic, please verify."}, LogError);
  return nullptr;
}

void TRegionCmns::Update(int32_t regionUID, int32_t flags) {
  if (UpdatesSuspended) return;
  TRegionCmn* common = Fetch(regionUID);
  if (!common) {
    // A region outside the map has nothing to rebuild.
    WriteLog({"TRegionCmns.Update", "Region common infos not found for region UID:", regionUID}, LogError);
    return;
  }
  common->Update(flags);
}

TRegionInfos* TRegionCmns::GetRegionInfos(int32_t regionUID, TFaction* faction) const {
  const TRegionCmn* common = Get(regionUID);
  if (!common) {
    WriteLog({"TRegionCmns.GetRegionInfos", "Region common infos not found for region UID:", regionUID}, LogError);
    return nullptr;
  }
  for (const auto& infos : common->Infos)
    if (infos->Faction == faction) return infos.get();
  return nullptr;
}

void TRegionCmns::GetRegionFactionsList(int32_t regionUID, std::vector<TFaction*>& list) const {
  list.clear();
  const TRegionCmn* common = Get(regionUID);
  if (!common) return;
  for (const auto& infos : common->Infos)
    if (std::find(list.begin(), list.end(), infos->Faction) == list.end()) list.push_back(infos->Faction);
}

}  // namespace tolk
