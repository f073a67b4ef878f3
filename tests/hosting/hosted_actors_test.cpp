// Tests of what factions order, what the game raises without orders and leaders' careers in a hosted turn of the
// demo game: a unit Volskaya orders is raised and paid, its draft executes, its appeal to the Cossack hosts is
// answered by the event script, the League's commissaries muster supply trains on the turn of the year they are due,
// Admiral Sarpedi, whose commission ended before the war, leaves the League's fleet with his message, and the
// scenario's option pools come back whole from the written game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/local_strings.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "hosted_script_fixture.h"

namespace tolk {
namespace {

using testing::DemoTurnFile;

// Volskaya's steppe lancers, which its scenario lets it order (its pool holds more than it fields) and raise in
// Kresnograd.
constexpr int32_t ActorsLancersDef = 18;
// The League's supply train, which its scenario has it muster by itself twice a year.
constexpr int32_t ActorsLeagueSupplyDef = 32;
// Volskaya's draft (the volunteers of the steppe) and its appeal to the Cossack hosts, a generic option.
constexpr int32_t ActorsSteppeVolunteers = 5000;
constexpr int32_t ActorsCossackAppeal = 5025;
// Volskaya's loan: the war bonds of the Kresnograd exchange.
constexpr int32_t ActorsWarBonds = 5008;
constexpr const char* ActorsCossackEvent = "The Cossack Hosts Answer";
// The admiral whose service ended with 1849.
constexpr const char* ActorsRetiringAdmiral = "Admiral Giacomo Sarpedi";
constexpr int32_t ActorsScriptMessage = 27;
constexpr int32_t ActorsReinforcementMessage = 28;
// The history of what the reinforcements paid, per asset.
constexpr int32_t ActorsReinforcementHistory = 650;

class HostedActorsTest : public testing::HostedScriptTest {
 protected:
  static int32_t CountSubUnitsNamed(TFaction& faction, const std::string& name) {
    int32_t count = 0;
    for (TGroup* group : faction.Groups())
      for (int32_t u = 0; u < group->Count(); ++u) {
        TUnit* unit = group->GetUnit(u);
        for (int32_t s = 0; s < unit->Count(); ++s)
          if (unit->GetSubUnit(s)->GetName() == name) ++count;
      }
    return count;
  }
  // Whether the faction fields a unit of that definition and name.
  static bool Fields(TFaction& faction, int32_t unitDef, const std::string& name) {
    for (TGroup* group : faction.Groups())
      for (int32_t u = 0; u < group->Count(); ++u)
        if (TUnit* unit = group->GetUnit(u); unit->UnitType == unitDef && unit->GetName() == name) return true;
    return false;
  }
  // The names of the units of a definition that the faction's reinforcement messages list (the scenario's events
  // create units of the same definitions, so the raised ones are known by these messages, not by counts).
  static std::vector<std::string> ReinforcementsListed(const TFaction& faction, int32_t unitDef) {
    std::vector<std::string> names;
    const std::string prefix = std::to_string(unitDef) + "&";
    for (int32_t i = 0; i < faction.Events->Count(); ++i) {
      const TGameEvent* event = faction.Events->GetEvent(i);
      if (event->EventType != ActorsReinforcementMessage) continue;
      std::vector<std::string> items;
      event->GetRenforcementList(items);
      for (const std::string& item : items)
        if (item.rfind(prefix, 0) == 0) names.push_back(item.substr(prefix.size()));
    }
    return names;
  }

