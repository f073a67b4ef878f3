// Tests of the script conditions on one region's state on the demo scenario: its owner (and the selection moving
// to it), sieges and blockades, victory points and objectives, the structures standing in it, and the refusal of
// region UIDs that name nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/global_paths.h"
#include "definitions/structures.h"
#include "factions/faction.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/event_states.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "support/test_services.h"
#include "script/condition_world_fixture.h"

namespace tolk {
namespace {

using testing::WorldHeld;
using testing::WorldStopped;
using Handler = int32_t (TScriptEngine::*)(const TScriptParams&);

// The demo's Volskayan battalion.
constexpr int32_t RegionVolBattalionDef = 17;
// This is a definition index, not a kind, although the FACALL test below also searches for kind 4.
// There the farm stands beside WorldFactoryDef, so that a search by kind can match two structures
// of different factions while a search by definition matches one.
constexpr int32_t RegionFarmDef = 4;

// Tests name a region by its position in the fixture's Empty list instead of by a fixed UID. Uid
// gives the text a script parameter needs and At the number for direct calls, so the same index in
// both always means the same region.
class RegionConditionsTest : public testing::ConditionWorldTest {
 protected:
  // The index must lie inside Empty. The tests use positions 0 to 2, so the fixture has to supply
  // at least three regions.
  std::string Uid(int32_t index) const { return std::to_string(Empty[static_cast<size_t>(index)]); }
  int32_t At(int32_t index) const { return Empty[static_cast<size_t>(index)]; }
};

// ---- EvalRgnOwned ----

TEST_F(RegionConditionsTest, EvalRgnOwnedTestsTheOwnerAndItsFriendsWithAndWithoutNot) {
  // The three regions cover the three situations of the table: region 0 belongs to Ardenia, region
  // 1 to nobody and region 2 to Volskia.
  AddStructure(At(0), testing::WorldCityDef, *Ardenia);
  AddStructure(At(2), testing::WorldCityDef, *Volskia);
  // The expected results rest on a city making its faction the owner and on region 1 having none,
  // so the test stops here if either is not so.
  ASSERT_EQ(Game.RegionCmns->GetOwner(At(0)), Ardenia);
  ASSERT_EQ(Game.RegionCmns->GetOwner(At(1)), nullptr);
  // Allies by side: Ardenia and Volskia on one side, Maritia on the other.
  rulSimpleLoyalty = true;
  Ardenia->Side = 1;
  Volskia->Side = 1;
  Maritia->Side = 2;
  struct Case {
    TFaction* Selected;
    TScriptParams Params;
    uint8_t Status;
  };
  // The spellings vary on purpose: " NOT" has a leading space, "not" is in lower case, and NOT
  // stands before or after FRIENDTOO. Worked example: Maritia is on side 2 and Volskia, the owner
  // of region 2, on side 1, so FRIENDTOO finds no friend and the test is false; with NOT added it
  // turns to WorldHeld.
  const std::vector<Case> cases = {
      {Ardenia, {Uid(0)}, WorldHeld},
      {Ardenia, {Uid(0), " NOT"}, WorldStopped},
      {Ardenia, {Uid(1)}, WorldStopped},
      {Ardenia, {Uid(1), "not"}, WorldHeld},
      // Nobody owns it, so no friend owns it either.
      {Ardenia, {Uid(1), "FriendToo"}, WorldStopped},
      {Ardenia, {Uid(1), "NOT", "FRIENDTOO"}, WorldHeld},
      // Another faction's region: only FRIENDTOO accepts an ally.
      {Ardenia, {Uid(2)}, WorldStopped},
      {Ardenia, {Uid(2), "FRIENDTOO"}, WorldHeld},
      {Maritia, {Uid(2), "FRIENDTOO"}, WorldStopped},
      {Maritia, {Uid(2), "FRIENDTOO", "NOT"}, WorldHeld},
      // The own region counts as a friend's.
      {Ardenia, {Uid(0), "FRIENDTOO"}, WorldHeld},
  };
  // Rows expecting WorldHeld follow rows expecting WorldStopped, so the verdict of one run must
  // not carry over into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Selected->GetFactionTag() + " " + c.Params[0] + (c.Params.size() > 1 ? " " + c.Params[1] : ""));
    Engine->SelFaction = c.Selected;
    // Run gives the number of errors, not the verdict: a condition that does not hold still
    // returns 0 and shows only in EventStatus.
    EXPECT_EQ(Run(&TScriptEngine::EvalRgnOwned, c.Params), 0);
    EXPECT_EQ(Engine->EventStatus, c.Status);
    // Without UPDATESEL the selection has to stay put, even where the region turns out to belong
    // to an ally.
    EXPECT_EQ(Engine->SelFaction, c.Selected);
  }
  Engine->SelFaction = Ardenia;
  Run(&TScriptEngine::EvalRgnOwned, {Uid(1), "NOT"});
  // The words follow the question and the last word the verdict after NOT: region 1 has no owner,
  // so "is not owned" is "True". The report holds this single line although the loop ran the
  // condition many times before.
  EXPECT_EQ(Engine->Report, std::vector<std::string>{Line(
                                {"EvalRgnOwned:", "Checking", Uid(1), Common(At(1)).Name, "is not owned", "True"})});
}

TEST_F(RegionConditionsTest, EvalRgnOwnedWithUpdateSelMovesTheSelectionToTheOwnerAlsoUnderNot) {
  AddStructure(At(0), testing::WorldCityDef, *Ardenia);
  rulSimpleLoyalty = true;
  Ardenia->Side = 1;
  Volskia->Side = 1;
  Maritia->Side = 2;
  // The record must exist for the comparisons below to mean anything. If it were nullptr,
  // SelRegion left at nullptr would equal it and a selection that never moved would pass.
  ASSERT_EQ(FoundRecord(*Ardenia, At(0)) != nullptr, true);

  // Both rounds start from Volskia with no region selected, so a move to Ardenia and its record is
  // visible each time.
  for (const bool negated : {false, true}) {
    SCOPED_TRACE(negated);
    Engine->SelFaction = Volskia;
    Engine->SetCurrentRegion(nullptr);
    TScriptParams params{Uid(0), "FRIENDTOO", "UpdateSel"};
    if (negated) params.push_back("NOT");
    EXPECT_EQ(Run(&TScriptEngine::EvalRgnOwned, params), 0);
    // The move follows the plain test, not the verdict. Volskia and Ardenia are both on side 1, so
    // the friend test is true and the selection moves; NOT then only turns the event to
    // WorldStopped.
    EXPECT_EQ(Engine->EventStatus, negated ? WorldStopped : WorldHeld);
    EXPECT_EQ(Engine->SelFaction, Ardenia);
    EXPECT_EQ(Engine->SelRegion, FoundRecord(*Ardenia, At(0)));
  }
  // A test that does not hold moves nothing.
  Engine->SelFaction = Maritia;
  Engine->SetCurrentRegion(nullptr);
  // Maritia is on side 2 and the owner on side 1, so the plain test is false this time and
  // UPDATESEL has nothing to follow.
  EXPECT_EQ(Run(&TScriptEngine::EvalRgnOwned, {Uid(0), "FRIENDTOO", "UPDATESEL"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  EXPECT_EQ(Engine->SelFaction, Maritia);
  EXPECT_EQ(Engine->SelRegion, nullptr);
}

// ---- Errors of the UID conditions ----

// Every error is one line and one error, and leaves the event as it was; a UID naming no region makes no record.
TEST_F(RegionConditionsTest, TheRegionConditionsReportTheirErrorsAndNeverFailTheEvent) {
  // Faction tells whether Ardenia is selected before the run, and Line holds the words of the one
  // report line expected.
  struct Case {
    Handler Run;
    TScriptParams Params;
    bool Faction;
    std::vector<std::string> Line;
  };
  // A well-formed number above the count of regions gets past the parameter check and fails only
  // at the lookup, which has a message of its own.
  const std::string unknownUid = std::to_string(Game.RegionCmns->Count() + 5);
  // Two errors must be kept apart. Text that is no number, an absent parameter and "-1" are "not a
  // known region", while a number such as "-7" or unknownUid is an "Unknown Region". EvalRgnStruc
  // has no row without a faction, because it takes the faction from its second parameter.
  const std::vector<Case> cases = {
      {&TScriptEngine::EvalRgnOwned, {"1", "2", "3", "4", "5"}, true,
       {"=> EvalRgnOwned command, syntax is: EvalRgnOwned = RegionUID  [;NOT] [;FriendToo] [;UpdateSel]"}},
      {&TScriptEngine::EvalRgnOwned, {Uid(0)}, false, {"=> EvalRgnOwned: No faction selected"}},
      {&TScriptEngine::EvalRgnOwned, {"Paris"}, true,
       {"=> EvalRgnOwned: Param0 is not a known region (check if the alias is valid):", "Paris"}},
      {&TScriptEngine::EvalRgnOwned, {"-1", "NOT"}, true,
       {"=> EvalRgnOwned: Param0 is not a known region (check if the alias is valid):", "-1"}},
      {&TScriptEngine::EvalRgnOwned, {unknownUid, "NOT"}, true,
       {"=> EvalRgnOwned, Unknown Region, UID:", unknownUid}},
      {&TScriptEngine::NotEnemy, {Uid(0), "NOT"}, true, {"=> NotEnemy command, syntax is: NotEnemy = RegionUID"}},
      {&TScriptEngine::NotEnemy, {Uid(0)}, false, {"=> NotEnemy: No faction selected"}},
      {&TScriptEngine::NotEnemy, {"x"}, true,
       {"=> NotEnemy: Param0 is not a known region (check if the alias is valid):", "x"}},
      {&TScriptEngine::NotEnemy, {unknownUid}, true, {"=> NotEnemy, Unknown Region, UID:", unknownUid}},
      {&TScriptEngine::EvalRgnVP, {Uid(0), "NOT", "X"}, true,
       {"=> EvalRgnVP command, syntax is: EvalRgnVP = RegionUID [;NOT]"}},
      {&TScriptEngine::EvalRgnVP, {Uid(0)}, false, {"=> EvalRgnVP: No faction selected"}},
      {&TScriptEngine::EvalRgnVP, {"-1"}, true,
       {"=> EvalRgnVP: Param0 is not a known region (check if the alias is valid):", "-1"}},
      {&TScriptEngine::EvalRgnVP, {"-7", "NOT"}, true, {"=> EvalRgnVP, Unknown Region, UID:", "-7"}},
      {&TScriptEngine::EvalRgnObj, {Uid(0), "NOT", "X"}, true,
       {"=> EvalRgnObj command, syntax is: EvalRgnObj = RegionUID [;NOT]"}},
      {&TScriptEngine::EvalRgnObj, {Uid(0)}, false, {"=> EvalRgnObj: No faction selected"}},
      {&TScriptEngine::EvalRgnObj, {}, true,
       {"=> EvalRgnObj: Param0 is not a known region (check if the alias is valid):", ""}},
      {&TScriptEngine::EvalRgnObj, {unknownUid, "NOT"}, true, {"=> EvalRgnObj, Unknown Region, UID:", unknownUid}},
      {&TScriptEngine::EvalBesieged, {"ALL", "NOT", "X"}, true,
       {"=> EvalBesieged command, syntax is: EvalBesieged = [ALL] [;NOT]"}},
      {&TScriptEngine::EvalBesieged, {}, false, {"=> EvalBesieged: No faction selected"}},
      {&TScriptEngine::EvalBesieged, {"NOT"}, true, {"=> EvalBesieged: No region selected"}},
      {&TScriptEngine::EvalBlockaded, {"ALL", "NOT", "X"}, true,
       {"=> EvalBlockaded command, syntax is: EvalBlockaded = ALL [;NOT]"}},
      {&TScriptEngine::EvalBlockaded, {}, false, {"=> EvalBlockaded: No faction selected"}},
      {&TScriptEngine::EvalBlockaded, {"NOT"}, true, {"=> EvalBlockaded: No region selected"}},
      {&TScriptEngine::EvalRgnStruc, {Uid(0), "FACALL"}, true,
       {"=> EvalRgnStruc command, syntax is: EvalRgnStruc = RegionUID; <FactionValue>; <StructureSearchType (one of "
        "STRUCKIND, STRUCDEF, STRUCSUB, STRUCFAM, STRUCATR) value >[;NOT]"}},
      {&TScriptEngine::EvalRgnStruc, {Uid(0), "FACALL", "STRUCKIND 2", "NOT", "X"}, true,
       {"=> EvalRgnStruc command, syntax is: EvalRgnStruc = RegionUID; <FactionValue>; <StructureSearchType (one of "
        "STRUCKIND, STRUCDEF, STRUCSUB, STRUCFAM, STRUCATR) value >[;NOT]"}},
      {&TScriptEngine::EvalRgnStruc, {"Rome", "FACALL", "STRUCKIND 2"}, true,
       {"=> EvalRgnStruc: Param0 is not a known region (check if the alias is valid):", "Rome"}},
      {&TScriptEngine::EvalRgnStruc, {unknownUid, "ARD", "STRUCKIND 2", "NOT"}, true,
       {"=> EvalRgnStruc, Unknown Region, UID:", unknownUid}},
  };
  const int32_t ardeniaRecords = Ardenia->Regions->Count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line[0]);
    Engine->SelFaction = c.Faction ? Ardenia : nullptr;
    // With no region selected, the rows of EvalBesieged and EvalBlockaded that have a faction
    // reach "No region selected". Their rows without a faction lack both, and expect the faction
    // to be reported first.
    Engine->SetCurrentRegion(nullptr);
    EXPECT_EQ(Run(c.Run, c.Params), 1);
    // NOT does not turn an error into a verdict: the rows with NOT expect the same WorldHeld as
    // those without it.
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line(c.Line)});
    EXPECT_EQ(Ardenia->Regions->Count(), ardeniaRecords);
  }
}

