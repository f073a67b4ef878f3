// The end-of-day move of a stack standing where it may no longer stay: to the nearest region it may enter, or lost.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "definitions/structures.h"
#include "definitions/terrains.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/day_cost_memo.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/locked_move_scope.h"
#include "forces/models.h"
#include "forces/movement_links.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "hosting/weather.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t FleetDisplacedMessage = 61;
constexpr int32_t ArmyDisplacedMessage = 62;
constexpr int32_t UnitLostMessage = 63;
// The turn-message category of losses on the move.
constexpr int32_t GroupLockedMoveMovementLossCategory = 2;
// A candidate region's weight in the draw, at most.
constexpr int32_t MaxRegionWeight = 255;

// The regions exactly `distance` link steps from the region, in the order
// the map finds them: the places [from, to) of the listing within `radius`
// steps between the end of the pass before (1, the region alone, for a
// distance of 1) and the end of that pass. A listing that stopped early has
// empty rings past it.
struct TRing {
  int32_t From = 0, To = 0;
};
TRing RingAt(const std::vector<int32_t>& ringEnds, int32_t distance) {
  if (distance < 1 || distance > static_cast<int32_t>(ringEnds.size())) return {};
  return {distance == 1 ? 1 : ringEnds[static_cast<size_t>(distance - 2)], ringEnds[static_cast<size_t>(distance - 1)]};
}

// A region of the ring the stack may be moved into, weighted by its
// importance and the control the stack's side holds there; -1 when none.
// `refusals` are the stack's that the search keeps, asked before the stack is asked in full.
int32_t DrawRefuge(TGroup& group, TFaction& faction, const TIntList& within, TRing ring,
                   const TKeptRefusals* refusals) {
  const TRegionCmns* commons = map_links::GameRegionCommons();
  TRandomBag bag;
  for (int32_t i = ring.From; i < ring.To; ++i) {
    const int32_t uid = within.Get(i);
    TRegion* record = faction.Regions ? faction.Regions->Fetch(uid, false) : nullptr;
    if (!record || (refusals && refusals->Refuses(uid)) || !group.CanEnterRegion(uid, true)) continue;
    const int64_t weight = static_cast<int64_t>(commons ? commons->GetRegionImportance(uid) : 0) +
                           record->GetAlliedControl();
    bag.Add(uid, false, static_cast<double>(std::min<int64_t>(MaxRegionWeight, weight)));
  }
  const int32_t drawn = bag.Pick();
  return drawn == TRandomBag::Empty ? -1 : drawn;
}

// The weight of an element that cannot be carried.
constexpr int32_t UncarriableElementWeight = -999;

// Whether an element of the stack cannot be carried: such an element may carry the others over a terrain.
bool HoldsUncarriableElement(const TGroup& group) {
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (unit.GetSubUnit(k)->GetWeight() == UncarriableElementWeight) return true;
  }
  return false;
}

// Whether asking the stack whether it can carry itself through its own region (TGroup::CanCarry) would write no line
// and leave nothing another question reads other than it finds it. The question reads the region's table entry and
// record, its terrain and its weather, the town the stack stands in (the region's structures' definitions), and of
// every element its model, its experience level, the unit it knows and that unit's stack. Each is found without a
// line where it stands at its place: a record of another UID, a missing terrain, model or structure definition, a
// region the weather does not cover and the days of a move type or weather outside the terrain's table are reported
// (the unknown weather, -1, and the milder weathers a town tries are not). It sets only an element's unit link still
// to be found and an experience level still to be worked out (each kept from then on, the level from the region's
// modifiers as they stand now), and the levels of the carrying abilities, which whoever reads those works out first.
bool CarryQuestionLeavesAllAsIs(const TGroup& group, const TRegionCmn* common) {
  const int32_t region = group.StartSubSpace;
  if (!common || common->UID != region || !RegionDefs || !RegionDefs->HoldsAtItsPlace(region)) return false;
  const int32_t terrain = RegionDefs->Get(region)->GetTerrainType();
  if (TerrainDefs && !TerrainDefs->HoldsAtItsPlace(terrain)) return false;
  for (int32_t i = 0; i < common->Structures.Count(); ++i)
    if (StrucDefs && !StrucDefs->HoldsAtItsPlace(common->Structures.Get(i)->DefUID)) return false;
  if (const TWeather* weather = GameWeather(); weather && static_cast<size_t>(region) >= weather->RegionWeather.size())
    return false;
  const int32_t today = movement_links::RegionWeather(region);
  if (today < -1 || today >= TerrainWeatherCount) return false;
  for (int32_t i = 0; i < group.Count(); ++i) {
    const TUnit& unit = *group.GetUnit(i);
    if (unit.ParentGroup != &group) return false;
    for (int32_t k = 0; k < unit.Count(); ++k) {
      const TSubUnit& element = *unit.GetSubUnit(k);
      const TModel* model = element.ModelAtItsPlace();
      if (!model || model->MoveType < 0 || model->MoveType >= MoveTypeCount || element.ExpLevel == -1 ||
          element.UnitRef != &unit)
        return false;
    }
  }
  return true;
}

