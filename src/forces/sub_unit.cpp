// Sub-units: creation from a record, the starting state, the model lookup, the links to faction, unit and stack, and the owning sub-unit list.
#include "forces/sub_unit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/log.h"
#include "core/uids.h"
#include "definitions/abilities.h"
#include "factions/factions.h"
#include "forces/dropped_force_blocks.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"

namespace tolk {

namespace {

// A percentage of a maximum, rounded half to even, never below 1.
int32_t PercentOfAtLeastOne(int32_t maximum, int32_t percent) {
  const double value = std::nearbyint(static_cast<double>(maximum) * percent / 100.0);
  return value < 1.0 ? 1 : static_cast<int32_t>(value);
}

void SubUnitReportCreationFailure(const char* what) {
  WriteLog({"TSubUnit.Create", std::string("Initialization failure on SubUnit creation, ") + what}, LogCritical);
}

}  // namespace

void InitSubUnitStruc(TSubUnitStruc& record) { record = TSubUnitStruc{}; }

// Every field starts at 0 or empty, as on a zero-filled object, but for the
// experience level, which is not known yet. The terrain costs are not known
// either: their cache is empty until a cost is first asked (see
// GetTerrainAbilityCost), as it is for most elements all their life.
TSubUnit::TSubUnit() = default;

namespace {
// The memory of the elements freed while a game is dropped, for those the next game's reading makes.
constinit TDroppedForceBlocks freedSubUnits(sizeof(TSubUnit));
}  // namespace

void* TSubUnit::operator new(std::size_t size) { return freedSubUnits.Take(size); }

void TSubUnit::operator delete(void* block, std::size_t size) noexcept { freedSubUnits.Give(block, size); }

const TDroppedForceBlocks& DroppedElementBlocks() { return freedSubUnits; }

// The abilities, the kind-21 values and the terrain costs are members and go
// with the sub-unit. A sub-unit that leaves the game leaves the index with
// it, so that no look-up ever answers a freed object.
TSubUnit::~TSubUnit() {
  if (inForceIndex_) TForceIndex::RemoveSubUnit(this);
}

void TSubUnit::Init() {
  // Known again from nothing, its cache made anew when first asked.
  TerrainCostCache.clear();
  TerrainCostCacheUsed = false;
  InitBesidesTerrainCosts();
}

void TSubUnit::InitBesidesTerrainCosts() {
  ExpLevel = -1;
  Abilities.clear();
  KindValueList.Clear();
  StrategicMod = 0;
  OffensiveMod = 0;
  DefensiveMod = 0;
  // ModelUID is still 0 here: the air missions of model 0, when the table has it.
  if (const TModel* model = GetModel()) AirMissions = model->AirMissionNb;
}

std::unique_ptr<TSubUnit> TSubUnit::Create(TUnit* unit, const TSubUnitStruc& record) {
  auto subUnit = std::make_unique<TSubUnit>();
  TSubUnit& s = *subUnit;
  // Just made, its terrain costs are all not computed.
  s.InitBesidesTerrainCosts();
  // A sub-unit that failed its checks is never handed out: a caller would
  // put an element without model or faction into a unit.
  s.UID = MakeGameUID(record.UID);
  if (s.UID < 0) {
    SubUnitReportCreationFailure("UID data");
    return nullptr;
  }
  s.SetModelUID(record.ModelUID);
  const TModel* model = s.GetModelStrict();
  if (!model) {
    SubUnitReportCreationFailure("Model data");
    return nullptr;
  }
  s.FactionUID = record.FactionUID;
  if (s.FactionUID == -1) {
    SubUnitReportCreationFailure("FactionUID data");
    return nullptr;
  }
  s.SetHits(record.HitsPct == -1 ? s.MaxHits() : PercentOfAtLeastOne(s.MaxHits(), record.HitsPct));
  s.SetCohesion(record.CohesionPct == -1 ? s.MaxCohesion()
                                         : PercentOfAtLeastOne(s.MaxCohesion(), record.CohesionPct));
  s.SetExperience(record.Experience);
  if (record.Name != GeneratedNameRequest) {
    s.Name = record.Name;
  } else {
    const int32_t factionUID = unit ? unit->FactionUID : record.FactionUID;
    int32_t areaKey = -1;
    if (unit && UnitDefs && unit->UnitType >= 0 && unit->UnitType < UnitDefs->Count()) {
      if (const TUnitDef* def = UnitDefs->Get(unit->UnitType)) areaKey = def->Area == -1 ? def->AltArea : def->Area;
    }
    // An empty answer leaves the name empty: the model's Name is shown.
    if (TFaction* faction = FindFaction(factionUID, false)) s.Name = FactionFreeModelName(*faction, *model, areaKey);
  }
  s.Supply = record.Supply == -1 ? s.GetSupplyStore() : record.Supply;
  s.Ammo = record.Ammo == -1 ? s.GetAmmoStore() : record.Ammo;
  s.Power = record.Power == -1 ? s.GetPowerStore() : record.Power;
  s.UnsuppliedCount = record.UnsuppliedCount;
  s.UnitUID = record.UnitUID;
  s.SeniorityMod = record.SeniorityMod;
  s.DeathChanceMod = record.DeathChanceMod;
  s.Promotable = record.Promotable;
  s.AirMissions = record.AirMissions;
  s.UnitRef = nullptr;
  if (TurnEventsRunning()) s.GenerateLeaderRatings();
  return subUnit;
}

std::unique_ptr<TSubUnit> TSubUnit::Create(int32_t factionUID, int32_t unitUID, const BlockLines& lines,
                                           bool frameFound, TSubUnitNumbersMemo* memo) {
  auto subUnit = std::make_unique<TSubUnit>();
  // Just made, it stands as its set-up leaves an element (see TSubUnit()),
  // its terrain costs all not computed, but for the air missions, which the
  // set-up takes from its model, model 0 until its own is read: a short block
  // that lacks them keeps those. One sub-unit is made this way for every
  // element of every stack read, and the rest of the set-up would change
  // nothing of it.
  if (const TModel* model = subUnit->GetModel()) subUnit->AirMissions = model->AirMissionNb;
  // A block that could not be read gives no sub-unit at all, rather than an
  // element of UID 0 and model 0 that its unit would keep.
  // The element just made is held by no unit yet, so a look-up of its unit
  // while its abilities are made (their levels follow its experience level,
  // which asks its stack) finds none: it is read without its unit's UID,
  // which then asks nothing, and given it once read.
  if (!subUnit->UnSerialize(factionUID, -1, lines, frameFound, memo)) return nullptr;
  subUnit->UnitUID = unitUID;
  return subUnit;
}

TModel* TSubUnit::GetModelOutsideTable() const {
  const TModels* models = Models.get();
  if (!models) return nullptr;
  const int32_t count = models->Count();
  if (count == 0) return nullptr;
  // A UID outside the table takes model 0; a record of another UID in a checked table takes Get's answer, with
  // its line.
  const int32_t uid = ModelUID >= 0 && ModelUID < count ? ModelUID : 0;
  auto* model = static_cast<TModel*>(models->begin()[uid].get());
  return !models->Checked || model->UID == uid ? model : models->Get(uid);
}

TModel* TSubUnit::GetModelStrict() const { return Models ? Models->Get(ModelUID) : nullptr; }

int32_t TSubUnit::GetKind() const {
  const TModel* model = GetModel();
  return model ? model->Kind : LandKind;
}

int32_t TSubUnit::GetDomain() const {
  const TModel* model = GetModel();
  return model ? model->Domain : fdLand;
}

bool TSubUnit::IsLandDomain() const { return GetDomain() == fdLand; }
bool TSubUnit::IsAirDomain() const { return GetDomain() == fdAir; }
bool TSubUnit::IsNavalDomain() const { return GetDomain() == fdNaval; }

// The game's list is asked directly, as FindFaction does, without the call
// between: every value of an element asks its faction.
TFaction* TSubUnit::GetFaction() const { return GameFactions().GetFactionByUID(FactionUID, false); }

// The unit is found through the index of the game's force objects. Only the
// unit of the same faction that really holds this sub-unit is taken: a copy
// of the game's objects (the orders copy) carries the same UIDs.
TUnit* TSubUnit::FindUnitRef() const {
  TUnit* unit = TForceIndex::FindUnit(UnitUID);
  if (unit && (unit->FactionUID != FactionUID || unit->IndexOfSubUnit(this) < 0)) unit = nullptr;
  UnitRef = unit;
  return unit;
}

TGroup* TSubUnit::GetGroup() const {
  const TUnit* unit = GetUnit();
  return unit ? unit->GetParentGroup() : nullptr;
}

int32_t TSubUnit::GetRegionUID() const {
  const TUnit* unit = GetUnit();
  return unit ? unit->StartSubSpace : -1;
}

void TSubUnit::SetUnitRef(TUnit* unit) { UnitRef = unit; }

void TSubUnit::ClearUnitRef() { UnitRef = nullptr; }

std::string TSubUnit::GetName() {
  if (Name.empty()) {
    if (const TModel* model = GetModel()) Name = model->Name;
  }
  return Name;
}

std::string TSubUnit::GetNationTag() const {
  const TModel* model = GetModel();
  if (!model) return {};
  if (model->NationTag != "CMN") return model->NationTag;
  // The common models fight under the owning faction's own tag; without a
  // faction they keep the common one.
  const TFaction* faction = GetFaction();
  if (!faction) return model->NationTag;
  std::string tag = FactionDefinitionTag(*faction);
  return tag.empty() ? model->NationTag : tag;
}

TSubUnits::~TSubUnits() = default;

int32_t TSubUnits::Add(std::unique_ptr<TSubUnit> subUnit) {
  if (!subUnit) return -1;
  items_.push_back(std::move(subUnit));
  return Count() - 1;
}

TSubUnit* TSubUnits::Get(int32_t index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
}

bool TSubUnits::Put(int32_t index, std::unique_ptr<TSubUnit> subUnit) {
  if (index < 0 || index >= Count()) {
    // Writing past the list would corrupt it; the sub-unit handed over has
    // no other owner and goes with the refusal.
    WriteLog({"TSubUnits.Put", "List index out of bounds:", index, "count:", Count()}, LogError);
    return false;
  }
  items_[static_cast<size_t>(index)] = std::move(subUnit);
  return true;
}

int32_t TSubUnits::GetMaxLongRange() const {
  int32_t best = 0;
  for (const auto& subUnit : items_) best = std::max(best, subUnit->Range(LongRangeBand));
  return best;
}

}  // namespace tolk
