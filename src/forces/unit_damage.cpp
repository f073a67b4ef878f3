// Units: spreading hit losses over their sub-units, removing and recording the destroyed, unsupplied attrition, caps, the cohesion snapshot, the release of halted sub-units and the days they still need to be ready.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/shared_records.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/supply_links.h"
#include "forces/unit.h"
#include "map/region.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Takes hit losses and supply attrition out of a unit's elements, then answers questions about
// what is left: total hits, signature and days until ready. Damage orders are spent one hit at a
// time on randomly drawn elements, and a check after each hit drops the destroyed and enters them
// in the faction's loss report. Attrition instead wears down each element that has a supply
// penalty and removes none, so elements it brings to zero stay in the list until a damage check
// runs. Halted elements are held until their cohesion has recovered far enough, and the day count
// estimates that wait.
constexpr uint8_t LossesNotRecorded = 6;
constexpr int32_t UnsuppliedStepPenalty = 5;
constexpr int32_t CohesionPerHitLost = 5;
constexpr int32_t SignatureCap = 256;
constexpr double MinDailyRegain = 0.1;

// The sub-unit that takes the next hit: weighted by hits among the elements
// that are not pure leaders, else among all with hits, else any.
TSubUnit* PickHitTarget(const TUnit& unit) {
  TRandomPntBag<TSubUnit> bag;
  for (int32_t i = 0; i < unit.Count(); ++i) {
    TSubUnit* subUnit = unit.GetSubUnit(i);
    if (subUnit->Hits > 0 && !subUnit->IsPureLeader()) bag.Add(subUnit, false, subUnit->Hits);
  }
  // Pure leaders become targets only once no other element has hits left.
  if (bag.Count() == 0)
    for (int32_t i = 0; i < unit.Count(); ++i)
      if (unit.GetSubUnit(i)->Hits > 0) bag.Add(unit.GetSubUnit(i), false, unit.GetSubUnit(i)->Hits);
  if (bag.Count() == 0)
    for (int32_t i = 0; i < unit.Count(); ++i) bag.Add(unit.GetSubUnit(i));
  return bag.Pick();
}

// Adds a destroyed element to the faction's loss report: to the last record
// when it is of the same stack, kind and region, else to a new one.
void RecordLoss(TFaction& faction, const TGroup* group, TSubUnit& subUnit) {
  const uint8_t kind = FactionLossKind(faction);
  // With this kind nothing is written, not even the count.
  if (kind == LossesNotRecorded) return;
  TLossList* losses = FactionLosses(faction);
  if (!losses) return;
  const int32_t groupUID = group ? group->UID : -1;
  const int32_t regionUID = group ? group->StartSubSpace : -1;
  TLoss* record = losses->Count() > 0 ? losses->Get(losses->Count() - 1) : nullptr;
  if (!record || record->GroupUID != groupUID || record->Kind != kind || record->RegionUID != regionUID) {
    auto created =
        std::make_unique<TLoss>(groupUID, group ? group->GetName() : std::string(), regionUID, HostCurrentDay(), kind);
    // The raw pointer is taken before the move, which leaves created null.
    record = created.get();
    losses->Add(std::move(created));
  }
  ++record->LostCount;
  const TModel* model = subUnit.GetModel();
  // An element without a model, or worth less than one point, is only counted; the others are also
  // listed by name under their domain.
  if (!model || model->VPValue < 1) {
    ++record->LostMinorCount;
    return;
  }
  const std::string name = subUnit.GetName();
  if (model->Domain == fdNaval)
    record->NavalNames.push_back(name);
  else if (model->Domain == fdLand)
    record->LandNames.push_back(name);
  else
    record->AirNames.push_back(name);
}

}  // namespace

// Spends the order hit by hit, so each draw sees the weights left by the one before. The result is
// that of the closing check: 1 for an emptied unit, 2 when only destroyed leaders remain, else 0.
// An order with no hits returns 0 without running a check.
uint8_t TUnit::ApplyHitLosses(const TDamageOrder& order) {
  int32_t hits = order.Hits;
  if (order.WeatherDamage) hits = RoundHalfEven(static_cast<double>(hits) * (100.0 + GetWeatherProtection()) / 100.0);
  if (hits <= 0) return 0;
  const int32_t floorPct = order.Spare;
  for (int32_t n = 0; n < hits && Count() > 0; ++n) {
    TSubUnit* target = PickHitTarget(*this);
    if (!target) break;
    const TModel* model = target->GetModel();
    // Hits an element may not be brought below by this order: a Spare of 50 on a model of 10 hits
    // gives 5. A target already at its floor loses nothing, yet the hit is used up.
    const int32_t floor = RoundHalfEven(static_cast<double>(floorPct) * (model ? model->Hits : 0) / 100.0);
    if (target->Hits > floor) {
      if (order.WeatherDamage)
        target->ApplyHitLoss(1, false, false);
      else
        target->SetHits(target->Hits - 1);
    }
    // Destroyed elements must leave before the next draw; the stack is refreshed once, by the
    // final call, instead of after every hit.
    const uint8_t state = RunCheckDamages(false);
    if (state == 1 || state == 2) break;
  }
  return RunCheckDamages(true);
}

