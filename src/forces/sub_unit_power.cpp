// Sub-units: the combat power estimate that the unit and stack power totals add up, and a leader's power factor.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "definitions/abilities.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Supply carriers add nothing to a stack's fighting power.
constexpr int32_t SupplyCarrierFamily = 72;
constexpr double PowerPerCombatAbility = 2.0;
// The share of the power lost for every tenth of the ammunition store spent.
constexpr double AmmoLossPerTenthPct = 5.0;

// Abilities of kind 0 and 9 to 11 make a sub-unit or a leader count for more.
bool IsCombatAbility(const TAbiSubU& ability) {
  if (!ability.Def) return false;
  const int32_t kind = ability.Def->Kind;
  return kind == 0 || (kind >= 9 && kind <= 11);
}

int32_t CountCombatAbilities(const TSubUnit& subUnit) {
  int32_t count = 0;
  for (const auto& ability : subUnit.Abilities)
    if (ability && IsCombatAbility(*ability)) ++count;
  return count;
}

// The unit definition of the UID where it stands at the place of its UID, as TUnit::GetUnitDef finds it there without
// writing a line; nil otherwise.
const TUnitDef* DefinitionInPlace(int32_t uid) {
  return UnitDefs ? static_cast<const TUnitDef*>(UnitDefs->HeldAtItsPlace(uid)) : nullptr;
}

// Whether the terms of an element of the model read the same of a unit of either type, all else alike. Of the unit's
// definition they read only the home area, where the model has none of its own, and the definition's area, for a
// model of class 1 or 2; both definitions are found where finding them writes no line.
bool DefinitionsReadAlike(const TModel& model, int32_t keptType, int32_t type) {
  const TUnitDef* kept = DefinitionInPlace(keptType);
  const TUnitDef* def = kept ? DefinitionInPlace(type) : nullptr;
  if (!def) return false;
  if (model.HomeArea == -1 && kept->HomeArea != def->HomeArea) return false;
  return !(model.ModelClass == 1 || model.ModelClass == 2) || kept->Area == def->Area;
}

// Whether the stack's posture is one the maximum cohesion reads its defensive rows for.
bool DefensivePosture(const TGroup& group) { return group.Posture == psDefensive || group.Posture == psPassive; }

// The terms kept across stacks, one entry for each place its kind of element is put at; an entry counts for the scope
// whose generation it carries, the one holding the table.
struct AcrossStacksEntry {
  uint64_t Generation = 0;
  TPowerScope::TKept Terms{};
  int32_t StackRegion = 0;
  int32_t StackFactionUID = 0;
  bool StackDefensive = false;
};
constexpr size_t AcrossStacksPlaces = 512;
struct AcrossStacksTable {
  std::array<AcrossStacksEntry, AcrossStacksPlaces> Entries{};
  uint64_t Generation = 0;
  bool InUse = false;
};
AcrossStacksTable acrossStacks;

AcrossStacksEntry& AcrossStacksPlace(const TModel* model, const TUnit& unit, const TGroup& group,
                                     const TSubUnit& element) {
  // The model, the places, the faction and the level tell most kinds apart, each mixed in; the rest is compared.
  uint64_t hash = static_cast<uint32_t>(model->UID);
  for (const int32_t part : {unit.UnitType, unit.StartSubSpace, group.StartSubSpace, element.FactionUID,
                             element.ExpLevel})
    hash = (hash ^ static_cast<uint32_t>(part)) * 0x9E3779B97F4A7C15ULL;
  return acrossStacks.Entries[static_cast<size_t>(hash >> 40) % AcrossStacksPlaces];
}

// The scope holds the table, unless another scope does: one started while the table is held keeps nothing across
// stacks.
bool HoldAcrossStacks(TPowerScope& scope) {
  if (scope.AcrossStacks.Claimed) return true;
  if (acrossStacks.InUse) return false;
  acrossStacks.InUse = true;
  scope.AcrossStacks.Claimed = true;
  scope.AcrossStacks.Generation = ++acrossStacks.Generation;
  return true;
}