std::string RegionNameOf(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string();
}

}  // namespace

const TDayCostMemo::Element* TDayCostMemo::NotedElement(const TSubUnit* subUnit) const {
  for (const Element& element : elements_)
    if (element.SubUnit == subUnit) return &element;
  return nullptr;
}

bool TDayCostMemo::KnownByOthers(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather) const {
  const Element* element = NotedElement(subUnit);
  size_t cell = 0;
  if (!element || element->Profile < 0 || !TShared::TerrainCell(terrainUID, weather, cell)) return false;
  const std::vector<uint8_t>& cells = shared_->Profiles[static_cast<size_t>(element->Profile)].Cells;
  const uint8_t bits = cell < cells.size() ? cells[cell] : 0;
  if ((bits & TShared::Kept) == 0) return false;
  if ((bits & TShared::TownAsked) == 0) return true;
  return (bits & TShared::PassInTown) != 0 ? town_ == Town::QuietNone : town_ != Town::Unknown;
}

void TDayCostMemo::NoteImpassable(const TSubUnit* subUnit, int32_t terrainUID, int32_t weather) {
  entries_.push_back({subUnit, terrainUID, weather});
  if (!shared_ || !subUnit) return;
  // Every question below was asked, with no line, by the answer just worked
  // out, of the same element, stack, terrain and weather (or reads a plain
  // field): asking it again writes none. The element's model, the terrain
  // and the days of the terrain in a weather.
  const TModel* model = subUnit->GetModel();
  if (!model) return;
  const Element* element = NotedElement(subUnit);
  if (!element) {
    // Aboard a carrier, the element's answer ends before the stack's
    // carriers are asked; else they were asked, each element's weight, as
    // none took it over.
    bool shares = subUnit->HostCarrier != 0 || model->Weight == UncarriableElementWeight;
    if (!shares) {
      if (carriers_ < 0) carriers_ = HoldsUncarriableElement(*group_) ? 1 : 0;
      shares = carriers_ == 0;
    }
    int32_t profile = -1;
    if (shares) {
      const bool water = subUnit->HostWaterFlag != 0 || group_->HasOrder(soRiverMove);
      std::vector<TShared::TProfile>& profiles = shared_->Profiles;
      const auto found = std::find_if(profiles.begin(), profiles.end(), [&](const TShared::TProfile& kept) {
        return kept.ModelUID == subUnit->ModelUID && kept.Water == water;
      });
      profile = static_cast<int32_t>(found - profiles.begin());
      if (found == profiles.end()) profiles.push_back({subUnit->ModelUID, water, {}});
    }
    elements_.push_back({subUnit, profile});
    element = &elements_.back();
  }
  size_t cell = 0;
  if (element->Profile < 0 || !TShared::TerrainCell(terrainUID, weather, cell)) return;
  std::vector<uint8_t>& cells = shared_->Profiles[static_cast<size_t>(element->Profile)].Cells;
  uint8_t bits = cell < cells.size() ? cells[cell] : 0;
  if ((bits & TShared::Kept) == 0) {
    // The element's own walk over the terrain, with the town given: the
    // terrain alone at its place, the others left empty (closed, asking
    // nothing).
    std::vector<const TTerrainDef*>& terrains = shared_->TerrainsWalked;
    terrains.assign(static_cast<size_t>(terrainUID) + 1, nullptr);
    terrains.back() = TerrainDefs ? TerrainDefs->Get(terrainUID) : nullptr;
    std::vector<int32_t>& closed = shared_->ClosedFound;
    closed.clear();
    int32_t townAsks = 0;
    subUnit->AppendImpassableTerrainsGivenTown(terrains, weather, false, closed, townAsks);
    if (closed.empty() || closed.back() != terrainUID) return;
    bits = TShared::Kept;
    if (townAsks > 0) {
      // In a town the milder weathers are tried, of the model's move type:
      // one outside the table would write a line for each.
      if (model->MoveType < 0 || model->MoveType >= MoveTypeCount) return;
      bits |= TShared::TownAsked;
      closed.clear();
      subUnit->AppendImpassableTerrainsGivenTown(terrains, weather, true, closed, townAsks);
      if (closed.empty() || closed.back() != terrainUID) bits |= TShared::PassInTown;
    }
    if (cell >= cells.size()) cells.resize(cell + 1, 0);
    cells[cell] = bits;
  }
  // The answer just worked out asked whether the stack stands in a town, with
  // no line, where the answer's bits say so; where a town would have let the
  // element through, it found none.
  if ((bits & TShared::PassInTown) != 0)
    town_ = Town::QuietNone;
  else if ((bits & TShared::TownAsked) != 0 && town_ == Town::Unknown)
    town_ = Town::Quiet;
}

