// Tests of the script actions on a faction's leaders, rulers, elections, mobilisation, research and the game's map
// hazards, on the demo scenario and its definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "definitions/active_map_hazards.h"
#include "definitions/ai_agents.h"
#include "definitions/map_hazards.h"
#include "definitions/rulers.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "diplomacy/ruler_list.h"
#include "factions/faction.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "script/script_world_fixture.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

// Calls the actions one at a time and compares the returned error count with the state of the
// faction, unit or hazard list and with the report. Three outcomes are kept apart: an error gives
// a count above zero, a warning or a mildly refused value gives 0 with a report line and no
// change, and a success gives 0 with the state changed. Ard is the selected faction unless a test
// sets Engine->SelFaction otherwise. The ruler and research tests set the matching rule and load
// their definition table into Game before the first action.
constexpr int32_t LeaderCorps = 1001009;
// Two rulers are needed to see whether a position is kept or handed over.
constexpr int32_t RulerAldric = 5, RulerEdmund = 6;

class LeaderActionsTest : public ScriptWorldTest {
 protected:
  // The general of Ardenia's I Corps.
  TSubUnit* General() {
    // Looks in the corps' first unit alone and returns the first leader there. The result is null
    // when the corps or a leader is missing, so callers check it before use.
    TGroup* corps = Ard->GetGroupByUID(LeaderCorps, true);
    if (!corps) return nullptr;
    for (int32_t s = 0; s < corps->GetUnit(0)->Count(); ++s)
      if (corps->GetUnit(0)->GetSubUnit(s)->IsLeader()) return corps->GetUnit(0)->GetSubUnit(s);
    return nullptr;
  }
  // Gives -1 when the faction has no research list or no item for this UID, which keeps a missing
  // item apart from one at 0 percent.
  int32_t Progress(int32_t researchUID) {
    const TResearchItem* item = Ard->Research ? Ard->Research->GetByDefUID(researchUID) : nullptr;
    return item ? item->Progress : -1;
  }
};

TEST_F(LeaderActionsTest, SetLeaderActivityNeedsASubUnitAndFollowsIt) {
  Engine->SelUnit = nullptr;
  Engine->SelSubUnit = nullptr;
  EXPECT_EQ(Engine->SetLeaderActivity({"1"}), 0);
  // Nothing was reported before this call, so both lines are its own, and a missing selection is
  // no error.
  EXPECT_EQ(Engine->Report.size(), 2u);
  TSubUnit* general = General();
  ASSERT_NE(general, nullptr);
  // A selected unit alone is not enough: the warning, and nothing set.
  Engine->SelUnit = general->GetUnit();
  // Set to 0 first, so that a wrongly applied 1 would show.
  general->GetUnit()->Activated = 0;
  EXPECT_EQ(Engine->SetLeaderActivity({"1"}), 0);
  EXPECT_EQ(Last(), Line({"[Warning] SetLeaderActivity: No Selected unit"}));
  EXPECT_EQ(general->GetUnit()->Activated, 0);
  Engine->SelUnit = nullptr;
  Engine->SelSubUnit = general;
  // The wrong faction is selected on purpose: the action must take the unit and the faction from
  // the sub-unit and write both back into the selection.
  Engine->SelFaction = Vol;
  const size_t before = Engine->Report.size();
  EXPECT_EQ(Engine->SetLeaderActivity({"1"}), 0);
  EXPECT_EQ(general->GetUnit()->Activated, 1);
  EXPECT_EQ(Engine->SelUnit, general->GetUnit());
  EXPECT_EQ(Engine->SelFaction, Ard);
  EXPECT_EQ(Engine->Report.size(), before + 1);
  // Any other word is a number: a word reads as 0.
  EXPECT_EQ(Engine->SetLeaderActivity({"reroll"}), 0);
  EXPECT_EQ(general->GetUnit()->Activated, 0);
  EXPECT_EQ(Engine->SetLeaderActivity({"1", "0"}), 1);
}

