// Hosted turns of the demo game in the last spring of the war, when its regional events take place: the decisions
// Ardenia queues at Valmeuse are paid and apply on their turns with their messages, the shares of Saint-Lienne that
// the League's event pushes above a whole are brought back to it, the borderers of Vessaval rise for Volskia and camp
// fever strikes the stacks of the Royal Demesne (area 0).
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/global_paths.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "definitions/active_map_hazards.h"
#include "diplomacy/game_events.h"
#include "factions/advanced_revolts.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "game/game_sim.h"
#include "hosted_ai_fixture.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;
using testing::CountLogLinesWith;

// Regions and areas of the demo map.
constexpr int32_t RegionsValmeuse = 1, RegionsSaintLienne = 22, RegionsVessaval = 17;
// Coal, and the sites of it the demo hides under Valmeuse in the last spring.
constexpr int32_t RegionsCoal = 3, RegionsCoalSites = 2;
constexpr int32_t RegionsRoyalDemesne = 0;
const std::set<int32_t> RegionsOfTheDemesne = {1, 2, 8};
// The demo's decisions the last spring's event queues at Valmeuse, and what they cost and bring.
constexpr int32_t RegionsDrainage = 3, RegionsFair = 4;
constexpr int32_t RegionsDrainageCost = 40, RegionsFairCost = 20, RegionsFairTakings = 60;
// The demo's camp fever hazard.
constexpr int32_t RegionsCampFever = 2;
// The history entry of the money the decisions moved in a turn.
constexpr int32_t RegionsDecisionMoney = 1105;
// The date of the demo's regional events.
constexpr const char* RegionsEventsDate = "1852/04/30";

// One message of a turn file: its title, its region and its text.
struct RegionsMessage {
  std::string Title;
  int32_t Region = -1;
  std::string Text;
};

class HostedRegionsTest : public testing::HostedAIDemoTest {
 protected:
  // The other nations give the orders their turn files hold, as in every plain hosted turn of the demo; the
  // messages read with the demo mod's English texts.
  HostedRegionsTest() {
    OthersGiveTheirOrders = true;
    SettingsFolder = Mod + "Settings";
    LocalStringsMask = Mod + "Settings\\LocalStrings*.csv";
    Language = 0;
    LoadLocalStrings();
  }
  ~HostedRegionsTest() override { ResetLocalStrings(); }

  // The messages the nation's turn file holds for its player.
  std::vector<RegionsMessage> Messages(const std::string& tag) {
    std::vector<RegionsMessage> messages;
    TGameSim& sim = CreateGameSim();
    const bool loaded = sim.OnLoadGame_FilePicked(Saved(std::string("Demo\\Demo~") + tag + ".trn"));
    EXPECT_TRUE(loaded) << tag;
    if (loaded && sim.PlayerFaction && sim.PlayerFaction->Events)
      for (int32_t i = 0; i < sim.PlayerFaction->Events->Count(); ++i) {
        const TGameEvent& message = *sim.PlayerFaction->Events->GetEvent(i);
        messages.push_back({message.Title, message.RegionUID, GetEventText(message)});
      }
    FreeGameSim();
    return messages;
  }

  // Runs the demo's regional events on the player's turn file as well, so that the orders Ardenia ends its turn
  // with carry the decisions the events queued: the orders file is the faction's word on its queue.
  void RunRegionalEventsOnTheTurnFile() {
    TextLines lines;
    ASSERT_TRUE(LoadGameFileLines(Saved(testing::DemoTurnFile), lines));
    TGameSim& sim = CreateGameSim();
    sim.DataType = DataTypeTurn;
    sim.GameFile = Saved(testing::DemoTurnFile);
    ASSERT_TRUE(sim.UnSerialize(lines));
    RunDemoIncludeAt(sim, "DemoRegions.inc", RegionsEventsDate);
    if (!::testing::Test::HasFatalFailure()) {
      TextLines written;
      EXPECT_TRUE(sim.Serialize(written));
      EXPECT_TRUE(SaveGameFileLines(Saved(testing::DemoTurnFile), written, false));
    }
    FreeGameSim();
  }

  static int32_t Count(const std::vector<RegionsMessage>& messages, const std::string& title, int32_t region) {
    int32_t count = 0;
    for (const RegionsMessage& message : messages)
      if (message.Title == title && message.Region == region) ++count;
    return count;
  }
};

