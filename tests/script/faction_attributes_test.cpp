// Tests of the script actions on a faction's attributes, on the progress of its research items (with the effects
// and the triggered event of a mastered one) and on its national, claimed and de jure regions, on the demo scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"
#include "script_world_fixture.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// The research the scripts master: the last UID of the table, its modifier group the demo's public schooling
// (row 130 +10), its event one that raises the faction's technology attribute.
constexpr int32_t Reform = 12;
// A gap inside the table, which lets the tests tell a UID without a definition (11) from one
// beyond the end (13).
constexpr int32_t MissingResearch = 11;
constexpr int32_t PublicSchooling = 4;
constexpr int32_t SchoolingRow = 130;

// Gives each test a small research table, an event file in the scratch folder and a faction
// without research. Most tests then call the engine's handlers directly and compare the number of
// errors, the report and the faction's data; a few run whole scripts through RunActions.
class FactionAttributesTest : public ScriptWorldTest {
 protected:
  FactionAttributesTest() {
    ResSctReportBase = Scratch.Root + "ResReports";
    // The event file is looked for here, so the folder has to point into the scratch folder before
    // a research is mastered.
    EventsFolder = Scratch.Root + "Events";
    Scratch.Write("ResReports/.keep", "");
    // The file name and the event name must match TemplateFile and Triggers of the reform's
    // definition in SetUp. The event selects no faction itself, so the 3 it stores in attribute 10
    // lands on whichever faction the triggered run was given.
    Scratch.Write("Events/Reforms.sct",
                   "// The event the reform opens.\r\n"
                   "StartEvent = ReformPassed|999|0|NULL|NULL|NULL|NULL\r\n"
                   "Actions\r\n"
                   "SetFactionAttribute = 10; 3\r\n"
                   "EndEvent\r\n");
  }

  // The base runs first, so that the rule, the table and the emptied research list set here are
  // what the tests find.
  void SetUp() override {
    ScriptWorldTest::SetUp();
    rulResearches = true;
    // A table of UIDs 0 .. 12 with no definition of UID 11.
    Game.ResearchDefs = std::make_unique<TResearchDefs>();
    // This makes twelve definitions for the thirteen UIDs 0 to 12, so the number of definitions is
    // not the last UID plus one: 12 has to be accepted although only twelve entries exist.
    for (int32_t uid = 0; uid <= Reform; ++uid) {
      if (uid == MissingResearch) continue;
      auto def = std::make_unique<TResearchDef>();
      def->UID = uid;
      def->Kind = 1;
      def->Name = "Research " + std::to_string(uid);
      if (uid == Reform) {
        def->Name = "Great reform";
        // These fields give a mastered reform its two visible effects: group 4 raises row 130 by
        // 10, and the triggered event sets attribute 10 to 3.
        def->FacModAdd.Add(PublicSchooling);
        def->Triggers = "ReformPassed";
        def->TemplateFile = "Reforms.sct";
      }
      Game.ResearchDefs->Add(std::move(def));
    }
    // Starting from an empty list lets the tests read Count() as the number of items their own
    // calls added.
    Ard->Research->Clear();
  }

  static std::string Text(const std::string& values) { return "Line 0:  " + values; }
  static std::vector<std::string> Texts(const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    for (const std::string& value : values) lines.push_back(Text(value));
    return lines;
  }
  // The definition is used without a null check, so the UID must be one the region table holds.
  static std::string RegionName(int32_t uid) { return RegionDefs->Get(uid)->Name; }
  // A land region of the map that Ardenia neither holds as national nor claims.
  int32_t ForeignRegion() {
    const TIntList national = Ard->GetNationalRegions();
    const TIntList claimed = Ard->GetClaimedRegions();
    // Searches from the highest UID down and stops before 0, so region 0, which the removals treat
    // specially, is never handed out. If nothing fits, the result is -1 and the callers'
    // assertions stop the test.
    for (int32_t uid = RegionDefs->Count() - 1; uid > 0; --uid)
      if (RegionDefs->IsLandRegion(uid) && !national.Contains(uid, false) && !claimed.Contains(uid, false))
        return uid;
    return -1;
  }
};

