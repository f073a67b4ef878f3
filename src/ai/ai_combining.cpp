// The phases that build and keep up combined units: small combined units are handed to stacks able to command
// them and strengthened with units of their stack, and with the combined-units rule on, leader units are dismissed
// from or declared into privileged combined units.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "core/int_lists.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "settings/settings_catalogue.h"

namespace tolk {

namespace {

// The most elements a combined unit may hold.
constexpr int32_t CombiMaxElements = 33;
// Below these shares of the most elements a combined unit is small, a rank-1 leader unit is dismissed, and a
// privileged unit loses its status; the last share of the faction's level-3 limit is also the free-slot margin.
constexpr double CombiSmallShare = 0.50;
constexpr double CombiDismissShare = 0.20;
constexpr double CombiRevokeShare = 0.33;
// A stack whose loose command cost is at or below this is too weak to keep a combined unit.
constexpr int32_t CombiWeakCommandCost = 6;
constexpr int32_t CombiMaxLight = 2;
constexpr int32_t CombiMaxCavalry = 3;
constexpr int32_t CombiPrivilegedLevel = 3;
constexpr int32_t CombiGHQFamily = 11;
// Stacks booked at this lock or above keep their combined units; draws of a receiving stack per unit.
constexpr int32_t CombiSwitchMaxLock = 100;
constexpr int32_t CombiSwitchDraws = 6;
constexpr int32_t CombiStrengthenTries = 12;
// The special order that puts a lone leader at the head of a privileged combined unit.
constexpr int32_t CombiPrivilegedOrder = 30;
// The medium-distance search: link steps around the stack's region, the pick's criteria (travel from the stack,
// weighted by power) and highest lock, the least line units a target holds, and the merge agenda it gets.
constexpr int32_t CombiSeekRadius = 6;
constexpr int32_t CombiSeekFlags = 0x11;
constexpr int32_t CombiSeekMaxLock = 200;
constexpr int32_t CombiSeekLeastLineUnits = 3;
constexpr int32_t CombiSeekLock = 100;
constexpr int32_t CombiSeekValue = 500;
// Regions at or below this LocalRatio are too contested to send a combined unit through.
constexpr double CombiSeekLeastRatio = 1.0;
constexpr int32_t CombiHQDivisionFamily = 12;
constexpr int32_t CombiSupportClass = 5;
// An attached stack led by a leader of this rank or more is taken off its army to lead one of its own.
constexpr int32_t CombiArmyLeaderRank = 3;

bool CombiIsLight(int32_t family) { return family == 32 || family == 33; }
bool CombiIsCavalry(int32_t family) { return family == 52 || family == 53; }

// Leader, headquarters, raider and the supply and engineering families never join a combined unit; the privileged
// variant also keeps out the elements too heavy to march with it.
bool CombiExcludedFamily(int32_t family, bool privilegedVariant) {
  if (family == 0 || family == CombiGHQFamily || family == 12 || family == 34) return true;
  if (family >= 72 && family <= 76) return true;
  return privilegedVariant && (family == 57 || family == 64 || family == 66);
}

// The families a combined unit may be made of entirely without its cavalry being counted.
bool CombiInLightSet(int32_t family, bool privilegedVariant) {
  switch (family) {
    case 0: case 12: case 32: case 33: case 34: case 52: return true;
    case 53: return privilegedVariant;
    default: return false;
  }
}

bool CombiIsLooseFamily(int32_t family) {
  switch (family) {
    case 0: case 12: case 32: case 33: case 34: case 52: case 53: return true;
    default: return false;
  }
}

int32_t CombiFamilyOf(const TSubUnit& element) {
  const TModel* model = element.GetModel();
  return model ? model->Family : -1;
}

int32_t CombiCount(const TUnit& unit, bool (*fits)(int32_t)) {
  int32_t count = 0;
  for (int32_t i = 0; i < unit.Count(); ++i)
    if (fits(CombiFamilyOf(*unit.GetSubUnit(i)))) ++count;
  return count;
}

// Immobile stacks and stacks holding a locked unit keep what they have.
bool CombiStackUsable(const TGroup& stack, const TArea& theatre) {
  return stack.GetKind() == LandKind && theatre.InAIRegions(stack.StartSubSpace) && !stack.IsLocked(true, 0);
}

std::string CombiRegionName(const TGroup& stack) { return stack.GetStartRegionName(); }

bool CombiHoldsGHQElement(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i)->CountFamily(CombiGHQFamily) > 0) return true;
  return false;
}

