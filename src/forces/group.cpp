// Stacks: creation from a record, the starting state, the lookups by UID, the guarded position setters, and the storage of stack lists.
#include "forces/group.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/log.h"
#include "core/uids.h"
#include "definitions/terrains.h"
#include "factions/factions.h"
#include "forces/command_links.h"
#include "forces/dropped_force_blocks.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* GroupLabel = "Group (UID, Name):";

void ReportCreationFailure(const char* what) {
  WriteLog({"TGroup.Create", std::string("Initialization failure on group creation, ") + what}, LogCritical);
}

// 0 is no faction or stack in a target field.
int32_t TargetOrNone(int32_t value) { return value == 0 ? -1 : value; }

}  // namespace

void InitGroupStruc(TGroupStruc& record) { record = TGroupStruc{}; }

void InitSplitOrder(TSplitOrder& order) { order = TSplitOrder{}; }

void InitDamageOrder(TDamageOrder& order) { order = TDamageOrder{}; }

// The common starting state of both creation paths. The member defaults give
// the empty lists, the not-computed caches (-1 or the lowest integer), no
// intercept target, no headquarters index and the reserve posture 1; the
// terrain needs get one not-computed entry per terrain of the terrain table
// (none before it exists, as in a tool or a test), and the terrain abilities
// of the commander and the units none until one is first asked (see
// CacheSlot). ROE starts at 1 when
// the rules of engagement are played; without them it is never read. The AI
// agendas list starts empty; the computer opponent's phases fill it.
namespace {
// Not-computed terrain needs for a terrain table of up to its length: a new stack's needs are copied from it as one
// block of memory, where filling them would set each entry in turn. A longer table is filled.
constexpr auto NotComputedTerrainNeeds = [] {
  std::array<int32_t, 64> needs{};
  needs.fill(CacheNotComputed);
  return needs;
}();
}  // namespace

TGroup::TGroup() {
  Agendas = NewStackAgendas();
  const size_t terrainCount = TerrainDefs ? static_cast<size_t>(TerrainDefs->Count()) : 0;
  if (terrainCount <= NotComputedTerrainNeeds.size())
    TerrainCache.assign(NotComputedTerrainNeeds.begin(), NotComputedTerrainNeeds.begin() + terrainCount);
  else
    TerrainCache.assign(terrainCount, CacheNotComputed);
  SetROE(1);
}

namespace {
// The memory of the stacks freed while a game is dropped, for those the next game's reading makes.
constinit TDroppedForceBlocks freedStacks(sizeof(TGroup));
}  // namespace

void* TGroup::operator new(std::size_t size) { return freedStacks.Take(size); }

void TGroup::operator delete(void* block, std::size_t size) noexcept { freedStacks.Give(block, size); }

const TDroppedForceBlocks& DroppedStackBlocks() { return freedStacks; }

bool DroppedForceBlocksKept() { return TDroppedForceBlocks::Keeps; }

// The owned lists, records and caches are members; the units go last. The
// stack leaves the index first, so that no look-up answers a freed stack.
TGroup::~TGroup() {
  if (inForceIndex_) TForceIndex::RemoveGroup(this);
}

bool TGroup::JoinIndex(const char* method) {
  if (GameUIDFrozen) return true;
  const TGroup* holder = TForceIndex::FindGroup(UID);
  if (holder && holder != this) {
    WriteLog({method, GroupLabel, UID, GetName(), "{Group} refused, UID already in use:", UID}, LogError);
    return false;
  }
  TForceIndex::AddGroup(this);
  return true;
}

std::unique_ptr<TGroup> TGroup::Create(const TGroupStruc& record, int32_t kindHint) {
  auto group = std::make_unique<TGroup>();
  TGroup& g = *group;
  g.PositionEditable = 1;
  g.UID = MakeGameUID(record.UID);
  g.LinkGroupUID = -1;
  g.SetStartGameSpace(record.StartGameSpace);
  g.SetStartSubSpace(record.StartSubSpace);
  g.EndGameSpace = record.EndGameSpace;
  g.SetEndSubSpace(record.EndSubSpace);
  g.PrevSubSpace = record.PrevSubSpace;
  g.Capacity = record.Capacity;
  g.FactionUID = record.FactionUID;
  g.SetStartX(record.StartX);
  g.SetStartY(record.StartY);
  g.SetEndX(record.EndX);
  g.SetEndY(record.EndY);
  g.TargetFactionUID = TargetOrNone(record.TargetFactionUID);
  g.TargetGroupUID = TargetOrNone(record.TargetGroupUID);
  g.DisengageFactionUID = TargetOrNone(record.DisengageFactionUID);
  g.Heading = record.Heading;
  g.SetEntrenchment(record.Entrenchment);
  g.SpecOrderDays = record.SpecOrderDays;
  g.InterceptFactionUID = record.InterceptFactionUID;
  g.InterceptUnitUID = record.InterceptUnitUID;
  g.SetPosture(record.Posture);
  g.InitialPosture = record.Posture;
  g.RedeployRegionUID = record.RedeployRegionUID;
  g.AuxText = record.AuxText;
  g.PathText.clear();
  g.PositionEditable = 0;
  // A stack that failed its checks is never handed out: its faction would
  // keep a stack without UID, faction or place.
  const std::pair<bool, const char*> checks[] = {
      {g.UID < 0, "UID data"},
      {g.FactionUID == -1, "Faction data"},
      {g.StartGameSpace == -1, "StartGameSpace data"},
      {g.StartSubSpace == -1, "StartSubSpace data"},
      {g.EndGameSpace == -1, "EndGameSpace data"},
      {g.EndSubSpace == -1, "EndSubSpace data"},
  };
  for (const auto& [failed, what] : checks) {
    if (failed) {
      ReportCreationFailure(what);
      return nullptr;
    }
  }
  if (!g.JoinIndex("TGroup.Create")) return nullptr;
  if (record.Name != GeneratedNameRequest) {
    g.SetName(record.Name);
  } else {
    int32_t kind = kindHint;
    if (kind == -1) kind = RegionDefs && RegionDefs->IsLandRegion(g.StartSubSpace) ? LandKind : NavalKind;
    if (TFaction* faction = g.GetFaction()) g.SetName(FactionGroupLabel(*faction, g, kind == LandKind));
  }
  return group;
}

