// Tests of the faction guide on the demo world: its "#Aifg#" text with every section, the landing operations and
// their regions, the diplomatic biases, and the guide travelling in the faction block.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_agents.h"
#include "ai/ai_faction_guide.h"
#include "ai/ai_landing_ops.h"
#include "ai/ai_world_fixture.h"
#include "core/fields.h"
#include "core/log.h"
#include "factions/faction.h"
#include "core/save_blocks.h"
#include "map/region.h"
#include "map/region_table.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// The mark both opens and closes a section: neighbouring sections share one, so nine sections take
// ten marks. At six characters long, a mark that starts at one-based position p ends at p + 5.
constexpr const char* Mark = "#Aifg#";

// The tests share one well-filled guide, so a round trip has something to lose in every section.
// The cases that expect parts to be kept or cleared start from it too, because in an empty guide
// "kept" and "cleared" would look the same.
class AIGuideTest : public AIWorldTest {
 protected:
  // A guide with every section filled, each tuning integer 1000 + its field number.
  TAIFactionGuide FullGuide() {
    TAIFactionGuide guide(Ard);
    guide.LandingOps.Counter = 4;
    guide.LandingOps.TargetRegions.Add(15);
    guide.LandingOps.TargetRegions.Add(22);
    guide.LandingOps.AltTargetRegions.Add(41);
    // Region 0 is a real region, so this list must be written as "0|" and not be taken for an
    // empty one.
    guide.LandingOps.StoredRegions.Add(0);
    guide.Aggro.SetValue(11, 140, false, false);
    guide.Aggro.SetValue(13, 60, false, false);
    guide.LocalInterest.SetValue(5, 70, false, false);
    guide.LandBuild = 65;
    guide.NavBuild = 35;
    guide.TheaPrev.SetValue(12, 30, false, false);
    // Distinct values make a swap of two fields visible: 1009 can only have come from field 9.
    for (int32_t i = 0; i < TAIFactionGuide::ParamCount; ++i) guide.Params[static_cast<size_t>(i)] = 1000 + i;
    guide.SetDiploRelBias(*Vol, 130);
    guide.SetDiploRelBias(*Mar, 90);
    guide.SetDiploItemBias(*Vol, "*War*", 60);
    guide.SetDiploItemBias(*Mar, "*Trade*", 140);
    // The agent's ownership moves into the guide's list, so it must be filled before the Add; the
    // local pointer is empty afterwards.
    auto agent = std::make_unique<TAIAgent>(1000123, 1);
    agent->Priority = 500;
    for (int32_t region : {1, 2, 3}) agent->Objectives.Add(region);
    guide.Agents.Add(std::move(agent));
    return guide;
  }
  // Sections count from 1: section 1 lies between the first mark and the second, section 9 between
  // the ninth and the tenth.
  static std::string Section(const std::string& text, int n) { return GetBetween(text, Mark, n); }
};

TEST_F(AIGuideTest, EverySectionOfTheGuideTextReadsBack) {
  TAIFactionGuide written = FullGuide();
  const std::string text = written.Serialize();
  // PosN gives the one-based place of the tenth mark, and 5 more reaches its last character.
  // Equality with the size shows both that a tenth mark exists and that nothing follows it.
  EXPECT_EQ(PosN(Mark, text, 10) + 5, static_cast<int32_t>(text.size())) << "nine sections, each closed";
  // The counter and the three lists are each closed by "&", and each region by "|", so the
  // separators also stand after the last item.
  EXPECT_EQ(Section(text, 1), "4&15|22|&41|&0|&");
  EXPECT_EQ(Section(text, 4), "65|35");
  TAIFactionGuide read(Ard);
  read.UnSerialize(text);
  // Equal text alone would miss a value that writing and reading both drop, so the fields are also
  // checked one by one below.
  EXPECT_EQ(read.Serialize(), text);
  EXPECT_EQ(read.LandingOps.Counter, 4);
  EXPECT_EQ(read.LandingOps.TargetRegions.ToSepString('|'), "15|22|");
  EXPECT_EQ(read.LandingOps.AltTargetRegions.ToSepString('|'), "41|");
  EXPECT_EQ(read.LandingOps.StoredRegions.ToSepString('|'), "0|");
  EXPECT_EQ(read.Aggro.GetValue(11), 140);
  EXPECT_EQ(read.Aggro.GetValue(13), 60);
  EXPECT_EQ(read.LocalInterest.GetValue(5), 70);
  EXPECT_EQ(read.LandBuild, 65);
  EXPECT_EQ(read.NavBuild, 35);
  EXPECT_EQ(read.TheaPrev.GetValue(12), 30);
  EXPECT_EQ(read.Params, written.Params);
  EXPECT_EQ(read.GetDiploRelBias(*Vol), 130);
  EXPECT_EQ(read.GetDiploRelBias(*Mar), 90);
  EXPECT_EQ(read.GetDiploItemBias(*Vol, "*war*"), 60);
  EXPECT_EQ(read.GetDiploItemBias(*Mar, "*Trade*"), 140);
  // The agents' text has a mark of its own, "#AiA#", so it can sit inside a guide section without
  // being cut by the guide's mark. The leading 1 is the number of agents; 500 is the priority and
  // "1|2|3|" the objectives set in FullGuide.
  EXPECT_EQ(Section(text, 9), "#AiA#1&1000123&0&500&0&0&0&0&0&0&0&0&0&0&0&0&1|2|3|&NULL&NULL&NULL&#AiA#");
  ASSERT_EQ(read.Agents.Count(), 1);
  EXPECT_EQ(read.Agents.At(0)->Objectives.ToSepString('|'), "1|2|3|");
}

