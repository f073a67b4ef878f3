// Script actions that tune the selected faction's computer opponent: unit family ratios, build shares,
// aggressiveness and prevalence per theatre, local interest per region, and the region-value weights.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_faction_guide.h"
#include "core/fields.h"
#include "core/keyed_lists.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Text that is no number counts as 0. In the lists tuned by ApplyTuning such a value therefore
// takes the entry away when set, and adds nothing when changed.
int32_t TuningNumber(const std::string& piece) { return StrToIntSafe(piece, true, 0); }

// A set writes the entry and a value below 1 removes it; a change adds to it, a result below 1 removes it, and a
// missing entry is made only for a positive change.
void ApplyTuning(TDoubleList& list, int32_t key, int32_t value, bool change) {
  list.SetValue(key, value, change, true);
}

// The same on a local interest: an entry that exists stays, at 1 at least.
void ApplyInterest(TDoubleList& list, int32_t regionUID, int32_t value, bool change) {
  // Read before the tuning, because afterwards a removed entry looks the same as one that was
  // never there. With an entry of 3 and a change of -5 the sum of -2 removes it, and it is put
  // back at 1; a region without an entry stays without one.
  const bool had = list.HasKey(regionUID);
  ApplyTuning(list, regionUID, value, change);
  if (had && !list.HasKey(regionUID)) list.SetValue(regionUID, 1, false, false);
}

// The three checks of the paired keywords, each reported and counted.
int32_t CheckTuningPairs(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword,
                         const std::string& pairText) {
  // The checks do not exclude each other, so one run can report several mistakes. An empty list
  // passes the parity test, since 0 is even, which makes 2 the highest count: empty or odd, plus
  // no faction. Callers must leave on a count above 0, because they use SelFaction straight
  // afterwards.
  int32_t errors = 0;
  if (params.empty()) {
    engine.ReportLine({"=> Syntax is " + keyword + " = [;<" + pairText + ">] .."});
    ++errors;
  }
  if (params.size() % 2 != 0) {
    engine.ReportLine({"=> " + keyword + ", Specify a list of paired values: " + pairText});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ", No faction selected"});
    ++errors;
  }
  return errors;
}

// Works through the pairs in order and writes each one at once, so pairs accepted before a bad one
// keep their effect. The result is the number of refused pairs, or the count from CheckTuningPairs
// when nothing was tried.
int32_t ChangeAggro(TScriptEngine& engine, const TScriptParams& params, bool change) {
  const std::string keyword = change ? "AI.ChgAggro" : "AI.SetAggro";
  if (const int32_t errors = CheckTuningPairs(engine, params, keyword, "TheaterUID|Aggro_Coeff")) return errors;
  TDoubleList& aggro = engine.SelFaction->AIGuide.Aggro;
  int32_t refused = 0;
  // Written as i + 1 < size rather than i < size - 1, because the size is unsigned and would wrap
  // round at 0.
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t theatre = TuningNumber(params[i]);
    const TArea* area = TScriptEngine::FindArea(theatre);
    if (!area) {
      engine.ReportLine({"=> AI.SetAggro, Not a valid area, skipped."});
      ++refused;
      continue;
    }
    if (!area->IsGrandArea()) {
      engine.ReportLine({"=> AI.SetAggro, Not a valid theater, skipped."});
      ++refused;
      continue;
    }
    // After a refusal the loop goes on only as long as further pairs are refused too, so that each
    // of them is reported. For the pairs good, bad, bad, good the first is applied, two are
    // reported, the fourth ends the loop unapplied and the result is 2.
    if (refused > 0) break;
    ApplyTuning(aggro, theatre, TuningNumber(params[i + 1]), change);
    // The value is read back from the list, because after a change or a removal it differs from
    // the number in the script.
    engine.ReportLine({keyword, engine.SelFaction->GetFactionName(), "Aggressivity coeff in Theater",
                       IntToText(theatre), "is now at", IntToText(aggro.GetValue(theatre))});
  }
  return refused;
}

