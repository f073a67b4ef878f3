// Sub-units: their patrol, evasion, land and sea detection and hide values, from the model through the stack's kind-20 abilities, the theater commander, the faction and experience.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/rounding.h"
#include "definitions/abilities.h"
#include "forces/composition_links.h"
#include "forces/detection_links.h"
#include "factions/faction.h"
#include "forces/faction_links.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t DetectionAbilityKind = 20;

// The five values one kind-20 ability changes, and which of them is asked.
enum class DetectionValue { Patrol, Evasion, DetectLand, DetectSea, Hide };

constexpr uint8_t BitOf(DetectionValue which) { return static_cast<uint8_t>(1u << static_cast<unsigned>(which)); }
constexpr uint8_t EveryValue = 0x1F;

// The values worked out, one bit each: a value left out keeps its model's figure and is never read.
struct DetectionWork {
  int32_t Patrol = 0, Evasion = 0, DetectLand = 0, DetectSea = 0, Hide = 0;
  uint8_t Wanted = EveryValue;

  bool Wants(DetectionValue which) const { return (Wanted & BitOf(which)) != 0; }

  int32_t& Of(DetectionValue which) {
    switch (which) {
      case DetectionValue::Patrol: return Patrol;
      case DetectionValue::Evasion: return Evasion;
      case DetectionValue::DetectLand: return DetectLand;
      case DetectionValue::DetectSea: return DetectSea;
      default: return Hide;
    }
  }

  // Percentages are applied and rounded one ability after the other, so they compound.
  void Apply(const TAbiDef& def) {
    const auto& p = def.Params;
    if (Wants(DetectionValue::Patrol)) Patrol = RoundHalfEven(static_cast<double>(Patrol) * p[4] / 100.0);
    if (Wants(DetectionValue::Evasion)) Evasion = RoundHalfEven(static_cast<double>(Evasion) * p[3] / 100.0);
    DetectLand += p[1];
    DetectSea += p[2];
    Hide += p[0];
  }
};

// Whether the faction's table answers every read of the family's modifiers without a line: a family outside the
// scoped slots has each read reported (or checked for a scope), so every value is then worked out and each read
// made, in the same order. For any other family a value's steps read only its own figures, columns and rows and
// write nothing, so the values not asked need not be worked out.
bool ReadsQuietly(const TModel& model) {
  return TFaction::IsScopedSlot(model.Family);
}

// Param5 ties an ability to a moving stack, Param6 to an entrenched one.
bool AppliesToStack(const TAbiDef& def, const TGroup& group) {
  if (def.Params[5] == 1 && !group.IsMoving()) return false;
  if (def.Params[6] == 1 && group.Entrenchment == 0) return false;
  return true;
}

const char* MethodName(DetectionValue which) {
  switch (which) {
    case DetectionValue::Patrol: return "TSubUnit.Patrol";
    case DetectionValue::Evasion: return "TSubUnit.Evasion";
    case DetectionValue::DetectLand: return "TSubUnit.DetectLand";
    case DetectionValue::DetectSea: return "TSubUnit.DetectSea";
    default: return "TSubUnit.HideValue";
  }
}

// The theater-commander column of a triple chosen by the model's domain.
int32_t SubUnitDetectionDomainColumn(const TModel& model, int32_t landColumn) {
  if (model.Domain == fdLand) return landColumn;
  if (model.Domain == fdNaval) return landColumn + 1;
  return landColumn + 2;
}

int32_t ApplyPercentRow(int32_t value, const TFaction& faction, int32_t row, int32_t family) {
  return RoundHalfEven(static_cast<double>(value) * (100.0 + FactionModifierValue(faction, row, family)) / 100.0);
}

int32_t SubUnitDetectionExperienceTerm(int32_t level, int32_t setting) {
  return RoundHalfEven(static_cast<double>(level) * setting / 100.0);
}

