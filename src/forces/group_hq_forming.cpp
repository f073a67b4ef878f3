// Stacks: forming a general headquarters, its entry of the faction's list, and the stacks attached around it.
#include <exception>
#include <string>

#include "core/int_lists.h"
#include "core/log.h"
#include "definitions/factions.h"
#include "forces/command_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The lowest rank a leader needs to form a general headquarters.
constexpr int32_t GHQRank = 3;
// In GetHQNationTag, CanFormGHQ and CreateGHQStack, a unit counts as a headquarters element when
// one of its sub-units has a model of this family. The family of leader elements is a separate
// value, so one search, FirstOfFamily, serves both.
constexpr int32_t FamilyGHQ = 11;
constexpr int32_t FamilyLeaderElement = 0;

// The unit's first sub-unit of the family; nil when none.
const TSubUnit* FirstOfFamily(const TUnit& unit, int32_t family) {
  for (int32_t i = 0; i < unit.Count(); ++i) {
    const TSubUnit* subUnit = unit.GetSubUnit(i);
    const TModel* model = subUnit->GetModel();
    if (model && model->Family == family) return subUnit;
  }
  return nullptr;
}

bool StackHasFamily(const TGroup& stack, int32_t family) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (FirstOfFamily(*stack.GetUnit(i), family)) return true;
  return false;
}

bool StackHasHQUnit(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->IsHQUnit()) return true;
  return false;
}

