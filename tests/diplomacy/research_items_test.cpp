// Tests of a faction's research: item and list texts, progress bounds, look-ups and the effects of mastering an item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/file_utils.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "definitions/faction_modifiers.h"
#include "definitions/merchandise.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// A game of the demo mod with one faction, Ardenia, and a research table
// made by each test.
class ResearchItemsTest : public testing::DemoGameTest {
 protected:
  // Set-up uses EXPECT rather than ASSERT, since a fatal assertion returns from its function and
  // cannot be used in a constructor. The log is reset last, so that lines written during set-up do
  // not count in a test that counts log lines.
  ResearchItemsTest() {
    TGameSim& sim = CreateGameSim();
    sim.ResearchDefs = std::make_unique<TResearchDefs>();
    EXPECT_TRUE(AddFactionByTag("ARD"));
    Ardenia = sim.FindFactionByTag("ARD");
    EXPECT_NE(Ardenia, nullptr);
    ResetLogger();
  }

  // Appends a definition of the next UID to the game's table.
  TResearchDef& AddDef(const std::string& name) {
    // The UID is the table's count before the addition, so the first definition gets 0 and the
    // next 1. The reference is taken before the move: the move hands over ownership but leaves the
    // object where it is, so a test can go on filling in bounds, groups and triggers through the
    // returned reference after the table owns the definition.
    auto def = std::make_unique<TResearchDef>();
    TResearchDefs& defs = *GameSim()->ResearchDefs;
    def->UID = defs.Count();
    def->Kind = 1;
    def->Name = name;
    TResearchDef& added = *def;
    defs.Add(std::move(def));
    return added;
  }
  // The item goes into Ardenia's own list and takes UID, kind and name from the definition.
  // Progress is written straight to the field, past the bounds of SetProgress, and no effects are
  // applied until a test calls ApplyEffects itself.
  TResearchItem* AddItem(const TResearchDef& def, int32_t progress) {
    TResearchItem* item = Ardenia->Research->AddNew();
    item->UID = def.UID;
    item->Kind = def.Kind;
    item->Name = def.Name;
    item->Progress = progress;
    return item;
  }

  // Found by tag in the constructor, not created or deleted here.
  TFaction* Ardenia = nullptr;
};

TEST_F(ResearchItemsTest, AnItemReadsBackWithAllItsValuesWhateverItsName) {
  // The names hold both separators of the text ("|" between fields, "&" after items), percent
  // signs, braces, outer spaces, bytes above 127 and the word that marks an empty line in the
  // faction block. The literals with \xA7 and \xA4 are split because a hex escape takes in every
  // hex digit that follows, and B and C are hex digits.
  const std::string names[] = {"Steam engines", "Steam | rail", "Guns & butter", "A\xA7" "B\xA4" "C",
                               "100% sure",     "{Research}",   "  padded  ",     "NULL"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TResearchList list(Ardenia);
    TResearchItem* item = list.AddNew();
    item->UID = 7;
    item->Kind = 0;
    item->Name = name;
    item->Progress = 64;
    item->TurnKnown = 3;
    item->TurnMastered = -1;
    item->Boost = true;
    // The second item shows that reading finds its place again after the odd name: a leaked "&"
    // would change the count, and a leaked "|" would change the number of fields of the first
    // item.
    TResearchItem* second = list.AddNew();
    second->UID = 8;
    second->Name = "Second";
    const std::string text = list.Serialize();
    EXPECT_EQ(text.back(), '&');

    TResearchList read(Ardenia);
    ASSERT_TRUE(read.UnSerialize(text));
    ASSERT_EQ(read.Count(), 2) << "a separator in the name must not split the list";
    const TResearchItem* back = read.Get(0);
    EXPECT_EQ(back->UID, 7);
    EXPECT_EQ(back->Kind, 0);
    EXPECT_EQ(back->Name, name);
    EXPECT_EQ(back->Progress, 64);
    EXPECT_EQ(back->TurnKnown, 3);
    EXPECT_EQ(back->TurnMastered, -1);
    EXPECT_TRUE(back->Boost);
    EXPECT_EQ(read.Get(1)->Name, "Second");
  }
  // An item with no list can still be written. The text has eleven fields, the last four being PH1
  // to PH4. Writing an empty name puts "RI" in the text and also in the item itself, so Serialize
  // can change the object it is called on.
  TResearchItem unnamed(nullptr);
  unnamed.Name.clear();
  EXPECT_EQ(unnamed.Serialize(), "-1|-1|RI|0|-1|-1|0|PH1|PH2|PH3|PH4");
  EXPECT_EQ(unnamed.Name, "RI");
  EXPECT_EQ(CountLogLines("[Error"), 0);
}