// ---- Attributes ----

TEST_F(FactionAttributesTest, AnAttributeIsSetWithinItsRangeAndOtherwiseCleared) {
  // A number outside the range is an error, but it still changes the faction: the attribute goes
  // to -1 instead of keeping its former value.
  const std::string outOfRange = "=> SetFactionAttribute: Attribute Value out of range, set to NoUID.";
  // The rows run in order on one faction, which makes the clearing visible: attribute 10 takes 3
  // and then drops to -1 when 4 is refused. The limits differ by kind, with 2 the highest for 20
  // and 90 while 10 and 120 accept 3. Blanks around a piece, as in "110 ", do not matter.
  const struct {
    TScriptParams pieces;
    int32_t errors;
    int32_t code;   // the attribute looked at afterwards
    int32_t value;  // its value afterwards
    std::string line;
  } cases[] = {
      {{"20", " 3"}, 1, 20, -1, outOfRange},
      {{"20", " 2"}, 0, 20, 2, "SetFactionAttribute: Attribute \"Trade\" of Faction " + Ard->GetFactionName() + " set to 2"},
      {{"20", "0"}, 0, 20, 0, "SetFactionAttribute: Attribute \"Trade\" of Faction " + Ard->GetFactionName() + " set to 0"},
      {{"20", "-1"}, 1, 20, -1, outOfRange},
      {{"10", "3"}, 0, 10, 3, "SetFactionAttribute: Attribute \"Tech\" of Faction " + Ard->GetFactionName() + " set to 3"},
      {{"10", "4"}, 1, 10, -1, outOfRange},
      {{"90", "2"}, 0, 90, 2, "SetFactionAttribute: Attribute \"Education\" of Faction " + Ard->GetFactionName() + " set to 2"},
      {{"90", "3"}, 1, 90, -1, outOfRange},
      {{"120", "3"}, 0, 120, 3,
       "SetFactionAttribute: Attribute \"Organization\" of Faction " + Ard->GetFactionName() + " set to 3"},
      {{"110 ", "1"}, 0, 110, 1,
       "SetFactionAttribute: Attribute \"Bureaucracy\" of Faction " + Ard->GetFactionName() + " set to 1"},
  };
  for (const auto& c : cases) {
    const std::string label = c.pieces[0] + ";" + c.pieces[1];
    // Handlers append to the report, so it is emptied before each row to compare that row's line
    // alone.
    Engine->Report.clear();
    EXPECT_EQ(Engine->SetFactionAttribute(c.pieces), c.errors) << label;
    EXPECT_EQ(Ard->Attributes->GetAttribute(c.code), c.value) << label;
    EXPECT_EQ(Engine->Report, Texts({c.line})) << label;
  }
}

// Unlike a value out of range, these faults leave the attribute as it was. The checks stop at the
// first fault: three pieces without a selected faction give only the line about the number of
// parameters.
TEST_F(FactionAttributesTest, AnAttributeLineThatFailsItsChecksChangesNothing) {
  // The 1 differs both from the 2 that some rows try to store in attribute 20 and from the -1 of a
  // cleared one, so either change would show.
  Ard->Attributes->SetAttribute20(1);
  const struct {
    TScriptParams pieces;
    bool faction;
    std::string line;
  } cases[] = {
      {{"20"}, true,
       "=> SetFactionAttribute, need to have exactly 2 parameter: The Attribute Kind (e.g. $fatTech) and the Attribute "
       "Value (e.g. $fatTechStandart)"},
      {{"20", "2", "1"}, false,
       "=> SetFactionAttribute, need to have exactly 2 parameter: The Attribute Kind (e.g. $fatTech) and the Attribute "
       "Value (e.g. $fatTechStandart)"},
      {{"20", "2"}, false, "=> SetFactionAttribute: No faction selected"},
      {{"$fatTrade", "x"}, true, "=> SetFactionAttribute: Parameter 1 is not a number. Check if correct Alias used."},
      {{"20", "$fatTradeHigh"}, true, "=> SetFactionAttribute: Parameter 2 is not a number. Check if correct Alias used."},
      {{"25", "1"}, true, "=> SetFactionAttribute: Unknown Attribute Kind."},
      {{"130", "1"}, true, "=> SetFactionAttribute: Unknown Attribute Kind."},
  };
  for (const auto& c : cases) {
    Engine->Report.clear();
    Engine->SelFaction = c.faction ? Ard : nullptr;
    EXPECT_EQ(Engine->SetFactionAttribute(c.pieces), 1) << c.line;
    EXPECT_EQ(Engine->Report, Texts({c.line}));
    EXPECT_EQ(Ard->Attributes->GetAttribute(20), 1) << c.line;
  }
}

