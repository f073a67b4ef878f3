// Tests of the {Faction} save block: full, view and orders-file forms, older and damaged blocks, and the game password.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/save_blocks.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/attribute_values.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "faction_fixture.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/unit.h"
#include "map/faction_links.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"
#include "settings/stored_secrets.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;
using testing::FactionTest;

// A message of the kind for the list's owner.
std::unique_ptr<TGameEvent> Message(int32_t kind, int32_t owner, std::string name) {
  TGameEventStruc r;
  InitGameEventStruc(r);
  r.EventType = kind;
  r.OwnerUID = owner;
  r.Name1 = std::move(name);
  return std::make_unique<TGameEvent>(r);
}

// A faction with a value in every kind of field its block holds.
void Fill(TFaction& f) {
  f.AILevel = 2;
  f.Side = 3;
  f.PettyWar = 1;
  f.BattleLosses = 1234;
  f.BaseMaxEntrench = 4;
  f.EconomicCrisis = -7;
  f.Reserved59 = 59;
  for (int32_t slot : {7, 22, 26, 39, 42, 45, 63, 73, 75, 84})
    f.TextSlots[static_cast<size_t>(slot)] = "slot " + std::to_string(slot) + "|a&b";
  f.TextSlots[1] = "$pickText";
  f.TextSlots[32] = "{Group}";          // a reserved text that looks like a tag
  f.TextSlots[8] = " padded ";          // blanks that trimming would lose
  f.TextSlots[9] = "NULL";              // the word for an empty text
  f.TextSlots[82] = "50% of \xA4 and \xA7";
  f.TextSlots[TFaction::TextOnlineKey] = "online-key-7Q";
  f.AutoRaiseMax.Add(4, 2);
  f.AutoRaiseMax.Add(9, 1);
  f.AutoRaiseDismiss.Add(50);
  f.Objectives.Add(12, 3);
  f.Resources.Add(0, 500);
  f.Resources.Add(3, -20);
  f.Taxes.Add(1, 2);
  f.ModifierGroups.Add(7);
  f.DeJureRegions.Add(5);
  f.ActorsBuilt.Add(3, "Royal Bank");
  f.DecisionQueue.Add(12, "4 & 9");
  f.AttackRules = {"5|EvtOnAttack", "7|Other"};
  f.Prisoners.AddIntValues("VOL", {12}, false);
  TRemplEntry entry;
  entry.Key = "Line|Infantry";
  entry.Values[0] = 3;
  entry.Values[199] = -1;
  f.CurrentRempls.push_back(entry);
  f.CurrentRempls.push_back(TRemplEntry{});  // all zero: not written
  f.Attributes->SetAttribute30(2);
  f.Events->AddEvent(Message(9, f.UID, "1st Corps"));
  f.Events->AddEvent(Message(33, f.UID, "{Fleet}|&"));
}

using FactionBlockTest = FactionTest;

TEST_F(FactionBlockTest, AFullBlockReadsBackFieldForField) {
  TFaction* ard = AddFaction(0);
  Fill(*ard);
  TFactionBlockContext context;
  context.CurrentTurn = 12;
  TextLines first;
  ASSERT_TRUE(ard->Serialize(first, context));
  ASSERT_GE(first.size(), 147u);
  EXPECT_EQ(first.front(), "{Faction}");
  EXPECT_EQ(first.back(), "{/Faction}");
  EXPECT_EQ(first[1], std::to_string(ard->UID));
  EXPECT_EQ(first[16], "12");  // the turn of writing
  EXPECT_EQ(first[61], "Kingdom of Ardenia");
  EXPECT_EQ(GetBlockUID(first), ard->UID);
  EXPECT_EQ(GetBlockAILevel(first), 2);
  EXPECT_EQ(GetBlockTurn(first), 12);

  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(first, context);
  ASSERT_NE(read, nullptr);
  TextLines second;
  ASSERT_TRUE(read->Serialize(second, context));
  EXPECT_EQ(second, first);

  for (size_t k = 0; k < TFaction::IntSlots.size(); ++k)
    EXPECT_EQ(read->*TFaction::IntSlots[k], ard->*TFaction::IntSlots[k]) << "integer slot " << k;
  for (size_t k = 0; k < TFaction::TextSlotCount; ++k)
    EXPECT_EQ(read->TextSlots[k], ard->TextSlots[k]) << "text slot " << k;
  EXPECT_EQ(read->AttackRules, ard->AttackRules);
  ASSERT_EQ(read->CurrentRempls.size(), 1u);
  EXPECT_EQ(read->CurrentRempls[0].Key, "Line|Infantry");
  EXPECT_EQ(read->CurrentRempls[0].Values, ard->CurrentRempls[0].Values);
  EXPECT_EQ(read->AutoRaiseMax.Serialize(), ard->AutoRaiseMax.Serialize());
  EXPECT_EQ(read->Resources.GetValue(3), -20);
  EXPECT_EQ(read->DecisionQueue.Values(), ard->DecisionQueue.Values());
  EXPECT_EQ(read->Prisoners.GetIntValue("VOL", 0, 0), 12);
  EXPECT_EQ(read->Attributes->GetAttribute(30), 2);
  EXPECT_EQ(read->Events->OwnerUID, ard->UID);
  ASSERT_EQ(read->Events->Count(), 2);
  EXPECT_EQ(read->Events->GetEvent(1)->Name1, "{Fleet}|&");
  EXPECT_EQ(read->TextSlots[TFaction::TextPassword], "");
}

