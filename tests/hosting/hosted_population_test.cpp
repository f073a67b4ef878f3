// A hosted turn of the demo game under the social rules: the people grow, take up the places of a port's works and
// move to them, convert and develop, a river town founds its city, the population buys on the market and pays its
// taxes with their messages, and the history keeps the market and tax figures. The same turn hosted twice writes
// the same files: HostedTurnTest's TheSameTurnHostedTwiceWritesTheSameFiles hosts this same demo game.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/keyed_lists.h"
#include "core/text_builders.h"
#include "definitions/structures.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/faction_history.h"
#include "game/game_sim.h"
#include "hosted_demo_fixture.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {
namespace {

using testing::CountLogLinesWith;

// Regions of the demo map.
struct Region {
  static constexpr int32_t Valmeuse = 1, Montbrume = 3, Kamenskoy = 4, Drevansk = 5, Ardenbourg = 8, Lisseau = 9,
                           Gorelitsa = 10, Kresnograd = 11, PortAldric = 15, Vessaval = 17, Lessovka = 18,
                           Ombrasca = 24, Boscarino = 26, Portovessa = 31, Serenza = 32, SantaVesta = 41;
};
// Ethnic groups and religions.
struct People {
  static constexpr int32_t Ardenian = 0, Volsk = 1, Marisc = 2, ChurchOfTheDawn = 0, OldFaith = 1;
};
// The merchandise only the population takes from the stock.
constexpr int32_t PopulationWine = 23;
// Turn messages.
struct Message {
  static constexpr int32_t CityGainedLevel = 172, CityFounded = 174, NationalMarket = 181;
};

// The history codes of the markets and the taxes.
enum HistoryCode : int32_t {
  NationalSales = 1010,
  NationalTaxes = 1011,
  NationalConsumed = 1012,
  NationalContentment = 1013,
  ColonialSales = 1014,
  ColonialTaxes = 1015,
  ColonialConsumed = 1016,
  CensusHome = 1017,
  IncomeHome = 1018,
  CensusColonies = 1019,
  IncomeColonies = 1020,
};

// What the test reads of a region before and after the turn.
struct RegionState {
  int32_t Population = 0, Workers = 0, Peasants = 0, Development = 0, CityLevel = 0;
  std::map<int32_t, int32_t> Ethnics, Religions;
};

std::map<int32_t, int32_t> Shares(const TDoubleList& list) {
  std::map<int32_t, int32_t> shares;
  for (int32_t i = 0; i < list.Count(); ++i) shares[list.Keys().Get(i)] = list.Values().Get(i);
  return shares;
}

// Every land region of the game, by UID.
std::map<int32_t, RegionState> LandRegions(TGameSim& sim) {
  std::map<int32_t, RegionState> regions;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (RegionDefs->IsWaterRegion(uid)) continue;
    const TRegionCmn& common = *sim.RegionCmns->Get(uid);
    const TStructure* city = sim.RegionCmns->GetCity(uid);
    regions[uid] = {common.PopTotal,    common.Workers,         common.Peasants,
                    common.Development, city ? city->Level : 0, Shares(common.Ethnics),
                    Shares(common.Religions)};
  }
  return regions;
}

std::vector<const TGameEvent*> EventsOfType(const TFaction& faction, int32_t type) {
  std::vector<const TGameEvent*> events;
  for (int32_t i = 0; i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->EventType == type) events.push_back(faction.Events->GetEvent(i));
  return events;
}

std::vector<const TGameEvent*> EventsTitled(const TFaction& faction, const std::string& title) {
  std::vector<const TGameEvent*> events;
  for (int32_t i = 0; i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->Title == title) events.push_back(faction.Events->GetEvent(i));
  return events;
}

bool HasEventInRegion(const TFaction& faction, int32_t type, int32_t region) {
  for (const TGameEvent* event : EventsOfType(faction, type))
    if (event->RegionUID == region) return true;
  return false;
}

