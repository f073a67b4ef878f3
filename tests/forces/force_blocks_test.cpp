// Tests of the {SubUnit}, {Unit} and {Group} save blocks: round trips of awkward values, short, old and damaged blocks, and the UID counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/save_blocks.h"
#include "definitions/terrains.h"
#include "forces/force_fixture.h"
#include "map/map_constants.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Texts that shift, end or fake a field when written plainly.
const std::vector<std::string> AwkwardTexts = {
    "|",          "a|b&c",     "\xA4 and \xA7", "",   "NULL", " NULL ", "{Name}", "{/Unit}", "  padded  ",
    "100% sure", "%41",       "1914",          "-7", "x\ty",  "\xE9lan de l'arm\xE9" "e"};

// Every line the log channels hold, from its level's tag on (without the time before it).
TextLines LoggedLinesFromTheirLevel() {
  TextLines lines;
  for (const auto& buffer : LogBuffers)
    for (const std::string& line : buffer) lines.push_back(line.substr(std::min(line.find('['), line.size())));
  return lines;
}

class ForceBlocksTest : public testing::ForceTablesTest {
 protected:
  // A stack holding a brigade and a general, every field of the saved kind
  // given a value of its own.
  std::unique_ptr<TGroup> MakeFullStack() {
    auto stack = MakeStack(FactionA, LandRegion, "Army of the Loire");
    TUnit* brigade = AddUnitOf(*stack, BrigadeDef);
    AddUnitOf(*stack, LeaderDef, "Brun");
    stack->Path.Add(LandRegion);
    stack->Path.Add(6);
    stack->Orders.Add(soEntrench);
    stack->Orders.Add(soForcedMarch);
    stack->AIComment = "hold the ford";
    stack->Reserved35 = -35;
    brigade->CombiList = "Old Guard|3|General|1000004 1000005&";
    brigade->Reserved22 = 22;
    brigade->GetSubUnit(1)->Cohesion = -12;
    brigade->GetSubUnit(2)->SpawnerUID = -1;
    return stack;
  }
};

TEST_F(ForceBlocksTest, SubUnitBlockLayout) {
  TSubUnit s;
  s.UID = 1000042;
  s.ModelUID = Infantry;
  s.Cohesion = -3;
  s.SpawnerUID = 17;
  TextLines lines = {"left over"};
  ASSERT_TRUE(s.Serialize(lines));
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], "{SubUnit}");
  EXPECT_EQ(lines[1], "1000042");
  EXPECT_EQ(lines[2], "1");
  EXPECT_EQ(lines[10], "-3");
  EXPECT_EQ(lines[25], "17");
  EXPECT_EQ(lines[26], "NULL") << "an empty name is written NULL, not the model's name";
  EXPECT_EQ(lines[27], "{/SubUnit}");
}

TEST_F(ForceBlocksTest, SubUnitRoundTripOfAwkwardNames) {
  for (const std::string& name : AwkwardTexts) {
    SCOPED_TRACE(name);
    TSubUnit s;
    s.UID = 1000007;
    s.ModelUID = Guns;
    s.Hits = 3;
    s.Experience = 25;
    s.Cohesion = -4;
    s.RankMod = 2;
    s.SpawnerUID = -1;
    s.Name = name;
    TextLines written;
    s.Serialize(written);
    auto back = TSubUnit::Create(FactionB, 1000001, written);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, name);
    EXPECT_EQ(back->Cohesion, -4);
    EXPECT_EQ(back->FactionUID, FactionB);
    EXPECT_EQ(back->UnitUID, 1000001);
    TextLines again;
    back->Serialize(again);
    EXPECT_EQ(again, written);
  }
}

TEST_F(ForceBlocksTest, UnitRoundTripOfAwkwardTexts) {
  auto stack = MakeStack(FactionA, LandRegion, "Army");
  TUnit* unit = AddUnitOf(*stack, BrigadeDef);
  std::string* slots[] = {&unit->Name,     &unit->ShortName, &unit->CombiName,     &unit->UniqueTag,
                          &unit->ReservedText5, &unit->CombiList, &unit->CmdTitle, &unit->SavedCmdTitle,
                          &unit->HQTag,    &unit->HQAttachTag, &unit->ReservedText12};
  for (const std::string& text : AwkwardTexts) {
    SCOPED_TRACE(text);
    for (std::string* slot : slots) *slot = text;
    unit->GetSubUnit(0)->Name = text;
    TextLines written;
    ASSERT_TRUE(unit->Serialize(written));
    ASSERT_EQ(written.size(), 36u + 5 * 28u);
    EXPECT_EQ(written[35], "  {SubUnit}");
    TForceIndex::Reset();  // the copy holds the same UIDs
    auto back = TUnit::CreateFromBlock(written);
    ASSERT_NE(back, nullptr);
    for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(*slots[i], text) << i;
    EXPECT_EQ(back->Name, text);
    EXPECT_EQ(back->CombiList, text);
    EXPECT_EQ(back->ReservedText12, text);
    ASSERT_EQ(back->Count(), 5);
    EXPECT_EQ(back->GetSubUnit(0)->Name, text);
    TextLines again;
    back->Serialize(again);
    EXPECT_EQ(again, written);
  }
}

TEST_F(ForceBlocksTest, EmptyUnitWritesThirtySixLines) {
  TUnit unit;
  unit.UID = 1000003;
  TextLines lines;
  ASSERT_TRUE(unit.Serialize(lines));
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "{Unit}");
  EXPECT_EQ(lines[33], "#CbtPower#0#CbtPower#");
  EXPECT_EQ(lines[35], "{/Unit}");
}

// A unit read keeps nothing of its block's power tag: written again, it
// gives the tag of its own power, whatever tag it was read with, and the
// text after the tag is read as it was written.
TEST_F(ForceBlocksTest, AUnitReadWritesTheTagOfItsOwnPower) {
  auto stack = MakeFullStack();
  TUnit* brigade = stack->GetUnit(0);
  brigade->ReservedText12 = "after the tag";
  TextLines written;
  ASSERT_TRUE(brigade->Serialize(written));
  // The power tag: the eleventh text after the 22 numbers.
  constexpr size_t TagLine = 1 + 22 + 10;
  ASSERT_EQ(written[TagLine], "#CbtPower#" + std::to_string(brigade->GetPower()) + "#CbtPower#");
  written[TagLine] = "#CbtPower#999999#CbtPower#";
  TForceIndex::Reset();  // the copy holds the same UIDs
  auto back = TUnit::CreateFromBlock(written);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ReservedText12, "after the tag");
  const int32_t power = back->GetPower();
  ASSERT_NE(power, 999999);
  TextLines again;
  ASSERT_TRUE(back->Serialize(again));
  ASSERT_EQ(again.size(), written.size());
  EXPECT_EQ(again[TagLine], "#CbtPower#" + std::to_string(power) + "#CbtPower#");
  EXPECT_EQ(back->PowerTag, again[TagLine]);
}

TEST_F(ForceBlocksTest, GroupRoundTrip) {
  auto stack = MakeFullStack();
  for (const std::string& text : AwkwardTexts) {
    SCOPED_TRACE(text);
    for (std::string* slot : {&stack->Name, &stack->AuxText, &stack->AIComment, &stack->CustomName,
                              &stack->NameMemory, &stack->Reserved45})
      *slot = text;
    TextLines written;
    ASSERT_TRUE(stack->Serialize(written));
    EXPECT_EQ(written[38], "5|6|");
    EXPECT_EQ(written[39], "2|7|");
    EXPECT_EQ(written[43], "#Kind#0#Kind#");
    EXPECT_EQ(written[46], "  {Unit}");
    EXPECT_EQ(written[47], "  1000002");
    EXPECT_EQ(written.back(), "{/Group}");
    TForceIndex::Reset();
    auto back = TGroup::Create(written);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, text);
    EXPECT_EQ(back->CustomName, text);
    EXPECT_EQ(back->Reserved35, -35);
    ASSERT_EQ(back->Path.Count(), 2);
    EXPECT_EQ(back->Path.Get(1), 6);
    ASSERT_EQ(back->Orders.Count(), 2);
    EXPECT_EQ(back->Orders.Get(1), soForcedMarch);
    ASSERT_EQ(back->Count(), 2);
    EXPECT_EQ(back->GetUnit(0)->GetParentGroup(), back.get());
    EXPECT_EQ(back->GetUnit(0)->GetSubUnit(1)->Cohesion, -12);
    EXPECT_EQ(back->Loading, 1);
    TextLines again;
    back->Serialize(again);
    EXPECT_EQ(again, written);
    back.reset();
    TForceIndex::Reset();
    TForceIndex::AddGroup(stack.get());
  }
}

// The path, orders, kind and power texts are made anew in their own storage
// at every writing: a second block, written after the lists shrank and the
// power fell, holds the new values alone, nothing left from the first.
TEST_F(ForceBlocksTest, EachWritingOfAStackMakesItsTextsAnew) {
  auto stack = MakeFullStack();
  TUnit* brigade = stack->GetUnit(0);
  TextLines first;
  ASSERT_TRUE(stack->Serialize(first));
  const int32_t fullPower = brigade->GetPower();
  EXPECT_EQ(first[38], "5|6|");
  EXPECT_EQ(first[39], "2|7|");
  // The brigade's power tag: the eleventh text after its 22 numbers.
  constexpr size_t PowerLine = 46 + 1 + 22 + 10;
  EXPECT_EQ(first[PowerLine], "  #CbtPower#" + std::to_string(fullPower) + "#CbtPower#");

  stack->Path.Delete(1);
  stack->Orders.Clear();
  for (int32_t i = 0; i < brigade->Count(); ++i) brigade->GetSubUnit(i)->Hits = 1;
  const int32_t weakPower = brigade->GetPower();
  ASSERT_LT(weakPower, fullPower) << "the power must fall for the test to mean anything";
  TextLines second;
  ASSERT_TRUE(stack->Serialize(second));
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(second[38], "5|");
  EXPECT_EQ(second[39], "NULL");
  EXPECT_EQ(second[43], "#Kind#0#Kind#");
  EXPECT_EQ(second[PowerLine], "  #CbtPower#" + std::to_string(weakPower) + "#CbtPower#");
  EXPECT_EQ(brigade->PowerTag, "#CbtPower#" + std::to_string(weakPower) + "#CbtPower#");
}

