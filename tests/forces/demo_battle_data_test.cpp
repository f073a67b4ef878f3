// Tests of the demo mod's battle data as the definition loaders read it: terrain values by weather and model class,
// the battlegrounds, the battle attributes, ranges and protection of the models, leaders' ratings, the airships, and
// the battle and air texts with as many places as their callers fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/local_strings.h"
#include "core/local_texts.h"
#include "core/log.h"
#include "definitions/abilities.h"
#include "definitions/merchandise.h"
#include "definitions/terrains.h"
#include "forces/forces_constants.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "map/areas.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/startup_configuration.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// Weathers of the plain model, and the model classes of the battle tables.
constexpr int32_t Fair = 0, Mud = 1, Frozen = 3, Blizzard = 4;
constexpr int32_t LineClass = 0, LightClass = 1, CavalryClass = 3, GunClass = 4, OtherClass = 5, ShipClass = 6;
// Terrains of the battle rules by UID.
constexpr int32_t ClearUID = 0, ForestUID = 6, MountainsUID = 9, MinorRiverUID = 17, CityUID = 23, BeachUID = 33,
                  FortressUID = 34;

class DemoBattleDataTest : public ::testing::Test {
 protected:
  DemoBattleDataTest() {
    TFileParser::Reset();
    ResetSettingsToDefaults();
    weaAdvancedTerrains = false;
    ChooseWeatherTags();
    const std::string demoData = platform::GamePath(TOLK_DEMO_MOD_DIR) + "\\GameData\\";
    sysCachedModels = false;
    MerchandisesFolder = demoData + "Merchandises";
    AbilitiesFolder = demoData + "Abilities";
    ModelsFolder = demoData + "Models";
    UnitsFolder = demoData + "Units";
    merchandises_ = std::make_unique<TMerchandises>();
    CreateAbiDefs();
    Areas = std::make_unique<TAreas>(demoData + "Areas.ini", demoData + "AreasExtInfos.ini");
    ResetLogger();
    TerrainDefs = std::make_unique<TTerrainDefs>(demoData + "Terrains");
    CreateModels();
    CreateUnitDefs();
  }
  ~DemoBattleDataTest() override {
    ResetUnitDefs();
    ResetModels();
    ResetTerrainDefs();
    ResetAreasAndTheaters();
    ResetAbiDefs();
    ResetNamedAssetUIDs();
    merchandises_.reset();
    WeatherTagsOpen = {};
    WeatherTagsClose = {};
    ResetLocalStrings();
    ResetSettingsToDefaults();
    TFileParser::Reset();
  }

  static const TTerrainDef& Terrain(int32_t uid) { return *TerrainDefs->Get(uid); }

  std::unique_ptr<TMerchandises> merchandises_;
  testing::ServiceScope services_;
};

