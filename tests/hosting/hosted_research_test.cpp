// Tests of research in hosted turns of the demo game: items progress, are mastered with their message and their modifier group, and a boost asked in the orders is paid.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/global_paths.h"
#include "core/log.h"
#include "diplomacy/game_events.h"
#include "diplomacy/research_defs.h"
#include "diplomacy/research_items.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "game/zip_files.h"
#include "hosted_demo_fixture.h"
#include "hosting/host.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;
using testing::DemoHostFile;
using testing::DemoTurnFile;

// The demo mod's research, by UID.
constexpr int32_t SteamEngines = 0;
constexpr int32_t PublicSchools = 3;
constexpr int32_t Telegraph = 4;
// Public schooling, the group public schools bring: education growth of the peasants.
constexpr int32_t SchoolingRow = 130;
constexpr int32_t HostedResearchTextMessage = 191 + 5;
constexpr int32_t HostedKnownMessage = 141;

class HostedResearchTest : public testing::HostedDemoGameTest {
 protected:
  void SaveOrders(const std::function<void(TGameSim&)>& change, const std::string& turnFile = DemoTurnFile) {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved(turnFile)));
    ASSERT_NE(sim.PlayerFaction, nullptr);
    change(sim);
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }
  // The other players end their turns without changing anything.
  void SaveOthersOrders() {
    for (const char* file : {"Demo\\Demo~VOL.trn", "Demo\\Demo~MAR.trn"})
      ASSERT_NO_FATAL_FAILURE(SaveOrders([](TGameSim&) {}, file));
  }
  static bool HasMessage(const TFaction& faction, int32_t type, const std::string& title, const std::string& param) {
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      if (event->EventType == type && event->Title == title && event->Param1 == param) return true;
    }
    return false;
  }

  // Ardenia's money, capital and steam-engine progress after two hosted
  // turns, the second with the boost asked or not.
  struct Outcome {
    int32_t Money = 0, Capital = 0, Steam = 0;
  };
  Outcome TwoTurns(bool boost) {
    Outcome outcome;
    CopyDemoGame();
    EXPECT_TRUE(HostTurn(DemoTurnFile));
    SaveOrders([boost](TGameSim& sim) {
      TResearchItem* steam = sim.PlayerFaction->Research->GetByDefUID(SteamEngines);
      ASSERT_NE(steam, nullptr);
      ASSERT_LT(steam->Progress, 100);
      steam->Boost = boost;
    });
    SaveOthersOrders();
    EXPECT_TRUE(HostTurn(DemoTurnFile));
    InspectHostFile([&outcome](TGameSim& sim) {
      TFaction* ardenia = sim.FindFactionByTag("ARD");
      ASSERT_NE(ardenia, nullptr);
      outcome.Money = ardenia->GetMoney();
      outcome.Capital = ardenia->GetCapitalAsset();
      outcome.Steam = ardenia->Research->GetByDefUID(SteamEngines)->Progress;
    });
    return outcome;
  }
};

