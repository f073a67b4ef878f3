// Units: what a unit is made of, the sub-units its definition prescribes, and its class.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/shared_constants.h"
#include "core/uids.h"
#include "forces/faction_links.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"

namespace tolk {

namespace {

// The experience points a level-up is refused at: the top level.
constexpr int32_t UnitCompositionTopLevelExperience = 10000;
// A leader with at least this strategic rating is active from the start.
constexpr int32_t ActiveLeaderStrategic = 4;

int32_t UnitCompositionFamilyOf(const TSubUnit& subUnit) {
  const TModel* model = subUnit.GetModel();
  return model ? model->Family : -1;
}

// Whether a sub-unit is chosen by the leader switches of the unit-wide changes.
bool IsSelected(const TSubUnit& subUnit, bool includeLeaders, bool leadersOnly) {
  return subUnit.IsLeader() ? (includeLeaders || leadersOnly) : !leadersOnly;
}

bool InClasses(const TModel* model, const TCodeSet& classes) {
  return model && model->ModelClass >= 0 && model->ModelClass < static_cast<int32_t>(classes.size()) &&
         classes.test(static_cast<size_t>(model->ModelClass));
}

bool InCodes(int32_t family, std::initializer_list<int32_t> codes) {
  return std::find(codes.begin(), codes.end(), family) != codes.end();
}

// Every family in the main codes, or all but one of several with that one in
// the companion codes.
bool IsFamilyMix(const TUnit& unit, std::initializer_list<int32_t> main, std::initializer_list<int32_t> companion) {
  int32_t outside = 0, companions = 0;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const int32_t family = UnitCompositionFamilyOf(*unit.GetSubUnit(i));
    if (InCodes(family, main)) continue;
    ++outside;
    if (InCodes(family, companion)) ++companions;
  }
  return outside == 0 || (unit.Count() > 1 && outside == 1 && companions == 1);
}

}  // namespace

// The definition's limit, kept in its first reserved field; -1 none.
int32_t TUnit::GetSubUnitLimit() const {
  const TUnitDef* def = UnitDefs && UnitType >= 0 && UnitType < UnitDefs->Count() ? UnitDefs->Get(UnitType) : nullptr;
  return def ? def->Reserved1 : -1;
}

bool TUnit::AddSubUnit(TSubUnit* subUnit) {
  if (!subUnit) return false;
  const int32_t limit = GetSubUnitLimit();
  if (limit != -1 && Count() >= limit) return false;
  std::unique_ptr<TSubUnit> owned;
  if (TUnit* holder = subUnit->GetUnit(); holder && holder != this) {
    owned = holder->ExtractSubUnit(subUnit);
  } else if (holder == this) {
    return true;
  } else {
    owned.reset(subUnit);
  }
  owned->GetName();
  owned->UnitUID = UID;
  owned->ClearUnitRef();
  AppendSubUnit(std::move(owned));
  return true;
}

TSubUnit* TUnit::CreateSubUnits(int32_t modelUID, int32_t count, int32_t hitsPct, int32_t cohPct,
                                const std::string& name) {
  const TModel* model = Models && modelUID >= 0 && modelUID < Models->Count() ? Models->Get(modelUID) : nullptr;
  if (!model) {
    WriteLog({"TGroup.CreateSubUnits", "SubUnit Def is unknown, SubUnit creation ignored"}, LogError);
    return nullptr;
  }
  TSubUnitStruc record;
  InitSubUnitStruc(record);
  record.UID = -2;
  record.ModelUID = modelUID;
  record.Name = name;
  record.HitsPct = hitsPct;
  record.CohesionPct = cohPct;
  record.FactionUID = FactionUID;
  record.UnitUID = UID;
  record.AirMissions = model->AirMissionNb;
  TSubUnit* last = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TSubUnit> subUnit = TSubUnit::Create(this, record);
    if (!subUnit) break;
    subUnit->RebuildAbilities();
    TSubUnit* raw = subUnit.get();
    if (!AddSubUnit(raw)) break;  // the refused sub-unit goes with subUnit
    subUnit.release();            // now owned by the unit
    last = raw;
  }
  return last;
}