std::unique_ptr<TGroup> TGroup::Create(const BlockLines& lines) {
  auto group = std::make_unique<TGroup>();
  // A block that could not be read gives no stack, rather than one of UID 0
  // in its faction's list.
  if (!group->UnSerialize(lines)) return nullptr;
  return group;
}

void TGroup::SetUID(int32_t uid) {
  TForceIndex::RemoveGroup(this);
  UID = uid;
  for (const auto& unit : units_) unit->ParentGroupUID = uid;
  JoinIndex("TGroup.SetUID");
}

void TGroup::BindUnits(TFactions* factions) {
  for (const auto& unit : units_) unit->SetParentGroup(factions);
}

// ---- Units and lookups ----

TUnit* TGroup::GetUnitByUID(int32_t uid, bool silent) const {
  TUnit* unit = TForceIndex::FindUnit(uid);
  if (unit && unit->GetParentGroup() == this) return unit;
  // A stack outside the index (the orders copy) is searched by itself.
  for (const auto& own : units_) {
    if (own->UID == uid) return own.get();
  }
  if (!silent) WriteLog({"TGroup.GetUnitByUID", "The unit of UID", uid, "was not found"}, LogCritical);
  return nullptr;
}

TSubUnit* TGroup::GetSubUnitByUID(int32_t uid, bool silent) const {
  TSubUnit* subUnit = TForceIndex::FindSubUnit(uid);
  if (subUnit && subUnit->GetGroup() == this) return subUnit;
  BuildSubUnitList();
  for (TSubUnit* own : SubUnits) {
    if (own->UID == uid) return own;
  }
  if (!silent) WriteLog({"TGroup.GetSubUnitByUID", "The subunit of UID", uid, "was not found"}, LogCritical);
  return nullptr;
}

void TGroup::BuildSubUnitList() const {
  // The list is sized once for the elements of all the units and each slot written in place, rather than grown
  // as they are added: a list kept from the last call keeps its memory, and no slot is checked against it.
  size_t elements = 0;
  for (const auto& unit : units_) elements += static_cast<size_t>(unit->Count());
  SubUnits.resize(elements);
  TSubUnit** slot = SubUnits.data();
  for (const auto& unit : units_) {
    const int32_t count = unit->Count();
    for (int32_t i = 0; i < count; ++i) *slot++ = unit->GetSubUnit(i);
  }
}

// The game's list is asked directly, as FindFaction does, without the call between: a stack's rules ask its
// faction hundreds of thousands of times a turn.
TFaction* TGroup::GetFaction() const { return GameFactions().GetFactionByUID(FactionUID, false); }

std::string TGroup::GetName() const { return ShownName(); }

void TGroup::SetName(std::string_view text) {
  if (Name != text) Name = text;
}

// ---- Guarded positions ----

void TGroup::SetStartGameSpace(int32_t value) {
  if (!PositionEditable) {
    WriteLog({"TGroup.SetStartGameSpace", GroupLabel, UID, GetName(), "not allowed to modify StartGameSpace property:",
              StartGameSpace},
             LogError);
    return;
  }
  StartGameSpace = value;
}

// The units stand where their stack stands, at the start of a new leg.
void TGroup::SetStartSubSpace(int32_t value) {
  if (!PositionEditable) {
    WriteLog({"TGroup.SetStartSubSpace", GroupLabel, UID, GetName(), "not allowed to modify StartSubSpace property:",
              StartSubSpace},
             LogError);
    return;
  }
  StartSubSpace = value;
  for (const auto& unit : units_) {
    unit->StartSubSpace = value;
    unit->SetMoveDays(0);
  }
}