// ---- NotEnemy, EvalRgnVP, EvalRgnObj ----

TEST_F(RegionConditionsTest, NotEnemyFailsWhereAnActiveEnemyStackBesiegesTheFaction) {
  TGroup* enemy = Volskia->CreateUnitInRegion(At(0), RegionVolBattalionDef, false, false);
  ASSERT_NE(enemy, nullptr);
  // Any stack that is to count as an enemy here must not be passive, so the posture is set
  // explicitly instead of relying on what creation gives.
  enemy->Posture = 0;
  // The stack was created directly, so the region's group data is brought up to date before the
  // condition looks at it.
  Game.RegionCmns->Update(At(0), RegionUpdateGroups);
  Engine->SelFaction = Ardenia;
  EXPECT_EQ(Run(&TScriptEngine::NotEnemy, {Uid(0)}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  // The trailing spaces in "Not Enemy to " and "result is " belong to the expected text; trimming
  // them would break the exact comparison.
  EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({"NotEnemy:", "Checking", Uid(0), Common(At(0)).Name,
                                                           "Not Enemy to ", Ardenia->GetFactionName() + ": result is ",
                                                           "False"})});
  // NOT is not read: a region without enemies holds, whatever the extra word.
  EXPECT_EQ(Run(&TScriptEngine::NotEnemy, {Uid(1)}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  // A passive stack besieges nobody.
  enemy->Posture = psPassive;
  // No Update follows the change of posture, so NotEnemy is expected to look at the posture at the
  // time of the call.
  EXPECT_EQ(Run(&TScriptEngine::NotEnemy, {Uid(0)}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
}

TEST_F(RegionConditionsTest, EvalRgnVPAndEvalRgnObjHoldOnlyWhatTheFactionHolds) {
  AddStructure(At(0), testing::WorldCityDef, *Ardenia);
  AddStructure(At(1), testing::WorldCityDef, *Ardenia);
  // Ardenia owns both regions, so only the points differ: with 5 the presence test holds, and with
  // 0 it fails although the region is owned.
  Common(At(0)).VP = 5;
  Common(At(1)).VP = 0;
  Ardenia->SetObjective(At(0), 3);
  // Region 0 is an objective of both factions but is held by Ardenia alone, which separates having
  // an objective from holding it.
  Volskia->SetObjective(At(0), 3);
  struct Case {
    Handler Run;
    TFaction* Selected;
    TScriptParams Params;
    uint8_t Status;
    const char* Words;
  };
  // Words depend on NOT alone and Status on the result. Worked example: for Volskia, region 0 is
  // an objective but not held, so the plain test is false; with NOT the words are "for the absence
  // of objective" and the verdict is True.
  const std::vector<Case> cases = {
      {&TScriptEngine::EvalRgnVP, Ardenia, {Uid(0)}, WorldHeld, "for the presence of VP"},
      {&TScriptEngine::EvalRgnVP, Ardenia, {Uid(0), "NOT"}, WorldStopped, "for the absence of VP"},
      {&TScriptEngine::EvalRgnVP, Ardenia, {Uid(1)}, WorldStopped, "for the presence of VP"},
      {&TScriptEngine::EvalRgnVP, Ardenia, {Uid(1), "Not"}, WorldHeld, "for the absence of VP"},
      {&TScriptEngine::EvalRgnVP, Volskia, {Uid(0)}, WorldStopped, "for the presence of VP"},
      {&TScriptEngine::EvalRgnObj, Ardenia, {Uid(0)}, WorldHeld, "for the presence of objective"},
      {&TScriptEngine::EvalRgnObj, Ardenia, {Uid(0), "NOT"}, WorldStopped, "for the absence of objective"},
      // Not an objective of Ardenia there.
      {&TScriptEngine::EvalRgnObj, Ardenia, {Uid(1)}, WorldStopped, "for the presence of objective"},
      // Volskia's objective, held by Ardenia's city.
      {&TScriptEngine::EvalRgnObj, Volskia, {Uid(0)}, WorldStopped, "for the presence of objective"},
      {&TScriptEngine::EvalRgnObj, Volskia, {Uid(0), "NOT"}, WorldHeld, "for the absence of objective"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Words) + " " + c.Params[0] + " " + c.Selected->GetFactionTag());
    Engine->SelFaction = c.Selected;
    EXPECT_EQ(Run(c.Run, c.Params), 0);
    EXPECT_EQ(Engine->EventStatus, c.Status);
    const std::string label = c.Run == &TScriptEngine::EvalRgnVP ? "EvalRgnVP:" : "EvalRgnObj:";
    // The region's name is looked up by turning the parameter back into a number, so the first
    // parameter of every row must be a plain UID.
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({label, "Checking", c.Params[0],
                                                             Common(std::stoi(c.Params[0])).Name, c.Words,
                                                             c.Status == WorldHeld ? "True" : "False"})});
  }
}

// ---- EvalBesieged, EvalBlockaded ----

TEST_F(RegionConditionsTest, EvalBesiegedAndEvalBlockadedReadTheSelectedRecordOrTheCityOwners) {
  AddStructure(At(0), testing::WorldCityDef, *Volskia);
  // Each faction keeps its own record of the same region. Ardenia has no structure here and gets
  // its record through Record, while Volskia's should exist already because of the city and is
  // only looked up.
  TRegion* own = Record(*Ardenia, At(0));
  TRegion* city = FoundRecord(*Volskia, At(0));
  ASSERT_NE(city, nullptr);
  struct Case {
    Handler Run;
    bool OwnFlag;   // the selected record besieged / blockaded
    bool CityFlag;  // the city owner's record besieged / blockaded
    TScriptParams Params;
    uint8_t Status;
  };
  // Without ALL the selected record decides, with ALL the city owner's. Worked example: own flag
  // true and city flag false gives WorldHeld with no parameters, WorldStopped with ALL, and
  // WorldHeld again with ALL and NOT.
  const std::vector<Case> cases = {
      {&TScriptEngine::EvalBesieged, true, false, {}, WorldHeld},
      {&TScriptEngine::EvalBesieged, true, false, {"NOT"}, WorldStopped},
      {&TScriptEngine::EvalBesieged, false, true, {}, WorldStopped},
      {&TScriptEngine::EvalBesieged, false, true, {"not"}, WorldHeld},
      {&TScriptEngine::EvalBesieged, false, true, {"ALL"}, WorldHeld},
      {&TScriptEngine::EvalBesieged, true, false, {"all", "NOT"}, WorldHeld},
      {&TScriptEngine::EvalBesieged, true, false, {"ALL"}, WorldStopped},
      {&TScriptEngine::EvalBlockaded, true, false, {}, WorldHeld},
      {&TScriptEngine::EvalBlockaded, true, false, {"NOT"}, WorldStopped},
      {&TScriptEngine::EvalBlockaded, false, true, {}, WorldStopped},
      {&TScriptEngine::EvalBlockaded, false, true, {"ALL"}, WorldHeld},
      {&TScriptEngine::EvalBlockaded, true, false, {"ALL", "NOT"}, WorldHeld},
  };
  for (const Case& c : cases) {
    const bool besieged = c.Run == &TScriptEngine::EvalBesieged;
    SCOPED_TRACE(std::string(besieged ? "besieged " : "blockaded ") + std::to_string(c.OwnFlag) +
                 std::to_string(c.CityFlag) + (c.Params.empty() ? "" : " " + c.Params[0]));
    // The flag columns serve both conditions. In a blockade row both Besieged fields are cleared,
    // and in a siege row both harbors work, so a condition reading the other's field would give a
    // wrong result.
    own->Besieged = besieged && c.OwnFlag;
    city->Besieged = besieged && c.CityFlag;
    // A blockade is stored the other way round, as a harbor that does not operate: in a blockade
    // row with OwnFlag true this gives !(true && true), so HarborOperating becomes false.
    own->HarborOperating = !(!besieged && c.OwnFlag);
    city->HarborOperating = !(!besieged && c.CityFlag);
    Engine->SelFaction = Ardenia;
    Engine->SetCurrentRegion(own);
    EXPECT_EQ(Run(c.Run, c.Params), 0);
    EXPECT_EQ(Engine->EventStatus, c.Status);
  }
  // The two reports below use the flags left by the last row of the table: nobody besieged,
  // Ardenia's record blockaded and Volskia's not. A row added at the end with other flags would
  // change the expected words.
  Engine->SelFaction = Ardenia;
  Engine->SetCurrentRegion(own);
  Run(&TScriptEngine::EvalBesieged, {"ALL"});
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"EvalBesieged:", "Checking", Uid(0), Common(At(0)).Name,
                                           "is this faction is under siege:", std::to_string(Volskia->UID),
                                           Volskia->GetFactionName(), "False"})});
  // The report names the faction whose record was read: Volskia, the city's owner, for ALL above,
  // and the selected Ardenia here.
  Run(&TScriptEngine::EvalBlockaded, {});
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"EvalBlockaded:", "Checking", Uid(0), Common(At(0)).Name,
                                           "if this faction is under blockade", std::to_string(Ardenia->UID),
                                           Ardenia->GetFactionName(), "True"})});
}