bool TUnit::CreateSubUnitsFromDef(int32_t count, int32_t hitsPct, int32_t cohPct, int32_t expLevels) {
  const TUnitDef* def = GetUnitDef();
  if (!def) return false;
  const int32_t elements = def->GetElementCount();
  if (count == -1) count = elements;
  count = std::min(count, elements);
  TFaction* faction = FindFaction(FactionUID, false);
  for (int32_t i = 0; i < def->ModelTypes.Count() && count >= 1; ++i) {
    const int32_t modelUID = def->ModelTypes.Keys().Get(i);
    const int32_t number = def->ModelTypes.Values().Get(i);
    const int32_t current = faction ? FactionCurrentModel(*faction, modelUID) : modelUID;
    if (!CreateSubUnits(current, std::min(count, number), hitsPct, cohPct, std::string(GeneratedNameRequest)))
      return false;
    count -= number;
  }
  GrantExperienceLevels(expLevels, true, false);
  if (TSubUnit* leader = GetLeader()) {
    if (leader->IsNavalLeader() || leader->Strategic() >= ActiveLeaderStrategic) Activated = 1;
  } else {
    Activated = 1;
  }
  if (Count() == 1 && !HasLeader()) GetSubUnit(0)->Name = GetName();
  return true;
}

void TUnit::GrantExperienceLevels(int32_t levels, bool includeLeaders, bool leadersOnly) {
  for (int32_t n = 0; n < levels; ++n) {
    for (const auto& subUnit : subUnits_) {
      const bool selected = subUnit->IsLeader() ? (includeLeaders || leadersOnly) : !leadersOnly;
      if (!selected) continue;
      const int32_t next = subUnit->GetNextLevelExp();
      if (next != UnitCompositionTopLevelExperience) subUnit->SetExperience(next);
    }
  }
}

void TUnit::RaiseHitsPct(int32_t pct, bool includeLeaders, bool leadersOnly) {
  for (const auto& subUnit : subUnits_) {
    if (!IsSelected(*subUnit, includeLeaders, leadersOnly)) continue;
    const int32_t maxHits = subUnit->MaxHits();
    const int32_t hits = subUnit->Hits + RoundHalfEven(pct * static_cast<double>(maxHits) / 100.0);
    subUnit->SetHits(std::clamp(hits, 1, std::max(1, maxHits)));
  }
}

void TUnit::RaiseCohesionPct(int32_t pct, bool includeLeaders, bool leadersOnly) {
  for (const auto& subUnit : subUnits_) {
    if (!IsSelected(*subUnit, includeLeaders, leadersOnly)) continue;
    const int32_t maxCohesion = subUnit->MaxCohesion();
    const int32_t cohesion =
        subUnit->GetCohesion() + RoundHalfEven(pct * static_cast<double>(maxCohesion) / 100.0);
    subUnit->SetCohesion(std::clamp(cohesion, 1, std::max(1, maxCohesion)));
  }
}

void TUnit::ChangeModels(bool byTech, int32_t modelUID) {
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (modelUID != -1)
      subUnit->SetModelUID(modelUID);
    else if (model && byTech && model->TechUpg != -1)
      subUnit->SetModelUID(model->TechUpg);
    else if (model && model->TrainUpg != -1)
      subUnit->SetModelUID(model->TrainUpg);
  }
  for (const auto& subUnit : subUnits_) subUnit->RebuildAbilities();
}

bool TUnit::HasObsoleteModel() const {
  TFaction* faction = GetFaction();
  if (!faction) return false;
  for (const auto& subUnit : subUnits_)
    if (FactionCurrentModel(*faction, subUnit->ModelUID) != subUnit->ModelUID) return true;
  return false;
}

void TUnit::CountModels(TDoubleList& counts) const {
  counts.Clear();
  for (const auto& subUnit : subUnits_) counts.SetValue(subUnit->ModelUID, 1, true, false);
}

void TUnit::GetDefModels(TIntList& models) const {
  models.Clear();
  if (const TUnitDef* def = GetUnitDef())
    for (int32_t i = 0; i < def->ModelTypes.Count(); ++i) models.Add(def->ModelTypes.Keys().Get(i));
}

void TUnit::GetDefCounts(TIntList& counts) const {
  counts.Clear();
  if (const TUnitDef* def = GetUnitDef())
    for (int32_t i = 0; i < def->ModelTypes.Count(); ++i) counts.Add(def->ModelTypes.Values().Get(i));
}

int32_t TUnit::GetNominalSize() const {
  if (NominalSizeCache == -1) {
    const TUnitDef* def = GetUnitDef();
    NominalSizeCache = def ? def->GetElementCount() : 0;
  }
  return NominalSizeCache;
}

