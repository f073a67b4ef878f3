// Script actions on a faction's forces: its alliance number, replacement pools, automatic raising table and switch,
// the upgrade of the selected unit's models, and the options of the object being prepared for creation.
#include <cstdint>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/fields.h"
#include "core/random.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

std::string ForcesPieceCount(const TScriptParams& params) { return IntToText(static_cast<int64_t>(params.size())); }

// A number piece of a keyword that adds or sets an amount: text that is no number would read as 0 and silently
// empty a counter or an entry, so it is refused with an error line instead.
bool ForcesAmount(TScriptEngine& engine, const std::string& keyword, const std::string& piece, int32_t& value) {
  if (TryParseInteger(Trim(piece), value)) return true;
  engine.ReportLine({"=> " + keyword + " command, Amount is not a number:", piece});
  return false;
}

// The amount a computer opponent of level 3 or 4 gets for a script's replacements: 140 % or 180 %, the fraction
// rounded at random; other levels take it as it is.
int32_t ReplacementBonus(int32_t aiLevel, int32_t amount) {
  if (aiLevel == 3) return RandomRound(140.0 * amount / 100.0);
  if (aiLevel == 4) return RandomRound(180.0 * amount / 100.0);
  return amount;
}

// The three numbers of an automatic-raising line; false (with one error line per bad number) when one is no number.
bool AutoRaiseValues(TScriptEngine& engine, const std::string& keyword, const TScriptParams& params, int32_t& unitDef,
                     int32_t& maxNb, int32_t& dismiss) {
  unitDef = StrToIntSafe(params[0], true, 0);
  const bool maxOk = ForcesAmount(engine, keyword, params[1], maxNb);
  const bool dismissOk = ForcesAmount(engine, keyword, params[2], dismiss);
  return maxOk && dismissOk;
}

}  // namespace

int32_t TScriptEngine::Alliance(const TScriptParams& params) {
  if (!rulSimpleLoyalty) return 0;
  if (params.size() != 1) {
    ReportLine({"=> SetAlliance command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetAlliance command, no faction selected"});
    return 1;
  }
  SelFaction->AllianceID = StrToIntSafe(params[0], true, 0);
  ReportLine({"SetAlliance", SelFaction->GetFactionName(), "set to alliance: ", IntToText(SelFaction->AllianceID)});
  return 0;
}

int32_t TScriptEngine::Remplacement(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine({"=> Change Remplacements command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> Change Remplacements command, no faction selected"});
    return 1;
  }
  int32_t amount = 0;
  if (IsIntVar(params[2]))
    amount = GetIntVar(params[2]);
  else if (!ForcesAmount(*this, "Change Remplacements", params[2], amount))
    return 1;
  amount = ReplacementBonus(SelFaction->AILevel, amount);
  const int32_t family = StrToIntSafe(params[1], true, 0);
  // The faction refuses (and logs) a family outside its 200 counters.
  SelFaction->ChangeRemplNumber(params[0], family, amount, true);
  ReportLine({"Change Remplacements", SelFaction->GetFactionName(), "FactionTag:", params[0], "Rpl type:", params[1],
              "changed by:", IntToText(amount)});
  return 0;
}