// A faction read from a file's text notes the bytes of its block, and its
// block written as a text of its own is given room for them and an eighth
// more at once; written after other lines of a text it asks no room, and a
// faction read from a list of lines notes none. The bytes are the same
// whichever way the block is written.
TEST_F(FactionBlockTest, ABlockWrittenAsATextOfItsOwnIsGivenRoomForTheBlockItWasReadFrom) {
  TFaction* ard = AddFaction(0);
  Fill(*ard);
  ard->TextSlots[84] = std::string(size_t{1} << 20, 'x');
  TFactionBlockContext context;
  std::string big;
  {
    TBlockWriter writer(big);
    ASSERT_TRUE(ard->Serialize(writer, context));
  }
  TFileText file;
  file.Assign(big);
  TFactions fromText(nullptr);
  TFaction* read = fromText.ReadFaction(file.Lines(), context);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->ReadBlockBytes, big.size());

  read->TextSlots[84] = "short";
  std::string alone;
  {
    TBlockWriter writer(alone);
    ASSERT_TRUE(read->Serialize(writer, context));
  }
  EXPECT_LT(alone.size(), size_t{1} << 16);
  EXPECT_GE(alone.capacity(), big.size() + big.size() / 8);
  std::string after = "x\r\n";
  {
    TBlockWriter writer(after);
    ASSERT_TRUE(read->Serialize(writer, context));
  }
  EXPECT_LT(after.capacity(), big.size());
  EXPECT_EQ(after, "x\r\n" + alone);
  TextLines lines;
  ASSERT_TRUE(read->Serialize(lines, context));
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  EXPECT_EQ(joined, alone);

  TFactions fromList(nullptr);
  const TFaction* listed = fromList.ReadFaction(lines, context);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->ReadBlockBytes, 0u);
}

TEST_F(FactionBlockTest, TheScenarioEndMessagesAndVictoryTextSurviveASaveAndRead) {
  TFaction* ard = AddFaction(0);
  ard->WinParams = "Victory|2|strWin|win.jpg|7|";
  ard->LoseParamsVP = "Defeat & ruin|1|strLose|NULL|-1|";
  ard->VictoryConditions = "Hold Serenza; and Kresnograd";
  TextLines lines;
  ASSERT_TRUE(ard->Serialize(lines, TFactionBlockContext{}));
  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->WinParams, ard->WinParams);
  EXPECT_EQ(read->WinParamsVP, "");
  EXPECT_EQ(read->LoseParams, "");
  EXPECT_EQ(read->LoseParamsVP, ard->LoseParamsVP);
  EXPECT_EQ(read->VictoryConditions, ard->VictoryConditions);
  // A faction without any writes the slot empty, as every earlier file holds it.
  TFaction* vol = AddFaction(1);
  TextLines plain;
  ASSERT_TRUE(vol->Serialize(plain, TFactionBlockContext{}));
  EXPECT_EQ(plain[61 + TFaction::TextEndMessages], "NULL");
}

TEST_F(FactionBlockTest, TheAllianceSubFactionRegionsAndLoyaltyCoefficientsScriptsSetSurviveASaveAndRead) {
  TFaction* ard = AddFaction(0);
  ard->AllianceID = 3;
  ard->SubFactionRegions = {{12, 4}, {12, 5}, {7, 4}};  // a region may stand twice
  ard->SetLoyaltyCoeff(2, 150);
  ard->SetLoyaltyCoeff(5, -20);
  TextLines lines;
  ASSERT_TRUE(ard->Serialize(lines, TFactionBlockContext{}));
  EXPECT_EQ(lines[1 + 4], "3");  // integer slot 4
  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->AllianceID, 3);
  EXPECT_EQ(read->SubFactionRegions, ard->SubFactionRegions);
  EXPECT_EQ(read->LoyaltyCoefficients, ard->LoyaltyCoefficients);
  // A faction whose scripts set none writes the slots as every earlier file holds them, and reads back empty.
  TFaction* vol = AddFaction(1);
  TextLines plain;
  ASSERT_TRUE(vol->Serialize(plain, TFactionBlockContext{}));
  EXPECT_EQ(plain[61 + TFaction::TextSubFactionRegions], "NULL");
  EXPECT_EQ(plain[61 + TFaction::TextLoyaltyCoefficients], "NULL");
  EXPECT_EQ(plain[1 + 4], "0");
  // A damaged pair ends the list where it stands.
  plain[61 + TFaction::TextLoyaltyCoefficients] = "4|90|x|10|";
  TFactions more(nullptr);
  TFaction* damaged = more.ReadFaction(plain, TFactionBlockContext{});
  ASSERT_NE(damaged, nullptr);
  EXPECT_EQ(damaged->LoyaltyCoefficients, (std::vector<std::pair<int32_t, int32_t>>{{4, 90}}));
}

