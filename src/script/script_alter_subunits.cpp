// The script action that alters selected sub-units: the selected one, or a list visited in random order with a chance
// and a budget of attempts, each visit applying the line's sub-commands in a fixed order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "core/strings.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Experience at which ChgXPLevel stops: a level that needs this much or more is not granted.
constexpr int32_t AlterTopExperience = 10000;
// Compared with the group's kind in ApplyMove. Groups of this kind can go in and out of a
// structure and into regions closed to ships.
constexpr int32_t AlterLandKind = 0;
// Groups of this kind can only be sent to another region, over open water or into a harbour open
// to the faction. A group of neither kind is not moved at all.
constexpr int32_t AlterFleetKind = 2;

// The words of one sub-command: word 1 is its tag.
using AlterWords = std::vector<std::string>;

// Only the space character separates words, and a run of spaces counts as one separator: "  Move
// Out " gives "Move" and "Out". A text of spaces alone gives no words, which FindAlterTag allows
// for.
AlterWords SplitAlterWords(std::string_view text) {
  AlterWords words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    // Reached after trailing spaces; without it an empty last word would be added.
    if (at >= text.size()) break;
    // For the last word the search finds no space and returns npos, which the minimum turns into
    // the end of the text.
    const size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The words of the first piece whose first word is the tag (any case); nullptr when none. Only the first word names
// a sub-command: an attribute word that happens to hold the letters of "Kill" must never make a skip list a kill
// order.
const AlterWords* FindAlterTag(const std::vector<AlterWords>& pieces, std::string_view tag) {
  // The first match wins, so a tag repeated on the line has no effect the second time. The pointer
  // leads into the given vector and holds only while that vector is left unchanged.
  for (const AlterWords& words : pieces)
    if (!words.empty() && SameText(words[0], tag)) return &words;
  return nullptr;
}

// Word n (1-based) of a sub-command; empty when missing.
std::string AlterWord(const AlterWords& words, size_t n) { return n <= words.size() ? words[n - 1] : std::string(); }
// Callers test the number of words first, so that a missing value is reported instead of being
// taken for a number.
int32_t AlterNumber(const AlterWords& words, size_t n) { return StrToIntSafe(AlterWord(words, n), true, 0); }

// value percent of whole, the nearest integer with halves to the even one.
int32_t AlterPercentOf(int32_t value, int32_t whole) {
  // The product is formed in double, where two large 32-bit numbers cannot overflow. 25 percent of
  // 10 is 2.5 and gives 2, while 35 percent of 10 is 3.5 and gives 4.
  return RoundHalfEven(static_cast<double>(value) * static_cast<double>(whole) / 100.0);
}

// std::clamp is undefined when the lower limit is above the upper one, so the upper limit is
// raised to the lower: limits of 1 and 0 give 1. Taking 64 bits lets callers pass sums that have
// left the 32-bit range.
int32_t Between(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, std::max(low, high)));
}

std::string AlterText(int32_t value) { return std::to_string(value); }

// One line's sub-commands applied to the visited sub-units. A sub-command present without its value ends the whole
// action with one error; what was done before stays.
class SubUnitAlteration {
 public:
  // Each piece is cut into its words once: every sub-command is looked for again for each sub-unit visited.
  SubUnitAlteration(TScriptEngine& engine, const TScriptParams& params) : engine_(engine) {
    pieces_.reserve(params.size());
    for (const std::string& piece : params) pieces_.push_back(SplitAlterWords(piece));
  }

  // The errors found (0 or 1).
  int32_t Run();

