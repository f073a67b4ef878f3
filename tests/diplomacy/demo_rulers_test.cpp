// Tests of the demo scenario's rulers and modifier groups: who leads each faction, the groups and attributes that follow from it, the ratings and the override.
#include <gtest/gtest.h>

#include <string>

#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "definitions/rulers.h"
#include "diplomacy/ruler_list.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_fixture.h"
#include "game/game_sim.h"
#include "settings/settings.h"
#include "settings/settings_loader.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::DemoFileLines;

TGameSim& LoadModSettingsAndCreateGame(const std::string& mod) {
  LoadSettings(mod + "Settings");
  return CreateGameSim();
}

class DemoRulersTest : public testing::DemoGameTest {
 protected:
  // The mod's own settings (its diplomacy mode loads the rulers) before the game root.
  DemoRulersTest() : game_(LoadModSettingsAndCreateGame(Mod)) {
    loaded_ = testing::LoadDemoScenario(game_, Mod);
  }

  TFaction* Faction(const char* tag) { return game_.FindFactionByTag(tag); }

  TGameSim& game_;
  bool loaded_ = false;
};

TEST_F(DemoRulersTest, EveryFactionHasAHeadOfStateAndAHeadOfGovernmentOfItsOwn) {
  ASSERT_TRUE(loaded_);
  ASSERT_EQ(rulDiplomacyMode, 2);
  ASSERT_GT(game_.RulerDefs->Count(), 0);
  for (const char* tag : {"ARD", "VOL", "MAR", "CMN"}) {
    SCOPED_TRACE(tag);
    TFaction* faction = Faction(tag);
    ASSERT_NE(faction, nullptr);
    ASSERT_EQ(faction->Rulers->Count(), 2);
    for (int32_t position = 0; position <= 1; ++position) {
      const TRulerItem* item = faction->Rulers->GetByPosition(position);
      ASSERT_NE(item, nullptr) << position;
      const TRulerDef* def = item->GetRulerDef();
      ASSERT_NE(def, nullptr);
      EXPECT_EQ(def->Name, item->Name);
      EXPECT_EQ(def->Position, position);
      EXPECT_TRUE(def->FactionTag == tag || def->FactionTag == "CMN") << def->FactionTag;
      EXPECT_EQ(item->Imperialism, def->Imperialism);
      EXPECT_EQ(item->Diplomacy, def->Diplomacy);
      EXPECT_EQ(item->Administration, def->Administration);
    }
  }
  // Summed in the mod's diplomacy mode: Aldric and Hartwell.
  EXPECT_EQ(Faction("ARD")->GetImperialismRating(), 7);
  EXPECT_EQ(Faction("ARD")->GetDiplomacyRating(), 9);
  EXPECT_EQ(Faction("CMN")->GetAdministrationRating(), 6);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
}

// The scenario's groups and attributes are those that placing its heads of
// state gives, beside the society group every nation holds, so that a change
// of ruler in the game removes exactly them.
TEST_F(DemoRulersTest, TheSavedGroupsAndAttributesAreThoseOfTheHeadsOfState) {
  ASSERT_TRUE(loaded_);
  for (const char* tag : {"ARD", "VOL", "MAR", "CMN"}) {
    SCOPED_TRACE(tag);
    TFaction* faction = Faction(tag);
    ASSERT_NE(faction, nullptr);
    const std::string groups = faction->GetFacModGroups().WriteToStr();
    const std::string attributes = faction->Attributes->Serialize();
    const TRulerItem* head = faction->Rulers->GetByPosition(0);
    ASSERT_NE(head->GetRulerDef(), nullptr);
    const TRulerItem* placed = faction->Rulers->PlaceRuler(head->UID, 0, true, true);
    EXPECT_EQ(placed->Name, faction->Rulers->GetByPosition(0)->Name);
    EXPECT_EQ(faction->GetFacModGroups().WriteToStr(), groups);
    EXPECT_EQ(faction->Attributes->Serialize(), attributes);
    EXPECT_EQ(faction->Rulers->Count(), 2);
  }
  // The society of the scenario's own first, then the head of state's groups.
  EXPECT_EQ(Faction("VOL")->GetFacModGroups().WriteToStr(), "6|5|0|1|");
  EXPECT_EQ(CountLogLines("Could not get ruler def"), 0);
  EXPECT_EQ(CountLogLines("Cannot remove the FMGs"), 0);
}

TEST_F(DemoRulersTest, TheGroupsReachTheRulesThroughTheTable) {
  ASSERT_TRUE(loaded_);
  const TFaction* ardenia = Faction("ARD");
  const TFaction* volskia = Faction("VOL");
  const TFaction* league = Faction("MAR");
  // Army reform, scoped to the land families: line infantry (11), not the
  // ships of the line (91).
  EXPECT_EQ(ardenia->FM_GetFacModValue(15, 11), 10);
  EXPECT_EQ(ardenia->FM_GetFacModValue(38, 11), 5);
  EXPECT_EQ(ardenia->FM_GetFacModValue(15, 91), 0);
  EXPECT_EQ(ardenia->FM_GetFacModValue(115), 0);
  // The police state, unscoped, everywhere in its rows.
  EXPECT_EQ(volskia->FM_GetFacModValue(115), 25);
  EXPECT_EQ(volskia->FM_GetFacModValue(115, 0), 25);
  EXPECT_EQ(volskia->FM_GetFacModValue(116, 200), -10);
  // The war economy of Dmitran's own: the steelworks' construction cost.
  EXPECT_EQ(volskia->FM_GetFacModValue(200, 50), -15);
  EXPECT_EQ(volskia->FM_GetFacModValue(200, 51), 0);
  // Public schooling.
  EXPECT_EQ(league->FM_GetFacModValue(130), 10);
  EXPECT_EQ(league->FM_GetFacModValue(15, 11), 0);
}

TEST_F(DemoRulersTest, MartialLawOverridesAnAdministrationOfSixAndIsLiftedAgain) {
  ASSERT_TRUE(loaded_);
  TFaction* ardenia = Faction("ARD");
  const TFacAttribsOverride* law = game_.FacAttribOverrides->Get(0);
  ASSERT_NE(law, nullptr);
  ASSERT_GT(law->Priority, ardenia->Rulers->GetByPosition(0)->Administration);
  const std::string groups = ardenia->GetFacModGroups().WriteToStr();
  ardenia->SetFAOverride(law->UID);
  EXPECT_EQ(ardenia->Attributes->GetAttribute(30), law->Value);
  EXPECT_EQ(ardenia->FM_GetFacModValue(115), 25);
  ardenia->RemFAOverride(law->UID);
  EXPECT_EQ(ardenia->Attributes->GetAttribute(30), 1);
  EXPECT_EQ(ardenia->FM_GetFacModValue(115), 0);
  EXPECT_EQ(ardenia->GetFacModGroups().WriteToStr(), groups);
}

}  // namespace
}  // namespace tolk