TEST_F(FactionBlockTest, TextsHoldingSeparatorsNeverShiftLaterFieldsOrLines) {
  TFaction* ard = AddFaction(0);
  Fill(*ard);
  TextLines lines;
  ard->Serialize(lines, TFactionBlockContext{});
  // Inside the block, only its own nested blocks start with a brace.
  int tags = 0;
  for (size_t i = 1; i + 1 < lines.size(); ++i)
    if (lines[i].find('{') != std::string::npos) ++tags;
  EXPECT_EQ(tags, 4);  // two {Event} and two {/Event}
  EXPECT_EQ(lines[61 + 32], "%7BGroup%7D");
  // The rules and the replacement key are one field each (each field
  // escaped, then the line as a whole).
  EXPECT_EQ(TextSlotValue(lines[61 + TFaction::TextAttackRules]), "|5%7CEvtOnAttack|7%7COther");
  EXPECT_EQ(TextSlotValue(lines[61 + TFaction::TextRempls]).rfind("Line%7CInfantry|3|", 0), 0u);
}

TEST_F(FactionBlockTest, OlderBlocksWithoutEscapesOrWithFewerLinesStillRead) {
  TFaction* ard = AddFaction(0);
  TextLines lines;
  ard->Serialize(lines, TFactionBlockContext{});
  // 55 integer lines: the text slots start right after them.
  TextLines older(lines.begin(), lines.begin() + 56);
  older.insert(older.end(), lines.begin() + 61, lines.end());
  older[56 + 13] = "|5|EvtOnAttack";  // an unescaped rule with its separator
  older[56 + 83] = "plain {text";     // an older file could hold a brace
  TFactions copies(nullptr);
  std::unique_ptr<TFaction> read = TFaction::CreateWithUID(&copies, -1);
  read->Reserved57 = 57;
  read->TextSlots[84] = "kept";
  ASSERT_TRUE(read->UnSerialize(older, TFactionBlockContext{}));
  EXPECT_EQ(read->UID, ard->UID);
  EXPECT_EQ(read->Reserved57, 57);
  EXPECT_EQ(read->AttackRules, (std::vector<std::string>{"5", "EvtOnAttack"}));
  // The line holding a brace starts the nested blocks: slot 83 is emptied,
  // slot 84 keeps its value.
  EXPECT_EQ(read->TextSlots[83], "");
  EXPECT_EQ(read->TextSlots[84], "kept");
}

TEST_F(FactionBlockTest, ReplacementEntriesNeedWholeGroupsOf201Fields) {
  TFaction* ard = AddFaction(0);
  TextLines lines;
  ard->Serialize(lines, TFactionBlockContext{});
  std::string two;
  for (int entry = 0; entry < 2; ++entry) {
    two += "K" + std::to_string(entry) + "|";
    for (int v = 0; v < 200; ++v) two += std::to_string(entry + 1) + "|";
  }
  lines[61 + TFaction::TextRempls] = two;
  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->CurrentRempls.size(), 2u);
  EXPECT_EQ(read->CurrentRempls[1].Key, "K1");
  EXPECT_EQ(read->CurrentRempls[1].Values[199], 2);

  lines[61 + TFaction::TextRempls] = two + "extra|";
  lines[1] = std::to_string(ard->UID + 50);
  read = copies.ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->CurrentRempls.empty());
  EXPECT_EQ(read->TextSlots[TFaction::TextRempls], "");
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "Unexpected number of records in the replacement field:",
                               "Remplacements ignored for faction"}),
            1);
}