// A unit's block writes the power noted for it, when the notes hold one, and
// works it out otherwise: for a unit noted as unknown (its working-out wrote
// a log line, to be written again), for a unit not noted, and for a unit
// asked for out of the order of the notes.
TEST_F(ForceBlocksTest, AUnitsBlockWritesThePowerNotedForIt) {
  auto stack = MakeFullStack();
  TUnit* brigade = stack->GetUnit(0);
  TUnit* general = stack->GetUnit(1);
  const std::string workedOut = "#CbtPower#" + std::to_string(brigade->GetPower()) + "#CbtPower#";
  const auto writtenTag = [](TUnit& unit, const TUnitPowers* powers) {
    std::string text;
    TBlockWriter writer(text);
    EXPECT_TRUE(unit.Serialize(writer, powers));
    return unit.PowerTag;
  };

  TUnitPowers noted;
  noted.Note(*brigade, 4321, true);
  noted.Note(*general, 77, false);
  EXPECT_EQ(writtenTag(*brigade, &noted), "#CbtPower#4321#CbtPower#");
  EXPECT_EQ(writtenTag(*general, &noted), "#CbtPower#" + std::to_string(general->GetPower()) + "#CbtPower#");
  EXPECT_EQ(writtenTag(*brigade, &noted), workedOut) << "asked again, after the units noted after it";

  TUnitPowers others;
  others.Note(*general, 5, true);
  EXPECT_EQ(writtenTag(*brigade, &others), workedOut);
  EXPECT_EQ(writtenTag(*brigade, nullptr), workedOut);

  // Through the stack's block, each unit in turn.
  TUnitPowers both;
  both.Note(*brigade, 11, true);
  both.Note(*general, 22, true);
  std::string text;
  TBlockWriter writer(text);
  ASSERT_TRUE(stack->Serialize(writer, nullptr, &both));
  EXPECT_NE(text.find("\r\n  #CbtPower#11#CbtPower#\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  #CbtPower#22#CbtPower#\r\n"), std::string::npos);
}

// A stack read from its block answers as a stack refreshed after each of its
// units joined, though its values are left to be computed when asked: the
// commander, the kind, the dropped assault order, the main unit definitions
// and the fire range. Read into a stack that held other units and had their
// values at hand, it answers for the units read, not for the former ones.
TEST_F(ForceBlocksTest, AStackReadAnswersForTheUnitsItRead) {
  Models->Get(Guns)->Range = 3;
  Models->Get(Ship)->Range = 5;
  auto land = MakeStack(FactionA, LandRegion, "Army of the Loire");
  AddUnitOf(*land, BrigadeDef);
  AddUnitOf(*land, LeaderDef, "Brun");
  AddUnitOf(*land, SmallDef);
  auto fleet = MakeStack(FactionA, SeaRegion, "Channel Fleet");
  AddUnitOf(*fleet, SquadronDef);
  AddUnitOf(*fleet, SquadronDef);
  for (TGroup* stack : {land.get(), fleet.get()}) {
    // Written with an assault order that a stack which is not offensive gives up at its first refresh.
    stack->Posture = psDefensive;
    stack->Orders.Add(soAssault);
  }
  TextLines landBlock, fleetBlock;
  ASSERT_TRUE(land->Serialize(landBlock));
  ASSERT_TRUE(fleet->Serialize(fleetBlock));
  for (TGroup* stack : {land.get(), fleet.get()}) stack->Update(2);
  const auto expectSameAnswers = [](const TGroup& read, const TGroup& written) {
    EXPECT_EQ(read.GetKind(), written.GetKind());
    ASSERT_EQ(read.GetLeader() == nullptr, written.GetLeader() == nullptr);
    if (read.GetLeader()) {
      EXPECT_EQ(read.GetLeader()->UID, written.GetLeader()->UID);
    }
    EXPECT_FALSE(read.HasOrder(soAssault));
    EXPECT_EQ(read.GetMostNumerousUnitDef(read.GetKind()), written.GetMostNumerousUnitDef(written.GetKind()));
    EXPECT_EQ(read.GetMaxRange(), written.GetMaxRange());
    EXPECT_EQ(read.GetAbilityTotal(), written.GetAbilityTotal());
    for (int32_t terrain = 0; terrain < (TerrainDefs ? TerrainDefs->Count() : 0); ++terrain)
      EXPECT_EQ(read.GetTerrainNeed(terrain), written.GetTerrainNeed(terrain)) << terrain;
  };
  TForceIndex::Reset();
  {
    SCOPED_TRACE("a new stack");
    auto read = TGroup::Create(landBlock);
    ASSERT_NE(read, nullptr);
    expectSameAnswers(*read, *land);
  }
  TForceIndex::Reset();
  {
    SCOPED_TRACE("a land stack whose values are at hand reads the fleet");
    auto read = TGroup::Create(landBlock);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetKind(), LandKind);
    ASSERT_EQ(read->GetMaxRange(), 3);
    ASSERT_EQ(read->GetMostNumerousUnitDef(LandKind), BrigadeDef);
    // A weight at hand is of the land units: the fleet's units reset it once they are all in.
    read->WeightCache = 12345;
    TForceIndex::Reset();
    ASSERT_TRUE(read->UnSerialize(fleetBlock));
    expectSameAnswers(*read, *fleet);
    EXPECT_EQ(read->GetKind(), NavalKind);
    EXPECT_EQ(read->GetMaxRange(), 5);
    EXPECT_EQ(read->WeightCache, -1);
    EXPECT_EQ(read->GetTotalWeight(), fleet->GetTotalWeight());
    // Once read, a unit added resets the caches again at once.
    EXPECT_EQ(read->CacheResetsHeld, 0);
    read->WeightCache = 12345;
    ASSERT_NE(read->CreateUnit(SquadronDef, -2, 0, "Extra"), nullptr);
    EXPECT_EQ(read->WeightCache, -1);
  }
  TForceIndex::Reset();
  TForceIndex::AddGroup(land.get());
  TForceIndex::AddGroup(fleet.get());
}

// A fleet's landing target follows the text slots only when there is one; a
// block without it, or with no region number there, reads as no target.
TEST_F(ForceBlocksTest, ALandingTargetIsSavedOnlyWhenSet) {
  auto stack = MakeFullStack();
  TextLines plain;
  ASSERT_TRUE(stack->Serialize(plain));
  EXPECT_EQ(plain[46], "  {Unit}") << "no target: the block keeps its shape";
  stack->LandingTarget = 17;
  TextLines written;
  ASSERT_TRUE(stack->Serialize(written));
  ASSERT_EQ(written.size(), plain.size() + 1);
  EXPECT_EQ(written[46], "17");
  EXPECT_EQ(written[47], "  {Unit}");
  TForceIndex::Reset();
  auto back = TGroup::Create(written);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->LandingTarget, 17);
  EXPECT_EQ(back->Count(), 2);
  back.reset();
  TForceIndex::Reset();
  auto old = TGroup::Create(plain);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->LandingTarget, -1);
  old.reset();
  for (const std::string text : {"NULL", "-4", "12a"}) {
    SCOPED_TRACE(text);
    TextLines odd = written;
    odd[46] = text;
    TForceIndex::Reset();
    auto read = TGroup::Create(odd);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->LandingTarget, -1);
  }
  TForceIndex::Reset();
  TForceIndex::AddGroup(stack.get());
}

// ---- Short, old and damaged blocks ----

TextLines SubUnitLines(std::initializer_list<std::string> numbers, const std::string& name) {
  TextLines lines = {"{SubUnit}"};
  lines.insert(lines.end(), numbers);
  lines.push_back(name);
  lines.push_back("{/SubUnit}");
  return lines;
}

TEST_F(ForceBlocksTest, ShortSubUnitBlocks) {
  // Twenty numbers, then the name: the last five fields keep their values.
  TextLines lines = {"{SubUnit}"};
  for (int i = 1; i <= 20; ++i) lines.push_back(std::to_string(i == 1 ? 1000100 : i));
  lines.push_back("  Old Guard ");
  lines.push_back("{/SubUnit}");
  auto s = TSubUnit::Create(FactionA, -1, lines);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->DeathChanceMod, 20);
  EXPECT_EQ(s->RankMod, 0);
  EXPECT_EQ(s->SpawnerUID, 0);
  EXPECT_EQ(s->Name, "Old Guard");

  // A name line holding "NULL" with blanks around it, and a block that ends
  // before its name.
  s = TSubUnit::Create(FactionA, -1, SubUnitLines({"1000101", "2"}, "  NULL "));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name, "");
  EXPECT_EQ(s->GetName(), "General Brun");
  s = TSubUnit::Create(FactionA, -1, TextLines{"{SubUnit}", "1000102", "{/SubUnit}"});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name, "");
  // Hits and experience are never negative.
  s = TSubUnit::Create(FactionA, -1, SubUnitLines({"1000103", "1", "-5", "-9"}, "x"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Hits, 0);
  EXPECT_EQ(s->Experience, 0);
}

