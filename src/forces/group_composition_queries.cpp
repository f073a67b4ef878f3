// Stacks: what a stack is made of (domains, families, attributes, nations, raiders and scouts) and the weighted unit picks by attribute and by rule.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/fields.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"

namespace tolk {

namespace {

// Answers questions about a stack by walking its units, and where needed their sub-units, anew on
// each call, and draws single units at random by weight. Units made of leaders alone are left out
// of the main class, the all-raider and all-scout tests and the two percentages, so a stack
// holding nothing else gives -1, false or 0 there. Hits, attribute values, victory points and
// conscript costs are summed in 64 bits and limited to the 32-bit range on return. The weighted
// picks fill a local bag with unit UIDs, and DrawUnit turns the drawn UID back into a unit, or
// nullptr when nothing qualified.
constexpr int32_t LastUnitClass = 6;
constexpr int32_t SupplyClass = 5;
// The largest weight of one unit in a pick, and the hits that count at most.
constexpr int32_t MaxPickWeight = 255;
constexpr int32_t MaxPickHits = 256;
// Families of the mobile troops counted by the mobile percent.
constexpr int32_t MobileFamilies[] = {52, 54, 55};
constexpr int32_t CampFollowerFamilies[] = {73, 74};

// Flags of PickUnitByRule.
constexpr int32_t RuleFlat = 1, RuleLowHits = 2, RuleHighHits = 4, RuleStealth = 8, RuleCombatOnly = 16,
                  RuleSupportOnly = 32, RuleSkipLoneLeaders = 64;

// The range is tested before the cast, because a negative class would turn into a huge index.
bool InClassSet(const TCodeSet& classes, int32_t member) {
  return member >= 0 && member < 256 && classes.test(static_cast<size_t>(member));
}

// True for an empty stack as well, so callers that return early on it treat "no units" and
// "leaders alone" alike.
bool AllLeaderOnly(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (!stack.GetUnit(i)->IsLeaderOnly()) return false;
  return true;
}

template <typename Test>
int32_t CountSubUnits(const TGroup& stack, Test test) {
  int32_t total = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (test(*unit.GetSubUnit(k))) ++total;
  }
  return total;
}

// The percentage of the sub-units of the counted units (neither leader-only
// nor support) that belong to units or families passing the test.
template <typename Test>
int32_t PercentOfCountedSubUnits(const TGroup& stack, Test test) {
  // An empty stack ends here too.
  if (AllLeaderOnly(stack)) return 0;
  int32_t matching = 0, all = 0;
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    if (unit.IsLeaderOnly() || unit.IsSupportUnit()) continue;
    all += unit.Count();
    matching += test(unit);
  }
  // The divisor of at least 1 covers a stack whose units are all leader-only or support: 0 of 0
  // gives 0. Otherwise 1 matching sub-unit of 3 gives 33.3, returned as 33.
  return RoundHalfEven(100.0 * matching / std::max(1, all));
}

// A sub-unit without a model answers -1, which matches none of the family lists above.
int32_t FamilyOf(const TSubUnit& subUnit) {
  const TModel* model = subUnit.GetModel();
  return model ? model->Family : -1;
}

TUnit* DrawUnit(const TGroup& stack, TRandomBag& bag) {
  const int32_t uid = bag.Pick();
  return uid == TRandomBag::Empty ? nullptr : stack.GetUnitByUID(uid, true);
}

}  // namespace

bool TGroup::HasUnitOfDomain(int32_t kind, bool skipLeaderOnly) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (skipLeaderOnly && unit.IsLeaderOnly()) continue;
    if (unit.GetKind() == kind) return true;
  }
  return false;
}

// Leader-only units are skipped on both sides, so a land leader travelling alone in a naval stack
// does not make it mixed.
bool TGroup::IsMixedDomain() const { return HasUnitOfDomain(NavalKind, true) && HasUnitOfDomain(LandKind, true); }

int32_t TGroup::GetMainUnitClass(bool requireUniform) const {
  // The units of each class are counted in one pass over the stack (a unit
  // made of leaders alone counts in none), rather than once per class: every
  // stack another faction may see is asked this as its files are written.
  std::array<int32_t, LastUnitClass + 1> counts{};
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (unit.IsLeaderOnly()) continue;
    const int32_t unitClass = unit.GetClass();
    // A class outside 0 to 6 is not counted, but its unit still adds to Count(), so it makes the
    // uniform test below fail.
    if (unitClass >= 0 && unitClass <= LastUnitClass) ++counts[static_cast<size_t>(unitClass)];
  }
  // The first class reaching the largest count wins.
  int32_t best = -1, bestCount = 0;
  for (int32_t c = 0; c <= LastUnitClass; ++c) {
    // The strict comparison settles ties for the lower class: two units of class 1 and two of
    // class 3 give 1.
    if (counts[static_cast<size_t>(c)] > bestCount) {
      best = c;
      bestCount = counts[static_cast<size_t>(c)];
    }
  }
  if (best == -1) return -1;
  // Leader units are added back so that they do not spoil uniformity. With five units, three of
  // the best class and one leader unit, 3 + 1 < 5 and the answer is -1.
  if (requireUniform && bestCount + CountLeaderUnits(-1, false) < Count()) return -1;
  return best;
}

