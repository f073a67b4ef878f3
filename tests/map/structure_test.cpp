// Tests of the structures: creation from a record, the {Structure} and {StrucList} blocks, the duplicate rule and the queries.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/log.h"
#include "core/uids.h"
#include "definitions/structures.h"
#include "map/region_world.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::RegionWorld;

// Runs structures through their life: a record becomes an object through TStructure::Create, the
// object becomes a block of text lines and comes back, and lists of them apply the duplicate rule
// and answer queries. The fixture holds a small world with one faction and a list for region 2.
// Make ties a structure to that list without adding it, so a test that needs it there passes it to
// AddStruc. The block tests lean on each other's format: the list block wraps the 16-line
// structure block in three lines of its own.
class StructureTest : public ::testing::Test {
 protected:
  StructureTest() : World(testing::SmallMap()), Ard(World.AddFaction(1000101, "Ardenia", "ARD")) {}

  // Returns a structure that points to List but is not counted in it. With underConstruction set
  // the whole cost remains, even though completion stays at 100 by default; otherwise completion
  // decides what is left to build.
  std::unique_ptr<TStructure> Make(int32_t defUID, int32_t level = 1, bool underConstruction = false,
                                   int32_t completion = 100) {
    TStructureStruc rec;
    InitStructureStruc(rec, defUID, Ard.UID);
    // Set after the record is initialised, so that the arguments have the last word over any
    // defaults.
    rec.Level = level;
    rec.UnderConstruction = underConstruction;
    rec.CompletionPercent = completion;
    return TStructure::Create(&List, rec);
  }

  // Must stay declared before Ard: members are initialised in declaration order, and Ard refers to
  // the faction that World.AddFaction returns.
  RegionWorld World;
  testing::FakeFaction& Ard;
  TStructures List{2};
};

// ---- Creation ----

TEST_F(StructureTest, ARecordGivesACompletedStructureWithAGeneratedNameAndANewUID) {
  const auto s = Make(testing::CityDef);
  ASSERT_NE(s, nullptr);
  // Holds only while nothing in the fixture takes a game UID before the first structure does.
  EXPECT_EQ(s->UID, FirstGameUID);
  EXPECT_EQ(s->Level, 1);
  EXPECT_EQ(s->RemainingCost, 0);
  EXPECT_TRUE(s->IsCompleted());
  EXPECT_EQ(s->Name, "ARD City");
  EXPECT_EQ(s->FactionUID, Ard.UID);
  EXPECT_EQ(s->Faction, Ard.AsFaction());
  EXPECT_EQ(s->FactionDefUID, Ard.DefUID);
  EXPECT_EQ(s->InputsPaid, 1);
  EXPECT_EQ(s->Structures, &List);
  // The next UID handed out is the one right after the structure's, so the creation took exactly
  // one.
  EXPECT_EQ(MakeGameUID(-2), FirstGameUID + 1);
}

TEST_F(StructureTest, ConstructionStateAndLevelFromTheRecord) {
  // (100 - 25) x 20 / 100 = 15 building steps left.
  const auto quarter = Make(testing::FortDef, 1, false, 25);
  EXPECT_EQ(quarter->RemainingCost, 15);
  // The three states exclude one another: all 20 steps left is not started, 15 of 20 is under
  // construction, 0 is completed.
  EXPECT_TRUE(quarter->IsUnderConstruction());
  EXPECT_FALSE(quarter->IsNotStarted());
  // Rounded to the nearest: 1% of 180 days is 1.8, then 2.
  EXPECT_EQ(Make(testing::CityDef, 1, false, 99)->RemainingCost, 2);
  // Halves go to the even neighbour: 15% and 5% of 30 days are 4.5 and 1.5.
  EXPECT_EQ(Make(testing::FarmDef, 1, false, 85)->RemainingCost, 4);
  // The two halves are needed together: rounding up would give 5 for 4.5, and cutting off would
  // give 1 for 1.5. Only rounding to even gives 4 and 2.
  EXPECT_EQ(Make(testing::FarmDef, 1, false, 95)->RemainingCost, 2);
  const auto fresh = Make(testing::FortDef, 1, true);
  EXPECT_EQ(fresh->RemainingCost, testing::FortDayCost);
  EXPECT_TRUE(fresh->IsNotStarted());
  EXPECT_FALSE(fresh->IsUnderConstruction());
  EXPECT_FALSE(fresh->IsCompleted());

  // The level is held between 1 and 5 for a fort: 9 comes down to 5 and 0 goes up to 1, with no
  // failure.
  EXPECT_EQ(Make(testing::FortDef, 9)->Level, 5);
  EXPECT_EQ(Make(testing::FortDef, 0)->Level, 1);
}