TEST_F(RegionConditionsTest, EvalBesiegedWithAllWhereNoCityStandsFailsUnlessNegated) {
  Engine->SelFaction = Ardenia;
  Engine->SetCurrentRegion(Record(*Ardenia, At(1)));
  // The selected record is besieged on purpose: with ALL it must not stand in for the missing city
  // owner's record.
  Record(*Ardenia, At(1))->Besieged = true;
  for (const Handler handler : {&TScriptEngine::EvalBesieged, &TScriptEngine::EvalBlockaded}) {
    const std::string label = handler == &TScriptEngine::EvalBesieged ? "EvalBesieged:" : "EvalBlockaded:";
    SCOPED_TRACE(label);
    // Finding no owner is a verdict and not an error, so Run returns 0 and NOT can turn the result
    // round.
    EXPECT_EQ(Run(handler, {"ALL"}), 0);
    EXPECT_EQ(Engine->EventStatus, WorldStopped);
    EXPECT_EQ(Engine->Report, std::vector<std::string>{Line({label, "Checking", Uid(1), Common(At(1)).Name,
                                                             "no faction owns a structure here", "False"})});
    EXPECT_EQ(Run(handler, {"ALL", "NOT"}), 0);
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
  }
}

// ---- EvalRgnStruc ----

TEST_F(RegionConditionsTest, EvalRgnStrucFindsStructuresBySearchType) {
  // The station carries the values the searches below look for: STRUCKIND 3, STRUCSUB 3, STRUCFAM
  // 9 and two attributes, of which *Railroad1* is searched for and *Railroad2* is absent.
  const int32_t station = AddStrucDef("Station", 3, "*Supply*|*Railroad1*", 3, 9);
  AddStructure(At(0), testing::WorldCityDef, *Ardenia);
  AddStructure(At(0), station, *Ardenia);
  // These strings need names because the table keeps only their c_str pointers; a temporary would
  // be gone before the loop reads it.
  const std::string stationDef = "STRUCDEF " + std::to_string(station);
  // The index just below the station's must be a definition that does not stand in the region, so
  // it must not be the city's.
  const std::string otherDef = "STRUCDEF " + std::to_string(station - 1);
  struct Case {
    const char* Search;
    uint8_t Status;
  };
  const std::vector<Case> cases = {
      {"STRUCKIND 2", WorldHeld},     {"STRUCKIND 3", WorldHeld},  {"STRUCKIND 4", WorldStopped},
      {stationDef.c_str(), WorldHeld}, {otherDef.c_str(), WorldStopped}, {"strucsub 3", WorldHeld},
      {"STRUCSUB 4", WorldStopped},   {"STRUCFAM 9", WorldHeld},   {"STRUCFAM 8", WorldStopped},
      {"STRUCATR *Railroad1*", WorldHeld}, {"STRUCATR *Railroad2*", WorldStopped},
      // Without a search type every structure matches.
      {"ANY", WorldHeld},
      // The last search word found decides: STRUCATR comes after STRUCKIND.
      {"STRUCKIND 2 STRUCATR", WorldStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Search);
    for (const bool negated : {false, true}) {
      // The selection starts at Volskia so that the move to the faction named by the tag shows up
      // in every round.
      Engine->SelFaction = Volskia;
      TScriptParams params{Uid(0), "ARD", c.Search};
      if (negated) params.push_back("NOT");
      EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, params), 0);
      // Comparing with != flips the expectation under NOT: a row with WorldHeld expects (true) !=
      // true, that is false, so the negated run must stop the event.
      EXPECT_EQ(Engine->EventStatus == WorldHeld, (c.Status == WorldHeld) != negated);
      // The named faction and its record become the selection.
      EXPECT_EQ(Engine->SelFaction, Ardenia);
      EXPECT_EQ(Engine->SelRegion, FoundRecord(*Ardenia, At(0)));
    }
  }
  Run(&TScriptEngine::EvalRgnStruc, {Uid(0), "ARD", "STRUCKIND 2", "NOT"});
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"EvalRgnStruc:", "Checking", Uid(0), Common(At(0)).Name,
                                           "for the absence of a particular structure", "False"})});
}

