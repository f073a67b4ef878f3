// Tests of a faction's rulers: the ratings by diplomacy mode, the list's text, look-ups, and placing a ruler with his modifier groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/rulers.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/faction_rule_links.h"
#include "factions/factions.h"
#include "forces/composition_links.h"
#include "game/game_sim.h"
#include "modifier_world.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::ModifierWorldTest;

// ---- Ratings ----

using RulerRatingTest = ModifierWorldTest;

// One row of the rating table. Each entry of Rulers must have exactly three numbers, as the test
// reads them by index without checking the size. The last three fields are the ratings expected
// for the whole faction.
struct RatingCase {
  std::string Name;
  int32_t Mode;
  std::vector<std::vector<int32_t>> Rulers;  // imperialism, diplomacy, administration of each
  int32_t MinValue, MaxValue;
  int32_t Imperialism, Diplomacy, Administration;
};

// From mode 2 on, a rating is the sum over the faction's rulers, held between the two settings.
// Rulers of 6/2/1 and 7/3/2 give 13, 5 and 3, and with a maximum of 9 the faction rates 9, 5 and
// 3. Below mode 2 the rulers are not looked at and each rating is 5. If the maximum lies below the
// minimum, the minimum wins: 9 with bounds 3 and 2 gives 3.
TEST_F(RulerRatingTest, RatingsAreNeutralBelowModeTwoAndClampedSumsFromIt) {
  const std::vector<RatingCase> cases = {
      {"mode 1 rates 5 whatever the rulers", 1, {{6, 2, 9}, {7, 3, 8}}, 1, 9, 5, 5, 5},
      {"mode 0 too", 0, {{1, 1, 1}}, 1, 9, 5, 5, 5},
      {"mode 2 sums and clamps: 6 + 7", 2, {{6, 2, 1}, {7, 3, 2}}, 1, 9, 9, 5, 3},
      {"mode 2 at the bound: 4 + 5", 2, {{4, 1, 1}, {5, 1, 1}}, 1, 9, 9, 2, 2},
      {"mode 2 one above the bound: 5 + 5", 2, {{5, 4, 6}, {5, 1, 1}}, 1, 9, 9, 5, 7},
      {"mode 3 sums as well", 3, {{2, 3, 4}}, 1, 9, 2, 3, 4},
      {"an empty list rates the minimum", 2, {}, 1, 9, 1, 1, 1},
      {"a higher maximum", 2, {{6, 6, 6}, {7, 1, 1}}, 1, 12, 12, 7, 7},
      {"a raised minimum", 2, {{1, 1, 2}}, 3, 9, 3, 3, 3},
      {"a maximum below the minimum", 2, {{9, 9, 9}}, 3, 2, 3, 3, 3},
  };
  for (const RatingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Mode and bounds are global settings, so each case sets all three before it asks for a
    // rating. It also takes a faction of its own, as rulers left from an earlier case would add to
    // the sums.
    rulDiplomacyMode = c.Mode;
    rulerMinValue = c.MinValue;
    rulerMaxValue = c.MaxValue;
    TFaction* faction = AddFaction("ARD");
    int32_t position = 0;
    for (const auto& r : c.Rulers) {
      // The items are built by hand instead of through PlaceRuler, which would need a definition
      // for each ruler, hold its ratings within 1 to 9 and apply modifier groups.
      auto item = std::make_unique<TRulerItem>(faction->Rulers.get());
      item->Imperialism = r[0];
      item->Diplomacy = r[1];
      item->Administration = r[2];
      item->Position = position++;
      faction->Rulers->Add(std::move(item));
    }
    EXPECT_EQ(faction->GetImperialismRating(), c.Imperialism);
    EXPECT_EQ(faction->GetDiplomacyRating(), c.Diplomacy);
    EXPECT_EQ(faction->GetAdministrationRating(), c.Administration);
    // The rules of the other families read the same ratings.
    EXPECT_EQ(diplomacy_links::FactionImperialismRating(*faction), c.Imperialism);
    EXPECT_EQ(diplomacy_links::FactionDiplomacyRating(*faction), c.Diplomacy);
    EXPECT_EQ(diplomacy_links::FactionAdministrationRating(*faction), c.Administration);
    EXPECT_EQ(faction_links::FactionRulersDiplomacy(*faction), c.Diplomacy);
    EXPECT_EQ(FactionImperialismForCohesion(*faction), c.Imperialism);
  }
  EXPECT_EQ(CountLogLines("is not built yet"), 0);
}

