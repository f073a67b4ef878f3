// Tests of the rules scripts give a faction: scorched earth, obsolete generations, the obsolete-unit upgrade test,
// the one-turn modifiers, the strategic redeployment counts, the map offset and the elections a government holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/faction_attributes.h"
#include "factions/attribute_values.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "military_fixture.h"
#include "settings/settings.h"

namespace tolk::testing {
namespace {

using FactionScriptRulesTest = MilitaryTest;

// The setter joins five numbers and four placeholder fields with '|', and the getter takes the
// numbers back out. A text cut down to four fields yields five zeros, not the four numbers it
// still holds.
TEST_F(FactionScriptRulesTest, ScorchedEarthIsWrittenWithItsPlaceholdersAndReadBackOnlyWhenComplete) {
  Ard->SetScorchEarthInfos(0, 0, 0, 0, 0);  // what the script's "NULL" asks for
  EXPECT_EQ(Ard->TextSlots[TFaction::TextScorchedEarth], "0|0|0|0|0|Scorched1|Scorched2|Scorched3|Scorched4");
  Ard->SetScorchEarthInfos(30, 20, 10, 5, 1);
  int32_t a = -1, b = -1, c = -1, d = -1, e = -1;
  Ard->GetScorchEarthInfos(a, b, c, d, e);
  EXPECT_EQ((std::vector<int32_t>{a, b, c, d, e}), (std::vector<int32_t>{30, 20, 10, 5, 1}));
  // The variables still hold 30, 20, 10, 5 and 1 from the read above, so the zeros below also show
  // that the getter overwrites its outputs when the text is incomplete.
  Ard->TextSlots[TFaction::TextScorchedEarth] = "30|20|10|5";
  Ard->GetScorchEarthInfos(a, b, c, d, e);
  EXPECT_EQ((std::vector<int32_t>{a, b, c, d, e}), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST_F(FactionScriptRulesTest, ObsoleteGenerationsAreListedOnceAndTheCurrentModelFollowsTheUpgrades) {
  Ard->AddObsoleteModelGen("Musket");
  // A duplicate must leave the slot as it is: one name behind its leading separator, not
  // "|Musket|Musket".
  Ard->AddObsoleteModelGen("Musket");
  EXPECT_EQ(Ard->TextSlots[TFaction::TextObsoleteModelGens], "|Musket");
  EXPECT_TRUE(Ard->IsObsoleteModelGen("Musket"));
  // "Musk" is part of the stored text, so a plain substring search would wrongly find it. Names
  // have to match whole.
  EXPECT_FALSE(Ard->IsObsoleteModelGen("Musk"));
  EXPECT_EQ(Ard->GetCurrentModel(*Models->Get(OldInfantry)), Models->Get(Infantry));
  Models->Get(OldInfantry)->TechUpg = -1;  // obsolete without an upgrade: it stays
  EXPECT_EQ(Ard->GetCurrentModel(*Models->Get(OldInfantry)), Models->Get(OldInfantry));
  // Structure and model generations are kept apart, so a name listed for one is unknown to the
  // other.
  Ard->AddObsoleteStrucGen("Palisade");
  EXPECT_TRUE(Ard->IsObsoleteStrucGen("Palisade"));
  EXPECT_FALSE(Ard->IsObsoleteModelGen("Palisade"));
}

// The replacement count matters only once the unit's generation is obsolete. The limit is strict:
// 2 replacements are still refused and 3 are enough, while the modern brigade in the same stack
// passes throughout.
TEST_F(FactionScriptRulesTest, AnObsoleteUnitUpgradesOnlyWithMoreReplacementsThanObsoleteElements) {
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {BrigadeDef, OldBrigadeDef});
  EXPECT_TRUE(Ard->CanUpgradeObsoleteUnit(*stack->GetUnit(0)));
  EXPECT_TRUE(Ard->CanUpgradeObsoleteUnit(*stack->GetUnit(1)));  // not obsolete yet
  Ard->AddObsoleteModelGen("Musket");
  struct Case {
    int32_t replacements;
    bool upgrades;
  };
  for (const Case& c : std::vector<Case>{{1, false}, {2, false}, {3, true}}) {
    Ard->SetRemplNumber("ARD", 21, c.replacements, true);
    EXPECT_EQ(Ard->CanUpgradeObsoleteUnit(*stack->GetUnit(1)), c.upgrades) << c.replacements;
  }
  EXPECT_TRUE(Ard->CanUpgradeObsoleteUnit(*stack->GetUnit(0)));
}

// An entry reads name&tags&number&value, and '|' separates entries. Tags are separated by spaces,
// and a number of -1 matches whatever number is asked for, as the reads with 3 and 8 show, while 4
// matches only 4.
TEST_F(FactionScriptRulesTest, OneTurnModifiersKeepOneEntryPerIDAndMinus9999RemovesIt) {
  EXPECT_EQ(Ard->GetOneTurnMod("ARD", 3), 0);
  Ard->ChangeOneTurnMod("forcedmarchmod", "ARD|VOL", -1, 10);
  EXPECT_EQ(Ard->TextSlots[TFaction::TextOneTurnMods], "forcedmarchmod&ARD|VOL&-1&10");
  EXPECT_EQ(Ard->GetOneTurnMod("ARD", 3), 0) << "the tags hold a separator of the slot";
  // The malformed entry has to go first, or its pieces would still be in the slot when the
  // well-formed one is added.
  Ard->ResetOneTurnMods();
  Ard->ChangeOneTurnMod("forcedmarchmod", "ARD VOL", -1, 10);
  EXPECT_EQ(Ard->GetOneTurnMod("ARD", 3), 10);
  EXPECT_EQ(Ard->GetOneTurnMod("MAR", 3), 0);
  // Same name, tags and number: the values add up, 10 + 5 = 15. The rewritten slot also ends in
  // '|', which the very first entry did not.
  Ard->ChangeOneTurnMod("forcedmarchmod", "ARD VOL", -1, 5);  // the same entry grows
  EXPECT_EQ(Ard->TextSlots[TFaction::TextOneTurnMods], "forcedmarchmod&ARD VOL&-1&15|");
  EXPECT_EQ(Ard->GetOneTurnMod("VOL", 8), 15);
  // The name alone identifies the entry. With different tags and another number the old value is
  // dropped, so the result is 7 and not 15 + 7 = 22.
  Ard->ChangeOneTurnMod("forcedmarchmod", "ARD", 4, 7);  // other tags replace it
  EXPECT_EQ(Ard->TextSlots[TFaction::TextOneTurnMods], "forcedmarchmod&ARD&4&7|");
  EXPECT_EQ(Ard->GetOneTurnMod("ARD", 4), 7);
  EXPECT_EQ(Ard->GetOneTurnMod("ARD", 5), 0);
  // -9999 is a removal mark, not an amount: the entry disappears instead of falling to 7 - 9999 =
  // -9992.
  Ard->ChangeOneTurnMod("forcedmarchmod", "ARD", 4, -9999);
  EXPECT_EQ(Ard->TextSlots[TFaction::TextOneTurnMods], "");
  EXPECT_EQ(Ard->GetOneTurnMod("ARD", 4), 0);
  Ard->ChangeOneTurnMod("othermod", "ARD", 4, -9999);  // removing what is not there adds nothing
  EXPECT_EQ(Ard->TextSlots[TFaction::TextOneTurnMods], "");
}

// Level 0 gets 1, 3 and 3 for settings 1 to 3 and nothing for settings outside them. The other
// levels tried, 1 and -1, get 3, 3 and 6, and fall back to 3 outside that range.
TEST_F(FactionScriptRulesTest, RedeploymentLimitsFollowTheSettingAndWhoPlays) {
  struct Case {
    int32_t setting, aiLevel, limit;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 1}, {2, 0, 3}, {3, 0, 3}, {0, 0, 0}, {4, 0, 0},
                                         {1, 1, 3}, {2, 1, 3}, {3, 1, 6}, {0, 1, 3}, {4, 1, 3}, {3, -1, 6}}) {
    SCOPED_TRACE(std::to_string(c.setting) + " level " + std::to_string(c.aiLevel));
    Redeployment = c.setting;
    Ard->AILevel = c.aiLevel;
    // What is left is a plain difference without a floor: a limit of 0 with one redeployment made
    // gives -1.
    Ard->StratRedeploysMade = 1;
    EXPECT_EQ(Ard->GetStratRedeployLimit(), c.limit);
    EXPECT_EQ(Ard->GetStratRedeployLeft(), c.limit - 1);
  }
}

TEST_F(FactionScriptRulesTest, InTheSimpleModeOnlySmallUnitsRedeploy) {
  Models->Get(Infantry)->Family = 74;
  TGroup* stack = Stack(*Ard, HomeRegion, "Corps", {GeneralDef, BrigadeDef, GrenadierDef});
  // This fourth unit differs from the brigade above in having a single element, which is what lets
  // it pass under mode 1.
  stack->CreateUnit(BrigadeDef, -2, 2, "Single")->CreateSubUnits(Infantry, 1, -1, -1, "_genName");
  rulStratRedeploy = 1;
  EXPECT_TRUE(Ard->IsUnitRedeployable(*stack->GetUnit(0)));   // a lone general
  EXPECT_FALSE(Ard->IsUnitRedeployable(*stack->GetUnit(1)));  // three elements
  EXPECT_FALSE(Ard->IsUnitRedeployable(*stack->GetUnit(2)));
  EXPECT_TRUE(Ard->IsUnitRedeployable(*stack->GetUnit(3)));   // one element of family 74
  // A headquarters tag alone disqualifies the general who was redeployable a moment ago.
  stack->GetUnit(0)->HQTag = "First Army";
  EXPECT_FALSE(Ard->IsUnitRedeployable(*stack->GetUnit(0)));
  // Mode 2 lifts the size limit for the three-element brigade, and mode 0 refuses even the unit
  // that mode 1 accepted.
  rulStratRedeploy = 2;
  EXPECT_TRUE(Ard->IsUnitRedeployable(*stack->GetUnit(1)));
  rulStratRedeploy = 0;
  EXPECT_FALSE(Ard->IsUnitRedeployable(*stack->GetUnit(3)));
}

TEST_F(FactionScriptRulesTest, TheMapOffsetIsStoredAsGiven) {
  // Starting from 12 tells storing from adding: adding would give -328 after the first call and
  // -668 after the second. Negative offsets are kept, not cut to zero.
  Ard->ViewX = 12;
  Ard->SetMapOffsetX(-340);
  EXPECT_EQ(Ard->ViewX, -340);
  Ard->SetMapOffsetX(-340);
  EXPECT_EQ(Ard->ViewX, -340);
  EXPECT_EQ(Ard->ViewY, 0);  // only the X offset
}

// A game root of the demo mod whose attribute values are the test's own.
class ElectionTest : public testing::DemoGameTest {
 protected:
  // The table is emptied first, so that the governments a test adds are the only ones found and
  // their UIDs count up from 0.
  ElectionTest() : Sim(CreateGameSim()) { Sim.FacAttribDefs->Clear(); }