// The saved tuning integers put the five road and rail weights after the prevalence reduction; read back, each
// lands in its own field again.
TEST_F(AIGuideTest, TheTuningSectionHasItsOwnOrder) {
  const TAIFactionGuide written = FullGuide();
  // Taking the text from a copy also shows that copying a guide keeps each tuning value in its
  // field.
  TAIFactionGuide copy = written;
  const std::string tuning = Section(copy.Serialize(), 6);
  std::string expected = "|";
  // The numbers are field indexes in the order they are written: 0 to 8, then 14 to 28, then 9 to
  // 13, then 29 to 41. Field 14 thus comes tenth and field 9 twenty-fifth. Changing this order
  // would put values of existing saved texts into the wrong fields.
  for (const int32_t field : {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                              9, 10, 11, 12, 13, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41})
    expected += std::to_string(1000 + field) + "|";
  EXPECT_EQ(tuning, expected);
  EXPECT_EQ(TAIFactionGuide::ParamName(TAIFactionGuide::aiLRV_PrevalMaxReducPerc), std::string("aiLRV_PrevalMaxReducPerc"));
  EXPECT_EQ(TAIFactionGuide::ParamName(TAIFactionGuide::aiLRV_TrackVal), std::string("aiLRV_TrackVal"));
  // A fresh guide written and read back keeps every default in its field.
  TAIFactionGuide fresh(Ard);
  TAIFactionGuide read(Ard);
  // Without the -1 the loop below could pass although nothing was read, since a new guide already
  // starts with the defaults.
  for (auto& value : read.Params) value = -1;
  read.UnSerialize(fresh.Serialize());
  for (int32_t i = 0; i < TAIFactionGuide::ParamCount; ++i)
    EXPECT_EQ(read.Params[static_cast<size_t>(i)], TAIFactionGuide::ParamDefault(i)) << TAIFactionGuide::ParamName(i);
}

