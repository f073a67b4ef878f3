// Tests of the turn message texts: templates from a small LocalStrings file filled with a message's values, and the display categories.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/factions.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "message_world.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// The templates of the fixture, in English; "¤" is the byte 0xA4.
const std::vector<std::string> Strings = {
    "Key;English",
    "strBattleWon;Won against \xA4 at \xA4 on day \xA4 (\xA4 points)",
    "strBattleWonSingular;Won against \xA4 at \xA4 on day \xA4 (\xA4 point)",
    "strBattleLost;Lost against \xA4 at \xA4 on day \xA4 (\xA4 points)",
    "strGroupArrived;\xA4 reached \xA4 on day \xA4",
    "strSiegeSurrenderOwn;\xA4 in \xA4 gave up: \xA4/\xA4/\xA4",
    "strJoiningAlly;\xA4 joins \xA4 against \xA4 in \xA4 on day \xA4",
    "strRenfLevies;Levies raised",
    "strRenfLocation;Reinforcements in \xA4",
    "strUnit;unit",
    "strUnits;units",
    "strLoyaltyGain;\xA4 loyalty up by \xA4",
    "strNoUpkeepProdSite;\xA4 in \xA4 lacks \xA4",
    "strTechKnown;We learnt \xA4",
    "strPartialSupply;\xA4 short of supply in \xA4",
    // Templates looked up by name are game strings.
    "GAMESTRINGS",
    "$strCrisisTargetPlanningPP2;\xA4 presses its claims",
    "$strCrisisTargetPlanningRegion;\xA4 claims \xA4",
};

class GameEventTextTest : public testing::MessageWorldTest {
 protected:
  GameEventTextTest() {
    SettingsFolder = Temp.Root + "Settings";
    LocalStringsMask = Temp.Root + "Settings\\LocalStrings*.csv";
    Language = 0;
    std::string text;
    for (const std::string& line : Strings) text += line + "\r\n";
    Temp.Write("Settings/LocalStrings.csv", text);
    LoadLocalStrings();
  }

  // A message of the kind posted to the owner, about region 1 and the enemy.
  TGameEvent Message(int32_t kind) const {
    TGameEventStruc r;
    InitGameEventStruc(r);
    r.EventType = kind;
    r.OwnerUID = Owner->UID;
    r.OtherFactionUID = Enemy->UID;
    r.RegionUID = 1;
    return TGameEvent(r);
  }

};

TEST_F(GameEventTextTest, ABattleWonUsesTheSingularForOnePointAndNoPointsWithoutMorale) {
  TGameEvent e = Message(23);
  e.Value1 = 4;
  e.Value2 = 1;
  // The place is the owner's main structure there, else the region.
  EXPECT_EQ(GetEventText(e), "Won against Nation VOL at Kresnograd on day 4 (1 point)");
  e.Value2 = 6;
  EXPECT_EQ(GetEventText(e), "Won against Nation VOL at Kresnograd on day 4 (6 points)");
  rulNationalMorale = -1;
  e.Value2 = 1;
  EXPECT_EQ(GetEventText(e), "Won against Nation VOL at Kresnograd on day 4 (\xA4 points)");
  e.EventType = 24;
  EXPECT_EQ(GetEventText(e), "Lost against Nation VOL at Kresnograd on day 4 (\xA4 points)");
}

TEST_F(GameEventTextTest, FixedKindsFillTheirValuesInTheirOwnOrder) {
  struct Case {
    int32_t kind;
    std::string expected;
  };
  TGameEvent e = Message(0);
  e.Name1 = "1st Corps";
  e.Value1 = 3;
  e.Value2 = Enemy->UID;
  e.Value3 = 30;
  e.Value4 = 40;
  e.Text = "Rifled guns";
  for (const Case& c : {Case{9, "1st Corps reached Kresnograd on day 3"},
                        Case{10, "1st Corps reached Kresnograd on day 3"},
                        Case{40, "1st Corps in Kresnograd gave up: " + std::to_string(Enemy->UID) + "/30/40"},
                        Case{18, "1st Corps joins Nation VOL against Nation VOL in Kresnograd on day 3"},
                        Case{141, "We learnt Rifled guns"},
                        Case{33, "1st Corps short of supply in Kresnograd"}}) {
    e.EventType = c.kind;
    EXPECT_EQ(GetEventText(e), c.expected) << c.kind;
  }
}

TEST_F(GameEventTextTest, MissingNamesReadInvalidString) {
  TGameEvent e = Message(33);
  e.Name1 = "Fleet";
  e.RegionUID = 9;
  EXPECT_EQ(GetEventText(e), "Fleet short of supply in InvalidString");
  e.RegionUID = -1;
  EXPECT_EQ(e.GetRegionName(), "InvalidString");
  EXPECT_EQ(e.GetPlaceName(), "InvalidString");
  e.OtherFactionUID = 2000001;
  EXPECT_EQ(e.GetOtherFactionName(), "InvalidString");
  e.OtherFactionUID = 1999999;  // a UID no faction holds
  EXPECT_EQ(e.GetOtherFactionName(), "InvalidString");
  EXPECT_EQ(CountLogLinesWith({"TFactions.GetFactionByUID", "1999999", "was not found"}), 1);
  // A merchandise of a game without its table.
  e.EventType = 145;
  e.RegionUID = 0;
  e.Value2 = 2;
  EXPECT_EQ(GetEventText(e), "Fleet in Vaux lacks InvalidString");
}