 private:
  const AlterWords* Tag(const char* tag) const { return FindAlterTag(pieces_, tag); }
  // Returns the 1 that callers hand on as the error, which keeps the report and the count
  // together.
  int32_t Missing(const std::string& text) {
    engine_.ReportLine({text});
    return 1;
  }
  void Report(TSubUnit& subUnit, const std::vector<std::string>& words) {
    std::vector<std::string> values = {"AlterCuSubUnit", AlterText(subUnit.UID), subUnit.GetName()};
    values.insert(values.end(), words.begin(), words.end());
    engine_.ReportLine(values);
  }
  // Either skip test; true when the sub-unit is skipped, error set when a word is missing.
  bool Skipped(TSubUnit& subUnit, bool byUnit, int32_t& error);
  // The visit of one sub-unit; false when an error ended the action.
  bool Visit(TSubUnit& subUnit, int32_t& error);
  // These steps return false only after setting error, and true when their tag is absent or does
  // not apply. That lets Visit chain them with &&, where the first error stops the rest.
  bool ApplyConvert(TSubUnit& subUnit, int32_t& error);
  bool ApplyLeader(TSubUnit& subUnit, int32_t& error);
  bool ApplyHealth(TSubUnit& subUnit, int32_t& error);
  bool ApplyCohesion(TSubUnit& subUnit, int32_t& error);
  bool ApplyFixing(TSubUnit& subUnit, int32_t& error);
  bool ApplyMove(TSubUnit& subUnit, int32_t& error);

  // Also carries the selection from Visit to the steps: they read SelUnit, SelGroup, SelRegion and
  // SelFaction from here.
  TScriptEngine& engine_;
  // Filled in the constructor and not changed afterwards, so the pointers Tag returns stay valid
  // for the whole run.
  std::vector<AlterWords> pieces_;
};

// Settles the list, the chance and the number of attempts first, then draws sub-units until the
// bag or the attempts run out. A missing selection is only a warning with result 0; a missing
// argument gives 1.
int32_t SubUnitAlteration::Run() {
  TScriptEngine& e = engine_;
  if (!Tag("ApplyToList")) {
    if (!e.SelSubUnit) {
      e.ReportLine({"[WARNING] AlterCuSubUnit: No Sub Unit selected"});
      return 0;
    }
    // The single sub-unit becomes a list of one, so both forms share the code below. This replaces
    // whatever list was selected before.
    e.SelSubUnits.assign(1, e.SelSubUnit);
  }
  // The UID is copied while each sub-unit is known to exist. After a kill the pointer may lead
  // nowhere, and the UID can then no longer be read through it.
  std::vector<std::pair<TSubUnit*, int32_t>> listed;
  for (TSubUnit* subUnit : e.SelSubUnits)
    if (subUnit) listed.emplace_back(subUnit, subUnit->UID);
  if (listed.empty()) {
    e.ReportLine({"[WARNING] AlterCuSubUnit: Selection is empty (Apply To List)"});
    return 0;
  }
  int32_t probability = 100;
  if (const auto words = Tag("Probability")) {
    if (words->size() < 2) return Missing("=> AlterCuSubUnit, Probability specified but missing argument");
    probability = AlterNumber(*words, 2);
    e.ReportLine({"AlterCuSubUnit", "Probability set to:", AlterText(probability)});
  }
  // Without an Attempts piece there is one attempt for each listed sub-unit, null entries not
  // counted.
  int32_t attempts = static_cast<int32_t>(listed.size());
  if (const auto words = Tag("Attempts")) {
    if (words->size() < 2) return Missing("=> AlterCuSubUnit, Attempts specified but missing argument");
    attempts = AlterNumber(*words, 2);
    e.ReportLine({"AlterCuSubUnit", "Attempts set to:", AlterText(attempts)});
  }
  attempts = std::max(0, attempts);
  TRandomPntBag<TSubUnit> bag;
  for (const auto& entry : listed) bag.Add(entry.first);
  // The old selection is dropped because Visit builds it anew for each sub-unit. SelFaction is
  // kept and changes only when a visited sub-unit has a faction.
  e.SelSubUnit = nullptr;
  e.SelUnit = nullptr;
  e.SelGroup = nullptr;
  e.SetCurrentRegion(nullptr);
  int32_t error = 0;
  while (bag.Count() > 0) {
    if (attempts <= 0) {
      e.ReportLine({"AlterCuSubUnit", "All Attempts done, breaking loop"});
      break;
    }
    // The attempt is spent before the roll, and a failed roll draws nothing from the bag. With
    // three sub-units, Attempts 2 and Probability 50, at most two are visited; a larger number of
    // attempts gives those left in the bag further chances.
    --attempts;
    if (Dice(100) > probability) continue;
    TSubUnit* picked = bag.Pick(true);
    // A sub-unit an earlier kill took with it is never read again.
    const auto found = std::find_if(listed.begin(), listed.end(), [picked](const auto& p) { return p.first == picked; });
    // Only the address is compared here, the object itself is not touched. The UID stored at the
    // start must still lead to the same object in the index, otherwise the pick is dropped, though
    // its attempt is spent.
    if (found == listed.end() || TForceIndex::FindSubUnit(found->second) != picked) continue;
    if (!Visit(*picked, error)) return error;
  }
  return error;
}

