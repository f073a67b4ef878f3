// Sub-units: combat values, from the model through the faction's modifiers and the sub-unit's experience.
#include <algorithm>
#include <cmath>

#include "core/not_built.h"
#include "core/rounding.h"
#include "factions/faction.h"
#include "forces/composition_links.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t MaxHitsModifierRow = 19;
constexpr int32_t PoliceModifierRow = 22;
constexpr int32_t MoveCohesionModifierRow = 57;
constexpr int32_t MoveAttritionModifierRow = 58;
constexpr int32_t BlockadeModifierRow = 71;
constexpr int32_t ProtectionModifierRow = 39;
constexpr int32_t TQModifierRow = 38;
constexpr int32_t ROFModifierRow = 41;
constexpr int32_t OffensiveAssaultRow = 36;
constexpr int32_t DefensiveAssaultRow = 37;
constexpr int32_t AsltDmgDoneRow = 28;
constexpr int32_t AsltCohDoneRow = 29;

// The faction row of a band: long, medium, short, base. -1 for no row.
int32_t BandRow(int32_t band, int32_t longRow, int32_t mediumRow, int32_t shortRow, int32_t baseRow) {
  switch (band) {
    case LongRangeBand:
      return longRow;
    case MediumRangeBand:
      return mediumRow;
    case ShortRangeBand:
      return shortRow;
    default:
      return baseRow;
  }
}

// value x (100 + FM(row)) / 100, rounded; unchanged without a faction or a row. The cell is read from the
// faction itself, as FactionModifierValue would, without the call between: every element value asks it. Inline, as
// are the two below: the power of an element asks seven values, each of them through all three.
[[gnu::always_inline]] inline int32_t ApplyFactionRow(int32_t value, const TFaction* faction, int32_t row,
                                                      int32_t family) {
  if (!faction || row < 0) return value;
  const int32_t percent = faction->FM_GetFacModValue(row, family);
  // Most cells are 0: a 32-bit value times 100 and divided by 100 again is exact, so it is the value itself.
  if (percent == 0) return value;
  return RoundHalfEven(static_cast<double>(value) * (100.0 + percent) / 100.0);
}

// Most elements have no experience level: their term is 0 without working it out.
[[gnu::always_inline]] inline int32_t SubUnitCombatExperienceTerm(int32_t level, int32_t setting) {
  if (level == 0) return 0;
  return RoundHalfEven(static_cast<double>(level) * setting / 100.0);
}

// GetExpLevel's answer, read at once where the level is known already.
[[gnu::always_inline]] inline int32_t LevelOf(const TSubUnit& subUnit) {
  return subUnit.ExpLevel != -1 ? subUnit.ExpLevel : subUnit.GetExpLevel();
}

// FactionModified's pattern, for the values of this file: the start value, the faction row, then the experience
// term.
[[gnu::always_inline]] inline int32_t ModifiedValue(const TSubUnit& subUnit, const TFaction* faction, int32_t family,
                                                    int32_t start, int32_t row, int32_t expSetting) {
  int32_t value = ApplyFactionRow(start, faction, row, family);
  if (expSetting != 0) value += SubUnitCombatExperienceTerm(LevelOf(subUnit), expSetting);
  return value;
}

// The theater-commander column of a triple chosen by the model's domain.
int32_t DomainColumn(const TModel& model, int32_t landColumn, int32_t navalColumn, int32_t airColumn) {
  if (model.Domain == fdLand) return landColumn;
  if (model.Domain == fdNaval) return navalColumn;
  return airColumn;
}

}  // namespace

// The shared pattern: the start value, the faction row, then the experience term.
int32_t TSubUnit::FactionModified(const TValueBasis& basis, int32_t start, int32_t row, int32_t expSetting) const {
  return ModifiedValue(*this, basis.Faction, basis.Model.Family, start, row, expSetting);
}

int32_t TSubUnit::OffFire(int32_t band) const {
  const TModel* model = GetModel();
  return model ? OffFireOf({*model, GetFaction()}, band) : 0;
}

int32_t TSubUnit::OffFireOf(const TValueBasis& basis, int32_t band) const {
  return ModifiedValue(*this, basis.Faction, basis.Model.Family, basis.Model.OffFire, BandRow(band, 51, 52, 53, 36),
                       expGainPtsOffFire);
}

int32_t TSubUnit::DefFire(int32_t band) const {
  const TModel* model = GetModel();
  return model ? DefFireOf({*model, GetFaction()}, band) : 0;
}