TEST_F(RegionConditionsTest, EvalRgnStrucWithFacAllSelectsTheFactionOfTheLastMatch) {
  AddStructure(At(0), testing::WorldFactoryDef, *Ardenia);
  AddStructure(At(0), RegionFarmDef, *Volskia);
  AddStructure(At(0), testing::WorldCityDef, *Maritia);
  // The faction of the later of the two production sites in the region's list.
  const TStructures& listed = Common(At(0)).Structures;
  // The order of the region's list is not taken for granted. The loop runs to the end and
  // overwrites earlier finds, so it keeps the last structure of kind 4, just as FACALL is expected
  // to.
  TFaction* later = nullptr;
  for (int32_t i = 0; i < listed.Count(); ++i)
    if (listed.Get(i)->GetKind() == 4) later = listed.Get(i)->Faction;
  // The first row of the table uses this faction and the loop dereferences it, so the search must
  // have found one of the two owners.
  ASSERT_TRUE(later == Ardenia || later == Volskia);
  struct Case {
    std::string Search;
    TFaction* Selected;
  };
  const std::vector<Case> cases = {{"STRUCKIND 4", later},
                                   {"STRUCDEF " + std::to_string(testing::WorldFactoryDef), Ardenia},
                                   {"STRUCDEF " + std::to_string(RegionFarmDef), Volskia},
                                   {"STRUCKIND 2", Maritia}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Search);
    // Starting from no faction at all also shows that this condition, unlike EvalRgnOwned, works
    // without a selected one.
    Engine->SelFaction = nullptr;
    Engine->SetCurrentRegion(nullptr);
    EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {Uid(0), "FACALL", c.Search}), 0);
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
    EXPECT_EQ(Engine->SelFaction, c.Selected);
    EXPECT_EQ(Engine->SelRegion, FoundRecord(*c.Selected, At(0)));
  }
  // No match moves nothing.
  Engine->SelFaction = Maritia;
  Engine->SetCurrentRegion(nullptr);
  EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {Uid(0), "FACALL", "STRUCKIND 1"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  EXPECT_EQ(Engine->SelFaction, Maritia);
  // FACALL is one exact word: in lower case it is read as a tag that names nobody.
  EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {Uid(0), "facall", "STRUCKIND 4"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldStopped);
  // A tag replaces the selection even when it names nobody, so Maritia is gone here, whereas the
  // FACALL search without a match just above kept it.
  EXPECT_EQ(Engine->SelFaction, nullptr);
}