TEST_F(StructureTest, AGeneratedNameForAnUnknownFactionMakesNoStructure) {
  TStructureStruc rec;
  InitStructureStruc(rec, testing::CityDef, 4242);
  EXPECT_EQ(TStructure::Create(&List, rec), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TStructure.Create", "Faction not found, for UID", "4242"}), 1);

  // A given name needs no faction, but an owner below 0 is reported.
  rec.Name = "Old Keep";
  rec.FactionUID = -1;
  World.Services.Termination.Requests = 0;
  const auto s = TStructure::Create(&List, rec);
  // The report does not stop the creation; the caller still gets a structure.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(CountLogLines("Initialization failure on structure creation, FactionUID data"), 1);
}

TEST_F(StructureTest, ACopyTakesANewUIDAndNoList) {
  auto source = Make(testing::FortDef, 3);
  source->Damage = 2;
  source->CustomName = "The Old Walls";
  const auto copy = TStructure::Create(*source);
  EXPECT_NE(copy->UID, source->UID);
  // The source points to List, but the copy does not inherit that link.
  EXPECT_EQ(copy->GetStructures(), nullptr);
  EXPECT_EQ(copy->Level, 3);
  EXPECT_EQ(copy->Damage, 2);
  EXPECT_EQ(copy->CustomName, "The Old Walls");
  EXPECT_EQ(copy->Faction, Ard.AsFaction());
}

// ---- The {Structure} block ----

TEST_F(StructureTest, BlockIsWrittenAndReadBackLineForLine) {
  auto s = Make(testing::FortDef, 4);
  s->RemainingCost = 7;
  s->Damage = 1;
  s->Active = 1;
  s->InputsPaid = 0;
  s->Style = 3;
  s->UpgradeOrder = 2;
  s->DestroyOrder = 1;
  // Braces mark the tags of a block, so those in a name are written as %7B and %7D and turned back
  // on reading. An empty name is written as NULL, which keeps its line in place.
  s->Name = "Fort {North}";
  s->CustomName = "";
  TextLines block;
  ASSERT_TRUE(s->Serialize(block));
  const TextLines expected = {"{Structure}", std::to_string(s->UID), "1", "4", "7", std::to_string(Ard.UID), "1", "1",
                              "0", "3", "0", "2", "1", "Fort %7BNorth%7D", "NULL", "{/Structure}"};
  EXPECT_EQ(block, expected);

  // UnSerialize changes the lines it is given, trimming the integer ones, so it works on a copy
  // and the original stays fit for the comparison below.
  TextLines copy = block;
  TStructure read(&List);
  ASSERT_TRUE(read.UnSerialize(copy));
  TextLines again;
  read.Serialize(again);
  EXPECT_EQ(again, block);
  EXPECT_EQ(read.Name, "Fort {North}");
  // The block holds only the faction's UID; reading also finds the faction it belongs to.
  EXPECT_EQ(read.Faction, Ard.AsFaction());
}

TEST_F(StructureTest, BlockReadsWhatItCanAndNothingFromABadFrame) {
  // A letter on the fourth integer line: three integers, then the names from there.
  TextLines partial = {"{Structure}", " 77 ", "1", "2", "x7", "Named", "{/Structure}"};
  TStructure s(&List);
  ASSERT_TRUE(s.UnSerialize(partial));
  EXPECT_EQ(s.UID, 77);
  EXPECT_EQ(s.DefUID, 1);
  EXPECT_EQ(s.Level, 2);
  // The line that is no integer is not used up: the cost keeps its default of 0, and "x7" is taken
  // as the name instead.
  EXPECT_EQ(s.RemainingCost, 0);
  EXPECT_EQ(s.Name, "x7");
  EXPECT_EQ(s.CustomName, "Named");
  EXPECT_EQ(partial[1], "77") << "the integer lines are kept trimmed";

  // A brace in the name empties it and leaves the custom name alone.
  TextLines brace = {"{Structure}", "5", "1", "1", "0", "-1", "0", "0", "1", "1", "0", "0", "0",
                     "NULL", "bad {", "{/Structure}"};
  TStructure t(&List);
  // A value set beforehand tells a field that reading emptied from one it never touched.
  t.CustomName = "kept";
  ASSERT_TRUE(t.UnSerialize(brace));
  EXPECT_EQ(t.Name, "");
  // Here the brace is in the second name line, so "kept" is replaced by an empty text.
  EXPECT_EQ(t.CustomName, "");
  TextLines brace2 = {"{Structure}", "5", "1", "1", "0", "-1", "0", "0", "1", "1", "0", "0", "0",
                      "a{b", "second", "{/Structure}"};
  TStructure u(&List);
  u.CustomName = "kept";
  ASSERT_TRUE(u.UnSerialize(brace2));
  EXPECT_EQ(u.Name, "");
  // Reading the names ends at the bad first one: "second" is not taken, and the earlier value
  // stays.
  EXPECT_EQ(u.CustomName, "kept");

  struct Case {
    TextLines lines;
    const char* logged;
  };
  const Case bad[] = {{{"{Structure}"}, "Too few entries"},
                      {{"{Struct}", "1", "{/Structure}"}, "Wrong start tag, found:"},
                      {{"{Structure}", "1", "{/StrucList}"}, "Wrong end tag, found:"}};
  for (const Case& c : bad) {
    // The log is emptied for each case, so that the count of 1 below belongs to this block alone.
    ResetLogger();
    TextLines lines = c.lines;
    TStructure v(&List);
    EXPECT_FALSE(v.UnSerialize(lines));
    // Two of the blocks hold a "1" where the UID would be, yet it is not taken: the frame is
    // checked before any value is stored.
    EXPECT_EQ(v.UID, -1);
    EXPECT_EQ(CountLogLinesWith({"TStructure.UnSerialize", "Structure (UID, Name):", c.logged}), 1);
    EXPECT_EQ(TStructure::Create(&List, lines), nullptr) << "a block that could not be read gives no structure";
  }
}

TEST_F(StructureTest, PlainNamesForTheLanguagesWithoutAccents) {
  auto s = Make(testing::CityDef);
  s->Name = "Saint-\xE9tienne";
  TextLines block;
  s->Serialize(block);
  // Set after the block is written, so what is checked is reading an accented name under this
  // language.
  Language = 4;
  TStructure read(&List);
  read.UnSerialize(block);
  EXPECT_EQ(read.Name, "Saint-etienne");
}

// ---- The {StrucList} block and the duplicate rule ----

TEST_F(StructureTest, ListBlockRoundTripAndEmptyList) {
  TStructures empty(9);
  // The line already there shows that Serialize appends to the text and does not clear it.
  TextLines lines = {"kept"};
  empty.Serialize(lines);
  EXPECT_EQ(lines, (TextLines{"kept", "{StrucList}", "9", "{/StrucList}"}));

  List.AddStruc(Make(testing::CityDef, 3), true);
  List.AddStruc(Make(testing::FarmDef), true);
  List.AddStruc(Make(testing::FarmDef, 2), true);
  TextLines block;
  List.Serialize(block);
  // Three lines for the list (start tag, region UID, end tag) and 16 for each structure (two tags,
  // twelve integers, two names): 51 in all.
  ASSERT_EQ(block.size(), 3u + 3 * 16);
  EXPECT_EQ(block[2], "  {Structure}");
  // The -1 is replaced by the region UID found in the block.
  TStructures read(-1);
  ASSERT_TRUE(read.UnSerialize(block));
  EXPECT_EQ(read.RegionUID, 2);
  ASSERT_EQ(read.Count(), 3);
  // Structures that are read point to the list that read them, not to the one that wrote them.
  EXPECT_EQ(read.Get(0)->Structures, &read);
  TextLines again;
  read.Serialize(again);
  EXPECT_EQ(again, block);
}

TEST_F(StructureTest, ListBlockSkipsStructuresThatCannotBeReadAndRefusedDuplicates) {
  const TextLines block = {"{StrucList}", "2",           "  {Structure}", "  1",        "  1",
                           "  1",         "  {/Structure}", "  {Structure}", "  2",        "  1",
                           "  1",         "  {/Structure}", "  {Structure}",  "{/StrucList}"};
  TStructures read(2);
  // One bad structure does not fail the list. The first is kept, the second has the same
  // definition 1 and is refused, and the third has no end tag of its own, so one remains of three.
  ASSERT_TRUE(read.UnSerialize(block));
  ASSERT_EQ(read.Count(), 1);
  EXPECT_EQ(read.Get(0)->UID, 1);
  EXPECT_EQ(CountLogLinesWith({"TStructure.AddStruc", "A structure of kind", "1", "is already in the region of UID",
                               "2", "and don't accepts duplicates."}),
            1);
}

TEST_F(StructureTest, DuplicateRule) {
  EXPECT_TRUE(List.AddStruc(Make(testing::FortDef), true));
  EXPECT_EQ(List.Count(), 1);
  // The second argument decides only whether a refusal is logged. The result is true even when the
  // structure is refused, so Count is what tells whether it was added.
  EXPECT_TRUE(List.AddStruc(Make(testing::FortDef), false));
  EXPECT_EQ(List.Count(), 1);
  EXPECT_EQ(CountLogLines("don't accepts duplicates"), 0);
  EXPECT_TRUE(List.AddStruc(Make(testing::FortDef), true));
  EXPECT_EQ(CountLogLines("don't accepts duplicates"), 1);
  // Another definition, and a second structure of a definition that allows duplicates.
  List.AddStruc(Make(testing::CityDef), true);
  List.AddStruc(Make(testing::FarmDef), true);
  List.AddStruc(Make(testing::FarmDef), true);
  // Fort, city and two farms; the two refused forts are not among them.
  EXPECT_EQ(List.Count(), 4);
  // Only a record's own list takes structures.
  TStructures refs(2, false);
  EXPECT_TRUE(refs.AddStruc(Make(testing::DepotDef), true));
  EXPECT_EQ(refs.Count(), 0);
}

// ---- Queries ----

TEST_F(StructureTest, ListLookUps) {
  // Structures are added in rising order of rank, so each newcomer takes over as the main one:
  // farm, depot, city, then fort. Added the other way round, the order of adding could not be told
  // from the rank.
  EXPECT_EQ(List.GetMainStruc(), nullptr);
  List.AddStruc(Make(testing::FarmDef), true);
  EXPECT_EQ(List.GetMainStruc(), List.Get(0));
  List.AddStruc(Make(testing::DepotDef), true);
  EXPECT_EQ(List.GetMainStruc(), List.GetDepot());
  List.AddStruc(Make(testing::CityDef), true);
  EXPECT_EQ(List.GetMainStruc(), List.GetCity());
  List.AddStruc(Make(testing::FortDef), true);
  EXPECT_EQ(List.GetMainStruc(), List.GetFort());
  EXPECT_EQ(List.GetStrucByDef(testing::DepotDef), List.Get(1));
  EXPECT_EQ(List.GetHarbor(), nullptr);
  EXPECT_EQ(List.GetHighestSubKind4(), List.Get(0));
  EXPECT_TRUE(List.HasStrucOfKind(skFort));
  EXPECT_FALSE(List.HasStrucOfKind(skHarbor));
  EXPECT_EQ(List.CountSubKind(4), 1);
  EXPECT_EQ(List.GetStrucByUID(List.Get(2)->UID), List.Get(2));
  // With true as second argument a UID that is not found gives null without a log line.
  EXPECT_EQ(List.GetStrucByUID(5, true), nullptr);
  EXPECT_EQ(CountLogLines("TStructures.GetStrucByUID"), 0);
  EXPECT_EQ(List.GetMaxAttributeValue("SIEGE"), 4);
  // An empty list gives INT_MIN, which differs from the 0 that a single structure gives for an
  // attribute it lacks.
  EXPECT_EQ(TStructures(3).GetMaxAttributeValue("SIEGE"), INT_MIN);
  std::vector<TStructure*> found;
  // The result is the first match, and the vector receives all of them; names are separated by "|"
  // and one is enough.
  EXPECT_EQ(List.ListStrucsWithAnyAttribute("walls|siege", found), List.GetFort());
  EXPECT_EQ(found.size(), 1u);
}

TEST_F(StructureTest, BreachesAttributesAndImages) {
  auto fort = Make(testing::FortDef, 3);
  fort->Damage = 2;
  // Damage has to reach the level: the level 3 fort holds at 2 and is breached at 3, while a level
  // 1 depot is breached at 1.
  EXPECT_FALSE(fort->IsBreached());
  fort->Damage = 3;
  EXPECT_TRUE(fort->IsBreached());
  auto depot = Make(testing::DepotDef);
  depot->Damage = 1;
  EXPECT_TRUE(depot->IsBreached());

  // First words compare whole and without regard to case.
  EXPECT_EQ(fort->GetAttributeValue("Siege"), 4);
  // The asterisks are part of the word, so this is another attribute than "Siege", with a value of
  // its own.
  EXPECT_EQ(fort->GetAttributeValue("*Siege*"), 3);
  EXPECT_EQ(fort->GetAttributeValue("walls"), 1);
  EXPECT_EQ(fort->GetAttributeValue("Moat"), 0);
  EXPECT_TRUE(fort->HasAnyAttribute("Moat|WALLS"));

  Ard.Style = 7;
  auto city = Make(testing::CityDef, 8);
  // City and fort pad the number to two digits, so 3 gives "03"; the farm does not pad, and the
  // depot gives 1 although 12 is asked for.
  EXPECT_EQ(city->GetImageName(3), "Structures\\City03.bmp");
  EXPECT_EQ(fort->GetImageName(12), "Structures\\Fort12.bmp");
  EXPECT_EQ(depot->GetImageName(12), "Structures\\Depot1.bmp");
  EXPECT_EQ(Make(testing::FarmDef)->GetImageName(4), "Structures\\Farm4.bmp");
  EXPECT_EQ(city->GetStyle(), 7);
}

TEST_F(StructureTest, SwitchingOnAndOff) {
  auto farm = Make(testing::FarmDef, 1, true);
  farm->SetActive(true);
  EXPECT_EQ(farm->Active, 0) << "a structure being built is not switched on";
  // No cost left makes the farm completed, and the same call now takes effect.
  farm->RemainingCost = 0;
  farm->SetActive(true);
  EXPECT_TRUE(farm->IsActive());
  farm->SetActive(false);
  EXPECT_FALSE(farm->IsActive());
  // A city is always on.
  auto city = Make(testing::CityDef);
  city->SetActive(false);
  EXPECT_TRUE(city->IsActive());
}

}  // namespace
}  // namespace tolk