// ---- The list's text ----

using RulerTextTest = ModifierWorldTest;

// One list text with what reading it should give. Success turns false when any item is skipped,
// even though the others are kept, so Items can be filled in a case that fails.
struct TextCase {
  std::string Name;
  std::string Text;
  bool Success;
  // "UID/Kind/Name/Imperialism/Diplomacy/Administration/Position" of each item read
  std::vector<std::string> Items;
  int32_t ErrorLines;
};

// Puts the seven stored fields in one line, in the order of the item's text, so that a whole list
// can be compared at once and a failure shows every value.
std::string Describe(const TRulerItem& item) {
  return std::to_string(item.UID) + "/" + std::to_string(item.Kind) + "/" + item.Name + "/" +
         std::to_string(item.Imperialism) + "/" + std::to_string(item.Diplomacy) + "/" +
         std::to_string(item.Administration) + "/" + std::to_string(item.Position);
}

TEST_F(RulerTextTest, AListTextReadsItemByItem) {
  // The seven fields stand between two [RISingle] markers and are parted by "|"; a pair of
  // [RIAttrib] markers follows, and "&" ends the item. Kind may be -1, as it is here.
  const std::string king = "[RISingle]12|-1|King|5|4|6|0[RISingle][RIAttrib][RIAttrib]";
  const std::string minister = "[RISingle]3|0|Chancellor|2|8|7|1[RISingle][RIAttrib][RIAttrib]";
  // The rows also fix what reading lets through: the [RIAttrib] pair and the last "&" may be
  // absent, and ratings such as 12 or -3 are kept unclamped. Exactly seven fields are needed, so
  // six and eight both fail, as does an item without [RISingle]. A marker inside a name must not
  // end the fields early: "The [RISingle] man" comes back whole.
  const std::vector<TextCase> cases = {
      {"the empty text", "", true, {}, 0},
      {"one item", king + "&", true, {"12/-1/King/5/4/6/0"}, 0},
      {"two items", king + "&" + minister + "&", true, {"12/-1/King/5/4/6/0", "3/0/Chancellor/2/8/7/1"}, 0},
      {"the last item without its separator", king + "&" + minister, true,
       {"12/-1/King/5/4/6/0", "3/0/Chancellor/2/8/7/1"}, 0},
      {"ratings out of range are read as stored", "[RISingle]1|0|Tyrant|12|0|-3|0[RISingle]&", true,
       {"1/0/Tyrant/12/0/-3/0"}, 0},
      {"a position that is no number reads -1, other numbers 0", "[RISingle]x|k|Nobody|a|4|b|?[RISingle]&", true,
       {"0/0/Nobody/0/4/0/-1"}, 0},
      {"an item of six fields is skipped, the others kept",
       king + "&[RISingle]7|0|Short|1|1|1[RISingle][RIAttrib][RIAttrib]&" + minister + "&", false,
       {"12/-1/King/5/4/6/0", "3/0/Chancellor/2/8/7/1"}, 1},
      {"an item of eight fields is skipped", "[RISingle]7|0|Long|1|1|1|0|9[RISingle]&" + king + "&", false,
       {"12/-1/King/5/4/6/0"}, 1},
      {"an item without its markers is skipped", "12|-1|King|5|4|6|0&" + minister + "&", false,
       {"3/0/Chancellor/2/8/7/1"}, 1},
      {"a name written before escaping that holds the marker",
       "[RISingle]4|0|The [RISingle] man|1|2|3|0[RISingle][RIAttrib][RIAttrib]&", true,
       {"4/0/The [RISingle] man/1/2/3/0"}, 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFaction* faction = AddFaction("ARD");
    TRulerList& list = *faction->Rulers;
    // Reset after the faction is made, so that only lines written by this read are counted.
    ResetLogger();
    EXPECT_EQ(list.UnSerialize(c.Text), c.Success);
    std::vector<std::string> read;
    for (int32_t i = 0; i < list.Count(); ++i) read.push_back(Describe(*list.Get(i)));
    EXPECT_EQ(read, c.Items);
    EXPECT_EQ(CountLogLines("[Error"), c.ErrorLines);
    // The same number is expected as for all error lines, so each skipped item writes exactly one
    // error and no other kind of error appears.
    EXPECT_EQ(CountLogLines("Unable to unserialize the Ruler Item. String: "), c.ErrorLines);
    EXPECT_EQ(CountLogLines("[Critical"), 0);
    EXPECT_EQ(Services.Termination.Requests, 0);
  }
}

TEST_F(RulerTextTest, TheListTextRoundTripsAndNamesWithSeparatorsReadBackWhole) {
  const std::string text = "[RISingle]12|-1|King|5|4|6|0[RISingle][RIAttrib][RIAttrib]&";
  TFaction* faction = AddFaction("ARD");
  ASSERT_TRUE(faction->Rulers->UnSerialize(text));
  EXPECT_EQ(faction->Rulers->Serialize(), text);

  // Besides the separators, the names hold the item's own marker, percent signs, outer spaces and
  // the word NULL. "Ae\xA4" is split from "Be" because B and e are hex digits and would be read as
  // part of the escape.
  const std::vector<std::string> names = {"Tom & Jerry", "Left|Right", "Odd [RISingle] name", "100% {sure}",
                                          "Ae\xA4" "Be\xA7", "  padded  ", "NULL"};
  TRulerList& list = *faction->Rulers;
  list.Clear();
  for (size_t i = 0; i < names.size(); ++i) {
    auto item = std::make_unique<TRulerItem>(&list);
    item->UID = static_cast<int32_t>(i);
    item->Name = names[i];
    item->Imperialism = 3;
    // Positions run 0, 1, 0, 1 and so on: the list itself does not demand that a position be held
    // only once.
    item->Position = static_cast<int32_t>(i % 2);
    list.Add(std::move(item));
  }
  const std::string written = list.Serialize();
  TRulerList copy(faction);
  ASSERT_TRUE(copy.UnSerialize(written));
  ASSERT_EQ(copy.Count(), static_cast<int32_t>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(copy.Get(static_cast<int32_t>(i))->Name, names[i]);
    EXPECT_EQ(copy.Get(static_cast<int32_t>(i))->UID, static_cast<int32_t>(i));
    EXPECT_EQ(copy.Get(static_cast<int32_t>(i))->Imperialism, 3);
  }
  // Writing the copy must give the same text again, so the escaping neither grows nor loses
  // anything over repeated saves.
  EXPECT_EQ(copy.Serialize(), written);

  // An empty name is written, and kept, as "RI".
  list.Clear();
  // A new item has UID, kind and position -1 and ratings of 0, values that no range check changes
  // on writing.
  list.Add(std::make_unique<TRulerItem>(&list));
  EXPECT_EQ(list.Serialize(), "[RISingle]-1|-1|RI|0|0|0|-1[RISingle][RIAttrib][RIAttrib]&");
  EXPECT_EQ(list.Get(0)->Name, "RI");
}

TEST_F(RulerTextTest, TheRulersAreSavedInTheFactionBlock) {
  // Ratings are sums only from mode 2 on, and the checks after reading depend on that.
  rulDiplomacyMode = 2;
  AddPlainAttributes();
  const TRulerDef& king = AddRuler("Aldric", 4, 6, 6);
  const TRulerDef& minister = AddRuler("Hartwell & Sons", 3, 7, 6);
  TFaction* faction = AddFaction("ARD");
  faction->Rulers->PlaceRuler(king.UID, 0, true, true);
  faction->Rulers->PlaceRuler(minister.UID, 1, true, true);
  TFactionBlockContext context;
  TextLines lines;
  ASSERT_TRUE(faction->Serialize(lines, context));
  // The "&" of the name is saved as %2526, that is %26 with its percent sign escaped once more as
  // %25. The text goes through two rounds of escaping, and reading has to undo both to give the
  // name back.
  EXPECT_EQ(lines[61 + TFaction::TextRulers],
            "[RISingle]0|0|Aldric|4|6|6|0[RISingle][RIAttrib][RIAttrib]&[RISingle]1|0|Hartwell %2526 Sons|3|7|6|1"
            "[RISingle][RIAttrib][RIAttrib]&");

  TFactions copies(Sim);
  const TFaction* read = copies.ReadFaction(lines, context);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Rulers->Count(), 2);
  EXPECT_EQ(read->Rulers->GetByPosition(1)->Name, "Hartwell & Sons");
  // Imperialism is 4 + 3 = 7. Diplomacy is 6 + 7 = 13, cut to the maximum of 9.
  EXPECT_EQ(read->GetImperialismRating(), 7);
  EXPECT_EQ(read->GetDiplomacyRating(), 9);
}

