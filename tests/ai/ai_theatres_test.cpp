// The computer opponent's theatre set-up on the demo game: which theatres a faction takes, how they are widened,
// their powers and ratios, their order, the naval evaluation, the special regions and the dumps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_own_values.h"
#include "ai/ai_region_reach.h"
#include "ai/ai_world_fixture.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

namespace {

constexpr int32_t Western = 11, Eastern = 12, Southern = 13, Seas = 14;

std::set<int32_t> AreaUIDs(const TFaction& faction) {
  std::set<int32_t> uids;
  for (const auto& area : faction.AIAreas) uids.insert(area->UID);
  return uids;
}

std::set<int32_t> AsSet(const TIntList& list) { return std::set<int32_t>(list.begin(), list.end()); }

std::string Fixed2(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

class AITheatresTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    SavedAgressivity = AIAgressivity;
    SavedFullDebug = FullDebug;
    SavedFolder = AILogsFolder;
    SavedLogs = LogsFolder;
    // Dumps are written only inside the Logs folder: the scratch folder's.
    LogsFolder = Scratch.Root + "Logs";
    AILogsFolder = Scratch.Root + "Logs\\AI\\";
    Scratch.Write("Logs/AI/keep.txt", "");
    AIAgressivity = 1;
    FullDebug = false;
    LogBuffers[ChannelAI].clear();
  }
  void TearDown() override {
    AIAgressivity = SavedAgressivity;
    FullDebug = SavedFullDebug;
    AILogsFolder = SavedFolder;
    LogsFolder = SavedLogs;
  }

  void MakePeace() {
    for (int32_t i = 0; i < Game.Factions->Count(); ++i)
      for (int32_t j = 0; j < Game.Factions->Count(); ++j) {
        TFaction* a = Game.Factions->GetFaction(i);
        TFaction* b = Game.Factions->GetFaction(j);
        if (a != b) a->AlterRelationship(b, 10, false);
      }
    ASSERT_FALSE(Ard->IsAtWar());
    ASSERT_FALSE(Vol->IsAtWar());
    ASSERT_FALSE(Mar->IsAtWar());
  }

  TArea* Theatre(TFaction& faction, int32_t uid) {
    for (const auto& area : faction.AIAreas)
      if (area->UID == uid) return area.get();
    return nullptr;
  }

  int32_t IndexOf(const TFaction& faction, int32_t uid) {
    for (size_t i = 0; i < faction.AIAreas.size(); ++i)
      if (faction.AIAreas[i]->UID == uid) return static_cast<int32_t>(i);
    return -1;
  }

  void BlockRegions(const TIntList& regions, int32_t state) {
    for (int32_t uid : regions) Game.RegionCmns->Get(uid)->BlockState = state;
  }

  // The AI log lines written so far, in order.
  const std::vector<std::string>& AILines() { return LogBuffers[ChannelAI]; }
  int32_t FirstLineWith(const std::string& text) {
    const auto& lines = AILines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int32_t>(i);
    return -1;
  }

  std::string Dump(const std::string& name) { return Scratch.Read("Logs/AI/" + name); }

  int32_t SavedAgressivity = 1;
  bool SavedFullDebug = false;
  std::string SavedFolder, SavedLogs;
};

// ---- Which theatres a faction takes ----

TEST_F(AITheatresTest, AFactionTakesTheTheatresItStandsInAndAtWarTheirNeighbours) {
  struct Case {
    const char* name;
    const char* tag;
    bool atWar;
    std::set<int32_t> expected;
    std::vector<std::string> adding;  // the "0 unit but adding" lines expected
  };
  const std::vector<Case> cases = {
      {"major at war, stacks in three theatres", "ARD", true, {Western, Eastern, Southern, Seas},
       {"0 unit but adding 13 Southern Tolkia adjacent to 11 Western Tolkia"}},
      {"major at war in one theatre gains the adjacent ones", "MAR", true, {Western, Eastern, Southern, Seas},
       {"0 unit but adding 11 Western Tolkia adjacent to 13 Southern Tolkia",
        "0 unit but adding 12 Eastern Tolkia and the Volsk Marches adjacent to 13 Southern Tolkia",
        "0 unit but adding 14 Tolkian Seas adjacent to 13 Southern Tolkia"}},
      {"non-major without stacks gets none at war", "CMN", true, {}, {}},
      // The cases below make peace between everybody.
      {"major at peace keeps only its own", "ARD", false, {Western, Eastern, Seas}, {}},
      {"major at peace in one theatre", "MAR", false, {Southern}, {}},
      {"non-major without stacks gets none at peace", "CMN", false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.atWar) MakePeace();
    TFaction* faction = Game.FindFactionByTag(c.tag);
    ASSERT_NE(faction, nullptr);
    LogBuffers[ChannelAI].clear();
    ASSERT_TRUE(faction->AIInitTheaters());
    EXPECT_EQ(AreaUIDs(*faction), c.expected);
    EXPECT_EQ(CountLogLines("0 unit but adding"), static_cast<int>(c.adding.size()));
    for (const std::string& line : c.adding) EXPECT_EQ(CountLogLines(line), 1) << line;
    // The core regions are the theatre's own, whichever way it was taken.
    for (const auto& area : faction->AIAreas) EXPECT_EQ(AsSet(area->AIRegions), AsSet(*Theaters->Get(
                                                  Theaters->IndexOf(Areas->Get(area->UID)))));
  }
}

TEST_F(AITheatresTest, ANonMajorAtWarTakesOnlyTheTheatresItStandsIn) {
  Mar->SetFactionKind(1);
  ASSERT_TRUE(Mar->IsAtWar());
  ASSERT_TRUE(Mar->AIInitTheaters());
  EXPECT_EQ(AreaUIDs(*Mar), (std::set<int32_t>{Southern}));
  EXPECT_EQ(CountLogLines("0 unit but adding"), 0);
}

TEST_F(AITheatresTest, AFactionNeverTakesATheatreWhoseRegionsAreAllBlocked) {
  TArea* eastern = Areas->Get(Eastern);
  // One open region is enough to keep the theatre.
  TIntList allButOne;
  for (int32_t i = 1; i < eastern->Count(); ++i) allButOne.Add(eastern->Get(i));
  BlockRegions(allButOne, 1);
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_TRUE(AreaUIDs(*Ard).count(Eastern));

  BlockRegions(*eastern, 1);
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_FALSE(AreaUIDs(*Ard).count(Eastern));
  EXPECT_TRUE(AreaUIDs(*Ard).count(Western));
}

// ---- Widening ----