TEST_F(FactionBlockTest, ADamagedBlockLeavesNoFactionInTheList) {
  TFaction* ard = AddFaction(0);
  TextLines good;
  ard->Serialize(good, TFactionBlockContext{});
  TextLines noEnd(good.begin(), good.end() - 1);
  TextLines noStart(good.begin() + 1, good.end());
  TextLines tiny{"{Faction}"};
  TFactions copies(nullptr);
  for (const TextLines* block : {&noEnd, &noStart, &tiny}) EXPECT_EQ(copies.ReadFaction(*block, {}), nullptr);
  EXPECT_EQ(copies.Count(), 0);
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "TFaction.UnSerialize", "Wrong end tag, found:", "expected:",
                               "{/Faction}"}),
            1);
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "TFaction.UnSerialize", "Wrong start tag, found:"}), 1);
  EXPECT_EQ(CountLogLinesWith({"[Warning  ]", "TFaction.UnSerialize", "Too few entries"}), 1);

  // Trailing blank lines are no damage; a second block of a UID already held is.
  TextLines trailing = good;
  trailing.insert(trailing.end(), {"", "  ", "\t"});
  EXPECT_NE(copies.ReadFaction(trailing, {}), nullptr);
  EXPECT_EQ(copies.ReadFaction(good, {}), nullptr);
  EXPECT_EQ(copies.Count(), 1);
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "is already in the list"}), 1);

  // A damaged message inside still gives a message, with its fields at 0.
  TextLines damaged = good;
  TextLines event;
  Message(9, ard->UID, "x")->Serialize(event);
  event.erase(event.begin() + 5);
  for (const std::string& line : event) damaged.insert(damaged.end() - 1, "  " + line);
  damaged[1] = std::to_string(ard->UID + 1);
  TFaction* read = copies.ReadFaction(damaged, {});
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Events->Count(), 1);
  EXPECT_EQ(read->Events->GetEvent(0)->EventType, 0);
}

TEST_F(FactionBlockTest, ABlockWhoseUIDReadsAsOneAlreadyHeldIsRefusedWhateverItsFirstLineSeemedToGive) {
  TFaction* ard = AddFaction(0);
  TextLines good;
  ard->Serialize(good, TFactionBlockContext{});
  // The reader takes a sign or a hexadecimal number for 0, where the quick
  // look at the first line takes the number it writes.
  const char* const forms[] = {"+000002", "$10", "+0"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    TFactions copies(nullptr);
    TextLines zero = good;
    zero[1] = "0";
    ASSERT_NE(copies.ReadFaction(zero, {}), nullptr);
    TextLines disguised = good;
    disguised[1] = form;
    const int32_t before = CountLogLinesWith({"[Error    ]", "A faction of UID 0 is already in the list; block ignored"});
    EXPECT_EQ(copies.ReadFaction(disguised, {}), nullptr);
    EXPECT_EQ(copies.Count(), 1);
    EXPECT_EQ(CountLogLinesWith({"[Error    ]", "A faction of UID 0 is already in the list; block ignored"}), before + 1);
    // Alone, such a block is read, as the UID 0 it reads.
    TFactions alone(nullptr);
    const TFaction* read = alone.ReadFaction(disguised, {});
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->UID, 0);
  }
}

TEST_F(FactionBlockTest, AViewBlockKeepsOnlyTheViewersMessagesAndNoSecrets) {
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  Fill(*ard);
  ard->TextSlots[TFaction::TextPassword] = HashPlayerPassword("ardenia-secret");
  ard->Events->AddEvent(Message(9, vol->UID, "seen by VOL"));
  TFactionBlockContext forVol;
  forVol.Hosting = true;
  forVol.TurnFileFactionUID = vol->UID;
  forVol.CurrentTurn = 3;
  TextLines view;
  ASSERT_TRUE(ard->Serialize(view, forVol));
  EXPECT_EQ(view[61 + TFaction::TextPassword], "NULL");
  EXPECT_EQ(view[61 + TFaction::TextOnlineKey], "NULL");
  EXPECT_EQ(view[61 + 7], ard->TextSlots[7]);
  TFactions copies(nullptr);
  TFaction* seen = copies.ReadFaction(view, forVol);
  ASSERT_NE(seen, nullptr);
  ASSERT_EQ(seen->Events->Count(), 1);
  EXPECT_EQ(seen->Events->GetEvent(0)->Name1, "seen by VOL");
  // What the viewer read, written again outside the host, is the view it got.
  TFactionBlockContext client;
  client.CurrentTurn = 3;
  TextLines viewAgain;
  seen->Serialize(viewAgain, client);
  EXPECT_EQ(viewAgain, view);
  // The faction's own block in its own turn file, and the host file, keep everything.
  TFactionBlockContext forArd = forVol;
  forArd.TurnFileFactionUID = ard->UID;
  TextLines own;
  ard->Serialize(own, forArd);
  EXPECT_EQ(own[61 + TFaction::TextPassword], ard->TextSlots[TFaction::TextPassword]);
  EXPECT_EQ(own[61 + TFaction::TextOnlineKey], "online-key-7Q");
  TFactionBlockContext host;
  host.Hosting = true;
  host.WritingHostFile = true;
  TextLines hostLines;
  ard->Serialize(hostLines, host);
  EXPECT_EQ(hostLines[61 + TFaction::TextOnlineKey], "online-key-7Q");
  EXPECT_EQ(std::count(hostLines.begin(), hostLines.end(), "  {Event}"), 3);
  // The writer changed nothing of the faction itself.
  EXPECT_EQ(ard->TextSlots[TFaction::TextOnlineKey], "online-key-7Q");
}

