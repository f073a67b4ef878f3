// Tests of the demo's events on structures, national options and troops in a hosted turn of the demo game: their
// lines run without error and the fort's level, the option's pool entry and the drilled garrison are in the host
// file.
#include <gtest/gtest.h>

#include <string>

#include "core/assets.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/force_index.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "platform/files.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

constexpr int32_t MontbrumeRegion = 3, MontbrumeFort = 1000102, MontbrumeFortLevel = 2;
constexpr int32_t KresnogradGarrison = 1001067;
constexpr int32_t LeagueLevy = 5001;

using HostedStructuresTest = testing::HostedScriptTest;

TEST_F(HostedStructuresTest, TheFirstTurnRaisesTheFortOffersTheLevyAndDrillsTheGarrison) {
  CopyDemoGame();
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  for (const std::string& line :
       {"ChangeStrucLevel command, structure: " + std::to_string(MontbrumeFort) +
            " Montbrume Pass Fort new level is: 3",
        std::string("New Actor settings for Actor Type 5001 5001 SubType: NULL are MaxUse: 2"),
        "ChgGroupHealth: " + std::to_string(KresnogradGarrison) + " VOL Garrison",
        "ChgGroupCohesion: " + std::to_string(KresnogradGarrison) + " VOL Garrison"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  InspectHostFile([](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_TRUE(ardenia && league);
    // The fort stood at level 2 in the scenario; the pass may change hands in the turn's fighting, and the fort
    // with it, whatever the dice.
    const TStructure* fort = nullptr;
    for (int32_t f = 0; f < sim.Factions->Count() && !fort; ++f)
      if (const TRegion* record = sim.Factions->GetFaction(f)->Regions->Fetch(MontbrumeRegion, false))
        fort = record->Structures.GetStrucByUID(MontbrumeFort, true);
    ASSERT_NE(fort, nullptr);
    EXPECT_EQ(fort->Level, MontbrumeFortLevel + 1);
    // The League's option, whole, and no other faction's.
    TActorPoolRec levy;
    league->GetActorPoolRec(LeagueLevy, "NULL", levy);
    EXPECT_EQ(levy.MaxUse, 2);
    EXPECT_EQ(levy.MaxChoices, 1);
    EXPECT_EQ(levy.Param1, 10);
    EXPECT_EQ(levy.Cost.Money, 100);
    EXPECT_EQ(levy.Title, "Levy of the League Militia");
    TActorPoolRec none;
    ardenia->GetActorPoolRec(LeagueLevy, "NULL", none);
    EXPECT_EQ(none.MaxUse, 0);
    // Every company of the garrison at full strength and a level above the scenario's raw recruits.
    TGroup* garrison = TForceIndex::FindGroup(KresnogradGarrison);
    ASSERT_NE(garrison, nullptr);
    ASSERT_GT(garrison->Count(), 0);
    for (int32_t i = 0; i < garrison->Count(); ++i) {
      const TUnit* unit = garrison->GetUnit(i);
      for (int32_t j = 0; j < unit->Count(); ++j) {
        const TSubUnit* company = unit->GetSubUnit(j);
        if (company->IsLeader()) continue;
        EXPECT_EQ(company->Hits, company->MaxHits()) << unit->UID;
        EXPECT_EQ(company->GetCohesion(), company->MaxCohesion()) << unit->UID;
        EXPECT_GE(company->GetExpLevel(), 1) << unit->UID;
      }
    }
  });
}

}  // namespace
}  // namespace tolk
