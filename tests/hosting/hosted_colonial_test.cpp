// A hosted turn of the demo game under its colonial rules: a fort Ardenia's player orders is built on the day its
// building time ends and takes the first of the custom fort names the demo gives Ardenia; in the Eastern Marches,
// Volskaya's colonial area, a region's penetration rises and a region at the threshold becomes a protectorate; the
// resident's house stands in the area's capital; Volskaya pays the colonial upkeep and its sphere of influence
// brings it victory points.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_script_fixture.h"
#include "map/region.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

// The demo content the checks rest on: GameData/ColonialAreas.ini (the Eastern Marches, area 5, with Belozhar as
// its capital), `rulColonialMode` 2 in Settings/Rules.opt, the structure definitions Fort (1) and Residency (8,
// "*ColProtectorate*"), and the scenario script's colonial block (Volskaya's statuses and penetrations in the
// Marches, its sphere value there, its custom residency name and structure pool; Ardenia's custom fort names and
// fort pool).
constexpr int32_t ColonialMarchesArea = 5;
constexpr int32_t ColonialBelozhar = 19, ColonialChernovod = 13, ColonialMorozets = 20;
// Hautrive, an Ardenian region without a structure.
constexpr int32_t ColonialHautrive = 2;
constexpr int32_t ColonialFortDef = 1, ColonialResidencyDef = 8;
constexpr int32_t ColonialStrucFinishedKind = 6;
constexpr int32_t ColonialHistorySOIPrestige = 1053;

class HostedColonialTest : public testing::HostedScriptTest {
 protected:
  // Volskaya's record of a region of the Marches in a game.
  static TRegion* Marches(TGameSim& sim, int32_t region) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    return volskaya ? volskaya->Regions->Fetch(region, false) : nullptr;
  }

  // The faction's text messages of that key.
  static std::vector<const TGameEvent*> Messages(const TFaction& faction, const std::string& key) {
    std::vector<const TGameEvent*> found;
    for (int32_t i = 0; i < faction.Events->Count(); ++i)
      if (faction.Events->GetEvent(i)->Title == key) found.push_back(faction.Events->GetEvent(i));
    return found;
  }

  // Morozets stands at the protectorate threshold without the status yet, as the step before would leave it.
  void PutMorozetsAtTheThreshold() {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(ReadHostFile(sim));
    TRegion* morozets = Marches(sim, ColonialMorozets);
    ASSERT_NE(morozets, nullptr);
    morozets->SetColStatus(0);
    morozets->SetColonialPen(colMinCPOtherProtec);
    TextLines lines;
    ASSERT_TRUE(sim.Serialize(lines));
    ASSERT_TRUE(SaveGameFileLines(Saved(testing::DemoHostFile), lines, false));
    FreeGameSim();
  }

  // Ardenia's player drops a fort on Hautrive and ends the turn: the fort is in Ardenia's orders.
  void OrderAFortInHautrive() {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(testing::DemoTurnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    ASSERT_EQ(sim.PlayerFaction->GetFactionTag(), "ARD");
    TFaction& ardenia = *sim.PlayerFaction;
    ASSERT_EQ(ardenia.CheckBuildStructure(ColonialHautrive, nullptr, false, true, StrucDefs->Get(ColonialFortDef)), 0);
    // The build panel's sample structures, which the window (not the window-less host) binds.
    sim.BindSysObjects();
    ASSERT_TRUE(sim.DropStructure(ColonialFortDef, ColonialHautrive));
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }
};