// Replaces the entry; its texts carry the other keyword's name.
int32_t TScriptEngine::ChgAutoRaise(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine({"=> SetAutoRaise command, erroneous number of params, syntax is SetAutoRaise = "
                "UnitAlias|MaxNb|DismissPerc"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetAutoRaise command, no faction selected"});
    return 1;
  }
  int32_t unitDef = 0, maxNb = 0, dismiss = 0;
  if (!AutoRaiseValues(*this, "SetAutoRaise", params, unitDef, maxNb, dismiss)) return 1;
  SelFaction->SetAutoRaise(unitDef, maxNb, dismiss);
  ReportLine({"SetAutoRaise", SelFaction->GetFactionName(), "Unit type:", params[0], "Max Number:", params[1],
              "Dismiss perc:", params[2]});
  return 0;
}

// Adds to the entry; its texts carry the other keyword's name.
int32_t TScriptEngine::SetAutoRaise(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine({"=> ChgAutoRaise command, erroneous number of params, syntax is ChgAutoRaise = "
                "UnitAlias|MaxNb|DismissPerc"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgAutoRaise command, no faction selected"});
    return 1;
  }
  int32_t unitDef = 0, maxNb = 0, dismiss = 0;
  if (!AutoRaiseValues(*this, "ChgAutoRaise", params, unitDef, maxNb, dismiss)) return 1;
  // A maximum that falls below 0 takes the entry out of both lists.
  SelFaction->ChangeAutoRaise(unitDef, maxNb, dismiss);
  const int32_t stored = SelFaction->GetAutoRaiseMax(unitDef);
  if (stored < 1) {
    ReportLine({"ChgAutoRaise", SelFaction->GetFactionName(), "Unit type:", params[0], "No more autoraise."});
  } else {
    ReportLine({"ChgAutoRaise", SelFaction->GetFactionName(), "Unit type:", params[0], "Max Number:",
                IntToText(stored), "Dismiss perc:", IntToText(SelFaction->GetAutoRaiseDismissPerc(unitDef))});
  }
  return 0;
}

int32_t TScriptEngine::AutoRaiseOn(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> AutoRaiseOn command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> AutoRaiseOn command, no faction selected"});
    return 1;
  }
  // The piece as written: " 1" is not "1".
  SelFaction->AutoRaise = params[0] == "1" ? 1 : 0;
  ReportLine({"AutoRaiseOn", SelFaction->GetFactionName(), "set to: ", IntToText(SelFaction->AutoRaise)});
  return 0;
}

int32_t TScriptEngine::UpgradeUnit(const TScriptParams& params) {
  if (params.empty() || params.size() > 2) {
    ReportLine({"=> UpgradeUnit command, erroneous number of params, syntax is: UpgradeUnit IsTechUpg [;ForceTo "
                "<ModelUID>]"});
    return 1;
  }
  if (!SelUnit) {
    ReportLine({"=> UpgradeUnit command, no unit selected"});
    return 0;
  }
  // "IsTechUpg 1" asks for the technology upgrade. Compared as the whole piece, the flag could never be set,
  // since the piece that holds the word is never just "1".
  bool techUpgrade = false;
  if (const std::string flag = FindParam("IsTechUpg", params); !flag.empty()) {
    SplitOptionWords(flag);
    techUpgrade = OptionWords[2] == "1";
  }
  int32_t modelUID = -1;
  if (const std::string forced = FindParam("ForceTo", params); !forced.empty()) {
    SplitOptionWords(forced);
    modelUID = StrToIntSafe(OptionWords[2], true, 0);
  }
  SelUnit->UpgradeModels(techUpgrade, modelUID);
  ReportLine({"Unit upgraded", SelUnit->GetName()});
  return 0;
}

int32_t TScriptEngine::NumCreate(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetNumCreate command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  PendingCount = StrToIntSafe(params[0], true, 0);
  return 0;
}

int32_t TScriptEngine::SetEntrench(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetEntranch command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  PendingEntrench = StrToIntSafe(params[0], true, 0);
  return 0;
}

int32_t TScriptEngine::InCS(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetInCS command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  PendingInCS = params[0] == "1";
  return 0;
}

int32_t TScriptEngine::FixType(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SetFixType command, erroneous number of params", ForcesPieceCount(params)});
    return 1;
  }
  if (params[0].find('/') != std::string::npos) {
    const int32_t currentTurn = Owner ? Owner->CurrentTurn : ScriptTurn;
    PendingFixType = DateToTurn(Trim(params[0])) - currentTurn;
  } else {
    PendingFixType = StrToIntSafe(params[0], true, 0);
  }
  return 0;
}

}  // namespace tolk
