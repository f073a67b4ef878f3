// The script conditions that test the selection itself: whether something is selected, which kind of faction owns the selected region, and whether the selected faction holds its capital.
#include <cstdint>
#include <string>

#include "core/fields.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// A condition that holds leaves the status as it is; one that fails stops the event.
void SelTestApply(TScriptEngine& engine, bool holds) {
  if (!holds) engine.EventStatus = 1;
}

const char* SelTestOutcome(const TScriptEngine& engine) { return engine.EventStatus == 2 ? "True" : "False"; }

// The five tests of a selected object: any piece holding the letters NOT, in
// any case, asks for the object to be missing.
int32_t SelTestPresence(TScriptEngine& engine, const TScriptParams& params, bool selected, const char* label) {
  const bool negated = !TScriptEngine::FindParam("NOT", params).empty();
  SelTestApply(engine, negated ? !selected : selected);
  engine.ReportLine({label, SelTestOutcome(engine)});
  return 0;
}

}  // namespace

int32_t TScriptEngine::EvalRegionSel(const TScriptParams& params) {
  return SelTestPresence(*this, params, SelRegion != nullptr, "Evaluate Region Selected :");
}

int32_t TScriptEngine::EvalFactionSel(const TScriptParams& params) {
  return SelTestPresence(*this, params, SelFaction != nullptr, "Evaluate Faction Selected :");
}

int32_t TScriptEngine::EvalGroupSel(const TScriptParams& params) {
  return SelTestPresence(*this, params, SelGroup != nullptr, "Evaluate Froup Selected :");
}

int32_t TScriptEngine::EvalUnitSel(const TScriptParams& params) {
  return SelTestPresence(*this, params, SelUnit != nullptr, "Evaluate Unit Selected :");
}

int32_t TScriptEngine::EvalSubUnitSel(const TScriptParams& params) {
  return SelTestPresence(*this, params, SelSubUnit != nullptr, "Evaluate Sub Unit Selected :");
}

int32_t TScriptEngine::EvalRgnOwnerKind(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> EvalRgnOwnerKind command, syntax is: EvalRgnOwnerKind = <FactionKind> [;<NOT>]"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalRgnOwnerKind: No faction selected"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> EvalRgnOwnerKind: No region selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  const int32_t kind = StrToIntSafe(params[0], true, 0);
  if (kind < 0 || kind > 3) return 1;
  // Pieces keep their blanks: only a second piece that is exactly the word negates.
  const bool negated = params.size() == 2 && UpperCase(params[1]) == "NOT";
  const TRegionCmn* common = SelRegion->GetCommon();
  const TFaction* owner = common ? common->Owner : nullptr;
  SelTestApply(*this, owner && owner->GetFactionKind() == kind);
  if (negated) EventStatus = EventStatus == 2 ? 1 : 2;
  ReportLine({"EvalRgnOwnerKind:", IntToText(SelRegion->UID), SelRegion->GetName(),
              negated ? "NOT owned by a faction kind of value" : "owned by a faction kind of value", IntToText(kind),
              SelTestOutcome(*this)});
  return 0;
}

int32_t TScriptEngine::EvalHasCapital(const TScriptParams& params) {
  if (params.size() >= 2) {
    ReportLine({"=> EvalHasCapital command, syntax is: EvalHasCapital = [NOT]"});
    return 1;
  }
  if (!SelFaction) ReportLine({"EvalHasCapital: No faction, this will be an absolute test"});
  const bool negated = !FindParam("NOT", params).empty();
  // Without a faction there is no capital to hold.
  const TRegion* capital = SelFaction ? SelFaction->GetCapitalRegion(true, true) : nullptr;
  SelTestApply(*this, negated ? capital == nullptr : capital != nullptr);
  if (EventStatus == 2 && ActiveRegister > 0 && ActiveRegister < static_cast<int32_t>(Registers.size())) {
    int32_t& reg = Registers[static_cast<size_t>(ActiveRegister)];
    reg += 1;
    ReportLine({"EvalHasCapital", "Registry", IntToText(ActiveRegister), "used, adding", "1",
                "to it, for an end value of", IntToText(reg)});
  }
  ReportLine({"EvalHasCapital:", SelFaction ? SelFaction->GetFactionName() : std::string(),
              negated ? "Has not her capital under control" : "Has her capital under control",
              SelTestOutcome(*this)});
  return 0;
}

}  // namespace tolk
