// Tests of the script conditions on regional decisions, rulers, colonial standing, sphere of influence and
// relationships, on the demo game with a colonial area of our own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "definitions/region_decisions.h"
#include "definitions/rulers.h"
#include "diplomacy/ruler_list.h"
#include "factions/colonial_module.h"
#include "game_conditions_fixture.h"
#include "script/script_engine.h"
#include "core/code_texts.h"
#include "core/fields.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// The demo's decision table: 0 (never a script's), 1, 2 and the regional ones after them; the UID one past it.
constexpr int32_t Requisition = 1, School = 2;
// The six decisions, a count SetUp insists on, have the UIDs 0 to 5, so 6 is the first that names
// none.
constexpr const char* PastTheDecisions = "6";

// Each test puts the engine in a known state with EnterConditions, calls one condition and checks
// the returned error count, EventStatus and the report. A status of 2 means the event's conditions
// still hold and 1 that one has failed; a condition that cannot be tested leaves the 2 alone, so
// errors and status are checked separately. EnterConditions also selects the given faction, or
// none, and empties the report, while the current region stays as it was. SetUp supplies one
// colonial and one plain area for the tests to contrast.
class RulerColonialConditionsTest : public testing::GameConditionsTest {
 protected:
  // The base set-up runs first because the areas, the scratch file and the module all build on its
  // game. The assertions guard what the tests take for granted, above all the size of the decision
  // table and the three regions they index.
  void SetUp() override {
    GameConditionsTest::SetUp();
    ASSERT_EQ(Game.RgnDecisionDefs->Count(), 6);
    regions_ = EmptyLandRegions(3);
    ASSERT_EQ(regions_.size(), 3u);
    // The colonial area takes all three regions and the plain one shares the first, so a region
    // can lie in both. What makes an area colonial is its line in the file, not its regions.
    colonialArea_ = AddArea("Spice coast", regions_);
    plainArea_ = AddArea("Home counties", {regions_[0]});
    // The colonial area's capital is its second region.
    Scratch.Write("ColonialAreas.ini", std::to_string(colonialArea_) + "|" + std::to_string(regions_[1]) + "\r\n");
    // Built only after the file is written, since it takes its areas from there; the single line
    // must give a count of 1.
    Game.ColonialModule = std::make_unique<TColonialModule>(&Game, Scratch.Root + "ColonialAreas.ini");
    ASSERT_EQ(Game.ColonialModule->Count(), 1);
  }
  void TearDown() override { Game.ColonialModule.reset(); }

  // Gives a faction its own penetration and status in a region, making its record there if needed.
  // The region's common record is updated last, when both values are in place.
  void Colonial(TFaction& faction, int32_t region, int32_t pen, int32_t status) {
    TRegion* record = faction.Regions->Fetch(region, true);
    record->ColonialPen = pen;
    record->ColStatus = status;
    Game.RegionCmns->Get(region)->Update(RegionUpdateStructures);
  }
  // Adds a ruler to the game's table, which takes ownership. This does not place him on a
  // faction's list, so a known ruler can still be absent from it.
  void AddRulerDef(int32_t uid, const std::string& name) {
    auto def = std::make_unique<TRulerDef>();
    def->UID = uid;
    def->Name = name;
    Game.RulerDefs->Add(std::move(def));
  }
  std::string RegionName(int32_t uid) const { return RegionDefs->Get(uid)->Name; }

  // The first region lies in both areas, the second is the capital of the colonial area and the
  // third is colonial only.
  std::vector<int32_t> regions_;
  int32_t colonialArea_ = -1;
  int32_t plainArea_ = -1;
};

// ---- Regional decisions ----