TEST_F(ForceBlocksTest, RefusedSubUnitBlocks) {
  struct Case {
    TextLines lines;
    const char* message;
  };
  const Case cases[] = {
      {{"{SubUnit}"}, "Too few entries"},
      {{"{Sub}", "1", "{/SubUnit}"}, "Wrong start tag, found:"},
      {{"{SubUnit}", "1", "{/Unit}"}, "Wrong end tag, found:"},
      {SubUnitLines({"0", "1"}, "Nobody"), "{SubUnit} block refused, impossible UID: 0"},
      {SubUnitLines({"-2", "1"}, "Nobody"), "{SubUnit} block refused, impossible UID: -2"},
      {SubUnitLines({}, "Nobody"), "{SubUnit} block refused, impossible UID: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ResetLogger();
    EXPECT_EQ(TSubUnit::Create(FactionA, -1, c.lines), nullptr);
    EXPECT_EQ(CountLogLines(c.message), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  }
  // A refused block leaves an existing sub-unit as it was; its log line
  // names the block's own name.
  ResetLogger();
  TSubUnit s;
  s.UID = 1000200;
  s.Name = "Kept";
  EXPECT_FALSE(s.UnSerialize(FactionA, 5, SubUnitLines({"0", "3"}, "Other")));
  EXPECT_EQ(s.UID, 1000200);
  EXPECT_EQ(s.ModelUID, 0);
  EXPECT_EQ(s.Name, "Kept");
  EXPECT_EQ(CountLogLines("Other {SubUnit} block refused, impossible UID: 0"), 1);
  // Read again from a block it takes, the name is the block's; a block
  // without a name line leaves the name it had.
  EXPECT_TRUE(s.UnSerialize(FactionA, 5, SubUnitLines({"1000201", "1"}, "Read")));
  EXPECT_EQ(s.UID, 1000201);
  EXPECT_EQ(s.Name, "Read");
  EXPECT_TRUE(s.UnSerialize(FactionA, 5, TextLines{"{SubUnit}", "1000202", "{/SubUnit}"}));
  EXPECT_EQ(s.UID, 1000202);
  EXPECT_EQ(s.Name, "Read");
}

// An element read from a block stands as its set-up leaves an element: a
// short block that lacks its air missions gives those of model 0, the model
// an element has before its own is read, and its level, abilities and
// modifiers are those of an element set up anew.
TEST_F(ForceBlocksTest, AnElementReadStandsAsSetUp) {
  Models->Get(0)->AirMissionNb = 3;
  Models->Get(Infantry)->AirMissionNb = 5;
  TSubUnit setUp;
  setUp.ExpLevel = 2;
  setUp.AirMissions = 8;
  setUp.KindValueList.Add(4);
  setUp.Init();
  ASSERT_EQ(setUp.AirMissions, 3);
  // Twenty numbers: the air missions, the 23rd, are missing.
  TextLines lines = {"{SubUnit}"};
  for (int i = 1; i <= 20; ++i) lines.push_back(std::to_string(i == 1 ? 1000110 : i == 2 ? Infantry : 0));
  lines.push_back("Old Guard");
  lines.push_back("{/SubUnit}");
  auto read = TSubUnit::Create(FactionA, -1, lines);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ModelUID, Infantry);
  EXPECT_EQ(read->AirMissions, setUp.AirMissions);
  EXPECT_EQ(read->ExpLevel, setUp.ExpLevel);
  EXPECT_EQ(read->StrategicMod, setUp.StrategicMod);
  EXPECT_EQ(read->OffensiveMod, setUp.OffensiveMod);
  EXPECT_EQ(read->DefensiveMod, setUp.DefensiveMod);
  EXPECT_EQ(read->KindValueList.Count(), 0);
  EXPECT_EQ(read->Abilities.size(), Models->Get(Infantry)->Abilities.size());
  // A whole block gives its own air missions.
  TextLines whole;
  read->Serialize(whole);
  whole[23] = "6";
  TForceIndex::Reset();  // the copy holds the same UID
  auto again = TSubUnit::Create(FactionA, -1, whole);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->AirMissions, 6);
}

// A unit block built line by line: the tag, the integer lines, the text
// lines and the sub-unit blocks.
TextLines UnitLines(const std::vector<std::string>& numbers, const std::vector<std::string>& texts,
                    const std::vector<TextLines>& subUnits) {
  TextLines lines = {"{Unit}"};
  lines.insert(lines.end(), numbers.begin(), numbers.end());
  lines.insert(lines.end(), texts.begin(), texts.end());
  for (const TextLines& block : subUnits)
    for (const std::string& line : block) lines.push_back("  " + line);
  lines.push_back("{/Unit}");
  return lines;
}

std::vector<std::string> UnitNumbers(int32_t uid, int32_t def, int32_t faction, int count = 22) {
  std::vector<std::string> n(static_cast<size_t>(count), "0");
  n[0] = std::to_string(uid);
  n[1] = std::to_string(def);
  n[5] = "1000001";
  n[6] = std::to_string(faction);
  if (count > 20) n[20] = "21";
  return n;
}

TEST_F(ForceBlocksTest, OldAndShortUnitBlocks) {
  const TextLines guard = SubUnitLines({"1000301", "1"}, "Guard");
  // Twenty integer lines (an older file): the 21st line is the first text.
  std::vector<std::string> texts = {"Name", "Short", "NULL"};
  auto unit = TUnit::CreateFromBlock(UnitLines(UnitNumbers(1000300, BrigadeDef, FactionA, 20), texts, {guard}));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Name, "Name");
  EXPECT_EQ(unit->ShortName, "Short");
  EXPECT_EQ(unit->CombiName, "");
  EXPECT_EQ(unit->Reserved21, 0);
  ASSERT_EQ(unit->Count(), 1);
  EXPECT_EQ(unit->GetSubUnit(0)->UnitUID, 1000300);

  // A sub-unit block met among the texts empties that slot and ends them;
  // the sub-unit is still read.
  unit = TUnit::CreateFromBlock(UnitLines(UnitNumbers(1000310, BrigadeDef, FactionA), {"Name", "Short"},
                                          {SubUnitLines({"1000311", "1"}, "Guard")}));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Name, "Name");
  EXPECT_EQ(unit->CombiName, "");
  EXPECT_EQ(unit->Reserved21, 21);
  EXPECT_EQ(unit->Count(), 1);
}

// A unit read from a block stands as the run-time set-up leaves a unit: the
// numbers a short block lacks (the turns locked, the redeployment, the
// garrisoned structure) take their set-up values, and its battle target,
// class and caches are not known, as they are for a unit set up anew.
TEST_F(ForceBlocksTest, AUnitReadStandsAsSetUp) {
  TUnit setUp;
  setUp.LockTurns = 4;
  setUp.RedeployFrom = 7;
  setUp.GarrisonStrucUID = 9;
  setUp.BattleTarget = 0;
  setUp.EffectiveTypeCache = 3;
  setUp.PowerCache = 12;
  setUp.InitRuntime();
  const TextLines guard = SubUnitLines({"1000321", "1"}, "Guard");
  // Twelve integer lines: the turns locked and every number after them are missing.
  auto read = TUnit::CreateFromBlock(UnitLines(UnitNumbers(1000320, BrigadeDef, FactionA, 12), {"Name"}, {guard}));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Count(), 1);
  EXPECT_EQ(read->LockTurns, setUp.LockTurns);
  EXPECT_EQ(read->RedeployFrom, setUp.RedeployFrom);
  EXPECT_EQ(read->GarrisonStrucUID, setUp.GarrisonStrucUID);
  EXPECT_EQ(read->BattleTarget, setUp.BattleTarget);
  EXPECT_EQ(read->EffectiveTypeCache, setUp.EffectiveTypeCache);
  EXPECT_EQ(read->GraphicsFactionDef, setUp.GraphicsFactionDef);
  EXPECT_EQ(read->AbilityKinds, setUp.AbilityKinds);
  EXPECT_TRUE(read->MoveCostCache.empty());
  for (const auto cache : {&TUnit::StrengthPctCache, &TUnit::PowerCache, &TUnit::AvgCohCache, &TUnit::AvgMaxCohCache,
                           &TUnit::SupplyPctCache, &TUnit::AvgExpLevelCache, &TUnit::NominalSizeCache})
    EXPECT_EQ((*read).*cache, setUp.*cache);
}