TEST_F(ResearchItemsTest, AMasteredItemReadBackHasNoBoost) {
  TResearchList list(Ardenia);
  // Both items are stored with 1 in the boost field. The first, at progress 100 and with turn 5 in
  // the mastered field, loses it on reading; the second, at 40, keeps it.
  ASSERT_TRUE(list.UnSerialize("1|0|Caps|100|3|5|1|PH1|PH2|PH3|PH4&2|1|Rail|40|3|-1|1|PH1|PH2|PH3|PH4&"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Get(0)->IsMastered());
  EXPECT_FALSE(list.Get(0)->Boost);
  EXPECT_EQ(list.Get(0)->TurnMastered, 5);
  EXPECT_TRUE(list.Get(1)->Boost) << "an item not mastered keeps the player's request";
  // These look-ups take a definition's UID, not an index: 1 and 2 are the UIDs of the two items,
  // and 3 is in neither.
  EXPECT_TRUE(list.IsMastered(1));
  EXPECT_FALSE(list.IsMastered(2));
  EXPECT_TRUE(list.IsKnown(2));
  EXPECT_FALSE(list.IsKnown(3));
  // A progress written beyond 100 is taken as written.
  ASSERT_TRUE(list.UnSerialize("4|1|Odd|130|1|-1|0|PH1|PH2|PH3|PH4&"));
  EXPECT_EQ(list.Get(0)->Progress, 130);
  // The empty text is a success and leaves no items, so each read replaces what the list held
  // instead of adding to it.
  ASSERT_TRUE(list.UnSerialize(""));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ResearchItemsTest, AMalformedItemIsSkippedAndTheOthersKept) {
  TResearchList list(Ardenia);
  // Of the four items the second has ten fields and the third twelve, so only UIDs 0 and 3 have
  // the eleven that are needed. The result is false as soon as one item fails, yet the good ones
  // after it are still read.
  const std::string text =
      "0|1|Steam|10|1|-1|0|PH1|PH2|PH3|PH4&1|0|Short|5|1|-1|0|PH1|PH2|PH3&2|1|Rail|20|1|-1|1|PH1|PH2|PH3|PH4|PH5&"
      "3|1|Schools|60|1|-1|0|PH1|PH2|PH3|PH4&";
  EXPECT_FALSE(list.UnSerialize(text));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0)->UID, 0);
  EXPECT_EQ(list.Get(1)->UID, 3);
  // Each bad item is logged twice, once by the item and once by the list, which makes two lines of
  // each sort for two bad items. None of them is critical, and the program is not asked to end.
  EXPECT_EQ(CountLogLinesWith({"[Error", "TResearchItem.UnSerialize", "Unable to unserialize the Research item"}), 2);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TResearchList.UnSerialize", "Unable to unserialize the Research item"}), 2);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
  // An item of ten fields alone: an empty list.
  EXPECT_FALSE(list.UnSerialize("1|0|Short|5|1|-1|0|PH1|PH2|PH3&"));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ResearchItemsTest, LookupsOutsideTheListGiveNothing) {
  TResearchList list(Ardenia);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(CountLogLinesWith({"[Error", "TResearchList.Get", "Research Index out of range (Index/MaxIndex):"}), 1);
  // Two items may share a UID: AddNew and the list do not refuse the duplicate, and the look-up by
  // UID then depends on list order. Once the first is removed, the same look-up finds the second.
  TResearchItem* first = list.AddNew();
  first->UID = 4;
  TResearchItem* again = list.AddNew();
  again->UID = 4;
  EXPECT_EQ(list.Get(0), first);
  EXPECT_EQ(list.Get(2), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  EXPECT_EQ(list.GetByDefUID(4), first) << "the first match";
  EXPECT_EQ(list.GetByDefUID(5), nullptr);
  EXPECT_TRUE(list.Remove(first));
  EXPECT_EQ(list.GetByDefUID(4), again);
  EXPECT_FALSE(list.Remove(first));
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(ResearchItemsTest, ProgressStaysWithinItsBounds) {
  // In each row "set" is the result of SetProgress(value) and "added" that of AddProgress(value),
  // both from "start". For {90, 30, 30, 100}, setting gives 30, while adding gives 120, cut to
  // 100. The sums 0 + INT32_MAX and 100 + INT32_MIN still fit in an int32_t and end at 100 and 0.
  struct Case {
    int32_t start, value, set, added;
  } cases[] = {{0, 130, 100, 100}, {0, -5, 0, 0}, {90, 30, 30, 100}, {50, -60, 0, 0},
               {99, 1, 1, 100},    {100, 0, 0, 100}, {0, INT32_MAX, 100, 100}, {100, INT32_MIN, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.value));
    TResearchItem item(nullptr);
    item.Progress = c.start;
    item.SetProgress(c.value);
    EXPECT_EQ(item.Progress, c.set);
    // SetProgress has overwritten the start value, so it is put back before the addition is tried.
    item.Progress = c.start;
    item.AddProgress(c.value);
    EXPECT_EQ(item.Progress, c.added);
  }
}

TEST_F(ResearchItemsTest, TheTurnsGainStopsAtMaxPercAndNeverLeavesMinPerc) {
  TResearchDef& def = AddDef("Bounded research");
  def.MinPerc = 10;
  def.MaxPerc = 60;
  // The argument is the new total, not the gain. From 50, a total of 125 is cut to MaxPerc, 60;
  // from 0, a total of 4 is raised to MinPerc, 10. An item already past the maximum stays where it
  // is, as 80 does with 85 or 200. A total below the present progress is not ignored: from 30, a
  // total of 9 ends at 10.
  struct Case {
    int32_t progress, newValue, result;
  } cases[] = {
      {50, 125, 60}, {60, 135, 60}, {0, 4, 10},  {80, 85, 80}, {80, 200, 80}, {59, 61, 60},
      {59, 59, 59},  {58, 59, 59},  {0, 10, 10}, {0, 11, 11},  {30, 9, 10},   {61, 70, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.progress) + " -> " + std::to_string(c.newValue));
    TResearchItem* item = AddItem(def, c.progress);
    item->AddProgressCapped(c.newValue);
    EXPECT_EQ(item->Progress, c.result);
  }
  // With the default bounds the limit is 100, so 130 ends there.
  TResearchDef& open = AddDef("Open research");
  TResearchItem* item = AddItem(open, 95);
  item->AddProgressCapped(130);
  EXPECT_EQ(item->Progress, 100);
  // The limit of 100 wins over the floor: MinPerc 120 lifts the total of 5, but the item still
  // ends at 100.
  TResearchDef& high = AddDef("Floor above a hundred");
  high.MinPerc = 120;
  TResearchItem* floored = AddItem(high, 0);
  floored->AddProgressCapped(5);
  EXPECT_EQ(floored->Progress, 100);
}