// Sections 4 to 9 that are empty, "NULL" or missing leave their part of the guide as it was; the aggressiveness
// and the local interest are replaced whatever their section holds.
TEST_F(AIGuideTest, SkippedSectionsKeepTheirPartOfTheGuide) {
  const std::string full = FullGuide().Serialize();
  struct Case {
    const char* label;
    std::string text;
  };
  // The blank case still has all ten marks, with spaces alone in sections 4 and 6, so it tests
  // blank content and not missing sections. The last two cases test sections that are not there at
  // all.
  const std::vector<Case> cases = {
      {"every later section NULL",
       std::string(Mark) + "0&NULL&NULL&NULL&" + Mark + "NULL" + Mark + "NULL" + Mark + "NULL" + Mark + "NULL" + Mark +
           "NULL" + Mark + "NULL" + Mark + "NULL" + Mark + "NULL" + Mark},
      {"blank sections", std::string(Mark) + Mark + Mark + Mark + " " + Mark + Mark + "  " + Mark + Mark + Mark + Mark},
      {"the first two sections only", std::string(Mark) + "0&NULL&NULL&NULL&" + Mark + "NULL" + Mark},
      {"no text", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case needs a newly filled guide, because the reading before it has emptied the
    // aggressiveness, the local interest and the landing lists.
    TAIFactionGuide guide = FullGuide();
    guide.UnSerialize(c.text);
    EXPECT_EQ(guide.Aggro.Count(), 0);
    EXPECT_EQ(guide.LocalInterest.Count(), 0);
    // The landing operations are also reset in every case, even when their section is blank or
    // missing.
    EXPECT_EQ(guide.LandingOps.Serialize(), "0&NULL&NULL&NULL&");
    EXPECT_EQ(guide.LandBuild, 65);
    EXPECT_EQ(guide.NavBuild, 35);
    EXPECT_EQ(guide.TheaPrev.GetValue(12), 30);
    EXPECT_EQ(guide.Params, FullGuide().Params);
    EXPECT_EQ(guide.GetDiploRelBias(*Vol), 130);
    EXPECT_EQ(guide.GetDiploItemBias(*Vol, "*War*"), 60);
    ASSERT_EQ(guide.Agents.Count(), 1);
    EXPECT_EQ(guide.Agents.At(0)->Objectives.ToSepString('|'), "1|2|3|");
  }
  // A tuning section short of fields gives 0 for those it lacks; a word where a number stands gives 0.
  TAIFactionGuide guide = FullGuide();
  std::string text = full;
  const std::string tuning = Section(full, 6);
  // The "x" still takes up its place: it gives 0 to the second field, and 9 goes to the third and
  // does not move up.
  text.replace(text.find(tuning), tuning.size(), "|7|x|9|");
  guide.UnSerialize(text);
  EXPECT_EQ(guide.Params[TAIFactionGuide::aiLRV_RegionBaseVal], 7);
  EXPECT_EQ(guide.Params[TAIFactionGuide::aiLRV_OwnStrucVal], 0);
  EXPECT_EQ(guide.Params[TAIFactionGuide::aiLRV_OppStrucVal], 9);
  EXPECT_EQ(guide.Params[TAIFactionGuide::aiLRV_MaxLevel], 0);
  EXPECT_EQ(guide.Params[TAIFactionGuide::aiCLR_WinterQuarters], 0);
}

TEST_F(AIGuideTest, TheLandingTextReadsTheRegionsOfTheMap) {
  ASSERT_EQ(RegionDefs->Count(), 42) << "the cases below name the demo map's last region";
  struct Case {
    const char* label;
    const char* text;
    int32_t counter;
    const char* target;
    const char* alt;
    const char* stored;
  };
  // A valid text has exactly four fields, each closed by "&". With three or five, the whole text
  // is refused and even the counter 2 becomes 0. Inside a list, unusable entries are dropped one
  // by one: with 42 regions the UIDs run from 0 to 41, so "41|42|-1|" leaves 41. A last entry
  // without its "|", such as "9", still counts.
  const std::vector<Case> cases = {
      {"the word NULL between two regions", "0&5|NULL|7|&NULL&NULL&", 0, "5|7|", "", ""},
      {"all three lists and the counter", "3&1|&2|3|&4|&", 3, "1|", "2|3|", "4|"},
      {"the last region of the map, and one past it", "0&41|42|-1|&NULL&NULL&", 0, "41|", "", ""},
      {"words and runs of separators", "x&|abc||8|&NULL&9&", 0, "8|", "", "9|"},
      {"three fields", "2&5|&NULL&", 0, "", "", ""},
      {"five fields", "2&5|&NULL&NULL&NULL&", 0, "", "", ""},
      {"an empty text", "", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TAILandingOps ops(Ard);
    // The old counter and region must vanish in every case, including the refused texts: reading
    // replaces and never adds to what was there.
    ops.Counter = 9;
    ops.StoredRegions.Add(30);
    ops.UnSerialize(c.text);
    EXPECT_EQ(ops.Counter, c.counter);
    EXPECT_EQ(ops.TargetRegions.ToSepString('|'), c.target);
    EXPECT_EQ(ops.AltTargetRegions.ToSepString('|'), c.alt);
    EXPECT_EQ(ops.StoredRegions.ToSepString('|'), c.stored);
  }
}

// The lists name regions; the faction's own records of them are given when wanted, and made when missing.
TEST_F(AIGuideTest, TheLandingListsGiveTheFactionsRecords) {
  TAILandingOps ops(Mar);
  ops.UnSerialize("0&5|7|&NULL&NULL&");
  // Fetch with true makes the record if it is missing, so Remove has one to take out whether or
  // not the faction already knew region 7.
  Mar->Regions->Remove(Mar->Regions->Fetch(7, true));
  ASSERT_EQ(Mar->Regions->Fetch(7, false), nullptr);
  // Records must run before the next Fetch of region 7. That Fetch passes false and makes nothing,
  // so finding the record then proves that Records put it into the faction's own table.
  const std::vector<TRegion*> records = ops.Records(ops.TargetRegions);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], Mar->Regions->Fetch(5, false));
  EXPECT_EQ(records[1], Mar->Regions->Fetch(7, false));
  EXPECT_EQ(records[1]->UID, 7);
  EXPECT_EQ(ops.Records(ops.StoredRegions).size(), 0u);
  ops.Counter = 5;
  ops.Clear();
  EXPECT_EQ(ops.Serialize(), "0&NULL&NULL&NULL&");
}