// ---- Research ----

TEST_F(FactionAttributesTest, AResearchMasteredByScriptIsAddedReportedAndTakesEffectOnce) {
  // Neither effect may be present beforehand, or the checks after mastering would prove nothing.
  ASSERT_EQ(Ard->FM_GetFacModValue(SchoolingRow), 0);
  ASSERT_NE(Ard->Attributes->GetAttribute(10), 3);
  EXPECT_EQ(Engine->SetTechDiscovery({"12", " 100"}), 0);
  EXPECT_EQ(Engine->Report, Texts({"SetTechDiscovery: RI not known, will be added",
                                    "SetTechDiscovery: Discovery Percentage for RI 12 set to 100"}));
  const TResearchItem* item = Ard->Research->GetByDefUID(Reform);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Name, "Great reform");
  EXPECT_EQ(item->Kind, 1);
  EXPECT_EQ(item->TurnKnown, Game.CurrentTurn);
  EXPECT_TRUE(item->IsMastered());
  // Its modifier group is the faction's, and its event ran for the faction.
  EXPECT_EQ(Ard->FM_GetFacModValue(SchoolingRow), 10);
  EXPECT_EQ(Ard->Attributes->GetAttribute(10), 3);

  // Attribute 10 is put back to 0 so that a second run of the event would show by raising it to 3
  // again.
  Ard->Attributes->SetAttribute10(0);
  Engine->Report.clear();
  // Changing a mastered item is refused with a plain report line and a result of 0, so a script
  // that repeats the command gains no error.
  EXPECT_EQ(Engine->SetTechDiscovery({"12", "40"}), 0);
  EXPECT_EQ(Engine->Report,
            Texts({"SetTechDiscovery: RI 12 already mastered, Discovery Percentage can not be changed anymore"}));
  EXPECT_TRUE(Ard->Research->IsMastered(Reform));
  EXPECT_EQ(Ard->Attributes->GetAttribute(10), 0) << "the effects are not applied again";
  EXPECT_EQ(Ard->Research->Count(), 1);
}

// Progress follows the script in both directions, here 70 to 40 to 0 to 100, on the same item.
// Because the item is already known, no line about adding it appears, and even 0 leaves it in the
// list.
TEST_F(FactionAttributesTest, AKnownResearchIsSetToTheValueEvenBelowItsProgress) {
  TResearchItem* item = Ard->Research->AddNew();
  item->UID = Reform;
  item->Name = "Great reform";
  item->Progress = 70;
  EXPECT_EQ(Engine->SetTechDiscovery({"12", "40"}), 0);
  EXPECT_EQ(item->Progress, 40);
  EXPECT_EQ(Engine->Report, Texts({"SetTechDiscovery: Discovery Percentage for RI 12 set to 40"}));
  EXPECT_EQ(Ard->FM_GetFacModValue(SchoolingRow), 0) << "an item short of 100 has no effect";
  EXPECT_EQ(Engine->SetTechDiscovery({"12", "0"}), 0);
  EXPECT_EQ(item->Progress, 0);
  EXPECT_EQ(Ard->Research->Count(), 1);
  // Brought to 100, a known item is mastered and takes effect like a new one.
  EXPECT_EQ(Engine->SetTechDiscovery({"12", "100"}), 0);
  EXPECT_TRUE(item->IsMastered());
  EXPECT_EQ(Ard->FM_GetFacModValue(SchoolingRow), 10);
  EXPECT_EQ(Ard->Attributes->GetAttribute(10), 3);
  EXPECT_EQ(Last(), Text("SetTechDiscovery: Discovery Percentage for RI 12 set to 100"));
}