  // Volskaya's player orders a regiment of lancers, the volunteers of the steppe and the appeal to the Cossack hosts.
  void OrderVolskayasActors() {
    TGameSim& sim = CreateGameSim();
    ASSERT_TRUE(sim.OnLoadGame_FilePicked(Saved("Demo\\Demo~VOL.trn")));
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    ASSERT_NE(volskaya, nullptr);
    volskaya->ChangeSimpleActorBuilt(ActorsLancersDef, 1);
    for (const int32_t option : {ActorsSteppeVolunteers, ActorsCossackAppeal}) {
      ASSERT_TRUE(volskaya->IsActorAvailable(option, "", "")) << option;
      TComplexActor request;
      request.Ordered = 1;
      volskaya->ChangeComplexActorBuilt(option, request);
    }
    ASSERT_TRUE(sim.OnSaveGame(false));
    FreeGameSim();
  }
};

// One hosted turn, the first of the year's: every check rests on the demo's scenario (Volskaya's pools and options,
// the League's muster, Sarpedi's dates) and the Cossack event of the demo's events, and holds for any draw.
TEST_F(HostedActorsTest, OrdersOptionsMusterAndARetirementOfTheFirstMonth) {
  CopyDemoGame();
  InspectHostFile([](TGameSim& sim) {
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(league, nullptr);
    EXPECT_EQ(league->AutoRaise, 1);
    EXPECT_EQ(league->GetAutoRaiseMax(ActorsLeagueSupplyDef), 6);
    EXPECT_EQ(CountSubUnitsNamed(*league, ActorsRetiringAdmiral), 1);
  });
  ASSERT_NO_FATAL_FAILURE(OrderVolskayasActors());

  ASSERT_TRUE(HostTurn(DemoTurnFile)) << refusal;
  const int32_t hostedTurn = turnAfter - 1;

  // The event script ran at the end of the turn, saw the appeal ordered and answered it.
  const std::string report = Report(turnAfter);
  ASSERT_FALSE(report.empty()) << "no script report for turn " << turnAfter;
  EXPECT_EQ(report.rfind("No error in this script", 0), 0u) << report;
  EXPECT_NE(report.find("CheckOption evaluated:"), std::string::npos) << report;
  EXPECT_NE(report.find("ChangeMorale"), std::string::npos) << report;

  InspectHostFile([&](TGameSim& sim) {
    TFaction* volskaya = sim.FindFactionByTag("VOL");
    TFaction* league = sim.FindFactionByTag("MAR");
    ASSERT_NE(volskaya, nullptr);
    ASSERT_NE(league, nullptr);

    // The ordered regiment stands on the map, is listed in Volskaya's reinforcements, and was paid for.
    const std::vector<std::string> lancers = ReinforcementsListed(*volskaya, ActorsLancersDef);
    ASSERT_EQ(lancers.size(), 1u);
    EXPECT_TRUE(Fields(*volskaya, ActorsLancersDef, lancers[0])) << lancers[0];
    EXPECT_LT(volskaya->History->GetTurnData(ActorsReinforcementHistory + acMoney, hostedTurn), 0);
    EXPECT_EQ(volskaya->GetSimpleActorBuilt(ActorsLancersDef), 0) << "the order was not consumed";

    // The draft executed: the request is kept, marked used, so it cannot run again before its reset.
    TComplexActor draft;
    volskaya->GetComplexActor(ActorsSteppeVolunteers, "", draft, "");
    EXPECT_EQ(draft.Ordered, 1);
    EXPECT_EQ(draft.InUse, 1);

    // The appeal lasted its turn: the event answered it, and it is gone afterwards.
    TComplexActor appeal;
    volskaya->GetComplexActor(ActorsCossackAppeal, "", appeal, "");
    EXPECT_EQ(appeal.Ordered, 0);
    int32_t answers = 0;
    for (int32_t i = 0; i < volskaya->Events->Count(); ++i) {
      const TGameEvent* event = volskaya->Events->GetEvent(i);
      if (event->EventType == ActorsScriptMessage && event->Title == ActorsCossackEvent) ++answers;
    }
    EXPECT_EQ(answers, 1);

    // The scenario's pools come back from the written game whole: the appeal, and the war bonds with their yield
    // and the inflation they cost.
    TActorPoolRec pool;
    volskaya->GetActorPoolRec(ActorsCossackAppeal, "NULL", pool);
    EXPECT_EQ(pool.Title, "Appeal to the Cossack Hosts");
    EXPECT_EQ(pool.MaxUse, 1);
    volskaya->GetActorPoolRec(ActorsWarBonds, "NULL", pool);
    EXPECT_EQ(pool.Title, "Kresnograd War Bonds");
    EXPECT_EQ(pool.Param1, 50);
    EXPECT_EQ(pool.Param2, 40);
    EXPECT_EQ(pool.Cost.Inflation, 2);
    EXPECT_EQ(pool.MaxUse, 3);

    // The first turn of the year is a muster turn: the League's commissaries raised supply trains, free of cost.
    const std::vector<std::string> trains = ReinforcementsListed(*league, ActorsLeagueSupplyDef);
    EXPECT_FALSE(trains.empty());
    for (const std::string& train : trains) EXPECT_TRUE(Fields(*league, ActorsLeagueSupplyDef, train)) << train;

    // Sarpedi left the fleet, dead or retired by the draw, and the League was told by name.
    EXPECT_EQ(CountSubUnitsNamed(*league, ActorsRetiringAdmiral), 0);
    int32_t told = 0;
    for (int32_t i = 0; i < league->Events->Count(); ++i) {
      const TGameEvent* event = league->Events->GetEvent(i);
      if (event->EventType != ActorsScriptMessage || event->Param1 != ActorsRetiringAdmiral) continue;
      EXPECT_TRUE(event->Title == Localize("strDeathBySickness") || event->Title == Localize("strDeathByRetreat"))
          << event->Title;
      ++told;
    }
    EXPECT_EQ(told, 1);
  });
}

}  // namespace
}  // namespace tolk