// Beside the refuge search, which asks it for every region of the rings.
TKeptRefusals::TKeptRefusals(TUnit& unit, const TLockedMoveScope& scope) : scope_(&scope) {
  // Each question TUnit::CanEnterRegion would ask on the way to a refusal reads what is kept, or is one whose asking
  // wrote no line before (the unit's kind with its sort, whether the region is land with the closed answer, the
  // region's terrain and weather with its facts), or reads a table at a place it holds. A carried unit, a ship's
  // harbour and a linked stack ask more.
  TGroup* group = unit.ParentGroup;
  if (!group || group->FactionUID != unit.FactionUID || unit.Count() == 0 || unit.GetSubUnit(0)->HostCarrier) return;
  const TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons) return;
  unit_ = &unit;
  group_ = group;
  commons_ = commons;
  regionCount_ = commons->Count();
  TSubUnit* last = unit.GetSubUnit(unit.Count() - 1);
  const TModel* model = last->ModelAtItsPlace();
  const TDayCostMemo* memo = TDayCostMemo::OpenFor(group);
  if (!model || model->Kind == NavalKind || last->UnitUID == -1 || group->LinkGroupUID > 0 || !memo) return;
  last_ = last;
  memo_ = memo;
}

TKeptRefusals TKeptRefusals::ForStack(TGroup& group, const TLockedMoveScope& scope) {
  if (group.Count() == 0 || group.LinkGroupUID > 0) return TKeptRefusals();
  return TKeptRefusals(*group.GetUnit(0), scope);
}

bool TKeptRefusals::Refuses(int32_t regionUID) const {
  if (!unit_) return false;
  const TLockedMoveScope::TUnitSorts* sorts = scope_->NotedSorts(*unit_);
  if (!sorts || regionUID < 0 || regionUID >= regionCount_) return false;
  if (const TRegionCmn* common = commons_->Get(regionUID); common && common->BlockState != 0) {
    group_->MoveCostCause = mcBlockState;
    return true;
  }
  TLockedMoveScope::TClosedAnswer answer;
  if (!scope_->FindClosed(unit_->FactionUID, regionUID, sorts->Sorts, answer)) return false;
  if (answer.Closed) return true;
  const TLockedMoveScope::TRegionFacts* facts = last_ ? scope_->FoundFacts(regionUID) : nullptr;
  if (!facts || !memo_->KnownImpassable(last_, facts->Terrain, facts->Weather)) return false;
  last_->SetUnitRef(unit_);
  // Only a ship's cause tells land from water. The kept answer tells land only where the region table was asked: the
  // table decides otherwise, as when asked anew.
  const bool water = sorts->Kind == NavalKind && !answer.Land && !(RegionDefs && RegionDefs->IsLandRegion(regionUID));
  group_->MoveCostCause = water ? mcWrongWater : mcWrongLand;
  return true;
}

struct TLockedMoveScope::TKeptRings {
  TIntList Within;
  std::vector<int32_t> Ends;
};

TLockedMoveScope::TLockedMoveScope() : outer_(open_) { open_ = this; }

TLockedMoveScope::~TLockedMoveScope() { open_ = outer_; }

void TLockedMoveScope::Rings(int32_t regionUID, int32_t radius, const TIntList*& within,
                             const std::vector<int32_t>*& ringEnds) {
  const int64_t key = static_cast<int64_t>(regionUID) * (int64_t{1} << 32) + static_cast<uint32_t>(radius);
  if (const auto kept = rings_.find(key); kept != rings_.end()) {
    within = &kept->second->Within;
    ringEnds = &kept->second->Ends;
    return;
  }
  auto made = std::make_unique<TKeptRings>();
  const uint64_t lines = LogLinesAdded;
  RegionDefs->GetRegionRings(regionUID, made->Within, radius, made->Ends);
  ++listingsMade_;
  within = &made->Within;
  ringEnds = &made->Ends;
  if (LogLinesAdded == lines)
    rings_.emplace(key, std::move(made));
  else
    unkept_ = std::move(made);
}