  void AddGovernment(int32_t code, int32_t value, int32_t electsRuler, int32_t electsCabinet) {
    auto def = std::make_unique<TFacAttribDef>();
    // Taken before the definition is added, so the UID equals its position in the table.
    def->UID = Sim.FacAttribDefs->Count();
    def->Kind = code;
    def->SubType = value;
    def->ElectionRuler = electsRuler;
    def->ElectionCabinet = electsCabinet;
    Sim.FacAttribDefs->Add(std::move(def));
  }

  // Only a reference: the fixture does not own the simulation.
  TGameSim& Sim;
};

TEST_F(ElectionTest, AGovernmentHoldsTheElectionsItsAttributeValueNames) {
  // It shares value 1 with the first government below but allows both elections. A lookup by value
  // alone, without the kind, would find it and make government 1 hold elections.
  AddGovernment(20, 1, 1, 1);  // another attribute's value never decides
  AddGovernment(30, 1, 0, 0);
  AddGovernment(30, 2, 1, 0);
  AddGovernment(30, 3, 0, 2);
  // Kind 0 asks for the ruler's election and kind 1 for the cabinet's. Only a positive number
  // counts as yes: -1 means no election, while 2 and 5 do as well as 1. Other kinds, and a
  // government without a definition such as 9, hold none.
  AddGovernment(30, 4, -1, 5);
  TFaction* faction = Sim.Factions->GetFaction(Sim.Factions->AddFaction(TFaction::Create(Sim.Factions, 0)));
  ASSERT_NE(faction, nullptr);
  struct Case {
    int32_t government, kind;
    bool election;
  };
  for (const Case& c : std::vector<Case>{{1, 0, false}, {1, 1, false}, {2, 0, true}, {2, 1, false},
                                         {3, 0, false}, {3, 1, true}, {4, 0, false}, {4, 1, true},
                                         {2, 2, false}, {2, -1, false}, {9, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.government) + " kind " + std::to_string(c.kind));
    faction->Attributes->SetAttribute30(c.government);
    EXPECT_EQ(faction->HasElection(c.kind), c.election);
  }
}

}  // namespace
}  // namespace tolk::testing
