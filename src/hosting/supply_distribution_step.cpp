// The start-of-turn supply steps of the regions: the simple renewal, the production of the advanced rule, the
// distribution of the stocks along each faction's supply network, and the decay of stocks stored beyond room.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/random_bag.h"
#include "core/shared_records.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_supply.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "hosting/sea_supply_phase.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int DistributionTimerSlot = 6;
// A sender serves the regions within this many link steps of it.
constexpr int32_t SenderReachSteps = 5;
// The distance in days that stands for no path.
constexpr int32_t NoPathDays = 3000;
// Targets above this value are stack UIDs; the others region UIDs.
constexpr int32_t HighestRegionTarget = 499999;
// How much longer a distance grows once rail, then river transport has run out.
constexpr int32_t RailLossPct = 200;
constexpr int32_t RiverLossPct = 150;
constexpr int32_t TribalFactionKind = 3;
// The host stack is named so that it never counts among the targets.
const char* const HostStackName = "SupplyDistribution";
const char* const HostUnitName = "HostUnit";
const char* const DistributionStep = "THost.MakeSupplyDistribution";

// The sender's want total of a kind.
int32_t& CallOf(TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyCall : kind == 1 ? common.AmmoCall : common.PowerCall;
}

int32_t& LandReceived(TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyIn : kind == 1 ? common.AmmoIn : common.PowerIn;
}

int32_t& LandSent(TRegionCmn& common, int32_t kind) {
  return kind == 0 ? common.SupplyOut : kind == 1 ? common.AmmoOut : common.PowerOut;
}

