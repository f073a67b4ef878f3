// Sub-units: the combat power estimate that the unit and stack power totals add up, and a leader's power factor.
#include <cmath>
#include <cstdint>

#include "core/log.h"
#include "definitions/abilities.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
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

}  // namespace

double TSubUnit::GetPower() const { return GetPower(nullptr); }

double TSubUnit::GetPower(int32_t* cohesionPct) const {
  if (cohesionPct) *cohesionPct = -1;
  const uint64_t modelLines = LogLinesAdded;
  const TModel* model = GetModel();
  if (!model || model->Hits <= 0) return 0.0;
  if (model->Family == SupplyCarrierFamily) return 0.0;
  const bool leader = IsLeader();
  if (leader && Hits == 1) return 0.0;
  // A pure leader is a leader of a one-hit model; the cohesion percentage asks it again only when finding the
  // model wrote a line, which asking again writes again.
  const bool modelQuiet = LogLinesAdded == modelLines;
  // The model and the faction are found once for all the values below, which would each find them again.
  THomeFacts home;
  const TValueBasis basis{*model, GetFaction(), nullptr, &home};
  // The maximum cohesion is the costliest part of both the TQ and the cohesion percentage; nothing asked in
  // between changes what it reads, so it is worked out once, and the home-area tests it shares with the TQ too.
  const int32_t maxCohesion = MaxCohesionOf(basis);
  // The protection counts in both terms: it is worked out once, unless working it out wrote a log line, which its
  // second use then writes again.
  int32_t protection = 0;
  bool protectionQuiet = false;
  const auto firstProtection = [&] {
    const uint64_t lines = LogLinesAdded;
    protection = ProtectionOf(basis);
    protectionQuiet = LogLinesAdded == lines;
    return protection;
  };
  const double attack = (AssaultOf(basis, true) + AssaultOf(basis, false)) / 15.0 +
                        OffFireOf(basis, MediumRangeBand) / 8.0 + DefFireOf(basis, MediumRangeBand) / 8.0 +
                        firstProtection() / 2.0 + model->Hits / 10.0;
  double defence = InitiativeOf(basis, MediumRangeBand) / 8.0 + TQOf(basis, maxCohesion) / 4.0 +
                   RangeOf(basis, MediumRangeBand) / 4.0 + (protectionQuiet ? protection : ProtectionOf(basis)) / 6.0 +
                   model->Hits / 20.0;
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

int32_t TSubUnit::GetLeaderPowerFactor() const {
  const double factor = (Strategic() + Offensive() + Defensive()) * cbtLeaderBonus / 2.5 + 100.0;
  return static_cast<int32_t>(std::nearbyint(factor)) + cbtLeaderBonus * CountCombatAbilities(*this);
}

}  // namespace tolk