// With the rule off, the handler stops after one line, whatever else is wrong. With it on, the
// checks go on and their faults add up: "x", "y", "1" without a faction gives four lines, and "13"
// with "101" gives one for the percentage and one for the UID. A missing second piece is reported
// only as a syntax fault.
TEST_F(FactionAttributesTest, TheResearchChecksReportEveryFaultAndChangeNothing) {
  const struct {
    bool rule;
    bool faction;
    TScriptParams pieces;
    std::vector<std::string> lines;
  } cases[] = {
      {false, true, {"12", "100"}, {"=> SetTechDiscovery: Game rule not activated, command ignored"}},
      {false, false, {"x"}, {"=> SetTechDiscovery: Game rule not activated, command ignored"}},
      {true, true, {"12"}, {"=> SetTechDiscovery: Syntax is SetTechDiscovery = <RIAlias>;<Value>"}},
      {true, false, {"x", "y", "1"},
       {"=> SetTechDiscovery: Syntax is SetTechDiscovery = <RIAlias>;<Value>", "=> SetTechDiscovery: No faction selected",
        "=> SetTechDiscovery: Parameter 1 is not a number. Check if correct Alias used.",
        "=> SetTechDiscovery: Parameter 2 is not a number. Must be Discovery Percentage: [0..100]"}},
      {true, true, {"$riReform", "100"}, {"=> SetTechDiscovery: Parameter 1 is not a number. Check if correct Alias used."}},
      {true, true, {"12", "101"}, {"=> SetTechDiscovery: Discovery Percentage = 101 Out of allowed range [0..100]"}},
      {true, true, {"12", "-1"}, {"=> SetTechDiscovery: Discovery Percentage = -1 Out of allowed range [0..100]"}},
      {true, true, {"13", "50"}, {"=> SetTechDiscovery: RI UID = 13 Out of range"}},
      {true, true, {"-1", "50"}, {"=> SetTechDiscovery: RI UID = -1 Out of range"}},
      {true, true, {"13", "101"},
       {"=> SetTechDiscovery: Discovery Percentage = 101 Out of allowed range [0..100]",
        "=> SetTechDiscovery: RI UID = 13 Out of range"}},
      {true, true, {"11", "50"}, {"=> SetTechDiscovery: RI UID = 11 has no research definition"}},
  };
  for (const auto& c : cases) {
    const std::string label = c.pieces[0] + " " + std::to_string(c.pieces.size());
    // The rule is a global, so it is set for each row rather than carried over from the row
    // before.
    rulResearches = c.rule;
    Engine->SelFaction = c.faction ? Ard : nullptr;
    Engine->Report.clear();
    // The result is the number of faults, which here equals the number of report lines.
    EXPECT_EQ(Engine->SetTechDiscovery(c.pieces), static_cast<int32_t>(c.lines.size())) << label;
    EXPECT_EQ(Engine->Report, Texts(c.lines)) << label;
    // The definition is checked before an item is created: UID 11 with a valid 50 must not leave
    // an empty item behind.
    EXPECT_EQ(Ard->Research->Count(), 0) << label;
  }
  // Set again so that the last check does not depend on how the final row of the table left them.
  rulResearches = true;
  Engine->SelFaction = Ard;
  EXPECT_EQ(Engine->SetTechDiscovery({"0", "100"}), 0) << "the first UID of the table is a research";
  EXPECT_TRUE(Ard->Research->IsMastered(0));
}