void TLockedMoveScope::KeepClosed(int32_t factionUID, int32_t regionUID, uint8_t sorts, TClosedAnswer answer) {
  if (regionUID < 0 || sorts >= SortCount) return;
  if (!closedFactionSet_) {
    closedFactionUID_ = factionUID;
    closedFactionSet_ = true;
  }
  if (factionUID != closedFactionUID_) return;
  const size_t slot = static_cast<size_t>(regionUID) * SortCount + sorts;
  if (slot >= closed_.size()) closed_.resize(slot - sorts + SortCount, 0);
  closed_[slot] = round_ << 2 | (answer.Land ? 2u : 0u) | (answer.Closed ? 1u : 0u);
  if (answer.Siege) siegeSlots_.push_back(slot);
}

void TLockedMoveScope::KeepFacts(int32_t regionUID, TRegionFacts facts) {
  if (regionUID < 0) return;
  const auto index = static_cast<size_t>(regionUID);
  if (index >= facts_.size())
    facts_.resize(std::max(index + 1, RegionDefs ? static_cast<size_t>(RegionDefs->Count()) : size_t{0}));
  facts_[index] = {facts, true};
}

int32_t TLockedMoveScope::FactsKept() const {
  return static_cast<int32_t>(
      std::count_if(facts_.begin(), facts_.end(), [](const TKeptFacts& kept) { return kept.Kept; }));
}

void TLockedMoveScope::ForgetRegion(int32_t regionUID) {
  dropped_.Region = -1;
  if (regionUID < 0) return;
  const size_t first = static_cast<size_t>(regionUID) * SortCount;
  dropped_.Region = regionUID;
  for (size_t k = 0; k < SortCount; ++k) {
    const size_t slot = first + k;
    dropped_.Slots[k] = slot < closed_.size() ? closed_[slot] : 0;
    if (slot < closed_.size()) closed_[slot] = 0;
  }
}

void TLockedMoveScope::PutBackAfterLoss(int32_t regionUID) {
  if (regionUID < 0 || regionUID != dropped_.Region) return;
  dropped_.Region = -1;
  const size_t first = static_cast<size_t>(regionUID) * SortCount;
  for (size_t k = 0; k < SortCount && first + k < closed_.size(); ++k) {
    const size_t slot = first + k;
    // A slot of an earlier round held nothing known. A slot listed as having read a siege stays dropped (one listed
    // twice, or kept again since without reading one, is only left to be worked out anew).
    if (dropped_.Slots[k] >> 2 != round_ || closed_[slot] != 0 ||
        std::find(siegeSlots_.begin(), siegeSlots_.end(), slot) != siegeSlots_.end())
      continue;
    closed_[slot] = dropped_.Slots[k];
  }
}

void TLockedMoveScope::ForgetMoved(int32_t fromRegionUID, int32_t toRegionUID) {
  ForgetRegion(fromRegionUID);
  ForgetRegion(toRegionUID);
  dropped_.Region = -1;
  for (const size_t slot : siegeSlots_) closed_[slot] = 0;
  siegeSlots_.clear();
}

void TLockedMoveScope::ForgetAll() {
  dropped_.Region = -1;
  siegeSlots_.clear();
  // The rounds run out only after a billion droppings; the table is cleared then.
  if (++round_ >= (1u << 30)) {
    std::fill(closed_.begin(), closed_.end(), 0);
    round_ = 1;
  }
}

int32_t TLockedMoveScope::ClosedAnswersKept() const {
  return static_cast<int32_t>(
      std::count_if(closed_.begin(), closed_.end(), [this](uint32_t kept) { return kept >> 2 == round_; }));
}