class HostedPopulationTest : public testing::HostedDemoGameTest {
 protected:
  // Hosts the demo game's first turn, with what the test reads of the game
  // before it.
  void HostTheFirstTurn() {
    ASSERT_NO_FATAL_FAILURE(CopyDemoGame());
    InspectHostFile([&](TGameSim& sim) {
      turn = sim.CurrentTurn;
      // The demo game starts on the first turn of its year, so that the yearly
      // checks (cities, growth, unrest, education, conversion, development)
      // and the quarterly ones (militancy, contentment, taxes) are all due on
      // the turn hosted here.
      ASSERT_EQ(TurnOfYear(sim.CurrentTurn), 0);
      ASSERT_EQ(TurnOfYear(sim.CurrentTurn) % stcPopDynamicFreq, 0);
      ASSERT_EQ(TurnOfYear(sim.CurrentTurn) % popTaxesContFrequency, 0);
      before = LandRegions(sim);
      for (const char* tag : testing::DemoFactionTags)
        wine[tag] = sim.FindFactionByTag(tag)->GetResource(PopulationWine);
    });
    ResetLogger();
    ASSERT_TRUE(HostTurn(testing::DemoTurnFile));
  }

  int32_t turn = 0;
  std::map<int32_t, RegionState> before;
  std::map<std::string, int32_t> wine;
};

