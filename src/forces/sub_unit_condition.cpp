// Sub-units: experience levels, hits and cohesion.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/log.h"
#include "core/rounding.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "forces/area_answers.h"
#include "forces/composition_links.h"
#include "forces/detection_links.h"
#include "forces/faction_links.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The next-level points answered at the top level or without progression.
constexpr int32_t TopLevelExperience = 10000;
constexpr int32_t ProgRateAddedRow = 65;
constexpr int32_t ProgRatePercentRow = 66;
// The faction rows of the maximum cohesion: an added number and a
// percentage, for offensive stacks and for defensive or passive ones.
constexpr int32_t MaxCohesionAddedRow = 15;
constexpr int32_t MaxCohesionAddedDefensiveRow = 16;
constexpr int32_t MaxCohesionPercentRow = 17;
constexpr int32_t MaxCohesionPercentDefensiveRow = 18;
// The bound under which a maximum scaled by 100 and back in doubles is exactly itself again.
constexpr int64_t MaxCohesionExactlyScaled = int64_t{1} << 46;

// The coefficient that scales every level's cost. One of 0 or less would
// make every level free, so that the level count never ends (or ends only at
// the top level by chance of the order of tests); it is logged once and
// counted as the smallest positive coefficient instead.
int64_t LevelCostCoefficient() {
  if (expProgCoeff > 0) return expProgCoeff;
  static bool reported = false;
  if (!reported) {
    reported = true;
    WriteLog({"TSubUnit.ComputeExpLevel", "expProgCoeff of 0 or less, counted as 1:", expProgCoeff}, LogError);
  }
  return 1;
}

// The faction's morale efficiency, kept in scope when the caller keeps one.
int32_t MaxCohesionMoraleEfficiency(const TFaction& faction, TMaxCohesionScope* scope) {
  if (!scope) return FactionMoraleEfficiency(faction);
  if (scope->Faction != &faction) {
    // Started again: the last maximum is not answered any more (no element has a nil unit), and the rest of it is
    // overwritten before it is read again. Writing a whole fresh scope cost about as much as working a maximum out.
    scope->Last.Unit = nullptr;
    scope->MoraleFound = false;
    scope->Faction = &faction;
  }
  if (!scope->MoraleFound) {
    scope->MoraleEfficiency = FactionMoraleEfficiency(faction);
    scope->MoraleFound = true;
  }
  return scope->MoraleEfficiency;
}

// The maximum with the terms of the stack's and the unit's abilities of the maximum cohesion, and of the stack's
// abilities of the home cohesion. Kept out of the maximum's body (never taken into it), as few stacks hold them:
// taken in, their lists and calls gave every maximum a frame of over a kilobyte and kept its values on the stack
// instead of in registers.
[[gnu::noinline]] int64_t WithMaxCohesionAbilities(int64_t cohesion, const TGroup& group, const TUnit& unit,
                                                   TSubUnit* self) {
  std::vector<TAbiSubU*> abilities;
  const auto apply = [&cohesion](const std::vector<TAbiSubU*>& list) {
    for (const TAbiSubU* ability : list) {
      if (!ability || !ability->Def) continue;
      cohesion += ability->Def->Params[0];
      if (ability->Def->Params[1] > 0)
        cohesion =
            static_cast<int64_t>(std::nearbyint(static_cast<double>(cohesion) * ability->Def->Params[1] / 100.0));
    }
  };
  group.GetAllAbilities(MaxCohesionAbilityKind, abilities, self);
  apply(abilities);
  unit.GetAbilitiesOfKind(MaxCohesionAbilityKind, abilities, self);
  apply(abilities);
  return cohesion;
}

[[gnu::noinline]] int64_t WithHomeCohesionAbilities(int64_t cohesion, const TGroup& group, TSubUnit* self) {
  std::vector<TAbiSubU*> abilities;
  group.GetAllAbilities(HomeCohesionAbilityKind, abilities, self);
  for (const TAbiSubU* ability : abilities)
    if (ability && ability->Def) cohesion += ability->Def->Params[3];
  return cohesion;
}

// Whether the area lists the region, through the answers the caller keeps, if any.
bool HomeListsRegion(TMaxCohesionScope* scope, int32_t area, int32_t region) {
  if (!scope) return AreasRegionInList(area, region);
  if (scope->AskedArea == area && scope->AskedRegion == region) return scope->AskedListed;
  const uint64_t lines = LogLinesAdded;
  const bool listed =
      scope->AreaAnswers ? scope->AreaAnswers->RegionInList(area, region) : AreasRegionInList(area, region);
  if (LogLinesAdded == lines) {
    scope->AskedArea = area;
    scope->AskedRegion = region;
    scope->AskedListed = listed;
  }
  return listed;
}

}  // namespace