TEST_F(FactionAttributesTest, TheResearchEventRunsApartFromTheEngineThatMasteredIt) {
  // The running engine's selection, pending record and report as another line left them.
  TRegion* record = Ard->Regions->Fetch(Ard->CapitalRegionUID, true);
  ASSERT_NE(record, nullptr);
  // The selection, the pending record and the event flags get values that a fresh engine would not
  // have, so a run that shared or reset this engine's state would be noticed below.
  Engine->SetCurrentRegion(record);
  Engine->SelRegions.Add(record->UID);
  Engine->PendingKind = "{Unit}";
  Engine->PendingType = 7;
  Engine->PendingCount = 3;
  Engine->PendingBinds = {"Reserve"};
  Engine->Report = {"Line 0:  earlier line"};
  Engine->InActions = true;
  Engine->CurrentEvent = "Claims";
  EXPECT_EQ(Engine->SetTechDiscovery({"12", "100"}), 0);
  EXPECT_EQ(Ard->Attributes->GetAttribute(10), 3) << "the research's event ran";
  EXPECT_EQ(Engine->SelFaction, Ard);
  EXPECT_EQ(Engine->SelRegion, record);
  EXPECT_EQ(Engine->SelRegions.Count(), 1);
  EXPECT_EQ(Engine->PendingKind, "{Unit}");
  EXPECT_EQ(Engine->PendingType, 7);
  EXPECT_EQ(Engine->PendingCount, 3);
  EXPECT_EQ(Engine->PendingBinds, std::vector<std::string>{"Reserve"});
  EXPECT_TRUE(Engine->InActions);
  EXPECT_EQ(Engine->CurrentEvent, "Claims");
  EXPECT_FALSE(Engine->TriggeredRun);
  // The earlier line survives and is followed only by the two lines of the command itself. The
  // line the event's own SetFactionAttribute would report is not among them, so its report stays
  // out of this one.
  EXPECT_EQ(Engine->Report, (std::vector<std::string>{"Line 0:  earlier line",
                                                        Text("SetTechDiscovery: RI not known, will be added"),
                                                        Text("SetTechDiscovery: Discovery Percentage for RI 12 set to 100")}));
}

TEST_F(FactionAttributesTest, AScriptGoesOnWithItsOwnFactionAfterAResearchEvent) {
  // A region that Ardenia neither holds nor claims is needed, because a region already in the list
  // would be passed over without the report line looked for below.
  const int32_t region = ForeignRegion();
  ASSERT_GE(region, 0);
  // The research event runs in the middle of this script, between the selection and the claim. The
  // claim must still go to Ardenia and must not reach Volonia.
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "SetTechDiscovery = 12; 100",
                        "AddClaimedRegions = " + std::to_string(region)}),
            0);
  EXPECT_EQ(Ard->Attributes->GetAttribute(10), 3);
  EXPECT_TRUE(Ard->BaseClaimedRegions.Contains(region, false));
  EXPECT_FALSE(Vol->BaseClaimedRegions.Contains(region, false));
  const std::string claimed = "Line 4:  AddClaimedRegions " + Ard->GetFactionName() + " Claimed region added " +
                              std::to_string(region) + " " + RegionName(region);
  EXPECT_NE(std::find(Engine->Report.begin(), Engine->Report.end(), claimed), Engine->Report.end());
  const std::string done = "Line 3:  SetTechDiscovery: Discovery Percentage for RI 12 set to 100";
  EXPECT_NE(std::find(Engine->Report.begin(), Engine->Report.end(), done), Engine->Report.end());
}

// ---- Region lists ----