TEST_F(AITheatresTest, TheatresWhereTheFactionStandsWidenByThreeStepsBelowTwelveFactionsAndByTwoFromTwelve) {
  const auto reach = [&](int32_t first, int32_t steps) {
    TIntList list;
    RegionDefs->GetRegionsList(first, list, steps, true, nullptr);
    return AsSet(list);
  };
  TArea* western = Areas->Get(Western);
  const int32_t first = western->Get(0);
  std::set<int32_t> three = AsSet(*western), two = AsSet(*western), one = AsSet(*western);
  for (int32_t uid : reach(first, 3)) three.insert(uid);
  for (int32_t uid : reach(first, 2)) two.insert(uid);
  for (int32_t uid : reach(first, 1)) one.insert(uid);
  ASSERT_NE(three, two);  // the demo map tells the widths apart

  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_EQ(AsSet(*Theatre(*Ard, Western)), three);
  // Each region once, and the region text follows the list.
  EXPECT_EQ(static_cast<size_t>(Theatre(*Ard, Western)->Count()), three.size());
  EXPECT_EQ(Theatre(*Ard, Western)->ListText, Theatre(*Ard, Western)->WriteToStr());
  // A theatre taken only for its neighbour widens by one step.
  TArea* southern = Areas->Get(Southern);
  std::set<int32_t> southernOne = AsSet(*southern);
  for (int32_t uid : reach(southern->Get(0), 1)) southernOne.insert(uid);
  EXPECT_EQ(AsSet(*Theatre(*Ard, Southern)), southernOne);

  // Eleven factions still widen by three, twelve by two.
  for (int32_t uid = 1000100; Game.Factions->Count() < 11; ++uid)
    Game.Factions->AddFaction(TFaction::CreateWithUID(Game.Factions, uid));
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_EQ(AsSet(*Theatre(*Ard, Western)), three);
  Game.Factions->AddFaction(TFaction::CreateWithUID(Game.Factions, 1000200));
  ASSERT_EQ(Game.Factions->Count(), 12);
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_EQ(AsSet(*Theatre(*Ard, Western)), two);
}

TEST_F(AITheatresTest, PeacefulTheatresWidenByOneStepAndLoseRegionsBlockedForGood) {
  MakePeace();
  TArea* western = Areas->Get(Western);
  TIntList list;
  RegionDefs->GetRegionsList(western->Get(0), list, 1, true, nullptr);
  std::set<int32_t> one = AsSet(*western);
  for (int32_t uid : list) one.insert(uid);
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_EQ(AsSet(*Theatre(*Ard, Western)), one);

  // Blocked for good (2) leaves the list; blocked (1) stays.
  TIntList forGood, blocked;
  forGood.Add(western->Get(1));
  blocked.Add(western->Get(2));
  BlockRegions(forGood, 2);
  BlockRegions(blocked, 1);
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_FALSE(Theatre(*Ard, Western)->Contains(western->Get(1)));
  EXPECT_TRUE(Theatre(*Ard, Western)->Contains(western->Get(2)));
  EXPECT_TRUE(Theatre(*Ard, Western)->InAIRegions(western->Get(1)));
}

// ---- Powers and ratios ----

TEST_F(AITheatresTest, InPeaceEveryEnemyPowerIsZeroAndEveryRatioIsItsShareOfTheOwnPower) {
  MakePeace();
  ASSERT_TRUE(Ard->AIInitTheaters());
  ASSERT_FALSE(Ard->AIAreas.empty());
  for (const auto& area : Ard->AIAreas) {
    SCOPED_TRACE(area->InternalName);
    EXPECT_EQ(area->OppPowLand, 0);
    EXPECT_EQ(area->OppPowNav, 0);
    EXPECT_EQ(area->OppLandCoreValue, 0);
    EXPECT_EQ(area->OppNavCoreValue, 0);
    EXPECT_DOUBLE_EQ(area->LandRatio, std::clamp(area->OwnPowLand * 0.85, 0.2, 5.0));
    EXPECT_DOUBLE_EQ(area->NavRatio, std::clamp(area->OwnPowNav * 0.85, 0.2, 5.0));
    EXPECT_DOUBLE_EQ(area->LandCoreRatio, std::clamp(area->OwnLandCoreValue * 0.85, 0.2, 5.0));
  }
  EXPECT_GT(Theatre(*Ard, Western)->OwnPowLand, 0);
  EXPECT_DOUBLE_EQ(Theatre(*Ard, Western)->LandRatio, 5.0);  // the demo's army is far above 5 / 0.85
  for (int32_t i = 0; i < Ard->Regions->Count(); ++i) EXPECT_EQ(Ard->Regions->Get(i)->AIOppPower, 0);
}

