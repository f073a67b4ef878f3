// The script actions on a region's people: the population total, militancy, education and contentment (set,
// changed, or changed by the weight of each social class), people added or removed, and the ethnic and religious
// shares with the changes weighted by one group's share.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "script/script_population_lines.h"

namespace tolk {

namespace script_population {

bool ReadPopNumber(const std::string& text, int32_t& value) {
  StrToIntChecked(text, value, std::numeric_limits<int32_t>::min());
  return value != std::numeric_limits<int32_t>::min();
}

std::string PopCountText(const TScriptParams& params) { return IntToText(static_cast<int64_t>(params.size())); }

int32_t CheckPopRegion(TScriptEngine& engine, const std::string& key) {
  if (!engine.SelRegion) {
    engine.ReportLine({"=> " + key + " command, no region selected"});
    return 1;
  }
  if (!RegionDefs->IsLandRegion(engine.SelRegion->UID)) engine.ReportLine({key + " command, not a land region."});
  return 0;
}

}  // namespace script_population

using namespace script_population;

namespace {

using TPopSetter = void (TRegionCmn::*)(int32_t);
using TPopClassChange = void (TRegionCmn::*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool);
using TPopShareChange = void (TRegionCmn::*)(int32_t, int32_t, int32_t, int32_t);

// A field plus a change, kept within 32 bits before the setter's own limits apply: a huge change stops at the
// range's end instead of wrapping round to the other side.
int32_t PopSum(int32_t field, int32_t change) {
  return static_cast<int32_t>(std::clamp<int64_t>(
      static_cast<int64_t>(field) + change, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The texts of a keyword that sets one value of the current region.
struct TPopSetSpec {
  const char* Key;        // the keyword's name in its reports
  const char* Syntax;     // what follows "Syntax is: "
  const char* ValueName;  // the value's name in the not-an-integer line
  const char* DoneWord;   // the word before the value in the done line
  TPopSetter Setter;
};

// The texts of a keyword that changes one percentage of the current region.
struct TPopChangeSpec {
  const char* Key;
  const char* ValueName;
  int32_t TRegionCmn::*Field;
  TPopSetter Setter;
};

// Modes of the keywords that act on the current region or, with the word ALL, on the selected faction's regions.
bool AllRegionsAsked(const TScriptParams& params) { return !TScriptEngine::FindParam("ALL", params).empty(); }

}  // namespace

// ---- One value set or changed ----

namespace {

int32_t SetPopValue(TScriptEngine& engine, const TScriptParams& params, const TPopSetSpec& spec) {
  const std::string key = spec.Key;
  int32_t errors = 0;
  if (params.size() != 1) {
    engine.ReportLine(
        {"=> " + key + " command, erroneous number of params, Syntax is: " + spec.Syntax, PopCountText(params)});
    ++errors;
  }
  if (!engine.SelRegion) {
    engine.ReportLine({"=> " + key + " command, no region selected"});
    ++errors;
  }
  int32_t value = 0;
  if (params.size() == 1 && !ReadPopNumber(params[0], value)) {
    engine.ReportLine({"=> " + key + " command", std::string(spec.ValueName) + " is not an integer"});
    ++errors;
  }
  if (engine.SelRegion && !RegionDefs->IsLandRegion(engine.SelRegion->UID))
    engine.ReportLine({key + " command, not a land region."});
  if (errors > 0) return errors;
  TRegionCmns* commons = engine.RegionCommons();
  TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr;
  if (!common) return 0;
  (common->*spec.Setter)(value);
  // The value as the script gave it, not as stored: a script author sees what the line asked for.
  engine.ReportLine({key, engine.SelRegion->GetName(), spec.DoneWord, IntToText(value)});
  return 0;
}

int32_t ChangePopValue(TScriptEngine& engine, const TScriptParams& params, const TPopChangeSpec& spec) {
  const std::string key = spec.Key;
  int32_t errors = 0;
  if (params.size() != 1) {
    engine.ReportLine(
        {"=> " + key + " command, erroneous number of params, Syntax is: " + key + " = Value", PopCountText(params)});
    ++errors;
  }
  errors += CheckPopRegion(engine, key);
  int32_t change = 0;
  if (params.size() == 1 && !ReadPopNumber(params[0], change)) {
    engine.ReportLine({"=> " + key + " command", std::string(spec.ValueName) + " is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  TRegionCmns* commons = engine.RegionCommons();
  TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr;
  if (!common) return 0;
  // The change is the number the check accepted: a second, stricter reading would take "+5" for 0 and leave
  // the field alone while the line looked valid.
  (common->*spec.Setter)(PopSum(common->*spec.Field, change));
  engine.ReportLine({key + ":", engine.SelRegion->GetName(), "new value: ", IntToText(common->*spec.Field)});
  return 0;
}

}  // namespace

int32_t TScriptEngine::SetPopTotalRaw(const TScriptParams& params) {
  return SetPopValue(
      *this, params,
      {"SetPopTotalRaw", "SetPopTotalRaw = Value", "SetPopTotal", "Set to", &TRegionCmn::SetPopTotalRaw});
}

int32_t TScriptEngine::PopMilitancyPerc(const TScriptParams& params) {
  return SetPopValue(*this, params,
                     {"SetPopMilitPerc", "MilitancyPerc = Value", "Militancy", "set to", &TRegionCmn::SetMilitancy});
}

int32_t TScriptEngine::PopEducationPerc(const TScriptParams& params) {
  return SetPopValue(
      *this, params,
      {"SetPopEducPerc", "PopEducationPerc = Value", "PopEducation", "set to", &TRegionCmn::SetEducation});
}

int32_t TScriptEngine::PopContentPerc(const TScriptParams& params) {
  return SetPopValue(
      *this, params,
      {"SetPopContentment", "SetPopContentment = Value", "SetPopContentment", "set to", &TRegionCmn::SetContentment});
}

int32_t TScriptEngine::ChgPopMilitancy(const TScriptParams& params) {
  return ChangePopValue(*this, params,
                        {"ChgPopMilitancy", "PopMilitancy", &TRegionCmn::Militancy, &TRegionCmn::SetMilitancy});
}

int32_t TScriptEngine::ChgPopEducation(const TScriptParams& params) {
  return ChangePopValue(*this, params,
                        {"ChgPopEducation", "PopEducation", &TRegionCmn::Education, &TRegionCmn::SetEducation});
}

int32_t TScriptEngine::ChgPopContent(const TScriptParams& params) {
  return ChangePopValue(*this, params,
                        {"ChgPopContent", "PopContent", &TRegionCmn::Contentment, &TRegionCmn::SetContentment});
}

// ---- The faction's national regions, for the keywords given ALL ----

namespace {

// Visits the selected faction's national regions in list order: each becomes the current region, and act runs
// for those the faction owns. The current region stays on the last region visited. A UID that names no region of
// the map is an error line and is neither visited nor given a record. The errors reported.
template <typename Act>
int32_t VisitOwnedNationalRegions(TScriptEngine& engine, const std::string& key, Act act) {
  TRegionCmns* commons = engine.RegionCommons();
  if (!commons) return 0;
  int32_t errors = 0;
  // A copy: the act must not see the list change under it.
  const TIntList national = engine.SelFaction->GetNationalRegions();
  for (int32_t i = 0; i < national.Count(); ++i) {
    const int32_t uid = national.Get(i);
    if (!engine.CheckRegionUID(key, uid)) {
      ++errors;
      continue;
    }
    engine.SetCurrentRegion(engine.SelFaction->Regions->Fetch(uid, true));
    if (commons->GetOwner(uid) != engine.SelFaction) continue;
    if (TRegionCmn* common = commons->Get(uid)) act(*common);
  }
  return errors;
}

}  // namespace

// ---- Changes weighted by the social classes ----

namespace {

// The checks both grouped population keywords share after their piece count: the region (unless every region is
// asked), the faction and the first `count` pieces read as numbers into values. The errors found.
int32_t CheckPopGroupLine(TScriptEngine& engine, const TScriptParams& params, const std::string& key, size_t count,
                          std::vector<int32_t>& values) {
  int32_t errors = 0;
  if (!AllRegionsAsked(params)) errors += CheckPopRegion(engine, key);
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + key + " command, no faction selected"});
    ++errors;
  }
  values.assign(count, 0);
  if (params.size() >= count) {
    bool refused = false;
    for (size_t i = 0; i < count; ++i) refused = !ReadPopNumber(params[i], values[i]) || refused;
    if (refused) {
      engine.ReportLine({"=> " + key + " command", "One of the value is not an integer"});
      ++errors;
    }
  }
  return errors;
}

int32_t ChangePopByClasses(TScriptEngine& engine, const TScriptParams& params, const std::string& key,
                           TPopClassChange change, int32_t TRegionCmn::*field) {
  int32_t errors = 0;
  if (params.size() != 6 && params.size() != 7) {
    engine.ReportLine({"=> " + key + " command, erroneous number of params, Syntax is: " + key +
                           " = ServileValue; PeasantValue; WorkerValue; MiddleValue; UpperValue; AristoValue [;ALL]",
                       PopCountText(params)});
    ++errors;
  }
  const bool all = AllRegionsAsked(params);
  // Serviles, peasants, workers, middle class, upper class, aristocrats.
  std::vector<int32_t> weights;
  errors += CheckPopGroupLine(engine, params, key, 6, weights);
  if (errors > 0) return errors;
  auto apply = [&](TRegionCmn& common) {
    (common.*change)(weights[0], weights[1], weights[2], weights[3], weights[4], weights[5], false);
    engine.ReportLine({key + ":", engine.SelRegion ? engine.SelRegion->GetName() : common.Name,
                       "new (agregated) value: ", IntToText(common.*field)});
  };
  if (all) return VisitOwnedNationalRegions(engine, key, apply);
  TRegionCmns* commons = engine.RegionCommons();
  if (TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr) apply(*common);
  return 0;
}

}  // namespace

int32_t TScriptEngine::ChgPopMilitancyEx(const TScriptParams& params) {
  return ChangePopByClasses(*this, params, "ChgPopMilitancyEx", &TRegionCmn::ChgMilitancyByClass,
                            &TRegionCmn::Militancy);
}

int32_t TScriptEngine::ChgPopEducationEx(const TScriptParams& params) {
  return ChangePopByClasses(*this, params, "ChgPopEducationEx", &TRegionCmn::ChgEducationByClass,
                            &TRegionCmn::Education);
}

int32_t TScriptEngine::ChgPopContentmentEx(const TScriptParams& params) {
  return ChangePopByClasses(*this, params, "ChgPopContentmentEx", &TRegionCmn::ChgContentmentByClass,
                            &TRegionCmn::Contentment);
}

// ---- People added or removed ----

int32_t TScriptEngine::ChgPopulation(const TScriptParams& params) {
  const std::string key = "ChgPopulation";
  int32_t errors = 0;
  if (params.size() != 3 && params.size() != 4) {
    ReportLine(
        {"=> ChgPopulation command, erroneous number of params, Syntax is: ChgPopulation = Amount; EthnicUID; "
         "ReligionUID [;AreaUID]",
         PopCountText(params)});
    ++errors;
  }
  if (params.size() != 4 && !SelRegion) {
    ReportLine({"=> ChgPopulation command, no region selected"});
    ++errors;
  }
  if (SelRegion && !RegionDefs->IsLandRegion(SelRegion->UID)) ReportLine({"ChgPopulation command, not a land region."});
  int32_t areaUID = -1;
  if (params.size() == 4 && !ReadPopNumber(params[3], areaUID)) {
    ReportLine({"=> ChgPopulation command", "AreaUID is not an integer"});
    ++errors;
  }
  int32_t amount = 0, ethnicUID = 0, religionUID = 0;
  if (errors == 0) {
    const bool read =
        ReadPopNumber(params[0], amount) & ReadPopNumber(params[1], ethnicUID) & ReadPopNumber(params[2], religionUID);
    if (!read || amount == 0) {
      ReportLine({"=> ChgPopulation command",
                  "Amount or EthnicUID or ReligionUID is not an integer (wrong alias used) or Amount equals 0."});
      ++errors;
    }
  }
  if (errors > 0) return errors;
  TIntList regions;
  if (areaUID == -1) {
    if (!SelRegion) {
      ReportLine({"=> ChgPopulation command, no region selected"});
      return 1;
    }
    regions.Add(SelRegion->UID);
  } else {
    // Any other number must name an area: taking the current region instead would change people the line never
    // meant to touch.
    const TArea* area = CheckAreaUID(key, areaUID);
    if (!area) return 1;
    for (int32_t i = 0; i < area->Count(); ++i) regions.Add(area->Get(i));
  }
  TRegionCmns* commons = RegionCommons();
  if (!commons) return 0;
  for (int32_t i = 0; i < regions.Count(); ++i) {
    const int32_t uid = regions.Get(i);
    if (!CheckRegionUID(key, uid)) {
      ++errors;
      continue;
    }
    TRegionCmn* common = commons->Get(uid);
    if (!common || !RegionDefs->IsLandRegion(uid)) continue;
    if (static_cast<int64_t>(common->GetPopTotal()) + amount > 0) {
      common->ChgPopulation(amount, ethnicUID, religionUID);
      ReportLine({"ChgPopulation:", common->Name, "new population: ", IntToText(common->GetPopTotal())});
    } else {
      common->ClearPopulation();
      ReportLine({"ChgPopulation:", IntToText(uid), common->Name, "has now 0 population."});
    }
  }
  return errors;
}

// ---- Ethnic groups and religions ----

namespace {

int32_t ChangePopByShare(TScriptEngine& engine, const TScriptParams& params, const std::string& key,
                         const char* groupWord, TPopShareChange change) {
  int32_t errors = 0;
  if (params.size() != 4 && params.size() != 5) {
    engine.ReportLine({"=> " + key + " command, erroneous number of params, Syntax is: " + key + " = " + groupWord +
                           "; ContentmentChg; EducationChg; MilitancyChg [;ALL]",
                       PopCountText(params)});
    ++errors;
  }
  const bool all = AllRegionsAsked(params);
  // The group, then the changes of contentment, education and militancy.
  std::vector<int32_t> values;
  errors += CheckPopGroupLine(engine, params, key, 4, values);
  if (errors > 0) return errors;
  auto apply = [&](TRegionCmn& common) {
    (common.*change)(values[0], values[1], values[2], values[3]);
    const std::string name = engine.SelRegion ? engine.SelRegion->GetName() : common.Name;
    engine.ReportLine({key + ":", name, "new Contentment value: ", IntToText(common.Contentment)});
    engine.ReportLine({key + ":", name, "new Education value: ", IntToText(common.Education)});
    engine.ReportLine({key + ":", name, "new Militancy value: ", IntToText(common.Militancy)});
  };
  if (all) return VisitOwnedNationalRegions(engine, key, apply);
  TRegionCmns* commons = engine.RegionCommons();
  if (TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr) apply(*common);
  return 0;
}

// A share change as a script writes it: digits with an optional sign. Anything else counts as 0.
int32_t ReadShareNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  // A leading "+" is read as the sign it is: read as 0 it would quietly change nothing.
  if (trimmed.size() > 1 && trimmed[0] == '+' && trimmed[1] >= '0' && trimmed[1] <= '9')
    return StrToIntSafe(trimmed.substr(1), true, 0);
  return StrToIntSafe(trimmed, true, 0);
}

int32_t ChangeShares(TScriptEngine& engine, const TScriptParams& params, const std::string& key,
                     const std::string& groupWord, const std::string& ofAlias, TDoubleList TRegionCmn::*shares) {
  int32_t errors = 0;
  if (params.empty()) {
    engine.ReportLine({"=> " + key + ": Syntax is " + key + " = [;<" + groupWord + "|Value>] .."});
    ++errors;
  }
  if (params.size() % 2 != 0) {
    engine.ReportLine({"=> " + key + ", Specify a list of paired values: " + groupWord + "|Value"});
    ++errors;
  }
  errors += CheckPopRegion(engine, key);
  if (errors > 0) return errors;
  TRegionCmns* commons = engine.RegionCommons();
  TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr;
  if (!common) return 0;
  for (size_t p = 0; p + 1 < params.size(); p += 2) {
    const int32_t uid = ReadShareNumber(params[p]);
    const int32_t value = ReadShareNumber(params[p + 1]);
    (common->*shares).SetValue(uid, value, true, true);
    engine.ReportLine(
        {key, engine.SelRegion->GetName(), ofAlias, IntToText(uid), "changed by:", IntToText(value), "%"});
  }
  return 0;
}

}  // namespace

int32_t TScriptEngine::ChgPopDataByEthnic(const TScriptParams& params) {
  return ChangePopByShare(*this, params, "ChgPopDataByEthnic", "EthnicUID", &TRegionCmn::ChgPopDataByEthnic);
}

int32_t TScriptEngine::ChgPopDataByReligion(const TScriptParams& params) {
  return ChangePopByShare(*this, params, "ChgPopDataByReligion", "ReligionUID", &TRegionCmn::ChgPopDataByReligion);
}

int32_t TScriptEngine::ChgPopEthnics(const TScriptParams& params) {
  return ChangeShares(*this, params, "ChgPopEthnics", "EthnicAlias", "Ethnic of alias", &TRegionCmn::Ethnics);
}

int32_t TScriptEngine::ChgPopReligions(const TScriptParams& params) {
  return ChangeShares(*this, params, "ChgPopReligions", "ReligionAlias", "Religion of alias", &TRegionCmn::Religions);
}

}  // namespace tolk