TEST_F(RulerColonialConditionsTest, DecisionUsesAreComparedWithoutThePendingOnes) {
  // Two uses are granted and one more is queued. The condition must still read 2, so the queued
  // one is neither added nor taken off.
  Ardenia->ChangeRgnDecisionFP(School, 2);
  Ardenia->AddRgnDecisionAct(regions_[0], School, Game.CurrentTurn);
  const std::string school = Game.RgnDecisionDefs->Get(School)->Name;
  const struct {
    TScriptParams params;
    uint8_t status;
    const char* current;
  } cases[] = {
      {{"2", ">=", "2"}, 2, "2"}, {{"2", ">=", "3"}, 1, "2"}, {{"2", "<", "2"}, 1, "2"},
      {{"2", "=", "2"}, 2, "2"},  {{"1", "=", "0"}, 2, "0"},  {{"1", ">", "0"}, 1, "0"},
  };
  for (const auto& c : cases) {
    // Needed before each case: a failed condition leaves the status at 1, which would otherwise
    // carry over into the next one.
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalRgnDecisionDef(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << c.params[1] << c.params[2];
    EXPECT_EQ(LastLine(), Values({"EvalRgnDecisionDef:", Ardenia->GetFactionName(),
                                  Game.RgnDecisionDefs->Get(StrToIntSafe(c.params[0], true, 0))->Name,
                                  "Current Number", c.current, "against", c.params[2], " - Operator:", c.params[1],
                                  "Result:", c.status == 2 ? "True" : "False"}));
  }
  // Decision 0 and one past the table are reported, and the test is still made with them.
  for (const char* uid : {"0", PastTheDecisions}) {
    EnterConditions(Ardenia);
    // The error does not stop the comparison. The count is read as 0, 0 > 0 is false, and the
    // status drops to 1; the error line comes first because the result line follows it.
    EXPECT_EQ(Engine->EvalRgnDecisionDef({uid, ">", "0"}), 1);
    EXPECT_EQ(Engine->Report.front(), "Line 0: " + Values({"=> EvalRgnDecisionDef, Invalid decision, UID found", uid}));
    EXPECT_EQ(Engine->EventStatus, 1) << uid;
  }
  EnterConditions(nullptr);
  // No faction and a missing value make two errors, and the comparison is not made, so the status
  // stays 2.
  EXPECT_EQ(Engine->EvalRgnDecisionDef({"2", ">="}), 2);
  EXPECT_EQ(Engine->EventStatus, 2);
  EnterConditions(nullptr);
  // The invalid decision is a third error on top of those two, and its line comes last.
  EXPECT_EQ(Engine->EvalRgnDecisionDef({"0", ">="}), 3);
  EXPECT_EQ(Engine->Report.back(), "Line 0:  => EvalRgnDecisionDef, Invalid decision, UID found 0");
  EXPECT_EQ(Engine->EventStatus, 2);
}

TEST_F(RulerColonialConditionsTest, APendingDecisionIsLookedForInTheSelectedRegion) {
  // Queued in the first region only, so the second serves as the place where it is absent.
  Ardenia->AddRgnDecisionAct(regions_[0], School, Game.CurrentTurn);
  // The second parameter says what is expected: 1 that the decision is queued there, 0 that it is
  // not. In the second region {"2", "0"} holds and gives 2, while {"2", "1"} fails and gives 1.
  // School is the one queued, so decision 1 fails even in the first region.
  const struct {
    int32_t region;
    TScriptParams params;
    uint8_t status;
    const char* words;
  } cases[] = {
      {0, {"2", "1"}, 2, "THERE"},     {0, {"2", "0"}, 1, "NOT there"}, {1, {"2", "1"}, 1, "THERE"},
      {1, {"2", "0"}, 2, "NOT there"}, {0, {"1", "1"}, 1, "THERE"},
      // Any other value tests nothing and leaves the event running.
      {0, {"2", "2"}, 2, "THERE"},     {1, {PastTheDecisions, "2"}, 2, ""},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    const int32_t region = regions_[static_cast<size_t>(c.region)];
    Engine->SetCurrentRegion(Ardenia->Regions->Fetch(region, true));
    const int32_t errors = Engine->EvalRgnDecisionAct(c.params);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << ";" << c.params[1];
    // Only the row with the unknown decision has no words. It gives an error line instead of a
    // result line, so the check below does not apply to it.
    if (std::string(c.words).empty()) {
      EXPECT_EQ(errors, 1);
      EXPECT_EQ(LastLine(), Values({"=> EvalRgnDecisionAct, Invalid decision, UID found", PastTheDecisions}));
      continue;
    }
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(LastLine(), Values({"EvalRgnDecisionAct:", Ardenia->GetFactionName(),
                                  Game.RgnDecisionDefs->Get(StrToIntSafe(c.params[0], true, 0))->Name, "in region",
                                  std::to_string(region), RegionName(region), c.words, "Result:",
                                  c.status == 2 ? "True" : "False"}));
  }
  EnterConditions(nullptr);
  Engine->SetCurrentRegion(nullptr);
  // One call with four faults: the checks do not stop at the first, and the report keeps their
  // order of syntax, faction, region and decision.
  EXPECT_EQ(Engine->EvalRgnDecisionAct({"0"}), 4);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                "Line 0:  => EvalRgnDecisionAct, syntax is: EvalRgnDecisionAct = <RgnDecisionDefUID>; "
                                "<Value_0_or_1>",
                                "Line 0:  => EvalRgnDecisionAct: No faction selected",
                                "Line 0:  => EvalRgnDecisionAct, No region selected",
                                "Line 0:  => EvalRgnDecisionAct, Invalid decision, UID found 0"}));
}