TEST_F(ForceBlocksTest, SubUnitsOfUnknownModelsInAUnit) {
  // 9999 after an infantry element takes infantry; first, or after a
  // leader, model 0.
  const std::vector<TextLines> subUnits = {
      SubUnitLines({"1000401", "9999"}, "A"), SubUnitLines({"1000402", "1"}, "B"),
      SubUnitLines({"1000403", "9999"}, "C"), SubUnitLines({"1000404", "2"}, "D"),
      SubUnitLines({"1000405", "-4"}, "E")};
  auto unit = TUnit::CreateFromBlock(UnitLines(UnitNumbers(1000400, BrigadeDef, FactionA), {}, subUnits));
  ASSERT_NE(unit, nullptr);
  ASSERT_EQ(unit->Count(), 5);
  EXPECT_EQ(unit->GetSubUnit(0)->ModelUID, 0);
  EXPECT_EQ(unit->GetSubUnit(2)->ModelUID, Infantry);
  EXPECT_EQ(unit->GetSubUnit(4)->ModelUID, 0);
  EXPECT_EQ(CountLogLines("unknown model: 9999"), 2);
  EXPECT_EQ(CountLogLines("unknown model: -4"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

TEST_F(ForceBlocksTest, RefusedUnitBlocks) {
  const TextLines guard = SubUnitLines({"1000501", "1"}, "Guard");
  struct Case {
    TextLines lines;
    const char* message;
  };
  const Case cases[] = {
      {UnitLines(UnitNumbers(1000500, 40, FactionA), {}, {guard}), "{Unit} block refused, unknown unit definition: 40"},
      {UnitLines(UnitNumbers(1000500, -1, FactionA), {}, {guard}), "{Unit} block refused, unknown unit definition: -1"},
      {UnitLines(UnitNumbers(0, BrigadeDef, FactionA), {}, {guard}), "{Unit} block refused, impossible UID: 0"},
      {UnitLines(UnitNumbers(1000500, BrigadeDef, -1), {}, {guard}), "{Unit} block refused, impossible faction UID: -1"},
      {{"{Unit}", "{/SubUnit}"}, "Wrong end tag, found:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ResetLogger();
    EXPECT_EQ(TUnit::CreateFromBlock(c.lines), nullptr);
    EXPECT_EQ(CountLogLines(c.message), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
    EXPECT_EQ(TForceIndex::SubUnitCount(), 0);
  }
  // The texts of a refused block are read for its log line only: the line
  // names the block's own name, and a unit read into keeps every text it had.
  const std::vector<std::string> texts = {"Rebels", "Reb", "Combi", "TAG"};
  const struct {
    std::vector<std::string> numbers;
    const char* message;
  } refusals[] = {
      {UnitNumbers(0, BrigadeDef, FactionA), "Rebels {Unit} block refused, impossible UID: 0"},
      {UnitNumbers(1000520, BrigadeDef, -1), "Rebels {Unit} block refused, impossible faction UID: -1"},
      {UnitNumbers(1000520, 40, FactionA), "Rebels {Unit} block refused, unknown unit definition: 40"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    ResetLogger();
    EXPECT_EQ(TUnit::CreateFromBlock(UnitLines(r.numbers, texts, {guard})), nullptr);
    EXPECT_EQ(CountLogLines(r.message), 1);
    TUnit kept;
    kept.UID = 1000530;
    kept.Name = "Kept";
    kept.CombiName = "Combined";
    kept.PowerTag = "Power";
    EXPECT_FALSE(kept.UnSerialize(UnitLines(r.numbers, texts, {guard})));
    EXPECT_EQ(kept.UID, 1000530);
    EXPECT_EQ(kept.Name, "Kept");
    EXPECT_EQ(kept.ShortName, "");
    EXPECT_EQ(kept.CombiName, "Combined");
    EXPECT_EQ(kept.UniqueTag, "");
    EXPECT_EQ(kept.PowerTag, "Power");
    EXPECT_EQ(kept.Count(), 0);
  }
  // A block taken gives its texts; the slot its first nested block stands in
  // is emptied, and the slots after it keep what the unit had.
  {
    ResetLogger();
    TUnit read;
    read.ShortName = "Short";
    read.CombiName = "Combined";
    read.PowerTag = "Power";
    ASSERT_TRUE(read.UnSerialize(UnitLines(UnitNumbers(1000540, BrigadeDef, FactionA), {"Fresh"}, {guard})));
    EXPECT_EQ(read.UID, 1000540);
    EXPECT_EQ(read.Name, "Fresh");
    EXPECT_EQ(read.ShortName, "");
    EXPECT_EQ(read.CombiName, "Combined");
    EXPECT_EQ(read.PowerTag, "Power");
    EXPECT_EQ(read.Count(), 1);
  }
  // Two sub-units of one UID: the second is refused.
  ResetLogger();
  auto unit = TUnit::CreateFromBlock(UnitLines(UnitNumbers(1000510, BrigadeDef, FactionA), {}, {guard, guard}));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->Count(), 1);
  EXPECT_EQ(CountLogLines("{SubUnit} block refused, UID already in use: 1000501"), 1);
}

TextLines GroupLines(const std::vector<std::string>& numbers, const std::vector<std::string>& texts,
                     const std::vector<TextLines>& units) {
  TextLines lines = {"{Group}"};
  lines.insert(lines.end(), numbers.begin(), numbers.end());
  lines.insert(lines.end(), texts.begin(), texts.end());
  for (const TextLines& block : units)
    for (const std::string& line : block) lines.push_back("  " + line);
  lines.push_back("{/Group}");
  return lines;
}

std::vector<std::string> GroupNumbers(int32_t uid, int32_t faction, int count = 35) {
  std::vector<std::string> n(static_cast<size_t>(count), "-1");
  n[0] = std::to_string(uid);
  n[5] = std::to_string(faction);
  for (int i = 29; i < count; ++i) n[static_cast<size_t>(i)] = std::to_string(i + 1);
  return n;
}

TEST_F(ForceBlocksTest, ShortAndDamagedGroupBlocks) {
  const TextLines unit =
      UnitLines(UnitNumbers(1000601, BrigadeDef, FactionA), {"Brigade"}, {SubUnitLines({"1000602", "1"}, "A")});
  // Thirty integer lines: the last five fields keep their values and the
  // texts begin on line 31.
  auto group = TGroup::Create(GroupLines(GroupNumbers(1000600, FactionA, 30), {"North", "aux", "5|6|"}, {unit}));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Reserved30, 30);
  EXPECT_EQ(group->Reserved31, 0);
  EXPECT_EQ(group->Name, "North");
  EXPECT_EQ(group->Path.Count(), 2);
  ASSERT_EQ(group->Count(), 1);
  group.reset();

  // Seven text lines before the first unit: slots 7 to 9 stay empty.
  group = TGroup::Create(
      GroupLines(GroupNumbers(1000610, FactionA), {"N", "a", "NULL", "NULL", "c", "NULL", "Custom"}, {unit}));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->CustomName, "Custom");
  EXPECT_EQ(group->GetName(), "Custom");
  EXPECT_EQ(group->KindTag, "");
  EXPECT_EQ(group->Reserved35, 35);
  EXPECT_EQ(group->Count(), 1);
  group.reset();

  // No integer line at all: the texts begin on the third line.
  group = TGroup::Create(TextLines{"{Group}", "x", "Name", "{/Group}"});
  EXPECT_EQ(group, nullptr) << "a stack without UID is refused";

  // A unit without sub-units is dropped; one of another faction is refused;
  // a unit naming another stack is taken by the block it is in.
  const TextLines empty = UnitLines(UnitNumbers(1000621, BrigadeDef, FactionA), {}, {});
  const TextLines foreign =
      UnitLines(UnitNumbers(1000622, BrigadeDef, FactionB), {}, {SubUnitLines({"1000623", "1"}, "F")});
  TextLines stray = UnitLines(UnitNumbers(1000624, BrigadeDef, FactionA), {}, {SubUnitLines({"1000625", "1"}, "S")});
  stray[6] = "1000999";
  ResetLogger();
  group = TGroup::Create(GroupLines(GroupNumbers(1000620, FactionA), {}, {empty, foreign, stray}));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Count(), 1);
  EXPECT_EQ(group->GetUnit(0)->UID, 1000624);
  EXPECT_EQ(group->GetUnit(0)->ParentGroupUID, 1000620);
  EXPECT_EQ(CountLogLines("{Unit} block refused, unit of another faction: 1"), 1);
  EXPECT_EQ(CountLogLines("parent group UID 1000999 corrected"), 1);
  EXPECT_EQ(TForceIndex::FindUnit(1000622), nullptr);
  EXPECT_EQ(TForceIndex::FindSubUnit(1000623), nullptr);
  EXPECT_EQ(CountLogLines("[Critical"), 0);

  struct Case {
    TextLines lines;
    const char* message;
  };
  const Case refused[] = {
      {GroupLines(GroupNumbers(-7, FactionA), {}, {unit}), "{Group} block refused, impossible UID: -7"},
      {GroupLines(GroupNumbers(1000630, -1), {}, {unit}), "{Group} block refused, impossible faction UID: -1"},
      {GroupLines(GroupNumbers(1000620, FactionA), {}, {unit}), "{Group} block refused, UID already in use: 1000620"},
      {{"{Group}"}, "Too few entries"},
      {{"{Group}", "1", "{/Grp}"}, "Wrong end tag, found:"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    ResetLogger();
    EXPECT_EQ(TGroup::Create(c.lines), nullptr);
    EXPECT_EQ(CountLogLines(c.message), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  }
  // The texts of a refused block are read for its log line only: the line
  // names the block's own name, and a stack read into keeps every text it had.
  group->Name = "Kept";
  group->AuxText = "Aux";
  group->KindTag = "Kind";
  const std::vector<std::string> texts = {"Rogue", "aux", "5|6|"};
  const Case named[] = {
      {GroupLines(GroupNumbers(-7, FactionA), texts, {unit}), "Rogue {Group} block refused, impossible UID: -7"},
      {GroupLines(GroupNumbers(1000630, -1), texts, {unit}), "Rogue {Group} block refused, impossible faction UID: -1"},
      {GroupLines(GroupNumbers(1000633, FactionA), texts, {unit}),
       "Rogue {Group} block refused, UID already in use: 1000633"},
  };
  auto holder = TGroup::Create(GroupLines(GroupNumbers(1000633, FactionA), {}, {}));
  ASSERT_NE(holder, nullptr);
  for (const Case& c : named) {
    SCOPED_TRACE(c.message);
    ResetLogger();
    EXPECT_FALSE(group->UnSerialize(c.lines));
    EXPECT_EQ(CountLogLines(c.message), 1);
    EXPECT_EQ(group->UID, 1000620);
    EXPECT_EQ(group->Name, "Kept");
    EXPECT_EQ(group->AuxText, "Aux");
    EXPECT_EQ(group->PathText, "");
    EXPECT_EQ(group->KindTag, "Kind");
    EXPECT_EQ(group->Count(), 1);
  }
  holder.reset();
  EXPECT_EQ(TForceIndex::GroupCount(), 1);
  EXPECT_EQ(TForceIndex::UnitCount(), 1);
  EXPECT_EQ(TForceIndex::SubUnitCount(), 1);
  // A block taken gives its texts; the slot its first nested block stands in
  // is emptied, the slots after it keep what the stack had, and its units
  // are found after its texts.
  ResetLogger();
  ASSERT_TRUE(group->UnSerialize(GroupLines(GroupNumbers(1000620, FactionA), texts, {unit})));
  EXPECT_EQ(group->Name, "Rogue");
  EXPECT_EQ(group->AuxText, "aux");
  EXPECT_EQ(group->PathText, "5|6|");
  EXPECT_EQ(group->Path.Count(), 2);
  EXPECT_EQ(group->OrdersText, "");
  EXPECT_EQ(group->KindTag, "Kind");
  EXPECT_EQ(group->Count(), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// Reads the stack of the lines both ways, one by one and from a file's text,
// and hands each stack read, with the log emptied before, to check.
template <typename Check>
void ReadStackBothWays(const TextLines& groupLines, Check check) {
  std::string bytes;
  for (const std::string& line : groupLines) bytes += line + "\r\n";
  TFileText file;
  file.Assign(bytes);
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "a file's text" : "lines one by one");
    ResetLogger();
    TForceIndex::Reset();
    auto group = held ? TGroup::Create(file.Lines()) : TGroup::Create(groupLines);
    ASSERT_NE(group, nullptr);
    check(*group);
  }
}

// The element blocks a unit reads, and the unit blocks a stack reads, are
// those whose first and last lines are, trimmed, their tag's: blanks, a tab
// or a "\r" around a tag line change nothing, and a tag spelt otherwise
// starts no block. Those blocks are taken without their frame checked
// again, so no frame warning is ever logged for them, whether the lines
// are given one by one or stand in a file's text.
TEST_F(ForceBlocksTest, NestedBlocksAreThoseOfTheirTagLines) {
  const std::vector<TextLines> subUnits = {
      {"\t{SubUnit}  ", "1000701", "1", "A", " {/SubUnit}\r"},
      {"{Subunit}", "1000702", "1", "B", "{/Subunit}"},
      SubUnitLines({"1000703", "1"}, "C"),
      {"{SubUnit}", "1000704", "1", "D", "{/SubUnit }"},
  };
  const TextLines groupLines = GroupLines(GroupNumbers(1000690, FactionA), {"North"},
                                         {UnitLines(UnitNumbers(1000700, BrigadeDef, FactionA), {"Name"}, subUnits)});
  ReadStackBothWays(groupLines, [&](TGroup& group) {
    EXPECT_EQ(group.Name, "North");
    ASSERT_EQ(group.Count(), 1);
    const TUnit* unit = group.GetUnit(0);
    EXPECT_EQ(unit->UID, 1000700);
    EXPECT_EQ(unit->Name, "Name");
    // The block spelt "{Subunit}" is no element's; the one whose end line is
    // "{/SubUnit }" is still open when the unit ends, and is dropped.
    ASSERT_EQ(unit->Count(), 2);
    EXPECT_EQ(unit->GetSubUnit(0)->UID, 1000701);
    EXPECT_EQ(unit->GetSubUnit(0)->Name, "A");
    EXPECT_EQ(unit->GetSubUnit(1)->UID, 1000703);
    EXPECT_EQ(unit->GetSubUnit(1)->Name, "C");
    EXPECT_EQ(CountLogLines("{SubUnit} block without its end tag dropped"), 1);
    EXPECT_EQ(CountLogLines("Wrong start tag"), 0);
    EXPECT_EQ(CountLogLines("Wrong end tag"), 0);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  });
}

// A stack finds its units' element blocks in the pass that finds its units:
// each unit it reads holds the elements that its block read alone gives,
// whatever the blocks around them. An element block left open in a unit is
// dropped there, an end line with no start is passed over, a unit block
// inside a unit lends its elements to the unit around it, an element block
// between units belongs to none, and a unit block never closed is dropped
// with its elements.
TEST_F(ForceBlocksTest, AStacksUnitsHoldTheElementsTheirOwnBlocksGive) {
  const TextLines unitA = UnitLines(UnitNumbers(1000801, BrigadeDef, FactionA), {"A"},
                                    {SubUnitLines({"1000802", "1"}, "a1"), {"{SubUnit}", "1000803", "1", "a2"}});
  const TextLines inner =
      UnitLines(UnitNumbers(1000806, BrigadeDef, FactionA), {"Inner"}, {SubUnitLines({"1000807", "1"}, "b2")});
  const TextLines unitB = UnitLines(UnitNumbers(1000804, BrigadeDef, FactionA), {"B"},
                                    {{"{/SubUnit}"}, SubUnitLines({"1000805", "1"}, "b1"), inner});
  const TextLines stray = SubUnitLines({"1000808", "1"}, "stray");
  TextLines unitC = UnitLines(UnitNumbers(1000809, BrigadeDef, FactionA), {"C"}, {SubUnitLines({"1000810", "1"}, "c1")});
  unitC.pop_back();  // its end line
  const auto elementUIDs = [](const TUnit& unit) {
    std::vector<int32_t> uids;
    for (int32_t i = 0; i < unit.Count(); ++i) uids.push_back(unit.GetSubUnit(i)->UID);
    return uids;
  };
  // Each unit's block read alone.
  std::vector<std::vector<int32_t>> alone;
  for (const TextLines* block : {&unitA, &unitB}) {
    TForceIndex::Reset();
    auto unit = TUnit::CreateFromBlock(*block);
    ASSERT_NE(unit, nullptr);
    alone.push_back(elementUIDs(*unit));
  }
  EXPECT_EQ(alone[0], (std::vector<int32_t>{1000802}));
  EXPECT_EQ(alone[1], (std::vector<int32_t>{1000805, 1000807}));

  const TextLines groupLines = GroupLines(GroupNumbers(1000800, FactionA), {"North"}, {unitA, stray, unitB, unitC});
  ReadStackBothWays(groupLines, [&](TGroup& group) {
    ASSERT_EQ(group.Count(), 2);
    EXPECT_EQ(group.GetUnit(0)->UID, 1000801);
    EXPECT_EQ(elementUIDs(*group.GetUnit(0)), alone[0]);
    EXPECT_EQ(group.GetUnit(1)->UID, 1000804);
    EXPECT_EQ(elementUIDs(*group.GetUnit(1)), alone[1]);
    EXPECT_EQ(CountLogLines("{SubUnit} block without its end tag dropped"), 1);
    EXPECT_EQ(CountLogLines("{Unit} block without its end tag dropped"), 1);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
  });
}

// The 25 number lines of an element block as a fresh game writes them, with
// some lines replaced (by their index among the numbers).
std::vector<std::string> ElementNumbers(const std::string& uid,
                                        std::initializer_list<std::pair<size_t, std::string>> changed = {}) {
  std::vector<std::string> n = {uid, "1", "12", "0", "0", "20", "10", "0", "0", "90", "0", "0", "0",
                                "0", "0", "1", "0", "0", "0", "0",  "0",  "0", "0", "0", "0"};
  for (const auto& [index, line] : changed) n[index] = line;
  return n;
}

std::vector<std::string> FirstNumbers(std::vector<std::string> numbers, size_t count) {
  numbers.resize(count);
  return numbers;
}

TextLines ElementLines(const std::vector<std::string>& numbers, const std::string& name, bool withName = true) {
  TextLines lines = {"{SubUnit}"};
  lines.insert(lines.end(), numbers.begin(), numbers.end());
  if (withName) lines.push_back(name);
  lines.push_back("{/SubUnit}");
  return lines;
}

// The elements of a unit read from a file's text take the numbers after the
// UID from the element read before them when the bytes of those lines are
// the same: each still holds what its block read line by line gives (where
// nothing is taken from another), and the same lines are logged, whatever
// blocks stand before it and however they differ.
TEST_F(ForceBlocksTest, ElementsAlikeReadAsTheirOwnBlocksGive) {
  struct Case {
    const char* what;
    std::vector<TextLines> elements;
  };
  const TextLines first = ElementLines(ElementNumbers("1000901"), "Line");
  const std::vector<Case> cases = {
      {"alike", {first, ElementLines(ElementNumbers("1000902"), "Line"), ElementLines(ElementNumbers("1000903"), "Line")}},
      {"the last number differs", {first, ElementLines(ElementNumbers("1000902", {{24, "7"}}), "Line")}},
      {"the second number differs", {first, ElementLines(ElementNumbers("1000902", {{1, "4"}}), "Line")}},
      {"a number of another length", {first, ElementLines(ElementNumbers("1000902", {{9, "100"}}), "Line")}},
      {"the name differs", {first, ElementLines(ElementNumbers("1000902"), "Guard"), ElementLines(ElementNumbers("1000903"), "NULL")}},
      {"a UID of another length", {first, ElementLines(ElementNumbers("-5"), "Line"), ElementLines(ElementNumbers("77"), "Line")}},
      {"a UID line that is no number", {first, ElementLines(ElementNumbers("x"), "Line"), ElementLines(ElementNumbers(""), "Line")}},
      {"a UID line of other blanks", {first, ElementLines(ElementNumbers(" 1000902\t"), "Line")}},
      {"a UID in another notation", {first, ElementLines(ElementNumbers("+1000902"), "Line"), ElementLines(ElementNumbers("$F4240"), "Line")}},
      {"a number line of other blanks", {first, ElementLines(ElementNumbers("1000902", {{5, " 20"}}), "Line")}},
      {"a number line that is no number",
       {ElementLines(ElementNumbers("1000901", {{12, "5x"}}), "Line"),
        ElementLines(ElementNumbers("1000902", {{12, "5x"}}), "Line"), first,
        ElementLines(ElementNumbers("1000903", {{24, "5x"}}), "Line")}},
      {"a block that ends after its numbers", {first, ElementLines(ElementNumbers("1000902"), "", false)}},
      {"a short block",
       {first, ElementLines(FirstNumbers(ElementNumbers("1000902"), 20), "Line"), ElementLines(ElementNumbers("1000903"), "Line")}},
      {"signs and long numbers",
       {ElementLines(ElementNumbers("1000901", {{5, "-581"}, {6, "1100001"}, {13, "-1"}, {24, "123456789"}}), "Line"),
        ElementLines(ElementNumbers("1000902", {{5, "-581"}, {6, "1100001"}, {13, "-1"}, {24, "123456789"}}), "Line"),
        ElementLines(ElementNumbers("1000903", {{5, "-581"}, {6, "1100001"}, {13, "-1"}, {24, "123456788"}}), "Line")}},
      {"a model beyond the table",
       {ElementLines(ElementNumbers("1000901", {{1, "99"}}), "Line"), ElementLines(ElementNumbers("1000902", {{1, "99"}}), "Line")}},
      {"a UID already read", {first, first, ElementLines(ElementNumbers("1000902"), "Line")}},
  };
  // UID lines that differ from the one before in their last two digits, or in more, of the lengths around those
  // whose number is taken from the line before (ten to sixteen bytes, the fixture's four blanks before each).
  const auto uids = [](std::initializer_list<const char*> lines) {
    std::vector<TextLines> elements;
    for (const char* uid : lines) elements.push_back(ElementLines(ElementNumbers(uid), "Line"));
    return elements;
  };
  const std::vector<Case> uidCases = {
      {"UIDs apart in their last two digits, then in more", uids({"1000901", "1000987", "1000990", "1001000", "1001001"})},
      {"UIDs at a writer's indentation, apart in their middle digits",
       uids({"    1000901", "    1000902", "    1010902", "    1010903", "    1000903"})},
      {"UIDs of nine and ten bytes", uids({"90001", "90002", "900003", "900004", "900104"})},
      {"UIDs of sixteen and seventeen bytes", uids({"     1000901", "     1000902", "      1000903", "      1000904", "      1000804"})},
      {"a UID line alike after its first bytes, of no number", uids({"    10000091", "12  10000092", "    10000093"})},
      {"a UID line alike but for a blank where a digit was", uids({"1000911", "1000 12", "10009 3", "1000914"})},
      {"negative UIDs apart in their last digit", uids({"1000901", "-1000902", "-1000903", "-1000904", "1000905"})},
      {"UIDs of a single digit and of two", uids({"1000901", "   5", "   6", "  17", "  18", "1000902"})},
      {"a UID of one digit, then of two, at a writer's indentation", uids({"1000901", "      5", "     15", "     16"})},
      {"a UID with a blank or a return after it", uids({"1000901", "1000902 ", "10009025", "1000903\r", "10009035", "1000904"})},
  };
  std::vector<Case> all = cases;
  all.insert(all.end(), uidCases.begin(), uidCases.end());
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    const TextLines groupLines =
        GroupLines(GroupNumbers(1000900, FactionA), {"North"}, {UnitLines(UnitNumbers(1000899, BrigadeDef, FactionA), {"A"}, c.elements)});
    // Each way's elements as they write their blocks, and the lines logged (from their level on, without the
    // time before it).
    std::vector<std::vector<TextLines>> read;
    std::vector<TextLines> logged;
    ReadStackBothWays(groupLines, [&](TGroup& group) {
      ASSERT_EQ(group.Count(), 1);
      const TUnit& unit = *group.GetUnit(0);
      std::vector<TextLines> blocks;
      for (int32_t i = 0; i < unit.Count(); ++i) {
        const TSubUnit& element = *unit.GetSubUnit(i);
        EXPECT_EQ(element.UnitUID, 1000899);
        EXPECT_EQ(element.FactionUID, FactionA);
        TextLines block;
        ASSERT_TRUE(element.Serialize(block));
        blocks.push_back(block);
      }
      read.push_back(blocks);
      logged.push_back(LoggedLinesFromTheirLevel());
    });
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].empty());
    EXPECT_EQ(read[1], read[0]);
    EXPECT_EQ(logged[1], logged[0]);
    EXPECT_FALSE(logged[0].empty()) << "the unit's parent stack is corrected with a line";
  }
}

// An element's block read over an element of the game keeps the element's own
// values for the numbers a short block lacks, and takes the block's for those
// it holds, whether its lines come one by one or from a file's text, and
// whether the lines after its UID's are those of the element read before it
// (a block whose UID line is no number then reads none).
TEST_F(ForceBlocksTest, ElementsReadOverKeepTheNumbersTheirBlocksLack) {
  struct Case {
    const char* what;
    std::vector<std::string> numbers;  // the number lines of the block, a name line after them
    size_t read;                       // how many of the element's numbers the block gives
  };
  const std::vector<std::string> whole = ElementNumbers("1000951", {{2, "7"}, {24, "3"}});
  const std::vector<Case> cases = {
      {"every number", whole, 25},
      {"one number short", FirstNumbers(whole, 24), 24},
      {"two numbers short", FirstNumbers(whole, 23), 23},
      {"the UID alone", FirstNumbers(whole, 1), 1},
      {"no number", {}, 0},
      {"a UID line that is no number, then numbers alike", ElementNumbers("x", {{2, "7"}, {24, "3"}}), 0},
  };
  // The numbers of every saved field of an element, as its block writes them.
  const auto savedNumbers = [](const TSubUnit& element) {
    TextLines block;
    EXPECT_TRUE(element.Serialize(block));
    return std::vector<std::string>(block.begin() + 1, block.begin() + 1 + SubUnitSavedIntCount);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextLines element = ElementLines(c.numbers, "Line");
    // Read over an element of a stack whose every saved number is its own, line by line or from a file's text
    // after a block alike whose numbers the memo keeps.
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "from a file's text" : "lines one by one");
      TForceIndex::Reset();
      auto stack = MakeStack(FactionA, LandRegion, "North");
      TUnit* unit = AddUnitOf(*stack, BrigadeDef);
      TSubUnit& target = *unit->GetSubUnit(0);
      const std::vector<std::string> own = ElementNumbers(std::to_string(target.UID),
                                                          {{1, "1"}, {2, "11"}, {3, "4"}, {4, "1"}, {5, "17"},
                                                           {6, "8"}, {8, "2"}, {9, "77"}, {10, "3"}, {13, "5"},
                                                           {20, "6"}, {21, "1"}, {22, "2"}, {23, "9"}, {24, "1000004"}});
      const TextLines ownBlock = ElementLines(own, "Own");
      ASSERT_TRUE(target.UnSerialize(FactionA, unit->UID, ownBlock));
      ASSERT_EQ(savedNumbers(target), own);
      TSubUnitNumbersMemo memo;
      if (held) {
        // The block before holds the whole block's numbers after its UID, for the memo.
        TextLines before = ElementLines(ElementNumbers("1000950", {{2, "7"}, {24, "3"}}), "Before");
        std::string text;
        for (const std::string& line : before) text += line + "\r\n";
        for (const std::string& line : element) text += line + "\r\n";
        TFileText file;
        file.Assign(text);
        const BlockLines lines = file.Lines();
        TSubUnit scratch;
        ASSERT_TRUE(scratch.UnSerialize(FactionA, -1, lines.Range(0, before.size(), false), false, &memo));
        ASSERT_TRUE(target.UnSerialize(FactionA, unit->UID, lines.Range(before.size(), element.size(), false),
                                       false, &memo));
      } else {
        ASSERT_TRUE(target.UnSerialize(FactionA, unit->UID, element));
      }
      std::vector<std::string> expected = own;
      for (size_t i = 0; i < c.read; ++i) expected[i] = c.numbers[i];
      EXPECT_EQ(savedNumbers(target), expected);
    }
  }
}