int32_t TSubUnit::GetProgRate() const {
  const TModel* model = GetModel();
  if (!model) return -1;
  const TFaction* faction = GetFaction();
  const TGroup* group = GetGroup();
  if (!faction || !group) return model->ProgRate;
  const int32_t column = model->Domain == fdLand ? 26 : model->Domain == fdNaval ? 27 : 28;
  const int32_t theater = FactionTheaterCmdMod(*faction, group->StartSubSpace, column);
  int32_t rate = RoundHalfEven(static_cast<double>(model->ProgRate) * (100.0 + theater) / 100.0);
  rate += FactionModifierValue(*faction, ProgRateAddedRow, model->Family);
  const int32_t percent = FactionModifierValue(*faction, ProgRatePercentRow, model->Family);
  return std::max(0, RoundHalfEven(static_cast<double>(rate) * (100.0 + percent) / 100.0));
}

int32_t TSubUnit::GetExpLevel() const {
  if (ExpLevel == -1) ComputeExpLevel();
  return ExpLevel;
}

namespace {

// The level the points reach at a progression rate of 1 or more. The points of each level are summed in 64 bits: a
// large progression rate times a large level would overflow 32 bits. The count also stops at the top level, which
// gives the same level as counting on and capping.
int32_t LevelReached(int64_t rate, int64_t points) {
  int32_t level = 0;
  while (level < expMaxLevel) {
    const int64_t cost = rate * (level + 1) * LevelCostCoefficient() / 100;
    if (points < cost) break;
    points -= cost;
    ++level;
  }
  return std::min(level, expMaxLevel);
}

}  // namespace

void TSubUnit::ComputeExpLevel() const {
  ExpLevel = 0;
  const int64_t rate = GetProgRate();
  if (rate < 1) return;
  ExpLevel = LevelReached(rate, Experience);
}

void TSubUnit::SetExperience(int32_t points) {
  const uint64_t lines = LogLinesAdded;
  const int32_t rate = GetProgRate();
  if (rate < 1 || points == Experience) return;
  Experience = std::max(0, points);
  // The rate reads nothing of the experience, so the level's look-up of it would find the same: it is taken as it
  // is where finding it wrote no line, and looked up again, as the level asks it, where it did.
  if (LogLinesAdded != lines) {
    ComputeExpLevel();
    return;
  }
  ExpLevel = LevelReached(rate, Experience);
}