TEST_F(RulerColonialConditionsTest, ADecisionIsValidWhereTheFactionMayTakeItAtItsLevel) {
  // A region of Ardenia where it may order supplies now.
  int32_t home = -1;
  // Takes the first region that Ardenia owns and where the faction's own check returns 0, meaning
  // allowed. The condition is then expected to agree with that check.
  for (int32_t r = 0; r < RegionDefs->Count() && home < 0; ++r)
    if (Game.RegionCmns->Get(r)->Owner == Ardenia &&
        Ardenia->IsRgnDecisionActValid(r, Requisition, Game.CurrentTurn, true) == 0)
      home = r;
  ASSERT_GE(home, 0);
  Engine->SetCurrentRegion(Ardenia->Regions->Fetch(home, true));
  EXPECT_EQ(Engine->IsRgnDecisionActValid({"1"}), 0);
  EXPECT_EQ(Engine->EventStatus, 2);
  EXPECT_EQ(LastLine(), Values({"IsRgnDecisionActValid:", Ardenia->GetFactionName(),
                                Game.RgnDecisionDefs->Get(Requisition)->Name, "in region", std::to_string(home),
                                RegionName(home), "Result:", "True"}));
  // Once queued it may not be asked for again.
  Ardenia->AddRgnDecisionAct(home, Requisition, Game.CurrentTurn);
  // Resets the status to 2 so that the 1 below can only come from this call. The region selected
  // above stays selected.
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->IsRgnDecisionActValid({"1"}), 0);
  EXPECT_EQ(Engine->EventStatus, 1);
}

TEST_F(RulerColonialConditionsTest, AnAreaLevelDecisionTargetsTheHeadRegionOfItsArea) {
  TRgnDecisionDef* def = Game.RgnDecisionDefs->Get(Requisition);
  TRegionDef* regionDef = RegionDefs->Get(regions_[0]);
  // The test rewrites both area links of this region definition, so the old values are kept to be
  // put back at the end.
  const int32_t savedMid = regionDef->MidAreaUID, savedGrand = regionDef->GrandAreaUID;
  const int32_t emptyArea = AddArea("Nowhere", {});
  Engine->SetCurrentRegion(Ardenia->Regions->Fetch(regions_[0], true));

  // With this flag the decision is aimed at the head of the region's mid area instead of the
  // selected region itself.
  def->MustBeHeadOfMidHierarchy = true;
  regionDef->MidAreaUID = colonialArea_;
  // The head is whatever GetMostImportantRegion picks, which need not be the capital named in the
  // colonial file.
  const int32_t head = Game.RegionCmns->GetMostImportantRegion(*Areas->Get(colonialArea_));
  ASSERT_GE(head, 0);
  EXPECT_EQ(Engine->IsRgnDecisionActValid({"1"}), 0);
  // Only the part up to the result is matched, because whether the head region may take the
  // decision is not what is tested here.
  EXPECT_NE(LastLine().find(Values({"in region", std::to_string(head), RegionName(head), "Result:"})),
            std::string::npos)
      << LastLine();

  const struct {
    bool mid;
    int32_t area;
    int32_t errors;
    std::string line;
  } cases[] = {
      {true, -1, 1,
       Values({"=> IsRgnDecisionActValid, Invalid decision, it is targeting a region that is not part of any Mid "
               "Area, and the RD works at this level, RD:",
               "1"})},
      {false, -1, 1,
       Values({"=> IsRgnDecisionActValid, Invalid decision, it is targeting a region that is not part of any Grand "
               "Area, and the RD works at this level, RD:",
               "1"})},
      // An area without a region to head it: a line, no error, and the condition stays true.
      {true, emptyArea, 0,
       Values({"IsRgnDecisionActValid",
               "Can't process further the RD, it works at area level and there is no area capital existing (not an "
               "error, exiting silently), RD:",
               "1"})},
  };
  // Each case switches on one level and breaks only that level's link. In the second case the
  // grand area becomes -1 while the mid area gets its saved value back, so the message must come
  // from the grand level.
  for (const auto& c : cases) {
    def->MustBeHeadOfMidHierarchy = c.mid;
    def->MustBeHeadOfHighHierarchy = !c.mid;
    regionDef->MidAreaUID = c.mid ? c.area : savedMid;
    regionDef->GrandAreaUID = c.mid ? savedGrand : c.area;
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->IsRgnDecisionActValid({"1"}), c.errors);
    // Neither the errors nor the silent exit fail the condition.
    EXPECT_EQ(Engine->EventStatus, 2);
    EXPECT_EQ(LastLine(), c.line);
  }
  regionDef->MidAreaUID = savedMid;
  regionDef->GrandAreaUID = savedGrand;
}

