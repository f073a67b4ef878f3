// Script conditions comparing an amount of a region, as the selected faction sees it, with a value: loyalty,
// control with the allies, the transport level, militancy, contentment and education (or their national
// averages), and the weather of any region; with the comparison every value condition shares.
#include <cstdint>
#include <string>

#include "core/fields.h"
#include "core/random.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace region_values {

// TransportLvl holds these codes for a destroyed railroad of level 3 or 4. EvalTransportLvl turns
// them back into 3 and 4 before comparing; otherwise a destroyed line would rank above any working
// one in a test such as ">= 3".
constexpr int32_t DestroyedRailroad3 = 131;
constexpr int32_t DestroyedRailroad4 = 132;
constexpr int32_t Railroad3 = 3;
constexpr int32_t Railroad4 = 4;

// The amount a population comparison reads: the region's own percentage, or the faction's national average.
using TRegionPercent = int32_t TRegionCmn::*;
using TNationalAverage = int32_t (TFaction::*)(bool nationalOnly);

}  // namespace region_values

// An unknown operator gives true with tested set to false, so a mistyped operator does not make a
// condition fail. The signs must match exactly, while DICE is accepted in any case, and only if
// allowDice is set; otherwise it counts as unknown too. For DICE the amount passes when it is at
// least the number rolled from value.
bool ScriptOperatorHolds(const std::string& op, int32_t amount, int32_t value, bool allowDice, bool& tested) {
  tested = true;
  if (op == "=") return amount == value;
  if (op == "<") return amount < value;
  if (op == "<=") return amount <= value;
  if (op == ">") return amount > value;
  if (op == ">=") return amount >= value;
  if (allowDice && UpperCase(op) == "DICE") return amount >= Dice(value);
  tested = false;
  return true;
}

// Only status 2 reads as true; any other value, not just 1, is shown as "False".
const char* ScriptVerdict(uint8_t eventStatus) { return eventStatus == 2 ? "True" : "False"; }

// A failed comparison sets EventStatus to 1, but a passed one never sets it back to 2, so
// conditions in a row work as a logical AND. Loyalty 40 against ">= 50" leaves 1, and a following
// "< 60" that holds does not undo it. The return value tells whether the operator was known, not
// whether the test passed.
bool TScriptEngine::CompareAmount(const std::string& op, int32_t amount, int32_t value) {
  bool tested = false;
  if (!ScriptOperatorHolds(op, amount, value, true, tested)) EventStatus = 1;
  return tested;
}

// Reads the event's running status, so after an earlier failure a report says "False" even if its
// own comparison held.
const char* TScriptEngine::ConditionVerdict() const { return ScriptVerdict(EventStatus); }

// A wrong number of pieces or a missing selection returns 1 before any comparison, which leaves
// EventStatus untouched. A test that merely fails is no error and returns 0.
int32_t TScriptEngine::EvalLoyalty(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> Evaluate Loyalty command, syntax is: EvalLoyalty = <Operator>;<Value>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalLoyalty: No faction selected"});
    return 1;
  }
  if (!SelRegion) {
    ReportLine({"=> EvalLoyalty: No region selected"});
    return 1;
  }
  const int32_t loyalty = SelRegion->GetLoyalty();
  CompareAmount(params[0], loyalty, StrToIntSafe(params[1], true, 0));
  ReportLine({"EvalLoyalty:", SelRegion->GetName(), "for", SelFaction->GetFactionName(), "Test done:",
              IntToText(loyalty), params[0], params[1], ":", ConditionVerdict()});
  return 0;
}

int32_t TScriptEngine::EvalControl(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> Evaluate Control command, syntax is: EvalControl = <Operator>;<Value>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalControl: No faction selected"});
    return 1;
  }
  if (!SelRegion) {
    ReportLine({"=> EvalControl: No region selected"});
    return 1;
  }
  // Takes the allied figure rather than the region's own Control, so the amount tested can differ
  // from the one SetControl stored.
  const int32_t control = SelRegion->GetAlliedControl();
  CompareAmount(params[0], control, StrToIntSafe(params[1], true, 0));
  ReportLine({"EvalControl (with allies):", SelRegion->GetName(), "for", SelFaction->GetFactionName(), "Test done:",
              IntToText(control), params[0], params[1], ":", ConditionVerdict()});
  return 0;
}

// Compares an effective railroad level worked out from the stored level and the region's
// structures. The third piece is required even when it asks for no restriction.
int32_t TScriptEngine::EvalTransportLvl(const TScriptParams& params) {
  using namespace region_values;
  if (params.size() != 3) {
    ReportLine({"=> Evaluate Transport Level command, syntax is: EvalTransportLvl = <Operator>;<Value>;<Both / "
                "OnlyFuncRR / OnlyDestRR>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> EvalTransportLvl: No faction selected"});
    return 1;
  }
  if (!SelRegion) {
    ReportLine({"=> EvalTransportLvl: No region selected"});
    return 1;
  }
  TRegionCmns* commons = RegionCommons();
  const TRegionCmn* common = commons ? commons->Get(SelRegion->UID) : nullptr;
  // Without a shared record the condition ends with no report, and EventStatus stays as it was.
  if (!common) return 0;
  const int32_t uid = SelRegion->UID;
  const int32_t stored = common->TransportLvl;
  // A railroad can also come from a structure attribute, which the stored level does not show, so
  // both sources are read.
  const bool railroad1 = commons->HasStrucAttribute(uid, "*Railroad1*");
  const bool railroad2 = commons->HasStrucAttribute(uid, "*Railroad2*");
  // A destroyed railroad is stored apart from the working levels; it still counts as the level it was.
  int32_t level = stored;
  if (stored == DestroyedRailroad3) level = Railroad3;
  if (stored == DestroyedRailroad4) level = Railroad4;
  // Structures only lift a level that is still below 3. A stored 2 in a region with only
  // *Railroad2* becomes 4, while a stored 131 has already become 3 and is not changed here. The
  // second test sees the result of the first, so their order matters.
  if (level < Railroad3 && railroad1) level = Railroad3;
  if (level < Railroad3 && railroad2) level = Railroad4;
  if (!FindParam("OnlyFuncRR", params).empty() && (stored == DestroyedRailroad3 || railroad1 || railroad2))
    EventStatus = 1;
  else if (!FindParam("OnlyDestRR", params).empty() && stored < DestroyedRailroad3)
    EventStatus = 1;
  else
    CompareAmount(params[0], level, StrToIntSafe(params[1], true, 0));
  ReportLine({"EvalTransportLvl:", SelRegion->GetName(), "for", SelFaction->GetFactionName(), "Test done:",
              IntToText(level), params[0], params[1], ":", ConditionVerdict()});
  return 0;
}