TEST_F(HostedPopulationTest, ThePeopleGrowConvertAndDevelopAndARiverTownFoundsItsCity) {
  ASSERT_EQ(rulSocialMode, 2) << "the mod's rules";
  ASSERT_NO_FATAL_FAILURE(HostTheFirstTurn());
  EXPECT_EQ(CountLogLinesWith({"Exception caught:"}), 0);
  EXPECT_GE(CountLogLinesWith({"Population Variation in region"}), 1);
  EXPECT_GE(CountLogLinesWith({"Social Class change in", "Portovessa", "Workers gained 1"}), 1);
  EXPECT_GE(CountLogLinesWith({"Population migration from", "to", "Portovessa", "New Worker-Class count:"}), 1);

  InspectHostFile([&](TGameSim& sim) {
    const std::map<int32_t, RegionState> after = LandRegions(sim);
    ASSERT_EQ(after.size(), before.size());
    int64_t peopleBefore = 0, peopleAfter = 0;
    for (const auto& [uid, was] : before) {
      const RegionState& is = after.at(uid);
      SCOPED_TRACE(sim.RegionCmns->Get(uid)->Name);
      // Every region grows or shrinks by its rate; no region stands still.
      EXPECT_NE(is.Population, was.Population);
      peopleBefore += was.Population;
      peopleAfter += is.Population;
      // Every region is below its owner's development target: one point up.
      EXPECT_EQ(is.Development, was.Development + devLvlVariationPerCheck);
    }
    // Emigration moves people between regions; the growth adds them.
    EXPECT_GT(peopleAfter, peopleBefore);
    // Portovessa's works offer more places than the port has workers: its
    // peasants and serviles take them up and its neighbours' workers move in,
    // far beyond what the growth alone brings.
    const RegionState& port = after.at(Region::Portovessa);
    EXPECT_GT(port.Workers, before.at(Region::Portovessa).Workers * 11 / 10);
    EXPECT_LT(port.Peasants, before.at(Region::Portovessa).Peasants);

    // The capitals and towns stand at the level their people support.
    const struct {
      int32_t region, level;
    } settled[] = {{Region::Ardenbourg, 5}, {Region::Kresnograd, 5}, {Region::Serenza, 5},
                   {Region::Drevansk, 2}, {Region::PortAldric, 2}, {Region::SantaVesta, 1}};
    for (const auto& city : settled) {
      EXPECT_EQ(before.at(city.region).CityLevel, city.level);
      EXPECT_EQ(after.at(city.region).CityLevel, city.level) << sim.RegionCmns->Get(city.region)->Name;
    }
    // Lisseau has outgrown its charter by three levels: it founds its city at
    // once, under its planned name, for Ardenia.
    ASSERT_EQ(before.at(Region::Lisseau).CityLevel, 0);
    const TStructure* founded = sim.RegionCmns->GetCity(Region::Lisseau);
    ASSERT_NE(founded, nullptr);
    EXPECT_TRUE(founded->GetDef() && founded->GetDef()->IsCity);
    EXPECT_EQ(founded->Name, "Lisseau-sur-Vessa");
    EXPECT_EQ(founded->Faction, sim.FindFactionByTag("ARD"));
    EXPECT_EQ(founded->Level, founded->GetDef() ? founded->GetDef()->BuildLevel : -1);
    EXPECT_TRUE(HasEventInRegion(*sim.FindFactionByTag("ARD"), Message::CityFounded, Region::Lisseau));
    // Portovessa's shipyards hold more people than its level: it rises one
    // level or waits, and the League is told when it rises.
    const int32_t portovessa = after.at(Region::Portovessa).CityLevel;
    EXPECT_TRUE(portovessa == 2 || portovessa == 3) << portovessa;
    EXPECT_EQ(HasEventInRegion(*sim.FindFactionByTag("MAR"), Message::CityGainedLevel, Region::Portovessa),
              portovessa == 3);
    // Only the regions whose people support a city may found one (Valmeuse's people stand at the edge of it: the
    // draws of the turn decide).
    for (const auto& [uid, was] : before)
      if (was.CityLevel == 0 && uid != Region::Lisseau && uid != Region::Gorelitsa && uid != Region::Boscarino &&
          uid != Region::Valmeuse) {
        EXPECT_EQ(after.at(uid).CityLevel, 0) << sim.RegionCmns->Get(uid)->Name;
      }

    // Each minority of a national region loses ground to the state's ethnic
    // group at the census.
    const struct {
      int32_t region, minority, state;
    } assimilations[] = {{Region::Montbrume, People::Volsk, People::Ardenian},
                         {Region::Vessaval, People::Marisc, People::Ardenian},
                         {Region::Kamenskoy, People::Ardenian, People::Volsk},
                         {Region::Lessovka, People::Ardenian, People::Volsk},
                         {Region::Ombrasca, People::Ardenian, People::Marisc}};
    for (const auto& a : assimilations) {
      SCOPED_TRACE(sim.RegionCmns->Get(a.region)->Name);
      EXPECT_LT(after.at(a.region).Ethnics.at(a.minority), before.at(a.region).Ethnics.at(a.minority));
      EXPECT_GT(after.at(a.region).Ethnics.at(a.state), before.at(a.region).Ethnics.at(a.state));
    }
    // Lessovka's Church of the Dawn loses ground to the Old Faith of
    // Volskaya's capital.
    EXPECT_LT(after.at(Region::Lessovka).Religions.at(People::ChurchOfTheDawn),
              before.at(Region::Lessovka).Religions.at(People::ChurchOfTheDawn));
    EXPECT_GT(after.at(Region::Lessovka).Religions.at(People::OldFaith),
              before.at(Region::Lessovka).Religions.at(People::OldFaith));
  });
}