// An empty stack of the faction in the region.
TGroup* AddStack(TFaction& faction, int32_t region, const std::string& name) {
  TGroupStruc record;
  InitGroupStruc(record);
  record.StartGameSpace = MainMapUID;
  record.EndGameSpace = MainMapUID;
  record.StartSubSpace = region;
  record.EndSubSpace = region;
  record.FactionUID = faction.UID;
  record.Name = name;
  std::unique_ptr<TGroup> group = TGroup::Create(record, 0);
  TGroup* raw = group.get();
  faction.AddGroup(std::move(group));
  return raw;
}

// The names of the stacks written in a block, in order.
std::vector<std::string> WrittenStacks(const TextLines& lines) {
  std::vector<std::string> names;
  for (const BlockLines& block : NestedBlocks(lines, "Group")) names.emplace_back(block[36]);
  return names;
}

TEST_F(FactionBlockTest, AViewBlockShowsAnotherFactionOnlyTheStacksItMaySee) {
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  ard->ConvoyBoxes.Add(7, 1);
  AddStack(*ard, 3, "Field Army");
  AddStack(*ard, 7, "Convoy");
  TFactionBlockContext forVol;
  forVol.Hosting = true;
  forVol.TurnFileFactionUID = vol->UID;
  TextLines lines;
  ard->Serialize(lines, forVol);
  // Until detection is written a stack counts as unseen; one in an off-map box is always shown.
  EXPECT_EQ(WrittenStacks(lines), (std::vector<std::string>{"Convoy"}));
  // Without fog of war, in the faction's own turn file, in the host file
  // and in an orders file every stack is written.
  const auto all = std::vector<std::string>{"Field Army", "Convoy"};
  FoWActivated = false;
  ard->Serialize(lines, forVol);
  EXPECT_EQ(WrittenStacks(lines), all);
  FoWActivated = true;
  TFactionBlockContext own = forVol;
  own.TurnFileFactionUID = ard->UID;
  ard->Serialize(lines, own);
  EXPECT_EQ(WrittenStacks(lines), all);
  TFactionBlockContext host = forVol;
  host.WritingHostFile = true;
  ard->Serialize(lines, host);
  EXPECT_EQ(WrittenStacks(lines), all);
  ard->RequestMode = true;
  ard->Serialize(lines, forVol);
  EXPECT_EQ(WrittenStacks(lines), all);
}

TEST_F(FactionBlockTest, AStackReadWithoutUnitsIsKilledAndTheOthersJoinTheirRegionRecords) {
  TFaction* ard = AddFaction(0);
  TGroup* empty = AddStack(*ard, 3, "Empty");
  const int32_t emptyUID = empty->UID;
  TextLines lines;
  ard->Serialize(lines, TFactionBlockContext{});
  ASSERT_EQ(WrittenStacks(lines), (std::vector<std::string>{"Empty"}));
  Game().RemoveFaction(ard);

  TFaction* read = Game().ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GroupCount(), 0);
  EXPECT_EQ(Game().GetGroupByUID(emptyUID), nullptr);
  const TRegion* record = read->Regions->Fetch(3, false);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->Groups.empty());

  // A stack that holds units is killed only when asked to kill it whatever it holds.
  TGroup* stack = AddStack(*read, 3, "Guard");
  read->Regions->Fetch(3, false)->AttachGroup(stack, true);
  stack->AddUnitRaw(std::make_unique<TUnit>());
  EXPECT_FALSE(read->KillGroup(stack, true));
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "TFaction.KillGroup", "Group is not empty (UID/Name/Count)", "Guard"}), 1);
  ASSERT_NE(stack, nullptr);
  EXPECT_TRUE(read->KillGroup(stack, false));
  EXPECT_EQ(stack, nullptr);
  EXPECT_EQ(read->GroupCount(), 0);
  EXPECT_TRUE(read->Regions->Fetch(3, false)->Groups.empty());
  // A stack outside every record of the faction is not killed.
  TGroup* lost = AddStack(*read, 4, "Lost");
  EXPECT_FALSE(read->KillGroup(lost, true));
  EXPECT_EQ(CountLogLinesWith({"[Error    ]", "Region not found for group", "Lost", "group not killed"}), 1);
  EXPECT_EQ(read->GroupCount(), 1);
}

