// Sub-units: their ability instances, made from their model's abilities.
#include <memory>

#include "definitions/abilities.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

constexpr int32_t KindValueAbilityKind = 21;
// At most this many parameters of a kind-21 ability are kept.
constexpr int32_t KindValueMaxParams = 32;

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

}  // namespace tolk
