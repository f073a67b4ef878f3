// Sub-units: their ability instances, made from their model's abilities.
#include <exception>
#include <memory>

#include "core/log.h"
#include "definitions/abilities.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t KindValueAbilityKind = 21;
// At most this many parameters of a kind-21 ability are kept.
constexpr int32_t KindValueMaxParams = 32;
// Abilities of this kind keep their level outside the home area.
constexpr int32_t HomeNeutralAbilityKind = 4;
// The parameter that ties an ability to the unit's activation: 1 only while
// activated, -1 only while not.
constexpr int32_t ActivationParam = 30;

bool IsUsable(const TAbiDef& def, const TUnit* unit) {
  if (!unit) return true;
  const int32_t restriction = def.Params[ActivationParam];
  if (restriction == 1) return unit->Activated == 1;
  if (restriction == -1) return unit->Activated != 1;
  return true;
}

// Brings every ability of the sub-unit of the kind and scope to its effective
// levels and hands each one in use (usable, of a level above 0) to use, in
// the order of the sub-unit's list. Whether the sub-unit is outside its home
// is asked only once an ability of the kind is met: most sub-units have none
// of most kinds.
template <typename Use>
void ForEachUsableAbility(const TSubUnit& subUnit, int32_t scope, int32_t kind, Use&& use) {
  int32_t outsideBonus = 0;
  bool outsideAsked = false;
  const TUnit* unit = subUnit.GetUnit();
  for (const auto& ability : subUnit.Abilities) {
    const TAbiDef* def = ability->Def;
    if (!def || def->Kind != kind || def->Appliance != scope) continue;
    if (!outsideAsked) {
      outsideAsked = true;
      if (kind != HomeNeutralAbilityKind && scope < AbiApplyGroup && subUnit.IsOutsideHome())
        outsideBonus = areaOutsideHomeAbi;
    }
    ability->EffLevel = outsideBonus + subUnit.GetAbilityLevel(*ability);
    ability->EffMaxUse = subUnit.GetAbilityMaxLevel(*ability);
    if (IsUsable(*def, unit) && ability->EffLevel > 0) use(ability.get());
  }
}

}  // namespace

int32_t TSubUnit::GetAbilityLevel(const TAbiSubU& ability) const {
  return ability.ProgRate != 0 ? ability.Level + GetExpLevel() / ability.ProgRate : ability.Level;
}

int32_t TSubUnit::GetAbilityMaxLevel(const TAbiSubU& ability) const {
  return ability.MaxUse != 0 && ability.ProgRate != 0 ? ability.MaxUse + GetExpLevel() / ability.ProgRate
                                                      : ability.MaxUse;
}

void TSubUnit::RebuildAbilities() {
  Abilities.clear();
  KindValueList.Clear();
  const TModel* model = GetModel();
  if (!model) return;
  Abilities.reserve(model->Abilities.size());
  for (const auto& entry : model->Abilities) {
    if (!entry) continue;
    auto ability = std::make_unique<TAbiSubU>();
    ability->Assign(*entry);
    ability->ModelAbi = entry.get();
    if (entry->Def) ability->Name = entry->Def->Name;
    ability->Counter = 0;
    ability->EffLevel = GetAbilityLevel(*ability);
    ability->EffMaxUse = GetAbilityMaxLevel(*ability);
    if (entry->Def && entry->Def->Kind == KindValueAbilityKind) {
      for (int32_t i = 0; i < KindValueMaxParams; ++i) {
        const int32_t value = entry->Def->Params[static_cast<size_t>(i)];
        if (value == -1) break;
        KindValueList.Add(value);
      }
    }
    Abilities.push_back(std::move(ability));
  }
}

void TSubUnit::GetAbilities(int32_t scope, int32_t kind, bool clear, std::vector<TAbiSubU*>& list) const {
  if (clear) {
    try {
      list.clear();
    } catch (const std::exception& error) {
      WriteLog({"TSubUnit.GetAbilities", error.what()}, LogError);
      return;
    }
  }
  ForEachUsableAbility(*this, scope, kind, [&list](TAbiSubU* ability) { list.push_back(ability); });
}

bool TSubUnit::RefreshLentAbility(TAbiSubU& ability) const {
  ability.EffLevel = GetAbilityLevel(ability);
  ability.EffMaxUse = GetAbilityMaxLevel(ability);
  return ability.Def && IsUsable(*ability.Def, GetUnit()) && ability.EffLevel > 0;
}

TAbiSubU* TSubUnit::GetBestAbility(int32_t scope, int32_t kind) const {
  if (Abilities.empty()) return nullptr;
  // The abilities GetAbilities would list are weighed as they are met, with
  // no list made for them: the first of the highest level wins.
  TAbiSubU* best = nullptr;
  ForEachUsableAbility(*this, scope, kind, [&best](TAbiSubU* ability) {
    if (!best || ability->EffLevel > best->EffLevel) best = ability;
  });
  return best;
}

}  // namespace tolk
