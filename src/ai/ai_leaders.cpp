// The leaders phase of a land theatre: leaders are split off stacks that hold more than they need or whose
// commander failed to activate, then each free leader is sent to the stack that wants him most, near first, then
// anywhere in the theatre, then to another theatre, and the leaders left over join the strongest friendly stack
// where they stand.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ai/ai_agendas.h"
#include "ai/ai_engine.h"
#include "ai/ai_region_reach.h"
#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t LeadersGHQFamily = 11;
constexpr int32_t LeadersPhaseLock = 200;
constexpr int32_t LeadersFitness = 100;

int32_t LeadersTurn(const TAIEngine& engine) { return engine.GameSim ? engine.GameSim->CurrentTurn : 0; }

std::string LeadersStartName(const TGroup& stack) {
  const TRegion* region = stack.pStartRegion();
  return region ? region->Name : std::string();
}

// The leader sub-unit of the stack's first unit: the leader a leader stack stands for.
TSubUnit* LeadersLeaderOf(const TGroup& stack) {
  TUnit* unit = stack.Count() > 0 ? stack.GetUnit(0) : nullptr;
  return unit ? unit->GetLeader() : nullptr;
}

std::string LeadersUnitName(const TGroup& stack) {
  TUnit* unit = stack.Count() > 0 ? stack.GetUnit(0) : nullptr;
  return unit ? unit->GetName() : std::string();
}

bool LeadersUnitActivated(const TGroup& stack) {
  TUnit* unit = stack.Count() > 0 ? stack.GetUnit(0) : nullptr;
  return unit && unit->Activated != 0;
}

bool LeadersLocked(const TGroup& stack) { return stack.IsLocked(true, 0); }

int32_t LeadersScore(const TGroup& stack) {
  TSubUnit* leader = LeadersLeaderOf(stack);
  if (!leader) return 0;
  return leader->GetCommand() * 6 + leader->Strategic() + leader->Offensive() + leader->Defensive();
}

// A stack whose units that are not leader-only are all raiders or all light forces, with at most one leader unit
// (leaderUnits, its count of units holding a leader): it keeps its leader, who is there to command the raid or the
// screen.
bool LeadersKeepsItsLeader(const TGroup& stack, int32_t leaderUnits) {
  return leaderUnits <= 1 && (stack.IsRaiderStack() || stack.IsScoutStack());
}

// Whether any tag of a "|" list of nation tags fits; the empty fields between separators are no tags.
template <typename Fits>
bool LeadersAnyTag(std::string_view list, Fits&& fits) {
  bool found = false;
  ForEachWord(list, [](char c) { return c == '|'; }, [&](std::string_view tag) {
    found = fits(tag);
    return !found;
  });
  return found;
}

}  // namespace

int32_t TAIEngine::PendingCommandOf(const TGroup& stack) const {
  const auto found = LeaderPendingCommand.find(stack.UID);
  return found == LeaderPendingCommand.end() ? 0 : found->second;
}

void TAIEngine::RegisterFreeLeader(TGroup& leaderStack) {
  if (leaderStack.CanUseSpecOrder(soRailMove)) leaderStack.SetOrder(soRailMove, true, false);
  if (leaderStack.CanUseSpecOrder(soRiverMove)) leaderStack.SetOrder(soRiverMove, true, false);
  FreeLeaders.push_back(leaderStack.UID);
}

TAIEngine::TLeaderTags TAIEngine::LeaderTagsOf(const TGroup& leaderStack) {
  TLeaderTags tags;
  leaderStack.GetUnitNationTags(tags.UnitTags);
  leaderStack.GetLeaderNations(tags.LeaderNations);
  return tags;
}

TAIEngine::TLeaderTagsFit TAIEngine::LeaderTagsFit(const TLeaderTags& leaderTags, std::string_view stackTags) {
  TLeaderTagsFit fit;
  fit.MatchesLeaders = LeadersAnyTag(
      stackTags, [&](std::string_view tag) { return leaderTags.LeaderNations.find(tag) != std::string::npos; });
  fit.HoldsUnitTags = !leaderTags.UnitTags.empty() && !LeadersAnyTag(leaderTags.UnitTags, [&](std::string_view tag) {
    return !LeadersAnyTag(stackTags, [&](std::string_view own) { return own == tag; });
  });
  return fit;
}