// The two core values are asked together: the second takes the powers the first found. Both must equal what two
// calls one after the other give, for any two sets of lock percentages over units locked for different counts; and
// where finding a power writes a line, the second asks again, so that the lines are those of two calls.
TEST_F(AITheatresTest, UnitValuesAskedTogetherEqualTwoCallsAndAskAgainWhereFindingAPowerWroteALine) {
  ASSERT_TRUE(Ard->AIInitTheaters());
  const TIntList& core = Theatre(*Ard, Western)->AIRegions;
  const TRegionCmns& commons = *Game.RegionCmns;
  std::vector<TUnit*> units;
  for (const int32_t regionUID : core) {
    const TRegionCmn* common = commons.Get(regionUID);
    if (!common) continue;
    for (int32_t i = 0; i < common->Groups->Count(); ++i) {
      TGroup* group = common->Groups->Get(i);
      if (group->FactionUID != Ard->UID) continue;
      for (int32_t u = 0; u < group->Count(); ++u)
        if (group->GetUnit(u)->GetKind() == 0) units.push_back(group->GetUnit(u));
    }
  }
  ASSERT_GE(units.size(), 4u);
  const std::vector<int32_t> lockTurns = {1, 2, -3, 7};
  for (size_t i = 0; i < lockTurns.size(); ++i) units[i]->LockTurns = lockTurns[i];
  using Pcts = std::array<int32_t, 5>;
  const auto single = [&](const Pcts& p) {
    return commons.GetFactionUnitsValueInArea(core, Ard->UID, 0, p[0], p[1], p[2], p[3], p[4]);
  };
  struct Case {
    Pcts first, second;
  };
  const std::vector<Case> cases = {{{100, 75, 50, 25, 10}, {0, 0, 0, 0, 0}},
                                   {{0, 0, 0, 0, 0}, {100, 75, 50, 25, 10}},
                                   {{10, 20, 30, 40, 50}, {100, 100, 100, 100, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first[0]);
    const auto [first, second] = commons.GetFactionUnitsValuesInArea(core, Ard->UID, 0, c.first, c.second);
    EXPECT_EQ(first, single(c.first));
    EXPECT_EQ(second, single(c.second));
    EXPECT_NE(first, second) << "the locked units must weigh differently";
  }
  // A model whose place in the table holds another UID is reported each time it is asked for.
  TModel* model = units[0]->GetSubUnit(0)->GetModel();
  ASSERT_NE(model, nullptr);
  const bool checked = Models->Checked;
  const int32_t uid = model->UID;
  Models->Checked = true;
  model->UID = uid + 100000;
  const uint64_t before = LogLinesAdded;
  const int32_t alone = single(cases[0].first) + single(cases[0].second);
  const uint64_t twoCalls = LogLinesAdded - before;
  const auto [first, second] = commons.GetFactionUnitsValuesInArea(core, Ard->UID, 0, cases[0].first, cases[0].second);
  const uint64_t together = LogLinesAdded - before - twoCalls;
  model->UID = uid;
  Models->Checked = checked;
  EXPECT_GT(twoCalls, 0u);
  EXPECT_EQ(together, twoCalls);
  EXPECT_EQ(first + second, alone);
}

// The set-up sums its own values with the units' powers from one memo kept over every list it walks. Each value
// must be what the commons give for the same list, kind and lock percentages, whatever walks came before it, for
// units locked for each count; and a power whose working-out writes a line is asked again by every walk, so that
// the walks write the lines the commons' walks write.
TEST_F(AITheatresTest, OwnValuesFromOneMemoEqualTheCommonsAndAskAgainWhereFindingAPowerWroteALine) {
  ASSERT_TRUE(Ard->AIInitTheaters());
  const TRegionCmns& commons = *Game.RegionCmns;
  // The units of a kind in the faction's theatre cores whose power is large enough for every lock percentage to
  // change what they count for.
  const auto strongUnits = [&](int32_t kind) {
    std::vector<TUnit*> units;
    std::set<int32_t> seen;
    for (const auto& area : Ard->AIAreas)
      for (const int32_t regionUID : area->AIRegions) {
        const TRegionCmn* common = commons.Get(regionUID);
        if (!common || !seen.insert(regionUID).second) continue;
        for (int32_t i = 0; i < common->Groups->Count(); ++i) {
          TGroup* group = common->Groups->Get(i);
          if (group->FactionUID != Ard->UID) continue;
          for (int32_t u = 0; u < group->Count(); ++u)
            if (group->GetUnit(u)->GetKind() == kind && group->GetUnit(u)->GetPower() >= 10)
              units.push_back(group->GetUnit(u));
        }
      }
    return units;
  };
  const std::vector<TUnit*> land = strongUnits(0), naval = strongUnits(2);
  // Every lock count, both signs and a count past the fourth, among the units of both kinds.
  const std::vector<int32_t> landLocks = {1, 2, -3, 7}, navalLocks = {4, -5, -1};
  ASSERT_GE(land.size(), landLocks.size());
  ASSERT_GE(naval.size(), navalLocks.size() + 1);
  for (size_t i = 0; i < landLocks.size(); ++i) land[i]->LockTurns = landLocks[i];
  for (size_t i = 0; i < navalLocks.size(); ++i) naval[i]->LockTurns = navalLocks[i];
  std::vector<const TIntList*> lists;
  for (const auto& area : Ard->AIAreas) {
    lists.push_back(area.get());
    lists.push_back(&area->AIRegions);
  }
  using Pcts = std::array<int32_t, 5>;
  struct Case {
    const TIntList* regions;
    int32_t kind;
    Pcts pcts;
  };
  const Pcts nothing{0, 0, 0, 0, 0}, less{100, 75, 50, 25, 10}, each{10, 20, 30, 40, 50};
  // Every list of every theatre, for both kinds and three sets of percentages, one after the other.
  std::vector<Case> cases;
  for (const TIntList* regions : lists)
    for (const int32_t kind : {0, 2})
      for (const Pcts& pcts : {nothing, less, each}) cases.push_back({regions, kind, pcts});
  const auto fromCommons = [&](const Case& c) {
    return commons.GetFactionUnitsValueInArea(*c.regions, Ard->UID, c.kind, c.pcts[0], c.pcts[1], c.pcts[2],
                                              c.pcts[3], c.pcts[4]);
  };
  TOwnUnitPowers powers;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_EQ(OwnUnitsValue(commons, *c.regions, Ard->UID, c.kind, c.pcts, powers), fromCommons(c));
  }
  // A model whose place in the table holds another UID is reported each time it is asked for.
  TModel* model = naval.back()->GetSubUnit(0)->GetModel();
  ASSERT_NE(model, nullptr);
  const bool checked = Models->Checked;
  const int32_t uid = model->UID;
  Models->Checked = true;
  model->UID = uid + 100000;
  uint64_t before = LogLinesAdded;
  int64_t commonsSum = 0;
  for (const Case& c : cases) commonsSum += fromCommons(c);
  const uint64_t commonsLines = LogLinesAdded - before;
  before = LogLinesAdded;
  TOwnUnitPowers fresh;
  int64_t memoSum = 0;
  for (const Case& c : cases) memoSum += OwnUnitsValue(commons, *c.regions, Ard->UID, c.kind, c.pcts, fresh);
  const uint64_t memoLines = LogLinesAdded - before;
  model->UID = uid;
  Models->Checked = checked;
  EXPECT_GT(commonsLines, 0u);
  EXPECT_EQ(memoLines, commonsLines);
  EXPECT_EQ(memoSum, commonsSum);
}