// Word 2 is the chance and the words from the third on are attributes. Each attribute that is held
// gets its own roll, and the first success skips the sub-unit: with a chance of 50 and two held
// attributes, about three in four are skipped. SelGroup and SelUnit must be set, as Visit does
// before calling.
bool SubUnitAlteration::Skipped(TSubUnit& subUnit, bool byUnit, int32_t& error) {
  const char* tag = byUnit ? "SkipUnitAttribs" : "SkipAttribs";
  const auto words = Tag(tag);
  if (!words) return false;
  const std::string name = tag;
  if (words->size() < 2) {
    error = Missing("=> AlterCuSubUnit, " + name + " specified but missing argument for Probability");
    // The return value is false here as well, so callers have to look at error before they trust
    // the answer.
    return false;
  }
  if (words->size() < 3) {
    error = Missing("=> AlterCuSubUnit, " + name + " specified but missing first attribute");
    return false;
  }
  const int32_t skipProba = std::max(0, AlterNumber(*words, 2));
  TGroup* group = engine_.SelGroup;
  TUnit* unit = engine_.SelUnit;
  for (size_t n = 3; n <= words->size(); ++n) {
    const std::string& attribute = (*words)[n - 1];
    const bool has = byUnit ? unit->HasAttribute(attribute) : group->HasAttribute(attribute);
    // The roll is made only for an attribute that is held, so the others use up no random number.
    if (!has || Dice(100) > skipProba) continue;
    std::vector<std::string> values = {name + " in effect for", AlterText(subUnit.UID), subUnit.GetName(),
                                       "in group", AlterText(group->UID), group->GetName()};
    if (byUnit) {
      values.push_back("Unit");
      values.push_back(AlterText(unit->UID));
      values.push_back(unit->GetName());
    }
    values.insert(values.end(), {"SkipProba:", AlterText(skipProba), "Triggering attribute:", attribute});
    engine_.ReportLine(values);
    return true;
  }
  return false;
}

// Selects the sub-unit with its unit, group, region and faction, runs the two skip tests, and then
// either kills it or applies the changes. A sub-unit without a unit or a group is left unchanged,
// which is not an error.
bool SubUnitAlteration::Visit(TSubUnit& subUnit, int32_t& error) {
  TScriptEngine& e = engine_;
  e.SelSubUnit = &subUnit;
  TUnit* unit = subUnit.GetUnit();
  if (!unit) return true;
  e.SelUnit = unit;
  TGroup* group = unit->GetParentGroup();
  if (!group) return true;
  e.SelGroup = group;
  e.SetCurrentRegion(group->pStartRegion());
  if (TFaction* faction = subUnit.GetFaction()) e.SelFaction = faction;

  const bool skipped = Skipped(subUnit, false, error);
  if (error) return false;
  if (skipped) return true;
  const bool unitSkipped = Skipped(subUnit, true, error);
  if (error) return false;
  if (unitSkipped) return true;
  // Tested after the skips, so a skip attribute protects from a kill, and before the changes,
  // which would otherwise work on a sub-unit that is gone.
  if (Tag("Kill")) {
    // Reported first, because the line reads the UID and name of the sub-unit about to be removed.
    e.ReportLine({"AlterCuSubUnit, killed this SubUnit", AlterText(subUnit.UID), subUnit.GetName()});
    e.RemoveCuSubUnit({});
    // Leaves no selection that points to the removed sub-unit.
    e.SelSubUnit = nullptr;
    return true;
  }
  // The order matters: conversion comes first, so that the leader test and the limits for health
  // and cohesion are taken from the new model.
  return ApplyConvert(subUnit, error) && ApplyLeader(subUnit, error) && ApplyHealth(subUnit, error) &&
         ApplyCohesion(subUnit, error) && ApplyFixing(subUnit, error) && ApplyMove(subUnit, error);
}