TEST_F(LeaderActionsTest, AddLeaderAgentChecksItsRegionsAgentAndLeader) {
  // Builds the regions piece: the word Regions and then region 1 repeated, so a count of 2 gives
  // "Regions 1 1". The limit of 127 applies to the numbers, not to the word in front.
  auto regions = [](int32_t count) {
    std::string text = "Regions";
    for (int32_t i = 0; i < count; ++i) text += " 1";
    return text;
  };
  EXPECT_EQ(Engine->AIAddLeaderAgent({"0", "1", regions(128)}), 1);
  EXPECT_EQ(Last(), Line({"=> AI.AddLeaderAgent: Too many regions listed, max is", "127"}));
  // 127 words pass the count; the leader model 99999 has no sub-unit of the faction.
  EXPECT_EQ(Engine->AIAddLeaderAgent({"0", "99999", regions(127)}), 0);
  // Finding the text at position 0 checks just how the line begins and leaves the rest of the
  // warning open.
  EXPECT_EQ(Last().rfind("Line 0:  [WARNING] AI.AddLeaderAgent: Leader not found", 0), 0u);
  EXPECT_EQ(Engine->AIAddLeaderAgent({"-1", "1", regions(2)}), 1);
  EXPECT_EQ(Last(), Line({"=> AI.AddLeaderAgent: Agent UID is too low, value", "-1"}));
  // Agent UIDs run from 0 to Count() - 1, so last + 1 is the smallest one that is too high.
  const int32_t last = Game.AIAgentDefs->Count() - 1;
  EXPECT_EQ(Engine->AIAddLeaderAgent({std::to_string(last + 1), "1", regions(2)}), 1);
  EXPECT_EQ(Last(), Line({"=> AI.AddLeaderAgent: Agent UID is too high, value", std::to_string(last + 1), "Max Value",
                          std::to_string(last)}));
  EXPECT_EQ(Engine->AIAddLeaderAgent({"0", "-3", regions(2)}), 1);
  EXPECT_EQ(Last(), Line({"=> AI.AddLeaderAgent: Leader UID is too low, value", "-3"}));
  // With this switch on, a leader UID of 0 is an error. It is a global, so it is reset right after
  // the call, and the non-fatal check between cannot skip that.
  sysErroneousZero = true;
  EXPECT_EQ(Engine->AIAddLeaderAgent({"0", "0", regions(2)}), 1);
  sysErroneousZero = false;
  // The third piece lacks the word Regions and counts as no list at all.
  EXPECT_EQ(Engine->AIAddLeaderAgent({"0", "1", "2"}), 1);
  EXPECT_EQ(Last(), Line({"=> AI.AddLeaderAgent: Regions list is mandatory"}));
}

TEST_F(LeaderActionsTest, LeadersPoolAndProvisionalLeaders) {
  // The pieces are pairs of rank and change: rank 2 gains 3 and rank 12 gains 1.
  EXPECT_EQ(Engine->ChangeLeadersPool({"2", "3", "12", "1"}), 0);
  EXPECT_EQ(Ard->MortalityList.GetValue(2), 3);
  EXPECT_EQ(Engine->ChangeLeadersPool({"2", "-3"}), 0);
  // 3 - 3 leaves 0, and an entry that reaches zero is removed instead of being kept with the value
  // 0.
  EXPECT_FALSE(Ard->MortalityList.HasKey(2));
  EXPECT_EQ(Last(), Line({"Number allowed for rank", "2", ":", "0"}));
  // A missing entry is made only for a positive result.
  EXPECT_EQ(Engine->ChangeLeadersPool({"3", "-1"}), 0);
  EXPECT_FALSE(Ard->MortalityList.HasKey(3));
  Engine->SelFaction = nullptr;
  // Two errors: no faction is selected, and a single piece makes no pair.
  EXPECT_EQ(Engine->ChangeLeadersPool({"3"}), 2);
  Engine->SelFaction = Ard;
  Ard->MortalityRegions.Clear();
  // Duplicates are kept, so 4, 5, 4 makes three entries. Removing 4 takes out one of them and
  // leaves two, with a 4 still among them.
  EXPECT_EQ(Engine->AddProvLeaders({"4", "5", "4"}), 0);
  EXPECT_EQ(Ard->MortalityRegions.Count(), 3);
  EXPECT_EQ(Engine->RemProvLeaders({"4"}), 0);
  EXPECT_EQ(Ard->MortalityRegions.Count(), 2);
  EXPECT_TRUE(Ard->MortalityRegions.Contains(4, false));
  EXPECT_EQ(Engine->AddProvLeaders({}), 1);
}