uint8_t TUnit::RunCheckDamages(bool updateStack) {
  std::vector<TSubUnit*> removed;
  return CheckDamages(removed, updateStack);
}

// Nothing is added to removed: entries pointing at an element about to go are set to null, so the
// caller's list keeps no dangling pointer.
uint8_t TUnit::CheckDamages(std::vector<TSubUnit*>& removed, bool updateStack) {
  int32_t destroyedLeaders = 0;
  TFaction* faction = GetFaction();
  // Walks backwards, so an extraction does not shift the elements still to be visited.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TSubUnit* subUnit = GetSubUnit(i);
    if (!subUnit->IsDestroyed()) continue;
    if (subUnit->IsLeader()) {
      ++destroyedLeaders;
      continue;
    }
    // Must precede the extraction, as the report reads the element's name and model.
    // ExtractSubUnit returns the owning pointer, which is dropped here and frees the element.
    if (faction) RecordLoss(*faction, ParentGroup, *subUnit);
    std::replace(removed.begin(), removed.end(), subUnit, static_cast<TSubUnit*>(nullptr));
    ExtractSubUnit(subUnit);
  }
  if (Count() > 0 && updateStack && ParentGroup) ParentGroup->Update(4);
  if (Count() == 0) return 1;
  if (destroyedLeaders > 0 && destroyedLeaders == Count()) return 2;
  // Destroyed leaders were left in the list above. When the unit has a single leader and something
  // else survives beside it, that leader is brought back to 1 hit.
  if (destroyedLeaders > 0) {
    int32_t leaders = 0;
    for (int32_t i = 0; i < Count(); ++i)
      if (GetSubUnit(i)->IsLeader()) ++leaders;
    if (leaders == 1)
      for (int32_t i = 0; i < Count(); ++i)
        if (GetSubUnit(i)->IsLeader() && GetSubUnit(i)->IsDestroyed()) GetSubUnit(i)->SetHits(1);
  }
  return 0;
}

int32_t TUnit::ApplyUnsuppliedAttrition(TRegion* region) {
  const int32_t regionUID = region ? region->UID : StartSubSpace;
  const int32_t harshness = RegionWeatherHarshness(regionUID);
  const bool sheltered = ParentGroup && ParentGroup->InStructure == 1;
  const bool pillaged = !sheltered && RegionSupplyPillaged(regionUID);
  int64_t lost = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit& subUnit = *GetSubUnit(i);
    const int32_t penalty = subUnit.GetSupHitPen();
    if (penalty == 0) continue;
    // The percentage grows with each step unsupplied, and each division truncates. A penalty of 10
    // after two earlier steps gives 20, pillage makes it 24, and harshness 1 makes it 30, or
    // harshness 2 makes it 36.
    int64_t percent = penalty + static_cast<int64_t>(UnsuppliedStepPenalty) * subUnit.UnsuppliedCount;
    if (pillaged) percent = percent * 120 / 100;
    if (harshness == 1) percent = percent * 125 / 100;
    if (harshness >= 2) percent = percent * 150 / 100;
    // Raised after the percentage is worked out, so the first step costs the bare penalty.
    if (subUnit.UnsuppliedCount < INT32_MAX) ++subUnit.UnsuppliedCount;
    // At least one hit goes even where the share is tiny; 30 percent of 8 hits is 2.4 before
    // rounding.
    const int32_t loss = std::max(1, RandomRound(static_cast<double>(percent) * subUnit.Hits / 100.0));
    const int32_t before = subUnit.Hits;
    if (loss > 1 && harshness >= 1)
      subUnit.ApplyHitLoss(loss, false, false);
    else
      subUnit.SetHits(std::max(0, subUnit.Hits - loss));
    if (rulCohesion) {
      const int64_t cohesion = subUnit.GetCohesion() - static_cast<int64_t>(CohesionPerHitLost) * loss;
      subUnit.SetCohesion(static_cast<int32_t>(std::max<int64_t>(0, cohesion)));
    }
    // Counts the hits that really went, which can be fewer than loss when the element had less
    // left.
    lost += std::max(0, before - subUnit.Hits);
  }
  return static_cast<int32_t>(std::min<int64_t>(lost, INT32_MAX));
}

