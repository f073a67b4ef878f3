// The script actions on a region's social classes: one class set as a percentage of the stored total, one class
// changed by a number of people, and a percentage of one class converted into another.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/random.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "script/script_population_lines.h"

namespace tolk {

using namespace script_population;

namespace {

using TClassSetter = void (TRegionCmn::*)(int32_t);

// The social classes by their codes 0 to 5.
constexpr int32_t SocialClassCount = 6;
// Member pointers indexed by class code, in the same order as ClassSetters and the code constants:
// entry 3 is the middle class in both tables. A class added or moved in one place has to change in
// all of them, or one class is read and another written.
const std::array<int32_t TRegionCmn::*, SocialClassCount> ClassFields = {
    &TRegionCmn::Serviles,    &TRegionCmn::Peasants,   &TRegionCmn::Workers,
    &TRegionCmn::MiddleClass, &TRegionCmn::UpperClass, &TRegionCmn::Aristocrats};
// Counts are read through ClassFields but written through these setters, so that a new count
// passes the setter's lower limit.
const std::array<TClassSetter, SocialClassCount> ClassSetters = {
    &TRegionCmn::SetServiles,    &TRegionCmn::SetPeasants,   &TRegionCmn::SetWorkers,
    &TRegionCmn::SetMiddleClass, &TRegionCmn::SetUpperClass, &TRegionCmn::SetAristocrats};
constexpr int32_t ServilesCode = 0, PeasantsCode = 1, WorkersCode = 2, MiddleCode = 3, UpperCode = 4, AristosCode = 5;

// Has to hold before a code taken from a script indexes ClassFields or ClassSetters, as their
// operator[] checks no bounds.
bool IsSocialClass(int32_t code) { return code >= 0 && code < SocialClassCount; }

// A head count from a real number, kept within 32 bits (a total of millions times a large percentage would not
// fit); the setters keep it at 0 or above.
int32_t HeadCount(double people) {
  // The limits are applied while the value is still a double, because casting one outside the
  // int32_t range is undefined. A total of 30,000,000 at 10000 percent gives 3,000,000,000 and
  // comes out as 2,147,483,647.
  return static_cast<int32_t>(std::clamp(people, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                         static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The texts and the class of one set-percentage keyword.
struct TClassPercSpec {
  const char* Key;        // "SetPopAristosPerc"
  const char* ValueWord;  // "PopAristos"
  int32_t Code;
  bool ZeroTotalArrow = true;  // the zero-total line begins with "=>"
  const char* DoneWord = "count set to";
  bool CheckedAsWarnings = false;  // the land and zero-total lines count no error
};

// The checks run on after a failure, so one call can report several faults of the same line. The
// return value is their count, and the class is set only when it is 0.
int32_t SetClassPercent(TScriptEngine& engine, const TScriptParams& params, const TClassPercSpec& spec) {
  const std::string key = spec.Key;
  const std::string word = spec.ValueWord;
  int32_t errors = 0;
  if (params.size() != 1) {
    engine.ReportLine({"=> " + key + " command, erroneous number of params, Syntax is: " + word + "Perc = Value",
                       PopCountText(params)});
    ++errors;
  }
  if (!engine.SelRegion) {
    engine.ReportLine({"=> " + key + " command, no region selected"});
    ++errors;
  }
  int32_t percent = 0;
  if (params.size() == 1 && !ReadPopNumber(params[0], percent)) {
    engine.ReportLine({"=> " + key + " command", word + " is not an integer"});
    ++errors;
  }
  if (!engine.SelRegion) return errors;
  TRegionCmns* commons = engine.RegionCommons();
  TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr;
  if (!RegionDefs->IsLandRegion(engine.SelRegion->UID)) {
    engine.ReportLine({"=> " + key + " command, not a land region."});
    // With CheckedAsWarnings the line is written but the run goes on, so the class can also be set
    // in a region that is not land.
    if (!spec.CheckedAsWarnings) ++errors;
  }
  // A region without a shared record counts as a total of 0 and gets the zero-total line.
  const int32_t total = common ? common->GetPopTotalRaw() : 0;
  if (total == 0) {
    engine.ReportLine(
        {std::string(spec.ZeroTotalArrow ? "=> " : "") + key + " command, Population total is not set (still at 0)."});
    if (!spec.CheckedAsWarnings) ++errors;
  }
  // The record is tested apart from the errors: where the zero-total line is only a warning, a
  // missing record leaves the count at 0.
  if (errors > 0 || !common) return errors;
  // The percentage has no range check, so 150 is accepted. In the default rounding mode nearbyint
  // takes halves to the even number: 25 percent of 250 is 62.5 and becomes 62, while 25 percent of
  // 350 is 87.5 and becomes 88.
  const double share = static_cast<double>(percent) / 100.0;
  (common->*ClassSetters[spec.Code])(HeadCount(std::nearbyint(static_cast<double>(total) * share)));
  engine.ReportLine({key, engine.SelRegion->GetName(), spec.DoneWord, IntToText(common->*ClassFields[spec.Code])});
  return 0;
}

int32_t ChangeClass(TScriptEngine& engine, const TScriptParams& params, const std::string& key, const std::string& word,
                    int32_t code) {
  int32_t errors = 0;
  if (params.size() != 1) {
    engine.ReportLine(
        {"=> " + key + " command, erroneous number of params, Syntax is: " + key + " = Value", PopCountText(params)});
    ++errors;
  }
  // SelRegion is used further down without a test of its own, so this check must count a missing
  // region as an error.
  errors += CheckPopRegion(engine, key);
  // May be negative: -300 on a class of 100 sums to -200, which the setter stores as 0.
  int32_t change = 0;
  if (params.size() == 1 && !ReadPopNumber(params[0], change)) {
    engine.ReportLine({"=> " + key + " command", word + " is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  TRegionCmns* commons = engine.RegionCommons();
  TRegionCmn* common = commons ? commons->Get(engine.SelRegion->UID) : nullptr;
  // Without a record nothing changes, no line is written and no error is counted.
  if (!common) return 0;
  // The change is the number the check accepted: a second, stricter reading would take "+5" for 0 and add
  // nobody while the line looked valid. The sum is kept within 32 bits.
  const int64_t people = static_cast<int64_t>(common->*ClassFields[code]) + change;
  (common->*ClassSetters[code])(HeadCount(static_cast<double>(people)));
  engine.ReportLine({key + ":", engine.SelRegion->GetName(), "new count: ", IntToText(common->*ClassFields[code])});
  return 0;
}

}  // namespace

int32_t TScriptEngine::SetAristosPercRaw(const TScriptParams& params) {
  return SetClassPercent(*this, params, {"SetPopAristosPerc", "PopAristos", AristosCode});
}

int32_t TScriptEngine::SetUpperPercRaw(const TScriptParams& params) {
  return SetClassPercent(*this, params, {"SetPopUpperPerc", "PopUpper", UpperCode, false});
}

int32_t TScriptEngine::SetMiddlePercRaw(const TScriptParams& params) {
  return SetClassPercent(*this, params, {"SetPopMiddlePerc", "PopMiddle", MiddleCode, true, " count set to"});
}

int32_t TScriptEngine::SetWorkersPercRaw(const TScriptParams& params) {
  return SetClassPercent(*this, params, {"SetPopWorkersPerc", "PopWorkers", WorkersCode});
}

// The last argument turns the land and zero-total checks into warnings: with a record whose total
// is 0, the peasants are set to 0 and the call returns no error.
int32_t TScriptEngine::SetPeasantsPercRaw(const TScriptParams& params) {
  return SetClassPercent(*this, params,
                         {"SetPopPeasantsPerc", "PopPeasants", PeasantsCode, true, "count set to", true});
}

int32_t TScriptEngine::SetServilesPercRaw(const TScriptParams& params) {
  return SetClassPercent(*this, params, {"SetPopServilesPerc", "PopServiles", ServilesCode});
}

int32_t TScriptEngine::ChgPopAristos(const TScriptParams& params) {
  return ChangeClass(*this, params, "ChgPopAristos", "PopAristos", AristosCode);
}

int32_t TScriptEngine::ChgPopUpper(const TScriptParams& params) {
  return ChangeClass(*this, params, "ChgPopUpper", "PopUpper", UpperCode);
}

int32_t TScriptEngine::ChgPopMiddle(const TScriptParams& params) {
  return ChangeClass(*this, params, "ChgPopMiddle", "PopMiddle", MiddleCode);
}

int32_t TScriptEngine::ChgPopWorkers(const TScriptParams& params) {
  return ChangeClass(*this, params, "ChgPopWorkers", "PopWorkers", WorkersCode);
}

int32_t TScriptEngine::ChgPopPeasants(const TScriptParams& params) {
  return ChangeClass(*this, params, "ChgPopPeasants", "PopPeasants", PeasantsCode);
}

int32_t TScriptEngine::ChgPopServiles(const TScriptParams& params) {
  return ChangeClass(*this, params, "ChgPopServiles", "PopServiles", ServilesCode);
}

int32_t TScriptEngine::ConvertSocClass(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 3 && params.size() != 4) {
    ReportLine(
        {"=> ConvertSocClass command, erroneous number of params, Syntax is: ConvertSocClass = "
         "<SourceSocClass>;<DestSocClass>;<PercConverted>;[;All]",
         PopCountText(params)});
    ++errors;
  }
  // With ALL the regions come from the faction's national list, so no selected region is needed.
  const bool all = !FindParam("ALL", params).empty();
  if (!all && !SelRegion) {
    ReportLine({"=> ConvertSocClass command, no region selected"});
    ++errors;
  }
  // Needed for a single region too, since the report line names the faction.
  if (!SelFaction) {
    ReportLine({"=> ConvertSocClass command, no faction selected"});
    ++errors;
  }
  if (params.size() != 3 && params.size() != 4) return errors;
  const int32_t source = StrToIntSafe(params[0], true, -1);
  const int32_t dest = StrToIntSafe(params[1], true, -1);
  // An unreadable percentage becomes 0 and is refused by the test for less than 1, just as -1
  // marks an unreadable class.
  int32_t percent = StrToIntSafe(params[2], true, 0);
  // A destination that is no class would take the converted people out of the region altogether: a mistyped
  // alias must not empty a class.
  if (source == -1 || dest == -1 || percent < 1 || !IsSocialClass(dest)) {
    ReportLine({"=> ConvertSocClass command, one of the alias was not converted correctly.", IntToText(source),
                IntToText(dest)});
    ++errors;
  }
  if (errors > 0) return errors;
  // Only the upper limit still matters here: 250 becomes 100. Without it more people would be
  // moved than the source class has.
  percent = std::clamp(percent, 0, 100);
  TRegionCmns* commons = RegionCommons();
  if (!commons) return 0;
  TIntList regions;
  if (all) {
    const TIntList& national = SelFaction->GetNationalRegions();
    for (int32_t i = 0; i < national.Count(); ++i) {
      const int32_t uid = national.Get(i);
      if (!CheckRegionUID("ConvertSocClass", uid)) {
        // A bad UID is counted and skipped while the other regions are still converted, so a
        // nonzero result does not mean that nothing changed.
        ++errors;
        continue;
      }
      if (commons->GetOwner(uid) == SelFaction) regions.Add(uid);
    }
  } else {
    regions.Add(SelRegion->UID);
  }
  for (int32_t i = 0; i < regions.Count(); ++i) {
    const int32_t uid = regions.Get(i);
    TRegionCmn* common = commons->Get(uid);
    if (!common) continue;
    int32_t moved = 0;
    if (IsSocialClass(source)) {
      const int32_t had = common->*ClassFields[source];
      // The product is formed as a double because it can exceed 32 bits: 50,000,000 people at 50
      // percent pass through 2,500,000,000. For 250 people at 33 percent the value is 82.5, and
      // RandomRound settles the fraction.
      moved = RandomRound(static_cast<double>(had) * percent / 100.0);
      (common->*ClassSetters[source])(had - moved);
    }
    // The destination is read after the source was reduced, so equal codes keep their count: 100
    // at 30 percent drops to 70 and returns to 100.
    if (moved > 0) {
      const int64_t people = static_cast<int64_t>(common->*ClassFields[dest]) + moved;
      (common->*ClassSetters[dest])(HeadCount(static_cast<double>(people)));
    }
    ReportLine({"ConvertSocClass:", SelFaction->GetFactionName(), IntToText(uid), common->Name, " changed",
                "Src Pop Class", IntToText(source), "Dst Pop Class", IntToText(dest), "Conversion Perc",
                IntToText(percent)});
  }
  return errors;
}

}  // namespace tolk