// ---- Look-ups ----

using RulerLookupTest = ModifierWorldTest;

TEST_F(RulerLookupTest, AnIndexOutsideTheListGivesNothingWithAnErrorLine) {
  TFaction* faction = AddFaction("ARD");
  TRulerList& list = *faction->Rulers;
  // On an empty list even index 0 is out of range; both indexes return null and log one line.
  for (const int32_t index : {0, -1}) {
    ResetLogger();
    EXPECT_EQ(list.Get(index), nullptr) << index;
    EXPECT_EQ(CountLogLines("Index out of range (Index/MaxIndex):"), 1);
  }
  ASSERT_TRUE(list.UnSerialize("[RISingle]12|-1|King|5|4|6|0[RISingle]&[RISingle]3|0|PM|2|8|7|1[RISingle]&"));
  ResetLogger();
  EXPECT_NE(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(0)->Name, "King");
  EXPECT_EQ(CountLogLines("Index out of range"), 0);
  EXPECT_EQ(list.Get(2), nullptr);
  // The line ends with the index asked for and the highest valid one, so "2 1" belongs to a list
  // of two items.
  EXPECT_EQ(CountLogLines("Index out of range (Index/MaxIndex): 2 1"), 1);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  EXPECT_EQ(Services.Termination.Requests, 0);

  // GetByPosition compares the item's Position field, and FindByUID and HasRuler its UID; neither
  // is the index that Get takes. The Chancellor's post is position 1 and his UID is 3.
  EXPECT_EQ(list.GetByPosition(1)->UID, 3);
  EXPECT_EQ(list.GetByPosition(2), nullptr);
  EXPECT_EQ(list.FindByUID(12)->Position, 0);
  EXPECT_TRUE(list.HasRuler(3));
  EXPECT_FALSE(list.HasRuler(4));
}