int32_t TAIEngine::GetLeaderAffinity(TGroup& leaderStack, TGroup& stack) {
  return GetLeaderAffinity(leaderStack, stack, LeaderTagsOf(leaderStack));
}

int32_t TAIEngine::GetLeaderAffinity(TGroup& leaderStack, TGroup& stack, const TLeaderTags& leaderTags) {
  TSubUnit* leader = LeadersLeaderOf(leaderStack);
  const int32_t rank = leader ? leader->GetLeaderRank() : 0;
  int32_t a = rank == 2 ? AffinityRank2 : rank == 3 ? AffinityRank3 : 0;
  if (rulCommandChain == 2 && rank >= GHQLeaderRank && stack.HasFamily(LeadersGHQFamily) &&
      stack.CountLeaderUnits(GHQLeaderRank, false) == 0)
    return 100;
  const int32_t pending =
      static_cast<int32_t>(std::nearbyint(PendingCommandOf(stack) * AffinityPendingShare / 100.0));
  a += std::min(stack.GetCommandCap(), stack.GetCommandNeed()) * AffinityCmdWeight +
       (stack.GetLeadersCommandSurplus() + pending) * AffinitySpareWeight;
  if (leaderStack.StartSubSpace == stack.StartSubSpace) a += AffinitySameRegion;
  if (RegionDefs) a += RegionDefs->GetDistance(leaderStack.StartSubSpace, stack.StartSubSpace, false) * AffinityDistance;
  if (a > 0 && leader) {
    const int32_t family = stack.GetLeaderAffinity(leader);
    if (family != 100) {
      const int32_t final = static_cast<int32_t>(std::nearbyint(static_cast<double>(a) * family / 100.0));
      AILog({"_CLD_ Leader Affinity", leader->UID, leader->GetName(), "Raw Affinity for", stack.UID, stack.GetName(), a,
             "Family Affinity:", family, "Final Affinity:", final});
      a = final;
    }
  }
  // A leader of other nations than the stack's units commands it poorly; one of theirs, or any leader for a stack
  // without one, is wanted the more.
  // The leader stack's tags are those it would work out itself (TGroup::MatchesUnitTags, TGroup::HasUnitTags); the
  // stack's own are worked out once for both questions.
  std::string stackTags;
  stack.GetUnitNationTags(stackTags);
  const TLeaderTagsFit fit = LeaderTagsFit(leaderTags, stackTags);
  if (!fit.MatchesLeaders) a /= TagMatchFactor;
  if (fit.HoldsUnitTags)
    a = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) * TagMatchFactor, INT32_MIN, INT32_MAX));
  else if (!stack.GetLeader())
    a = static_cast<int32_t>(std::clamp<double>(std::nearbyint(static_cast<double>(a) * AffinityNoLeaderBonus / 100.0),
                                                INT32_MIN, INT32_MAX));
  return a;
}

bool TAIEngine::IsLeaderUnwelcome(TGroup& leaderStack, TGroup* stack) {
  if (LeadersUnitActivated(leaderStack)) return false;
  if (!stack || !stack->IsActivated()) return false;
  TFaction* faction = stack->GetFaction();
  const int64_t share = faction ? static_cast<int64_t>(faction->GetLevelFactor()) * UnwelcomeShare / 100 : 0;
  if (stack->GetStackCmdPenalty(false) >= share) return false;
  TSubUnit* commander = stack->GetLeader();
  TSubUnit* leader = LeadersLeaderOf(leaderStack);
  return !(commander && leader && commander->LeaderIsPrevalent(leader, LandKind, false));
}