// The three tags are synonyms; if a line holds more than one, Convert goes before ModelUID and
// ModelUID before Model. The target is a model number, one of the two upgrade paths, or Self.
bool SubUnitAlteration::ApplyConvert(TSubUnit& subUnit, int32_t& error) {
  const AlterWords* words = Tag("Convert");
  if (!words) words = Tag("ModelUID");
  if (!words) words = Tag("Model");
  if (!words) return true;
  if (words->size() < 2) {
    error = Missing("=> AlterCuSubUnit, ModelUID specified but erroneous arguments");
    return false;
  }
  const std::string target = UpperCase(AlterWord(*words, 2));
  const TModel* model = subUnit.GetModel();
  int32_t targetUID = 0;
  if (target == "PRIMUPG" || target == "TECHUPG")
    targetUID = model ? model->TechUpg : -1;
  else if (target == "SECUPG" || target == "TRAINUPG")
    targetUID = model ? model->TrainUpg : -1;
  else if (target == "SELF")
    targetUID = subUnit.ModelUID;
  else
    targetUID = AlterNumber(*words, 2);
  // A model the table does not hold is no upgrade path either: the sub-unit keeps its model and the report says so.
  const bool known = Models && targetUID >= 0 && targetUID < Models->Count();
  if (!known || targetUID == subUnit.ModelUID) {
    Report(subUnit, {"Upgrade could not be done, no upgrade path, found:", AlterText(targetUID)});
  } else {
    subUnit.ChangeModelType(targetUID, false);
    Report(subUnit, {"changed to model", AlterText(targetUID)});
  }
  // The name is set whether or not the model changed, so "Convert Self Guard" keeps the model and
  // renames the sub-unit. Words are cut at spaces, so the new name is a single word.
  if (words->size() >= 3) subUnit.Name = AlterWord(*words, 3);
  return true;
}

bool SubUnitAlteration::ApplyLeader(TSubUnit& subUnit, int32_t& error) {
  // For a sub-unit that is no leader the whole step is passed over, and a missing ChgSeniority
  // value then goes unreported.
  if (!subUnit.IsLeader()) return true;
  if (const auto words = Tag("ChgSeniority")) {
    if (words->size() < 2) {
      error = Missing("AlterCuSubUnit, ChgSeniority specified but missing argument");
      return false;
    }
    subUnit.SeniorityMod += AlterNumber(*words, 2);
    Report(subUnit, {"seniority changed to ", AlterText(subUnit.GetSeniority())});
  }
  const struct {
    const char* tag;
    const char* value;
    const char* words;
  } activations[] = {{"RerollActivation", "REROLL", "has its activation rerolled, now:"},
                     {"LeaderActive", "1", "is now activated:"},
                     {"LeaderUnactive", "0", "is now unactive:"}};
  // Tags present are applied in table order, not in the order of the line: with both LeaderActive
  // and LeaderUnactive the second has the last word.
  for (const auto& a : activations) {
    if (!Tag(a.tag)) continue;
    // Only the value is handed over, so this depends on the selection Visit has made.
    engine_.SetLeaderActivity({a.value});
    TUnit* unit = subUnit.GetUnit();
    Report(subUnit, {a.words, AlterText(unit ? unit->Activated : 0)});
  }
  return true;
}

// The hits never leave 1..maximum: a script asking for 150 percent gets a full sub-unit, not one stronger than its
// model allows.
bool SubUnitAlteration::ApplyHealth(TSubUnit& subUnit, int32_t& error) {
  // Applied in this order, each starting from the result before. With a maximum of 40 and 30 hits,
  // ChgPtsHealth -35 gives 1, ChgHealthPerc 50 then adds 20 for 21, and SetHealthPerc 150 asks for
  // 60 and gives 40.
  const char* tags[] = {"ChgPtsHealth", "ChgHealthPerc", "SetHealthPerc"};
  for (const char* tag : tags) {
    const auto words = Tag(tag);
    if (!words) continue;
    if (words->size() < 2) {
      error = Missing("=> AlterCuSubUnit, " + std::string(tag) + " specified but missing argument");
      return false;
    }
    const int32_t value = AlterNumber(*words, 2);
    const int32_t maximum = subUnit.MaxHits();
    int64_t hits = subUnit.Hits;
    // Comparing pointers is enough here, since tag is a copy of one of the array's own elements.
    if (tag == tags[0]) hits += value;
    if (tag == tags[1]) hits += AlterPercentOf(value, maximum);
    if (tag == tags[2]) hits = AlterPercentOf(value, maximum);
    subUnit.SetHits(Between(hits, 1, maximum));
    Report(subUnit, {"health changed to ", AlterText(subUnit.Hits)});
  }
  return true;
}