// ---- Rulers ----

TEST_F(RulerColonialConditionsTest, ARulerIsLookedForOnHisPositionOrAnywhereAndNotReversesTheOutcome) {
  // Ardenia's list: ruler 5 on position 0, ruler 7 on position 1.
  AddRulerDef(5, "Aldric");
  AddRulerDef(7, "Hartwell");
  // Ruler 9 is known to the game but not on Ardenia's list, so looking for him is a valid test
  // that finds nobody.
  AddRulerDef(9, "Wrenfield");
  // Position -1 searches the whole list. Ruler 7 stands on position 1, so asking for position 0
  // fails and adding NOT turns that into a success. The word is accepted in lower case too.
  const struct {
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {{"7", "-1"}, 2},        {{"7", "1"}, 2},         {{"7", "0"}, 1},         {{"9", "-1"}, 1},
      {{"7", "-1", "NOT"}, 1}, {{"9", "-1", "not"}, 2}, {{"7", "0", "NOT"}, 2},
      // A blank before the word: no negation.
      {{"7", "2", " NOT"}, 1}, {{"7", "1", " NOT"}, 2},
  };
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalRuler(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[0] << ";" << c.params[1]
                                             << (c.params.size() > 2 ? ";" + c.params[2] : "");
  }
  EnterConditions(Ardenia);
  // With the negation the line speaks of absence and its True is the reversed outcome: he was not
  // found, so the condition holds.
  Engine->EvalRuler({"9", "-1", "NOT"});
  EXPECT_EQ(LastLine(), Values({"EvalRuler:", Ardenia->GetFactionName(), "searching for the absence of Ruler/Minister",
                                "Wrenfield", "Position (-1 = all):", "-1", "True"}));
  // A ruler the game does not have, and the other faults: no test.
  EnterConditions(nullptr);
  // The gap between the UIDs 7 and 9 makes 8 unknown. The missing position and faction count as
  // well, which gives three errors.
  EXPECT_EQ(Engine->EvalRuler({"8"}), 3);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{
                                "Line 0:  => EvalRuler command, syntax is: EvalRuler = <RulerUID>  ;<Position> [;<NOT>]",
                                "Line 0:  => EvalRuler: No faction selected",
                                "Line 0:  => EvalRuler: Ruler UID was not found in Ruler DB. Ruler UID: 8"}));
  EXPECT_EQ(Engine->EventStatus, 2);
}

// ---- Colonial standing ----

