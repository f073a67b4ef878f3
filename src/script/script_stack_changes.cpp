// Script actions on the selected stack or unit: experience levels, health and cohesion of its sub-units, and the
// build flag of a unit.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A change of this many percent of the maximum already takes any value within a hundred maximums to an end of its
// range; larger figures would only overflow the arithmetic.
constexpr int32_t LargestPercentChange = 10000;

enum class TSubUnitChange { Experience, Health, Cohesion };

// The texts of one keyword: its warning without selection, its syntax line, and for health and cohesion the start
// and the verb of its report line.
struct TChangeTexts {
  const char* NoSelection;
  const char* Syntax;
  const char* Report = nullptr;
  const char* ChangedBy = nullptr;
};

void ChangeUnit(TUnit& unit, TSubUnitChange change, int32_t amount, bool evenToLeaders, bool onlyToLeaders) {
  switch (change) {
    case TSubUnitChange::Experience:
      // Each pass raises a sub-unit one level at most: passes beyond the number of levels change nothing.
      unit.GrantExperienceLevels(std::min(amount, std::max(0, expMaxLevel)), evenToLeaders, onlyToLeaders);
      break;
    case TSubUnitChange::Health:
      unit.RaiseHitsPct(std::clamp(amount, -LargestPercentChange, LargestPercentChange), evenToLeaders, onlyToLeaders);
      break;
    case TSubUnitChange::Cohesion:
      unit.RaiseCohesionPct(std::clamp(amount, -LargestPercentChange, LargestPercentChange), evenToLeaders,
                            onlyToLeaders);
      break;
  }
}

// The shared body of the stack and unit forms: the stack form changes every unit of SelGroup in order, the unit
// form SelUnit. The errors reported.
int32_t ChangeSubUnits(TScriptEngine& engine, const TScriptParams& params, bool wholeStack, TSubUnitChange change,
                       const TChangeTexts& texts) {
  TGroup* group = engine.SelGroup;
  TUnit* unit = engine.SelUnit;
  if (wholeStack ? !group : !unit) {
    engine.ReportLine({texts.NoSelection});
    return 0;
  }
  if (params.empty() || params.size() > 2) {
    engine.ReportLine({texts.Syntax});
    return 1;
  }
  const bool evenToLeaders = !TScriptEngine::FindParam("EvenToLeaders", params).empty();
  const bool onlyToLeaders = !TScriptEngine::FindParam("OnlyToLeaders", params).empty();
  const int32_t amount = StrToIntSafe(params[0], true, 0);
  if (wholeStack) {
    for (int32_t i = 0; i < group->Count(); ++i)
      if (TUnit* member = group->GetUnit(i)) ChangeUnit(*member, change, amount, evenToLeaders, onlyToLeaders);
  } else {
    ChangeUnit(*unit, change, amount, evenToLeaders, onlyToLeaders);
  }
  if (!texts.Report) return 0;
  if (wholeStack) {
    engine.ReportLine({texts.Report, IntToText(group->UID), group->GetName(), group->GetStartRegionName(),
                       texts.ChangedBy, IntToText(amount), "%"});
  } else {
    TGroup* parent = unit->GetParentGroup();
    engine.ReportLine({texts.Report, IntToText(unit->UID), unit->GetName(),
                       parent ? parent->GetStartRegionName() : std::string(), texts.ChangedBy, IntToText(amount), "%"});
  }
  return 0;
}

}  // namespace

int32_t TScriptEngine::AddXpToGroup(const TScriptParams& params) {
  return ChangeSubUnits(*this, params, true, TSubUnitChange::Experience,
                        {"[WARNING] AddXPToGroup: No group selected",
                         "=> AddXPToGroup: Syntax is AddXPToGroup = NbOfLevels [;EvenToLeaders] [;OnlyToLeaders]"});
}

int32_t TScriptEngine::AddXpToUnit(const TScriptParams& params) {
  return ChangeSubUnits(*this, params, false, TSubUnitChange::Experience,
                        {"[WARNING] AddXPToUnit: No unit selected",
                         "=> AddXPToUnit: Syntax is AddXPToUnit = NbOfLevels [;EvenToLeaders] [;OnlyToLeaders]"});
}

int32_t TScriptEngine::ChgGroupHealth(const TScriptParams& params) {
  return ChangeSubUnits(
      *this, params, true, TSubUnitChange::Health,
      {"[WARNING] ChgGroupHealth: No group selected",
       "=> ChgGroupHealth: Syntax is ChgGroupHealth = HealthVariationPerc [;EvenToLeaders] [;OnlyToLeaders]",
       "ChgGroupHealth:", "health changed by"});
}

int32_t TScriptEngine::ChgUnitHealth(const TScriptParams& params) {
  return ChangeSubUnits(
      *this, params, false, TSubUnitChange::Health,
      {"[WARNING] ChgUnitHealth: No unit selected",
       "=> Change Unit Health: Syntax is ChgUnitHealth = HealthVariationPerc [;EvenToLeaders] [;OnlyToLeaders]",
       "ChgUnitHealth:", "health changed by"});
}

int32_t TScriptEngine::ChgGroupCoh(const TScriptParams& params) {
  return ChangeSubUnits(
      *this, params, true, TSubUnitChange::Cohesion,
      {"[WARNING] ChgGroupCohesion: No group selected",
       "=> ChgGroupCohesion: Syntax is ChgGroupCohesion = CohVariationPerc [;EvenToLeaders] [;OnlyToLeaders]",
       "ChgGroupCohesion:", "cohesion changed by"});
}

int32_t TScriptEngine::ChgUnitCoh(const TScriptParams& params) {
  return ChangeSubUnits(
      *this, params, false, TSubUnitChange::Cohesion,
      {"[WARNING] ChgUnitCohesion: No unit selected",
       "=> ChgUnitCohesion: Syntax is ChgUnitCohesion = CohVariationPerc [;EvenToLeaders] [;OnlyToLeaders]",
       "ChgUnitCohesion:", "cohesion changed by"});
}

int32_t TScriptEngine::SetBuildFlag(const TScriptParams& params) {
  if (!SelUnit) {
    ReportLine({"[WARNING] SetBuildFlag: No unit selected"});
    return 0;
  }
  if (params.size() != 1) {
    ReportLine({"=> SetBuildFlag: Syntax is SetBuildFlag = 1 or 0"});
    return 1;
  }
  const bool halted = params[0] == "1";
  SelUnit->SetSubUnitsHalted(halted);
  TGroup* parent = SelUnit->GetParentGroup();
  ReportLine({"SetBuildFlag:", IntToText(SelUnit->UID), SelUnit->GetName(),
              parent ? parent->GetStartRegionName() : std::string(), "Build flag is now", halted ? "True" : "False"});
  return 0;
}

}  // namespace tolk