// Every value of the battle tables that the damage resolution reads, by
// terrain, weather and the class of the element (its model's sub-type).
TEST_F(DemoBattleDataTest, TerrainBattleValuesByWeatherAndModelClass) {
  ASSERT_NE(TerrainDefs, nullptr);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  enum Table { AtkFire, DefFire, AtkProt, DefProt, AtkTQ, DefTQ };
  struct Case {
    const char* what;
    int32_t terrain, weather, modelClass;
    Table table;
    int32_t value;
  };
  const Case cases[] = {
      // Clear is the open ground: guns reach farther, horsemen ride at full tilt; bad weather slows the fire.
      {"clear, line fire", ClearUID, Fair, LineClass, AtkFire, 100},
      {"clear, guns' fire", ClearUID, Fair, GunClass, AtkFire, 110},
      {"clear, cavalry's quality", ClearUID, Fair, CavalryClass, AtkTQ, 1},
      {"clear, line quality", ClearUID, Fair, LineClass, AtkTQ, 0},
      {"clear in frost, guns", ClearUID, Frozen, GunClass, AtkFire, 94},
      {"clear in a blizzard, line", ClearUID, Blizzard, LineClass, AtkFire, 70},
      {"clear in a blizzard, defence", ClearUID, Blizzard, LineClass, DefFire, 80},
      // Woods and mountains favour the skirmishers and hinder horse and guns.
      {"forest, skirmishers", ForestUID, Fair, LightClass, AtkFire, 92},
      {"forest, cavalry", ForestUID, Fair, CavalryClass, AtkFire, 64},
      {"forest, skirmishers' cover", ForestUID, Fair, LightClass, DefProt, 1},
      {"forest, skirmishers' steadiness", ForestUID, Fair, LightClass, DefTQ, 1},
      {"forest, line's cover", ForestUID, Fair, LineClass, DefProt, 0},
      {"mountains, line", MountainsUID, Fair, LineClass, AtkFire, 70},
      {"mountains, skirmishers", MountainsUID, Fair, LightClass, AtkFire, 80},
      {"mountains, cavalry", MountainsUID, Fair, CavalryClass, AtkFire, 56},
      {"mountains, guns", MountainsUID, Fair, GunClass, AtkFire, 60},
      {"mountains, cover", MountainsUID, Fair, LineClass, DefProt, 1},
      {"mountains, skirmishers' cover", MountainsUID, Fair, LightClass, DefProt, 2},
      {"mountains in a blizzard, guns", MountainsUID, Blizzard, GunClass, AtkFire, 42},
      // A river crossing: every attacker loses order, horses are exposed in the water, ships are not concerned.
      {"river, line fire", MinorRiverUID, Fair, LineClass, AtkFire, 85},
      {"river, line quality", MinorRiverUID, Fair, LineClass, AtkTQ, -1},
      {"river, leaders' quality", MinorRiverUID, Fair, OtherClass, AtkTQ, -1},
      {"river, ships' quality", MinorRiverUID, Fair, ShipClass, AtkTQ, 0},
      {"river, horses exposed", MinorRiverUID, Fair, CavalryClass, AtkProt, -1},
      {"river, infantry not", MinorRiverUID, Fair, LineClass, AtkProt, 0},
      // The city battleground: houses for the infantry, no room for horse and guns.
      {"city, line", CityUID, Fair, LineClass, AtkFire, 75},
      {"city, cavalry", CityUID, Fair, CavalryClass, AtkFire, 52},
      {"city, guns", CityUID, Fair, GunClass, AtkFire, 68},
      {"city, cover", CityUID, Fair, CavalryClass, DefProt, 2},
      {"city, line steadiness", CityUID, Fair, LineClass, DefTQ, 1},
      {"city, skirmishers' steadiness", CityUID, Fair, LightClass, DefTQ, 1},
      {"city, guns' steadiness", CityUID, Fair, GunClass, DefTQ, 0},
      // The beach: troops come ashore in disorder and without cover.
      {"beach, fire", BeachUID, Fair, LineClass, AtkFire, 85},
      {"beach, line exposed", BeachUID, Fair, LineClass, AtkProt, -1},
      {"beach, guns exposed", BeachUID, Fair, GunClass, AtkProt, -1},
      {"beach, leaders", BeachUID, Fair, OtherClass, AtkProt, 0},
      {"beach, disorder", BeachUID, Fair, CavalryClass, AtkTQ, -1},
      // The fort: walls against every fire, casemated guns, steady infantry on the ramparts.
      {"fort, fire", FortressUID, Fair, LineClass, AtkFire, 60},
      {"fort in mud", FortressUID, Mud, LineClass, AtkFire, 54},
      {"fort in frost", FortressUID, Frozen, LineClass, AtkFire, 51},
      {"fort in a blizzard", FortressUID, Blizzard, LineClass, AtkFire, 42},
      {"fort, line's cover", FortressUID, Fair, LineClass, DefProt, 3},
      {"fort, casemated guns", FortressUID, Fair, GunClass, DefProt, 4},
      {"fort, line steadiness", FortressUID, Fair, LineClass, DefTQ, 2},
      {"fort, skirmishers' steadiness", FortressUID, Fair, LightClass, DefTQ, 1},
      {"fort, horsemen at the walls", FortressUID, Fair, CavalryClass, AtkTQ, -1},
      {"fort, the defence's own fire", FortressUID, Fair, LineClass, DefFire, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TTerrainDef& t = Terrain(c.terrain);
    int32_t value = 0;
    switch (c.table) {
      case AtkFire: value = t.GetATKFire(c.weather, c.modelClass, 1); break;
      case DefFire: value = t.GetDEFFire(c.weather, c.modelClass, 1); break;
      case AtkProt: value = t.GetATKProt(c.weather, c.modelClass, 1); break;
      case DefProt: value = t.GetDEFProt(c.weather, c.modelClass, 1); break;
      case AtkTQ: value = t.GetATKTQ(c.weather, c.modelClass, 1); break;
      case DefTQ: value = t.GetDEFTQ(c.weather, c.modelClass, 1); break;
    }
    EXPECT_EQ(value, c.value);
  }
  // A level-2 fort wall compounds its fire twice.
  EXPECT_EQ(Terrain(FortressUID).GetATKFire(Fair, LineClass, 2), 36);
}

// The battlegrounds the rules look up by flag or by UID, and the range
// limits of the ground.
TEST_F(DemoBattleDataTest, BattlegroundsAndRanges) {
  ASSERT_NE(TerrainDefs, nullptr);
  ASSERT_NE(TerrainDefs->FortTerrain, nullptr);
  EXPECT_EQ(TerrainDefs->FortTerrain->UID, FortressUID);
  EXPECT_TRUE(TerrainDefs->FortTerrain->IsFort);
  ASSERT_NE(TerrainDefs->BeachTerrain, nullptr);
  EXPECT_EQ(TerrainDefs->BeachTerrain->UID, BeachUID);
  ASSERT_NE(TerrainDefs->CityTerrain, nullptr);
  EXPECT_EQ(TerrainDefs->CityTerrain->UID, CityUID);
  EXPECT_TRUE(Terrain(MinorRiverUID).IsCrossing);
  EXPECT_FALSE(Terrain(MountainsUID).IsCrossing);
  // Walls, streets and ridges shorten the fight; a blizzard caps it at two.
  EXPECT_EQ(Terrain(FortressUID).GetRangeMod(Fair), -1);
  EXPECT_EQ(Terrain(CityUID).GetRangeMod(Fair), -1);
  EXPECT_EQ(Terrain(MountainsUID).GetRangeMod(Fair), -1);
  EXPECT_EQ(Terrain(ClearUID).GetRangeMod(Fair), 0);
  EXPECT_EQ(Terrain(ClearUID).GetMaxRange(Fair), 99);
  EXPECT_EQ(Terrain(ClearUID).GetMaxRange(Blizzard), 2);
  EXPECT_EQ(Terrain(FortressUID).GetCombatUnitsQuota(Fair), 150);
}

// The attributes the battle rules test, matched without regard to case:
// "*countercharge*" holds "charge*" but never makes its bearer a charger.
TEST_F(DemoBattleDataTest, BattleAttributesOfTheModels) {
  ASSERT_NE(Models, nullptr);
  EXPECT_EQ(CountLogLines("[Error"), 0);
  EXPECT_EQ(CountLogLines("[Critical"), 0);
  struct Case {
    int32_t uid;
    const char* tag;
    bool has;
  };
  const Case cases[] = {
      {15, "*countercharge*", true},  // Ardenian line forms square
      {15, "*charge*", false},
      {27, "*countercharge*", true},  // Volsk line, from the same base
      {39, "*COUNTERCHARGE*", true},
      {16, "*disrupt*", true},  // chasseurs
      {28, "*disrupt*", true},  // jaegers
      {28, "*charge*", false},
      {17, "*charge*", true},  // the king's dragoons
      {17, "*guard*", true},
      {29, "*charge*", true},  // Volsk lancers
      {29, "*guard*", false},
      {41, "*Charge*", true},  // Marisc light horse
      {18, "*charge*", false},  // guns
      {18, "*disrupt*", false},
      {14, "*NavCloseRange*", true},  // Kervadec boards
      {26, "*NavCloseRange*", false},
      {50, "*AirLandReco*", true},
      {50, "*AirFighter*", true},
      {51, "*AirFighter*", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uid) + " " + c.tag);
    const TModel* model = Models->Get(c.uid);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->HasAttribute(c.tag), c.has);
  }
}

