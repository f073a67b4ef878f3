// Stacks: headquarters stacks, attaching to and detaching from them, the parent headquarters and its radius, capacity and chief of staff.
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/not_built.h"
#include "forces/command_links.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The lowest rank a leader needs to be attached to a headquarters.
constexpr int32_t AttachRank = 2;
constexpr int32_t MaxHQRadius = 12;
constexpr int32_t CapacityBase = 3;
constexpr int32_t CapacityStrategicPct = 200;
constexpr int32_t CapacitySeniorBonus = 2;
constexpr int32_t SeniorSeniority = 2;

}  // namespace

// Both parts are needed: a stack that loses its leader counts as unattached at once, though
// ParentHQ may stay set. GetParentHQ and IsIndependent follow this answer, so code reading
// ParentHQ directly can see a parent they deny.
bool TGroup::IsAttachedToHQ() const { return ParentHQ != nullptr && GetLeader() != nullptr; }

bool TGroup::IsIndependent() const { return !IsHQStack() && !IsAttachedToHQ(); }

TGroup* TGroup::GetParentHQ() const { return IsAttachedToHQ() ? ParentHQ : nullptr; }

TUnit* TGroup::GetHQUnit() const {
  if (!IsHQStack()) return nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsHQUnit()) return GetUnit(i);
  return nullptr;
}

TSubUnit* TGroup::GetHQLeader() const {
  const TUnit* unit = GetHQUnit();
  return unit ? unit->GetLeader() : nullptr;
}

TUnit* TGroup::GetAttachedLeaderUnit() const {
  if (!IsAttachedToHQ()) return nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsHQAttached()) return GetUnit(i);
  return nullptr;
}

// The leader of the first attached unit, looked for in a headquarters stack.
TSubUnit* TGroup::GetAttachedHQLeader() const {
  if (!IsHQStack()) return nullptr;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsHQAttached()) return GetUnit(i)->GetLeader();
  return nullptr;
}

// The lowest seniority number wins, and on a tie the earlier unit's leader stays. The headquarters
// unit's own leader is left out, yet without him there is no chief at all.
TSubUnit* TGroup::GetChiefOfStaff() const {
  if (!IsHQStack() || !GetHQLeader()) return nullptr;
  TSubUnit* chief = nullptr;
  int32_t best = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TUnit* unit = GetUnit(i);
    TSubUnit* leader = unit->GetLeader();
    if (!leader || unit->IsHQUnit() || !leader->CanLeadKind(GetKind())) continue;
    const int32_t seniority = leader->GetSeniority();
    if (!chief || seniority < best) {
      chief = leader;
      best = seniority;
    }
  }
  return chief;
}

int32_t TGroup::GetHQRadius(bool forCommand) const {
  const TSubUnit* leader = IsHQStack() ? GetHQLeader() : nullptr;
  if (!leader) return 0;
  const int32_t strategic = leader->Strategic();
  const int32_t minRange = forCommand ? ldrGHQStackMinRange : ldrGHQStackActnMinRange;
  const int32_t coeff = forCommand ? ldrGHQStackCoeffRange : ldrGHQStackActnCoeffRange;
  const int32_t bonus = forCommand ? ldrGHQStackBonusRange : ldrGHQStackActnBonusRange;
  // The cap comes last and so overrides a larger minimum. With strategic 5, a coefficient of 50
  // and a bonus of 1, 2.5 rounds to the even 2 and the radius is 3, if the minimum is no higher.
  const int32_t radius =
      std::max(minRange, static_cast<int32_t>(std::nearbyint(strategic * coeff / 100.0)) + bonus);
  return std::min(MaxHQRadius, radius);
}

int32_t TGroup::GetHQCapacity() const {
  if (!IsHQStack()) return 0;
  // The commander is searched again first, so the capacity follows the stack's present units.
  // Strategic 4 gives 3 + 8 = 11, and a seniority of 2 or less makes it 13.
  FindLeader();
  TSubUnit* leader = GetLeader();
  if (!leader) return 0;
  int32_t capacity = CapacityBase + leader->Strategic() * CapacityStrategicPct / 100;
  if (leader->GetSeniority() <= SeniorSeniority) capacity += CapacitySeniorBonus;
  return capacity;
}

int32_t TGroup::GetHQFreeSlots() const {
  // The children may outnumber the capacity, for instance after a weaker leader takes over; the
  // floor keeps the answer from going negative.
  return std::max(0, GetHQCapacity() - static_cast<int32_t>(ChildStacks.size()));
}

bool TGroup::ShareParentHQ(const TGroup* other) const {
  return other && IsAttachedToHQ() && other->IsAttachedToHQ() && ParentHQ == other->ParentHQ;
}

bool TGroup::CanAttachHQ(bool allowCombined) const {
  const TSubUnit* leader = GetLeader();
  if (!leader || GetKind() == NavalKind || IsHQStack() || IsAttachedToHQ()) return false;
  // A stack outside any faction has no faction limit on its attachments.
  if (const TFaction* faction = GetFaction(); faction && FactionFreeCommandSlots(*faction, 1) < 1) return false;
  if (leader->GetLeaderRank() < AttachRank) return false;
  const TUnit* unit = GetLeaderUnit();
  return allowCombined || (unit && unit->GetCombiCount() == 0);
}