TEST_F(AIGuideTest, DiplomaticBiases) {
  TAIFactionGuide& guide = Ard->AIGuide;
  EXPECT_EQ(guide.GetDiploRelBias(*Vol), 100);
  // A change without an entry starts from the neutral bias, as the reading gives it.
  guide.ChgDiploRelBias(*Vol, 10);
  EXPECT_EQ(guide.GetDiploRelBias(*Vol), 110);
  guide.SetDiploRelBias(*Mar, 120);
  // 120 - 500 would be -380; the bias stops at 0, and a further -1 leaves it there.
  guide.ChgDiploRelBias(*Mar, -500);
  EXPECT_EQ(guide.GetDiploRelBias(*Mar), 0);
  guide.ChgDiploRelBias(*Mar, -1);
  EXPECT_EQ(guide.GetDiploRelBias(*Mar), 0);
  EXPECT_EQ(guide.DiploRelBias.Count(), 2) << "one entry per faction";

  guide.SetDiploItemBias(*Vol, "*WAR*", 150);
  guide.SetDiploItemBias(*Mar, "*WAR*", 80);
  // Items are matched without regard to case, so this replaces Volskia's 150 with 40 instead of
  // adding a third entry. The same item for the other faction keeps its 80, because the key starts
  // with the faction's tag.
  guide.SetDiploItemBias(*Vol, "*war*", 40);
  EXPECT_EQ(guide.DiploItemBias.Count(), 2);
  EXPECT_EQ(guide.GetDiploItemBias(*Vol, "*WAR*"), 40);
  EXPECT_EQ(guide.GetDiploItemBias(*Mar, "*war*"), 80);
  EXPECT_EQ(guide.GetDiploItemBias(*Vol, "*Trade*"), 100);
  EXPECT_GE(guide.DiploItemBias.IndexOfValue(Vol->GetFactionTag() + " *war*", true), 0)
      << "the new key keeps the item as written";
  EXPECT_LT(guide.DiploItemBias.IndexOfValue(Vol->GetFactionTag() + " *WAR*", true), 0);
}

// The guide travels in the faction block: a tuned guide comes back whole, and an untuned one leaves its text slot
// empty, as every file written before any script tuned the computer opponent holds it.
TEST_F(AIGuideTest, TheGuideTravelsInTheFactionBlock) {
  TFactionBlockContext context;
  context.WritingHostFile = true;
  TextLines untouched;
  ASSERT_TRUE(Mar->Serialize(untouched, context));
  EXPECT_EQ(Mar->TextSlots[TFaction::TextAIGuide], "");

  Mar->AIGuide = FullGuide();
  // FullGuide builds its guide for another faction, and the landing operations hold a faction
  // pointer of their own, so both must be pointed at the new owner.
  Mar->AIGuide.Faction = Mar;
  Mar->AIGuide.LandingOps.Faction = Mar;
  const std::string text = Mar->AIGuide.Serialize();
  TextLines lines;
  ASSERT_TRUE(Mar->Serialize(lines, context));
  EXPECT_EQ(Mar->TextSlots[TFaction::TextAIGuide], text);
  // The tuned guide is wiped first, so the text compared below can only have come from the block.
  Mar->AIGuide = TAIFactionGuide(Mar);
  ASSERT_TRUE(Mar->UnSerialize(BlockLines(lines), context));
  EXPECT_EQ(Mar->AIGuide.Serialize(), text);
  // Writing the block once more must give the same lines, which shows that the reading changed
  // nothing else that the block holds.
  TextLines again;
  ASSERT_TRUE(Mar->Serialize(again, context));
  EXPECT_EQ(again, lines);
}

TEST_F(AIGuideTest, AGuideWithoutAFactionIsLoggedAndStillMade) {
  ResetLogger();
  const TAIFactionGuide guide(nullptr);
  EXPECT_EQ(CountLogLinesWith({"TAIFactionGuide.Create", "Erroneous object creation"}), 1);
  // The guide builds its landing operations for the same missing faction, so one bad creation
  // reports twice, once under each name.
  EXPECT_EQ(CountLogLinesWith({"TAILandingOps.Create", "Erroneous object creation"}), 1);
  EXPECT_EQ(guide.LandBuild, 50);
  EXPECT_EQ(guide.GetGameSim(), nullptr);
  EXPECT_EQ(TAIFactionGuide(Ard).GetGameSim(), &Game);
  // Still two: the guide made for a real faction just above has added no report.
  EXPECT_EQ(CountLogLines("Erroneous object creation"), 2);
}

}  // namespace
}  // namespace tolk::testing