namespace region_values {

// The population comparisons share everything but their keyword and the amount they read.
int32_t EvalPopulationPercent(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword,
                                     const std::string& syntax, region_values::TRegionPercent percent,
                                     region_values::TNationalAverage average) {
  // Only the operator and the value have fixed places. ALL and NOT are looked up by name among the
  // pieces, so more than two pieces are allowed.
  if (params.size() < 2) {
    engine.ReportLine({syntax});
    return 1;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ": No faction selected"});
    return 1;
  }
  const bool all = !TScriptEngine::FindParam("ALL", params).empty();
  // The national average needs no selected region, so the check applies only without ALL. The
  // report further down makes the same distinction before it reads SelRegion.
  if (!all && !engine.SelRegion) {
    engine.ReportLine({"=> " + keyword + ": No region selected"});
    return 1;
  }
  int32_t amount = 0;
  if (all) {
    // The average is called through a member pointer, which lets one body serve militancy,
    // contentment and education. Each keyword must pass a percentage and an average that belong
    // together.
    amount = (engine.SelFaction->*average)(true);
  } else {
    TRegionCmns* commons = engine.RegionCommons();
    const TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr;
    // A region without a shared record is compared as 0 rather than being skipped.
    amount = common ? common->*percent : 0;
  }
  engine.CompareAmount(params[0], amount, StrToIntSafe(params[1], true, 0));
  const bool negated = !TScriptEngine::FindParam("NOT", params).empty();
  if (negated) {
    // Statuses 1 and 2 are swapped and any other value is kept. With status 2 beforehand, 30
    // against "> 50" sets 1, and NOT turns it into 2. This has to come after CompareAmount and
    // before the report, which shows the reversed verdict.
    if (engine.EventStatus == 1)
      engine.EventStatus = 2;
    else if (engine.EventStatus == 2)
      engine.EventStatus = 1;
  }
  engine.ReportLine({keyword + ":", engine.SelFaction->GetFactionName(), "Test done in ",
                     all ? std::string("All Nat. region") : engine.SelRegion->GetName(), ": ", IntToText(amount),
                     params[0], params[1], ":", engine.ConditionVerdict(),
                     negated ? "(Result was Reversed)" : std::string()});
  return 0;
}

}  // namespace region_values

int32_t TScriptEngine::EvalMilitancy(const TScriptParams& params) {
  return region_values::EvalPopulationPercent(
      *this, params, "EvalMilitancy",
      "=> Evaluate Militancy command, syntax is: EvalMilitancy = <Operator><;Value>[;NOT][;ALL]",
      &TRegionCmn::Militancy, &TFaction::GetAvgMilitancy);
}

int32_t TScriptEngine::EvalContentment(const TScriptParams& params) {
  return region_values::EvalPopulationPercent(
      *this, params, "EvalContentment",
      "=> Evaluate Contentment command, syntax is: EvalContentment = <Operator><;Value>[;NOT][;ALL]",
      &TRegionCmn::Contentment, &TFaction::GetAvgContentment);
}

int32_t TScriptEngine::EvalEducation(const TScriptParams& params) {
  return region_values::EvalPopulationPercent(
      *this, params, "EvalEducation",
      "=> Evaluate Education command, syntax is: EvalEducation = <Operator><;Value>[;NOT][;ALL]",
      &TRegionCmn::Education, &TFaction::GetAvgEducation);
}

// Names its region in the first piece, so it needs neither a selected faction nor a selected
// region and does not change the current one.
int32_t TScriptEngine::EvalRgnWeather(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine({"=> Evaluate Region Weahter command, syntax is: EvalRgnWeather = <RegionUID>;<Operator>;<Value>"});
    return 1;
  }
  // A UID naming no region has no weather to compare: it is an error, and the event goes on as it was.
  int32_t uid = -1;
  // Setting -1 again after a failed parse makes sure that no leftover number is taken for a
  // region.
  if (!TryParseInteger(Trim(params[0]), uid)) uid = -1;
  if (!CheckRegionUID("EvalRgnWeather", uid)) return 1;
  const TWeather* weather = Owner ? Owner->Weather.get() : nullptr;
  // Without weather data the region counts as having code 0, and the comparison still takes place.
  const int32_t code = weather ? weather->GetWeather(uid) : 0;
  const int32_t value = StrToIntSafe(params[2], true, 0);
  CompareAmount(params[1], code, value);
  // The definition's name is read with no null test, so this relies on CheckRegionUID having
  // accepted the UID above.
  ReportLine({"EvalRgnWeather:", "Weather in region", IntToText(uid), RegionDefs->Get(uid)->Name, "against",
              IntToText(value), " - Operator:", params[1], "Result:", ConditionVerdict()});
  return 0;
}

}  // namespace tolk