// The terms kept across stacks for an element of the model, unit and stack given, whose level is known; nil when
// none are kept for the scope, which holds the table.
TPowerScope::TKept* FindAcrossStacks(const TPowerScope& scope, const TModel* model, const TUnit& unit,
                                     const TGroup& group, const TSubUnit& element) {
  AcrossStacksEntry& kept = AcrossStacksPlace(model, unit, group, element);
  const TPowerScope::TKept& terms = kept.Terms;
  if (kept.Generation == scope.AcrossStacks.Generation && terms.Model == model && terms.UnitType == unit.UnitType &&
      terms.UnitRegion == unit.StartSubSpace && terms.FactionUID == element.FactionUID &&
      terms.ExpLevel == element.ExpLevel && terms.RankMod == element.RankMod &&
      kept.StackRegion == group.StartSubSpace && kept.StackFactionUID == group.FactionUID &&
      kept.StackDefensive == DefensivePosture(group))
    return &kept.Terms;
  return nullptr;
}

// Keeps the terms worked out for an element of the unit and stack across stacks, in place of any kept at its place.
void KeepAcrossStacks(const TPowerScope& scope, const TPowerScope::TKept& terms, const TUnit& unit,
                      const TGroup& group, const TSubUnit& element) {
  AcrossStacksEntry& kept = AcrossStacksPlace(terms.Model, unit, group, element);
  kept = {scope.AcrossStacks.Generation, terms, group.StartSubSpace, group.FactionUID, DefensivePosture(group)};
}

// What the assault of both postures, the fire of both sides at the medium range, the protection and the medium range
// of an element read besides its level: of its model the assault, both fires, the protection, the range, the hits and
// the family, of its faction the rows of PlainTermRows at that family, and the experience settings of the assault,
// both fires and the range. Nothing of the unit, the stack or its place.
using PlainTermInputs = std::array<int32_t, 17>;
// The faction rows of those terms: the offensive and the defensive assault, the offensive and the defensive fire at
// the medium range, the protection and the medium range.
constexpr int32_t PlainTermRows[] = {36, 37, 52, 55, 39, 45};

// What the terms read now, of a faction whose rows are read in place at the model's family (TFaction::IsScopedSlot).
PlainTermInputs PlainInputsOf(const TModel& model, const TFaction& faction) {
  const int32_t family = model.Family;
  return {model.Assault,
          model.OffFire,
          model.DefFire,
          model.Protection,
          model.Range,
          model.Hits,
          family,
          faction.FM_GetFacModValue(PlainTermRows[0], family),
          faction.FM_GetFacModValue(PlainTermRows[1], family),
          faction.FM_GetFacModValue(PlainTermRows[2], family),
          faction.FM_GetFacModValue(PlainTermRows[3], family),
          faction.FM_GetFacModValue(PlainTermRows[4], family),
          faction.FM_GetFacModValue(PlainTermRows[5], family),
          expGainPtsAslt,
          expGainPtsOffFire,
          expGainPtsDefFire,
          expGainPtsRange};
}

// The same few kinds of element (a model at a level in a faction) meet again in stack after stack and refresh after
// refresh, where scopes keep nothing: these terms are kept for each kind with what they read, from one scope to the
// next, and taken again wherever what they read is the same. One entry stands at each place of the table.
struct PlainTerms {
  const TModel* Model = nullptr;  // nil: none kept
  int32_t Level = -1;
  int32_t FactionUID = 0;
  PlainTermInputs Inputs{};
  double Attack = 0.0;  // the assault, fire, protection and hits term
  int32_t Protection = 0;
  double RangeTerm = 0.0;
};
constexpr size_t PlainTermPlaces = 256;
std::array<PlainTerms, PlainTermPlaces> keptPlainTerms;