// ---- Placing ----

class RulerPlacingTest : public ModifierWorldTest {
 protected:
  // Builds a small set of rules in which the value of a row tells whose groups are active. The
  // king's and the queen's attribute groups both change row 14, by 2 and by 5, while the rulers'
  // own groups use rows 36, 153 and 154. A ruler thus brings groups in two ways: through his
  // attributes and through a list of his own.
  RulerPlacingTest() {
    rulDiplomacyMode = 2;
    kingGroup = AddGroup({}, {{14, 2}});
    queenGroup = AddGroup({}, {{14, 5}});
    kingOwn = AddGroup({11, 12}, {{36, 4}});
    ministerOwn = AddGroup({}, {{153, 1}});
    otherMinisterOwn = AddGroup({}, {{154, 1}});
    // Twelve attributes, with codes 10 to 120, each get the values 0 and 1. Only code 30 carries
    // groups, so one change of attributes adds or removes exactly one group.
    for (int32_t code = 10; code <= 120; code += 10) {
      AddAttribute(code, 0, code == 30 ? std::vector<int32_t>{kingGroup} : std::vector<int32_t>{});
      AddAttribute(code, 1, code == 30 ? std::vector<int32_t>{queenGroup} : std::vector<int32_t>{});
    }
    // After the name come imperialism, diplomacy and administration, then the value the ruler
    // gives to every attribute, then his own groups. The king sets the attributes to 0 and the
    // queen to 1; she has no groups of her own.
    king = &AddRuler("King", 6, 2, 3, 0, {kingOwn});
    queen = &AddRuler("Queen", 2, 4, 4, 1, {});
    minister = &AddRuler("Minister", 7, 3, 5, 1, {ministerOwn});
    otherMinister = &AddRuler("Other minister", 1, 1, 1, 0, {otherMinisterOwn});
    faction = AddFaction("ARD");
  }

  // The faction's active groups as text, each UID followed by "|", so an empty text means that
  // none is active.
  std::string Groups() const { return faction->GetFacModGroups().WriteToStr(); }

  int32_t kingGroup = -1, queenGroup = -1, kingOwn = -1, ministerOwn = -1, otherMinisterOwn = -1;
  // These point at the definitions AddRuler returned, and are kept while further rulers are added,
  // so a definition must not move when the table grows.
  const TRulerDef* king = nullptr;
  const TRulerDef* queen = nullptr;
  const TRulerDef* minister = nullptr;
  const TRulerDef* otherMinister = nullptr;
  TFaction* faction = nullptr;
};