// True when no line of the block holds the text.
bool Absent(const TextLines& lines, const std::string& text) {
  return std::none_of(lines.begin(), lines.end(),
                      [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(FactionBlockTest, TheGamePasswordIsOnlyEverWrittenHashed) {
  TFaction* ard = AddFaction(0);
  Password = "clear-secret";  // an option file from before the hashing
  TFactionBlockContext context;
  context.PlayerFaction = ard;
  TextLines lines;
  ard->Serialize(lines, context);
  EXPECT_EQ(lines[61 + TFaction::TextPassword].rfind("hash:", 0), 0u);
  EXPECT_TRUE(Absent(lines, "clear-secret"));
  EXPECT_TRUE(ard->PasswordMatches("clear-secret"));
  EXPECT_FALSE(ard->PasswordMatches("wrong"));
  // The hashed setting is stored as it is.
  Password = HashPlayerPassword("new-secret");
  ard->Serialize(lines, context);
  EXPECT_EQ(lines[61 + TFaction::TextPassword], Password);
  EXPECT_TRUE(ard->PasswordMatches("new-secret"));

  // A block of an older file with the password in clear is hashed on reading.
  lines[61 + TFaction::TextPassword] = "old-secret";
  TFactions copies(nullptr);
  TFaction* read = copies.ReadFaction(lines, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->PasswordMatches("old-secret"));
  TextLines again;
  read->Serialize(again, TFactionBlockContext{});
  EXPECT_TRUE(Absent(again, "old-secret"));
  EXPECT_EQ(again[61 + TFaction::TextPassword].rfind("hash:", 0), 0u);
}

TEST_F(FactionBlockTest, AnOrdersBlockIsReadOnlyForItsFactionAndItsTurn) {
  TFaction* ard = AddFaction(0);
  Fill(*ard);
  ard->RequestMode = true;
  TFactionBlockContext client;
  client.CurrentTurn = 12;
  TextLines orders;
  ASSERT_TRUE(ard->Serialize(orders, client));
  ard->RequestMode = false;
  EXPECT_EQ(GetBlockTurn(orders), 12);

  TFactions host(nullptr);
  TFactionBlockContext hosting;
  hosting.Hosting = true;
  const int32_t counter = GameUIDCounter;
  // Written at turn 12, read at turn 13: no orders.
  EXPECT_EQ(host.ReadOrdersBlock(orders, ard->UID, 13, hosting), nullptr);
  EXPECT_EQ(CountLogLinesWith({"TFactions.ReadOrdersBlock", "written at turn 12", "13", "no orders"}), 1);
  // The orders of another faction are not this faction's.
  EXPECT_EQ(host.ReadOrdersBlock(orders, ard->UID + 1, 12, hosting), nullptr);
  EXPECT_EQ(host.Count(), 0);

  TFaction* copy = host.ReadOrdersBlock(orders, ard->UID, 12, hosting);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->RequestMode);
  EXPECT_EQ(copy->UID, ard->UID);
  EXPECT_EQ(copy->AILevel, 2);
  EXPECT_EQ(copy->Events->Count(), 2);
  TextLines again;
  copy->Serialize(again, client);
  EXPECT_EQ(again, orders);
  EXPECT_EQ(host.GetFactionByUID(ard->UID, false), copy);
  // Reading orders allocates no game UID.
  EXPECT_EQ(GameUIDCounter, counter);
  // Reading them again replaces the copy.
  EXPECT_NE(host.ReadOrdersBlock(orders, ard->UID, 12, hosting), nullptr);
  EXPECT_EQ(host.Count(), 1);
}

// The lines of the faction block with the record of the region written twice,
// the copy right after the first and with the structure names renamed.
TextLines WithRegionListedTwice(const TextLines& lines, int32_t regionUID, const std::string& from,
                                const std::string& to) {
  TextLines result;
  for (size_t i = 0; i < lines.size(); ++i) {
    result.push_back(lines[i]);
    if (Trim(lines[i]) != "{Region}" || i + 1 >= lines.size() ||
        Trim(lines[i + 1]) != "UID              = " + std::to_string(regionUID))
      continue;
    size_t end = i;
    while (end < lines.size() && Trim(lines[end]) != "{/Region}") ++end;
    if (end == lines.size()) break;
    for (size_t j = i + 1; j <= end; ++j) result.push_back(lines[j]);
    for (size_t j = i; j <= end; ++j) {
      std::string line = lines[j];
      if (const size_t at = line.find(from); at != std::string::npos) line.replace(at, from.size(), to);
      result.push_back(line);
    }
    i = end;
  }
  return result;
}

// The regions 0 .. count-1 and their shared summaries, which the faction
// reader refreshes through its game links; all put back at the end.
struct SharedRegionSummaries {
  // The summaries are made for the regions defined when they are made.
  SharedRegionSummaries(int32_t count, TFactions& game) : Commons(nullptr, DefineRegions(count, game)) {
    mapLinks.GameRegionCommons = [this] { return &Commons; };
    map_links::SetMapLinkOverrides(&mapLinks);
    gameLinks.UpdateRegionCommons = [this](int32_t uid, int32_t flags) { Commons.Update(uid, flags); };
    SetFactionGameLinkOverrides(&gameLinks);
  }
  ~SharedRegionSummaries() {
    map_links::SetMapLinkOverrides(nullptr);
    SetFactionGameLinkOverrides(nullptr);
    ResetRegionDefs();
  }
  static TFactions* DefineRegions(int32_t count, TFactions& game) {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < count; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      RegionDefs->Add(std::move(def));
    }
    return &game;
  }
  SharedRegionSummaries(const SharedRegionSummaries&) = delete;
  SharedRegionSummaries& operator=(const SharedRegionSummaries&) = delete;

  TRegionCmns Commons;
  map_links::TMapLinkOverrides mapLinks;
  TFactionGameLinkOverrides gameLinks;
};

TEST_F(FactionBlockTest, ARegionListedTwiceLeavesTheSharedSummaryWithTheStructuresOfTheRecordKept) {
  constexpr int32_t Region = 3;
  SharedRegionSummaries summaries(5, Game());
  TRegionCmns& commons = summaries.Commons;

  TFaction* ard = AddFaction(0);
  TRegion* record = ard->Regions->Fetch(Region, true);
  TStructureStruc rec;
  InitStructureStruc(rec, 1, ard->UID);
  rec.Name = "Old Keep";
  record->AddStruc(TStructure::Create(&record->Structures, rec));
  TextLines lines;
  ASSERT_TRUE(ard->Serialize(lines, TFactionBlockContext{}));
  const TextLines twice = WithRegionListedTwice(lines, Region, "Old Keep", "New Keep");
  ASSERT_GT(twice.size(), lines.size());
  Game().RemoveFaction(ard);

  TFaction* read = Game().ReadFaction(twice, TFactionBlockContext{});
  ASSERT_NE(read, nullptr);
  const TRegion* kept = read->Regions->Fetch(Region, false);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->Structures.Count(), 1);
  EXPECT_EQ(kept->Structures.Get(0)->Name, "New Keep");
  // The summary lists the structure of the record kept, never the one of the
  // record replaced (freed with it): only the addresses are compared, a
  // freed one is never read.
  const TRegionCmn* common = commons.Get(Region);
  ASSERT_NE(common, nullptr);
  ASSERT_EQ(common->Structures.Count(), 1);
  EXPECT_EQ(common->Structures.Get(0), kept->Structures.Get(0));
}