int32_t TSubUnit::DefFireOf(const TValueBasis& basis, int32_t band) const {
  return ModifiedValue(*this, basis.Faction, basis.Model.Family, basis.Model.DefFire, BandRow(band, 54, 55, 56, 37),
                       expGainPtsDefFire);
}

int32_t TSubUnit::Initiative(int32_t band) const {
  const TModel* model = GetModel();
  return model ? InitiativeOf({*model, GetFaction()}, band) : 0;
}

int32_t TSubUnit::InitiativeOf(const TValueBasis& basis, int32_t band) const {
  const TModel& model = basis.Model;
  const TUnit* unit = GetUnit();
  const TGroup* group = unit ? unit->GetParentGroup() : nullptr;
  if (!group) return model.Initiative;
  int32_t value = model.Initiative;
  if (basis.Faction) value += FactionTheaterCmdMod(*basis.Faction, group->StartSubSpace, DomainColumn(model, 6, 7, 8));
  return ModifiedValue(*this, basis.Faction, model.Family, value, BandRow(band, 47, 48, 49, 50), expGainPtsInit);
}

// Each band applies its own faction row once. The medium row is not also
// folded into the start value: that would count it twice at the medium band
// and add it to the long and short bands, whose own rows already say how far
// the faction's weapons reach.
int32_t TSubUnit::Range(int32_t band) const {
  const TModel* model = GetModel();
  return model ? RangeOf({*model, GetFaction()}, band) : 0;
}

int32_t TSubUnit::RangeOf(const TValueBasis& basis, int32_t band) const {
  return ModifiedValue(*this, basis.Faction, basis.Model.Family, basis.Model.Range, BandRow(band, 44, 45, 46, -1),
                       expGainPtsRange);
}

int32_t TSubUnit::ROF(int32_t) const {
  const TModel* model = GetModel();
  if (!model) return 0;
  const int32_t start = model->ROF + (GetExpLevel() > 4 ? 1 : 0);
  return FactionModified({*model, GetFaction()}, start, ROFModifierRow, expGainPtsROF);
}

int32_t TSubUnit::Protection() const {
  const TModel* model = GetModel();
  return model ? ProtectionOf({*model, GetFaction()}) : 0;
}

int32_t TSubUnit::ProtectionOf(const TValueBasis& basis) const {
  return ModifiedValue(*this, basis.Faction, basis.Model.Family, basis.Model.Protection, ProtectionModifierRow, 0);
}

int32_t TSubUnit::TQ() const {
  const TModel* model = GetModel();
  if (!model) return 1;
  return TQGivenMaxCohesion(MaxCohesion());
}

int32_t TSubUnit::TQGivenMaxCohesion(int32_t maxCohesionValue) const {
  const TModel* model = GetModel();
  return model ? TQOf({*model, GetFaction()}, maxCohesionValue) : 1;
}

int32_t TSubUnit::TQOf(const TValueBasis& basis, int32_t maxCohesionValue) const {
  const TModel& model = basis.Model;
  int32_t value = model.TQ;
  const TUnit* unit = GetUnit();
  if (!unit) return value;
  // The maximum cohesion worked out just before may have answered both tests already.
  const THomeFacts* home = basis.Home && basis.Home->Known ? basis.Home : nullptr;
  bool outside = home ? home->Outside : IsOutsideHomeOf(&basis.Model, basis.Faction);
  if (!outside && (model.ModelClass == 1 || model.ModelClass == 2)) {
    if (home && home->OutsideDefArea >= 0) {
      outside = home->OutsideDefArea == 1;
    } else {
      const TUnitDef* def = unit->GetUnitDef();
      outside = def && def->Area != -1 && !unit->IsInDefArea();
    }
  }
  if (outside) value += areaOutsideHomeTQ;
  const double maxCohesion = maxCohesionValue;
  const double cohesion = CohesionOf(basis.Faction);
  if (maxCohesion * 25.0 / 100.0 >= cohesion)
    value -= 2;
  else if (maxCohesion * 50.0 / 100.0 >= cohesion)
    value -= 1;
  const TGroup* group = unit->GetParentGroup();
  if (!group) return value;
  if (basis.Faction)
    value += FactionTheaterCmdMod(*basis.Faction, group->StartSubSpace, DomainColumn(model, 9, 10, 11));
  return std::max(1, ModifiedValue(*this, basis.Faction, model.Family, value, TQModifierRow, expGainPtsDisc));
}

