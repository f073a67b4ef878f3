// The region path finder: nodes, their links and cost caches, and the best-first search with its partial-route fallback.
#include "map/path_finder.h"

#include <algorithm>
#include <cmath>

#include "core/int_lists.h"
#include "core/log.h"
#include "map/region_defs.h"

namespace tolk {

namespace {

// The profiler slot that times every search.
constexpr int SearchTimerSlot = 555;

}  // namespace

// ---- Nodes ----

TPathNode::TPathNode(TPathFinder* finder) : Finder(finder) {
  UID = -1;
  // The slots start free (as declared) and the costs unknown (Reset): a map's finder makes a node for every region.
  Reset(true);
}

void TPathNode::Reset(bool clearCache) {
  F = NotEvaluated;
  H = NotEvaluated;
  G = 0;
  Parent = nullptr;
  open_ = false;
  closed_ = false;
  touched_ = false;
  if (clearCache) {
    CostCache.fill(CostUnknown);
    cacheDirty_ = false;
  }
}

bool TPathNode::AddNeighborByUID(int32_t uid, bool log) {
  // The slots fill from the first and are freed all at once, so the filled ones come before the first free one:
  // one walk over them finds both the free slot and a link already made.
  auto freeSlot = Neighbours.begin();
  bool registered = false;
  for (; freeSlot != Neighbours.end() && *freeSlot; ++freeSlot) registered = registered || (*freeSlot)->UID == uid;
  if (freeSlot == Neighbours.end()) {
    if (log)
      WriteLog({"TPathNode.AddNeighborByUID", "all neighbors are already filled in node (UID)", UID, "max allowed is:",
                MaxNeighbours},
               LogError);
    return false;
  }
  if (registered) {
    if (log)
      WriteLog({"TPathNode.AddNeighborByUID", "The Node of UID", uid, "is already registered in node (UID)", UID,
                ", not added."},
               LogError);
    return false;
  }
  TPathNode* node = Finder ? Finder->GetNode(uid) : nullptr;
  if (!node) {
    if (log)
      WriteLog({"TPathNode.AddNeighborByUID", "The Node of UID", uid, "has not been found in the Pathfinder"},
               LogError);
    return false;
  }
  *freeSlot = node;
  if (Finder) Finder->linksClear_ = false;
  return true;
}

void TPathNode::ClearNeighbors() {
  Neighbours.fill(nullptr);
  CostCache.fill(CostUnknown);
  cacheDirty_ = false;
}

int32_t TPathNode::GetNodeCost(TPathNode* from) {
  if (!from) return Finder ? Finder->CostLimit : NotEvaluated;
  if (from->UID == UID)
    WriteLog({"TPathNode.GetNodeCost", "The Node of UID", UID,
              "is adjacent to itself! Check the region files for an erroneous linkage or jumplink."},
             LogError);
  int32_t slot = -1;
  // No link lies past the first free slot.
  for (int32_t i = 0; i < MaxNeighbours && Neighbours[static_cast<size_t>(i)]; ++i)
    if (Neighbours[static_cast<size_t>(i)] == from) {
      slot = i;
      break;
    }
  // A one-way link has no slot to keep its cost in.
  if (slot < 0) return Finder ? Finder->CallCost(from, this) : 1;
  int32_t& cached = CostCache[static_cast<size_t>(slot)];
  if (cached != CostUnknown) return cached;
  if (!Finder || !Finder->callback_) return 1;
  cached = Finder->CallCost(from, this);
  if (!cacheDirty_) {
    cacheDirty_ = true;
    Finder->cacheDirty_.push_back(this);
  }
  return cached;
}

int32_t TPathNode::GetPathCost() {
  if (!Parent) return 0;
  // A closed node's G is final (its chain no longer changes), so adding one
  // step to it gives the cost of the whole chain without walking it again.
  const bool parentFinal = Parent->closed_ || (Finder && Parent == Finder->Start);
  const int64_t before = parentFinal ? (Parent->Parent ? Parent->G : 0) : Parent->GetPathCost();
  const int64_t cost = before + GetNodeCost(Parent);
  return static_cast<int32_t>(std::min<int64_t>(cost, NotEvaluated - 1));
}

int32_t TPathNode::GetHeuristic() const {
  if (!Finder || !Finder->UseHeuristic || Finder->HeuristicWeight == 0 || !Finder->Goal) return 0;
  const double dx = static_cast<double>(X) - Finder->Goal->X;
  const double dy = static_cast<double>(Y) - Finder->Goal->Y;
  return static_cast<int32_t>(std::trunc(std::sqrt(dx * dx + dy * dy) * Finder->HeuristicWeight));
}

void TPathNode::Evaluate() {
  if (Finder) Finder->Touch(this);
  G = GetPathCost();
  H = GetHeuristic();
  // At the limit the sum saturates: such a node is never picked anyway.
  F = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(G) + H, NotEvaluated - 1));
}