TEST_F(HostedPopulationTest, ThePopulationBuysOnItsMarketAndPaysItsTaxesWithTheirMessagesAndHistory) {
  ASSERT_NO_FATAL_FAILURE(HostTheFirstTurn());
  EXPECT_EQ(CountLogLinesWith({"Exception caught:"}), 0);

  InspectHostFile([&](TGameSim& sim) {
    std::map<std::string, int32_t> census;
    for (const char* tag : testing::DemoFactionTags) {
      SCOPED_TRACE(tag);
      TFaction* faction = sim.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      const TFactionHistory& history = *faction->History;
      // The national market: the people bought foods, goods and wine, enough
      // of each to please them; the sales were taxed, the rest kept as
      // capital, and the nation is told.
      EXPECT_GT(history.GetTurnData(NationalSales, turn), 0);
      EXPECT_GT(history.GetTurnData(NationalConsumed, turn), 0);
      EXPECT_LT(faction->GetResource(PopulationWine), wine[tag]) << "wine is bought from the stock";
      // Grain, goods and wine each meet their need: 80 + 50 + 30 hundredths.
      EXPECT_EQ(history.GetTurnData(NationalContentment, turn), 160);
      EXPECT_EQ(EventsOfType(*faction, Message::NationalMarket).size(), 1u);
      const std::vector<const TGameEvent*> taxes = EventsTitled(*faction, "strNationalMarketTaxesResult");
      ASSERT_EQ(taxes.size(), 1u);
      // Corporate tax, excise and tariff, then their sum, which the history keeps.
      const int32_t collected = history.GetTurnData(NationalTaxes, turn);
      EXPECT_GT(collected, 0);
      EXPECT_EQ(std::stoi(taxes[0]->Param1) + std::stoi(taxes[0]->Param2) + std::stoi(taxes[0]->Param3), collected);
      EXPECT_EQ(taxes[0]->Param4, std::to_string(collected));
      // Of the demo's nations only Volskaya holds colonies (the Eastern Marches, its colonial area): the others
      // sell and tax nothing there, and Volskaya's census is also collected in its colonies.
      const bool colonies = std::string(tag) == "VOL";
      for (const int32_t code : {ColonialSales, ColonialTaxes, ColonialConsumed, CensusColonies, IncomeColonies})
        if (!colonies) {
          EXPECT_EQ(history.GetTurnData(code, turn), 0) << code;
        }
      if (colonies) {
        EXPECT_GT(history.GetTurnData(CensusColonies, turn), 0);
      }
      // The census is collected at home (and in the colonies) and reported with its amount; the income tax waits
      // for a total war.
      census[tag] = history.GetTurnData(CensusHome, turn) + history.GetTurnData(CensusColonies, turn);
      EXPECT_GT(history.GetTurnData(CensusHome, turn), 0);
      const std::vector<const TGameEvent*> censusMessages = EventsTitled(*faction, "strPopulationTaxOnCensus");
      ASSERT_EQ(censusMessages.size(), 1u);
      EXPECT_EQ(censusMessages[0]->Param1, std::to_string(census[tag]));
      EXPECT_EQ(history.GetTurnData(IncomeHome, turn), 0);
      EXPECT_TRUE(EventsTitled(*faction, "strPopulationTaxOnIncome").empty());
    }
    // Volskaya's census rate of 25 yields half as much again as Ardenia's 10
    // from a people of about the same size.
    EXPECT_GT(2 * census["VOL"], 3 * census["ARD"]);

    // Volskaya's heavy census weighs on its people: regions whose contentment
    // falls across a mark are reported with their old and new contentment.
    // Ardenia's light taxes discontent nobody.
    const std::vector<const TGameEvent*> losses =
        EventsTitled(*sim.FindFactionByTag("VOL"), "strPopulationContentTaxLose");
    EXPECT_FALSE(losses.empty());
    for (const TGameEvent* loss : losses) {
      SCOPED_TRACE(loss->Param1);
      ASSERT_GE(loss->RegionUID, 0);
      EXPECT_EQ(loss->Param1, sim.RegionCmns->Get(loss->RegionUID)->Name);
      EXPECT_GT(std::stoi(loss->Param2), std::stoi(loss->Param3));
    }
    EXPECT_TRUE(EventsTitled(*sim.FindFactionByTag("ARD"), "strPopulationContentTaxLose").empty());
  });
  // The tax levels' effect on each class is logged for every nation.
  EXPECT_GE(CountLogLinesWith({"Content Change from taxes", "Peasants"}), 3);
}

}  // namespace
}  // namespace tolk