// The elements of a stack read from a file's text also take the numbers
// after the UID from an element of another unit, or of a stack read before
// from another text, that was read in full and whose lines after its UID's
// hold the same bytes: each element still holds what its block read line by
// line gives, and the same lines are logged, whichever blocks were read
// before it and whatever became of their texts.
TEST_F(ForceBlocksTest, ElementsAlikeAcrossUnitsAndStacksReadAsTheirOwnBlocksGive) {
  using Elements = std::vector<TextLines>;
  using Stack = std::vector<Elements>;  // the elements of each of its units
  struct Case {
    const char* what;
    std::vector<Stack> stacks;  // read one after the other, each from a text of its own
  };
  int32_t nextUID = 1001000;
  const auto element = [&nextUID](std::initializer_list<std::pair<size_t, std::string>> changed = {},
                                  const std::string& uid = "") {
    return ElementLines(ElementNumbers(uid.empty() ? std::to_string(nextUID++) : uid, changed), "Line");
  };
  const std::vector<Case> cases = {
      {"alike in every unit", {{{element(), element()}, {element(), element()}}}},
      {"like an element two units before", {{{element()}, {element({{2, "11"}})}, {element()}}}},
      {"the first of a unit like the last of the unit before", {{{element({{3, "5"}}), element()}, {element(), element({{3, "5"}})}}}},
      {"like an element of the stack before", {{{element()}}, {{element({{1, "2"}})}, {element()}}}},
      {"the last number differs from an element of the stack before", {{{element()}}, {{element({{24, "7"}})}}}},
      {"a number differs in its first digit", {{{element({{9, "90"}})}}, {{element({{9, "80"}})}, {element({{9, "90"}})}}}},
      {"a number of another length than in the stack before", {{{element()}}, {{element({{9, "100"}})}}}},
      {"a number line that is no number, before and after", {{{element({{12, "5x"}})}}, {{element({{12, "5x"}}), element()}}}},
      {"a short block after a stack of alike elements", {{{element()}}, {{ElementLines(FirstNumbers(ElementNumbers("1001900"), 20), "Line")}}}},
      {"a UID line that is no number or of another form",
       {{{element()}}, {{element({}, "x")}, {element({}, "+1001901")}, {element({}, " 1001902\t")}, {element({}, "-5")}}}},
      {"signs and long numbers",
       {{{element({{5, "-581"}, {6, "1100001"}, {24, "123456789"}})}},
        {{element()}, {element({{5, "-581"}, {6, "1100001"}, {24, "123456789"}}), element({{5, "-581"}, {6, "1100001"}, {24, "123456788"}})}}}},
  };
  // More elements of lines of one length and other bytes than any table of kept numbers has places for: some
  // take the place of others, and each is read again, in the other order, by the stack after.
  Case crowded{"more elements of one length than places", {{}, {}}};
  for (int32_t value = 100; value < 700; ++value) crowded.stacks[0].push_back({element({{9, std::to_string(value)}})});
  for (int32_t value = 699; value >= 100; --value) crowded.stacks[1].push_back({element({{9, std::to_string(value)}})});
  std::vector<Case> all = cases;
  all.push_back(crowded);
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    std::vector<TextLines> stackLines;
    int32_t stackUID = 2000000;
    for (const Stack& stack : c.stacks) {
      std::vector<TextLines> units;
      int32_t unitUID = stackUID + 1;
      for (const Elements& elements : stack)
        units.push_back(UnitLines(UnitNumbers(unitUID++, BrigadeDef, FactionA), {"A"}, elements));
      stackLines.push_back(GroupLines(GroupNumbers(stackUID, FactionA), {"North"}, units));
      stackUID = unitUID;
    }
    // Each way's elements as they write their blocks, and the lines logged (from their level on).
    std::vector<std::vector<TextLines>> read;
    std::vector<TextLines> logged;
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "from files' texts" : "lines one by one");
      ResetLogger();
      TForceIndex::Reset();
      std::vector<std::unique_ptr<TGroup>> groups;
      for (const TextLines& lines : stackLines) {
        if (held) {
          // Each text is freed once its stack is read: the next may take its place.
          std::string bytes;
          for (const std::string& line : lines) bytes += line + "\r\n";
          TFileText file;
          file.Assign(bytes);
          groups.push_back(TGroup::Create(file.Lines()));
        } else {
          groups.push_back(TGroup::Create(lines));
        }
        ASSERT_NE(groups.back(), nullptr);
      }
      std::vector<TextLines> blocks;
      for (const auto& group : groups)
        for (int32_t u = 0; u < group->Count(); ++u)
          for (int32_t i = 0; i < group->GetUnit(u)->Count(); ++i) {
            TextLines block;
            ASSERT_TRUE(group->GetUnit(u)->GetSubUnit(i)->Serialize(block));
            blocks.push_back(block);
          }
      read.push_back(blocks);
      logged.push_back(LoggedLinesFromTheirLevel());
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(read[0].empty());
    EXPECT_EQ(read[1], read[0]);
    EXPECT_EQ(logged[1], logged[0]);
  }
}