int32_t TUnit::CountDefClasses(const TCodeSet& classes) const {
  const TUnitDef* def = GetUnitDef();
  if (!def || !Models) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < def->ModelTypes.Count(); ++i) {
    const int32_t uid = def->ModelTypes.Keys().Get(i);
    const TModel* model = uid >= 0 && uid < Models->Count() ? Models->Get(uid) : nullptr;
    if (model && !model->IsLeaderOnly() && InClasses(model, classes)) count += def->ModelTypes.Values().Get(i);
  }
  return count;
}

int32_t TUnit::GetDefNominalHits() const {
  const TUnitDef* def = GetUnitDef();
  if (!def || !Models) return 0;
  // Every strength asks this: the pairs are read in place, the numbers beside their models (the two halves of the
  // list always hold the same count).
  auto number = def->ModelTypes.Values().begin();
  int32_t hits = 0;
  for (const int32_t uid : def->ModelTypes.Keys()) {
    const TModel* model = uid >= 0 && uid < Models->Count() ? Models->Get(uid) : nullptr;
    if (model) hits += *number * model->Hits;
    ++number;
  }
  return hits;
}

TSubUnit* TUnit::PickRandomSubUnit(bool excludeLeaders) const {
  TRandomBag bag;
  for (const auto& subUnit : subUnits_)
    if (!excludeLeaders || !subUnit->IsLeader()) bag.Add(subUnit->UID);
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : GetByUID(uid, true);
}