TEST_F(RegionConditionsTest, EvalRgnStrucWithMinusOneReadsTheSelectedRegionAndOtherwiseExitsQuietly) {
  AddStructure(At(2), testing::WorldCityDef, *Ardenia);
  Engine->SelFaction = Ardenia;
  Engine->SetCurrentRegion(nullptr);
  // Here "-1" stands for the selected region. With none selected the condition leaves without a
  // verdict: no error is counted, the event stays as it was and only a warning is written.
  EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {"-1", "ARD", "STRUCKIND 2"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->Report,
            std::vector<std::string>{Line({"[Warning] EvalRgnStruc", "The region is still at -1, exiting silently."})});
  // As no verdict is reached, NOT has nothing to turn round and the event still holds.
  EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {"-1", "ARD", "STRUCKIND 2", "NOT"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);

  // With a record selected, "-1" means that record's region, here region 2, where Ardenia's city
  // of kind 2 is found.
  Engine->SetCurrentRegion(FoundRecord(*Ardenia, At(2)));
  EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {"-1", "ARD", "STRUCKIND 2"}), 0);
  EXPECT_EQ(Engine->EventStatus, WorldHeld);
  EXPECT_EQ(Engine->SelRegion, FoundRecord(*Ardenia, At(2)));
}

// A tag naming no faction, or a faction without a structure there, finds nothing and makes no record.
TEST_F(RegionConditionsTest, EvalRgnStrucNamingNoFactionFindsNoStructure) {
  AddStructure(At(0), testing::WorldCityDef, *Ardenia);
  const int32_t volskiaRecords = Volskia->Regions->Count();
  struct Case {
    const char* Tag;
    TFaction* Selected;
  };
  for (const Case& c : {Case{"XYZ", nullptr}, Case{"VOL", Volskia}}) {
    SCOPED_TRACE(c.Tag);
    Engine->SelFaction = Ardenia;
    // Starting at Ardenia's own record makes both outcomes visible: "XYZ" has to clear faction and
    // region, and "VOL" has to replace them.
    Engine->SetCurrentRegion(FoundRecord(*Ardenia, At(0)));
    EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {Uid(0), c.Tag, "STRUCKIND 2"}), 0);
    EXPECT_EQ(Engine->EventStatus, WorldStopped);
    EXPECT_EQ(Engine->SelFaction, c.Selected);
    // FoundRecord takes a faction by reference, so the unknown tag, which has none, is handled
    // apart.
    EXPECT_EQ(Engine->SelRegion, c.Selected ? FoundRecord(*c.Selected, At(0)) : nullptr);
    // The selection is not reset before this run: the tag decides which faction is searched, not
    // what the first run left selected.
    EXPECT_EQ(Run(&TScriptEngine::EvalRgnStruc, {Uid(0), c.Tag, "STRUCKIND 2", "NOT"}), 0);
    EXPECT_EQ(Engine->EventStatus, WorldHeld);
  }
  EXPECT_EQ(Volskia->Regions->Count(), volskiaRecords);
}