// Class, range, protection and men per hit: the values that choose the
// terrain column, the opening range and the losses of each element.
TEST_F(DemoBattleDataTest, RangesProtectionAndMenPerHit) {
  ASSERT_NE(Models, nullptr);
  struct Case {
    int32_t uid;
    int32_t modelClass, domain, range, protection, menPerHit;
  };
  const Case cases[] = {
      {15, LineClass, fdLand, 1, 0, 100},   {16, LightClass, fdLand, 2, 0, 100},  {17, CavalryClass, fdLand, 0, 0, 100},
      {18, GunClass, fdLand, 3, 0, 50},     {12, OtherClass, fdLand, 0, 0, 10},   {21, ShipClass, fdNaval, 2, 4, 80},
      {22, ShipClass, fdNaval, 3, 3, 60},   {34, ShipClass, fdNaval, 3, 2, 60},   {50, OtherClass, fdAir, 0, 0, 10},
      {51, OtherClass, fdAir, 0, 0, 10},
  };
  for (const Case& c : cases) {
    const TModel* model = Models->Get(c.uid);
    ASSERT_NE(model, nullptr);
    SCOPED_TRACE(model->Name);
    EXPECT_EQ(model->ModelClass, c.modelClass);
    EXPECT_EQ(model->Domain, c.domain);
    EXPECT_EQ(model->Range, c.range);
    EXPECT_EQ(model->Protection, c.protection);
    EXPECT_EQ(model->MenPerHit, c.menPerHit);
  }
}