// The place of the terms of a kind of element; the few kinds of a game rarely meet at one.
PlainTerms& PlainTermsPlace(const TModel& model, int32_t level, int32_t factionUID) {
  const auto mixed = static_cast<uint32_t>(model.UID) * 2654435761U ^ static_cast<uint32_t>(level) * 40503U ^
                     static_cast<uint32_t>(factionUID) * 97U;
  return keptPlainTerms[(mixed >> 8) % PlainTermPlaces];
}

// Whether the element's plain terms can be kept and taken: its level is known and its faction's rows are read in
// place, without a line.
bool PlainTermsApply(const TModel& model, const TFaction* faction, int32_t level) {
  return faction && level != -1 && TFaction::IsScopedSlot(model.Family);
}

// Whether the terms kept at the place are those of the element's kind, worked out from what they read now.
[[gnu::noinline]] bool PlainTermsStand(const PlainTerms& kept, const TModel& model, int32_t level,
                                       int32_t factionUID, const TFaction& faction) {
  return kept.Model == &model && kept.Level == level && kept.FactionUID == factionUID &&
         kept.Inputs == PlainInputsOf(model, faction);
}

}  // namespace

void TPowerScope::TAcrossStacksUse::ReleaseAcrossStacks() { acrossStacks.InUse = false; }

double TSubUnit::GetPower() const { return GetPower(nullptr); }

double TSubUnit::GetPower(int32_t* cohesionPct) const { return GetPower(cohesionPct, nullptr); }