TEST_F(AITheatresTest, TheatrePowersAreTheUnitValuesOfTheWidenedAndCoreRegionsCountedOnce) {
  ASSERT_TRUE(Ard->AIInitTheaters());
  TArea& western = *Theatre(*Ard, Western);
  const TRegionCmns& commons = *Game.RegionCmns;
  EXPECT_EQ(western.OwnPowLand, commons.GetFactionUnitsValueInArea(western, Ard->UID, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(western.OwnLandCoreValue,
            commons.GetFactionUnitsValueInArea(western.AIRegions, Ard->UID, 0, 100, 75, 50, 25, 10));
  EXPECT_EQ(western.OppPowLand, commons.GetEnemyUnitsValueInArea(western, Ard->UID, 0, 100, 75, 50, 25, 10));
  EXPECT_GT(western.OwnPowLand, 0);
  EXPECT_GT(western.OppPowLand, 0);  // Volsk stacks stand in the west
  EXPECT_EQ(western.GarrisonDensity,
            static_cast<int32_t>(std::nearbyint(static_cast<double>(western.OwnLandCoreValueFull) /
                                                std::max(1, western.LightElements + western.HeavyElements))));
  // A second set-up in the same turn finds the same figures: nothing is added on top of the first.
  const int32_t own = western.OwnPowLand, opp = western.OppPowLand;
  ASSERT_TRUE(Ard->AIInitTheaters());
  EXPECT_EQ(Theatre(*Ard, Western)->OwnPowLand, own);
  EXPECT_EQ(Theatre(*Ard, Western)->OppPowLand, opp);
}

TEST_F(AITheatresTest, AggressivenessAndTheGuidesAggroScaleTheRatiosWithinTheirBounds) {
  struct Case {
    int32_t agressivity;
    int32_t aggro;  // 0: none from the guide
    double factor;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {1, 0, 1.0, "AggroCoeff from script: 100"}, {0, 0, 0.75, "AggroCoeff from script: 100"},
      {2, 0, 1.25, "AggroCoeff from script: 100"}, {3, 0, 1.0, "AggroCoeff from script: 100"},
      {1, 50, 0.5, "AggroCoeff from script: 50"},  {2, 200, 2.5, "AggroCoeff from script: 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.agressivity) + " / " + std::to_string(c.aggro));
    AIAgressivity = c.agressivity;
    Mar->AIGuide.Aggro.Clear();
    if (c.aggro > 0) Mar->AIGuide.Aggro.SetValue(Southern, c.aggro, false, false);
    LogBuffers[ChannelAI].clear();
    ASSERT_TRUE(Mar->AIInitTheaters());
    const TArea& southern = *Theatre(*Mar, Southern);
    const double plain = static_cast<double>(southern.OwnPowLand) / std::max(1, southern.OppPowLand) * 0.85;
    EXPECT_DOUBLE_EQ(southern.LandRatio, std::clamp(plain * c.factor, 0.2, 5.0));
    const double nav = static_cast<double>(southern.OwnPowNav) / std::max(1, southern.OppPowNav) * 0.85;
    EXPECT_DOUBLE_EQ(southern.NavRatio, std::clamp(nav * c.factor, 0.2, 5.0));
    EXPECT_EQ(CountLogLinesWith({"Theater: 13 SouthernTolkia", c.shown}), 1);
    // The guide scales only its own theatre.
    const TArea& western = *Theatre(*Mar, Western);
    const double west = static_cast<double>(western.OwnPowLand) / std::max(1, western.OppPowLand) * 0.85;
    const double agr = c.agressivity == 0 ? 0.75 : c.agressivity == 2 ? 1.25 : 1.0;
    EXPECT_DOUBLE_EQ(western.LandRatio, std::clamp(west * agr, 0.2, 5.0));
  }
}

TEST_F(AITheatresTest, TheTheatreLineNamesThePowersRatiosAndRegionCounts) {
  MakePeace();
  ASSERT_TRUE(Ard->AIInitTheaters());
  const TArea& w = *Theatre(*Ard, Western);
  const std::string line = "Theater: 11 WesternTolkia AggroCoeff from script: 100 OwnPow Land: " +
                           std::to_string(w.OwnPowLand) + " OppPow Land: 0 OwnPow Nav : " +
                           std::to_string(w.OwnPowNav) + " OppPow Nav : 0 Ratio Land/LandCore: " +
                           Fixed2(w.LandRatio) + " " + Fixed2(w.LandCoreRatio) +
                           " Ratio Nav/NavCore: " + Fixed2(w.NavRatio) + " " + Fixed2(w.NavCoreRatio);
  EXPECT_EQ(CountLogLines(line), 1) << line;
  EXPECT_EQ(CountLogLinesWith({"Theater: 11 WesternTolkia", "Reg Count: " + std::to_string(w.AIRegions.Count()) +
                                                              " > " + std::to_string(w.Count())}),
            1);
  EXPECT_EQ(CountLogLines("Entering Faction.AIInitTheaters (_FIT_)"), 1);
  EXPECT_EQ(CountLogLines("_FIT_ Ended AIInitTheaters"), 1);
}

// ---- Local ratios ----

TEST_F(AITheatresTest, LocalRatiosStayWithinAFactorThreeOfTheirTheatreAndWithinTheBounds) {
  ASSERT_TRUE(Ard->AIInitTheaters());
  int32_t checked = 0;
  for (int32_t i = 0; i < Ard->Regions->Count(); ++i) {
    const TRegion* record = Ard->Regions->Get(i);
    if (!RegionDefs->IsLandRegion(record->UID)) {
      EXPECT_DOUBLE_EQ(record->LocalRatio, 1.0) << record->UID;
      continue;
    }
    SCOPED_TRACE(record->UID);
    EXPECT_GE(record->LocalRatio, 0.2);
    EXPECT_LE(record->LocalRatio, 5.0);
    const TArea* theatre = Ard->GetTheaterOfRegion(record->UID);
    if (!theatre || !theatre->IsLandArea()) continue;
    EXPECT_GE(record->LocalRatio, std::max(0.2, theatre->LandRatio / 3) - 1e-9);
    EXPECT_LE(record->LocalRatio, std::min(5.0, theatre->LandRatio * 3) + 1e-9);
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // The Volsk stacks the faction sees count against it in their regions.
  int32_t opposed = 0;
  for (int32_t i = 0; i < Ard->Regions->Count(); ++i)
    if (RegionDefs->IsLandRegion(Ard->Regions->Get(i)->UID) && Ard->Regions->Get(i)->AIOppPower > 0) ++opposed;
  EXPECT_GT(opposed, 0);
}

TEST_F(AITheatresTest, ALocalRatioSumsThePowersOfTheOpenLandRegionsAroundIt) {
  // A region with enemy power near the faction is blocked: no region around it counts its power any more, while
  // the regions around still count each other.
  ASSERT_TRUE(Ard->AIInitTheaters());
  int32_t opposed = -1;
  for (int32_t i = 0; i < Ard->Regions->Count() && opposed < 0; ++i) {
    const TRegion* record = Ard->Regions->Get(i);
    if (RegionDefs->IsLandRegion(record->UID) && record->AIOppPower > 0) opposed = record->UID;
  }
  ASSERT_GE(opposed, 0);
  TIntList blocked;
  blocked.Add(opposed);
  BlockRegions(blocked, 1);
  ASSERT_TRUE(Ard->AIInitTheaters());
  int32_t near = 0;
  for (int32_t i = 0; i < Ard->Regions->Count(); ++i) {
    const TRegion* record = Ard->Regions->Get(i);
    if (!RegionDefs->IsLandRegion(record->UID)) continue;
    SCOPED_TRACE(record->UID);
    TIntList around;
    RegionDefs->GetRegionsList(record->UID, around, 3, true, nullptr);
    int64_t own = 0, opp = 0;
    for (int32_t uid : around) {
      if (uid == opposed) ++near;
      if (Game.RegionCmns->Get(uid)->BlockState != 0 || !RegionDefs->IsLandRegion(uid)) continue;
      if (const TRegion* other = Ard->Regions->Fetch(uid, false)) {
        own += other->AIOwnPower;
        opp += other->AIOppPower;
      }
    }
    double local = static_cast<double>(own) / static_cast<double>(std::max<int64_t>(1, opp));
    local = std::max(local, 1.0 - 2.0 * static_cast<double>(opp) / 300.0);
    if (const TArea* theatre = Ard->GetTheaterOfRegion(record->UID); theatre && theatre->IsLandArea())
      local = std::clamp(local, theatre->LandRatio / 3.0, theatre->LandRatio * 3.0);
    EXPECT_DOUBLE_EQ(record->LocalRatio, std::clamp(local, 0.2, 5.0));
  }
  EXPECT_GT(near, 1);  // the blocked region is around others than itself
}

TEST_F(AITheatresTest, TheGuidesAggroAndAggressivenessScaleLocalRatios) {
  // Ardenia's southern theatre ratio stays at its ceiling of 5 under every scaling below, so its bounds on the
  // local ratios stay put and only the scaling of the local ratio itself shows.
  ASSERT_TRUE(Ard->AIInitTheaters());
  ASSERT_DOUBLE_EQ(Theatre(*Ard, Southern)->LandRatio, 5.0);
  std::vector<std::pair<int32_t, double>> plain;
  for (int32_t uid : Theatre(*Ard, Southern)->AIRegions) {
    const double ratio = Ard->Regions->Fetch(uid, false)->LocalRatio;
    if (RegionDefs->IsLandRegion(uid) && ratio < 5.0) plain.emplace_back(uid, ratio);
  }
  ASSERT_FALSE(plain.empty());
  struct Case {
    int32_t agressivity, aggro;
    double factor;
  };
  for (const Case& c : {Case{2, 0, 1.25}, Case{0, 0, 0.75}, Case{1, 200, 2.0}, Case{0, 200, 1.5}}) {
    SCOPED_TRACE(std::to_string(c.agressivity) + " / " + std::to_string(c.aggro));
    AIAgressivity = c.agressivity;
    Ard->AIGuide.Aggro.Clear();
    if (c.aggro > 0) Ard->AIGuide.Aggro.SetValue(Southern, c.aggro, false, false);
    ASSERT_TRUE(Ard->AIInitTheaters());
    ASSERT_DOUBLE_EQ(Theatre(*Ard, Southern)->LandRatio, 5.0);
    for (const auto& [uid, ratio] : plain)
      EXPECT_DOUBLE_EQ(Ard->Regions->Fetch(uid, false)->LocalRatio, std::clamp(ratio * c.factor, 0.2, 5.0)) << uid;
  }
}

// ---- Theatre order ----

TEST_F(AITheatresTest, TheTheatreOrderWeighsStrategicValuesByTheRatioAndTheGuidesPrevalence) {
  MakePeace();
  ASSERT_TRUE(Ard->AIInitTheaters());
  struct Case {
    int32_t uid;
    double ratio;
    int32_t own, all, prevalence;
    int32_t ordered, newOwn;
  };
  // r > 1: d = all / r; otherwise d = round(r x all + (1 - r) x own); a prevalence scales d; 100 x max(d, 1).
  const std::vector<Case> cases = {
      {Western, 0.5, 10, 30, 0, 2000, 20},
      {Eastern, 2.0, 7, 30, 0, 1500, 15},
      {Seas, 1.0, 0, 0, 0, 100, 0},
  };
  for (const Case& c : cases) {
    TArea& area = *Theatre(*Ard, c.uid);
    area.LandRatio = c.ratio;
    area.StratValueOwn = c.own;
    area.StratValueAll = c.all;
  }
  Engine->OrderTheatres(*Ard);
  ASSERT_EQ(Engine->TheaterOrder.Count(), 3);
  std::vector<int32_t> values;
  for (int32_t i = 0; i < 3; ++i) values.push_back(Engine->TheaterOrder.Values().Get(i));
  EXPECT_EQ(values, (std::vector<int32_t>{2000, 1500, 100}));
  EXPECT_EQ(Engine->TheaterOrder.Keys().Get(0), IndexOf(*Ard, Western));
  EXPECT_EQ(Engine->TheaterOrder.Keys().Get(2), IndexOf(*Ard, Seas));
  for (const Case& c : cases) EXPECT_EQ(Theatre(*Ard, c.uid)->StratValueOwn, c.newOwn) << c.uid;
  // All := All x round(d / max(1, Own)), with the Own before it was rewritten.
  EXPECT_EQ(Theatre(*Ard, Western)->StratValueAll, 30 * 2);
  EXPECT_EQ(Theatre(*Ard, Eastern)->StratValueAll, 30 * 2);
  EXPECT_EQ(CountLogLines("Theater Prevalences WesternTolkia Ordered Value: 2000"), 1);
  EXPECT_EQ(CountLogLines("Theater Prevalences TolkianSeas Ordered Value: 100"), 1);

  // A prevalence of 50 halves the western theatre's value and sends it behind the eastern one.
  Theatre(*Ard, Western)->LandRatio = 0.5;
  Theatre(*Ard, Western)->StratValueOwn = 10;
  Theatre(*Ard, Western)->StratValueAll = 30;
  Ard->AIGuide.TheaPrev.SetValue(Western, 50, false, false);
  Theatre(*Ard, Eastern)->StratValueAll = 30;
  Engine->OrderTheatres(*Ard);
  EXPECT_EQ(Engine->TheaterOrder.Keys().Get(0), IndexOf(*Ard, Eastern));
  EXPECT_EQ(Engine->TheaterOrder.Values().Get(1), 1000);
}

// ---- Naval evaluation ----

TEST_F(AITheatresTest, TheDemoHasANavalTheatreWithHarboursOnItsCoasts) {
  const TArea* seas = Areas->Get(Seas);
  ASSERT_NE(seas, nullptr);
  EXPECT_TRUE(seas->IsGrandArea());
  EXPECT_FALSE(seas->IsLandArea());
  EXPECT_TRUE(seas->IsAllWater);
  int32_t coastalHarbours = 0;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    if (!RegionDefs->IsLandRegion(uid) || !Game.RegionCmns->GetHarbor(uid)) continue;
    TIntList waters;
    RegionDefs->GetAdjWaterRegionsList(uid, waters, false);
    if (std::any_of(waters.begin(), waters.end(), [&](int32_t w) { return seas->Contains(w); })) ++coastalHarbours;
  }
  EXPECT_GE(coastalHarbours, 2);
}

TEST_F(AITheatresTest, TheNavalEvaluationSpreadsHarbourValuesToTheWaterAndCapsThemAtTheIntegerRange) {
  FullDebug = true;
  ASSERT_TRUE(Ard->AIInitTheaters());
  TArea& seas = *Theatre(*Ard, Seas);
  // Port-Aldric's region (15) is an Ardenian harbour next to the seas, with an Ardenian stack in it.
  if (!seas.Contains(15)) seas.Add(15);
  Ard->AIGuide.LocalInterest.SetValue(15, 2000000000, false, false);
  LogBuffers[ChannelAI].clear();
  Engine->CalcNavalTheater(*Ard, seas);

  TIntList waters;
  RegionDefs->GetAdjWaterRegionsList(15, waters, false);
  int32_t capped = 0;
  for (int32_t water : waters) {
    if (!seas.Contains(water)) continue;
    EXPECT_EQ(Ard->Regions->Fetch(water, false)->AISelfNav, std::numeric_limits<int32_t>::max()) << water;
    ++capped;
  }
  EXPECT_GT(capped, 0);
  for (int32_t uid : seas) {
    const TRegion* record = Ard->Regions->Fetch(uid, false);
    EXPECT_GE(record->AISelfNav, 0) << uid;
    EXPECT_EQ(record->SpreadCounter, 0) << uid;
    if (RegionDefs->IsLandRegion(uid) && !Game.RegionCmns->GetHarbor(uid)) {
      EXPECT_EQ(record->AISelfNav, 0) << uid;
    }
  }
  // A naval theatre's headquarters is its best harbour region: the first of the strictly highest own harbour level.
  int32_t best = seas.Get(0);
  for (int32_t uid : seas)
    if (Ard->Regions->Fetch(uid, false)->AIOwnHarbor > Ard->Regions->Fetch(best, false)->AIOwnHarbor) best = uid;
  EXPECT_EQ(seas.HQRegion, best);
  EXPECT_EQ(CountLogLinesWith({"Making Naval Values Map: 14 Tolkian Seas Overall power(self):", "Nav Ratio:"}), 1);
  const std::string file = Dump("!ARD" + std::to_string(Game.CurrentTurn) + "_TolkianSeas_NavalEvaluation.txt");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.substr(0, file.find("\r\n")), "Theater: 14 TolkianSeas Nav Ratio: " + Fixed2(seas.NavRatio));
  EXPECT_NE(file.find(" NavalVal:2147483647"), std::string::npos);
}

TEST_F(AITheatresTest, WaterRegionsGainFromTheirNeighboursEvenWithoutHarbours) {
  ASSERT_TRUE(Vol->AIInitTheaters());
  TArea& seas = *Theatre(*Vol, Seas);
  Engine->CalcNavalTheater(*Vol, seas);
  // Every water region of the list has linked water or land regions: 5 for each land, 10 for each water
  // neighbour of a listed water region, squared and divided by 1000.
  int32_t positive = 0;
  for (int32_t uid : seas)
    if (RegionDefs->IsWaterRegion(uid) && Vol->Regions->Fetch(uid, false)->AISelfNav > 0) ++positive;
  EXPECT_GT(positive, 0);
}

// ---- Special regions ----

TEST_F(AITheatresTest, SpecialRegionsWithoutAScoringCandidateAreNone) {
  MakePeace();
  Engine->AtPeace = true;
  Engine->MarkAllowedRegions(*Ard);
  ASSERT_TRUE(Ard->AIInitTheaters());
  TArea& western = *Theatre(*Ard, Western);
  EXPECT_EQ(Engine->FindMaxNeedRegion(*Ard, western), nullptr);
  EXPECT_EQ(Engine->FindMaxValueRegion(*Ard, western), nullptr);
  EXPECT_EQ(Engine->FindMaxPickRegion(*Ard, western), nullptr);
  EXPECT_EQ(Engine->FindHQRegion(*Ard, western, true), nullptr);
  ASSERT_TRUE(Engine->CalcMaxRegionsAndDump(*Ard, western));
  EXPECT_EQ(western.MaxNeedRegion, -1);
  EXPECT_EQ(western.MaxValueRegion, -1);
  EXPECT_EQ(western.MaxPickRegion, -1);
  EXPECT_EQ(western.HQRegion, -1);
  // The naval gathering region is the harbours' business, not a scoring of the land values.
  const TRegion* gathering = Engine->FindBestHarborRegion(*Ard, western);
  EXPECT_EQ(western.NavalGatheringRegion, gathering ? gathering->UID : -1);
  EXPECT_EQ(CountLogLinesWith({"Theater 11 WesternTolkia HQReg: -1 <None> Max pick: <None> Max need: <None> Max Val: "
                               "<None> Naval Gathering: "}),
            1);
}

TEST_F(AITheatresTest, TheFindersKeepTheFirstLandRegionWithTheStrictlyHighestValue) {
  ASSERT_TRUE(Ard->AIInitTheaters());
  TArea& western = *Theatre(*Ard, Western);
  const auto set = [&](int32_t uid, int32_t need, int32_t self, int32_t pick) {
    TRegion* r = Ard->Regions->Fetch(uid, true);
    r->AINeed = need;
    r->AISelfVal = self;
    r->PickValue = pick;
  };
  // Core regions in list order 1, 2, 8, ...: equal values keep the first.
  set(1, 5, 1, 1);
  set(2, 5, 9, 1);
  set(8, 4, 9, 2);
  // A water region of the widened list never counts, however high.
  int32_t water = -1;
  for (int32_t uid : western)
    if (RegionDefs->IsWaterRegion(uid)) water = uid;
  ASSERT_NE(water, -1);
  set(water, 99, 99, 99);
  EXPECT_EQ(Engine->FindMaxNeedRegion(*Ard, western)->UID, 1);
  EXPECT_EQ(Engine->FindMaxValueRegion(*Ard, western)->UID, 2);
  EXPECT_EQ(Engine->FindMaxPickRegion(*Ard, western)->UID, 8);
  // The pick finder reads only the core regions: a widened region outside the core is not a candidate.
  int32_t outside = -1;
  for (int32_t uid : western)
    if (!western.InAIRegions(uid) && RegionDefs->IsLandRegion(uid)) outside = uid;
  ASSERT_NE(outside, -1);
  set(outside, 50, 50, 50);
  EXPECT_EQ(Engine->FindMaxPickRegion(*Ard, western)->UID, 8);
  EXPECT_EQ(Engine->FindMaxNeedRegion(*Ard, western)->UID, outside);
}

TEST_F(AITheatresTest, TheHeadquartersRegionIsTheBestAlliedAllowedCoreRegionElseTheMaxPickRegion) {
  ASSERT_TRUE(Ard->AIInitTheaters());
  Engine->MarkAllowedRegions(*Ard);
  TArea& western = *Theatre(*Ard, Western);
  const auto set = [&](int32_t uid, int32_t threat, int32_t power, int32_t pick) {
    TRegion* r = Ard->Regions->Fetch(uid, true);
    r->AIThreat = threat;
    r->AIOwnPower = power;
    r->PickValue = pick;
  };
  int32_t capitalWeight = 0;
  const TRegion* capital = Ard->FindCapitalRegion(capitalWeight, false, false);
  // min(threat, power) + round(sqrt(threat) x pick): 2 scores 10 + 4 x 3 = 22, 8 scores 5 + 10 x 1 = 15.
  for (int32_t uid : western.AIRegions) set(uid, 0, 0, 0);
  set(2, 16, 10, 3);
  set(8, 100, 5, 1);
  // The capital's value is multiplied by its weight.
  const int64_t two = 22 * (capital && capital->UID == 2 ? capitalWeight : 1);
  const int64_t eight = 15 * (capital && capital->UID == 8 ? capitalWeight : 1);
  EXPECT_EQ(Engine->FindHQRegion(*Ard, western, true)->UID, eight > two ? 8 : 2);
  // A region the faction may not enter is no candidate.
  Engine->RegionAllowed[2] = false;
  EXPECT_EQ(Engine->FindHQRegion(*Ard, western, true)->UID, 8);
  // With no candidate left, the max-pick region.
  Engine->RegionAllowed[8] = false;
  set(9, 0, 0, 5);
  EXPECT_EQ(Engine->FindHQRegion(*Ard, western, true)->UID, 9);
  Engine->MarkAllowedRegions(*Ard);

  // In a theatre of enemy regions nothing scores: the max-pick region is taken.
  TArea& eastern = *Theatre(*Ard, Eastern);
  for (int32_t uid : eastern.AIRegions) set(uid, 50, 50, 0);
  set(eastern.AIRegions.Get(2), 50, 50, 7);
  EXPECT_EQ(Engine->FindHQRegion(*Ard, eastern, true)->UID, eastern.AIRegions.Get(2));
}

// ---- The whole set-up and the data dump ----

TEST_F(AITheatresTest, TheSetUpRunsItsStepsInOrderAndWritesTheDataDump) {
  Ard->AIGuide.LocalInterest.SetValue(1, 150, false, false);
  TIntList blocked;
  blocked.Add(2);
  BlockRegions(blocked, 1);
  ASSERT_TRUE(Engine->InitAndDumpData(*Ard));
  const std::vector<int32_t> order = {FirstLineWith("Entering InitAndDumpData (_IAD_)"),
                                      FirstLineWith("Entering Faction.AIInitTheaters (_FIT_)"),
                                      FirstLineWith("Theater Prevalences"),
                                      FirstLineWith("Evaluating Theater"),
                                      FirstLineWith("*** Land Theaters Special Regions ***"),
                                      FirstLineWith("Ended InitAndDumpData " + Ard->GetFactionName())};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_GE(order[i], 0) << i;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(CountLogLines("Evaluating Theater 11 WesternTolkia (Land)"), 1);
  EXPECT_EQ(CountLogLines("Evaluating Theater 14 TolkianSeas (Nav)"), 1);
  EXPECT_EQ(CountLogLinesWith({"Theater 11 WesternTolkia HQReg:"}), 1);
  EXPECT_EQ(CountLogLinesWith({"Theater 14 TolkianSeas HQReg:"}), 0);  // special regions are for land theatres
  EXPECT_EQ(Engine->TheaterOrder.Count(), static_cast<int32_t>(Ard->AIAreas.size()));
  EXPECT_EQ(static_cast<int32_t>(Engine->RegionAllowed.size()), RegionDefs->Count());

  const std::string dump = Dump("!ARD" + std::to_string(Game.CurrentTurn) + "_DataDump.txt");
  ASSERT_FALSE(dump.empty());
  const std::string header = std::string("RgnUID - RegionName") + std::string(21, ' ') +
                             "AISelfVal  - AIOwnVal  - AISelfNav - AIThreat  - AIOwnPower-AIOppPower - AINeed    "
                             "-AIOwnHarbor-AIOppHarbor-LocalRatio-AIRgnAggro\r\n";
  EXPECT_EQ(dump.substr(0, header.size()), header);
  const TRegion* one = Ard->Regions->Fetch(1, false);
  const auto field = [](const std::string& text) { return text + std::string(12 - text.size(), ' '); };
  const std::string ratio = Fixed2(one->LocalRatio);
  std::string label = "1 " + one->GetName();
  label += std::string(40 - label.size(), ' ');
  const std::string line = label + field(std::to_string(one->AISelfVal)) + field(std::to_string(one->AIOwnVal)) +
                           field(std::to_string(one->AISelfNav)) + field(std::to_string(one->AIThreat)) +
                           field(std::to_string(one->AIOwnPower)) + field(std::to_string(one->AIOppPower)) +
                           field(std::to_string(one->AINeed)) + field(std::to_string(one->AIOwnHarbor)) +
                           field(std::to_string(one->AIOppHarbor)) + field(ratio) + field("150") + "\r\n";
  EXPECT_NE(dump.find("\r\n" + line), std::string::npos) << line;
  EXPECT_EQ(dump.find("\r\n2 "), std::string::npos);  // a blocked region has no line
  EXPECT_NE(dump.find("\r\n3 "), std::string::npos);
}

TEST_F(AITheatresTest, EveryRowOfTheDataDumpHoldsItsOwnRegionsFigures) {
  // Ratios of neighbouring rows alike and apart, and a name longer than its field, which is never cut.
  Ard->Regions->Fetch(3, false)->GetDef()->Name = std::string(45, 'N');
  ASSERT_TRUE(Engine->InitAndDumpData(*Ard));
  const std::string dump = Dump("!ARD" + std::to_string(Game.CurrentTurn) + "_DataDump.txt");
  ASSERT_FALSE(dump.empty());
  const auto field = [](const std::string& text) {
    return text + std::string(text.size() < 12 ? 12 - text.size() : 0, ' ');
  };
  std::string expected = std::string("RgnUID - RegionName") + std::string(21, ' ') +
                         "AISelfVal  - AIOwnVal  - AISelfNav - AIThreat  - AIOwnPower-AIOppPower - AINeed    "
                         "-AIOwnHarbor-AIOppHarbor-LocalRatio-AIRgnAggro\r\n";
  std::set<std::string> ratios;
  int32_t repeated = 0;
  std::string last;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    const TRegion* one = Ard->Regions->Fetch(uid, false);
    if (!one || Game.RegionCmns->Get(uid)->BlockState != 0) continue;
    std::string label = std::to_string(uid) + " " + one->GetName();
    if (label.size() < 40) label += std::string(40 - label.size(), ' ');
    const std::string ratio = Fixed2(one->LocalRatio);
    ratios.insert(ratio);
    if (ratio == last) ++repeated;
    last = ratio;
    expected += label + field(std::to_string(one->AISelfVal)) + field(std::to_string(one->AIOwnVal)) +
                field(std::to_string(one->AISelfNav)) + field(std::to_string(one->AIThreat)) +
                field(std::to_string(one->AIOwnPower)) + field(std::to_string(one->AIOppPower)) +
                field(std::to_string(one->AINeed)) + field(std::to_string(one->AIOwnHarbor)) +
                field(std::to_string(one->AIOppHarbor)) + field(ratio) + field("100") + "\r\n";
  }
  EXPECT_EQ(dump, expected);
  EXPECT_GT(ratios.size(), 1u);
  EXPECT_GT(repeated, 0);
}

// A figure of one digit is put with its padding at once, any other through the decimal writer: the figures at and
// around that edge, negative ones and the ends of the range are each written as the number padded to its field.
// The row is put in room made for it at the end of the text: a label and a ratio shorter than, as long as and longer
// than their fields are each written whole and padded alike.
TEST_F(AITheatresTest, TheDataDumpWritesEveryFigureAsItsNumberPaddedToItsField) {
  ASSERT_TRUE(Engine->InitAndDumpData(*Ard));
  TRegion& one = *Ard->Regions->Fetch(1, false);
  struct TCase {
    std::array<int32_t, 9> Figures;
    double Ratio;
    size_t NameLength;  // 0: the region's own name
  };
  const std::vector<TCase> cases = {
      {{0, 1, 8, 9, 10, 11, 99, 100, 12345}, one.LocalRatio, 0},
      {{-1, -9, -10, 0, 9, 10, 1000000, 99999999, 999999999}, 99999999.99, 37},
      {{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 7, -7, 0, 0, 5, 19, -2147483647},
       999999999.99, 38},
      {{3, 3, 3, 3, 3, 3, 3, 3, 3}, 123456789012.5, 39},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0, 120}};
  const auto field = [](const std::string& text) {
    return text + std::string(text.size() < 12 ? 12 - text.size() : 0, ' ');
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Figures[0]);
    SCOPED_TRACE(c.NameLength);
    one.AISelfVal = c.Figures[0];
    one.AIOwnVal = c.Figures[1];
    one.AISelfNav = c.Figures[2];
    one.AIThreat = c.Figures[3];
    one.AIOwnPower = c.Figures[4];
    one.AIOppPower = c.Figures[5];
    one.AINeed = c.Figures[6];
    one.AIOwnHarbor = c.Figures[7];
    one.AIOppHarbor = c.Figures[8];
    one.LocalRatio = c.Ratio;
    if (c.NameLength > 0) one.GetDef()->Name = std::string(c.NameLength, 'N');
    Engine->WriteDataDump(*Ard, Game.CurrentTurn);
    const std::string dump = Dump("!ARD" + std::to_string(Game.CurrentTurn) + "_DataDump.txt");
    std::string line = "1 " + one.GetName();
    if (line.size() < 40) line += std::string(40 - line.size(), ' ');
    for (const int32_t figure : c.Figures) line += field(std::to_string(figure));
    line += field(Fixed2(one.LocalRatio)) + field("100") + "\r\n";
    const size_t at = dump.find("\r\n" + line);
    ASSERT_NE(at, std::string::npos) << line;
    // Nothing of the room made for the row is left after it: the next row follows at once, its number first.
    const size_t after = at + 2 + line.size();
    EXPECT_TRUE(after == dump.size() || (dump[after] >= '0' && dump[after] <= '9')) << line;
  }
}