TEST_F(LeaderActionsTest, RulersArePlacedReplacedOrLeftWithNoReplace) {
  // The ruler table is read for games played with the political rules.
  rulDiplomacyMode = 2;
  Game.RulerDefs = std::make_unique<TRulerDefList>(&Game);
  ASSERT_TRUE(Game.RulerDefs->Exists(RulerAldric));
  EXPECT_EQ(Engine->AddRulerToFac({std::to_string(RulerAldric), "0"}), 0);
  ASSERT_NE(Ard->Rulers->GetByPosition(0), nullptr);
  EXPECT_EQ(Ard->Rulers->GetByPosition(0)->UID, RulerAldric);
  // A taken position is no error when the keyword is given, and the blank before the keyword does
  // not matter.
  EXPECT_EQ(Engine->AddRulerToFac({std::to_string(RulerEdmund), "0", " NoReplace"}), 0);
  EXPECT_EQ(Ard->Rulers->GetByPosition(0)->UID, RulerAldric);
  EXPECT_EQ(Last(), Line({"AddRulerToFac: Ruler Position already taken and parameter 'NoReplace' set: Nothing will "
                          "be done."}));
  EXPECT_EQ(Engine->AddRulerToFac({std::to_string(RulerEdmund), "0"}), 0);
  EXPECT_EQ(Ard->Rulers->GetByPosition(0)->UID, RulerEdmund);
  EXPECT_EQ(Last(), Line({"AddRulerToFac: New Ruler added to Faction. Ruler UID:", std::to_string(RulerEdmund),
                          "Faction:", "ARD"}));
  EXPECT_EQ(Engine->AddRulerToFac({"999", "0"}), 1);
  EXPECT_EQ(Engine->AddRulerToFac({"five", "0"}), 1);
  EXPECT_EQ(Last(), Line({"=> AddRulerToFac: Ruler UID is no integer (check alias). Ruler UID:", "five"}));

  // Aldric no longer holds the position, yet his state can be set, because it is stored by ruler
  // UID and not by position.
  EXPECT_EQ(Engine->SetRulerItemActiveState({std::to_string(RulerAldric), "0"}), 0);
  EXPECT_EQ(Ard->RulerActiveStates.GetValue(RulerAldric), 0);
  EXPECT_EQ(Engine->SetRulerItemActiveState({std::to_string(RulerAldric), "2"}), 1);
}

TEST_F(LeaderActionsTest, SetNextElectionRefusesABadPositionWithoutAnError) {
  // The period of 4 is valid, so the refusal is down to the position; the next call turns this
  // round with a good position and a period of 0.
  EXPECT_EQ(Engine->SetNextElection({"2", "4"}), 0);
  EXPECT_EQ(Last(), Line({"=> SetNextElection: Invalid Position"}));
  EXPECT_EQ(Engine->SetNextElection({"1", "0"}), 0);
  EXPECT_EQ(Last(), Line({"=> SetNextElection: The Period must be an integer value higher than zero"}));
  EXPECT_EQ(Engine->SetNextElection({"1", "4"}), 0);
  EXPECT_EQ(Last(), Line({"SetNextElection: ", Ard->GetFactionName(), "new election for position", "1", "after", "4",
                          "turns"}));
  // A missing piece does count as an error, unlike the bad values above.
  EXPECT_EQ(Engine->SetNextElection({"1"}), 1);
}