TSubUnit* TUnit::PickRandomSubUnitOfClass(const TCodeSet& classes, bool excludeLeaders) const {
  TRandomBag bag;
  for (const auto& subUnit : subUnits_) {
    if (excludeLeaders && subUnit->IsLeader()) continue;
    if (InClasses(subUnit->GetModel(), classes)) bag.Add(subUnit->UID);
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : GetByUID(uid, true);
}

int32_t TUnit::CountWithAttribute(std::string_view tag) const {
  int32_t count = 0;
  for (const auto& subUnit : subUnits_)
    if (subUnit->HasAttribute(tag)) ++count;
  return count;
}

int32_t TUnit::SumAttributeValue(std::string_view tag) const {
  int32_t sum = 0;
  for (const auto& subUnit : subUnits_)
    if (subUnit->HasAttribute(tag)) sum += subUnit->GetAttributeValue(tag);
  return sum;
}

bool TUnit::HasAttribute(std::string_view tag) const {
  for (const auto& subUnit : subUnits_)
    if (subUnit->HasAttribute(tag)) return true;
  return false;
}

TSubUnit* TUnit::PickSubUnitWithAttribute(std::string_view tag, bool byHits, bool byValue) const {
  constexpr int32_t MaxWeight = 255;
  TRandomBag bag;
  for (const auto& subUnit : subUnits_) {
    if (!subUnit->HasAttribute(tag)) continue;
    double weight = byHits ? subUnit->Hits : 1;
    if (byValue) weight *= subUnit->GetAttributeValue(tag);
    if (byHits && byValue) weight = std::nearbyint(weight / 10.0);
    bag.Add(subUnit->UID, false, std::clamp(weight, 1.0, static_cast<double>(MaxWeight)));
  }
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : GetByUID(uid, true);
}

namespace {

// Whether the sub-unit's model is found without a log line: the look-up
// reports only a checked table whose place of that UID holds another model.
bool ModelFoundQuietly(const TSubUnit& subUnit) {
  const TModels* models = Models.get();
  if (!models || models->Count() == 0) return true;
  const int32_t uid = subUnit.ModelUID >= 0 && subUnit.ModelUID < models->Count() ? subUnit.ModelUID : 0;
  return !models->Checked || models->TUIDObjectList::Get(uid)->UID == uid;
}

void LogErroneousFamilies(const TUnit& unit, size_t count) {
  WriteLog({"TUnit.SortSubUnits", static_cast<int32_t>(count), "SubUnits in", unit.UID, unit.Name,
            "have an erroneous family type"},
           LogError);
}

// The sort taking every sub-unit out and putting each back through the
// unit's own list changes: each one leaves the force index and joins it
// again, logged when another sub-unit holds its UID.
void SortSubUnitsOneByOne(TUnit& unit) {
  std::vector<std::unique_ptr<TSubUnit>> pending;
  while (unit.Count() > 0) pending.push_back(unit.ExtractSubUnit(unit.GetSubUnit(unit.Count() - 1)));
  std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a->UID < b->UID; });
  for (const int32_t family : FamilyOrder) {
    for (size_t i = pending.size(); i-- > 0;) {
      if (UnitCompositionFamilyOf(*pending[i]) != family) continue;
      unit.AppendSubUnit(std::move(pending[i]));
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (pending.empty()) return;
  LogErroneousFamilies(unit, pending.size());
  // Dropping them would free sub-units the game still counts (and a whole
  // leader or ship with them); they are kept at the end, in descending UID
  // order like the rest.
  for (size_t i = pending.size(); i-- > 0;) unit.AppendSubUnit(std::move(pending[i]));
}

}  // namespace

void TUnit::SortSubUnits() {
  // The order: by family in FamilyOrder, within a family by descending UID,
  // the sub-units of a family outside it last, by descending UID.
  const size_t count = subUnits_.size();
  if (count == 0) return;
  // Taking the sub-units out and back one by one changes nothing else when
  // no two share a UID, each is the one the force index holds under its UID
  // (it leaves the index and joins it again) and every model is found
  // without a log line (the one-by-one sort looks each model up once per
  // family passed). Then the list is put in order where it stands; each
  // step of the other way would also clear the unit's and its stack's
  // summaries, and look the sub-unit up in the list from its start. Two
  // sub-units that share a UID cannot both be the one the index holds, so
  // the index test also finds those.
  bool inPlace = !GameUIDFrozen;
  for (size_t i = 0; inPlace && i < count; ++i) {
    const TSubUnit* subUnit = subUnits_[i].get();
    inPlace = ModelFoundQuietly(*subUnit) && TForceIndex::FindSubUnit(subUnit->UID) == subUnit;
  }
  if (!inPlace) {
    SortSubUnitsOneByOne(*this);
    return;
  }
  // Each sub-unit's place in FamilyOrder (its size for a family outside it)
  // and its UID: the UIDs differ, so the order of the keys is the order of
  // the list. A unit holds a few sub-units: their keys are kept on the stack
  // unless there are many.
  struct SortKey {
    size_t rank;
    int32_t uid;
    TSubUnit* subUnit;
  };
  constexpr size_t KeysOnStack = 32;
  std::array<SortKey, KeysOnStack> keysOnStack;
  std::vector<SortKey> keysOnHeap;
  SortKey* keys = keysOnStack.data();
  if (count > KeysOnStack) {
    keysOnHeap.resize(count);
    keys = keysOnHeap.data();
  }
  size_t erroneous = 0;
  bool ordered = true;
  for (size_t i = 0; i < count; ++i) {
    TSubUnit* subUnit = subUnits_[i].get();
    const int32_t family = UnitCompositionFamilyOf(*subUnit);
    const size_t rank = FamilyOrderRank(family);
    if (rank == FamilyOrder.size()) ++erroneous;
    keys[i] = {rank, subUnit->UID, subUnit};
    if (i > 0 && (rank < keys[i - 1].rank || (rank == keys[i - 1].rank && subUnit->UID > keys[i - 1].uid))) ordered = false;
  }
  // A list already in order (as the last sort left it) stays as it is.
  if (!ordered) {
    std::sort(keys, keys + count, [](const SortKey& a, const SortKey& b) {
      return a.rank != b.rank ? a.rank < b.rank : a.uid > b.uid;
    });
    for (auto& held : subUnits_) static_cast<void>(held.release());
    for (size_t k = 0; k < count; ++k) subUnits_[k].reset(keys[k].subUnit);
  }
  for (const auto& held : subUnits_) held->UnitRef = this;
  if (erroneous > 0) LogErroneousFamilies(*this, erroneous);
  ResetValueCaches();
  SubTypeCache = -1;
  if (TGroup* stack = GetParentGroup()) stack->ResetCaches();
}

int32_t TUnit::CountFamily(int32_t family) const {
  int32_t count = 0;
  for (const auto& subUnit : subUnits_)
    if (UnitCompositionFamilyOf(*subUnit) == family) ++count;
  return count;
}

int32_t TUnit::CountFamilies(const TCodeSet& families) const {
  int32_t count = 0;
  for (const auto& subUnit : subUnits_) {
    const int32_t family = UnitCompositionFamilyOf(*subUnit);
    if (family >= 0 && family < static_cast<int32_t>(families.size()) && families.test(static_cast<size_t>(family)))
      ++count;
  }
  return count;
}

int32_t TUnit::CountClasses(const TCodeSet& classes) const {
  int32_t count = 0;
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (!model || subUnit->IsPureLeader()) continue;
    if (model->ModelClass >= 0 && model->ModelClass < static_cast<int32_t>(classes.size()) &&
        classes.test(static_cast<size_t>(model->ModelClass)))
      ++count;
  }
  return count;
}