TEST_F(ResearchItemsTest, AnItemWithoutADefinitionHasNone) {
  TResearchDef& def = AddDef("Steam engines");
  TResearchItem* known = AddItem(def, 0);
  EXPECT_EQ(known->GetDef(), &def);
  // The stray item has the faction's list as its parent without being in it, so the game can be
  // reached but the table holds no definition 9. The orphan further down has no list at all, and
  // so no way to a game.
  TResearchItem stray(Ardenia->Research.get());
  stray.UID = 9;
  ResetLogger();
  EXPECT_EQ(stray.GetDef(), nullptr);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  stray.ApplyEffects(true);  // nothing to apply, nothing thrown
  EXPECT_EQ(CountLogLines("Exception caught"), 0);
  TResearchItem orphan(nullptr);
  EXPECT_EQ(orphan.GetDef(), nullptr);
  EXPECT_EQ(orphan.GetGameSim(true), nullptr);
  EXPECT_EQ(orphan.GetEffectsText(), "");
}

TEST_F(ResearchItemsTest, MasteringAppliesGroupsAndRunsTheTriggeredEvent) {
  TResearchDef& plain = AddDef("Plain research");
  TResearchDef& grouped = AddDef("Public schools");
  grouped.FacModAdd.Add(4);
  TResearchDef& triggered = AddDef("Electric telegraph");
  triggered.Triggers = "TelegraphLines";
  triggered.TemplateFile = "Research.sct";

  // The event file is not in the Events folder: the engine that got the
  // event says so, which shows it was reached.
  const std::initializer_list<std::string_view> eventHandedOver = {"TScriptEngine.TriggerEvent",
                                                                    "Cannot find event file:", "Research.sct"};
  // The log is not reset between these steps, so the counts run on: the event line stands at 0,
  // again at 0, then at 1.
  AddItem(plain, 100)->ApplyEffects(true);
  EXPECT_EQ(CountLogLinesWith(eventHandedOver), 0) << "no event without Triggers";

  AddItem(triggered, 100)->ApplyEffects(false);
  EXPECT_EQ(CountLogLinesWith(eventHandedOver), 0) << "no engine without runScripts";
  AddItem(triggered, 100)->ApplyEffects(true);
  EXPECT_EQ(CountLogLinesWith(eventHandedOver), 1) << "the event is handed to an engine";
  EXPECT_EQ(CountLogLines("Exception caught"), 0);

  TResearchItem* schools = AddItem(grouped, 100);
  // Public schooling: rows 130 and 131 +10, row 132 +5, in every slot.
  EXPECT_EQ(Ardenia->FM_GetFacModValue(130), 0);
  // The groups are applied even with runScripts false; the flag holds back only the triggered
  // event.
  schools->ApplyEffects(false);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(130), 10);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(132, 40), 5);
  EXPECT_EQ(CountLogLinesWith({"Faction Modifiers updated from ResearchItem:", "Public schools"}), 1);
  // FacModRem switches off a group that another item's FacModAdd switched on, and row 130 falls
  // from 10 back to 0.
  TResearchDef& repeal = AddDef("Repeal of the school law");
  repeal.FacModRem.Add(4);
  AddItem(repeal, 100)->ApplyEffects(true);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(130), 0);
  const TFactionMod* group = GameSim()->FactionMods->Get(4);
  ASSERT_NE(group, nullptr);
  // The effects text comes from the definition's groups, not from what is active in the faction:
  // the schools still describe group 4 after the repeal.
  EXPECT_EQ(schools->GetEffectsText(), group->GetEffectText(GameSim()->Merchandises.get()));
  EXPECT_FALSE(schools->GetEffectsText().empty());
  EXPECT_EQ(AddItem(plain, 0)->GetEffectsText(), "");
}