TEST_F(LeaderActionsTest, MakeTechKnownIgnoreSetsLikeReplaceAndChangeAdds) {
  rulResearches = true;
  Game.ResearchDefs = std::make_unique<TResearchDefs>(&Game, ResearchFolder);
  ASSERT_NE(Game.ResearchDefs->GetByUID(4), nullptr);
  // Progress goes to 30 by Replace, to 30 + 20 = 50 by change, and then to 10 by Ignore, which
  // shows that Ignore does not add. The mode is read without regard to case or outer blanks.
  EXPECT_EQ(Engine->MakeTechKnown({"4", "Replace", "30"}), 0);
  EXPECT_EQ(Progress(4), 30);
  EXPECT_EQ(Engine->MakeTechKnown({"4", "change", "20"}), 0);
  EXPECT_EQ(Progress(4), 50);
  EXPECT_EQ(Engine->MakeTechKnown({"4", " Ignore ", "10"}), 0);
  EXPECT_EQ(Progress(4), 10);
  // Without a percentage the definition's own one is used.
  EXPECT_EQ(Engine->MakeTechKnown({"4", "Replace"}), 0);
  EXPECT_EQ(Progress(4), Game.ResearchDefs->GetByUID(4)->BasePerc);
  // The unknown mode comes back in lower case in the report, as swap.
  EXPECT_EQ(Engine->MakeTechKnown({"4", "Swap", "10"}), 1);
  EXPECT_EQ(Last(), Line({"=> MakeTechKnown: Incorrect parameter (2). Must be \"Ignore\", \"Change\" or "
                          "\"Replace\". Parameter:",
                          "swap"}));
  EXPECT_EQ(Engine->MakeTechKnown({"4", "Change", "10", "Now"}), 1);
  EXPECT_EQ(Engine->MakeTechKnown({"99", "Change"}), 1);
  EXPECT_EQ(Engine->Report.front(), Line({"MakeTechKnown: Begin"}));
}

TEST_F(LeaderActionsTest, MapHazardsRefuseUnknownAreasAndTypes) {
  TMapAleas& hazards = *Game.ActiveMapAleas;
  const int32_t before = hazards.Count();
  // The blank before the 1 keeps it from being read as on, so the hazard is added but not active.
  EXPECT_EQ(Engine->AddMapAlea({"1", "0", " 1"}), 0);
  ASSERT_EQ(hazards.Count(), before + 1);
  ASSERT_NE(hazards.Find(1, 0), nullptr);
  EXPECT_FALSE(hazards.Find(1, 0)->Active);
  // The active piece differs from the first call, yet the entry counts as identical: area and type
  // alone decide.
  EXPECT_EQ(Engine->AddMapAlea({"1", "0", "1"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] Can't AddMapAlea", "AreaUID/Type of Alea", "1", "0",
                          "as an identical entry already exists."}));
  // A negative area is accepted and stored as given, whereas an area equal to the number of areas
  // is refused below.
  EXPECT_EQ(Engine->AddMapAlea({"-5", "1", "1"}), 0);
  EXPECT_TRUE(hazards.Find(-5, 1)->Active);
  EXPECT_EQ(Engine->AddMapAlea({std::to_string(Areas->Count()), "0", "1"}), 1);
  EXPECT_EQ(Engine->AddMapAlea({"1", std::to_string(Game.MapAleaDefs->Count()), "1"}), 1);
  EXPECT_EQ(Engine->RemMapAlea({"1", "-1"}), 1);
  // The two accepted additions are all that changed the list; the duplicate and the three refused
  // calls left it alone.
  EXPECT_EQ(hazards.Count(), before + 2);
  EXPECT_EQ(Engine->RemMapAlea({"1", "0"}), 0);
  EXPECT_EQ(Last(), Line({"RemMapAlea", "Removed entry, AreaUID/TypeUID", "1", "0"}));
  // Removing an entry that is already gone is a warning, so the result stays 0.
  EXPECT_EQ(Engine->RemMapAlea({"1", "0"}), 0);
  EXPECT_EQ(Last(), Line({"[WARNING] Can't RemMapAlea", "AreaUID/TypeUID", "1", "0",
                          "as no identical entry already exists."}));
  EXPECT_EQ(hazards.Count(), before + 1);
}

TEST_F(LeaderActionsTest, MobilisationChecksItsPieces) {
  EXPECT_EQ(Engine->Mobilize({}), 1);
  EXPECT_EQ(Last(), Line({"=> Mobilize command: Syntax is: Mobilize = <MobilizePerc> [;<Attributes Needed>]"}));
  Engine->SelFaction = nullptr;
  // Two errors: no faction is selected, and three pieces are more than the percentage and
  // attributes the action takes.
  EXPECT_EQ(Engine->Demobilize({"1", "2", "3"}), 2);
  Engine->SelFaction = Ard;
  // Zero percent is a valid amount, and with no attributes given the report says None.
  EXPECT_EQ(Engine->Demobilize({"0"}), 0);
  EXPECT_EQ(Last(), Line({"Demobilize", "Triggering demobilization for", Ard->GetFactionName(), "%", "0",
                          "Attributes used:", "None"}));
}

}  // namespace
}  // namespace tolk::testing