bool TGroup::CheckLockedInstantMove() {
  try {
    // Looking changes nothing, and the region the stack stands in and the
    // rings' regions share a few terrains: a terrain the stack's elements
    // cannot cross is worked out once, from the stack's own region on, for the
    // whole search. The memo is closed before the stack is moved or harmed.
    // What it finds of the terrains alone serves the faction's later searches
    // too, through the open scope.
    TLockedMoveScope* scope = TLockedMoveScope::Open();
    TDayCostMemo::TShared* sharedDayCosts = scope ? scope->DayCosts() : nullptr;
    std::optional<TDayCostMemo> memo(std::in_place, *this, sharedDayCosts);
    // Whether its own region is closed to the stack's units is kept as for a
    // region around: a stack that stays changes nothing, and one that leaves
    // or is lost drops the answer below.
    bool stays = false;
    // What asking it noted of a unit's sort serves the search of the rings too: nothing before that search changes
    // the kind of a unit, whether it is a lone leader or the stack's orders, but an unlinking, which drops it.
    TLockedMoveScope::TUnitSorts noted;
    {
      const TLockedMoveScope::TSearch search;
      stays = CanEnterRegion(StartSubSpace, true);
      noted = search.Noted();
    }
    if (stays || IsLocked(false, 0)) return true;
    const TRegionCmns* commons = map_links::GameRegionCommons();
    const TRegionCmn* common = commons ? commons->Get(StartSubSpace) : nullptr;
    // A fleet in a blocked strait it can carry itself through waits there. Elsewhere the answer decides nothing: it
    // is asked only where asking might leave a line or a value behind.
    const bool blocked = common && common->BlockState == 1;
    if ((blocked || !CarryQuestionLeavesAllAsIs(*this, common)) && CanCarry(StartSubSpace, nullptr, nullptr) && blocked)
      return true;
    const int32_t linkState = GetLinkState();
    if (linkState == lsCarrierFreeCargo || linkState == lsCarriedFree) {
      if (scope) {
        scope->ChangeComing();
        scope->ForgetAll();
      }
      // Unlinking changes what the memo stands on: it starts anew after. A
      // linked stack noted nothing in it.
      memo.reset();
      noted = {};
      ClearBothLinking(true);
      if (linkState == lsCarriedFree) return true;
      memo.emplace(*this, sharedDayCosts);
    }
    TFaction* faction = GetFaction();
    if (!faction || !RegionDefs) return true;
    const bool land = GetKind() == LandKind;
    const int32_t radius = land ? movArmyInstantRedeployDist : movFleetInstantRedeployDist;
    const int32_t oldRegion = StartSubSpace;
    // One listing to the widest ring serves every ring: each pass of the
    // listing finds the regions one step further than the pass before.
    TIntList ownWithin;
    std::vector<int32_t> ownRingEnds;
    const TIntList* within = &ownWithin;
    const std::vector<int32_t>* ringEnds = &ownRingEnds;
    if (radius >= 1) {
      if (scope)
        scope->Rings(oldRegion, radius, within, ringEnds);
      else
        RegionDefs->GetRegionRings(oldRegion, ownWithin, radius, ownRingEnds);
    }
    int32_t refuge = -1;
    {
      const TLockedMoveScope::TSearch search(noted);
      // Made once the search is open, with the memo: each region refused from what the search keeps is refused
      // without asking the stack and its first unit again what the refusal reads of them.
      const TLockedMoveScope* searching = TLockedMoveScope::Searching();
      const std::optional<TKeptRefusals> refusals =
          searching ? std::optional<TKeptRefusals>(TKeptRefusals::ForStack(*this, *searching)) : std::nullopt;
      for (int32_t distance = 1; distance <= radius && refuge < 0; ++distance)
        refuge = DrawRefuge(*this, *faction, *within, RingAt(*ringEnds, distance), refusals ? &*refusals : nullptr);
    }
    memo.reset();
    // A stack moved changes two regions and may change sieges elsewhere; one that stays is lost, damaged or kept
    // where it stands.
    if (scope) {
      // A stack lost on land changes nothing before it is freed but its messages.
      if (refuge >= 0 || !land) scope->ChangeComing();
      if (refuge >= 0)
        scope->ForgetMoved(oldRegion, refuge);
      else
        scope->ForgetRegion(oldRegion);
    }
    if (refuge >= 0) {
      if (TRegion* record = faction->Regions->Fetch(refuge, false)) record->MoveGroupInto(this, true);
      movement_links::FactionStackMessage(FactionUID, land ? ArmyDisplacedMessage : FleetDisplacedMessage, GetName(),
                                          "", oldRegion, 0);
      return true;
    }
    if (!land) {
      TDamageOrder order;
      InitDamageOrder(order);
      order.Hits = Count() - CountLeaderOnlyUnits();
      const bool destroyed = MakeDamage(order);
      if (faction->Events)
        faction->Events->AddTextEvent("strAtrOnMove", oldRegion, GroupLockedMoveMovementLossCategory, RegionNameOf(oldRegion),
                                      std::to_string(order.HitsTaken), GetName(), "");
      return !destroyed;
    }
    for (int32_t i = Count() - 1; i >= 0; --i)
      movement_links::FactionStackMessage(FactionUID, UnitLostMessage, GetUnit(i)->GetName(), "", oldRegion, 0);
    return false;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckLockedGroupsInstantMove", "Exception caught:", e.what()}, LogError);
  }
  return true;
}

}  // namespace tolk