void TGroup::SetEndSubSpace(int32_t value) {
  if (!PositionEditable) {
    WriteLog({"TGroup.SetEndSubSpace", GroupLabel, UID, GetName(), "not allowed to modify EndSubSpace property:",
              EndSubSpace},
             LogError);
    return;
  }
  EndSubSpace = value;
}

namespace {

// -1 asks for the anchor point of the region; without one the value stays.
int32_t AnchorOr(const TGroup& group, int32_t value, int32_t regionUID, bool wantX) {
  if (value != -1) return value;
  int32_t x = -1, y = -1;
  const int32_t kind = group.KindCache == -1 ? LandKind : group.KindCache;
  if (!RegionAnchorPoint(group.FactionUID, regionUID, kind, x, y)) return value;
  return wantX ? x : y;
}

}  // namespace

void TGroup::SetStartX(int32_t value) { StartX = AnchorOr(*this, value, StartSubSpace, true); }
void TGroup::SetStartY(int32_t value) { StartY = AnchorOr(*this, value, StartSubSpace, false); }
void TGroup::SetEndX(int32_t value) { EndX = AnchorOr(*this, value, EndSubSpace, true); }
void TGroup::SetEndY(int32_t value) { EndY = AnchorOr(*this, value, EndSubSpace, false); }

// ---- Plain setters ----

void TGroup::ResetSpecOrderFlags() { SpecOrderFlagsValid = 0; }

int32_t TGroup::GetROE() const { return rulROE ? ROE : 1; }

void TGroup::SetROE(int32_t roe) {
  if (rulROE && ROE != roe) ROE = roe;
}

void TGroup::SetPosture(int32_t posture) {
  if (Posture != posture) Posture = posture;
}

void TGroup::SetInStructure(int32_t value) {
  if (InStructure != value) InStructure = value;
}

void TGroup::SetEntrenchment(int32_t value) {
  if (Entrenchment != value) Entrenchment = value;
}

void TGroup::SetWaitMode(int32_t value) {
  if (WaitMode != value) WaitMode = value;
}

void TGroup::SetTabbed(bool flag) {
  const int32_t value = flag ? 1 : 0;
  if (Tabbed != value) Tabbed = value;
}

bool TGroup::IsTabbed() const { return Tabbed == 1; }

int32_t TGroup::GetGHQStackIndex() const { return GHQStackIndex; }

TIntList& TGroup::GetPath() { return Path; }

void TGroup::ResetCaches() {
  WeightCache = -1;
  TransportWeightCache = -1;
  HideCache = -1;
  DetectLandCache = -1;
  DetectSeaCache = -1;
  EvasionCache = -1;
  PatrolCache = -1;
  AlliedDefenceCache = -1;
  EnemyDefenceCache = -1;
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->ResetValueCaches();
}

int32_t CompareGroupsByUID(const TGroup* a, const TGroup* b) {
  return a->UID < b->UID ? -1 : (a->UID > b->UID ? 1 : 0);
}

// ---- TListGroups ----

void TListGroups::ItemRelease::operator()(TGroup* group) const {
  if (owns) delete group;
}

TListGroups::TListGroups(bool ownsItems) : ownsItems_(ownsItems) {}

// A list of references leaves the stacks to their owners.
TListGroups::~TListGroups() = default;

int32_t TListGroups::Add(std::unique_ptr<TGroup> group) {
  if (!group) return -1;
  if (!ownsItems_) {
    // The stack would have no owner left: it is freed with the refusal.
    WriteLog({"TListGroups.Add", "the list holds references only, group (UID):", group->UID, "refused"}, LogError);
    return -1;
  }
  items_.emplace_back(group.release(), ItemRelease{true});
  return Count() - 1;
}

int32_t TListGroups::Add(TGroup* group) {
  if (!group) return -1;
  if (ownsItems_) {
    // Taking a reference into an owning list would free someone else's stack.
    WriteLog({"TListGroups.Add", "the list owns its groups, reference (UID):", group->UID, "refused"}, LogError);
    return -1;
  }
  items_.emplace_back(group, ItemRelease{false});
  return Count() - 1;
}

bool TListGroups::Remove(const TGroup* group) {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [group](const auto& item) { return item.get() == group; });
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

void TListGroups::Clear() { items_.clear(); }

// The unit is found through the index and kept when its stack is in this
// list; stacks outside the index (the orders copy) are searched in order.
TUnit* TListGroups::GetUnitByUID(int32_t uid, bool report) const {
  if (TUnit* unit = TForceIndex::FindUnit(uid)) {
    const TGroup* parent = unit->GetParentGroup();
    for (const auto& group : items_) {
      if (group.get() == parent) return unit;
    }
  }
  for (const auto& group : items_) {
    if (TForceIndex::FindGroup(group->UID) == group.get()) continue;  // its units were looked up above
    for (int32_t i = 0; i < group->Count(); ++i) {
      if (group->GetUnit(i)->UID == uid) return group->GetUnit(i);
    }
  }
  if (report) WriteLog({"TListGroups.GetUnitByUID", "The unit of UID", uid, "was not found"}, LogCritical);
  return nullptr;
}

}  // namespace tolk