TEST_F(RulerColonialConditionsTest, ColonialStatusIsTheFactionsOwnOrTheHighestOfAnyFaction) {
  const int32_t capital = regions_[1];
  // Volskia has the higher status and Marisc the higher penetration, so the absolute test can only
  // give 3 if it goes by status.
  Colonial(*Volskia, capital, 60, 3);
  Colonial(*Marisc, capital, 80, 1);
  // The first parameter is a slot that the loop fills with the capital's UID.
  const struct {
    TFaction* faction;
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      // Ardenia has no record there: the status of a new one.
      {Ardenia, {"", "=", "-1"}, 2},
      {Ardenia, {"", ">=", "0"}, 1},
      {Marisc, {"", "=", "1"}, 2},
      {Marisc, {"", ">", "1"}, 1},
      // No faction: the highest status any faction holds.
      {nullptr, {"", ">=", "3"}, 2},
      {nullptr, {"", ">=", "4"}, 1},
      {nullptr, {"", "<", "3"}, 1},
  };
  // A record the demo may already hold is removed, since the first cases rely on Ardenia having
  // none.
  if (TRegion* record = Ardenia->Regions->Fetch(capital, false)) Ardenia->Regions->Remove(record);
  for (const auto& c : cases) {
    TScriptParams params = c.params;
    params[0] = std::to_string(capital);
    EnterConditions(c.faction);
    EXPECT_EQ(Engine->EvalColStatus(params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << (c.faction ? c.faction->GetFactionTag() : "none") << params[1]
                                             << params[2];
  }
  EXPECT_EQ(Ardenia->Regions->Fetch(capital, false), nullptr) << "a condition never makes a region record";
  EnterConditions(nullptr);
  // Without a faction the report opens with a notice that the test is absolute and ends by naming
  // the faction that holds the highest status, here Volskia with 3.
  Engine->EvalColStatus({std::to_string(capital), ">=", "3"});
  EXPECT_EQ(Engine->Report.front(), "Line 0:  EvalColStatus: No faction, this will be an absolute test");
  EXPECT_EQ(LastLine(), Values({"EvalColStatus", std::to_string(capital), RegionName(capital),
                                "Highest status found in the region:", ColonialStatusText(3), "from faction",
                                std::to_string(Volskia->UID), Volskia->GetFactionName(), "Test done:",
                                ColonialStatusText(3), ">=", ColonialStatusText(3), ":", "True"}));
  EnterConditions(Marisc);
  // The area form takes the status at the area's capital, where Marisc holds 1. The report shows
  // the status texts in place of the numbers.
  Engine->EvalColStatusArea({std::to_string(colonialArea_), "=", "1"});
  EXPECT_EQ(LastLine(), Values({"EvalColStatusArea", std::to_string(colonialArea_), "Spice coast", "for",
                                Marisc->GetFactionName(), "Test done:", ColonialStatusText(1), "=",
                                ColonialStatusText(1), ":", "True"}));
}

TEST_F(RulerColonialConditionsTest, ColonialStatusChecksItsRegionAndArea) {
  // UIDs start at 0, so the count itself is the first one that names no region; the area below
  // follows the same rule.
  const std::string unknownRegion = std::to_string(RegionDefs->Count());
  const std::string areaPastTable = std::to_string(Areas->Count());
  using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);
  // The handlers share one signature, so a member pointer in each row lets a single loop run the
  // three conditions.
  const struct {
    Handler handler;
    TScriptParams params;
    int32_t errors;
    std::string line;
  } cases[] = {
      {&TScriptEngine::EvalColStatus, {unknownRegion, ">=", "1"}, 1,
       Values({"=> EvalColStatus: Region alias is not correct:", unknownRegion})},
      {&TScriptEngine::EvalColStatus, {"-1", ">=", "1"}, 1, Values({"=> EvalColStatus: Region alias is not correct:", "-1"})},
      {&TScriptEngine::EvalColStatus, {"$Rgn", ">=", "1"}, 1,
       Values({"=> EvalColStatus: Region alias is not correct:", "$Rgn"})},
      // A region outside the colonial areas: a warning, no error and no test.
      {&TScriptEngine::EvalColStatus, {"0", ">=", "9"}, 0,
       Values({"[Warning] EvalColStatus: The region is not in a colonial area", "0"})},
      {&TScriptEngine::EvalColPen, {"0", ">=", "9"}, 0,
       Values({"[Warning] EvalColPen: The region is not in a colonial area", "0"})},
      {&TScriptEngine::EvalColPen, {unknownRegion, ">=", "1"}, 1,
       Values({"=> EvalColPen: Region alias is not correct:", unknownRegion})},
      {&TScriptEngine::EvalColStatusArea, {areaPastTable, ">=", "1"}, 1,
       Values({"=> EvalColStatusArea: Area alias is not correct:", areaPastTable})},
      {&TScriptEngine::EvalColStatusArea, {std::to_string(plainArea_), ">=", "1"}, 1,
       Values({"=> EvalColStatusArea: The Area alias is not colonial area, see the file ColonialAreas.ini",
               std::to_string(plainArea_)})},
  };
  // Counted before and after the loop, because looking up a region must not leave a new record
  // with the faction.
  const int32_t recordsBefore = Ardenia->Regions->Count();
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ((testing::Deref(Engine).*c.handler)(c.params), c.errors) << c.params[0];
    EXPECT_EQ(Engine->EventStatus, 2) << c.params[0];
    EXPECT_EQ(LastLine(), c.line);
  }
  EXPECT_EQ(Ardenia->Regions->Count(), recordsBefore);
  // A count error still lets the region checks speak, but tests nothing.
  EnterConditions(Ardenia);
  // The missing value and the unknown region count one error each, giving 2; with a valid region,
  // as below, only the missing value remains.
  EXPECT_EQ(Engine->EvalColStatus({unknownRegion, ">="}), 2);
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->EvalColStatus({std::to_string(regions_[1]), ">="}), 1);
  EXPECT_EQ(Engine->EventStatus, 2);
}