void TAIEngine::AssignLeader(TGroup& leaderStack, TGroup& stack, const std::string& stepText) {
  const int32_t leaderUID = leaderStack.UID;
  if (leaderStack.StartSubSpace == stack.StartSubSpace) {
    AILog({stepText});
    TGroup* joining = &leaderStack;
    stack.AddGroup(joining, true, false);
  } else if (CanStratRedeploy(leaderStack, stack.EndSubSpace)) {
    StratRedeployIntoGroup(leaderStack, stack);
    AILog({stepText, "Relocating"});
  } else {
    LeaderPendingCommand[stack.UID] += leaderStack.GetCommandBalance();
    TAIADesc desc;
    ResetAIADesc(desc);
    desc.OwnerGroupUID = leaderStack.UID;
    desc.Kind = agMergeSlave;
    desc.BaseValue = MergeBaseValue;
    desc.TargetRegionUID = stack.StartSubSpace;
    desc.Fitness = LeadersFitness;
    desc.Lock = LeadersPhaseLock;
    desc.StartTurn = LeadersTurn(*this);
    desc.EndTurn = LeadersTurn(*this) + 2;
    desc.TargetFactionUID = stack.FactionUID;
    TUnit* target = stack.PickUnitForDamage();
    desc.TargetUnitUID = target ? target->UID : -1;
    AgendasOf(leaderStack).AddFromDesc(desc);
    AILog({stepText});
  }
  FreeLeaders.erase(std::remove(FreeLeaders.begin(), FreeLeaders.end(), leaderUID), FreeLeaders.end());
}