// Answers 0 when attached, 1 when this stack may not attach, and 2 when no usable headquarters was
// given or found.
int32_t TGroup::CreateHQStack(TGroup* hq, bool allowCombined, bool reachableOnly) {
  if (!CanAttachHQ(allowCombined)) return 1;
  if (!hq) {
    const TFaction* faction = GetFaction();
    // GetLeader cannot be null here, as CanAttachHQ has already refused a stack without one.
    if (faction) hq = FactionFindNearestHQ(*faction, EndSubSpace, GetLeader()->GetNationTag(), reachableOnly);
    if (!hq) return 2;
  }
  const TUnit* hqUnit = hq->GetHQUnit();
  TUnit* leaderUnit = GetLeaderUnit();
  if (!hqUnit || !leaderUnit || hq == this) return 2;
  // The tag is what lasts: FindParentHQ clears ParentHQ and finds it again from this tag.
  leaderUnit->HQAttachTag = hqUnit->HQTag;
  // The parent is the headquarters just named; it is bound here so that the
  // chain holds before the stack's next full refresh.
  ParentHQ = hq;
  // A stack must be listed once only, since GetHQFreeSlots counts the entries.
  if (std::find(hq->ChildStacks.begin(), hq->ChildStacks.end(), this) == hq->ChildStacks.end())
    hq->ChildStacks.push_back(this);
  Update(4);
  UpdateName();
  return 0;
}

void TGroup::DetachFromHQ() {
  if (!IsAttachedToHQ()) return;
  if (TUnit* unit = GetLeaderUnit()) unit->HQAttachTag.clear();
  // A tag left on any other leader's unit would be moved to the commander's unit by the next
  // FindParentHQ and attach the stack again.
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->HasLeader()) GetUnit(i)->HQAttachTag.clear();
  // The pointer is kept aside because the parent's list is still needed after ParentHQ is cleared.
  TGroup* parent = ParentHQ;
  ParentHQ = nullptr;
  Update(4);
  auto& children = parent->ChildStacks;
  children.erase(std::remove(children.begin(), children.end(), this), children.end());
}

void TGroup::FindParentHQ(bool refresh, bool leaderStands) {
  // Cleared first, so that every early return below leaves the stack unattached.
  ParentHQ = nullptr;
  // With leaderStands the caller vouches that the commander has not changed, and the search for
  // him is spared.
  if (leaderStands) {
    // What the search would leave: the same commander, and the effective types left to follow him.
    for (int32_t i = 0; i < Count(); ++i) GetUnit(i)->EffectiveTypeCache = -1;
  } else {
    FindLeader();
  }
  if (!GetLeader()) return;
  TUnit* leaderUnit = GetLeaderUnit();
  // An attachment held by another unit moves to the commander's unit. If several hold one, each
  // overwrites the last and is cleared, so the last unit's tag remains. When the commander's unit
  // already has a tag, the others are left alone.
  if (leaderUnit->HQAttachTag.empty()) {
    for (int32_t i = 0; i < Count(); ++i) {
      TUnit* unit = GetUnit(i);
      if (unit == leaderUnit || unit->HQAttachTag.empty()) continue;
      leaderUnit->HQAttachTag = unit->HQAttachTag;
      unit->HQAttachTag.clear();
    }
  }
  // Too low a rank erases the tag itself, so a later promotion does not bring the attachment back.
  if (GetLeaderRank() < AttachRank) {
    leaderUnit->HQAttachTag.clear();
    return;
  }
  // An empty tag must stop here, or it would match the first unit whose HQTag is empty.
  if (leaderUnit->HQAttachTag.empty()) return;
  const TFaction* faction = GetFaction();
  if (!faction) return;
  for (TGroup* stack : FactionStacks(*faction)) {
    if (stack == this) continue;
    for (int32_t i = 0; i < stack->Count(); ++i) {
      if (stack->GetUnit(i)->HQTag != leaderUnit->HQAttachTag) continue;
      ParentHQ = stack;
      // Only after ParentHQ is set, because the refresh lists the stacks whose ParentHQ is the
      // headquarters.
      if (refresh) stack->RefreshChildStacks();
      return;
    }
  }
}

// Rebuilds the list from the other stacks' ParentHQ, so it is only as current as those pointers. A
// stack that is no longer a headquarters ends with an empty list.
void TGroup::RefreshChildStacks() {
  ChildStacks.clear();
  if (!IsHQStack()) return;
  const TFaction* faction = GetFaction();
  if (!faction) return;
  for (TGroup* stack : FactionStacks(*faction))
    if (stack != this && stack->ParentHQ == this) ChildStacks.push_back(stack);
}

void TGroup::DismissGHQ() {
  TUnit* hqUnit = nullptr;
  for (int32_t i = 0; i < Count() && !hqUnit; ++i) {
    TUnit* unit = GetUnit(i);
    // Under command chain 1 any headquarters unit will do; otherwise it must be able to break its
    // combination. When none qualifies the method returns with the GHQ index untouched.
    if (unit->IsHQUnit() && (rulCommandChain == 1 || unit->CanBreakCombination())) hqUnit = unit;
  }
  if (!hqUnit) return;
  if (rulCommandChain == 2) {
    hqUnit->BreakCombination(false, true);
  } else {
    hqUnit->ClearHQRole();
    if (hqUnit->Count() > 0) hqUnit->GetSubUnit(0)->Name = hqUnit->GetName();
    Update(4);
  }
  SetGHQStackIndex(-1);
}

}  // namespace tolk