namespace {

// The family shared by the elements that are not pure leaders (22 may follow 23, and 34 may follow 33); the leader
// family for a lone pure leader; FamilyNone for none or a mix. next gives each element's pure leadership and family
// in turn, false to end the walk.
template <typename Next>
int32_t SharedFamily(Next next) {
  int32_t found = -1;
  bool pureLeader = false;
  int32_t family = -1;
  while (next(pureLeader, family)) {
    if (pureLeader) continue;
    if (found == -1) {
      found = family;
      continue;
    }
    if (family == found) continue;
    if ((family == 22 && found == 23) || (family == 34 && found == 33)) continue;
    return FamilyNone;
  }
  return found == -1 ? FamilyNone : found;
}

// Each element asked for its model as it is met: the first element of a lone one twice over, and each element again
// for its family (a model found away from its UID's place writes its line at each look-up).
int32_t UniformFamilyAskingEach(const TUnit& unit) {
  if (unit.IsLeaderOnly()) return FamilyLeader;
  int32_t i = 0;
  return SharedFamily([&](bool& pureLeader, int32_t& family) {
    if (i >= unit.Count()) return false;
    const TSubUnit& subUnit = *unit.GetSubUnit(i++);
    pureLeader = subUnit.IsPureLeader();
    family = pureLeader ? -1 : UnitCompositionFamilyOf(subUnit);
    return true;
  });
}

}  // namespace

// The supply questions ask this of every unit of a stack many times a day. An element whose model stands at its UID's
// place is answered from the model read once, as every look-up of it would answer with no line; the first element
// whose model does not sends the whole question to the look-ups one by one, which meet the elements before it
// exactly as this walk did, writing nothing.
int32_t TUnit::GetUniformFamily() const {
  const TModelPlaces places(Models.get());
  if (places.Empty()) return UniformFamilyAskingEach(*this);
  bool away = false;
  bool soleLeads = false;
  size_t i = 0;
  const int32_t shared = SharedFamily([&](bool& pureLeader, int32_t& family) {
    if (i >= subUnits_.size()) return false;
    const TSubUnit& subUnit = *subUnits_[i++];
    const TModel* model = places.At(subUnit.ModelUID);
    if (!model) {
      away = true;
      return false;
    }
    pureLeader = model->Hits == 1 && subUnit.LeadsAs(*model);
    soleLeads = pureLeader;
    family = model->Family;
    return true;
  });
  if (away) return UniformFamilyAskingEach(*this);
  return subUnits_.size() == 1 && soleLeads ? FamilyLeader : shared;
}

int32_t TUnit::GetMainFamily() const {
  if (IsLeaderOnly()) return FamilyLeader;
  for (const auto& subUnit : subUnits_) {
    const TModel* model = subUnit->GetModel();
    if (model && !model->IsSupport) return model->Family;
  }
  for (const auto& subUnit : subUnits_)
    if (!subUnit->IsPureLeader()) return UnitCompositionFamilyOf(*subUnit);
  return FamilyNone;
}

bool TUnit::IsSupplyUnit() const {
  const int32_t family = GetUniformFamily();
  return family == FamilySupply || family == FamilyTransportShip;
}

bool TUnit::IsFamilyMixA() const { return IsFamilyMix(*this, {34, 94, 99}, {0, 52}); }
bool TUnit::IsFamilyMixB() const { return IsFamilyMix(*this, {32, 34, 52, 54, 94, 99}, {0, 33}); }
bool TUnit::IsFamilyMixC() const { return IsFamilyMix(*this, {93, 97}, {0}); }