bool TAIEngine::CheckLeaders(TFaction& faction, TArea& theatre) {
  if (theatre.LeaderValue == 0) return true;
  const std::pair<int32_t, int32_t> key{faction.UID, LeadersTurn(*this)};
  if (LeaderPendingKey != key) {
    LeaderPendingCommand.clear();
    LeaderPendingKey = key;
  }
  return RunPhase({"TAIEngine.CheckLeaders", "Entering Checking Leaders (_CLD_)", "Ended Check Leaders", false, false},
                  [&] {
    FreeLeaders.clear();
    auto inTheatre = [&](const TGroup& s) { return theatre.InAIRegions(s.StartSubSpace); };

    // A new land stack in the source's start region holding the leader unit, registered as free.
    auto detach = [&](TGroup& source, TUnit& unit, const char* segment) -> TGroup* {
      if (source.Count() < 2) return nullptr;
      const std::string leaderName = unit.GetName();
      TGroup* created = faction.CreateGroup(source.pStartRegion(), -2, source.Posture, source.InStructure != 0,
                                            source.Entrenchment, LandKind, "_genName");
      if (!created || !created->AddUnit(&unit, 4)) return nullptr;
      RegisterFreeLeader(*created);
      AILog({segment, leaderName, "in", LeadersStartName(*created), "has been detached from group", source.UID,
             source.GetName()});
      return created;
    };

    // 1. Split phase.
    for (int32_t i = faction.GroupCount() - 1; i >= 0; --i) {
      TGroup* stack = faction.GetGroup(i);
      if (!stack || !RegionDefs || !RegionDefs->IsLandRegion(stack->StartSubSpace)) continue;
      const uint64_t stackLines = LogLinesAdded;
      if (stack->GetKind() != LandKind || !inTheatre(*stack) || LeadersLocked(*stack)) continue;
      if (MaxLockOf(*stack) >= LeadersPhaseLock) continue;
      NameStackInContext(*stack, "\n\r_CLD_ Split Phase ");
      const int32_t leaderUnits = stack->CountLeaderUnits(-1, false);
      // A stack none of whose units holds a leader has no leader to send away, and most stacks hold none: every
      // segment below detaches a unit holding a leader; such a stack is of leaders only just when it holds no unit,
      // which the first segment leaves as it is; and it is activated (it has no commander to fail), which ends the
      // second segment and each surplus one at their first questions. Those questions change nothing in it and ask
      // only what the count asked of its elements, so it is passed over here once it is known to be activated, as
      // the second segment would first ask of a stack of two units or more. Unless a question asked of the stack so
      // far wrote a log line: the segments' questions would write it again, and the stack takes the full path.
      if (leaderUnits == 0 && LogLinesAdded == stackLines && (stack->Count() < 2 || stack->IsActivated())) continue;
      if (LeadersKeepsItsLeader(*stack, leaderUnits)) continue;
      if (stack->IsLeadersOnly()) {
        // Segment I: a stack of leaders only sends all but one away.
        while (stack->IsLeadersOnly() && stack->Count() >= 2) {
          TUnit* unit = stack->PickLeaderUnitByCommand(ldrCommandMaximaRank1, true, false, true, LandKind, true);
          if (!unit || !detach(*stack, *unit, "_CLD_ Leader (Split Segment I)")) break;
          stack->Update(4);
          stack->UpdateName();
        }
        if (stack->Count() == 1 && stack->IsLeadersOnly()) RegisterFreeLeader(*stack);
        continue;
      }
      // Segment II: a commander who failed his activation gives way when others can take the stack.
      while (stack->Count() >= 2 && !stack->IsActivated()) {
        TSubUnit* commander = stack->GetLeader();
        TUnit* commanderUnit = stack->GetLeaderUnit();
        const int32_t rank = commander ? commander->GetLeaderRank() : 0;
        if (rank != 1 && rank != 2) break;
        if (!stack->IsIndependent() || stack->GetLeadersCommandSurplus() < 1 || !commanderUnit ||
            !commanderUnit->IsLeaderOnly())
          break;
        if (rank == 2) {
          const TRegion* here = stack->pStartRegion();
          if (!here || here->CountLeaders(1, LandKind, true) < 2) break;
        }
        if (!detach(*stack, *commanderUnit, "_CLD_ Leader (Split Segment II)")) break;
        stack->Update(4);
        stack->UpdateName();
      }
      // Segments III to V: surplus leaders of ranks 3, 2 and 1.
      struct TSurplus {
        int32_t Rank, Tries, Maximum;
        const char* Line;
      };
      const TSurplus surplus[] = {{3, LeaderSplitTries3, ldrCommandMaximaRank3, "_CLD_ Leader (Split Segment III)"},
                                  {2, LeaderSplitTries2, ldrCommandMaximaRank2, "_CLD_ Leader (Split Segment IV)"},
                                  {1, LeaderSplitTries1, ldrCommandMaximaRank1, "_CLD_ Leader (Split Segment V)"}};
      for (const TSurplus& s : surplus) {
        for (int32_t t = 0; t < s.Tries; ++t) {
          if (stack->Count() <= 1) break;
          if (!(stack->CountLeaderUnits(s.Rank, false) > 1 || !stack->IsActivated())) break;
          if (stack->GetLeadersCommandSurplus() < s.Maximum / 2) break;
          TUnit* unit = stack->PickLeaderUnit(s.Rank, false, false, false, LandKind, false);
          if (!unit) break;
          TGroup* created = detach(*stack, *unit, s.Line);
          if (!created) break;
          stack->CalcCommands();
          stack->UpdateName();
          if (s.Rank == 1) created->UpdateName();
        }
      }
    }

    // 2. Preparation: the best leader last; leaders that cannot lead land stacks or are being redeployed leave.
    auto stackOf = [&](int32_t uid) { return faction.GetGroupByUID(uid, true); };
    std::stable_sort(FreeLeaders.begin(), FreeLeaders.end(), [&](int32_t a, int32_t b) {
      const TGroup* x = stackOf(a);
      const TGroup* y = stackOf(b);
      return (x ? LeadersScore(*x) : 0) < (y ? LeadersScore(*y) : 0);
    });
    for (int32_t i = static_cast<int32_t>(FreeLeaders.size()) - 1; i >= 0; --i) {
      TGroup* l = stackOf(FreeLeaders[static_cast<size_t>(i)]);
      if (!l) {
        FreeLeaders.erase(FreeLeaders.begin() + i);
        continue;
      }
      if (l->CanUseSpecOrder(soRiverMove)) l->SetOrder(soRiverMove, true, false);
      if (l->CanUseSpecOrder(soRailMove)) l->SetOrder(soRailMove, true, false);
      TSubUnit* leader = LeadersLeaderOf(*l);
      TUnit* unit = l->Count() > 0 ? l->GetUnit(0) : nullptr;
      if (!leader || !leader->CanLeadKind(LandKind) || (unit && unit->RedeployFrom != -1))
        FreeLeaders.erase(FreeLeaders.begin() + i);
    }

    // 3. Find phase: the activated leaders first, then the others.
    const int32_t radii[] = {LeaderFindRadius1, LeaderFindRadius2, LeaderFindRadius3 + (AIExtendTime ? 2 : 0)};
    // A stack is asked whether it stands within reach and whether it was set aside once per free leader and
    // radius: both are answered from sets rather than by walking lists, the regions within reach from marks kept
    // from one radius and leader to the next.
    TRegionReach reachable;
    // The regions within each radius of a leader's region are the first rings of one listing out to the widest
    // radius. They follow the map's links alone, so the listing of a region serves every leader standing there
    // for the whole phase.
    std::unordered_map<int32_t, TRegionRings> rings;
    const int32_t widest = *std::max_element(std::begin(radii), std::end(radii));
    for (int pass = 0; pass < 2; ++pass) {
      std::unordered_set<int32_t> excluded;
      const std::vector<int32_t> walk(FreeLeaders.rbegin(), FreeLeaders.rend());
      for (int32_t uid : walk) {
        TGroup* l = stackOf(uid);
        if (!l || LeadersUnitActivated(*l) != (pass == 0)) continue;
        if (std::find(FreeLeaders.begin(), FreeLeaders.end(), uid) == FreeLeaders.end()) continue;
        l->UpdateName();
        bool done = false;
        // The faction's land stacks but the leader's own are listed once for the leader's radii: weighing a stack
        // makes or frees none, nor changes its kind, and a stack is made or freed only once the leader is sent.
        std::vector<TGroup*> stacks;
        stacks.reserve(static_cast<size_t>(faction.GroupCount()));
        // Nor does it change the leader's own stack: what the fit asks of it is worked out once for all the stacks.
        const TLeaderTags leaderTags = LeaderTagsOf(*l);
        for (TGroup* c : faction.GroupsInPlace())
          if (c && c != l && c->GetKind() == LandKind) stacks.push_back(c);
        // A stack without power, of leaders only or of a single support unit is passed over at every radius, and one
        // set aside stays aside for the pass: the weighing changes none of the stacks listed, so each is asked once
        // for all the leader's radii, and a stack passed over is not asked again at the wider ones.
        std::vector<char> passedOver(stacks.size(), 0);
        for (int32_t radius : radii) {
          if (done) break;
          PhaseContext = std::string("\n\r") + "_CLD_ Find Phase " + std::to_string(radius) + " " + std::to_string(l->UID) + " " +
                         l->GetName();
          const auto [listed, unlisted] = rings.try_emplace(l->StartSubSpace);
          if (unlisted && RegionDefs)
            RegionDefs->GetRegionRings(l->StartSubSpace, listed->second.Regions, widest, listed->second.Ends);
          reachable.Mark(listed->second.Regions, listed->second.Within(radius));
          TGroup* best = nullptr;
          int32_t bestAffinity = 0;
          for (size_t k = 0; k < stacks.size(); ++k) {
            TGroup* c = stacks[k];
            if (passedOver[k] || !reachable.Contains(c->StartSubSpace)) continue;
            if (excluded.contains(c->UID) ||
                c->GetPower() == 0 || c->IsLeadersOnly() || (c->Count() == 1 && c->IsAllSupport())) {
              passedOver[k] = 1;
              continue;
            }
            const int32_t a = GetLeaderAffinity(*l, *c, leaderTags);
            TRegion* region = faction.Regions ? faction.Regions->Fetch(c->StartSubSpace, true) : nullptr;
            if (a < Dice(100) || (best && a < bestAffinity)) {
              excluded.insert(c->UID);
              passedOver[k] = 1;
            } else if (region && GetPathCost(*l, *region, true, false, false) < ImpassableCost &&
                       !IsLeaderUnwelcome(*l, c)) {
              best = c;
              bestAffinity = a;
            } else {
              excluded.insert(c->UID);
              passedOver[k] = 1;
            }
          }
          if (best) {
            const std::string text = "_CLD_ Find Phase, Max Dist =" + std::to_string(radius) + ", " +
                                     std::to_string(l->UID) + " " + l->GetName() + " " +
                                     std::to_string(l->StartSubSpace) + " " + LeadersStartName(*l) + " toward " +
                                     DescribeForAI(*best);
            PhaseContext = std::string("\n\r") + text;
            AssignLeader(*l, *best, text);
            done = true;
          }
        }
      }
    }

    // 4. Theatre-wide search.
    if (!FreeLeaders.empty()) {
      std::vector<TGroup*> candidates;
      // Whether a stack stands in the theatre is read from a mark per region of the map, set from the theatre's
      // list once, rather than by a search of the list for every stack; a region past the map is searched for.
      std::vector<char> inTheatre(static_cast<size_t>(RegionDefs ? std::max(0, RegionDefs->Count()) : 0), 0);
      for (const int32_t uid : theatre)
        if (uid >= 0 && static_cast<size_t>(uid) < inTheatre.size()) inTheatre[static_cast<size_t>(uid)] = 1;
      const auto standsInTheatre = [&](int32_t uid) {
        if (uid >= 0 && static_cast<size_t>(uid) < inTheatre.size()) return inTheatre[static_cast<size_t>(uid)] != 0;
        return theatre.Contains(uid);
      };
      for (TGroup* c : faction.GroupsInPlace())
        if (c && c->GetKind() == LandKind && !LeadersLocked(*c) && PendingCommandOf(*c) < 1 &&
            standsInTheatre(c->StartSubSpace) && !c->IsLeadersOnly())
          candidates.push_back(c);
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const TGroup* a, const TGroup* b) { return a->GetPower() > b->GetPower(); });
      const std::vector<int32_t> walk(FreeLeaders.rbegin(), FreeLeaders.rend());
      for (size_t w = 0; w < walk.size(); ++w) {
        if (w + 1 == walk.size())
          AILog({"_CLD_ (Theater-Wide Search Segment)", static_cast<int32_t>(FreeLeaders.size()), "leaders to check"});
        TGroup* l = stackOf(walk[w]);
        if (!l) continue;
        TSubUnit* leader = LeadersLeaderOf(*l);
        const int32_t rank = leader ? leader->GetLeaderRank() : 0;
        for (TGroup* c : candidates) {
          if (IsLeaderUnwelcome(*l, c) && c->GetStackCmdPenalty(false) < faction.GetLevelFactor() / 2 &&
              c->CountCombatUnits(false) > 0)
            continue;
          bool chosen = c->GetLeadersCommandSurplus() < 1;
          if (!chosen) {
            TSubUnit* commander = c->GetLeader();
            chosen = commander && commander->GetLeaderRank() < rank && c->GetCommandNeed() >= LeaderTakeoverNeed;
          }
          if (!chosen) continue;
          const std::string text = "_CLD_ Find Phase, Theater-wide, " + std::to_string(l->UID) + " " + l->GetName() +
                                   " " + std::to_string(l->StartSubSpace) + " " + LeadersStartName(*l) + " toward " +
                                   std::to_string(c->UID) + " " + c->GetName() + " " +
                                   std::to_string(c->StartSubSpace) + " " + LeadersStartName(*c);
          PhaseContext = std::string("\n\r") + text;
          AssignLeader(*l, *c, text);
          break;
        }
      }
    }

    // 5. Redeployment to an overlapping theatre.
    if (!FreeLeaders.empty() && !theatre.OverlappingAreas.empty()) {
      AILog({"_CLD_ (Pan-Theater Redeploy Segment)", static_cast<int32_t>(FreeLeaders.size()), "leaders to check"});
      std::map<const TArea*, std::vector<int32_t>> ownStacks;
      std::map<const TArea*, int32_t> sent;
      std::vector<std::pair<TArea*, int64_t>> weights;
      for (TArea* w : theatre.OverlappingAreas) {
        if (!w) continue;
        ownStacks[w].clear();
        sent[w] = 0;
        if (w->CountLandRegions(true) > PanTheaterMinLandRegions)
          weights.emplace_back(w, static_cast<int64_t>(std::nearbyint(
                                      static_cast<double>(w->OwnLandCoreValueFull) /
                                      std::max(PanTheaterMinLeaders, w->LeaderValue))));
      }
      int64_t largest = 0;
      for (const auto& [w, value] : weights) largest = std::max(largest, value);
      TRandomPntBag<TArea> bag;
      if (largest > 0)
        for (const auto& [w, value] : weights)
          if (value > 0) bag.Add(w, false, static_cast<double>(value) * 100.0 / static_cast<double>(largest));
      while (!FreeLeaders.empty() && bag.Count() > 0) {
        TGroup* l = stackOf(FreeLeaders.front());
        if (!l) {
          FreeLeaders.erase(FreeLeaders.begin());
          continue;
        }
        PhaseContext = std::string("\n\r") + "_CLD_ Checking for redeployment to another theater " + std::to_string(l->UID) + " " +
                       l->GetName();
        TArea* w = bag.Pick(true, false);
        if (!w) continue;
        std::vector<int32_t>& list = ownStacks[w];
        if (list.empty()) {
          std::vector<TGroup*> own;
          for (TGroup* s : faction.GroupsInPlace())
            if (s && s->GetKind() == LandKind && !LeadersLocked(*s) && w->Contains(s->StartSubSpace)) own.push_back(s);
          std::stable_sort(own.begin(), own.end(),
                           [](const TGroup* a, const TGroup* b) { return a->GetPower() > b->GetPower(); });
          for (size_t k = 0; k < own.size() && k < 999; ++k) list.push_back(own[k]->UID);
        }
        int32_t target = w->HQRegion;
        for (int32_t uid : list) {
          const TGroup* s = stackOf(uid);
          const TRegion* region = s ? s->pStartRegion() : nullptr;
          if (!region) continue;
          int32_t stacksHere = 0;
          for (int32_t other : list) {
            const TGroup* o = stackOf(other);
            if (o && o->StartSubSpace == s->StartSubSpace) ++stacksHere;
          }
          if (region->CountLeaders(1, LandKind, true) < stacksHere) {
            target = s->StartSubSpace;
            break;
          }
        }
        if (target != w->HQRegion || target < 0 || sent[w] >= PanTheaterMaxLeaders) continue;
        if (w->HQRegion == theatre.HQRegion) continue;
        ++sent[w];
        TRegion* t = faction.Regions ? faction.Regions->Fetch(target, true) : nullptr;
        FreeLeaders.erase(FreeLeaders.begin());
        if (!t) continue;
        if (CanStratRedeploy(*l, target)) {
          StratRedeployToRegion(*l, target);
          if (t->GetCityScapeStruc()) l->SetInStructure(1);
          AILog({"_CLD_ Leader", LeadersUnitName(*l), l->UID, "redeployed to theater", w->InternalName, "region",
                 t->UID, t->Name});
        } else {
          TAIADesc desc;
          ResetAIADesc(desc);
          desc.OwnerGroupUID = l->UID;
          desc.Kind = agGatherToGHQ;
          desc.BaseValue = SlaveBaseValue;
          desc.TargetRegionUID = target;
          desc.Fitness = LeadersFitness;
          desc.Lock = LeadersPhaseLock;
          desc.StartTurn = LeadersTurn(*this);
          desc.EndTurn = LeadersTurn(*this) + 1;
          AgendasOf(*l).AddFromDesc(desc);
          AILog({"_CLD_ Leader", LeadersUnitName(*l), l->UID, "in", LeadersStartName(*l), "redeploying to theater",
                 w->InternalName, "region", t->UID, t->Name});
        }
      }
    }

    // 6. Idle leaders join the strongest friendly stack where they stand.
    TRegionCmns* commons = GameSim ? GameSim->RegionCmns.get() : nullptr;
    const std::vector<int32_t> idle = FreeLeaders;
    for (int32_t uid : idle) {
      TGroup* l = stackOf(uid);
      if (!l || !commons) continue;
      TGroup* strongest = commons->GetStrongestAlliedGroup(&faction, l->StartSubSpace, LandKind);
      if (!strongest || strongest == l) continue;
      AILog({"_CLD_ Idle Leader", LeadersUnitName(*l), l->UID, "in", LeadersStartName(*l), "merged into",
             strongest->UID, strongest->GetName()});
      TGroup* joining = l;
      strongest->AddGroup(joining, false, false);
    }
    FreeLeaders.clear();
    return true;
  });
}

}  // namespace tolk