int32_t TPathNode::GetF() {
  if (F == NotEvaluated) Evaluate();
  return F;
}

// ---- The finder ----

TPathFinder::TPathFinder(std::string_view, float heuristicWeight, int32_t costLimit, bool useHeuristic)
    : CostLimit(costLimit), HeuristicWeight(heuristicWeight), UseHeuristic(useHeuristic) {}

TPathFinder::~TPathFinder() = default;

int32_t TPathFinder::Add(std::unique_ptr<TPathNode> node, bool log) {
  if (!node || !Insert(node.get(), log)) return -1;
  added_.push_back(std::move(node));
  return Count() - 1;
}

bool TPathFinder::Insert(TPathNode* node, bool log) {
  // The nodes stay sorted by UID: a UID above the last node's is not registered yet, as every node of a map added
  // in the map's order finds.
  const bool aboveLast = !nodes_.empty() && nodes_.back()->UID < node->UID;
  if (node->UID != -1 && !aboveLast && GetNode(node->UID)) {
    if (log) WriteLog({"TPathFinder.Add", "The UID", node->UID, "is already registered into the pathfinder"}, LogError);
    return false;
  }
  node->Finder = this;
  // A node made elsewhere may come with links of its own.
  linksClear_ = false;
  nodes_.push_back(node);
  const int32_t index = Count() - 1;
  // Appending in UID order (the map's own order) needs no sort.
  if (index > 0 && nodes_[static_cast<size_t>(index - 1)]->UID > nodes_.back()->UID)
    std::stable_sort(nodes_.begin(), nodes_.end(), [](const TPathNode* a, const TPathNode* b) { return a->UID < b->UID; });
  return true;
}

TPathNode* TPathFinder::GetNode(int32_t uid) const {
  // A map's nodes are its regions, whose UIDs count from 0: the node of a UID is then found at that place. The
  // UIDs are distinct, so that node is the one the search below would find.
  if (uid >= 0 && uid < Count() && nodes_[static_cast<size_t>(uid)]->UID == uid)
    return nodes_[static_cast<size_t>(uid)];
  const auto it = std::lower_bound(nodes_.begin(), nodes_.end(), uid,
                                   [](const TPathNode* n, int32_t value) { return n->UID < value; });
  return it != nodes_.end() && (*it)->UID == uid ? *it : nullptr;
}

TPathNode* TPathFinder::Get(int32_t index) const {
  return index >= 0 && index < Count() ? nodes_[static_cast<size_t>(index)] : nullptr;
}

void TPathFinder::AddMapNodes(const TMap& map) {
  // The nodes made here have no links yet.
  const bool clear = linksClear_;
  if (map.Count() <= 0) return;
  nodes_.reserve(nodes_.size() + static_cast<size_t>(map.Count()));
  // Made as Add would take them one by one; a node it refuses (a UID met twice) is left unused in its block. A block
  // holds a few nodes only, so that the system allocator still fits it into room that blocks freed before left:
  // larger blocks (one for the whole map, or even 64 KB) are taken from fresh memory and raise the program's peak.
  constexpr size_t BlockBytes = size_t{4} << 10;
  constexpr size_t NodesPerBlock = std::max<size_t>(1, BlockBytes / sizeof(TPathNode));
  TPathNode* next = nullptr;
  size_t leftInBlock = 0;
  for (int32_t i = 0; i < map.Count(); ++i) {
    const auto* def = static_cast<const TRegionDef*>(map.TUIDObjectList::Get(i));
    if (!def) continue;
    if (leftInBlock == 0) {
      leftInBlock = std::min(NodesPerBlock, static_cast<size_t>(map.Count() - i));
      mapNodes_.push_back(std::make_unique<TPathNode[]>(leftInBlock));
      next = mapNodes_.back().get();
    }
    --leftInBlock;
    TPathNode* node = next++;
    // The node keeps no copy of the region's name: the search and its logs
    // go by UID, and a name is always read from the region itself.
    node->UID = def->UID;
    node->X = def->CenterX;
    node->Y = def->CenterY;
    Insert(node, true);
  }
  linksClear_ = clear;
}