TEST_F(AITheatresTest, ADormantFactionGetsNoTheatresAndNoDump) {
  Engine->Dormant = true;
  ASSERT_TRUE(Engine->InitAndDumpData(*Ard));
  EXPECT_TRUE(Ard->AIAreas.empty());
  EXPECT_EQ(CountLogLines("Theater Prevalences"), 0);
  EXPECT_FALSE(Scratch.Exists("Logs/AI/!ARD" + std::to_string(Game.CurrentTurn) + "_DataDump.txt"));
}

TEST_F(AITheatresTest, AFactionWithoutStacksGetsNoThreatMapNorSpecialRegionsButItsDump) {
  TFaction* common = Game.FindFactionByTag("CMN");
  ASSERT_NE(common, nullptr);
  ASSERT_EQ(common->GroupCount(), 0);
  ASSERT_TRUE(Engine->InitAndDumpData(*common));
  EXPECT_EQ(CountLogLines("Evaluating Theater"), 0);
  EXPECT_EQ(CountLogLines("*** Land Theaters Special Regions ***"), 0);
  EXPECT_TRUE(Scratch.Exists("Logs/AI/!CMN" + std::to_string(Game.CurrentTurn) + "_DataDump.txt"));
}

TEST_F(AITheatresTest, AnEmptyStackIsRemovedAndTheStacksPerTurnStateCleared) {
  TGroup* stack = Ard->GetGroup(0);
  stack->AIComment = "old";
  stack->ExtraCommandPoints = 4;
  stack->CallsFleet = 1;
  stack->AIPathCostCache.Add(3, 12);
  const int32_t before = Ard->GroupCount();
  TGroup* empty = Ard->GetGroup(1);
  const int32_t emptyUID = empty->UID;
  while (empty->Count() > 0) empty->RemoveUnit(empty->GetUnit(0), false);
  ASSERT_TRUE(Engine->InitAndDumpData(*Ard));
  EXPECT_EQ(Ard->GroupCount(), before - 1);
  EXPECT_EQ(Ard->GetGroupByUID(emptyUID, true), nullptr);
  stack = Ard->GetGroup(0);
  EXPECT_TRUE(stack->AIComment.empty());
  EXPECT_EQ(stack->ExtraCommandPoints, 0);
  EXPECT_EQ(stack->CallsFleet, 0);
  EXPECT_EQ(stack->AIPathCostCache.Count(), 0);
}