TEST_F(ResearchItemsTest, OnlyAnItemWithGroupsRebuildsTheModifierTable) {
  // Police state (row 115 +25) switched on without a rebuild: the table does
  // not show it until something rebuilds it.
  Ardenia->AddFacModGroup(5, false);
  ASSERT_EQ(Ardenia->FM_GetFacModValue(115), 0);
  TResearchDef& plain = AddDef("Plain research");
  AddItem(plain, 100)->ApplyEffects(true);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(115), 0) << "no groups, no rebuild";
  TResearchDef& grouped = AddDef("Public schools");
  grouped.FacModAdd.Add(4);
  AddItem(grouped, 100)->ApplyEffects(true);
  // The rebuild takes in every group that is switched on, so the waiting group 5 shows up together
  // with group 4, the only one the item brought.
  EXPECT_EQ(Ardenia->FM_GetFacModValue(115), 25);
  EXPECT_EQ(Ardenia->FM_GetFacModValue(130), 10);
}

TEST_F(ResearchItemsTest, TheReportFileIsOneSafeNameInsideTheReportFolder) {
  const std::string folder = ResSctReportBase + "\\";
  EXPECT_EQ(ResearchScriptReportName("ARD", "Electric telegraph"), folder + "ARD_Electric telegraph");
  // Tags and names that would leave the folder or make a bad file name if joined as they stand:
  // parent steps, separators, a drive, line breaks, nothing at all, and only a dot and a space.
  struct Case {
    const char* tag;
    const char* name;
  } hostile[] = {{"ARD", "..\\..\\Settings\\General"}, {"..", ".."}, {"VOL", "/etc/passwd"},
                 {"MAR", "C:\\Windows\\win.ini"},      {"", ""},     {"ARD", "line\r\nbreak"},
                 {"ARD", ". "},                        {"../x", "y/../z"}};
  for (const Case& c : hostile) {
    SCOPED_TRACE(std::string(c.tag) + " / " + c.name);
    const std::string report = ResearchScriptReportName(c.tag, c.name);
    // The prefix is asserted, not just expected, because the leaf is cut off by the folder's
    // length and would mean nothing without it. rfind with position 0 matches only at the start of
    // the text.
    ASSERT_EQ(report.rfind(folder, 0), 0u);
    const std::string leaf = report.substr(folder.size());
    EXPECT_TRUE(IsSafeFileName(leaf)) << leaf;
    EXPECT_EQ(leaf.find_first_of("\\/:"), std::string::npos) << leaf;
    EXPECT_EQ(ExtractFilePath(report), folder);
  }
}