// Unlike ChangeAggro it looks up no area: the theatre number becomes the key as it stands, so once
// the paired checks pass no pair is refused and the result is 0.
int32_t ChangeTheatrePrevalence(TScriptEngine& engine, const TScriptParams& params, bool change) {
  const std::string keyword = change ? "AI.ChgTheaPrev" : "AI.SetTheaPrev";
  if (const int32_t errors = CheckTuningPairs(engine, params, keyword, "TheaterUID|Prevalence_Coeff")) return errors;
  TDoubleList& prevalence = engine.SelFaction->AIGuide.TheaPrev;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t theatre = TuningNumber(params[i]);
    ApplyTuning(prevalence, theatre, TuningNumber(params[i + 1]), change);
    engine.ReportLine({keyword, engine.SelFaction->GetFactionName(), "Prevalence coeff in Theater",
                       IntToText(theatre), "is now at", IntToText(prevalence.GetValue(theatre))});
  }
  return 0;
}

int32_t ChangeLocalInterest(TScriptEngine& engine, const TScriptParams& params, bool change) {
  const std::string keyword = change ? "AI.ChgLocalInterest" : "AI.SetLocalInterest";
  if (const int32_t errors = CheckTuningPairs(engine, params, keyword, "RegionUID|Interest_Coeff")) return errors;
  TDoubleList& interest = engine.SelFaction->AIGuide.LocalInterest;
  // Remembers the regions so that the report comes after the last change. A region given twice is
  // listed twice, both times with its final value: changes of 2 and 3 on an entry of 4 show 9 on
  // both lines.
  std::vector<int32_t> regions;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t regionUID = TuningNumber(params[i]);
    ApplyInterest(interest, regionUID, TuningNumber(params[i + 1]), change);
    regions.push_back(regionUID);
  }
  if (regions.empty()) return 0;
  engine.ReportLine({keyword, engine.SelFaction->GetFactionName(), "Interests changed by this command:"});
  for (int32_t regionUID : regions)
    engine.ReportLine({"Region", IntToText(regionUID), "Interest Coeff.:", IntToText(interest.GetValue(regionUID))});
  return 0;
}

// Gives one value to each region of an area, through the same ApplyInterest rule as the per-region
// actions. Its checks add up, so a single run can report a wrong count, a missing faction and an
// unknown area, for a result of 3.
int32_t ChangeAreaLocalInterest(TScriptEngine& engine, const TScriptParams& params, bool change) {
  const std::string keyword = change ? "AI.ChgAreaLocalInterest" : "AI.SetAreaLocalInterest";
  int32_t errors = 0;
  if (params.size() != 2) {
    engine.ReportLine({"=> Syntax is " + keyword + " = AreaUID|Interest_Coeff"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ", No faction selected"});
    ++errors;
  }
  const TArea* area = nullptr;
  // The area is looked up even when the number of parameters is wrong, so that its error shows in
  // the same run. With no parameters the area stays null, but the count error has already been
  // noted.
  if (!params.empty()) {
    int32_t areaUID = INT32_MIN;
    StrToIntChecked(params[0], areaUID, INT32_MIN);
    area = TScriptEngine::FindArea(areaUID);
    if (!area) {
      engine.ReportLine({"=> " + keyword + ", Erroneous AreaUID", IntToText(areaUID)});
      ++errors;
    }
  }
  // Past this line there are exactly two parameters, a selected faction and an area that was
  // found; the code below relies on all three.
  if (errors > 0) return errors;
  TDoubleList& interest = engine.SelFaction->AIGuide.LocalInterest;
  const int32_t value = TuningNumber(params[1]);
  for (int32_t i = 0; i < area->Count(); ++i) {
    const int32_t regionUID = area->Get(i);
    ApplyInterest(interest, regionUID, value, change);
    engine.ReportLine({"Region", IntToText(regionUID), "Interest Coeff.:", IntToText(interest.GetValue(regionUID))});
  }
  return 0;
}

// AI.SetLandBuild and AI.SetNavBuild.
int32_t SetBuildShare(TScriptEngine& engine, const TScriptParams& params, bool land) {
  const std::string keyword = land ? "AI.SetLandBuild" : "AI.SetNavBuild";
  if (params.size() != 1) {
    engine.ReportLine({"=> " + keyword + ": Syntax is " + keyword + " = Value"});
    return 1;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ": No Defined faction."});
    return 1;
  }
  (land ? engine.SelFaction->AIGuide.LandBuild : engine.SelFaction->AIGuide.NavBuild) = TuningNumber(params[0]);
  return 0;
}

}  // namespace