TEST_F(AITheatresTest, TheAreasWithTheFactionsCitiesGetTheirLandPowersAndTheOthersAreReset) {
  // A figure left from another faction's pass is cleared for every area first.
  for (const auto& area : *Areas) area->OwnPowLand = 77;
  ASSERT_TRUE(Engine->InitAndDumpData(*Ard));
  ASSERT_GT(Ard->AreasWithCities.Count(), 0);
  const TRegionCmns& commons = *Game.RegionCmns;
  for (const auto& area : *Areas) {
    SCOPED_TRACE(area->UID);
    if (!Ard->AreasWithCities.Contains(area->UID, false)) {
      EXPECT_EQ(area->OwnPowLand, 0);
      EXPECT_DOUBLE_EQ(area->LandRatio, 1.0);
      continue;
    }
    const int32_t own = std::max(1, commons.GetFactionUnitsValueInArea(*area, Ard->UID, 0, 100, 75, 50, 25, 10));
    const int32_t opp = std::max(1, commons.GetEnemyUnitsValueInArea(*area, Ard->UID, 0, 100, 75, 50, 25, 10));
    EXPECT_EQ(area->OwnPowLand, own);
    EXPECT_EQ(area->OppPowLand, opp);
    EXPECT_DOUBLE_EQ(area->LandRatio, std::clamp(static_cast<double>(own) / opp, 0.2, 5.0));
  }
}