bool SubUnitAlteration::ApplyCohesion(TSubUnit& subUnit, int32_t& error) {
  const char* tags[] = {"ChgPtsCohesion", "ChgCohesionPerc", "SetCohesionPerc"};
  for (const char* tag : tags) {
    const auto words = Tag(tag);
    if (!words) continue;
    if (words->size() < 2) {
      error = Missing("=> AlterCuSubUnit, " + std::string(tag) + " specified but missing argument");
      return false;
    }
    const int32_t value = AlterNumber(*words, 2);
    const int32_t maximum = subUnit.MaxCohesion();
    const int64_t cohesion = subUnit.GetCohesion();
    // Points may bring cohesion down to 0 and work whatever the rule setting. The two percentage
    // forms stop at 1 and change nothing while rulCohesion is off, though the report is written
    // all the same.
    if (tag == tags[0]) subUnit.SetCohesion(Between(cohesion + value, 0, maximum));
    if (tag == tags[1] && rulCohesion) subUnit.SetCohesion(Between(cohesion + AlterPercentOf(value, maximum), 1, maximum));
    if (tag == tags[2] && rulCohesion) subUnit.SetCohesion(Between(AlterPercentOf(value, maximum), 1, maximum));
    Report(subUnit, {"cohesion changed to ", AlterText(subUnit.GetCohesion())});
  }
  if (const auto words = Tag("ChgXPLevel")) {
    if (words->size() < 2) {
      error = Missing("=> AlterCuSubUnit, ChgXPLevel specified but missing argument");
      return false;
    }
    // Climbs one level at a time, since each threshold depends on the level just reached. It ends
    // early when the next one is 10000 or more; a count of 0 or less leaves the experience as it
    // is.
    for (int32_t n = AlterNumber(*words, 2); n > 0; --n) {
      const int32_t next = subUnit.GetNextLevelExp();
      if (next >= AlterTopExperience) break;
      subUnit.SetExperience(next);
    }
    Report(subUnit, {"level changed to ", AlterText(subUnit.GetExpLevel())});
  }
  return true;
}

bool SubUnitAlteration::ApplyFixing(TSubUnit& subUnit, int32_t& error) {
  TUnit* unit = engine_.SelUnit;
  TGroup* group = engine_.SelGroup;
  if (const auto words = Tag("SetFixing")) {
    if (words->size() < 2) {
      error = Missing("=> AlterCuSubUnit, SetFixing specified but missing argument");
      return false;
    }
    const int32_t value = AlterNumber(*words, 2);
    unit->LockTurns = value;
    engine_.ReportLine({"AlterCuSubUnit", "Unit", unit->GetName(), "parent of:", AlterText(subUnit.UID),
                        subUnit.GetName(), "fixation type changed to ", AlterText(value)});
  }
  if (const auto words = Tag("SetParentGroupFixing")) {
    if (words->size() < 2) {
      error = Missing("=> AlterCuSubUnit, SetParentGroupFixing specified but missing argument");
      return false;
    }
    const int32_t value = AlterNumber(*words, 2);
    // Covers the units of the group, the visited one included, so on a line with both tags this
    // value replaces the one SetFixing has just written.
    for (int32_t i = 0; i < group->Count(); ++i)
      if (TUnit* member = group->GetUnit(i)) member->LockTurns = value;
    engine_.ReportLine({"AlterCuSubUnit", "Unit", group->GetName(), "parent of:", AlterText(subUnit.UID),
                        subUnit.GetName(), "fixation type changed to ", AlterText(value)});
  }
  return true;
}