namespace {

// The class as GetSubType works it out where an element's model does not stand at the place of its UID or is of a
// class past the last: the classes are tried from the lowest, each over the elements in turn. The first try notes the
// classes of the elements that are not pure leaders, and when it wrote no log line (finding a model may write one,
// which each later try would write again) the lowest class noted is the one a later try would find. In that first try
// an element whose model stands at its UID's place is answered from the model read once, as its class and its being a
// pure leader would each find it with no line; any other is asked both.
int32_t SubTypeAskingEach(const TUnit& unit) {
  unit.SubTypeCache = 0;
  const auto reportClass = [&unit](TSubUnit& subUnit, int32_t modelClass) {
    WriteLog({"TUnit.GetSubType", "Erroneous sub-unit subtype in unit", unit.Name, "SubUnit", subUnit.GetName(),
              "Value:", modelClass},
             LogCritical);
  };
  // An element's model class; false, the class reported, for one past the last.
  const auto classOf = [&reportClass](TSubUnit& subUnit, int32_t& modelClass) {
    const TModel* model = subUnit.GetModel();
    modelClass = model ? model->ModelClass : 0;
    if (modelClass <= 6) return true;
    reportClass(subUnit, modelClass);
    return false;
  };
  const TModelPlaces places(Models.get());
  uint32_t classesHeld = 0;
  const uint64_t lines = LogLinesAdded;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    TSubUnit* subUnit = unit.GetSubUnit(i);
    int32_t modelClass = 0;
    bool pureLeader = false;
    if (const TModel* model = places.At(subUnit->ModelUID)) {
      modelClass = model->ModelClass;
      if (modelClass > 6) {
        reportClass(*subUnit, modelClass);
        return unit.SubTypeCache;
      }
      pureLeader = model->Hits == 1 && subUnit->LeadsAs(*model);
    } else {
      if (!classOf(*subUnit, modelClass)) return unit.SubTypeCache;
      pureLeader = subUnit->IsPureLeader();
    }
    if (!pureLeader && modelClass >= 0) {
      if (modelClass == 0) return unit.SubTypeCache;
      classesHeld |= uint32_t{1} << modelClass;
    }
  }
  if (LogLinesAdded == lines) {
    if (classesHeld != 0) unit.SubTypeCache = std::countr_zero(classesHeld);
    return unit.SubTypeCache;
  }
  for (int32_t c = 1; c <= 6; ++c) {
    for (int32_t i = 0; i < unit.Count(); ++i) {
      TSubUnit* subUnit = unit.GetSubUnit(i);
      int32_t modelClass = 0;
      if (!classOf(*subUnit, modelClass)) return unit.SubTypeCache;
      if (!subUnit->IsPureLeader() && modelClass == c) {
        unit.SubTypeCache = c;
        return unit.SubTypeCache;
      }
    }
  }
  return unit.SubTypeCache;
}

}  // namespace

int32_t TUnit::GetSubType() const {
  // Every refresh asks this of every unit. While each element's model stands at the place of its UID and is of a
  // known class, its class and its being a pure leader are read from the model at once, as every look-up would find
  // them, with no line: the lowest class of the elements that are not pure leaders is the class (0 where one is of
  // class 0). The first element that is otherwise sends the question to the walk that asks each element, which meets
  // the elements before it exactly as this one did, writing nothing.
  const TModelPlaces places(Models.get());
  if (places.Empty()) return SubTypeAskingEach(*this);
  uint32_t classesHeld = 0;
  for (const auto& subUnit : subUnits_) {
    const TModel* model = places.At(subUnit->ModelUID);
    if (!model || model->ModelClass > 6)
      return SubTypeAskingEach(*this);
    const int32_t modelClass = model->ModelClass;
    if (modelClass < 0 || (model->Hits == 1 && subUnit->LeadsAs(*model))) continue;
    if (modelClass == 0) {
      SubTypeCache = 0;
      return 0;
    }
    classesHeld |= uint32_t{1} << modelClass;
  }
  SubTypeCache = classesHeld != 0 ? std::countr_zero(classesHeld) : 0;
  return SubTypeCache;
}

int32_t TUnit::GetClass() const { return SubTypeCache == -1 ? GetSubType() : SubTypeCache; }

TSubUnit* TUnit::GetLeader() const {
  for (const auto& subUnit : subUnits_) {
    if (subUnit->IsLeader()) return subUnit.get();
  }
  return nullptr;
}

bool TUnit::HasLeader() const { return GetLeader() != nullptr; }

int32_t TUnit::GetDomain() const {
  const TUnitDef* def = GetUnitDef();
  return def ? def->GetDomain() : 0;
}

}  // namespace tolk
