// The region path finder: routes and costs, the first-ring shortcut, limits, the fallback route, the cost caches and the refusals of its nodes.
#include "map/path_finder.h"

#include <map>
#include <utility>

#include <gtest/gtest.h>

#include "core/int_lists.h"
#include "map/region_defs.h"
#include "support/test_services.h"

namespace tolk::testing {
namespace {

// A graph given as two-way links with a cost per direction; the callback
// answers from the table and counts its calls.
struct CostTable {
  std::map<std::pair<int32_t, int32_t>, int32_t> Costs;
  int32_t Calls = 0;
  static int32_t Cost(void* context, TPathNode* from, TPathNode* to) {
    auto* table = static_cast<CostTable*>(context);
    ++table->Calls;
    auto it = table->Costs.find({from->UID, to->UID});
    return it == table->Costs.end() ? 1 : it->second;
  }
};

class PathFinderTest : public ::testing::Test {
 protected:
  ServiceScope services_;
  TPathFinder finder_{"test", 0.0f, 3000, false};
  CostTable table_;

  void Nodes(int32_t count) {
    for (int32_t uid = 0; uid < count; ++uid) {
      auto node = std::make_unique<TPathNode>(&finder_);
      node->UID = uid;
      node->X = uid * 100;
      finder_.Add(std::move(node), true);
    }
    finder_.SetCostCallback(&CostTable::Cost, &table_);
  }
  void Link(int32_t a, int32_t b, int32_t ab, int32_t ba) {
    ASSERT_TRUE(finder_.GetNode(a)->AddNeighborByUID(b, true));
    ASSERT_TRUE(finder_.GetNode(b)->AddNeighborByUID(a, true));
    table_.Costs[{a, b}] = ab;
    table_.Costs[{b, a}] = ba;
  }
  static std::vector<int32_t> Values(const TIntList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
  }
};

// The graph of the table test: a plain road 0-1-2-3, a cheap detour 0-4-5-3,
// a dear direct link 0-3, and 6 behind a link that cannot be crossed.
TEST_F(PathFinderTest, RoutesFollowTheCheapestChainOfLinks) {
  Nodes(7);
  Link(0, 1, 2, 2);
  Link(1, 2, 2, 2);
  Link(2, 3, 2, 2);
  Link(0, 4, 1, 1);
  Link(4, 5, 1, 1);
  Link(5, 3, 1, 9);
  Link(0, 3, 20, 20);
  Link(2, 6, 3000, 3000);
  struct Case {
    int32_t from, to;
    bool fullSearch;
    bool found;
    std::vector<int32_t> route;
  } cases[] = {
      {0, 2, false, true, {0, 1, 2}},
      // Adjacent goal: taken at once unless the whole graph is searched.
      {0, 3, false, true, {0, 3}},
      {0, 3, true, true, {0, 4, 5, 3}},
      // Costs differ by direction: back from 3 the detour costs 11.
      {3, 0, true, true, {3, 2, 1, 0}},
      // 6 is never entered; the fallback ends at the lowest evaluated UID.
      {0, 6, false, false, {0, 1}},
      {6, 0, false, false, {6}},
      // The start itself is never found.
      {1, 1, false, false, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    TIntList route;
    EXPECT_EQ(finder_.Find(c.from, c.to, route, true, c.fullSearch), c.found);
    EXPECT_EQ(Values(route), c.route);
  }
}

TEST_F(PathFinderTest, TheGoalsScoreIsTheRouteCost) {
  Nodes(4);
  Link(0, 1, 4, 4);
  Link(1, 2, 7, 7);
  Link(0, 2, 30, 30);
  Link(2, 3, 1, 1);
  TIntList route;
  ASSERT_TRUE(finder_.Find(0, 3, route, true, false));
  EXPECT_EQ(Values(route), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(finder_.GetNode(3)->G, 12);
  EXPECT_EQ(finder_.GetNode(3)->GetPathCost(), 12);
  EXPECT_EQ(finder_.PathList.front()->UID, 3);
  EXPECT_EQ(finder_.PathList.back()->UID, 0);
}

TEST_F(PathFinderTest, CostsAreAskedOncePerLinkUntilTheCacheIsReset) {
  Nodes(3);
  Link(0, 1, 1, 1);
  Link(1, 2, 1, 1);
  TIntList route;
  finder_.Find(0, 2, route, true, true);
  const int32_t first = table_.Calls;
  EXPECT_GT(first, 0);
  finder_.Find(0, 2, route, false, true);
  EXPECT_EQ(table_.Calls, first);
  // A changed cost is seen only after a reset.
  table_.Costs[{1, 2}] = 3000;
  EXPECT_TRUE(finder_.Find(0, 2, route, false, true));
  EXPECT_FALSE(finder_.Find(0, 2, route, true, true));
  EXPECT_GT(table_.Calls, first);
}

TEST_F(PathFinderTest, ASearchWhereEveryCandidateIsTooDearEndsWithNoRoute) {
  TPathFinder finder("test", 1000.0f, 3000, true);
  for (int32_t uid = 0; uid < 3; ++uid) {
    auto node = std::make_unique<TPathNode>(&finder);
    node->UID = uid;
    node->X = uid * 100;
    finder.Add(std::move(node), true);
  }
  finder.GetNode(0)->AddNeighborByUID(1, true);
  finder.GetNode(1)->AddNeighborByUID(2, true);
  finder.SetCostCallback(&CostTable::Cost, &table_);
  TIntList route;
  route.Add(99);
  // The heuristic puts node 1 far beyond the limit.
  EXPECT_FALSE(finder.Find(0, 2, route, true, false));
  EXPECT_EQ(route.Count(), 0);
  EXPECT_EQ(CountLogLinesWith({"TPathFinder.Search", "all nodes have an impossible cost"}), 1);
  EXPECT_EQ(services_.Termination.Requests, 0);
  // The finder is still usable afterwards.
  finder.HeuristicWeight = 0;
  EXPECT_TRUE(finder.Find(0, 2, route, true, false));
  EXPECT_EQ(Values(route), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(PathFinderTest, NodesRefuseDuplicatesAndAThirtyThirdNeighbour) {
  Nodes(40);
  auto duplicate = std::make_unique<TPathNode>(&finder_);
  duplicate->UID = 5;
  EXPECT_EQ(finder_.Add(std::move(duplicate), true), -1);
  EXPECT_EQ(CountLogLinesWith({"TPathFinder.Add", "is already registered into the pathfinder"}), 1);
  TPathNode* hub = finder_.GetNode(0);
  for (int32_t uid = 1; uid <= 32; ++uid) EXPECT_TRUE(hub->AddNeighborByUID(uid, true));
  EXPECT_FALSE(hub->AddNeighborByUID(33, true));
  EXPECT_EQ(CountLogLinesWith({"all neighbors are already filled in node (UID)", "max allowed is:", "32"}), 1);
  EXPECT_FALSE(finder_.GetNode(1)->AddNeighborByUID(99, true));
  EXPECT_EQ(CountLogLinesWith({"The Node of UID", "99", "has not been found in the Pathfinder"}), 1);
  EXPECT_TRUE(finder_.GetNode(1)->AddNeighborByUID(2, false));
  EXPECT_FALSE(finder_.GetNode(1)->AddNeighborByUID(2, true));
  EXPECT_EQ(CountLogLinesWith({"is already registered in node (UID)", ", not added."}), 1);
}

TEST_F(PathFinderTest, NodesAddedOutOfOrderAreFoundByUID) {
  for (int32_t uid : {7, 3, 9, 1}) {
    auto node = std::make_unique<TPathNode>(&finder_);
    node->UID = uid;
    finder_.Add(std::move(node), true);
  }
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(finder_.Get(i)->UID, (std::vector<int32_t>{1, 3, 7, 9})[i]);
  EXPECT_EQ(finder_.GetNode(9)->UID, 9);
  EXPECT_EQ(finder_.GetNode(4), nullptr);
}

// A node found at its UID's place in the list and one found by the search answer alike: with UIDs that leave gaps,
// nodes of no UID, or a list that matches its places only in part.
TEST_F(PathFinderTest, EveryUIDFindsItsOwnNodeWhereverItStands) {
  const std::vector<std::vector<int32_t>> graphs = {
      {0, 1, 2, 3}, {0, 2, 3}, {-1, 1, 2, 5}, {-1, -1, 2, 3}, {1, 2, 3}, {4}, {}};
  for (const std::vector<int32_t>& uids : graphs) {
    TPathFinder finder{"uids", 0.0f, 3000, false};
    for (int32_t uid : uids) {
      auto node = std::make_unique<TPathNode>(&finder);
      node->UID = uid;
      finder.Add(std::move(node), true);
    }
    for (int32_t asked = -2; asked <= 6; ++asked) {
      TPathNode* expected = nullptr;
      for (int32_t i = 0; i < finder.Count() && !expected; ++i)
        if (finder.Get(i)->UID == asked) expected = finder.Get(i);
      EXPECT_EQ(finder.GetNode(asked), expected) << "UID " << asked << " among " << uids.size() << " nodes";
    }
  }
}

// A map's nodes are made a few at a time in shared blocks: maps of no region, one, and around a block's size each
// give one node per region, found by its UID at its centre and linked along the region's links, and a region UID
// met twice is refused and reported once, whichever block it would have taken.
TEST_F(PathFinderTest, AMapsNodesAreItsRegionsWhateverItsSize) {
  struct Case {
    int32_t Regions;
    int32_t RepeatedAt;  // the index of a region that repeats the UID before it; -1 none
  };
  const Case cases[] = {{0, -1}, {1, -1}, {6, -1}, {7, -1}, {8, -1}, {15, -1}, {40, -1}, {8, 7}, {9, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Regions) + " regions, repeated at " + std::to_string(c.RepeatedAt));
    TMap map;
    for (int32_t i = 0; i < c.Regions; ++i) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = i == c.RepeatedAt ? i - 1 : i;
      def->CenterX = 10 * i;
      def->CenterY = 20 * i;
      if (i + 1 < c.Regions) def->Links.AddLink(i + 1);
      map.TUIDObjectList::Add(std::move(def));
    }
    const int before = CountLogLinesWith({"TPathFinder.Add", "is already registered into the pathfinder"});
    TPathFinder finder{"map", 0.0f, 3000, false};
    finder.AddMapNodes(map);
    finder.LinkMapNodes(map, nullptr, nullptr);
    const int32_t distinct = c.RepeatedAt < 0 ? c.Regions : c.Regions - 1;
    ASSERT_EQ(finder.Count(), distinct);
    EXPECT_EQ(CountLogLinesWith({"TPathFinder.Add", "is already registered into the pathfinder"}) - before,
              c.RepeatedAt < 0 ? 0 : 1);
    for (int32_t i = 0; i < c.Regions; ++i) {
      if (i == c.RepeatedAt) continue;
      const TPathNode* node = finder.GetNode(i);
      ASSERT_NE(node, nullptr) << "region " << i;
      EXPECT_EQ(node->UID, i);
      EXPECT_EQ(node->X, 10 * i);
      EXPECT_EQ(node->Y, 20 * i);
      EXPECT_EQ(node->Finder, &finder);
      // The region before the repeated one links to a UID that no node has.
      if (i + 1 < c.Regions && i + 1 != c.RepeatedAt) {
        EXPECT_TRUE(finder.HasLink(i, i + 1)) << "region " << i;
      }
    }
  }
}

TEST_F(PathFinderTest, MissingEndsAndSelfLinksAreReported) {
  Nodes(2);
  Link(0, 1, 1, 1);
  TIntList route;
  EXPECT_FALSE(finder_.Find(5, 1, route, true, false));
  EXPECT_EQ(CountLogLinesWith({"TPathFinder.Find", "Unable to find the start node of UID", "5"}), 1);
  EXPECT_FALSE(finder_.Find(0, 6, route, true, false));
  EXPECT_EQ(CountLogLinesWith({"TPathFinder.Find", "Unable to find the end node of UID", "6"}), 1);
  // A region linked to itself is reported at each cost look-up and still searched.
  ASSERT_TRUE(finder_.GetNode(0)->AddNeighborByUID(0, true));
  EXPECT_TRUE(finder_.Find(0, 1, route, true, true));
  EXPECT_EQ(Values(route), (std::vector<int32_t>{0, 1}));
  EXPECT_GE(CountLogLinesWith({"TPathNode.GetNodeCost", "is adjacent to itself!"}), 1);
}

TEST_F(PathFinderTest, TheHeuristicFallbackEndsNearestTheGoal) {
  TPathFinder finder("test", 1.0f / 64, 3000, true);
  // A row 0..4 whose last link cannot be crossed; the goal 4 lies at x 512.
  for (int32_t uid = 0; uid < 5; ++uid) {
    auto node = std::make_unique<TPathNode>(&finder);
    node->UID = uid;
    node->X = uid * 128;
    finder.Add(std::move(node), true);
  }
  for (int32_t uid = 0; uid < 4; ++uid) {
    finder.GetNode(uid)->AddNeighborByUID(uid + 1, true);
    finder.GetNode(uid + 1)->AddNeighborByUID(uid, true);
  }
  table_.Costs[{3, 4}] = 3000;
  finder.SetCostCallback(&CostTable::Cost, &table_);
  TIntList route;
  EXPECT_FALSE(finder.Find(0, 4, route, true, false));
  EXPECT_EQ(Values(route), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(finder.GetNode(3)->H, 2);
}

}  // namespace
}  // namespace tolk::testing