// Totals of several wants can pass the 32-bit range on a large map; they stop at its edge.
int32_t AddSaturated(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// round(part × stock / total), halves to even.
int32_t ShareOf(int64_t part, int64_t stock, int64_t total) {
  const double share = std::nearbyint(static_cast<double>(part) * static_cast<double>(stock) / static_cast<double>(total));
  return static_cast<int32_t>(std::clamp<double>(share, INT32_MIN, INT32_MAX));
}

void DumpSupplyStocks(THost& host, TRegionCmns& commons, const std::string& title) {
  host.HostLog({" "}, false, LogReporting);
  host.HostLog({title}, false, LogReporting);
  TextLines lines;
  commons.DumpStocks(lines);
  for (const std::string& line : lines) host.HostLog({line}, false, LogReporting);
}

bool SupplyDumpsWanted() { return FullDebug && Verbosity_Supp; }

// One run of the distribution: the senders' rounds over the land network.
class SupplyDistribution {
 public:
  SupplyDistribution(THost& host, TGameSim& sim) : host_(host), sim_(sim), commons_(*sim.RegionCmns) {}

  void Reset() {
    for (int32_t uid = 0; uid < commons_.Count(); ++uid) {
      TRegionCmn* common = commons_.Get(uid);
      if (!common) continue;
      common->SupplyInfos.Clear();
      common->SupplyMark = 0;
      for (int32_t kind = 0; kind < 3; ++kind) CallOf(*common, kind) = 0;
      for (int32_t* counter : {&common->SupplyIn, &common->SupplyOut, &common->AmmoIn, &common->AmmoOut,
                               &common->PowerIn, &common->PowerOut, &common->SupplyIn2, &common->SupplyOut2,
                               &common->AmmoIn2, &common->AmmoOut2, &common->PowerIn2, &common->PowerOut2})
        *counter = 0;
      if (TStructure* depot = commons_.GetDepot(uid)) depot->SetActive(true);
    }
    ForgetFactionState();
  }

  // The host stacks and supply networks never outlive the step.
  void ForgetFactionState() {
    hostStacks_.clear();
    noHostStack_.clear();
    transportRounds_.clear();
    TFactions& factions = *sim_.Factions;
    for (int32_t f = 0; f < factions.Count(); ++f)
      if (TFaction* faction = factions.GetFaction(f)) faction->SupplyPass.clear();
  }

  void RemoveHostStacks() {
    TFactions& factions = *sim_.Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      const auto found = hostStacks_.find(faction->UID);
      if (found == hostStacks_.end()) continue;
      TGroup* stack = faction->GetGroupByUID(found->second, true);
      if (stack) faction->KillGroup(stack, false);
      hostStacks_.erase(found);
    }
  }

  void Round(int32_t round) {
    for (int32_t uid = 0; uid < commons_.Count(); ++uid) {
      if (uid % 100 == 0) host_.PumpMessages();
      Send(uid, round);
    }
  }

  std::string Progress() const { return progress_; }

 private:
  void Send(int32_t uid, int32_t round) {
    TRegionCmn* sender = commons_.Get(uid);
    if (!sender || !CanSend(uid)) return;
    TFaction* faction = commons_.GetStrucOwner(uid);
    if (!faction || faction->GetFactionKind() == TribalFactionKind) return;
    // A minor faction at peace played by the computer keeps its stocks where they are.
    if (!faction->IsMajor() && faction->IsAtPeace() && faction->AILevel != 0) return;
    if (faction->SupplyPass.empty()) faction->BuildSupplyPass();
    if (!commons_.HasStocks(uid)) return;
    TRegion* record = faction->Regions->Fetch(uid, true);
    if (!record || record->IsStockExhausted() || !InNetwork(*faction, uid)) return;
    TGroup* host = PlaceHostStack(*faction, *record);
    if (!host) return;
    progress_ = std::to_string(uid) + " " + sender->Name;
    if (!sender->SupplyMark) BuildTargetList(*faction, uid, *sender);
    progress_ = std::to_string(uid) + " " + sender->Name + " Adding to pick bag";
    TRandomBag bag;
    for (int32_t i = 0; i < sender->SupplyInfos.Count(); ++i) {
      const TSupplyInfo* info = sender->SupplyInfos.Get(i);
      if (info->Value != -1 && info->Value > supMaxDistanceInDays) continue;
      for (int32_t t = 0; t < info->UIDs.Count(); ++t)
        if (info->UIDs.Get(t) != uid) bag.Add(info->UIDs.Get(t));
    }
    while (bag.Count() > 0) {
      const int32_t target = bag.Pick(true, true);
      progress_ = std::to_string(uid) + " " + sender->Name + " sending toward " + std::to_string(target);
      if (target > HighestRegionTarget) {
        TGroup* stack = faction->GetGroupByUID(target, true);
        if (!stack) {
          host_.HostLog({"THost.MakeSupplyDistribution: Erroneous logic, trying to get group", target}, false,
                        LogError);
          continue;
        }
        ServeStack(*faction, uid, *sender, *stack, round);
      } else {
        if (!faction->Regions->Fetch(target, false)) {
          host_.HostLog({"THost.MakeSupplyDistribution: Erroneous logic, trying to get region", target}, false,
                        LogError);
          continue;
        }
        ServeRegion(*faction, uid, *sender, target, round);
      }
    }
  }

  // A region without structures has nothing to send from, whatever it holds.
  bool CanSend(int32_t uid) const { return commons_.HasStructures(uid) && commons_.IsSupplySource(uid); }

  static bool InNetwork(const TFaction& faction, int32_t uid) {
    return uid >= 0 && static_cast<size_t>(uid) < faction.SupplyPass.size() &&
           faction.SupplyPass[static_cast<size_t>(uid)] != 0;
  }

  TGroup* PlaceHostStack(TFaction& faction, TRegion& record) {
    if (noHostStack_.count(faction.UID)) return nullptr;
    const auto found = hostStacks_.find(faction.UID);
    if (found != hostStacks_.end()) {
      TGroup* stack = faction.GetGroupByUID(found->second, true);
      if (stack) {
        if (stack->StartSubSpace != record.UID) record.MoveGroupInto(stack, false);
        return stack;
      }
      hostStacks_.erase(found);
    }
    TGroup* stack = faction.CreateUnitInRegion(record.UID, faction.GetSupplyNetworkUnitUID(), false, false);
    if (!stack || stack->Count() == 0 || stack->GetUnit(0)->Count() == 0) {
      if (stack) faction.KillGroup(stack, false);
      // A faction without a usable supply-network unit cannot send this step;
      // it is not asked again at every sender and round.
      noHostStack_.insert(faction.UID);
      return nullptr;
    }
    stack->Name = HostStackName;
    stack->GetUnit(0)->Name = HostUnitName;
    stack->GetUnit(0)->GetSubUnit(0)->HostCarrier = 1;
    hostStacks_[faction.UID] = stack->UID;
    return stack;
  }

  void AddWants(TRegionCmn& sender, int32_t regionUID) {
    for (int32_t kind = 0; kind < 3; ++kind)
      CallOf(sender, kind) = AddSaturated(CallOf(sender, kind), commons_.GetStrucStockCapacity(regionUID, kind));
  }

  void BuildTargetList(TFaction& faction, int32_t uid, TRegionCmn& sender) {
    progress_ = std::to_string(uid) + " " + sender.Name + " List created";
    TIntList listed;
    RegionDefs->GetRegionsList(uid, listed, SenderReachSteps, true, nullptr);
    AddWants(sender, uid);
    for (int32_t i = 0; i < listed.Count(); ++i) {
      const int32_t regionUID = listed.Get(i);
      TRegion* record = faction.Regions->Fetch(regionUID, false);
      const TRegionCmn* common = commons_.Get(regionUID);
      if (!record || !common || !InNetwork(faction, regionUID) || common->BlockState != 0) continue;
      if (commons_.HasSupplyRoom(regionUID) && !record->IsBesieged()) {
        AddWants(sender, regionUID);
        sender.SupplyInfos.Find(regionUID, true)->UIDs.Add(regionUID);
      }
      for (TGroup* stack : record->Groups) {
        if (!stack || stack->Name == HostStackName || stack->FactionUID != faction.UID) continue;
        if (!HasSupplyUnitsWithRoom(*stack)) continue;
        for (int32_t kind = 0; kind < 3; ++kind)
          CallOf(sender, kind) = AddSaturated(CallOf(sender, kind), stack->GetSupplyUnitShare(kind));
        sender.SupplyInfos.Find(regionUID, true)->UIDs.Add(stack->UID);
      }
    }
    sender.SupplyMark = 1;
    progress_ = std::to_string(uid) + " " + sender.Name + " repartition coef computed";
  }

  void ReportMissingInfo() {
    if (FullDebug) host_.HostLog({"[FullDebug] THost.MakeSupplyDistribution", "Erroneous logic, SupplyInfo not found",
                                  progress_}, false, LogError);
  }

  void ServeRegion(TFaction& faction, int32_t uid, TRegionCmn& sender, int32_t targetUID, int32_t round) {
    TRegionCmn* target = commons_.Get(targetUID);
    if (!target) return;
    std::array<int32_t, 3> amounts{};
    std::array<int32_t, 3> wants{};
    bool any = false;
    for (int32_t kind = 0; kind < 3; ++kind) {
      wants[kind] = commons_.GetStrucStockCapacity(targetUID, kind);
      const int32_t total = CallOf(sender, kind), stock = sender.StockOfKind(kind);
      if (total >= 1 && stock >= 1) amounts[kind] = ShareOf(wants[kind], stock, total);
      any = any || amounts[kind] >= 1;
    }
    if (!any) return;
    TSupplyInfo* info = sender.SupplyInfos.Find(targetUID, false);
    if (!info) return ReportMissingInfo();
    if (Distance(faction, uid, *info, round) > supMaxDistanceInDays) {
      for (int32_t kind = 0; kind < 3; ++kind) CallOf(sender, kind) = AddSaturated(CallOf(sender, kind), -int64_t{wants[kind]});
      return;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
      // The receiver gets only what the sender held, so that no supply is made out of nothing.
      const int32_t moved = std::min(amounts[kind], sender.StockOfKind(kind));
      if (moved <= 0) continue;
      sender.SetStockOfKind(kind, sender.StockOfKind(kind) - moved);
      target->SetStockOfKind(kind, AddSaturated(target->StockOfKind(kind), moved));
      LandSent(sender, kind) = AddSaturated(LandSent(sender, kind), moved);
      LandReceived(*target, kind) = AddSaturated(LandReceived(*target, kind), moved);
    }
  }

  void ServeStack(TFaction& faction, int32_t uid, TRegionCmn& sender, TGroup& stack, int32_t round) {
    const int32_t regionUID = stack.StartSubSpace;
    TRegionCmn* arrival = commons_.Get(regionUID);
    if (!arrival) return;
    std::array<int32_t, 3> demands{};
    for (int32_t kind = 0; kind < 3; ++kind) demands[kind] = stack.GetSupplyUnitShare(kind);
    // A train filled up since the list was made is put out of reach at once, so
    // that its call no longer holds back what the other targets receive.
    if (!HasSupplyUnitRoom(stack)) {
      TSupplyInfo* info = sender.SupplyInfos.Find(regionUID, false);
      if (!info) return ReportMissingInfo();
      info->Value = NoPathDays;
      for (int32_t kind = 0; kind < 3; ++kind) CallOf(sender, kind) = AddSaturated(CallOf(sender, kind), -int64_t{demands[kind]});
      return;
    }
    std::array<int32_t, 3> amounts{};
    bool any = false;
    for (int32_t kind = 0; kind < 3; ++kind) {
      const int32_t total = CallOf(sender, kind), stock = sender.StockOfKind(kind);
      const int32_t room = stack.GetSupplyUnitRoom(kind);
      if (total >= 1 && room >= 1 && stock >= 1) amounts[kind] = std::min(ShareOf(demands[kind], stock, total), room);
      any = any || amounts[kind] >= 1;
    }
    if (!any) return;
    TSupplyInfo* info = sender.SupplyInfos.Find(regionUID, false);
    if (!info) return ReportMissingInfo();
    if (Distance(faction, uid, *info, round) > supMaxDistanceInDays) {
      for (int32_t kind = 0; kind < 3; ++kind) CallOf(sender, kind) = AddSaturated(CallOf(sender, kind), -int64_t{demands[kind]});
      return;
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
      const int32_t offered = std::min(amounts[kind], sender.StockOfKind(kind));
      if (offered <= 0) continue;
      const int32_t loaded = offered - stack.FillSupply(kind, offered, true);
      StocksMoved(stack);
      if (loaded <= 0) continue;
      sender.SetStockOfKind(kind, sender.StockOfKind(kind) - loaded);
      LandSent(sender, kind) = AddSaturated(LandSent(sender, kind), loaded);
      LandReceived(*arrival, kind) = AddSaturated(LandReceived(*arrival, kind), loaded);
    }
  }

  // Whether a stack has supply units and whether they have room, asked of the stacks in reach of every sender that
  // lists its targets, and of each target served: senders near one another list the same stacks. Which units of a
  // stack are supply units reads their models, which the rounds change for no stack; their room reads their storage
  // and stocks, and within the rounds only FillSupply (StocksMoved) moves a stack's stocks. The only stack made or
  // removed in the rounds is a faction's host stack, which is never asked. An answer whose working out wrote a log
  // line is not kept, so that the next asking works it out (and logs) again.
  struct SupplyUnitAnswers {
    bool UnitsKnown = false, HasUnits = false, RoomKnown = false, HasRoom = false;
  };

  // CountSupplyUnits() != 0 && HasSupplyUnitRoom(), the room asked only of a stack with supply units.
  bool HasSupplyUnitsWithRoom(const TGroup& stack) {
    SupplyUnitAnswers& answers = supplyUnits_.Entry(&stack).first;
    if (!answers.UnitsKnown) {
      const uint64_t lines = LogLinesAdded;
      answers.HasUnits = stack.CountSupplyUnits() != 0;
      answers.UnitsKnown = LogLinesAdded == lines;
    }
    return answers.HasUnits && HasSupplyUnitRoom(stack, answers);
  }

  bool HasSupplyUnitRoom(const TGroup& stack) { return HasSupplyUnitRoom(stack, supplyUnits_.Entry(&stack).first); }

  static bool HasSupplyUnitRoom(const TGroup& stack, SupplyUnitAnswers& answers) {
    if (answers.RoomKnown) return answers.HasRoom;
    const uint64_t lines = LogLinesAdded;
    answers.HasRoom = stack.HasSupplyUnitRoom();
    answers.RoomKnown = LogLinesAdded == lines;
    return answers.HasRoom;
  }

  void StocksMoved(const TGroup& stack) { supplyUnits_.Entry(&stack).first.RoomKnown = false; }

  // The faction's rail and river rounds, taken once per step: they read stock totals that the rounds change.
  std::pair<int32_t, int32_t> TransportRounds(TFaction& faction) {
    const auto found = transportRounds_.find(faction.UID);
    if (found != transportRounds_.end()) return found->second;
    const std::pair<int32_t, int32_t> rounds{faction.GetRailSupplyIterations(), faction.GetRiverSupplyIterations()};
    transportRounds_[faction.UID] = rounds;
    return rounds;
  }

  int32_t FindDistance(TFaction& faction, int32_t uid, TSupplyInfo& info, bool rail, bool river) {
    info.RailUsable = rail;
    info.RiverUsable = river;
    TGroup* host = PlaceHostStack(faction, *faction.Regions->Fetch(uid, true));
    if (!host) return info.Value = NoPathDays;
    TUnit* unit = host->GetUnit(0);
    TSubUnit* carrier = unit->GetSubUnit(0);
    if (carrier->HostRailFlag != (rail ? 1 : 0) || carrier->HostWaterFlag != (river ? 1 : 0)) {
      carrier->HostRailFlag = rail ? 1 : 0;
      carrier->HostWaterFlag = river ? 1 : 0;
      // Costs found under the other transport would be taken again from the cache.
      unit->ClearMoveCostCache();
    }
    info.Value = host->PathExists(info.Key, true, true, true) ? host->GetPathCost(true, 0) : NoPathDays;
    return info.Value;
  }

  int32_t Distance(TFaction& faction, int32_t uid, TSupplyInfo& info, int32_t round) {
    const auto [railRounds, riverRounds] = TransportRounds(faction);
    const bool rail = round <= railRounds, river = round <= riverRounds;
    if (info.Value == -1) return FindDistance(faction, uid, info, rail, river);
    if (info.RailUsable == rail && info.RiverUsable == river) return info.Value;
    if (rulSupply == 3) return FindDistance(faction, uid, info, rail, river);
    info.Value = SupplyDistanceAfterTransportLoss(info.Value, info.RailUsable, info.RiverUsable, rail, river);
    info.RailUsable = rail;
    info.RiverUsable = river;
    return info.Value;
  }

  THost& host_;
  TGameSim& sim_;
  TRegionCmns& commons_;
  std::map<int32_t, int32_t> hostStacks_;  // faction UID to its host stack's UID
  std::set<int32_t> noHostStack_;          // factions whose host stack could not be made
  std::map<int32_t, std::pair<int32_t, int32_t>> transportRounds_;
  TAddressBook<TGroup, SupplyUnitAnswers> supplyUnits_;
  std::string progress_;
};