// Stacks and units read from a file's text take the numbers after the few
// that tell them apart (a stack's first sixteen, a unit's first six) from a
// stack or unit read in full before, from any text, whose lines of those
// numbers hold the same bytes: each still holds what its block read line by
// line gives, and the same lines are logged.
TEST_F(ForceBlocksTest, StacksAndUnitsAlikeReadAsTheirOwnBlocksGive) {
  using Changes = std::vector<std::pair<size_t, std::string>>;
  struct Unit {
    Changes numbers;
    int count = 22;  // of its number lines
  };
  struct Stack {
    Changes numbers;
    std::vector<Unit> units;
    int count = 35;
  };
  struct Case {
    const char* what;
    std::vector<Stack> stacks;  // read one after the other, each from a text of its own
  };
  const Changes posture = {{16, "1"}, {18, "4"}, {23, "2"}};
  const std::vector<Case> cases = {
      {"alike", {{{}, {{}, {}}}, {{}, {{}}}}},
      {"the last number differs", {{{}, {{}}}, {{{34, "-35"}}, {{{{21, "7"}}}}}}},
      {"the first number kept differs", {{posture, {{}}}, {{{16, "0"}, {18, "4"}, {23, "2"}}, {{{{6, "1000002"}}}}}}},
      {"a number told apart differs", {{{}, {{}}}, {{{15, "7"}}, {{{{5, "1000003"}}}, {{{4, "1"}}}}}}},
      {"a number of another length", {{{}, {{}}}, {{{20, "100"}}, {{{{12, "-12"}}}}}}},
      {"a number line that is no number, before and after",
       {{{{25, "5x"}}, {{{{9, "5x"}}}}}, {{{25, "5x"}}, {{{{9, "5x"}}}, {}}}}},
      {"a number line told apart that is no number", {{{}, {{}}}, {{{3, "x"}}, {{{{2, "x"}}}}}}},
      {"short blocks after blocks alike", {{{}, {{}}}, {{}, {{{}, 20}, {{}, 7}}, 30}, {{}, {{}}, 16}}},
      {"signs and long numbers",
       {{{{16, "-581"}, {17, "1100001"}, {34, "123456789"}}, {{{{7, "-7"}, {13, "1100001"}, {21, "123456789"}}}}},
        {{{16, "-581"}, {17, "1100001"}, {34, "123456788"}}, {{{{7, "-7"}, {13, "1100001"}, {21, "123456788"}}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TextLines> stackLines;
    int32_t uid = 2100000;
    for (const Stack& stack : c.stacks) {
      const int32_t stackUID = uid++;
      std::vector<TextLines> units;
      for (const Unit& unit : stack.units) {
        std::vector<std::string> numbers = UnitNumbers(uid++, BrigadeDef, FactionA, unit.count);
        numbers[5] = std::to_string(stackUID);
        for (const auto& [index, line] : unit.numbers) numbers[index] = line;
        units.push_back(UnitLines(numbers, {"A"}, {SubUnitLines({std::to_string(uid++), "1"}, "a")}));
      }
      std::vector<std::string> numbers = GroupNumbers(stackUID, FactionA, stack.count);
      for (const auto& [index, line] : stack.numbers) numbers[index] = line;
      stackLines.push_back(GroupLines(numbers, {"North"}, units));
    }
    // Each way's stacks as they write their blocks, and the lines logged (from their level on).
    std::vector<std::vector<TextLines>> read;
    std::vector<TextLines> logged;
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "from files' texts" : "lines one by one");
      ResetLogger();
      TForceIndex::Reset();
      std::vector<TextLines> blocks;
      for (const TextLines& lines : stackLines) {
        std::unique_ptr<TGroup> group;
        if (held) {
          // Each text is freed once its stack is read: the next may take its place.
          std::string bytes;
          for (const std::string& line : lines) bytes += line + "\r\n";
          TFileText file;
          file.Assign(bytes);
          group = TGroup::Create(file.Lines());
        } else {
          group = TGroup::Create(lines);
        }
        ASSERT_NE(group, nullptr);
        TextLines block;
        ASSERT_TRUE(group->Serialize(block));
        blocks.push_back(block);
      }
      read.push_back(blocks);
      logged.push_back(LoggedLinesFromTheirLevel());
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].size(), c.stacks.size());
    EXPECT_EQ(read[1], read[0]);
    EXPECT_EQ(logged[1], logged[0]);
  }
}

// ---- The UID counter ----

// The lines a writer into a list gives, each ended as a writer into a text ends it.
std::string JoinedLines(const TextLines& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

// A stack's blocks written into a text, where a unit's number lines after its
// first six and an element's lines after its UID's are added from the runs
// kept of the blocks written before, are the lines a writer into a list gives
// (which keeps no run): whatever blocks were written before, however they
// differ from them and at whatever depth they stand. A run at the most bytes
// or text bytes an entry holds is kept whole, and one beyond is written anew.
TEST_F(ForceBlocksTest, BlocksWrittenFromKeptRunsAreTheirOwnLines) {
  struct Case {
    const char* what;
    std::function<void(TGroup& first, TGroup& second)> change;
    int depth = 0;       // of the second stack
    bool alone = false;  // only the elements of the stacks' first units written, each alone
  };
  // Gives the element numbers of eleven characters but its model and the
  // name that makes the lines after its UID's line `bytes` long at the depth
  // of a stack's elements (four blanks a line), as a writer lays them out.
  const auto longRun = [](TSubUnit& element, size_t bytes) {
    for (int32_t* field : {&element.Halted, &element.Supply, &element.Ammo, &element.Power, &element.UnsuppliedCount,
                           &element.Cohesion, &element.StrategicBonus, &element.OffensiveBonus,
                           &element.DefensiveBonus, &element.SeniorityMod, &element.POLMod, &element.Promotable,
                           &element.StrategicMod, &element.OffensiveMod, &element.DefensiveMod,
                           &element.DeathChanceMod, &element.RankMod, &element.Upgraded, &element.AirMissions,
                           &element.OffspringCount, &element.SpawnerUID})
      *field = -1000000000;
    element.Hits = 1000000000;
    element.Experience = 1000000000;
    element.Name.clear();
    TextLines lines;
    ASSERT_TRUE(element.Serialize(lines));
    size_t numbers = 0;
    for (size_t i = 2; i < 26; ++i) numbers += 4 + lines[i].size() + 2;
    ASSERT_GE(bytes, numbers + 6 + 1);
    ASSERT_LE(bytes - numbers - 6, TKeptLineRuns::MostTextBytes);
    element.Name.assign(bytes - numbers - 6, 'n');
  };
  const auto setName = [](TGroup& stack, int32_t element, std::string name) {
    stack.GetUnit(0)->GetSubUnit(element)->Name = std::move(name);
  };
  const std::vector<Case> cases = {
      {"alike but for their UIDs", [](TGroup&, TGroup&) {}},
      {"the last number differs", [](TGroup&, TGroup& second) { second.GetUnit(0)->GetSubUnit(0)->SpawnerUID = 7; }},
      {"a number of another length", [](TGroup& first, TGroup&) { first.GetUnit(0)->GetSubUnit(3)->Cohesion = 100; }},
      {"the names differ",
       [&](TGroup&, TGroup& second) {
         setName(second, 0, "Guard");
         setName(second, 1, "Guards");
         setName(second, 2, "Guardz");
         setName(second, 3, "NULL");
         setName(second, 4, "{Guard}");
       }},
      {"a unit's seventh number differs", [](TGroup&, TGroup& second) { second.GetUnit(0)->MoveDays = 3; }},
      {"a unit's last number differs", [](TGroup&, TGroup& second) { second.GetUnit(1)->Reserved22 = -22; }},
      {"the second stack deeper", [](TGroup&, TGroup&) {}, 1},
      {"names of the most text bytes",
       [&](TGroup& first, TGroup& second) {
         setName(first, 0, std::string(TKeptLineRuns::MostTextBytes, 'a'));
         setName(second, 0, std::string(TKeptLineRuns::MostTextBytes, 'a'));
         setName(second, 1, std::string(TKeptLineRuns::MostTextBytes - 1, 'a') + "b");
       }},
      {"names of a text byte beyond",
       [&](TGroup& first, TGroup& second) {
         setName(first, 0, std::string(TKeptLineRuns::MostTextBytes + 1, 'a'));
         setName(second, 0, std::string(TKeptLineRuns::MostTextBytes + 1, 'a'));
         setName(second, 1, std::string(TKeptLineRuns::MostTextBytes, 'a') + "b");
       }},
      {"runs of the most bytes",
       [&](TGroup& first, TGroup& second) {
         for (TGroup* stack : {&first, &second})
           for (int32_t i = 0; i < 3; ++i) longRun(*stack->GetUnit(0)->GetSubUnit(i), TKeptLineRuns::MostBytes);
         second.GetUnit(0)->GetSubUnit(2)->Name.back() = 'm';
       },
       0, true},
      {"runs of a byte beyond",
       [&](TGroup& first, TGroup& second) {
         for (TGroup* stack : {&first, &second})
           for (int32_t i = 0; i < 3; ++i) longRun(*stack->GetUnit(0)->GetSubUnit(i), TKeptLineRuns::MostBytes + 1);
         second.GetUnit(0)->GetSubUnit(2)->Name.back() = 'm';
       },
       0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForceIndex::Reset();
    auto first = MakeFullStack();
    auto second = MakeFullStack();
    c.change(*first, *second);
    std::string text;
    TextLines lines;
    // Both writers at a depth, made anew for each block.
    const auto write = [&](int depth, const auto& serialize) {
      TBlockWriter intoText(text);
      TBlockWriter intoList = TBlockWriter::Appending(lines);
      for (int level = 0; level < depth; ++level) {
        intoText = intoText.Inner();
        intoList = intoList.Inner();
      }
      ASSERT_TRUE(serialize(intoText));
      ASSERT_TRUE(serialize(intoList));
    };
    if (!c.alone) {
      write(0, [&](TBlockWriter& writer) { return first->Serialize(writer); });
      write(c.depth, [&](TBlockWriter& writer) { return second->Serialize(writer); });
    }
    // The elements alone at the depth of a stack's elements, then at the top.
    for (const int depth : {2, 0})
      for (const TGroup* stack : {first.get(), second.get()})
        for (int32_t i = 0; i < stack->GetUnit(0)->Count(); ++i)
          write(depth, [&](TBlockWriter& writer) { return stack->GetUnit(0)->GetSubUnit(i)->Serialize(writer); });
    EXPECT_EQ(text, JoinedLines(lines));
  }
}

TEST_F(ForceBlocksTest, ReadingMovesTheCounterPastEveryUID) {
  const TextLines unit =
      UnitLines(UnitNumbers(1005000, BrigadeDef, FactionA), {}, {SubUnitLines({"1007000", "1"}, "A")});
  auto group = TGroup::Create(GroupLines(GroupNumbers(1002000, FactionA), {}, {unit}));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(GameUIDCounter, 1007001);
  // A UID below the counter leaves it.
  auto low = TSubUnit::Create(FactionA, -1, SubUnitLines({"1000050", "1"}, "Low"));
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(GameUIDCounter, 1007001);
  auto made = MakeStack(FactionA, LandRegion, "Next");
  EXPECT_EQ(made->UID, 1007001);
}

// While orders are read the counter stands still, and the copies they make
// of the game's objects stay out of the index, where the objects themselves
// are.
TEST_F(ForceBlocksTest, FrozenCounterWhileOrdersAreRead) {
  auto stack = MakeFullStack();
  TextLines written;
  stack->Serialize(written);
  TextLines raised = written;
  raised[1] = "1009000";
  const int32_t counter = GameUIDCounter;
  {
    GameUIDFreeze freeze;
    auto copy = TGroup::Create(written);
    ASSERT_NE(copy, nullptr) << "a copy may carry the UIDs of the game's stack";
    EXPECT_EQ(TForceIndex::FindGroup(stack->UID), stack.get());
    EXPECT_EQ(TForceIndex::FindUnit(stack->GetUnit(0)->UID), stack->GetUnit(0));
    EXPECT_EQ(copy->GetUnit(0)->GetSubUnit(0)->GetUnit(), copy->GetUnit(0));
    EXPECT_EQ(copy->GetUnitByUID(stack->GetUnit(1)->UID, true), copy->GetUnit(1));
    auto higher = TGroup::Create(raised);
    ASSERT_NE(higher, nullptr);
    EXPECT_EQ(GameUIDCounter, counter);
  }
  EXPECT_EQ(TForceIndex::FindGroup(stack->UID), stack.get());
  EXPECT_EQ(TForceIndex::GroupCount(), 1);
  ResetLogger();
  auto higher = TGroup::Create(raised);
  ASSERT_NE(higher, nullptr);
  EXPECT_EQ(higher->Count(), 0) << "outside the orders its units' UIDs are taken";
  // Each element is refused, and so each unit, left without any.
  EXPECT_EQ(CountLogLines("{SubUnit} block refused, UID already in use:"), 6);
  EXPECT_EQ(TForceIndex::UnitCount(), 2);
}

// An element or unit made from a record, read from a block or set up anew
// knows none of its terrain costs yet (its cache is made, one entry per
// terrain of the table, when a cost is first asked): each is found when
// first asked, and a cost kept from before would answer for the ground of
// another element or turn.
TEST_F(ForceBlocksTest, ElementsAndUnitsMadeReadOrSetUpKnowNoTerrainCost) {
  struct TableScope {
    ~TableScope() { ResetTerrainDefs(); }
  } table;
  TerrainDefs = std::make_unique<TTerrainDefs>(std::string("\\no-such-terrains-folder"));
  for (int32_t uid = 0; uid < 7; ++uid) {
    auto terrain = std::make_unique<TTerrainDef>();
    terrain->UID = uid;
    TerrainDefs->Add(std::move(terrain));
  }
  const auto knowsNone = [](const std::vector<int32_t>& cache) {
    return std::all_of(cache.begin(), cache.end(), [](int32_t entry) { return entry == CacheNotComputed; });
  };
  auto stack = MakeFullStack();
  TextLines written;
  ASSERT_TRUE(stack->Serialize(written));
  {
    GameUIDFreeze freeze;
    auto read = TGroup::Create(written);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count(), 2);
    for (int32_t u = 0; u < read->Count(); ++u) {
      const TUnit* unit = read->GetUnit(u);
      EXPECT_TRUE(knowsNone(unit->TerrainCostCache)) << u;
      ASSERT_GT(unit->Count(), 0);
      for (int32_t s = 0; s < unit->Count(); ++s) EXPECT_TRUE(knowsNone(unit->GetSubUnit(s)->TerrainCostCache)) << u;
    }
  }

  TSubUnitStruc element;
  element.ModelUID = Infantry;
  element.FactionUID = FactionA;
  element.Name = "Old Guard";
  auto made = TSubUnit::Create(nullptr, element);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(knowsNone(made->TerrainCostCache));
  TUnitStruc record;
  record.UnitDefUID = BrigadeDef;
  record.RegionUID = LandRegion;
  record.FactionUID = FactionA;
  record.Name = "Line";
  auto unit = TUnit::Create(record);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(knowsNone(unit->TerrainCostCache));

  // Set up anew, an element or unit forgets the costs it had found.
  const int32_t cost = made->GetTerrainAbilityCost(3);
  ASSERT_EQ(made->TerrainCostCache.size(), 7u);
  made->TerrainCostCache[3] = cost + 40;
  made->Init();
  EXPECT_TRUE(knowsNone(made->TerrainCostCache));
  made->RebuildAbilities();
  EXPECT_EQ(made->GetTerrainAbilityCost(3), cost);
  unit->GetTerrainAbility(2);
  ASSERT_EQ(unit->TerrainCostCache.size(), 7u);
  unit->TerrainCostCache[2] = unit->CalcTerrainAbility(2) + 5;
  unit->InitRuntime();
  EXPECT_TRUE(knowsNone(unit->TerrainCostCache));
  EXPECT_EQ(unit->GetTerrainAbility(2), unit->CalcTerrainAbility(2));
}

}  // namespace
}  // namespace tolk