// ---- Dump file names ----

TEST_F(AITheatresTest, DumpFileNamesMadeFromTheatreNamesStayInTheAILogsFolder) {
  FullDebug = true;
  ASSERT_TRUE(Ard->AIInitTheaters());
  TArea& western = *Theatre(*Ard, Western);
  western.InternalName = "..\\..\\Out/Side";
  ASSERT_TRUE(Engine->CalcMaxRegionsAndDump(*Ard, western));
  const std::string turn = std::to_string(Game.CurrentTurn);
  const std::string name = "!ARD" + turn + "_.._.._Out_Side_Evaluation.txt";
  ASSERT_TRUE(Scratch.Exists("Logs/AI/" + name));
  EXPECT_FALSE(Scratch.Exists("Out"));
  EXPECT_FALSE(Scratch.Exists("Logs/Out"));
  const std::string file = Dump(name);
  EXPECT_EQ(file.substr(0, file.find(" Ratio:")), "Theater: 11 ..\\..\\Out/Side");
  // One line per core land region, each with its relation to the faction.
  EXPECT_NE(file.find(" (Owned)"), std::string::npos);
  EXPECT_NE(file.find("\r\n1 "), std::string::npos);
}


// ---- Cleaning up the stacks ----

TEST_F(AITheatresTest, CleaningUpFreesEmptyStacksAndForgetsOnlyHeadquartersThatAreGone) {
  // A stack with a leader, and two without one (whose links are read without following them).
  TGroup* led = nullptr;
  std::vector<TGroup*> leaderless;
  for (int32_t i = 0; i < Vol->GroupCount(); ++i) {
    TGroup* stack = Vol->GetGroup(i);
    if (stack->Count() == 0 || stack->ParentHQ) continue;
    if (stack->GetLeader()) {
      if (!led) led = stack;
    } else if (leaderless.size() < 2) {
      leaderless.push_back(stack);
    }
  }
  ASSERT_NE(led, nullptr);
  ASSERT_EQ(leaderless.size(), 2u);
  TGroup* live = led;
  const TGroup* foreign = Ard->GetGroup(0);
  ASSERT_NE(foreign, nullptr);
  // An empty stack listed last: the pass, walking from the end, frees it before it reaches the stack it heads.
  TGroup* empty = Vol->CreateGroup(led->pStartRegion(), -2, led->Posture, false, 0, LandKind, "_genName");
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(empty->Count(), 0);
  const int32_t count = Vol->GroupCount();
  led->ParentHQ = const_cast<TGroup*>(foreign);  // among another faction's stacks, not Volskia's
  for (int32_t u = 0; u < led->Count(); ++u) led->GetUnit(u)->HQAttachTag = "tag";
  leaderless[0]->ParentHQ = empty;
  leaderless[1]->ParentHQ = live;

  Engine->CleanUpStacks(*Vol);

  EXPECT_EQ(Vol->GroupCount(), count - 1);
  for (int32_t i = 0; i < Vol->GroupCount(); ++i) EXPECT_GT(Vol->GetGroup(i)->Count(), 0) << i;
  EXPECT_EQ(led->ParentHQ, nullptr);
  for (int32_t u = 0; u < led->Count(); ++u) EXPECT_TRUE(led->GetUnit(u)->HQAttachTag.empty()) << u;
  EXPECT_EQ(leaderless[0]->ParentHQ, nullptr);  // its headquarters was freed by the pass
  EXPECT_EQ(leaderless[1]->ParentHQ, live);
  leaderless[1]->ParentHQ = nullptr;
}

