// The region path finder: one node per region, the links a faction allows, and a best-first search with cost limits, per-link cost caches and a partial route when the goal cannot be reached.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/uid_objects.h"

namespace tolk {

class TIntList;
class TMap;
class TPathFinder;

// The cost of moving from one node into a linked one, given the context the
// caller installed with it (the unit that asks).
using TPathCostFn = int32_t (*)(void* context, class TPathNode* from, class TPathNode* to);

// A region of the search graph: its links, the per-link cost cache and the
// scores of the last search.
class TPathNode : public TUIDObject {
 public:
  static constexpr int32_t MaxNeighbours = 32;
  static constexpr int32_t NotEvaluated = 2147483647;
  static constexpr int32_t CostUnknown = -2147483647 - 1;

  explicit TPathNode(TPathFinder* finder);
  // A node of no finder yet, as a block of a map's nodes is made.
  TPathNode() : TPathNode(nullptr) {}

  // UID comes from TUIDObject (the region's); Name stays empty.
  int32_t F = NotEvaluated;
  int32_t G = 0;
  int32_t H = NotEvaluated;
  TPathNode* Parent = nullptr;
  std::array<int32_t, MaxNeighbours> CostCache;  // every cost unknown once made (Reset)
  TPathFinder* Finder = nullptr;
  // Filled from the first slot and freed all at once: no link lies past the first free slot.
  std::array<TPathNode*, MaxNeighbours> Neighbours{};
  int32_t X = 0, Y = 0;

  // Scores back to not evaluated, no parent; with clearCache every cached cost unknown.
  void Reset(bool clearCache);
  // True when the node of that UID took the lowest free slot; the refusals are logged with log.
  bool AddNeighborByUID(int32_t uid, bool log);
  // Frees every slot and forgets the cached costs.
  void ClearNeighbors();
  // The cost of entering this node from from.
  int32_t GetNodeCost(TPathNode* from);
  // G along the parent chain.
  int32_t GetPathCost();
  int32_t GetHeuristic() const;
  void Evaluate();
  int32_t GetF();

 private:
  friend class TPathFinder;
  // Search bookkeeping: a node reached by a search is listed once by its
  // finder, so that the next search resets only the nodes the last one reached.
  bool touched_ = false;
  bool open_ = false;
  bool closed_ = false;
  bool cacheDirty_ = false;  // some cached cost is known
  int32_t openSeq_ = 0;      // the position the node took in the open list
};

// A faction's search graph: its nodes sorted by ascending UID, and the
// buffers of the last search, kept so that a search allocates nothing once
// the graph has been searched before.
class TPathFinder {
 public:
  // The owner text is not kept.
  TPathFinder(std::string_view owner, float heuristicWeight, int32_t costLimit, bool useHeuristic);
  ~TPathFinder();
  TPathFinder(const TPathFinder&) = delete;
  TPathFinder& operator=(const TPathFinder&) = delete;

  int32_t Count() const { return static_cast<int32_t>(nodes_.size()); }
  // The index the node took, when its UID is -1 or not registered yet;
  // otherwise -1 (logged with log) and the node is freed.
  int32_t Add(std::unique_ptr<TPathNode> node, bool log);
  // By binary search; nil when absent.
  TPathNode* GetNode(int32_t uid) const;
  // The node at index; nil outside the list.
  TPathNode* Get(int32_t index) const;
  // One node per region of the map (UID, name and centre), for a finder that has none yet.
  void AddMapNodes(const TMap& map);
  // Links every node to the regions its region links to, in link order,
  // unless allow (when given) refuses the link. With crossingsOnly, allow is not asked for a link of a region that
  // stands at its UID's place and has no crossing on any link (every JumpLink -1), nor toward region -1: such a
  // link is taken, for a caller that refuses only links at a crossing.
  void LinkMapNodes(const TMap& map, bool (*allow)(void* context, int32_t from, int32_t to), void* context,
                    bool crossingsOnly = false);
  // Frees every node's slots and cached costs. A finder that is clear already (its nodes all added by AddMapNodes
  // or cleared since, and none linked since) is not walked.
  void ClearAllNeighbors();
  // Whether the node of from has the node of to among its neighbours.
  bool HasLink(int32_t from, int32_t to) const;

  void SetCostCallback(TPathCostFn callback, void* context);
  // The route's region UIDs from the start into route: the whole route when
  // found (true), the fallback route otherwise.
  bool Find(int32_t startUID, int32_t goalUID, TIntList& route, bool resetCache, bool fullSearch);
  // The same on nodes.
  bool Search(TPathNode* start, TPathNode* goal, std::vector<TPathNode*>& route, bool resetCache, bool fullSearch);
  // The node with the lowest H (the first in UID order on ties); Start when none has one.
  TPathNode* GetLowestH() const;

  TPathNode* Goal = nullptr;
  TPathNode* Start = nullptr;
  int32_t LastSearchTime = 0;
  int32_t CostLimit = 0;
  float HeuristicWeight = 0;
  bool UseHeuristic = false;
  // The last route found, from its end back to the start.
  std::vector<TPathNode*> PathList;

 private:
  friend class TPathNode;
  struct OpenEntry {
    int32_t f;
    int32_t seq;
    TPathNode* node;
  };

  // Add for a node whose owner is already settled; false when it is refused.
  bool Insert(TPathNode* node, bool log);
  static bool OpenAfter(const OpenEntry& a, const OpenEntry& b);
  int32_t CallCost(TPathNode* from, TPathNode* to);
  // Lists a node whose scores the current search changes.
  void Touch(TPathNode* node);
  void PushOpen(TPathNode* node);
  // The open node with the lowest F below CostLimit (the earliest opened on ties); nil when none.
  TPathNode* PopBest();
  void BuildRoute(TPathNode* end);

  // The nodes by ascending UID. Those of a map's regions live in the blocks of mapNodes_ (a map has thousands and
  // every faction makes them: one allocation for a block of them instead of one a node); those given to Add are
  // owned by added_.
  std::vector<TPathNode*> nodes_;
  std::vector<std::unique_ptr<TPathNode>> added_;
  std::vector<std::unique_ptr<TPathNode[]>> mapNodes_;
  TPathCostFn callback_ = nullptr;
  void* context_ = nullptr;
  std::vector<TPathNode*> touched_;     // nodes the current search reached
  std::vector<TPathNode*> cacheDirty_;  // nodes with a known cached cost
  std::vector<OpenEntry> heap_;
  std::vector<TPathNode*> nodeRoute_;
  int32_t openCount_ = 0;
  int32_t openSeq_ = 0;
  // No node has a neighbour, and so none a cached cost (a cost is kept only in a neighbour's slot, and a node's
  // slots and costs are freed together). A node gets its slots only through AddNeighborByUID, which drops this.
  bool linksClear_ = true;
};

}  // namespace tolk