// The number of distribution rounds for this turn.
int32_t DistributionRounds(const TGameSim& sim) {
  int32_t rounds = supNbIter;
  if (sim.CurrentTurn == sim.StartTurn)
    rounds = std::max(1, supNbIter - 2);
  else if (sim.StartTurn == sim.CurrentTurn + 1)
    rounds = std::max(1, supNbIter - 1);
  return rounds * NumTurnsInRow;
}

}  // namespace

int32_t SupplyDistanceAfterTransportLoss(int32_t days, bool foundWithRail, bool foundWithRiver, bool railNow,
                                         bool riverNow) {
  // Long distances on a large map would pass the 32-bit range; they stop at its edge.
  int64_t scaled = days;
  if (scaled != NoPathDays && foundWithRail && !railNow) scaled = scaled * RailLossPct / 100;
  if (scaled != NoPathDays && foundWithRiver && !riverNow) scaled = scaled * RiverLossPct / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

bool THost::RenewSimpleSupply() {
  try {
    if (rulSupply != 1) return true;
    HostLog({"Starting RenewSimpleSupply"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction || !faction->Regions) continue;
      for (int32_t r = 0; r < faction->Regions->Count(); ++r)
        if (auto* record = static_cast<TRegion*>(faction->Regions->Get(r))) record->RefreshSupplyCache();
    }
    PumpMessages();
    HostLog({"Ending RenewSimpleSupply"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    HostLog({"THost.RenewSimpleSupply", "Exception caught:", e.what()}, false, LogError);
    return false;
  }
}

bool THost::CheckSupplyProduction() {
  try {
    if (rulSupply < 2 || rulSupplyFrequency <= 0 || !FrequencyIsRight(rulSupplyFrequency)) return true;
    HostLog({"Starting CheckSupplyProduction"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    if (SupplyDumpsWanted()) DumpSupplyStocks(*this, commons, "Dumping initial supply stocks before production");
    commons.ProduceSupply();
    if (SupplyDumpsWanted()) DumpSupplyStocks(*this, commons, "Dumping initial supply stocks after production");
    HostLog({"Ending CheckSupplyProduction"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    HostLog({"THost.CheckSupplyProduction", "Exception caught:", e.what()}, false, LogError);
    return false;
  }
}

bool THost::MakeSupplyDistribution(int32_t /*turn*/) {
  if (rulSupply < 2 || rulSupplyFrequency <= 0 || !FrequencyIsRight(rulSupplyFrequency) || Sim->IsTutorial)
    return true;
  HostLog({"Starting MakeSupplyDistribution"}, false, LogReporting);
  SupplyDistribution distribution(*this, *Sim);
  // The player's debug choice is put back whatever happens, so that the
  // step's own dumps never silence the supply log for the rest of the run.
  const bool playerVerbosity = Verbosity_Supp;
  bool done = true;
  try {
    StartTimer(DistributionTimerSlot);
    Sim->HostingProgress = 0;
    distribution.Reset();
    TRegionCmns& commons = *Sim->RegionCmns;
    const int32_t rounds = DistributionRounds(*Sim);
    for (int32_t round = 1; round <= rounds; ++round) {
      distribution.Round(round);
      if (SupplyDumpsWanted())
        DumpSupplyStocks(*this, commons, "Dumping supply stocks after Repartition #" + std::to_string(round));
    }
    Verbosity_Supp = true;
    MakeSeaSupplyDistribution(*this, *Sim);
    if (SupplyDumpsWanted()) DumpSupplyStocks(*this, commons, "Dumping supply stocks after Naval Resupply");
    distribution.RemoveHostStacks();
    for (int32_t uid = 0; uid < commons.Count(); ++uid) commons.DecayStocks(uid);
    Verbosity_Supp = playerVerbosity;
    StopTimer(DistributionTimerSlot, "MakeSupplyDistribution", true);
  } catch (const std::exception& e) {
    HostLog({DistributionStep, "Exception caught:", e.what(), distribution.Progress()}, false, LogError);
    distribution.RemoveHostStacks();
    done = false;
  }
  Verbosity_Supp = playerVerbosity;
  distribution.ForgetFactionState();
  Sim->HostingProgress = -1;
  if (done) HostLog({"Ending MakeSupplyDistribution"}, false, LogReporting);
  return done;
}

bool THost::CheckSupplyDecay() {
  try {
    if (rulSupply == -3 || !rulSupplyDecay || rulSupplyFrequency <= 0 || !FrequencyIsRight(rulSupplyFrequency))
      return true;
    HostLog({"Starting CheckSupplyDecay"}, false, LogReporting);
    TRegionCmns& commons = *Sim->RegionCmns;
    for (int32_t uid = 0; uid < commons.Count(); ++uid) {
      TRegionCmn* common = commons.Get(uid);
      if (!common) continue;
      // Each faction's percentage is asked once per region.
      std::map<int32_t, int32_t> percentages;
      const auto percentOf = [&](TFaction* faction) {
        const auto found = percentages.find(faction->UID);
        if (found != percentages.end()) return found->second;
        const int32_t p = commons.GetSupplyDecayPerc(uid, 0, faction);
        percentages[faction->UID] = p;
        return p;
      };
      for (int32_t i = 0; i < common->Groups->Count(); ++i) {
        TGroup* stack = common->Groups->Get(i);
        TFaction* faction = stack ? stack->GetFaction() : nullptr;
        if (!faction) continue;
        const int32_t p = percentOf(faction);
        if (p != 0) stack->ApplySupplyDecay(p, 0);
      }
      if (TFaction* owner = commons.GetStrucOwner(uid)) {
        const int32_t p = percentOf(owner);
        const double loss = std::nearbyint(static_cast<double>(common->SupplyStock) * p / 100.0 * NumTurnsInRow);
        common->SetSupplyStock(static_cast<int32_t>(std::clamp<double>(common->SupplyStock - loss, INT32_MIN, INT32_MAX)));
      }
    }
    HostLog({"Ending CheckSupplyDecay"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    HostLog({"THost.CheckSupplyDecay", "Exception caught:", "ExportStep:", e.what()}, false, LogError);
    return false;
  }
}

}  // namespace tolk