TEST_F(FactionBlockTest, AFactionReadAgainLeavesNoSharedSummaryListingTheStructuresOfItsDroppedRecords) {
  constexpr int32_t Region = 2;
  SharedRegionSummaries summaries(4, Game());
  TRegionCmns& commons = summaries.Commons;

  // The block read again was written before the keep was built.
  TFaction* ard = AddFaction(0);
  TRegion* record = ard->Regions->Fetch(Region, true);
  TextLines withoutKeep;
  ASSERT_TRUE(ard->Serialize(withoutKeep, TFactionBlockContext{}));
  TStructureStruc rec;
  InitStructureStruc(rec, 1, ard->UID);
  rec.Name = "Keep";
  record->AddStruc(TStructure::Create(&record->Structures, rec));
  commons.Update(Region, RegionUpdateGroups | RegionUpdateStructures);
  ASSERT_EQ(commons.Get(Region)->Structures.Count(), 1);

  ASSERT_TRUE(ard->UnSerialize(withoutKeep, TFactionBlockContext{}));
  // The keep went with the record dropped: the summary no longer lists it
  // (only the count is read, never the freed structure).
  EXPECT_EQ(commons.Get(Region)->Structures.Count(), 0);
}

// The regions of the records a faction block holds, in their order.
std::vector<int32_t> RecordRegions(const TextLines& lines) {
  std::vector<int32_t> regions;
  for (const BlockLines& block : NestedBlocks(lines, "Region")) {
    int32_t uid = -1;
    TBlockKeys(block).Int("UID", uid);
    regions.push_back(uid);
  }
  return regions;
}