// Among the faction's free entries of the nation tag, the one whose home
// region is nearest to the region (the first on ties); -1 when none.
int32_t NearestFreeGHQEntry(const TFaction& faction, const TFactionDef& def, const std::string& nationTag,
                            int32_t regionUID) {
  // The list holds indices into the definition's GHQEntries, not the entries themselves, so each
  // one is range-checked before it is used to read a tag and a home region.
  const TIntList& free = FactionFreeGHQEntries(faction);
  int32_t best = -1, bestDistance = 0;
  for (int32_t i = 0; i < free.Count(); ++i) {
    const int32_t index = free.Get(i);
    if (index < 0 || index >= def.GHQEntries.Count()) continue;
    std::string tag;
    int32_t home = -1;
    def.GetGHQ(index, &tag, nullptr, nullptr, &home);
    if (tag != nationTag) continue;
    // Without a region table every distance is 0, and the first entry with the right tag wins.
    const int32_t distance = RegionDefs ? RegionDefs->GetDistance(regionUID, home, true) : 0;
    // The test for -1 accepts the first match whatever its distance. The strict comparison then
    // keeps the earlier entry on ties: distances 7, 4, 4 give the second entry.
    if (best == -1 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void TGroup::SetGHQStackIndex(int32_t index) {
  // The counter moves only when the stack gains or loses headquarters status. Going from -1 to 3
  // counts once, while going from 3 to 5 leaves it alone.
  if ((index == -1) != (GHQStackIndex == -1)) ++HQStackChanges;
  GHQStackIndex = index;
}

// Finds the index by looking up the HQTag of the first headquarters unit in the faction's
// definition. A stack with no such unit, no faction or no definition gets -1 without a log line;
// only a tag the definition doesn't know is reported.
int32_t TGroup::CalcGHQStackIndex() {
  const TUnit* hqUnit = nullptr;
  for (int32_t i = 0; i < Count() && !hqUnit; ++i)
    if (GetUnit(i)->IsHQUnit()) hqUnit = GetUnit(i);
  const TFaction* faction = hqUnit ? GetFaction() : nullptr;
  const TFactionDef* def = faction ? FactionDefinition(*faction) : nullptr;
  if (!def) {
    SetGHQStackIndex(-1);
    return GHQStackIndex;
  }
  SetGHQStackIndex(def->IndexOfGHQ(hqUnit->HQTag));
  if (GHQStackIndex == -1)
    WriteLog({"TGroup.CalcGHQStackIndex", "Missing reference for GHQ Stack", hqUnit->HQTag,
              "check between mother faction and faction tag of leader"},
             FullDebug ? LogError : LogReporting);
  return GHQStackIndex;
}

void TGroup::GetGHQInfo(std::string& nationTag, int32_t& homeRegionUID, std::string& imageText,
                        std::string& name) const {
  // The outputs are reset before any test, so a stack that is no headquarters, or has no
  // definition, hands back empty strings and -1 rather than the caller's old values.
  nationTag.clear();
  imageText.clear();
  name.clear();
  homeRegionUID = -1;
  if (!IsHQStack()) return;
  const TFaction* faction = GetFaction();
  const TFactionDef* def = faction ? FactionDefinition(*faction) : nullptr;
  if (def) def->GetGHQ(GHQStackIndex, &nationTag, &name, &imageText, &homeRegionUID);
}

void TGroup::GetGHQName(std::string& name) const {
  std::string nationTag, imageText;
  int32_t home = -1;
  GetGHQInfo(nationTag, home, imageText, name);
}

void TGroup::GetHQNationTag(std::string& tag) const {
  const TFaction* faction = GetFaction();
  // The faction's own tag is the default. It is replaced only under command chain rule 1 or when
  // the stack holds a headquarters element, and then by the nation of the first leader element
  // found in unit order.
  tag = faction ? FactionDefinitionTag(*faction) : std::string();
  if (!StackHasFamily(*this, FamilyGHQ) && rulCommandChain != 1) return;
  for (int32_t i = 0; i < Count(); ++i) {
    if (TSubUnit* leader = const_cast<TSubUnit*>(FirstOfFamily(*GetUnit(i), FamilyLeaderElement))) {
      tag = leader->GetNationTag();
      return;
    }
  }
}

// CreateGHQStack asks this with allowHQ false before it takes a new entry. The nation tag from
// GetHQNationTag must match at least one free entry, so a faction with free entries can still be
// refused when they all belong to other nations.
bool TGroup::CanFormGHQ(bool allowHQ) const {
  const TFaction* faction = GetFaction();
  const TFactionDef* def = faction ? FactionDefinition(*faction) : nullptr;
  if (!def) return false;
  std::string nationTag;
  GetHQNationTag(nationTag);
  const TIntList& free = FactionFreeGHQEntries(*faction);
  bool entryFree = false;
  for (int32_t i = 0; i < free.Count() && !entryFree; ++i) {
    const int32_t index = free.Get(i);
    if (index < 0 || index >= def->GHQEntries.Count()) continue;
    std::string tag;
    def->GetGHQ(index, &tag, nullptr, nullptr, nullptr);
    entryFree = tag == nationTag;
  }
  if (!entryFree) return false;
  if (!allowHQ && StackHasHQUnit(*this)) return false;
  if (GetKind() == NavalKind) return false;
  // Under command chain rule 1 a leader is enough; under the other rules the stack must also hold
  // a headquarters element.
  if (rulCommandChain != 1 && !StackHasFamily(*this, FamilyGHQ)) return false;
  if (FactionFreeCommandSlots(*faction, 0) <= 0) return false;
  // allowHQ lifts the bar on stacks that are already headquarters, but a stack attached to another
  // headquarters is refused either way.
  if ((IsHQStack() && !allowHQ) || IsAttachedToHQ()) return false;
  const bool excludeCommanders = allowHQ && IsHQStack() && rulCommandChain == 1;
  return PickLeaderUnit(GHQRank, excludeCommanders, false, false, GetKind(), false) != nullptr;
}

bool TGroup::CreateGHQStack(int32_t index, bool useExistingHQ) {
  if (!GetLeaderUnit()) return false;
  TFaction* faction = GetFaction();
  // Every way out refreshes the stack and the faction's free names.
  const auto cleanUp = [this, faction] {
    // The suspension is lifted before Update, so that the refresh doesn't run with the stack still
    // marked as suspended.
    UpdateSuspended = 0;
    Update(4);
    if (faction) FactionRecalcFreeHQNames(*faction);
  };
  try {
    for (int32_t i = 0; i < Count(); ++i) {
      TUnit* unit = GetUnit(i);
      if (!unit->IsHQUnit()) continue;
      UnitBreakLastCombination(*unit, true);
      unit->ClearHQRole();
      break;
    }
    TUnit* ghqUnit = nullptr;
    TUnit* leaderUnit = nullptr;
    for (int32_t i = 0; i < Count(); ++i) {
      TUnit* unit = GetUnit(i);
      const bool ghqElement = FirstOfFamily(*unit, FamilyGHQ) != nullptr;
      // The element must be leaderless and the leader's unit must hold no headquarters element, so
      // the two picks can never be the same unit. The first match of each is kept.
      if (!ghqUnit && ghqElement && !unit->HasLeader() && !unit->IsHQUnit()) ghqUnit = unit;
      const TSubUnit* leader = unit->GetLeader();
      if (!leaderUnit && !ghqElement && leader && leader->GetLeaderRank() >= GHQRank &&
          leader->CanLeadKind(GetKind()) && !unit->IsHQUnit())
        leaderUnit = unit;
    }
    if (!leaderUnit) return false;
    UpdateSuspended = 1;
    std::string ghqName;
    bool existingTaken = false;
    if (!ghqUnit && useExistingHQ) {
      for (int32_t i = 0; i < Count() && !existingTaken; ++i) {
        TUnit* unit = GetUnit(i);
        if (!unit->IsHQUnit()) continue;
        ghqUnit = unit;
        ghqName = unit->GetName();
        UnitBreakLastCombination(*unit, false);
        existingTaken = true;
      }
    }
    const TFactionDef* def = faction ? FactionDefinition(*faction) : nullptr;
    // A null definition ends the test before the faction is dereferenced. Past this point a new
    // entry can rely on both the faction and its definition.
    if (!existingTaken && (!def || FactionFreeGHQEntries(*faction).Count() == 0)) {
      cleanUp();
      return false;
    }
    if (!existingTaken && !CanFormGHQ(false)) {
      cleanUp();
      return false;
    }
    if (rulCommandChain == 2 && (!ghqUnit || !leaderUnit)) {
      WriteLog({"TGroup.CreateGHQStack", "Erroneous logic while creating the GHQ in group (1)", UID, Name},
               FullDebug ? LogError : LogReporting);
      cleanUp();
      return false;
    }
    if (rulCommandChain == 2) {
      // Copied before the two units are combined, so the headquarters unit carries the leader
      // unit's activation state.
      ghqUnit->Activated = leaderUnit->Activated;
      UnitCombineInto(*ghqUnit, *leaderUnit);
    }
    if (!existingTaken) {
      // An index that is no longer free is treated like -1, the caller's way of leaving the choice
      // open. The nearest free entry of the stack's nation to EndSubSpace is then taken.
      if (FactionFreeGHQEntries(*faction).IndexOf(index) < 0) index = -1;
      std::string nationTag;
      GetHQNationTag(nationTag);
      if (index == -1) index = NearestFreeGHQEntry(*faction, *def, nationTag, EndSubSpace);
      if (index == -1) {
        cleanUp();
        return false;
      }
      def->GetGHQ(index, nullptr, &ghqName, nullptr, nullptr);
    }
    // Under rule 2 the leader was combined into the headquarters unit, so that unit bears the
    // name; otherwise it is the leader's own unit.
    TUnit* named = rulCommandChain == 2 ? ghqUnit : leaderUnit;
    named->Name = ghqName;
    // CalcGHQStackIndex looks the entry up by this tag, so it has to be set before the index is
    // worked out.
    named->HQTag = ghqName;
    SetName(ghqName);
    // The stack is a headquarters from now on, not only after its next full refresh.
    CalcGHQStackIndex();
    cleanUp();
    return true;
  } catch (const std::exception& error) {
    WriteLog({"TGroup.CreateGHQStack", "Exception caught:", error.what()}, LogCritical);
    UpdateSuspended = 0;
    return false;
  }
}

void TGroup::GetChildHQStackListInRadius(int32_t regionUID, std::vector<TGroup*>& list, bool clear,
                                         int32_t radius) const {
  // This return comes before the clearing, so a stack that is no headquarters leaves the caller's
  // list as it was, even with clear set.
  if (!IsHQStack()) return;
  if (clear) list.clear();
  try {
    TFaction* faction = GetFaction();
    if (!faction || !RegionDefs) return;
    TIntList regions;
    RegionDefs->GetRegionsList(regionUID, regions, radius, true, nullptr);
    for (int32_t i = 0; i < regions.Count(); ++i) {
      // The search goes through the faction's own region records, and a region without one is
      // skipped.
      TRegion* record = FactionRegion(*faction, regions.Get(i));
      if (!record) continue;
      for (TGroup* stack : record->Groups)
        if (stack && stack->IsAttachedToHQ() && stack->ParentHQ == this) list.push_back(stack);
    }
  } catch (const std::exception& error) {
    WriteLog({"TGroup.GetChildHQStackListInRadius", UID, Name, "Exception caught:", error.what()}, LogCritical);
  }
}

// Adds the power of the directly attached stacks within the radius of EndSubSpace; their own
// children are not followed. A headquarters of 40 with children of 12 and 8 gives 60.
int32_t TGroup::GetPowerWithChildren(int32_t radius) const {
  int32_t power = GetPower();
  if (!IsHQStack()) return power;
  std::vector<TGroup*> children;
  GetChildHQStackListInRadius(EndSubSpace, children, true, radius);
  for (const TGroup* child : children) power += child->GetPower();
  return power;
}

}  // namespace tolk