void TPathFinder::LinkMapNodes(const TMap& map, bool (*allow)(void*, int32_t, int32_t), void* context,
                               bool crossingsOnly) {
  for (TPathNode* node : nodes_) {
    const auto* def = node->UID >= 0 && node->UID < map.Count()
                          ? static_cast<const TRegionDef*>(map.TUIDObjectList::Get(node->UID))
                          : nullptr;
    if (!def) continue;
    const bool askAll = allow && (!crossingsOnly || def->UID != node->UID ||
                                  std::any_of(def->Links.begin(), def->Links.end(),
                                              [](const auto& link) { return link->JumpLink != -1; }));
    for (const auto& link : def->Links) {
      if (allow && (askAll || link->RegionUID == -1) && !allow(context, node->UID, link->RegionUID)) continue;
      node->AddNeighborByUID(link->RegionUID, true);
    }
  }
}

void TPathFinder::ClearAllNeighbors() {
  // A faction's finder is cleared before its first linking, just after its nodes were made: the walk over every
  // node of the map would find nothing to free.
  if (!linksClear_)
    for (const auto& node : nodes_) node->ClearNeighbors();
  cacheDirty_.clear();
  linksClear_ = true;
}

bool TPathFinder::HasLink(int32_t from, int32_t to) const {
  const TPathNode* node = GetNode(from);
  if (!node) return false;
  return std::any_of(node->Neighbours.begin(), node->Neighbours.end(),
                     [to](const TPathNode* n) { return n && n->UID == to; });
}

void TPathFinder::SetCostCallback(TPathCostFn callback, void* context) {
  callback_ = callback;
  context_ = context;
}

int32_t TPathFinder::CallCost(TPathNode* from, TPathNode* to) {
  return callback_ ? callback_(context_, from, to) : 1;
}

void TPathFinder::Touch(TPathNode* node) {
  if (node->touched_) return;
  node->touched_ = true;
  touched_.push_back(node);
}

// Heap order: the lowest F first, and among equal F the node that joined the
// open list first, which is the node a front-to-back scan of the open list
// would pick.
bool TPathFinder::OpenAfter(const OpenEntry& a, const OpenEntry& b) {
  return a.f != b.f ? a.f > b.f : a.seq > b.seq;
}

void TPathFinder::PushOpen(TPathNode* node) {
  node->Evaluate();
  if (!node->open_) {
    node->open_ = true;
    node->openSeq_ = openSeq_++;
    ++openCount_;
  }
  heap_.push_back({node->F, node->openSeq_, node});
  std::push_heap(heap_.begin(), heap_.end(), OpenAfter);
}

TPathNode* TPathFinder::PopBest() {
  while (!heap_.empty()) {
    const OpenEntry top = heap_.front();
    // An entry is stale once its node left the open list or got a lower F.
    if (!top.node->open_ || top.node->F != top.f) {
      std::pop_heap(heap_.begin(), heap_.end(), OpenAfter);
      heap_.pop_back();
      continue;
    }
    if (top.f >= CostLimit) return nullptr;
    std::pop_heap(heap_.begin(), heap_.end(), OpenAfter);
    heap_.pop_back();
    return top.node;
  }
  return nullptr;
}

void TPathFinder::BuildRoute(TPathNode* end) {
  PathList.clear();
  // A chain never loops (a node takes only a closed node as parent); the
  // bound only guards against a graph edited during a search.
  for (TPathNode* n = end; n && static_cast<int32_t>(PathList.size()) <= Count(); n = n->Parent) PathList.push_back(n);
}