int32_t TGroup::GetTotalHits(bool withoutSupport) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->GetTotalHits(withoutSupport);
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int32_t TGroup::CountSubUnitsOfDomain(int32_t domain) const {
  return CountSubUnits(*this, [domain](const TSubUnit& s) { return s.GetDomain() == domain; });
}

int32_t TGroup::CountSubUnitsOfFamilies(const TCodeSet& families) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->CountFamilies(families);
  return total;
}

int32_t TGroup::CountWithAttribute(std::string_view tag) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->CountWithAttribute(tag);
  return total;
}

// The counts of the listed tags are added up, so what matches two of them is counted twice; empty
// fields are skipped.
int32_t TGroup::CountWithAttributes(std::string_view tags) const {
  int32_t total = 0;
  for (int32_t i = 1; i <= FieldCount(tags); ++i) {
    const std::string tag = GetField(tags, i, '|');
    if (!tag.empty()) total += CountWithAttribute(tag);
  }
  return total;
}

bool TGroup::HasAttribute(std::string_view tag) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->CountWithAttribute(tag) > 0) return true;
  return false;
}

int32_t TGroup::CountUnitsWithAttribute(std::string_view tag) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->HasAttribute(tag)) ++total;
  return total;
}

int32_t TGroup::GetAttributeValue(std::string_view tag) const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) total += GetUnit(i)->SumAttributeValue(tag);
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

bool TGroup::HasFamily(int32_t family) const { return FindSubUnitOfFamily(family) != nullptr; }

// Returns the first match in stack order, or nullptr. Asking for family -1 finds a sub-unit that
// has no model.
TSubUnit* TGroup::FindSubUnitOfFamily(int32_t family) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (FamilyOf(*unit.GetSubUnit(k)) == family) return unit.GetSubUnit(k);
  }
  return nullptr;
}

int32_t TGroup::CountSubUnitsOfNation(std::string_view tag) const {
  return CountSubUnits(*this, [tag](const TSubUnit& s) { return s.GetNationTag() == tag; });
}

int32_t TGroup::GetTotalVPValue() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (const TModel* model = unit.GetSubUnit(k)->GetModel()) total += model->VPValue;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t TGroup::GetTotalConscriptCost() const {
  int64_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    for (int32_t k = 0; k < unit.Count(); ++k)
      if (const TModel* model = unit.GetSubUnit(k)->GetModel()) total += model->Cost.Conscripts;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

bool TGroup::IsSingleClass2Unit() const { return Count() == 1 && GetUnit(0)->GetClass() == 2; }

// True for an empty stack, since no unit contradicts it.
bool TGroup::AreAllUnitsInProduction() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (!GetUnit(i)->IsInProduction()) return false;
  return true;
}

// Only leader-only units are exempt. A support unit outside the mix makes this false, although
// GetRaiderPercent ignores support units and may still answer 100.
bool TGroup::IsRaiderStack() const {
  if (AllLeaderOnly(*this)) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (!unit.IsLeaderOnly() && !unit.IsFamilyMixA()) return false;
  }
  return true;
}

// A unit counts with all of its sub-units or with none: a raider unit of 4 beside another counted
// unit of 6 gives 40.
int32_t TGroup::GetRaiderPercent() const {
  return PercentOfCountedSubUnits(*this, [](const TUnit& unit) { return unit.IsFamilyMixA() ? unit.Count() : 0; });
}

bool TGroup::IsScoutStack() const {
  if (AllLeaderOnly(*this)) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (!unit.IsLeaderOnly() && !unit.IsFamilyMixB()) return false;
  }
  return true;
}

bool TGroup::HasScoutUnit() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (GetUnit(i)->IsFamilyMixB()) return true;
  return false;
}

int32_t TGroup::CountScoutUnits(bool weighted) const {
  int32_t total = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    // A command cost below 1 still weighs 1: two scout units costing 0 and 3 give 4 when weighted,
    // 2 otherwise.
    if (unit.IsFamilyMixB()) total += weighted ? std::max(1, unit.GetCommandCost()) : 1;
  }
  return total;
}

