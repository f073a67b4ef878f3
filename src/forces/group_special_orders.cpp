// Stacks: the list of special orders, the orders kept between turns, and the unit locks that block orders.
#include <algorithm>
#include <cstdlib>

#include "core/not_built.h"
#include "forces/command_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// The orders that count down SpecOrderDays.
constexpr int32_t TimeUsingOrders[] = {2, 3, 4, 9, 10, 11, 22};
constexpr int32_t OrderBombard = 12;
constexpr int32_t OrderRailMove = 20;
constexpr int32_t OrderRiverMove = 21;

// Whether the limit is at or over the stack's move ratio (TGroup::GetMoveRatio): 0 from the first unit holding a
// halted element or the first model that does not move, else the lowest of the models' ratios, 100 without any. Each
// element is read once, for both its halt and its model, where its model stands at its UID's place, which GetModel
// answers at once and without a line; from the first element whose model stands elsewhere the ratio is asked as
// before, so that every model is looked up as often, with whatever the looking up reports.
bool MoveRatioAtMost(const TGroup& stack, int32_t limit) {
  int32_t ratio = 100;
  bool any = false;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit* unit = stack.GetUnit(i);
    for (int32_t s = 0; s < unit->Count(); ++s) {
      const TSubUnit* element = unit->GetSubUnit(s);
      if (element->Halted == 1) return limit >= 0;
      const TModel* model = element->ModelAtItsPlace();
      if (!model) return limit >= stack.GetMoveRatio();
      if (model->MoveRatio == 0) return limit >= 0;
      ratio = any ? std::min(ratio, model->MoveRatio) : model->MoveRatio;
      any = true;
    }
  }
  return limit >= ratio;
}

}  // namespace

bool TGroup::HasAnyOrder() const { return Orders.Count() > 0; }

bool TGroup::HasTimeUsingOrder() const {
  return std::any_of(std::begin(TimeUsingOrders), std::end(TimeUsingOrders),
                     [this](int32_t code) { return HasOrder(code); });
}

bool TGroup::SetOrder(int32_t code, bool on, bool refresh) {
  if (on && HasOrder(code)) return true;
  if (!on && !HasOrder(code)) return false;
  if (on)
    Orders.Add(code);
  else
    Orders.Delete(Orders.IndexOf(code));
  // The faction's rail and river use follows a change of transport.
  if (refresh && (code == OrderRailMove || code == OrderRiverMove))
    if (TFaction* faction = GetFaction()) FactionCalcTransportUsage(*faction);
  if (HasTimeUsingOrder()) return true;
  SpecOrderDays = 0;
  return false;
}

bool TGroup::KeepOrders(const TCodeSet& codes) {
  if (codes.none()) {
    Orders.Clear();
    SpecOrderDays = 0;
    return false;
  }
  for (int32_t i = Orders.Count() - 1; i >= 0; --i) {
    const int32_t code = Orders.Get(i);
    if (code < 0 || code >= static_cast<int32_t>(codes.size()) || !codes.test(static_cast<size_t>(code)))
      Orders.Delete(i);
  }
  if (HasTimeUsingOrder()) return true;
  SpecOrderDays = 0;
  return false;
}

TCodeSet TGroup::GetDefaultKeptOrders() const {
  TCodeSet codes;
  for (int32_t code : {1, 2, 3, 4, 5, 11, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 31})
    codes.set(static_cast<size_t>(code));
  return codes;
}

bool TGroup::IsOrderExemptFromLock(int32_t code) const { return code == OrderBombard; }

bool TGroup::IsLocked(bool checkMoveRatio, int32_t limit) const {
  if (checkMoveRatio && MoveRatioAtMost(*this, limit)) return true;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsLocked()) return true;
  return false;
}

bool TGroup::AreAllUnitsLocked() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetUnit(i)->IsLocked()) return false;
  return true;
}

int32_t TGroup::GetMaxLockTurns() const {
  int32_t turns = 0;
  for (int32_t i = 0; i < Count(); ++i) turns = std::max(turns, std::abs(GetUnit(i)->LockTurns));
  return turns;
}

void TGroup::ClearUnitLocks() { SetUnitLocks(0); }

void TGroup::SetUnitLocks(int32_t value) {
  for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->LockTurns = value;
}

}  // namespace tolk