// Leaders' ranks and ratings, which set the frontage and the commander's
// coefficients.
TEST_F(DemoBattleDataTest, LeadersAndTheirRatings) {
  ASSERT_NE(Models, nullptr);
  struct Case {
    int32_t uid, rank, strategic, offensive, defensive;
    bool naval;
  };
  const Case cases[] = {
      {12, 3, 5, 4, 4, false}, {13, 2, 3, 5, 2, false}, {48, 2, 4, 2, 4, false}, {14, 2, 4, 3, 3, true},
      {24, 3, 4, 3, 5, false}, {25, 2, 2, 4, 3, false}, {26, 2, 2, 2, 3, true},  {36, 3, 4, 4, 3, false},
      {37, 2, 3, 3, 3, false}, {38, 3, 5, 5, 4, true},
  };
  for (const Case& c : cases) {
    const TModel* model = Models->Get(c.uid);
    ASSERT_NE(model, nullptr);
    SCOPED_TRACE(model->Name);
    EXPECT_TRUE(model->IsLeader());
    EXPECT_EQ(model->LeaderRank, c.rank);
    EXPECT_EQ(model->Strategic, c.strategic);
    EXPECT_EQ(model->Offensive, c.offensive);
    EXPECT_EQ(model->Defensive, c.defensive);
    EXPECT_EQ(model->NavalLeader, c.naval);
    EXPECT_EQ(model->LandLeader, !c.naval);
  }
}