TEST_F(ResearchItemsTest, TheResearchListTravelsInTheFactionBlock) {
  TResearchDef& def = AddDef("Steam | rail");
  TResearchItem* item = AddItem(def, 45);
  item->TurnKnown = 2;
  item->Boost = true;
  TextLines lines;
  ASSERT_TRUE(Ardenia->Serialize(lines, TFactionBlockContext{}));
  // The copy is read into a faction table without a game, so reading the research line must not
  // need the definitions.
  TFactions copies(nullptr);
  std::unique_ptr<TFaction> read = TFaction::CreateWithUID(&copies, -1);
  ASSERT_TRUE(read->UnSerialize(lines, TFactionBlockContext{}));
  ASSERT_EQ(read->Research->Count(), 1);
  const TResearchItem* back = read->Research->Get(0);
  EXPECT_EQ(back->Name, "Steam | rail");
  EXPECT_EQ(back->Progress, 45);
  EXPECT_EQ(back->TurnKnown, 2);
  EXPECT_TRUE(back->Boost);
  // The items read must point to the new faction's list, since an item reaches its game and
  // definitions through its list.
  EXPECT_EQ(back->List, read->Research.get());

  // A block with an empty research line reads as no research.
  TFaction* fresh = Ardenia;
  fresh->Research->Clear();
  TextLines empty;
  ASSERT_TRUE(fresh->Serialize(empty, TFactionBlockContext{}));
  EXPECT_EQ(empty[61 + TFaction::TextResearch], "NULL");
}

}  // namespace
}  // namespace tolk