TEST_F(RulerColonialConditionsTest, PenetrationIsTheFactionsOwnOrTheHighestOfTheOthers) {
  // Deliberately not the capital: penetration is tested in any region of the colonial area.
  const int32_t region = regions_[2];
  const std::string uid = std::to_string(region);
  Colonial(*Volskia, region, 60, 2);
  Colonial(*Marisc, region, 45, 1);
  Colonial(*Ardenia, region, 30, 1);
  // A selected faction is tested on its own value alone: Ardenia's 30 fails against 31 although
  // others hold more. With none selected the highest counts, 60, and a fourth parameter leaves one
  // faction out.
  const struct {
    TFaction* faction;
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {Ardenia, {uid, ">=", "30"}, 2}, {Ardenia, {uid, ">=", "31"}, 1}, {Ardenia, {uid, "<", "30"}, 1},
      {nullptr, {uid, ">=", "60"}, 2}, {nullptr, {uid, ">", "60"}, 1},
      // Volskia left out: Marisc's 45 is the highest of the others.
      {nullptr, {uid, "=", "45", "VOL"}, 2}, {nullptr, {uid, ">", "45", "VOL"}, 1},
      // A tag that names no faction leaves none out.
      {nullptr, {uid, "=", "60", "ZZZ"}, 2},
  };
  for (const auto& c : cases) {
    EnterConditions(c.faction);
    EXPECT_EQ(Engine->EvalColPen(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status)
        << (c.faction ? "own " : "") << c.params[1] << c.params[2] << (c.params.size() > 3 ? c.params[3] : "");
  }
  EnterConditions(nullptr);
  // The three calls from here on cover the three wordings of the line: one faction left out, none
  // left out, and a selected faction.
  Engine->EvalColPen({uid, "=", "45", "VOL"});
  EXPECT_EQ(LastLine(), Values({"EvalColPen", uid, RegionName(region), "Highest CP in the region:", "45",
                                "excluding faction", std::to_string(Volskia->UID), Volskia->GetFactionName(),
                                "Test done:", "45", "=", "45", ":", "True"}));
  EnterConditions(nullptr);
  // The same comparison without the tag is false, since Volskia's 60 is back in and 60 = 45 does
  // not hold.
  Engine->EvalColPen({uid, "=", "45"});
  EXPECT_EQ(LastLine(), Values({"EvalColPen", uid, RegionName(region), "Highest CP found in the region:", "60",
                                "no faction excluded, Test done:", "60", "=", "45", ":", "False"}));
  EnterConditions(Ardenia);
  Engine->EvalColPen({uid, "<=", "30"});
  EXPECT_EQ(LastLine(), Values({"EvalColPen", uid, RegionName(region), "for", Ardenia->GetFactionName(),
                                "Test done:", "30", "<=", "30", ":", "True"}));
}

// ---- Sphere of influence and relationships ----

TEST_F(RulerColonialConditionsTest, SphereOfInfluenceIsTheAreasValueOrTheDefaultSetting) {
  const std::string area = std::to_string(colonialArea_);
  // With no value held the condition reads -5, the default setting. A held 0 is a value in its own
  // right: the last row holds only if 0 is not taken for a missing one.
  const struct {
    int32_t held;  // INT32_MIN: no value held
    TScriptParams params;
    uint8_t status;
  } cases[] = {
      {INT32_MIN, {area, "=", "-5"}, 2}, {INT32_MIN, {area, ">", "-5"}, 1}, {12, {area, ">=", "12"}, 2},
      {12, {area, ">=", "13"}, 1},       {12, {area, "<", "12"}, 1},       {0, {area, "=", "0"}, 2},
  };
  for (const auto& c : cases) {
    // Cleared for each case so that a value from the row before cannot stand in for the default.
    Ardenia->SOIValues.Clear();
    if (c.held != INT32_MIN) Ardenia->SOIValues.SetValue(colonialArea_, c.held, false, false);
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalSOI(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.held << c.params[1] << c.params[2];
  }
  // This is the line of the last row, the one with the held 0.
  EXPECT_EQ(LastLine(), Values({"EvalSOI", area, "Spice coast", "for", Ardenia->GetFactionName(), "Test done:", "0",
                                "=", "0", ":", "True"}));
  EnterConditions(nullptr);
  // Three faults in one call: the missing value, no faction and an area that is not colonial. The
  // lines follow that order.
  EXPECT_EQ(Engine->EvalSOI({std::to_string(plainArea_), "="}), 3);
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                "Line 0:  => EvalSOI command, syntax is: EvalSOI = <ColAreaUID>;<Operator>;<Value>",
                "Line 0:  => EvalSOI command, no faction selected",
                "Line 0: " + Values({"=> EvalSOI: The Area alias is not colonial area, see the file ColonialAreas.ini",
                                     std::to_string(plainArea_)})}));
  EnterConditions(Ardenia);
  // An area past the table counts one error and leaves the status at 2, although 0 was asked for
  // with a faction selected.
  EXPECT_EQ(Engine->EvalSOI({std::to_string(Areas->Count()), "=", "0"}), 1);
  EXPECT_EQ(Engine->EventStatus, 2);
}