TPathNode* TPathFinder::GetLowestH() const {
  TPathNode* best = nullptr;
  for (TPathNode* n : touched_) {
    if (n->H == TPathNode::NotEvaluated) continue;
    if (!best || n->H < best->H || (n->H == best->H && n->UID < best->UID)) best = n;
  }
  return best ? best : Start;
}

bool TPathFinder::Search(TPathNode* start, TPathNode* goal, std::vector<TPathNode*>& route, bool resetCache,
                         bool fullSearch) {
  StartTimer(SearchTimerSlot);
  Start = start;
  Goal = goal;
  route.clear();
  PathList.clear();
  heap_.clear();
  openCount_ = 0;
  openSeq_ = 0;
  // Only the nodes the last search reached carry scores, and only the nodes
  // listed as dirty carry cached costs: resetting those resets every node.
  for (TPathNode* n : touched_) n->Reset(false);
  touched_.clear();
  if (resetCache) {
    for (TPathNode* n : cacheDirty_) {
      n->CostCache.fill(TPathNode::CostUnknown);
      n->cacheDirty_ = false;
    }
    cacheDirty_.clear();
  }
  if (!start || !goal) {
    LastSearchTime = static_cast<int32_t>(StopTimer(SearchTimerSlot, "", false));
    return false;
  }
  Touch(start);

  bool found = false;
  // First ring. The start joins the open list and leaves it at once.
  start->open_ = true;
  start->openSeq_ = openSeq_++;
  ++openCount_;
  for (TPathNode* n : start->Neighbours) {
    if (!n) break;
    // A self-link would make the start its own parent; its cost is still
    // asked, so that the faulty link is reported.
    if (n->GetNodeCost(start) >= CostLimit || n == start) continue;
    Touch(n);
    n->Parent = start;
    if (!fullSearch && n == goal) {
      BuildRoute(goal);
      found = true;
      break;
    }
    if (!n->open_) PushOpen(n);
  }
  if (!found) {
    start->open_ = false;
    --openCount_;
    start->closed_ = true;

    while (!found && openCount_ > 0) {
      TPathNode* best = PopBest();
      if (!best) {
        // Every waiting node is beyond the cost limit: there is no route, and
        // nothing worse than that has happened.
        WriteLog({"TPathFinder.Search",
                  "OpenList has candidates, but all nodes have an impossible cost: Unable to find next node"},
                 LogError);
        route.clear();
        PathList.clear();
        StopTimer(SearchTimerSlot, "", false);
        return false;
      }
      best->open_ = false;
      --openCount_;
      best->closed_ = true;
      if (best == goal) {
        BuildRoute(goal);
        found = true;
      }
      for (TPathNode* n : best->Neighbours) {
        if (!n) break;
        if (n->GetNodeCost(best) >= CostLimit || n->closed_) continue;
        if (!n->open_) {
          Touch(n);
          n->Parent = best;
          n->Evaluate();
          if (n->F < CostLimit) PushOpen(n);
        } else {
          TPathNode* former = n->Parent;
          n->Parent = best;
          if (n->GetPathCost() < n->G)
            PushOpen(n);
          else
            n->Parent = former;
        }
      }
    }
    if (!found) BuildRoute(GetLowestH());
  }
  route.assign(PathList.rbegin(), PathList.rend());
  LastSearchTime = static_cast<int32_t>(StopTimer(SearchTimerSlot, "", false));
  return found;
}

bool TPathFinder::Find(int32_t startUID, int32_t goalUID, TIntList& route, bool resetCache, bool fullSearch) {
  route.Clear();
  TPathNode* start = GetNode(startUID);
  if (!start) {
    WriteLog({"TPathFinder.Find", "Unable to find the start node of UID", startUID}, LogError);
    return false;
  }
  TPathNode* goal = GetNode(goalUID);
  if (!goal) {
    WriteLog({"TPathFinder.Find", "Unable to find the end node of UID", goalUID}, LogError);
    return false;
  }
  const bool found = Search(start, goal, nodeRoute_, resetCache, fullSearch);
  for (const TPathNode* n : nodeRoute_) route.Add(n->UID);
  return found;
}

}  // namespace tolk