int32_t TScriptEngine::AISetPoolRatio(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty()) {
    ReportLine({"=> AI.SetPoolRatio: Syntax is AI.SetPoolRatio = [;<FamilyAlias>|Value] .."});
    ++errors;
  }
  // The faction is looked at only when the count is even. An odd list without a faction therefore
  // gives one error, while an empty one without a faction gives two.
  if (params.size() % 2 != 0) {
    ReportLine({"=> AI.SetPoolRatio, Specify a list of paired values: Family UID (or alias) | Pool value"});
    ++errors;
  } else if (!SelFaction) {
    ReportLine({"=> AI.SetPoolRatio: No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  // Passes the same flags as ApplyTuning does for a set, so a value below 1 removes the family's
  // entry. The list belongs to the faction itself, not to its AIGuide, and SetUnitPoolInfos and
  // ChgUnitPoolInfos write to it as well.
  for (size_t i = 0; i + 1 < params.size(); i += 2)
    SelFaction->UnitPoolFigures.SetValue(TuningNumber(params[i]), TuningNumber(params[i + 1]), false, true);
  return 0;
}

int32_t TScriptEngine::AISetLandBuild(const TScriptParams& params) { return SetBuildShare(*this, params, true); }

int32_t TScriptEngine::AISetNavBuild(const TScriptParams& params) { return SetBuildShare(*this, params, false); }

int32_t TScriptEngine::AISetAggro(const TScriptParams& params) { return ChangeAggro(*this, params, false); }

int32_t TScriptEngine::AIChgAggro(const TScriptParams& params) { return ChangeAggro(*this, params, true); }

int32_t TScriptEngine::AISetTheaPrev(const TScriptParams& params) {
  return ChangeTheatrePrevalence(*this, params, false);
}

int32_t TScriptEngine::AIChgTheaPrev(const TScriptParams& params) {
  return ChangeTheatrePrevalence(*this, params, true);
}

int32_t TScriptEngine::AISetLocalInterest(const TScriptParams& params) {
  return ChangeLocalInterest(*this, params, false);
}

int32_t TScriptEngine::AIChgLocalInterest(const TScriptParams& params) {
  return ChangeLocalInterest(*this, params, true);
}

int32_t TScriptEngine::AISetAreaLocalInterest(const TScriptParams& params) {
  return ChangeAreaLocalInterest(*this, params, false);
}

int32_t TScriptEngine::AIChgAreaLocalInterest(const TScriptParams& params) {
  return ChangeAreaLocalInterest(*this, params, true);
}

int32_t TScriptEngine::AISetParams(const TScriptParams& params) {
  if (params.empty()) {
    ReportLine({"=> AI.SetParams, Specify paired data (eg: an param identifier and its value). <Param1 Value1> "
                "[;<Param2 Value 2>] [;<Param3 Value 3>] ... See the wiki for a full list of correct params, "
                "example: 'aiLRV_RegionBaseVal 3'"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> AI.SetParams command, no faction selected"});
    return 1;
  }
  // The bound asks for a name and its value together, so a last name without a value is passed
  // over.
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    // Trimmed and put in upper case before the lookup, so scripts may write the name in any case;
    // the reports show this upper-case form.
    const std::string name = UpperCase(Trim(params[i]));
    const int32_t value = TuningNumber(params[i + 1]);
    const int32_t field = TAIFactionGuide::FindParam(name);
    // A negative index means the name is not known. That is reported but not counted as an error,
    // and the pairs after it are still handled. Known parameters take the value as it is, 0 and
    // negatives included.
    if (field >= 0) {
      SelFaction->AIGuide.Params[static_cast<size_t>(field)] = value;
      ReportLine({"AI.SetParams", SelFaction->GetFactionName(), "A param have been redefined", name, "=",
                  IntToText(value)});
    } else {
      ReportLine({"AI.SetParams", SelFaction->GetFactionName(), "Unknown parameter", name, "=", IntToText(value)});
    }
  }
  return 0;
}

}  // namespace tolk