// ---- Local ratios from the listings kept for the turn ----

// The set-up of a faction's theatres weighs the regions around each region from listings the engine keeps for the
// turn, made by whichever faction's set-up asked first: each faction's local ratios are those of a set-up that lists
// the regions afresh, whatever the order of the factions, and so are they once a new pass has emptied the listings.
TEST_F(AITheatresTest, LocalRatiosFromTheListingsKeptForTheTurnAreThoseOfFreshListings) {
  struct Case {
    const char* name;
    std::vector<const char*> order;
    bool newPass;  // the listings are emptied before the case, as a pass over the factions does
  };
  const std::vector<Case> cases = {
      {"one faction", {"ARD"}, true},
      {"a faction after another", {"VOL", "ARD"}, false},
      {"three factions, the first again", {"MAR", "VOL", "ARD", "MAR"}, false},
      {"after a new pass", {"ARD", "VOL"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.newPass) Engine->LocalRatioListings->Clear();
    for (const char* tag : c.order) {
      SCOPED_TRACE(tag);
      TFaction* faction = Game.FindFactionByTag(tag);
      ASSERT_NE(faction, nullptr);
      ASSERT_TRUE(faction->AIInitTheaters());
      std::vector<double> fresh;
      for (int32_t i = 0; i < faction->Regions->Count(); ++i) fresh.push_back(faction->Regions->Get(i)->LocalRatio);
      ASSERT_TRUE(Engine->InitAndDumpData(*faction));
      ASSERT_EQ(faction->Regions->Count(), static_cast<int32_t>(fresh.size()));
      int32_t away = 0;
      for (int32_t i = 0; i < faction->Regions->Count(); ++i) {
        const TRegion* record = faction->Regions->Get(i);
        EXPECT_EQ(record->LocalRatio, fresh[static_cast<size_t>(i)]) << "region " << record->UID;
        if (record->LocalRatio != 1.0) ++away;
      }
      // Ratios that all stayed at their reset value would show nothing of the listings.
      EXPECT_GT(away, 0);
    }
  }
}

}  // namespace tolk::testing