TEST_F(FactionAttributesTest, AClaimAddsEachRegionOnceAndTheClaimedSetFollows) {
  const int32_t region = ForeignRegion();
  // More than 1 is asked for so that the region below it is still at least 1 and never region 0.
  ASSERT_GT(region, 1);
  const int32_t other = region - 1;
  const std::string uid = std::to_string(region);
  // The second region was not checked by ForeignRegion and might be claimed already, so the list
  // is emptied to make both additions count.
  Ard->BaseClaimedRegions.Clear();
  // The same UID comes twice, once with a blank in front. It is added and reported once, which
  // leaves two regions from three pieces.
  EXPECT_EQ(Engine->AddClaimedRegions({uid, " " + uid, std::to_string(other)}), 0);
  EXPECT_EQ(Ard->BaseClaimedRegions.Count(), 2);
  EXPECT_EQ(Engine->Report,
            Texts({"AddClaimedRegions " + Ard->GetFactionName() + " Claimed region added " + uid + " " + RegionName(region),
                   "AddClaimedRegions " + Ard->GetFactionName() + " Claimed region added " + std::to_string(other) +
                       " " + RegionName(other)}));
  EXPECT_TRUE(Ard->ClaimedRegions.Contains(region, false)) << "the claimed set is built again";
  Engine->Report.clear();
  EXPECT_EQ(Engine->AddClaimedRegions({uid}), 0);
  EXPECT_TRUE(Engine->Report.empty()) << "a region held already is passed over silently";
  EXPECT_EQ(Ard->BaseClaimedRegions.Count(), 2);
}

// The first piece of a removal is only named in a warning, and the warning does not count as an
// error. With 5 and 7 in the list, "7" alone removes nothing, while "5", "7", "9" removes 7, keeps
// 5 and says nothing of 9, which is not held.
TEST_F(FactionAttributesTest, ARemovalSkipsItsFirstRegionAndSaysSo) {
  Ard->BaseClaimedRegions.Clear();
  Ard->BaseClaimedRegions.Add(5);
  Ard->BaseClaimedRegions.Add(7);
  const std::string name = Ard->GetFactionName();
  EXPECT_EQ(Engine->RemClaimedRegions({"7"}), 0);
  EXPECT_EQ(Ard->BaseClaimedRegions.Count(), 2);
  EXPECT_EQ(Engine->Report,
            Texts({"[WARNING] RemClaimedRegions command, the first parameter is not removed, region skipped: 7"}));
  Engine->Report.clear();
  EXPECT_EQ(Engine->RemClaimedRegions({"5", "7", "9"}), 0);
  EXPECT_TRUE(Ard->BaseClaimedRegions.Contains(5, false));
  EXPECT_FALSE(Ard->BaseClaimedRegions.Contains(7, false));
  EXPECT_EQ(Engine->Report,
            Texts({"[WARNING] RemClaimedRegions command, the first parameter is not removed, region skipped: 5",
                   "RemClaimedRegions " + name + " Claimed region removed 7 " + RegionName(7)}));
}

TEST_F(FactionAttributesTest, ASecondRegionZeroInOneRemovalIsAnAliasFault) {
  Ard->DeJureRegions.Clear();
  for (int32_t uid : {0, 3, 0}) Ard->DeJureRegions.Add(uid);
  // The leading 3 is skipped, "0" removes one of the two zeros, and the unresolved alias also
  // reads as 0. As the list still holds a 0, that second zero is reported as an alias problem
  // instead of being removed, so three entries become two.
  EXPECT_EQ(Engine->RemDeJureRegions({"3", "0", "$Unresolved"}), 1);
  EXPECT_EQ(Ard->DeJureRegions.Count(), 2) << "only the first 0 went";
  // The message repeats the pieces as they were given, the skipped first one included, each
  // followed by a line break.
  EXPECT_EQ(Engine->Report.back(), Text("=> RemDeJureRegions " + Ard->GetFactionName() +
                                         " Two regions have the UID 0, alias problem in: 3\r\n0\r\n$Unresolved\r\n"));
  // A list that no longer holds 0 passes the second 0 over silently.
  Ard->DeJureRegions.Clear();
  Ard->DeJureRegions.Add(0);
  EXPECT_EQ(Engine->RemDeJureRegions({"3", "0", "0"}), 0);
  EXPECT_EQ(Ard->DeJureRegions.Count(), 0);
}