int32_t TSubUnit::Assault(bool offensive) const {
  const TModel* model = GetModel();
  return model ? AssaultOf({*model, GetFaction()}, offensive) : 0;
}

int32_t TSubUnit::AssaultOf(const TValueBasis& basis, bool offensive) const {
  const int32_t start = basis.Model.Assault + LevelOf(*this) / 2;
  return ModifiedValue(*this, basis.Faction, basis.Model.Family, start,
                       offensive ? OffensiveAssaultRow : DefensiveAssaultRow, expGainPtsAslt);
}

int32_t TSubUnit::DmgDone(int32_t band) const {
  const TModel* model = GetModel();
  if (!model) return 0;
  return FactionModified({*model, GetFaction()}, model->DmgDone, BandRow(band, 30, 31, 32, 28), 0);
}

int32_t TSubUnit::CohDone(int32_t band) const {
  const TModel* model = GetModel();
  if (!model) return 0;
  return FactionModified({*model, GetFaction()}, model->CohDone, BandRow(band, 33, 34, 35, 29), 0);
}

int32_t TSubUnit::AsltDmgDone(int32_t) const {
  const TModel* model = GetModel();
  if (!model) return 0;
  return FactionModified({*model, GetFaction()}, model->AsltDmgDone, AsltDmgDoneRow, 0);
}

int32_t TSubUnit::AsltCohDone(int32_t) const {
  const TModel* model = GetModel();
  if (!model) return 0;
  return FactionModified({*model, GetFaction()}, model->AsltCohDone, AsltCohDoneRow, 0);
}

int32_t TSubUnit::MaxHits() const {
  const TModel* model = GetModel();
  if (!model) return 0;
  return FactionModified({*model, GetFaction()}, model->Hits, MaxHitsModifierRow, 0);
}

int32_t TSubUnit::Police() const {
  const TModel* model = GetModel();
  if (!model) return 0;
  int32_t value = model->Police;
  if (const TFaction* faction = GetFaction()) value += FactionModifierValue(*faction, PoliceModifierRow, model->Family);
  if (value > 0) value += SubUnitCombatExperienceTerm(GetExpLevel(), expGainPtsPolice);
  return value;
}

int32_t TSubUnit::GetMoveCohesionCost() const {
  const TModel* model = GetModel();
  if (!model) return 0;
  const TFaction* faction = GetFaction();
  if (!faction) return model->CohMove;
  const int32_t cost = ApplyFactionRow(model->CohMove, faction, MoveCohesionModifierRow, model->Family);
  return std::max(0, cost - SubUnitCombatExperienceTerm(GetExpLevel(), expGainPtsCoh));
}

int32_t TSubUnit::GetMoveAttrition() const {
  const TModel* model = GetModel();
  if (!model) return 0;
  const TFaction* faction = GetFaction();
  if (!faction) return model->AtrMove;
  const int32_t cost = ApplyFactionRow(model->AtrMove, faction, MoveAttritionModifierRow, model->Family);
  return std::max(0, cost - RoundHalfEven(static_cast<double>(GetExpLevel()) * expGainPtsCoh / 200.0));
}

int32_t TSubUnit::GetBlockade() const {
  const TModel* model = GetModel();
  if (!model) return 0;
  const TFaction* faction = GetFaction();
  if (!faction) return model->Blockade;
  return std::max(0, ApplyFactionRow(model->Blockade, faction, BlockadeModifierRow, model->Family));
}

int32_t TSubUnit::Penetration(int32_t) const { return 0; }

int32_t TSubUnit::GetWeight() const {
  const TModel* model = GetModel();
  return model ? model->Weight : 0;
}

bool TSubUnit::IsSupport() const {
  const TModel* model = GetModel();
  return model && model->IsSupport;
}

bool TSubUnit::IsNotSupport() const { return !IsSupport(); }

int32_t TSubUnit::GetCbtSignature() const {
  const TModel* model = GetModel();
  return model ? std::max(1, model->CbtSignature) : 1;
}

int32_t TSubUnit::GetBaseCohLoss() const {
  const TModel* model = GetModel();
  return model ? std::max(0, model->BaseCohLoss) : 0;
}

int32_t TSubUnit::GetBaseAttrition() const {
  const TModel* model = GetModel();
  return model ? std::max(0, model->BaseAttrition) : 0;
}

int32_t TSubUnit::GetCombatDeathChance() const {
  const TModel* model = GetModel();
  return model ? model->CombatDeathChance : 0;
}

}  // namespace tolk