TEST_F(RulerPlacingTest, AHeadOfStateWithBothFlagsBringsHisGroupsAndRebuildsOnce) {
  // The counter may already have moved during set-up, so the tests compare with its value before
  // the step and not with a fixed number.
  const int32_t before = faction->FacModRecalculations;
  // The two flags are, in order, whether the ruler now at that position is replaced and whether
  // the modifier groups are applied.
  TRulerItem* item = faction->Rulers->PlaceRuler(king->UID, 0, true, true);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(faction->FacModRecalculations, before + 1);
  EXPECT_EQ(Describe(*item), "0/0/King/6/2/3/0");
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|" + std::to_string(kingOwn) + "|");
  for (int32_t code = 10; code <= 120; code += 10) EXPECT_EQ(faction->Attributes->GetAttribute(code), 0) << code;
  EXPECT_EQ(faction->FM_GetFacModValue(14), 2);
  EXPECT_EQ(faction->FM_GetFacModValue(36, 11), 4);
  EXPECT_EQ(CountLogLines("Faction Modifiers added from FAs of King"), 1);
  EXPECT_EQ(CountLogLines("Adding Faction Modifier Groups from Ruler: " + std::to_string(kingOwn)), 1);
  EXPECT_EQ(CountLogLines("Added all special FMGs for this ruler"), 1);

  // The queen replaces him: his attribute and own groups leave, hers come.
  faction->Rulers->PlaceRuler(queen->UID, 0, true, true);
  // Taking the king's groups away and adding the queen's costs a single rebuild, one more than
  // after the king was placed.
  EXPECT_EQ(faction->FacModRecalculations, before + 2);
  EXPECT_EQ(faction->Rulers->Count(), 1);
  EXPECT_EQ(Groups(), std::to_string(queenGroup) + "|");
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 1);
  EXPECT_EQ(faction->Attributes->GetAttribute(120), 1);
  EXPECT_EQ(faction->FM_GetFacModValue(14), 5);
  // The king's own group has left the table as well as the list: row 36 in slot 11 falls from 4 to
  // 0.
  EXPECT_EQ(faction->FM_GetFacModValue(36, 11), 0);
  EXPECT_EQ(CountLogLines("Removing Faction Modifier Groups from Ruler: " + std::to_string(kingOwn)), 1);
  // She brings no groups of her own.
  EXPECT_EQ(CountLogLines("Added all special FMGs for this ruler"), 1);
}

TEST_F(RulerPlacingTest, ReplacingTheHeadOfGovernmentTakesOnlyHisOwnGroupsAndRebuildsNothing) {
  faction->Rulers->PlaceRuler(king->UID, 0, true, true);
  faction->Rulers->PlaceRuler(minister->UID, 1, true, true);
  // Position 1 applies nothing.
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|" + std::to_string(kingOwn) + "|");
  // Placing the minister did not switch his own group on, so the test does it by hand; otherwise
  // there would be nothing to take away. The count of rebuilds is read only afterwards, because
  // this call may rebuild the table.
  faction->AddFacModGroup(ministerOwn, true);
  const int32_t before = faction->FacModRecalculations;

  faction->Rulers->PlaceRuler(otherMinister->UID, 1, true, true);
  EXPECT_EQ(faction->FacModRecalculations, before);
  // The minister's group is gone and his successor's was not added, so only the king's two remain.
  // The modifier table was not rebuilt for it.
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|" + std::to_string(kingOwn) + "|");
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 0);
  EXPECT_EQ(faction->Rulers->Count(), 2);
  EXPECT_EQ(faction->Rulers->GetByPosition(1)->Name, "Other minister");
  EXPECT_EQ(faction->Rulers->GetByPosition(0)->Name, "King");
  EXPECT_EQ(CountLogLines("Removing Faction Modifier Groups from Ruler: " + std::to_string(ministerOwn)), 1);
  // The attributes belong to the head of state, so replacing the ruler at position 1 must leave
  // them alone; attribute 30 keeps the king's 0.
  EXPECT_EQ(CountLogLines("Faction Modifiers removed from FAs of"), 0);
}