TEST_F(FactionAttributesTest, EachRegionListHasItsOwnKeywordsAndTexts) {
  const int32_t region = ForeignRegion();
  ASSERT_GE(region, 0);
  const std::string uid = std::to_string(region);
  const std::string name = Ard->GetFactionName();
  EXPECT_EQ(RunActions({"SelectFaction = ARD", "AddNationalRegions = " + uid, "SetDeJure = " + uid,
                        "RemNationalRegions = 0; " + uid, "AddDeJureRegions = 2"}),
            0);
  EXPECT_FALSE(Ard->BaseNationalRegions.Contains(region, false));
  EXPECT_TRUE(Ard->DeJureRegions.Contains(region, false));
  EXPECT_TRUE(Ard->DeJureRegions.Contains(2, false));
  for (const std::string& line :
       {"Line 3:  AddNationalRegions " + name + " National region added " + uid + " " + RegionName(region),
        "Line 4:  AddDeJureRegions " + name + " De Jure region added " + uid + " " +
            RegionName(region),
        "Line 5:  RemNationalRegions " + name + " National region removed " + uid + " " + RegionName(region)})
    EXPECT_NE(std::find(Engine->Report.begin(), Engine->Report.end(), line), Engine->Report.end()) << line;
  // The de jure region is claimed, and the national one counted while it was there.
  EXPECT_TRUE(Ard->ClaimedRegions.Contains(region, false));
  Engine->Report.clear();
  // The region is still de jure and therefore claimed at this point. Making it national again has
  // to bring it into the derived national set and take it out of the claimed one.
  EXPECT_EQ(Engine->AddNationalRegions({uid}), 0);
  // Read as it stands, as the intrinsic production does: the set is already built again.
  EXPECT_TRUE(Ard->NationalRegions.Contains(region, false)) << "the national set is built again";
  EXPECT_FALSE(Ard->ClaimedRegions.Contains(region, false)) << "a national region is not claimed";
}

// The two checks are independent and their errors add up: no regions and no faction give 2, and
// either fault alone gives 1. The six handlers must agree on this and differ only in the keyword
// they report.
TEST_F(FactionAttributesTest, ARegionLineNeedsARegionAndAFaction) {
  const struct {
    // The handlers share one signature, so a pointer to member lets a single loop run the same
    // checks on each.
    int32_t (TScriptEngine::*handler)(const TScriptParams&);
    const char* key;
  } keywords[] = {{&TScriptEngine::AddNationalRegions, "AddNationalRegions"},
                  {&TScriptEngine::RemNationalRegions, "RemNationalRegions"},
                  {&TScriptEngine::AddClaimedRegions, "AddClaimedRegions"},
                  {&TScriptEngine::RemClaimedRegions, "RemClaimedRegions"},
                  {&TScriptEngine::AddDeJureRegions, "AddDeJureRegions"},
                  {&TScriptEngine::RemDeJureRegions, "RemDeJureRegions"}};
  for (const auto& k : keywords) {
    const std::string key = k.key;
    Engine->SelFaction = nullptr;
    Engine->Report.clear();
    // The parentheses around the member access are required, because a call binds more tightly
    // than the pointer-to-member operator.
    EXPECT_EQ((testing::Deref(Engine).*k.handler)({}), 2) << key;
    EXPECT_EQ(Engine->Report, Texts({"=> " + key + ": Syntax is " + key + " = [RgnUID1;RgnUID2;..]",
                                      "=> " + key + " command, no faction selected"}));
    Engine->Report.clear();
    EXPECT_EQ((testing::Deref(Engine).*k.handler)({"3", "4"}), 1) << key;
    Engine->SelFaction = Ard;
    Engine->Report.clear();
    EXPECT_EQ((testing::Deref(Engine).*k.handler)({}), 1) << key;
  }
}

}  // namespace
}  // namespace tolk::testing