// Current hits play no part: with a value of 8, an element at 3 hits and a maximum of 10 goes up
// to 8.
void TUnit::CapHits(int32_t value) {
  for (int32_t i = 0; i < Count(); ++i) GetSubUnit(i)->Hits = std::min(value, GetSubUnit(i)->MaxHits());
}

void TUnit::CapCohesion(int32_t value) {
  for (int32_t i = 0; i < Count(); ++i) GetSubUnit(i)->SetCohesion(std::min(value, GetSubUnit(i)->MaxCohesion()));
}

void TUnit::SnapshotCohesion() {
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit& subUnit = *GetSubUnit(i);
    subUnit.TurnStartCohesion = subUnit.GetCohesion();
    subUnit.TurnStartMaxCohesion = subUnit.MaxCohesion();
  }
}

// True only when this call released at least one element and none is still halted. If one of two
// halted elements is ready the answer is false, and the call that frees the second returns true.
bool TUnit::ReleaseReadySubUnits() {
  bool released = false;
  bool stillHalted = false;
  for (int32_t i = 0; i < Count(); ++i) {
    TSubUnit& subUnit = *GetSubUnit(i);
    if (subUnit.Halted == 0) continue;
    const int32_t percent = subUnit.GetCohesionPct(false);
    // An element of neither domain stays halted whatever its cohesion.
    if ((subUnit.IsLandDomain() && percent >= 50) || (subUnit.IsNavalDomain() && percent >= 75)) {
      subUnit.Halted = 0;
      subUnit.Upgraded = 0;
      subUnit.Hits = subUnit.MaxHits();
      released = true;
    } else {
      stillHalted = true;
    }
  }
  return released && !stillHalted;
}

int32_t TUnit::GetReadyPct() const {
  bool anyHalted = false;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetSubUnit(i)->Halted != 0) anyHalted = true;
  if (!anyHalted) return 100;
  int64_t ready = 500;
  int64_t cohesion = 500;
  for (int32_t i = 0; i < Count(); ++i) {
    const int64_t r = GetSubUnit(i)->GetReadyCohesion();
    // Kept at 1 or more because it may become the divisor of the result.
    const int64_t c = std::max(1, GetSubUnit(i)->GetCohesion());
    if (r * cohesion < ready * c) {
      ready = r;
      cohesion = c;
    }
  }
  return RoundHalfEven(static_cast<double>(ready) * 100.0 / cohesion);
}

// The slowest element that is not a leader decides. Missing 12 points at 5 a day is 2.4, so 2
// days; a shortfall of half a day or less rounds to 0.
int32_t TUnit::GetDaysToReady() const {
  int32_t days = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    if (subUnit.IsLeader()) continue;
    const int32_t missing = subUnit.Halted != 0 ? std::max(0, subUnit.GetReadyCohesion() - subUnit.GetCohesion()) : 0;
    // A sub-unit that regains next to nothing is still counted, at a tenth
    // of a point a day, instead of dividing by zero.
    const double regain = std::max(subUnit.GetCohesionRegain(), MinDailyRegain);
    // The quotient is limited before the conversion, since dividing by a tenth can exceed the
    // integer range.
    days = std::max(days, RoundHalfEven(std::min(missing / regain, static_cast<double>(INT32_MAX))));
  }
  return days;
}

// A null unit ranks as one needing 0 days.
int32_t CompareUnitsByDaysToReady(const TUnit* a, const TUnit* b) {
  const int32_t left = a ? a->GetDaysToReady() : 0;
  const int32_t right = b ? b->GetDaysToReady() : 0;
  return left < right ? -1 : (left > right ? 1 : 0);
}

int32_t TUnit::GetHits(bool capped) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetSubUnit(i)->Hits;
  if (capped) total = std::min<int64_t>(total, SignatureCap);
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t TUnit::GetSignature(bool capped) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSubUnit& subUnit = *GetSubUnit(i);
    // Rounded per element, not on the total: two elements of 10 hits at 25 percent give 2 each, so
    // 4 and not 5.
    total += RoundHalfEven(static_cast<double>(subUnit.Hits) * subUnit.GetCbtSignature() / 100.0);
  }
  if (capped) total = std::min<int64_t>(total, SignatureCap);
  // The result is at least 1, even for an empty unit, whereas GetHits can return 0.
  return static_cast<int32_t>(std::clamp<int64_t>(total, 1, INT32_MAX));
}

}  // namespace tolk