// The two nations' airships: air elements that scout and fight, reach a
// battle two regions away and fly eight missions a turn; each nation's unit
// carries two of its own.
TEST_F(DemoBattleDataTest, TheAirshipsScoutFightAndReachTwoRings) {
  ASSERT_NE(Models, nullptr);
  ASSERT_NE(UnitDefs, nullptr);
  struct Case {
    int32_t model, unitDef;
    const char* nation;
    int32_t combat, recon, bombing;
  };
  const Case cases[] = {{50, 37, "ARD", 6, 14, 3}, {51, 38, "VOL", 8, 10, 3}};
  for (const Case& c : cases) {
    const TModel* model = Models->Get(c.model);
    ASSERT_NE(model, nullptr);
    SCOPED_TRACE(model->Name);
    EXPECT_EQ(model->Family, 112);
    EXPECT_EQ(model->Kind, LandKind);
    EXPECT_EQ(model->NationTag, c.nation);
    EXPECT_EQ(model->AirCombat, c.combat);
    EXPECT_EQ(model->AirRecon, c.recon);
    EXPECT_EQ(model->AirBombing, c.bombing);
    EXPECT_EQ(model->AirTacRange, 2);
    EXPECT_EQ(model->AirMissionNb, 8);
    EXPECT_GT(model->MoveRatio, 0) << "a stack of airships is not fixed";
    const TUnitDef* unit = UnitDefs->Get(c.unitDef);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->NationTag, c.nation);
    EXPECT_EQ(unit->GetElementCount(), 2);
  }
}

// Each battle and air text is there in both languages and has a place for
// every value its caller gives: no value dropped, no sign left unfilled.
TEST_F(DemoBattleDataTest, BattleTextsHaveAPlaceForEachValue) {
  struct Case {
    std::string key;
    int places;
  };
  std::vector<Case> cases = {
      {"strCheckingBattle", 1},   {"strBattleTitleHosting", 3}, {"strLandCloseRange", 0},
      {"strNavCloseRange", 0},    {"strCbtEventCommitHelp", 4}, {"strCbtEventCommitEnemy", 4},
      {"strCbtEventFactionRout", 2}, {"strCbtEventFactionAutoRetreat", 2},
      {"strAirRecoFail", 2},      {"strAirRecoSuccess", 2},     {"strAirRecoMajorSuccess", 2},
      {"strTacS_MessageOwnSuccess", 4}, {"strTacS_MessageOppSuccess", 4}, {"strTacS_MessageOwnFailure", 2},
      {"strTacS_MessageOppFailure", 2}, {"strOwnTrenchLostDisrupter", 3}, {"strOppTrenchLostDisrupter", 3},
      {"strCallOffAssaultLackBreach", 2}, {"strCallOffAssaultLackCohesion", 2},
  };
  // Every other combat event tells the round, a faction and a name.
  for (const char* event : {"CommitOpRsv", "GroupRetreatOK", "GroupRetreatFail", "LeaderWounded", "UnitDestroyed",
                            "UnitSunk", "GroupDestroyed", "UnitCaptured", "WindGauge", "EnterBreach", "MakeCrossing",
                            "MakeLanding", "Unsupplied", "OutofAmmo", "DrawingAmmo", "ExhaustMarch", "PrePosArty",
                            "Ambushing", "MajorShipSunk", "DumbHit", "CriticalHit", "LightHit", "DevastatingHit"})
    cases.push_back({std::string("strCbtEvent") + event, 3});
  // The openings tell the day and a faction.
  for (int i = 1; i <= 6; ++i) {
    cases.push_back({"strCbtEventLandNone" + std::to_string(i), 2});
    cases.push_back({"strCbtEventNavNone" + std::to_string(i), 2});
  }
  for (int32_t language : {0, 1}) {
    ResetLocalStrings();
    testing::LoadDemoModTexts(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key + " in language " + std::to_string(language));
      const std::string text = Localize(c.key);
      ASSERT_NE(text, c.key) << "the text is missing";
      int places = 0;
      for (char ch : text) places += ch == '\xA4' ? 1 : 0;
      EXPECT_EQ(places, c.places) << text;
    }
  }
}

}  // namespace
}  // namespace tolk