TEST_F(HostedResearchTest, AHostedTurnAdvancesResearchAndMastersPublicSchools) {
  ASSERT_TRUE(rulResearches) << "the demo mod plays with research";
  ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
  // The events that research triggers are read from the demo's Events folder.
  const std::string savedEvents = EventsFolder;
  EventsFolder = Mod + "Events";
  struct RestoreEvents {
    const std::string& Saved;
    ~RestoreEvents() { EventsFolder = Saved; }
  } restoreEvents{savedEvents};
  InspectHostFile([](TGameSim& sim) {
    ASSERT_EQ(sim.ResearchDefs->Count(), 5);
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    EXPECT_EQ(ardenia->Research->Count(), 0) << "a new game knows no research";
    EXPECT_EQ(ardenia->FM_GetFacModValue(SchoolingRow), 0);
  });
  ASSERT_TRUE(HostTurn(DemoTurnFile));
  EXPECT_EQ(CountLogLinesWith({"Starting CheckResearch"}), 1);
  InspectHostFile([](TGameSim& sim) {
    const int32_t turn = sim.CurrentTurn;  // the turn the step ran in
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    ASSERT_NE(ardenia, nullptr);
    const TResearchList& research = *ardenia->Research;
    // Public schools: known and mastered in the turn, with its message and its group.
    const TResearchItem* schools = research.GetByDefUID(PublicSchools);
    ASSERT_NE(schools, nullptr);
    EXPECT_TRUE(schools->IsMastered());
    EXPECT_EQ(schools->TurnKnown, turn);
    EXPECT_EQ(schools->TurnMastered, turn);
    EXPECT_TRUE(HasMessage(*ardenia, HostedResearchTextMessage, "strTechTechnologyMastered", "Public schools"));
    EXPECT_EQ(ardenia->FM_GetFacModValue(SchoolingRow), 10);
    // The telegraph needs public schools: taken up in the same turn, not mastered yet.
    const TResearchItem* telegraph = research.GetByDefUID(Telegraph);
    ASSERT_NE(telegraph, nullptr);
    EXPECT_EQ(telegraph->Progress, 20 + 40);
    // Steam engines progress; railways wait for them.
    const TResearchItem* steam = research.GetByDefUID(SteamEngines);
    ASSERT_NE(steam, nullptr);
    EXPECT_GT(steam->Progress, 10);
    EXPECT_LT(steam->Progress, 100);
    EXPECT_FALSE(research.IsKnown(1));
    // The percussion cap spread or was dropped: never left half-known.
    EXPECT_TRUE(research.IsMastered(2) || !research.IsKnown(2));
    int known = 0;
    for (int32_t i = 0; i < ardenia->Events->Count(); ++i) known += ardenia->Events->GetEvent(i)->EventType == HostedKnownMessage;
    EXPECT_EQ(known, 3) << "steam engines, public schools and the telegraph were announced";
    // Public schools are for great powers only.
    TFaction* unaligned = sim.FindFactionByTag("CMN");
    EXPECT_FALSE(unaligned->Research->IsKnown(PublicSchools));
    EXPECT_EQ(unaligned->FM_GetFacModValue(SchoolingRow), 0);
  });

  // The next turn masters the telegraph and hands its event to the script engine.
  ASSERT_NO_FATAL_FAILURE(SaveOthersOrders());
  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  // The demo's event file holds the telegraph's event: it is found and run.
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Cannot find event file:"}), 0);
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "This event not found"}), 0);
  EXPECT_EQ(CountLogLinesWith({"TScriptEngine.TriggerEvent", "Exception caught"}), 0);
  InspectHostFile([](TGameSim& sim) {
    TFaction* ardenia = sim.FindFactionByTag("ARD");
    EXPECT_TRUE(ardenia->Research->IsMastered(Telegraph));
    EXPECT_TRUE(HasMessage(*ardenia, HostedResearchTextMessage, "strTechTechnologyMastered", "Electric telegraph"));
    EXPECT_EQ(ardenia->FM_GetFacModValue(SchoolingRow), 10) << "the group stays with the faction";
  });
}

TEST_F(HostedResearchTest, ABoostAskedInTheOrdersIsPaidAndSpeedsTheResearch) {
  const Outcome plain = TwoTurns(false);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(platform::DeleteTreeAt(Saved(DemoGameName)));
  const Outcome boosted = TwoTurns(true);
  ASSERT_FALSE(HasFailure());
  ASSERT_GE(plain.Money, 40) << "the demo's Ardenia can pay the boost";
  // Steam engines: one turn of boost costs 40 money and 4 capital, and adds 25.
  EXPECT_EQ(boosted.Money, plain.Money - 40);
  EXPECT_EQ(boosted.Capital, plain.Capital - 4);
  EXPECT_GT(boosted.Steam, plain.Steam);
  EXPECT_EQ(boosted.Steam, std::min(plain.Steam + 25, 100));
}

}  // namespace
}  // namespace tolk