// The coal sites of Valmeuse not found yet.
int32_t UndiscoveredCoal(TGameSim& sim) {
  TDoubleList undiscovered;
  sim.RegionCmns->GetUndiscoveredResources(RegionsValmeuse, undiscovered);
  return undiscovered.HasKey(RegionsCoal) ? undiscovered.GetValue(RegionsCoal) : 0;
}

// Rests on DemoRevolt.inc (Volskia's revolt, its jaegers and lancers) and on the events of DemoRegions.inc, both run
// on the copy at the date of the last spring before the first turn is hosted, with Ardenia's army still at Valmeuse
// and its garrison at Ardenbourg: Ardenia queues "Drain the water meadows" (development, every turn of its one-turn
// duration) and "Call a horse fair" (one-shot, its effects postponed to the last of its two turns) at Valmeuse; the
// League takes 30 control of Ardenian Saint-Lienne; the borderers of Ardenian Vessaval become loyal to Volskia in
// part and the likeliest of its revolt's regions to rise; coal is hidden under Valmeuse; camp fever comes over the
// Royal Demesne (area 0).
TEST_F(HostedRegionsTest, TheLastSpringsDecisionsRevoltFeverAndSharesTakePlaceInItsTurns) {
  ASSERT_NO_FATAL_FAILURE(CopyDemoGameEditing([&](TGameSim& sim) {
    ASSERT_NO_FATAL_FAILURE(RunDemoIncludeAt(sim, "DemoRevolt.inc", RegionsEventsDate));
    ASSERT_NO_FATAL_FAILURE(RunDemoIncludeAt(sim, "DemoRegions.inc", RegionsEventsDate));
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_TRUE(ardenia && volskia);
    EXPECT_EQ(ardenia->GetRgnDecisionActTurn(RegionsValmeuse, RegionsDrainage), sim.CurrentTurn);
    EXPECT_EQ(ardenia->GetRgnDecisionActTurn(RegionsValmeuse, RegionsFair), sim.CurrentTurn);
    EXPECT_FALSE(volskia->AdvRevolts->Underway);
    EXPECT_GT(volskia->AdvRevolts->RevoltLocations.GetValue(RegionsVessaval), 0);
    EXPECT_EQ(sim.RegionCmns->GetOwner(RegionsVessaval), ardenia);
    EXPECT_EQ(UndiscoveredCoal(sim), RegionsCoalSites);
    ASSERT_NE(sim.ActiveMapAleas, nullptr);
    EXPECT_NE(sim.ActiveMapAleas->Find(RegionsRoyalDemesne, RegionsCampFever), nullptr);
  }));

  ASSERT_NO_FATAL_FAILURE(RunRegionalEventsOnTheTurnFile());

  // The first turn, with the normalisation's trace lines.
  ResetLogger();
  const bool fullDebug = FullDebug;
  FullDebug = true;
  const bool hosted = HostTurn(testing::DemoTurnFile);
  FullDebug = fullDebug;
  ASSERT_TRUE(hosted) << refusal;
  const int32_t first = turnAfter - 1;

  // Both decisions are paid in their first turn; the drainage applies at once, the fair waits for its last turn.
  std::vector<RegionsMessage> ardenia = Messages("ARD");
  for (const char* title : {"Engineers have begun to drain the water meadows.", "The water meadows are drained.",
                            "The drained meadows are ploughed: the region is better developed.",
                            "Heralds are calling the dealers to the horse fair.",
                            "Dealers and breeders are on their way to the horse fair."})
    EXPECT_EQ(Count(ardenia, title, RegionsValmeuse), 1) << title;
  EXPECT_EQ(Count(ardenia, "The horse fair has been held.", RegionsValmeuse), 0);

  // Volskia is at war with Ardenia, Vessaval's owner, and there are no rebels: the revolt is Volskia's own.
  EXPECT_EQ(CountLogLinesWith({"A primary revolt occurs in", "Vessaval", "from", "Empire of Volskaya"}), 1);

  // Camp fever is announced to every nation at the Demesne's first region, and strikes Ardenia's stacks there:
  // the army at Valmeuse and the garrison of Ardenbourg, and no stack outside the area.
  EXPECT_EQ(CountLogLines("Wrong Area UID"), 0);
  const std::vector<RegionsMessage> league = Messages("MAR");
  EXPECT_EQ(Count(ardenia, "Camp fever has broken out in the quarters of the troops.", RegionsValmeuse), 1);
  EXPECT_EQ(Count(league, "Camp fever has broken out in the quarters of the troops.", RegionsValmeuse), 1);
  EXPECT_EQ(Count(Messages("VOL"), "Camp fever has broken out in the quarters of the troops.", RegionsValmeuse), 1);
  std::set<int32_t> struck;
  for (const RegionsMessage& message : ardenia)
    if (message.Title == "Camp fever in our quarters") struck.insert(message.Region);
  EXPECT_FALSE(struck.empty());
  for (const int32_t region : struck) EXPECT_EQ(RegionsOfTheDemesne.count(region), 1u) << region;

  // Saint-Lienne's controls, 130 after the League's event, are brought back to 100, and Ardenia, its legitimate
  // owner, takes back the whole of the League's share under their military treaty.
  EXPECT_EQ(CountLogLinesWith({"Normalizing control in region", "Saint-Lienne", "previous value:", "130"}), 1);
  EXPECT_EQ(Count(ardenia, "strLegitGetBackMC1", RegionsSaintLienne), 1);
  EXPECT_EQ(Count(league, "strLegitGetBackMC2", RegionsSaintLienne), 1);
  for (const RegionsMessage& message : ardenia)
    if (message.Title == "strLegitGetBackMC1") {
      EXPECT_EQ(message.Text, "Republic of Marisca has handed its control of Saint-Lienne back to us");
    }
  for (const RegionsMessage& message : league)
    if (message.Title == "strLegitGetBackMC2") {
      EXPECT_EQ(message.Text, "Kingdom of Ardenia, its legitimate owner, has taken back our control of Saint-Lienne");
    }

  InspectHostFile([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    TFaction* league = sim.FindFactionByTag("MAR");
    TFaction* volskia = sim.FindFactionByTag("VOL");
    ASSERT_TRUE(ardenia && league && volskia);
    EXPECT_EQ(ardenia->History->GetTurnData(RegionsDecisionMoney, first), -(RegionsDrainageCost + RegionsFairCost));
    EXPECT_EQ(ardenia->FindRgnDecisionAct(RegionsValmeuse, RegionsDrainage), -1) << "the drainage is done";
    EXPECT_EQ(ardenia->GetRgnDecisionActTurn(RegionsValmeuse, RegionsFair), first) << "the fair waits";
    const TRegion* own = ardenia->Regions->Fetch(RegionsSaintLienne, false);
    const TRegion* ally = league->Regions->Fetch(RegionsSaintLienne, false);
    ASSERT_TRUE(own && ally);
    EXPECT_EQ(own->Control, 100);
    EXPECT_EQ(ally->Control, 0);
    EXPECT_TRUE(volskia->AdvRevolts->Underway);
    const TMapAlea* fever = sim.ActiveMapAleas->Find(RegionsRoyalDemesne, RegionsCampFever);
    ASSERT_NE(fever, nullptr);
    EXPECT_TRUE(fever->Active);
    // Whoever finds coal, at most one site of a region is found in a turn.
    EXPECT_GE(UndiscoveredCoal(sim), RegionsCoalSites - 1);
  });

  // The second turn, the fair's last: it is held, brings its takings and leaves the queue.
  ASSERT_TRUE(HostTurn(testing::DemoTurnFile)) << refusal;
  const int32_t second = turnAfter - 1;
  ardenia = Messages("ARD");
  EXPECT_EQ(Count(ardenia, "The horse fair has been held.", RegionsValmeuse), 1);
  EXPECT_EQ(Count(ardenia, "Some of the dealers have settled in the region after the fair.", RegionsValmeuse), 1);
  EXPECT_EQ(Count(ardenia, "Dealers and breeders are on their way to the horse fair.", RegionsValmeuse), 0);
  EXPECT_EQ(Count(ardenia, "Heralds are calling the dealers to the horse fair.", RegionsValmeuse), 0);
  InspectHostFile([&](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    EXPECT_EQ(ardenia->History->GetTurnData(RegionsDecisionMoney, second), RegionsFairTakings);
    EXPECT_EQ(ardenia->FindRgnDecisionAct(RegionsValmeuse, RegionsFair), -1);
  });
}

}  // namespace
}  // namespace tolk