int32_t TSubUnit::GetNextLevelExp() const {
  const int64_t rate = GetProgRate();
  const int32_t level = GetExpLevel();
  if (level >= expMaxLevel || rate < 1) return TopLevelExperience;
  int64_t total = 0;
  const int64_t coefficient = LevelCostCoefficient();
  for (int64_t k = 1; k <= level + 1; ++k) total += k * rate * coefficient / 100;
  // Beyond the 32-bit range the next level cannot be reached anyway.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

void TSubUnit::SetHits(int32_t value) {
  if (Hits != value) Hits = std::max(0, value);
}

int32_t TSubUnit::GetCohesion() const { return CohesionOf(GetFaction()); }

int32_t TSubUnit::CohesionOf(const TFaction* faction) const {
  return CohesionGivenOffset(faction ? FactionCohesionOffset(*faction) : 0);
}

void TSubUnit::SetCohesion(int32_t value) {
  if (IsLeader()) {
    Cohesion = MaxCohesion();
    return;
  }
  SetNonLeaderCohesion(value);
}

int32_t TSubUnit::MaxCohesion() const {
  if (!rulCohesion) return 1;
  const TModel* model = GetModel();
  if (!model) return 1;
  return MaxCohesionOf({*model, GetFaction()});
}

int32_t TSubUnit::MaxCohesionIn(TMaxCohesionScope& scope) const { return MaxCohesionIn(scope, GetFaction()); }

// Apart from the scope's last maximum, so that answering that one sets up nothing of the rest. The maximum is
// worked out within this body (flattened): the call, with its basis set up and read again, and the tests of a
// missing scope and of home facts that this caller never asks for, cost about as much as a kept maximum's answer.
[[gnu::noinline, gnu::flatten]] int32_t TSubUnit::MaxCohesionWorkedOutIn(TMaxCohesionScope& scope,
                                                                       const TFaction* faction) const {
  if (!rulCohesion) return 1;
  const uint64_t lines = LogLinesAdded;
  const TModel* model = GetModel();
  if (!model) return 1;
  const TUnit* unit = GetUnit();
  const int32_t value = MaxCohesionOf({*model, faction, &scope});
  // Filled after the maximum: working it out may start the scope again for another faction.
  if (unit && LogLinesAdded == lines) scope.Last = {unit, ModelUID, faction, FactionUID, ExpLevel, value};
  return value;
}

// The small routines it asks of this file (the morale term, the home-area answer, the experience term) are taken
// into its body (flattened): the maximum is asked for hundreds of thousands of elements a turn, and their calls
// cost a good part of the work.
[[gnu::flatten]] int32_t TSubUnit::MaxCohesionOf(const TValueBasis& basis) const {
  if (!rulCohesion) return 1;
  const TModel* model = &basis.Model;
  const TUnit* unit = GetUnit();
  const TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  // Both factions are found by UID in the game's list, and an element nearly always belongs to its stack's
  // faction: the stack's is looked up only when the UIDs differ.
  const TFaction* stackFaction =
      group ? (group->FactionUID == FactionUID ? basis.Faction : group->GetFaction()) : nullptr;
  if (!group || !unit || !stackFaction) return model->Cohesion;
  const TFaction* faction = basis.Faction;
  const uint64_t lines = LogLinesAdded;
  // Computed in 64 bits and brought back into range at the end, so that
  // extreme modifiers saturate instead of wrapping.
  const int32_t region = group->StartSubSpace;
  const int32_t column = model->Domain == fdLand ? 0 : model->Domain == fdNaval ? 1 : 2;
  int64_t cohesion = static_cast<int64_t>(model->Cohesion) + FactionTheaterCmdMod(*stackFaction, region, column);

  // The ability terms, where the stack holds any of their kinds; their list is set up only then.
  if (group->AbilityPresent[MaxCohesionAbilityKind] || group->AbilityPresent[HomeCohesionAbilityKind]) {
    // The abilities take a non-const target; they do not change it.
    TSubUnit* self = const_cast<TSubUnit*>(this);
    if (group->AbilityPresent[MaxCohesionAbilityKind])
      cohesion = WithMaxCohesionAbilities(cohesion, *group, *unit, self);
    // The home area is asked anew each time, as IsInHomeArea does: a unit definition that is missing is
    // reported at every look-up.
    if (group->AbilityPresent[HomeCohesionAbilityKind] && IsInHomeAreaOf(model, region))
      cohesion = WithHomeCohesionAbilities(cohesion, *group, self);
  }

  if (rulNationalMorale >= 0 && faction) cohesion = MaxCohesionMoraleEfficiency(*faction, basis.Scope) * cohesion / 100;

  // Outside its home area (as IsOutsideHomeOf tells), or else in it (as IsInHomeAreaOf tells). The home area, the
  // model's or else its unit definition's, is looked up once: a second look-up finds the same, and only one that
  // finds no unit definition is reported, so it is made again only then. A unit stands in its stack's region:
  // then the one test of that region answers both.
  const TUnitDef* homeDef = model->HomeArea == -1 ? unit->GetUnitDef() : nullptr;
  const int32_t homeArea = model->HomeArea != -1 ? model->HomeArea : homeDef ? homeDef->HomeArea : -1;
  bool outside = false, inHome = false, listedWhereUnitIs = false;
  int8_t outsideDefArea = -1;
  const bool unitRegionAsked = homeArea != -1 && faction && !detection_links::FactionIsLoading(*faction);
  if (unitRegionAsked) {
    listedWhereUnitIs = HomeListsRegion(basis.Scope, homeArea, unit->StartSubSpace);
    outside = !listedWhereUnitIs;
  }
  if (!outside) {
    if (homeArea == -1) inHome = model->HomeArea == -1 && !homeDef && IsInHomeAreaOf(model, region);
    else if (unitRegionAsked && unit->StartSubSpace == region) inHome = listedWhereUnitIs;
    else inHome = HomeListsRegion(basis.Scope, homeArea, region);
  }
  if (outside) {
    cohesion -= 5 * static_cast<int64_t>(areaOutsideHomeTQ);
  } else if (inHome) {
    cohesion += cohLocalAreaBonus;
  } else if (model->ModelClass == 1 || model->ModelClass == 2) {
    const TUnitDef* def = unit->GetUnitDef();
    outsideDefArea = def && def->Area != -1 && !unit->IsInDefArea() ? 1 : 0;
    if (outsideDefArea == 1) cohesion += cohLocalAreaBonus;
  }
  // Nothing above wrote a line: the TQ asked next would write none either in asking the same again.
  if (basis.Home && LogLinesAdded == lines) *basis.Home = {true, outside, outsideDefArea};

  if (faction) {
    const bool defensive = group->Posture == psDefensive || group->Posture == psPassive;
    // The cells are read from the faction itself, as FactionModifierValue would.
    cohesion += faction->FM_GetFacModValue(defensive ? MaxCohesionAddedDefensiveRow : MaxCohesionAddedRow,
                                           model->Family);
    const int32_t percent =
        faction->FM_GetFacModValue(defensive ? MaxCohesionPercentDefensiveRow : MaxCohesionPercentRow, model->Family);
    // Without a percentage the rounding gives the number back (a number of under 2^46 times 100, and that divided
    // by 100, are exact); the faction's table mostly holds none.
    if (percent != 0 || cohesion >= MaxCohesionExactlyScaled || cohesion <= -MaxCohesionExactlyScaled)
      cohesion = static_cast<int64_t>(std::nearbyint(static_cast<double>(cohesion) * (100.0 + percent) / 100.0));
  }
  return WithExperienceTerm(cohesion);
}

int32_t TSubUnit::WithExperienceTerm(int64_t cohesion) const {
  // Without a level the term is 0.
  if (const int32_t level = GetExpLevel(); level != 0)
    cohesion += RoundHalfEven(static_cast<double>(level) * expGainPtsCoh / 100.0);
  return static_cast<int32_t>(std::clamp<int64_t>(cohesion, 1, INT32_MAX));
}

}  // namespace tolk