TEST_F(GameEventTextTest, TitleKindsTakeTheAliasOfTheTitleAndTheGivenParams) {
  TFileParser::AddAlias("evtHarvest", "A harvest of \xA4 in \xA4");
  TGameEvent e = Message(27);
  e.Title = "$evtHarvest";
  e.Param2 = "5";
  e.Param4 = "Vaux";
  EXPECT_EQ(GetEventText(e), "A harvest of 5 in Vaux");
  // A value that itself holds the sign has it filled by the next value.
  e.Param2 = "\xA4 tons";
  EXPECT_EQ(GetEventText(e), "A harvest of Vaux tons in \xA4");
  e.EventType = 184;
  EXPECT_EQ(GetEventText(e), "A harvest of \xA4 in \xA4");
  // A title that is no alias is shown as it is.
  e.EventType = 196;
  e.Title = "Plain";
  EXPECT_EQ(GetEventText(e), "Plain");
}

TEST_F(GameEventTextTest, ReinforcementsCountTheUnitsOrNameTheRegion) {
  TGameEvent e = Message(28);
  e.RegionUID = -1;
  e.Param1 = "1|12&Guard|13&Line\xA4";
  EXPECT_EQ(GetEventText(e), "Levies raised (2 units)");
  e.Param1 = "1|12&Guard\xA4";
  EXPECT_EQ(GetEventText(e), "Levies raised (1 unit)");
  e.RegionUID = 0;
  EXPECT_EQ(GetEventText(e), "Reinforcements in Vaux");
}

TEST_F(GameEventTextTest, KindsWithRulesOfTheirOwn) {
  // Loyalty messages need their owner in the game.
  TGameEvent loyalty = Message(72);
  loyalty.Value2 = 7;
  EXPECT_EQ(GetEventText(loyalty), "Kresnograd loyalty up by 7");
  loyalty.OwnerUID = 42;
  EXPECT_EQ(GetEventText(loyalty), "");
  // Crisis planning without a region: the key ends with the number of the text.
  TGameEvent planning = Message(221);
  planning.RegionUID = -1;
  planning.Value3 = 2;
  EXPECT_EQ(GetEventText(planning), "Nation VOL presses its claims");
  planning.RegionUID = 0;
  EXPECT_EQ(GetEventText(planning), "Nation VOL claims Vaux");
  // Kinds without a text.
  for (int32_t kind : {4, 204, 230, -1}) EXPECT_EQ(GetEventText(Message(kind)), "") << kind;
}

TEST(GameEventCategories, EveryKindHasItsCategoryAndGenericTextsChooseTheirs) {
  for (int32_t kind = 0; kind < EventKindCount; ++kind) {
    EXPECT_GE(GetEventCategory(kind), 0) << kind;
    EXPECT_LE(GetEventCategory(kind), 7) << kind;
  }
  for (int32_t kind = 191; kind <= 198; ++kind) EXPECT_EQ(GetEventCategory(kind), kind - 191);
  struct Case {
    int32_t kind, category;
  };
  for (const Case& c : {Case{4, 0}, Case{204, 1}, Case{229, 1}, Case{23, 1}, Case{9, 2}, Case{28, 3}, Case{72, 4},
                        Case{141, 5}, Case{164, 6}, Case{223, 7}, Case{27, 0}, Case{-3, 0}, Case{230, 0}})
    EXPECT_EQ(GetEventCategory(c.kind), c.category) << c.kind;
}

}  // namespace
}  // namespace tolk

namespace tolk {
namespace {

TEST_F(GameEventTextTest, ShowingAPlaceNeverAddsARegionRecordToTheOwner) {
  TGameEvent e = Message(25);
  e.Value1 = 2;
  const int32_t records = Owner->Regions->Count();
  // No record of the region: the place is the region, and no record is made
  // for it (it would be written with the faction's block).
  EXPECT_EQ(e.GetPlaceName(), "Kresnograd");
  GetEventText(e);
  EXPECT_EQ(Owner->Regions->Count(), records);
  EXPECT_EQ(Owner->Regions->Fetch(1, false), nullptr);
  // A record with a structure: the structure names the place.
  TRegion* record = Owner->Regions->Fetch(1, true);
  auto structure = std::make_unique<TStructure>(&record->Structures);
  structure->Name = "Fort Ney";
  record->Structures.Add(std::move(structure));
  EXPECT_EQ(e.GetPlaceName(), "Fort Ney");
  EXPECT_EQ(Owner->Regions->Count(), records + 1);
}

}  // namespace
}  // namespace tolk