// The second word is In, Out or a region number. Whatever the word, the whole group moves, not
// just the visited sub-unit. A move that the kind of group or the region does not permit is passed
// over silently; only a missing word or a region that fails CheckRegionUID is an error.
bool SubUnitAlteration::ApplyMove(TSubUnit& subUnit, int32_t& error) {
  const auto words = Tag("Move");
  if (!words) return true;
  if (words->size() < 2) {
    error = Missing("=> AlterCuSubUnit, Move specified but missing argument");
    return false;
  }
  TScriptEngine& e = engine_;
  TGroup* group = e.SelGroup;
  const std::string where = UpperCase(AlterWord(*words, 2));
  const int32_t kind = group->GetKind();
  auto report = [&](const char* stackWord, const std::vector<std::string>& tail) {
    std::vector<std::string> values = {"AlterCuSubUnit", stackWord, group->GetName(), "parent of:",
                                       AlterText(subUnit.UID), subUnit.GetName()};
    values.insert(values.end(), tail.begin(), tail.end());
    e.ReportLine(values);
  };
  if (where == "IN") {
    // Going inside needs a land group and a selected region with such a structure; leaving needs
    // only the land group.
    if (kind == AlterLandKind && e.SelRegion && e.SelRegion->GetCityScapeStruc()) {
      group->SetInStructure(1);
      report("Stack", {"moved inside"});
    }
    return true;
  }
  if (where == "OUT") {
    if (kind == AlterLandKind) {
      group->SetInStructure(0);
      report("Stack", {"moved outside"});
    }
    return true;
  }
  const int32_t regionUID = AlterNumber(*words, 2);
  // There is nothing to do when the group already starts in that region, and without a faction
  // there is no region list to fetch the target from.
  if (regionUID == group->StartSubSpace || !e.SelFaction) return true;
  if (!e.CheckRegionUID("AlterCuSubUnit", regionUID)) {
    error = 1;
    return false;
  }
  const TWeather* weather = GameWeather();
  // Code 0 stands in when the game has no weather. The same region may be open or closed depending
  // on this code, so both tests below receive it.
  const int32_t weatherCode = weather ? weather->GetWeather(regionUID) : 0;
  bool allowed = false;
  if (kind == AlterLandKind) allowed = RegionDefs->IsClosedToShips(regionUID, weatherCode);
  if (kind == AlterFleetKind) {
    TRegionCmns* commons = e.RegionCommons();
    // A fleet may also enter a region that is not open water if it has a harbour where the
    // selected faction can dock.
    allowed = RegionDefs->IsOpenWater(regionUID, weatherCode) ||
              (commons && commons->GetDockableHarbor(e.SelFaction, regionUID));
  }
  if (!allowed) return true;
  TRegion* target = e.SelFaction->Regions->Fetch(regionUID, true);
  if (!target) return true;
  target->MoveGroupInto(group, true);
  // The region selected by Visit is the one the group has left, so the selection has to follow the
  // group.
  e.SetCurrentRegion(group->pStartRegion());
  report(kind == AlterLandKind ? "Land Stack" : "Fleet", {"moved to ", AlterText(regionUID), target->GetName()});
  return true;
}

}  // namespace

int32_t TScriptEngine::AltercuSubUnit(const TScriptParams& params) {
  if (params.empty()) {
    ReportLine({"=> AlterCuSubUnit: Syntax is AlterCuSubUnit = [ApplyToList] [;Probability Value] [;Attempts Value] "
                "[;Convert NewUID/PrimUpg/SecUpg [ NewName] ] [;ChgSeniority Value] [;ChgPtsHealth ValueInHits] "
                "[;ChgPtsCohesion ValueInPts] [;ChgXPLevelValue]"});
    ReportLine({"(following on Syntax, AlterCuSubUnit = [;Kill] [;RerollActivation] [;SetFixing "
                "Value][;SetParentGroupFixing Value] [;SetHealthPerc Value] [;SetCohesionPerc Value] [;ChgHealthPerc "
                "Value] [;ChgCohesionPerc Value] [;Move Out/In/RgnUID]"});
    ReportLine({"(following on Syntax, AlterCuSubUnit = [;LeaderActive] [;LeaderUnactive] [;SkipAttribs SkipProba "
                "Attrib1 Attrib2 ... [;SkipUnitAttribs SkipProba Attrib1 Attrib2 ..."});
    return 1;
  }
  // Lives for this one call, so no words or tags carry over from one script line to the next.
  SubUnitAlteration alteration(*this, params);
  return alteration.Run();
}

}  // namespace tolk