TEST_F(HostedColonialTest, AFortIsBuiltAndNamedTheMarchesAdvanceAndVolskayaPaysAndGains) {
  CopyDemoGame();
  ASSERT_NO_FATAL_FAILURE(PutMorozetsAtTheThreshold());
  ASSERT_NO_FATAL_FAILURE(OrderAFortInHautrive());

  int32_t chernovodBefore = 0, fortDays = 0;
  InspectHostFile([&](TGameSim& sim) {
    ASSERT_EQ(rulColonialMode, 2);
    ASSERT_NE(GameColonialModule(), nullptr);
    ASSERT_EQ(GameColonialModule()->GetAreaCapital(ColonialMarchesArea), ColonialBelozhar);
    const TRegion* chernovod = Marches(sim, ColonialChernovod);
    ASSERT_NE(chernovod, nullptr);
    chernovodBefore = chernovod->ColonialPen;
    // Below the threshold: the leader's step there is a point of penetration, not a status.
    ASSERT_LT(chernovodBefore, colMinCPOtherProtec - 1);
    ASSERT_EQ(Marches(sim, ColonialMorozets)->ColStatus, 0);
    ASSERT_EQ(Marches(sim, ColonialBelozhar)->ColStatus, 1);
    fortDays = StrucDefs->Get(ColonialFortDef)->BuildCost.Days;
    // The League's blockade zones, which the scenario script sets: Aubre Bay and the Gulf of Serenza.
    const TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    EXPECT_EQ(league->BlockadeZones.Count(), 2);
    EXPECT_EQ(league->BlockadeZones.GetValue(30), 10);
    EXPECT_EQ(league->BlockadeZones.GetValue(38), 40);
  });
  ASSERT_FALSE(HasFatalFailure());

  // Hosted from Volskaya's turn file, so that Ardenia's orders are the ones its player saved.
  ASSERT_TRUE(HostTurn("Demo\\Demo~VOL.trn")) << refusal;
  const std::string report = Report(turnAfter);
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;

  InspectHostFile([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_TRUE(ardenia && volskaya);

    // The ordered fort, one in Hautrive, built and named from Ardenia's custom fort names; finished on the day its
    // building time ran out, not on the day it was bought.
    const TRegion* hautrive = ardenia->Regions->Fetch(ColonialHautrive, false);
    ASSERT_NE(hautrive, nullptr);
    std::vector<const TStructure*> forts;
    for (int32_t i = 0; i < hautrive->Structures.Count(); ++i)
      if (hautrive->Structures.Get(i)->DefUID == ColonialFortDef) forts.push_back(hautrive->Structures.Get(i));
    ASSERT_EQ(forts.size(), 1u);
    EXPECT_EQ(forts[0]->Name, "Fort Sainte-Claire");
    EXPECT_TRUE(forts[0]->IsCompleted());
    std::vector<int32_t> finishedOn;
    for (int32_t i = 0; i < ardenia->Events->Count(); ++i) {
      const TGameEvent* event = ardenia->Events->GetEvent(i);
      if (event->EventType == ColonialStrucFinishedKind && event->RegionUID == ColonialHautrive)
        finishedOn.push_back(event->Value1);
    }
    ASSERT_EQ(finishedOn.size(), 1u);
    EXPECT_EQ(finishedOn[0], fortDays);

    // The Marches: Chernovod's penetration rose by the leader's steps (the turn's colonial step and the script's
    // update at its end); Morozets, at the threshold, is now a protectorate; the capital keeps its status and has
    // the resident's house, named from Volskaya's custom names.
    EXPECT_GT(Marches(sim, ColonialChernovod)->ColonialPen, chernovodBefore);
    EXPECT_EQ(Marches(sim, ColonialMorozets)->ColStatus, 1);
    // A region that takes the status has reached its threshold: its penetration no longer steps.
    EXPECT_EQ(Marches(sim, ColonialMorozets)->ColonialPen, colMinCPOtherProtec);
    const TRegion* belozhar = Marches(sim, ColonialBelozhar);
    EXPECT_EQ(belozhar->ColStatus, 1);
    const TStructure* residency = belozhar->Structures.GetStrucByDef(ColonialResidencyDef);
    ASSERT_NE(residency, nullptr);
    EXPECT_EQ(residency->Name, "Belozhar Residency");
    EXPECT_EQ(StrucDefs->GetByAttribute("*ColProtectorate*")->UID, ColonialResidencyDef);

    // Volskaya paid the colonial upkeep of its protectorates and was told so, focused on its capital.
    const std::vector<const TGameEvent*> spending = Messages(*volskaya, "strStateColonialSpending");
    ASSERT_EQ(spending.size(), 1u);
    EXPECT_EQ(spending[0]->RegionUID, volskaya->CapitalRegionUID);
    EXPECT_FALSE(spending[0]->Param1.empty());
    // Its sphere of influence brought it victory points, told and kept in its history; no other nation has one, so
    // Volskaya is the best and its gain the average.
    const std::vector<const TGameEvent*> prestige = Messages(*volskaya, "strSOIPrestigeGain");
    ASSERT_EQ(prestige.size(), 1u);
    const int32_t gain = std::stoi(prestige[0]->Param1);
    EXPECT_GT(gain, 0);
    EXPECT_EQ(prestige[0]->Param2, volskaya->GetFactionName());
    EXPECT_EQ(prestige[0]->Param3, prestige[0]->Param1);
    EXPECT_EQ(volskaya->History->GetTurnData(ColonialHistorySOIPrestige, sim.CurrentTurn - 1), gain);
    for (const char* tag : {"ARD", "MAR"})
      EXPECT_TRUE(Messages(*sim.FindFactionByTag(tag), "strSOIPrestigeGain").empty()) << tag;
  });
}

}  // namespace
}  // namespace tolk