// A stack already led by a privileged combined unit gets no second one.
bool CombiHoldsPrivilegedUnit(const TGroup& stack) {
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    if (unit.FormedLevel == CombiPrivilegedLevel && unit.Count() < CombiMaxElements * CombiSmallShare) return true;
  }
  return false;
}

// Line units a target of the medium-distance search holds: leader-only units, headquarters elements and support
// units do not count.
int32_t CombiLineUnitsOf(const TGroup& stack) {
  int32_t count = stack.Count() - stack.CountLeaderOnlyUnits();
  for (int32_t i = 0; i < stack.Count(); ++i) {
    const TUnit& unit = *stack.GetUnit(i);
    count -= unit.CountFamily(CombiGHQFamily) + unit.CountFamily(CombiHQDivisionFamily);
    if (unit.GetClass() == CombiSupportClass) --count;
  }
  return count;
}

bool CombiSeekTargetFits(const TGroup& target, const TGroup& from) {
  const TRegion* region = target.pStartRegion();
  return target.CountCombatUnits(false) > 0 && CombiLineUnitsOf(target) > CombiSeekLeastLineUnits &&
         target.StartSubSpace != from.StartSubSpace && region && region->LocalRatio > CombiSeekLeastRatio;
}

int32_t CombiIndexOfUnit(const TGroup& stack, const TUnit& unit) {
  for (int32_t i = 0; i < stack.Count(); ++i)
    if (stack.GetUnit(i) == &unit) return i;
  return -1;
}

}  // namespace

bool TAIEngine::CombiCandidateFits(const TUnit& combined, const TUnit& candidate, bool privilegedVariant) {
  if (&combined == &candidate) return false;
  for (int32_t i = 0; i < candidate.Count(); ++i)
    if (CombiExcludedFamily(CombiFamilyOf(*candidate.GetSubUnit(i)), privilegedVariant)) return false;
  bool holdsLine = false;
  bool allLight = true;
  for (int32_t i = 0; i < combined.Count(); ++i) {
    const int32_t family = CombiFamilyOf(*combined.GetSubUnit(i));
    if (!CombiIsLooseFamily(family)) holdsLine = true;
    if (!CombiInLightSet(family, privilegedVariant)) allLight = false;
  }
  if (holdsLine && CombiCount(combined, CombiIsLight) + CombiCount(candidate, CombiIsLight) > CombiMaxLight)
    return false;
  if (allLight) return true;
  return CombiCount(combined, CombiIsCavalry) + CombiCount(candidate, CombiIsCavalry) <= CombiMaxCavalry;
}

bool TAIEngine::IsSmallCombination(const TUnit& unit) {
  return unit.Count() < CombiMaxElements * CombiSmallShare;
}

bool TAIEngine::OfferToCombination(TUnit& combined, TUnit* candidate, bool privilegedVariant, const char* tag) {
  if (!candidate || !CombiCandidateFits(combined, *candidate, privilegedVariant)) return false;
  // The combined unit may take the candidate only while it has room for all of its elements.
  if (combined.Count() + candidate->Count() > CombiMaxElements) return false;
  TGroup* stack = combined.GetParentGroup();
  if (!stack) return false;
  const std::string candidateName = candidate->GetName();
  if (!combined.CombineWith(candidate, true, true)) return false;
  std::string combinedName = combined.GetName();
  if (privilegedVariant && combined.Count() > 0) {
    TSubUnit* first = combined.GetSubUnit(0);
    combinedName += " (" + (first ? first->GetName() : std::string()) + ")";
  }
  AILog({tag, candidateName, "has been merged into", combined.UID, combinedName, "in", stack->UID, stack->GetName(),
         stack->StartSubSpace, CombiRegionName(*stack)});
  return true;
}