double TSubUnit::GetPower(int32_t* cohesionPct, TPowerScope* scope) const {
  if (cohesionPct) *cohesionPct = -1;
  const uint64_t modelLines = LogLinesAdded;
  const TModel* model = GetModel();
  if (!model || model->Hits <= 0) return 0.0;
  if (model->Family == SupplyCarrierFamily) return 0.0;
  // Whether it leads is read of the model found, unless finding it wrote a line, which asking again writes again.
  // So is a pure leader, a leader of a one-hit model, for the cohesion percentage.
  const bool modelQuiet = LogLinesAdded == modelLines;
  const bool leader = modelQuiet ? LeadsAs(*model) : IsLeader();
  if (leader && Hits == 1) return 0.0;
  // The kind of element the kept terms are looked up by (see TPowerScope).
  const TUnit* unit = scope ? GetUnit() : nullptr;
  const TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  const TUnit* keyUnit =
      group && !group->AbilityPresent[MaxCohesionAbilityKind] && !group->AbilityPresent[HomeCohesionAbilityKind]
          ? nullptr
          : unit;
  TPowerScope::TKept* found = nullptr;
  bool askedAcross = false;  // the terms kept across stacks were looked for, and none found
  if (unit) {
    // A unit of another type whose definition the terms read alike (see DefinitionsReadAlike) shares them, where the
    // unit itself is not compared.
    // The level is compared last: it is worked out when not known yet, as the terms below would work it out first.
    // The faction is compared by its UID: the game's list of factions does not change within a scope, so the kept
    // faction is the one the element's UID finds.
    for (TPowerScope::TKept& kept : scope->Kept)
      if (kept.Model == model && kept.Group == group && kept.Unit == keyUnit &&
          kept.UnitRegion == unit->StartSubSpace && kept.FactionUID == FactionUID && kept.RankMod == RankMod &&
          (kept.UnitType == unit->UnitType || (!keyUnit && DefinitionsReadAlike(*model, kept.UnitType, unit->UnitType))) &&
          kept.ExpLevel == GetExpLevel()) {
        found = &kept;
        break;
      }
    // Past the four kept, an element of a stack without the cohesion abilities may take the terms kept across
    // stacks, once the scope has met a second stack (see TPowerScope); its level is compared where it is known, as
    // the kept terms hold it, and else the terms are worked out.
    if (!found && !keyUnit) {
      if (!scope->FirstStack)
        scope->FirstStack = group;
      else if (group != scope->FirstStack)
        scope->SeveralStacks = true;
      if (scope->SeveralStacks && ExpLevel != -1 && HoldAcrossStacks(*scope)) {
        found = FindAcrossStacks(*scope, model, *unit, *group, *this);
        askedAcross = !found;
      }
    }
  }
  // The model and the faction are found once for all the values below, which would each find them again.
  THomeFacts home;
  const TFaction* faction = found ? found->Faction : GetFaction();
  const TValueBasis basis{*model, faction, scope ? &scope->MaxCohesion : nullptr, &home};
  int32_t maxCohesion = 0;
  double attack = 0.0, initiativeTerm = 0.0, tqTerm = 0.0, rangeTerm = 0.0, protectionTerm = 0.0;
  if (found) {
    maxCohesion = found->MaxCohesion;
    attack = found->Attack;
    home = {found->HomeKnown, found->HomeOutside, found->HomeOutsideDefArea};
    initiativeTerm = found->InitiativeTerm;
    // The TQ is taken again for the cohesion it was last worked out for, and worked out for another (kept then for
    // this one, unless working it out wrote a line, which the next element would write again).
    const int32_t cohesion = CohesionOf(faction);
    if (found->TQCohesion >= 0 && found->TQCohesion == cohesion) {
      tqTerm = found->TQTerm;
    } else {
      const uint64_t tqLines = LogLinesAdded;
      tqTerm = TQOf(basis, maxCohesion) / 4.0;
      if (LogLinesAdded == tqLines) {
        found->TQCohesion = cohesion;
        found->TQTerm = tqTerm;
      }
    }
    rangeTerm = found->RangeTerm;
    protectionTerm = found->ProtectionTerm;
  } else {
    const uint64_t lines = LogLinesAdded;
    // The maximum cohesion is the costliest part of both the TQ and the cohesion percentage; nothing asked in
    // between changes what it reads, so it is worked out once, and the home-area tests it shares with the TQ too.
    maxCohesion = MaxCohesionOf(basis);
    // The plain terms kept for the element's kind stand where what they read is the same (see PlainTerms): asked
    // again, they would write no line, as they wrote none when kept.
    PlainTerms* plain = PlainTermsApply(*model, faction, ExpLevel) ? &PlainTermsPlace(*model, ExpLevel, FactionUID)
                                                                    : nullptr;
    const bool plainKept = plain && PlainTermsStand(*plain, *model, ExpLevel, FactionUID, *faction);
    // The protection counts in both terms: it is worked out once, unless working it out wrote a log line, which
    // its second use then writes again. The terms are asked in the order of the sums they make.
    int32_t protection = 0;
    bool protectionQuiet = true;
    const uint64_t plainLines = LogLinesAdded;
    if (plainKept) {
      attack = plain->Attack;
      protection = plain->Protection;
    } else {
      const int32_t assaultOffensive = AssaultOf(basis, true), assaultDefensive = AssaultOf(basis, false);
      const int32_t offFire = OffFireOf(basis, MediumRangeBand), defFire = DefFireOf(basis, MediumRangeBand);
      const uint64_t protectionLines = LogLinesAdded;
      protection = ProtectionOf(basis);
      protectionQuiet = LogLinesAdded == protectionLines;
      attack = (assaultOffensive + assaultDefensive) / 15.0 + offFire / 8.0 + defFire / 8.0 + protection / 2.0 +
               model->Hits / 10.0;
    }
    const bool attackQuiet = LogLinesAdded == plainLines;
    initiativeTerm = InitiativeOf(basis, MediumRangeBand) / 8.0;
    const uint64_t tqLines = LogLinesAdded;
    tqTerm = TQOf(basis, maxCohesion) / 4.0;
    const uint64_t tqWrote = LogLinesAdded - tqLines;
    const uint64_t rangeLines = LogLinesAdded;
    rangeTerm = plainKept ? plain->RangeTerm : RangeOf(basis, MediumRangeBand) / 4.0;
    protectionTerm = (protectionQuiet ? protection : ProtectionOf(basis)) / 6.0;
    if (plain && !plainKept && attackQuiet && LogLinesAdded == rangeLines)
      *plain = {model, ExpLevel, FactionUID, PlainInputsOf(*model, *faction), attack, protection, rangeTerm};
    // The TQ reads the element's own cohesion and is asked for each element: the lines it writes are written again.
    if (unit && LogLinesAdded - lines == tqWrote) {
      scope->Kept[scope->NextKept] = {group,          keyUnit,        model,      faction,     unit->UnitType,
                                      unit->StartSubSpace, FactionUID, ExpLevel,   RankMod,     maxCohesion,
                                      attack,         initiativeTerm, rangeTerm,  protectionTerm, home.Known,
                                      home.Outside,   home.OutsideDefArea,
                                      tqWrote == 0 ? CohesionOf(faction) : -1, tqTerm};
      const TPowerScope::TKept& terms = scope->Kept[scope->NextKept];
      // The level, worked out by the terms where it was not known, is kept as the search compares it.
      if (!keyUnit && scope->SeveralStacks && ExpLevel != -1 && (askedAcross || HoldAcrossStacks(*scope)))
        KeepAcrossStacks(*scope, terms, *unit, *group, *this);
      scope->NextKept = static_cast<uint8_t>((scope->NextKept + 1) % scope->Kept.size());
    }
  }
  double defence = initiativeTerm + tqTerm + rangeTerm + protectionTerm + model->Hits / 20.0;
  if (rulCohesion) {
    const bool pureLeader = modelQuiet ? leader && model->Hits == 1 : IsPureLeader();
    const int32_t pct = CohesionPctOf(basis.Faction, maxCohesion, pureLeader);
    if (cohesionPct) *cohesionPct = pct;
    defence = defence * pct / 100.0;
  }
  double power = attack * defence + PowerPerCombatAbility * CountCombatAbilities(*this);
  power = power * (Hits + 0.5) / model->Hits;
  if (model->Kind == NavalKind) {
    const int32_t store = GetAmmoStore();
    if (store > 0 && AmmoUsage() > 0.0) {
      const double spentTenths = static_cast<double>(store - Ammo) / store * 10.0;
      power = (100.0 - spentTenths * AmmoLossPerTenthPct) * power / 100.0;
    }
  }
  return power;
}