TEST_F(RulerPlacingTest, WithoutReplaceTheEarlierRulerStaysHeadOfState) {
  faction->Rulers->PlaceRuler(king->UID, 0, true, true);
  // Without the replace flag both rulers hold position 0, and a look-up by position returns the
  // one that was there first. The returned item is still the new one.
  const TRulerItem* second = faction->Rulers->PlaceRuler(queen->UID, 0, false, true);
  EXPECT_EQ(faction->Rulers->Count(), 2);
  EXPECT_EQ(second->Position, 0);
  EXPECT_EQ(faction->Rulers->GetByPosition(0)->Name, "King");
  // The groups applied are the king's again, not the new queen's.
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|" + std::to_string(kingOwn) + "|");
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 0);
  // Both rulers count towards the rating, although only the king is found at position 0: 6 + 2 =
  // 8.
  EXPECT_EQ(faction->GetImperialismRating(), 8);
}

TEST_F(RulerPlacingTest, WithoutApplyingTheGroupsStayAsTheyAre) {
  const int32_t before = faction->FacModRecalculations;
  faction->Rulers->PlaceRuler(king->UID, 0, true, false);
  EXPECT_EQ(faction->FacModRecalculations, before);
  EXPECT_EQ(Groups(), "");
  // An attribute that no ruler has set reads -1, which keeps it apart from the valid value 0 that
  // the king would give.
  EXPECT_EQ(faction->Attributes->GetAttribute(30), -1);
  EXPECT_TRUE(faction->Rulers->HasRuler(king->UID));
}

TEST_F(RulerPlacingTest, AddingANewRulersAttributesCanRemoveTheOldOnesFirst) {
  // The arguments are the new ruler, the old one, and whether the old one's groups are to be
  // removed first. This call changes the faction without placing anyone in its list, and it brings
  // only the attribute groups: kingOwn does not appear.
  faction->FM_AddFactionModifiersFromRuler(king, nullptr, false);
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|");
  // Without removing, the king's groups stay beside the queen's.
  faction->FM_AddFactionModifiersFromRuler(queen, nullptr, false);
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|" + std::to_string(queenGroup) + "|");
  // The queen's group is removed before the king's is added. His was still active from the first
  // call and is listed once, not twice.
  faction->FM_AddFactionModifiersFromRuler(king, queen, true);
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|");
  EXPECT_EQ(faction->Attributes->GetAttribute(30), 0);
  EXPECT_EQ(CountLogLines("Faction Modifiers removed from FAs of Queen"), 1);

  // An old ruler to remove that is not given is reported; the new one's
  // groups come all the same.
  ResetLogger();
  // With no old ruler to name, nothing can be removed, so the king's group stays beside the
  // queen's. The call logs this and carries on; the null ruler passed below is likewise logged
  // without asking the program to end.
  faction->FM_AddFactionModifiersFromRuler(queen, nullptr, true);
  EXPECT_EQ(CountLogLines("Cannot remove the FMGs from the old ruler, because it is not assigned"), 1);
  EXPECT_EQ(Groups(), std::to_string(kingGroup) + "|" + std::to_string(queenGroup) + "|");
  faction->FM_RemFactionModifiersFromRuler(nullptr);
  EXPECT_EQ(CountLogLines("Cannot remove the FMGs from this ruler, because it does not exist"), 1);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

TEST_F(RulerPlacingTest, AnItemTakesItsDefinitionsRatingsWithinOneToNine) {
  TRulerDef& wild = AddRuler("Wild", 1, 1, 1);
  // The values are written into the definition itself. When it is placed, 12 becomes 9, and 0 and
  // -4 become 1, while the kind of 3 is copied unchanged. Reading a saved text does not clamp in
  // this way.
  wild.Imperialism = 12;
  wild.Diplomacy = 0;
  wild.Administration = -4;
  wild.Kind = 3;
  const TRulerItem* item = faction->Rulers->PlaceRuler(wild.UID, 1, true, false);
  EXPECT_EQ(Describe(*item), std::to_string(wild.UID) + "/3/Wild/9/1/1/1");

  // A definition the table lacks is reported; the item stays unassigned.
  ResetLogger();
  // The caller still gets an item, not null, for a UID missing from the table. It holds position 1
  // but keeps the UID -1, so code that uses the result must check the UID to know whether a ruler
  // was assigned.
  const TRulerItem* none = faction->Rulers->PlaceRuler(77, 1, true, true);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->UID, -1);
  EXPECT_EQ(none->Position, 1);
  EXPECT_EQ(CountLogLines("Could not get ruler def from DB, check UID."), 1);
  EXPECT_EQ(Services.Termination.Requests, 0);
}

}  // namespace
}  // namespace tolk