void TAIEngine::TransferCombinedUnit(TUnit& unit, TGroup& into) {
  TGroup* stack = unit.GetParentGroup();
  if (!stack) return;
  if (stack->Count() < 2) {
    TGroup* whole = stack;
    into.AddGroup(whole, true, false);
  } else {
    into.AddUnit(&unit, 4);
  }
}

bool TAIEngine::CombineUnitsHQ(TFaction& faction, TArea& theatre) {
  // With the combined-units rule on, the privileged phase keeps the combinations instead.
  if (theatre.OwnPowLand == 0 || rulCommandChain == 0 || RemoveDivHQ) return true;
  return RunPhase("CombineUnitsHQ", "_CUH_", false, [&] {
    PhaseContext = "Checking Units HQ";
    std::vector<int32_t> listed;
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre) || stack->IsBesieged()) continue;
      if (stack->GetUncombinedCommandCost() > CombiWeakCommandCost) continue;
      for (int32_t u = 0; u < stack->Count(); ++u) {
        const TUnit* unit = stack->GetUnit(u);
        if (unit->IsCombiCapable() && IsSmallCombination(*unit)) listed.push_back(unit->UID);
      }
    }

    PhaseContext = "Instant Transfering";
    for (int32_t k = static_cast<int32_t>(listed.size()) - 1; k >= 0; --k) {
      TUnit* unit = faction.GetUnitByUID(listed[k], true);
      TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
      const TRegion* region = stack ? stack->pStartRegion() : nullptr;
      if (!region) continue;
      TGroup* into = region->PickGroup(PickSkipLeadersOnly);
      if (!into || into == stack || into->GetUncombinedCommandCost() <= CombiWeakCommandCost ||
          into->IsLocked(true, 0))
        continue;
      AILog({"_CUH_", unit->UID, unit->GetName(), "has been transferred into", into->UID, into->GetName(),
             into->StartSubSpace, CombiRegionName(*into)});
      TransferCombinedUnit(*unit, *into);
      listed.erase(listed.begin() + k);
    }

    PhaseContext = "Combining";
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      NameStackInContext(*stack, "Combining ");
      for (bool merged = true; merged;) {
        merged = false;
        TUnit* combined = nullptr;
        for (int32_t u = 0; u < stack->Count() && !combined; ++u) {
          TUnit* unit = stack->GetUnit(u);
          if (unit->IsCombiCapable() && unit->Count() < CombiMaxElements) combined = unit;
        }
        if (!combined) break;
        const bool combatOnly = combined->IsSupportUnit();
        merged = OfferToCombination(*combined, stack->PickUnitByHits(combatOnly, true), false, "_CUH_") ||
                 OfferToCombination(*combined, stack->PickUnitByHits(combatOnly, false), false, "_CUH_");
      }
    }

    PhaseContext = "Distant Merging (Medium)";
    TIntList picked;
    for (int32_t k = static_cast<int32_t>(listed.size()) - 1; k >= 0; --k) {
      TUnit* unit = faction.GetUnitByUID(listed[k], true);
      listed.erase(listed.begin() + k);
      TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
      TRegion* region = stack ? stack->pStartRegion() : nullptr;
      if (!region || unit->GetCombiCount() > 0 || region->LocalRatio <= CombiSeekLeastRatio ||
          !IsSmallCombination(*unit) || stack->IsBesieged())
        continue;
      NameStackInContext(*stack, "Distant Merging (Medium) ");
      TGroup* target = nullptr;
      while (!target) {
        TGroup* drawn = PickGroup(faction, stack, *region, CombiSeekRadius, LandKind, CombiSeekMaxLock, {},
                                  CombiSeekFlags, &picked);
        if (!drawn) break;
        picked.Add(drawn->UID);
        if (CombiSeekTargetFits(*drawn, *stack)) target = drawn;
      }
      if (!target) continue;
      TGroup* mover = stack;
      if (stack->Count() > 1) {
        mover = faction.CreateGroup(region, -2, stack->Posture, stack->InStructure != 0, stack->Entrenchment,
                                    LandKind, "_genName");
        if (!mover || !mover->AddUnit(unit, 4)) continue;
        stack->UpdateName();
      }
      AddMergeAgenda(*mover, *target, agMergeSlave, CombiSeekValue, CombiSeekLock, -1);
      AILog({"_CUH_ (Distant Seek, Medium)", unit->UID, unit->GetName(), "will target", target->UID,
             target->GetName(), target->StartSubSpace, CombiRegionName(*target)});
    }
    // The medium step takes every listed unit off the list, so a long-distance search after it would never
    // receive one: there is none.
    return true;
  });
}