// An element's power reads, of the element itself, its model, faction, rank modifier, experience level, hits,
// cohesion, ammunition and the kinds of its own abilities, and of the rest its unit, that unit's stack and their
// regions, the faction's tables and the scope's kept terms, which are those of its model, unit, faction, rank modifier
// and level (see TPowerScope): the element before, asked without a line, found or left the terms this one finds, its
// TQ kept for its cohesion. Both must reach the unit through it; the level is compared as both hold it, once worked
// out.
bool TSubUnit::PowerReadsAlike(const TSubUnit& before, const TUnit& unit) const {
  if (UnitRef != &unit || before.UnitRef != &unit || ModelUID != before.ModelUID || FactionUID != before.FactionUID ||
      RankMod != before.RankMod || ExpLevel == -1 || ExpLevel != before.ExpLevel || Hits != before.Hits ||
      Cohesion != before.Cohesion || Ammo != before.Ammo || Abilities.size() != before.Abilities.size())
    return false;
  for (size_t k = 0; k < Abilities.size(); ++k) {
    const TAbiSubU* own = Abilities[k].get();
    const TAbiSubU* other = before.Abilities[k].get();
    if ((own == nullptr) != (other == nullptr) || (own && own->Def != other->Def)) return false;
  }
  return true;
}

int32_t TSubUnit::GetLeaderPowerFactor() const {
  const double factor = GetRatingTotal() * cbtLeaderBonus / 2.5 + 100.0;
  return static_cast<int32_t>(std::nearbyint(factor)) + cbtLeaderBonus * CountCombatAbilities(*this);
}

}  // namespace tolk