TEST_F(RulerColonialConditionsTest, RelationshipsAreReadTowardsTheTaggedFaction) {
  Ardenia->AlterRelationship(Marisc, 40, false);
  const int32_t relation = Ardenia->GetRelationship(Marisc, true);
  // The cases are written around exactly 40, so the test stops here if the change does not land on
  // that figure.
  ASSERT_EQ(relation, 40);
  // The rows test both sides of 40, and the lower-case tag shows that case does not matter in
  // finding the faction.
  const struct {
    TScriptParams params;
    uint8_t status;
  } cases[] = {{{"MAR", ">=", "40"}, 2}, {{"MAR", ">", "40"}, 1}, {{"mar", "=", "40"}, 2}, {{"MAR", "<", "41"}, 2}};
  for (const auto& c : cases) {
    EnterConditions(Ardenia);
    EXPECT_EQ(Engine->EvalFacRelationships(c.params), 0);
    EXPECT_EQ(Engine->EventStatus, c.status) << c.params[1] << c.params[2];
  }
  // Only the two lines of the last case are left, because EnterConditions emptied the report
  // before it: the faction compared with, then 40 < 41 with its outcome.
  EXPECT_EQ(Engine->Report,
            (std::vector<std::string>{
                "Line 0: " + Values({"EvalFacRelationships: Evaluating versus", Marisc->GetFactionName()}),
                "Line 0: " + Values({"EvalFacRelationships:", Ardenia->GetFactionName(), "relationships with:",
                                     Marisc->GetFactionName(), "is", "40", "Evaluating", "40", "<", "41", ":",
                                     "True"})}));
  // A tag naming no faction counts one error, although its line has no arrow, and tests nothing.
  EnterConditions(Ardenia);
  EXPECT_EQ(Engine->EvalFacRelationships({"ZZZ", ">", "0"}), 1);
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{"Line 0:  EvalFacRelationships: Faction not found ZZZ"}));
  EXPECT_EQ(Engine->EventStatus, 2);
}

}  // namespace
}  // namespace tolk