bool TAIEngine::PrivilegedCombine(TFaction& faction, TArea& theatre) {
  if (theatre.OwnPowLand == 0) return true;
  if (!RemoveDivHQ) {
    AILog({"Entering PrivilegedCombine (_PCO_)"});
    return true;
  }
  return RunPhase("PrivilegedCombine", "_PCO_", false, [&] {
    PhaseContext = "Integrated Command Dismissal";
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      NameStackInContext(*stack, "Integrated Command Dismissal ");
      for (int32_t u = stack->Count() - 1; u >= 0; --u) {
        if (u >= stack->Count()) continue;
        TUnit* unit = stack->GetUnit(u);
        if (!unit->HasLeader() || unit->IsLeaderOnly()) continue;
        const int32_t rank = unit->GetLeaderRank();
        if (!(rank >= 2 || (rank == 1 && unit->Count() < CombiMaxElements * CombiDismissShare))) continue;
        if (rank == 1 && unit->IsCombiCapable()) continue;
        if (unit->IsHQUnit()) continue;
        if (stack->IsHQStack() && unit->IsHQAttached() && (rank == 2 || !CombiHoldsGHQElement(*stack))) continue;
        const int32_t uid = unit->UID;
        const std::string name = unit->GetName();
        unit->FormedLevel = 0;
        if (unit->CanBreakCombination()) {
          while (unit->CanBreakCombination() && unit->HasLeader())
            if (!unit->BreakCombination(false, true)) break;
        } else {
          unit->SliceToElements(false);
        }
        AILog({"_PCO_", uid, name, "Integrated Command Dismissed", stack->UID, stack->GetName(),
               stack->StartSubSpace, CombiRegionName(*stack)});
      }
    }

    PhaseContext = "HQStack to GHQStack Conversion";
    // An attached stack under a leader fit to command an army, away from its army, leaves it so that it can
    // form an army of its own below.
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      const TGroup* army = stack->GetParentHQ();
      if (!army || stack->GetLeaderRank() < CombiArmyLeaderRank) continue;
      if (rulCommandChain == 2 && !CombiHoldsGHQElement(*stack)) continue;
      if (army->StartSubSpace == stack->StartSubSpace) continue;
      stack->DetachFromHQ();
    }

    PhaseContext = "Army formation";
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      if (stack->IsIndependent() && stack->CanFormGHQ(false) && stack->CreateGHQStack(-1, false))
        AILog({"_PCO_ (after Dismissal phase)", stack->UID, stack->GetName(), "has been formed up into an army"});
    }

    PhaseContext = "Declaring new Privileged Combine Units";
    int32_t slots = faction.GetFreeHQSlots(CombiPrivilegedLevel);
    for (int32_t i = 0; i < faction.GroupCount() && slots > 0; ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre) || CombiHoldsPrivilegedUnit(*stack)) continue;
      // Each declared unit leaves the draw (its level now refuses the order), so a stack gives at most its units.
      for (int32_t guard = stack->Count(); slots > 0 && guard > 0; --guard) {
        TUnit* leader = stack->PickLeaderUnit(1, false, true, false, LandKind, false);
        if (!leader || !leader->CanUseSpecOrder(CombiPrivilegedOrder))
          leader = stack->PickLeaderUnit(1, false, false, false, LandKind, false);
        if (!leader || !leader->CanUseSpecOrder(CombiPrivilegedOrder))
          leader = stack->PickLeaderUnit(2, false, false, false, LandKind, false);
        if (leader && (!leader->CanUseSpecOrder(CombiPrivilegedOrder) || leader->HasHQRole())) leader = nullptr;
        if (!leader) break;
        leader->FormedLevel = CombiPrivilegedLevel;
        --slots;
        AILog({"_PCO_", leader->UID, leader->GetName(), "is now in Privileged Combine in", stack->UID,
               stack->GetName(), stack->StartSubSpace, CombiRegionName(*stack)});
      }
    }
    PhaseContext = "Switching Groups";
    std::vector<int32_t> listed;
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      if (stack->Agendas && stack->Agendas->GetMaxLock() >= CombiSwitchMaxLock) continue;
      for (int32_t u = 0; u < stack->Count(); ++u) {
        const TUnit* unit = stack->GetUnit(u);
        if (unit->IsCombiCapable() && unit->HasLeader() && unit->Count() < CombiMaxElements)
          listed.push_back(unit->UID);
      }
    }
    for (int32_t k = static_cast<int32_t>(listed.size()) - 1; k >= 0; --k) {
      TUnit* unit = faction.GetUnitByUID(listed[k], true);
      TGroup* stack = unit ? unit->GetParentGroup() : nullptr;
      const TRegion* region = stack ? stack->pStartRegion() : nullptr;
      if (!region || stack->GetLeadersCommandSurplus() < 0) continue;
      const int32_t ownCost = stack->GetUncombinedCommandCost();
      TGroup* accepted = nullptr;
      for (int32_t draw = 0; draw < CombiSwitchDraws && !accepted; ++draw) {
        TGroup* into = region->PickGroup(PickSkipLeadersOnly);
        if (!into || into == stack) continue;
        const int32_t cost = into->GetUncombinedCommandCost();
        if (cost <= CombiWeakCommandCost || cost <= ownCost || into->IsLocked(true, 0)) continue;
        if (into->InStructure != stack->InStructure && stack->IsBesieged()) continue;
        accepted = into;
      }
      if (!accepted) continue;
      AILog({"_PCO_", unit->UID, unit->GetName(), "has been transferred into", accepted->UID, accepted->GetName(),
             accepted->StartSubSpace, CombiRegionName(*accepted)});
      TransferCombinedUnit(*unit, *accepted);
      listed.erase(listed.begin() + k);
    }

    PhaseContext = "Strengthening Combined Units";
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      NameStackInContext(*stack, "Strengthening Combined Units ");
      for (int32_t u = 0; u < stack->Count(); ++u) {
        TUnit* combined = stack->GetUnit(u);
        if (!combined->IsCombiCapable() || !combined->HasLeader() || combined->Count() >= CombiMaxElements) continue;
        const bool support = combined->IsSupportUnit();
        for (int32_t tries = 0; tries < CombiStrengthenTries; ++tries) {
          // A unit merged away shortens the stack: the combined unit is found again by its place before it.
          if (support) {
            if (OfferToCombination(*combined, stack->PickUnitByHits(true, true), true, "_PCO_")) continue;
            OfferToCombination(*combined, stack->PickUnitByHits(true, false), true, "_PCO_");
            break;
          }
          if (!OfferToCombination(*combined, stack->PickUnitByHits(false, true), true, "_PCO_"))
            OfferToCombination(*combined, stack->PickUnitByHits(false, false), true, "_PCO_");
        }
        u = std::max<int32_t>(-1, std::min<int32_t>(u, CombiIndexOfUnit(*stack, *combined)));
      }
    }
    PhaseContext = "Checking Privileged Combine locations";

    PhaseContext = "Privileged Combine Dismissal";
    const int32_t limit = faction.GetHQLimit(CombiPrivilegedLevel);
    for (int32_t i = 0; i < faction.GroupCount(); ++i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !CombiStackUsable(*stack, theatre)) continue;
      for (int32_t u = 0; u < stack->Count(); ++u) {
        TUnit* unit = stack->GetUnit(u);
        if (!unit->IsCombiCapable() || !unit->HasLeader()) continue;
        if (unit->GetCombiCount() > 1 && faction.GetFreeHQSlots(CombiPrivilegedLevel) > limit * CombiRevokeShare)
          continue;
        if (unit->Count() >= CombiMaxElements * CombiRevokeShare) continue;
        AILog({"_PCO_", unit->UID, unit->GetName(), unit->Count(), "has his Privileged Combine status revoked",
               stack->UID, stack->GetName(), stack->StartSubSpace, CombiRegionName(*stack)});
        unit->FormedLevel = 0;
      }
    }
    return true;
  });
}

}  // namespace tolk