// ---- Through the parser ----

// In a script the owner test moves the selection for the lines after it, and a region UID naming nothing is an
// error that leaves the event to its other conditions.
TEST_F(RegionConditionsTest, AScriptFollowsTheOwnerAndCountsAnUnknownRegionAsAnError) {
  testing::TempFolder folder;
  // Script reports, events and includes are located through global paths, so they are pointed into
  // the temporary folder before anything is parsed.
  ScriptReportBase = folder.Root + "Scripts\\ScriptReport";
  ScriptPreParseFile = folder.Root + "Scripts\\ScriptPreParse.txt";
  ScriptPostParseFile = folder.Root + "Scripts\\ScriptPostParse.txt";
  EventsFolder = folder.Root + "Events";
  IncludesFolder = folder.Root + "Includes";
  AddStructure(At(0), testing::WorldCityDef, *Ardenia);
  rulSimpleLoyalty = true;
  Ardenia->Side = 1;
  Volskia->Side = 1;
  // The two amounts reveal who is selected: the script begins with VOL, and its test for 123 holds
  // only if the owner test has moved the selection to Ardenia. With Volskia's 7 the event would
  // not occur.
  Ardenia->SetMoney(123);
  Volskia->SetMoney(7);
  const std::string unknownUid = std::to_string(Game.RegionCmns->Count() + 1);
  TScriptEngine& engine = *Game.ScriptEngine;
  // The report numbers these lines from 0, so the two EvalRgnOwned lines are 3 and 9. Inserting or
  // removing a line means adjusting the numbers expected at the end.
  engine.ScriptLines = {
      "SelectFaction = VOL",
      "StartEvent = Border Fort|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalRgnOwned = " + Uid(0) + ";FRIENDTOO;UPDATESEL",
      "EvalMoney = =;123",
      "Actions",
      "EndEvent",
      "StartEvent = Lost Province|1|0|NULL|NULL|NULL|NULL",
      "Conditions",
      "EvalRgnOwned = " + unknownUid,
      "Actions",
      "EndEvent",
  };
  const int32_t records = Ardenia->Regions->Count();
  // The one error is the unknown region of "Lost Province"; the conditions of "Border Fort" add
  // none.
  EXPECT_EQ(engine.Parse(ScriptReportBase), 1);
  const TEventState* border = Game.EventStates->FindByName("Border Fort");
  ASSERT_NE(border, nullptr);
  EXPECT_EQ(border->Occurences, 1);
  const TEventState* lost = Game.EventStates->FindByName("Lost Province");
  ASSERT_NE(lost, nullptr);
  // The failed lookup gives no verdict and the event has no other condition to stop it, so it
  // takes place all the same.
  EXPECT_EQ(lost->Occurences, 1);
  EXPECT_EQ(Ardenia->Regions->Count(), records);
  const auto has = [&engine](const std::string& line) {
    for (const std::string& reported : engine.Report)
      if (reported == line) return true;
    return false;
  };
  EXPECT_TRUE(has("Line 3:  EvalRgnOwned: Checking " + Uid(0) + " " + Common(At(0)).Name + " is owned True"));
  EXPECT_TRUE(has("Line 9:  => EvalRgnOwned, Unknown Region, UID: " + unknownUid));
  // The path globals outlive this test and are put back for whatever runs after it.
  ResetGlobalPaths();
}

}  // namespace
}  // namespace tolk