// The values are worked out together, since each ability changes them all: the one asked alone when the faction's
// reads are quiet (see ReadsQuietly), else all five; the one asked is answered, the value reached so far on an
// exception.
int32_t DetectionValueOf(const TSubUnit& subUnit, DetectionValue which) {
  const TModel* model = subUnit.GetModel();
  if (!model) return 0;
  DetectionWork work{model->Patrol, model->Evasion, model->DetectLand, model->DetectSea, model->HideValue};
  if (ReadsQuietly(*model)) work.Wanted = BitOf(which);
  const auto wants = [&work](DetectionValue value) { return work.Wants(value); };
  try {
    const TGroup* group = subUnit.GetGroup();
    TUnit* unit = subUnit.GetUnit();
    if (!group || !unit) return work.Of(which);
    TSubUnit* self = const_cast<TSubUnit*>(&subUnit);

    // The commander's best ability: Param5 and Param6 here ask for a moving
    // or entrenched stack when they are anything but 0.
    if (const TAbiSubU* best = detection_links::GroupBestLeaderAbility(*group, DetectionAbilityKind, self)) {
      const TAbiDef& def = *best->Def;
      if ((def.Params[5] == 0 || group->IsMoving()) && (def.Params[6] == 0 || group->Entrenchment > 0))
        work.Apply(def);
    }
    std::vector<TAbiSubU*> found;
    if (group->AbilityPresent[DetectionAbilityKind]) {
      detection_links::GroupUnitAbilities(*group, DetectionAbilityKind, found, self);
      for (const TAbiSubU* ability : found)
        if (AppliesToStack(*ability->Def, *group)) work.Apply(*ability->Def);
    }
    if (unit->AbilityKinds[DetectionAbilityKind]) {
      unit->GetAbilitiesOfKind(DetectionAbilityKind, found, self);
      for (const TAbiSubU* ability : found)
        if (AppliesToStack(*ability->Def, *group)) work.Apply(*ability->Def);
    }

    const TFaction* faction = subUnit.GetFaction();
    if (faction) {
      const int32_t region = group->StartSubSpace;
      if (wants(DetectionValue::Patrol))
        work.Patrol += FactionTheaterCmdMod(*faction, region, SubUnitDetectionDomainColumn(*model, 12));
      if (wants(DetectionValue::Evasion))
        work.Evasion += FactionTheaterCmdMod(*faction, region, SubUnitDetectionDomainColumn(*model, 15));
      if (wants(DetectionValue::DetectLand))
        work.DetectLand += FactionTheaterCmdMod(*faction, region, SubUnitDetectionDomainColumn(*model, 18));
      if (wants(DetectionValue::DetectSea))
        work.DetectSea += FactionTheaterCmdMod(*faction, region, SubUnitDetectionDomainColumn(*model, 21));
      if (wants(DetectionValue::Hide)) {
        work.Hide += FactionTheaterCmdMod(*faction, region, model->Kind == 0 ? 24 : 25);
        work.Hide = std::max(0, work.Hide);
      }

      const int32_t family = model->Family;
      if (wants(DetectionValue::Patrol)) work.Patrol += FactionModifierValue(*faction, 21, family);
      if (wants(DetectionValue::Evasion)) work.Evasion += FactionModifierValue(*faction, 20, family);
      if (wants(DetectionValue::DetectLand))
        work.DetectLand = ApplyPercentRow(work.DetectLand + FactionModifierValue(*faction, 59, family), *faction, 60, family);
      if (wants(DetectionValue::DetectSea))
        work.DetectSea = ApplyPercentRow(work.DetectSea + FactionModifierValue(*faction, 61, family), *faction, 62, family);
      if (wants(DetectionValue::Hide))
        work.Hide = ApplyPercentRow(work.Hide + FactionModifierValue(*faction, 63, family), *faction, 64, family);
    }

    const int32_t level = subUnit.GetExpLevel();
    if (wants(DetectionValue::Patrol) && work.Patrol > 0)
      work.Patrol += SubUnitDetectionExperienceTerm(level, expGainPtsPatrol);
    if (wants(DetectionValue::Evasion) && work.Evasion > 0)
      work.Evasion += SubUnitDetectionExperienceTerm(level, expGainPtsEvade);
    if (wants(DetectionValue::DetectLand)) work.DetectLand += SubUnitDetectionExperienceTerm(level, expGainPtsDetect);
    if (wants(DetectionValue::DetectSea)) work.DetectSea += SubUnitDetectionExperienceTerm(level, expGainPtsDetect);
    if (wants(DetectionValue::Hide)) work.Hide += SubUnitDetectionExperienceTerm(level, expGainPtsHide);

    // The hide value keeps whatever the faction step made of it.
    work.Patrol = std::max(0, work.Patrol);
    work.Evasion = std::max(0, work.Evasion);
    work.DetectLand = std::max(0, work.DetectLand);
    work.DetectSea = std::max(0, work.DetectSea);
  } catch (const std::exception& error) {
    TSubUnit& named = const_cast<TSubUnit&>(subUnit);
    WriteLog({MethodName(which), "Exception caught:", error.what(), "SU Infos:", subUnit.UID, named.GetName()},
             LogCritical);
  }
  return work.Of(which);
}

}  // namespace

int32_t TSubUnit::Patrol() const { return DetectionValueOf(*this, DetectionValue::Patrol); }
int32_t TSubUnit::Evasion() const { return DetectionValueOf(*this, DetectionValue::Evasion); }
int32_t TSubUnit::DetectLand() const { return DetectionValueOf(*this, DetectionValue::DetectLand); }
int32_t TSubUnit::DetectSea() const { return DetectionValueOf(*this, DetectionValue::DetectSea); }
int32_t TSubUnit::HideValue() const { return DetectionValueOf(*this, DetectionValue::Hide); }

}  // namespace tolk