TEST_F(FactionBlockTest, ABlockReadAndWrittenAgainHoldsTheSameRegionRecords) {
  // Regions 0 to 4 in a row, each linked to the one before and after it.
  constexpr int32_t Count = 5;
  SharedRegionSummaries summaries(Count, Game());
  for (int32_t uid = 0; uid < Count; ++uid) {
    if (uid > 0) RegionDefs->Get(uid)->Links.AddLink(uid - 1);
    if (uid + 1 < Count) RegionDefs->Get(uid)->Links.AddLink(uid + 1);
  }
  struct Case {
    const char* what;
    std::vector<int32_t> decisions;  // regions with a decision queued
    std::vector<int32_t> keeps;      // regions with a structure
    std::vector<int32_t> written;    // the records of every block written after a read
  };
  const Case cases[] = {
      {"a row of decision regions beside a record", {3, 1, 2}, {4}, {1, 2, 3, 4}},
      {"decisions in regions with no record", {2, 0}, {}, {0, 2}},
      {"a decision in a region with a record", {4}, {4}, {4}},
      {"records without decisions", {}, {0, 4}, {0, 4}},
      {"a decision outside the map", {Count, -1}, {1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFaction* ard = AddFaction(0);
    for (const int32_t region : c.decisions) ard->AddRgnDecisionAct(region, 0, 1);
    for (const int32_t region : c.keeps) {
      TRegion* record = ard->Regions->Fetch(region, true);
      TStructureStruc rec;
      InitStructureStruc(rec, 1, ard->UID);
      record->AddStruc(TStructure::Create(&record->Structures, rec));
    }
    TextLines lines;
    ASSERT_TRUE(ard->Serialize(lines, TFactionBlockContext{}));
    Game().RemoveFaction(ard);
    // Every read gives the block it was read from, from the first read on.
    for (int round = 1; round <= 3; ++round) {
      TFactions copies(nullptr);
      TFaction* read = copies.ReadFaction(lines, TFactionBlockContext{});
      ASSERT_NE(read, nullptr);
      TextLines again;
      ASSERT_TRUE(read->Serialize(again, TFactionBlockContext{}));
      EXPECT_EQ(RecordRegions(again), c.written) << "round " << round;
      if (round > 1) { EXPECT_EQ(again, lines) << "round " << round; }
      lines = std::move(again);
    }
  }
}

// A record is written when it holds more than stacks, or a stack the block
// shows; one whose only content is stacks the viewer cannot see, or that holds
// nothing, is not. The same in a plain block and in the first and a later
// file of a set.
TEST_F(FactionBlockTest, ARecordIsWrittenWhenItHoldsMoreThanStacksOrAStackTheBlockShows) {
  TFaction* ard = AddFaction(0);
  TFaction* vol = AddFaction(1);
  ard->ConvoyBoxes.Add(7, 1);
  struct Case {
    const char* what;
    int32_t region;
    bool stack;      // a stack of the faction stands there, in the record
    bool structure;  // the record holds a structure
    int32_t control;
    bool inView;     // written in the other faction's view
    bool inOwn;      // written in the faction's own file
  };
  const Case cases[] = {
      {"a stack the view cannot see, nothing else", 3, true, false, 0, false, true},
      {"a stack in a convoy box, nothing else", 7, true, false, 0, true, true},
      {"a structure, no stack", 4, false, true, 0, true, true},
      {"control and a stack the view cannot see", 5, true, false, 10, true, true},
      {"control, no stack", 8, false, false, 1, true, true},
      {"nothing", 6, false, false, 0, false, false},
  };
  std::vector<int32_t> inView, inOwn;
  for (const Case& c : cases) {
    TRegion* record = ard->Regions->Fetch(c.region, true);
    ASSERT_NE(record, nullptr) << c.what;
    if (c.stack) record->AttachGroup(AddStack(*ard, c.region, c.what), true);
    if (c.structure) {
      TStructureStruc rec;
      InitStructureStruc(rec, 1, ard->UID);
      record->AddStruc(TStructure::Create(&record->Structures, rec));
    }
    record->Control = c.control;
    if (c.inView) inView.push_back(c.region);
    if (c.inOwn) inOwn.push_back(c.region);
  }
  std::sort(inView.begin(), inView.end());
  std::sort(inOwn.begin(), inOwn.end());
  const auto writtenSorted = [](const TextLines& lines) {
    std::vector<int32_t> regions = RecordRegions(lines);
    std::sort(regions.begin(), regions.end());
    return regions;
  };
  TFactionBlockContext forVol;
  forVol.Hosting = true;
  forVol.TurnFileFactionUID = vol->UID;
  TFactionBlockContext own = forVol;
  own.TurnFileFactionUID = ard->UID;
  TFactionBlockContext host = forVol;
  host.WritingHostFile = true;
  TextLines lines;
  ASSERT_TRUE(ard->Serialize(lines, forVol));
  EXPECT_EQ(writtenSorted(lines), inView);
  ASSERT_TRUE(ard->Serialize(lines, own));
  EXPECT_EQ(writtenSorted(lines), inOwn);

  // A set: the host file first, which shows every stack, then the views.
  TBlockCopies copies;
  std::string first;
  copies.Keep(first);
  TBlockWriter firstWriter(first);
  host.StackCopies = &copies;
  ASSERT_TRUE(ard->Serialize(firstWriter, host));
  copies.Kept();
  EXPECT_EQ(writtenSorted(SplitTextLines(first)), inOwn);
  for (TFactionBlockContext view : {forVol, own}) {
    view.StackCopies = &copies;
    std::string later;
    TBlockWriter laterWriter(later);
    ASSERT_TRUE(ard->Serialize(laterWriter, view));
    EXPECT_EQ(writtenSorted(SplitTextLines(later)), view.TurnFileFactionUID == ard->UID ? inOwn : inView);
  }
}

}  // namespace
}  // namespace tolk