// Unlike the raider percent, this counts sub-units one by one, so a unit of mixed families
// contributes only its mobile part.
int32_t TGroup::GetMobilePercent() const {
  return PercentOfCountedSubUnits(*this, [](const TUnit& unit) {
    int32_t mobile = 0;
    for (const int32_t family : MobileFamilies) mobile += unit.CountFamily(family);
    return mobile;
  });
}

// The three pools are tried in order, and a later one is drawn from only when those before it gave
// no unit.
TUnit* TGroup::PickUnitForDamage() const {
  if (TUnit* unit = PickUnitByHits(true, true)) return unit;
  if (TUnit* unit = PickUnitByHits(false, true)) return unit;
  return PickNonCombatUnit(false, true);
}

TUnit* TGroup::PickUnitWithAttribute(std::string_view tag, bool byHits, bool byValue) const {
  TRandomBag bag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    if (!unit.HasAttribute(tag)) continue;
    // Hits of 300 count as 256. With an attribute sum of 3 that makes 768, divided by 10 and
    // rounded to 77; by hits alone the final clamp gives 255. The lower limit of 1 keeps a tagged
    // unit drawable even when its hits or value are zero.
    double weight = byHits ? std::min(MaxPickHits, unit.GetHits(false)) : 1;
    if (byValue) weight *= unit.SumAttributeValue(tag);
    if (byHits && byValue) weight = RoundHalfEven(weight / 10.0);
    bag.Add(unit.UID, false, std::clamp(weight, 1.0, static_cast<double>(MaxPickWeight)));
  }
  return DrawUnit(*this, bag);
}

TUnit* TGroup::PickUnitOfClasses(const TCodeSet& classes, bool skipLoneLeaders, int32_t mode) const {
  // The mode is the bit position of a rule flag: mode 2 gives 4, RuleHighHits. A mode outside 0 to
  // 5 sets no weight rule, so nothing is picked.
  const int32_t flags = (mode >= 0 && mode <= 5 ? 1 << mode : 0) + (skipLoneLeaders ? RuleSkipLoneLeaders : 0);
  return PickUnitByRule(classes, flags);
}

// An empty class set admits every class. Of the weight rules the first one set applies, in the
// order flat, high hits, low hits, stealth; the other flags only filter, and without a weight rule
// no unit enters the bag.
TUnit* TGroup::PickUnitByRule(const TCodeSet& classes, int32_t flags) const {
  TRandomBag bag;
  for (int32_t i = 0; i < Count(); ++i) {
    const TUnit& unit = *GetUnit(i);
    const int32_t unitClass = unit.GetClass();
    if (classes.any() && !InClassSet(classes, unitClass)) continue;
    if ((flags & RuleSkipLoneLeaders) && unit.IsLeaderOnly() && unit.HasLeader()) continue;
    const bool combat = unit.IsCombatUnit();
    if ((flags & RuleSupportOnly) && combat) continue;
    if ((flags & RuleCombatOnly) && !combat) continue;
    if (unit.IsHQUnit() || !unit.HQAttachTag.empty()) continue;
    // Only a unit consisting of a single camp follower is passed over; larger units that contain
    // one stay eligible.
    if (unit.Count() == 1) {
      const int32_t family = FamilyOf(*unit.GetSubUnit(0));
      if (std::find(std::begin(CampFollowerFamilies), std::end(CampFollowerFamilies), family) !=
          std::end(CampFollowerFamilies))
        continue;
    }
    const int32_t hits = std::min(MaxPickHits, unit.GetHits(false));
    double weight = 0;
    if (flags & RuleFlat) {
      weight = 1;
    } else if (flags & RuleHighHits) {
      weight = unitClass == SupplyClass ? unit.GetSupExcess(0, true) : hits;
    } else if (flags & RuleLowHits) {
      // Supply units are weighed by what they lack: 30 percent supply gives 70. Other units weigh
      // more the fewer hits they have: 5 hits give 11, and 16 or more give 1.
      weight = unitClass == SupplyClass ? std::max(1, 100 - unit.GetSupplyPct(0)) : std::max(1, 16 - hits);
    } else if (flags & RuleStealth) {
      const double d = unit.GetEvasion() + unit.GetDetectLand() + unit.GetDetectSea();
      // Squaring favours high sums strongly: 4 gives 16 and 10 gives 100, while 16 would give 256
      // and is held at 255. A sum of 0 still weighs 1.
      weight = std::clamp(RoundHalfEven(d * d), 1, MaxPickWeight);
    } else {
      continue;
    }
    bag.Add(unit.UID, false, weight);
  }
  return DrawUnit(*this, bag);
}

}  // namespace tolk
