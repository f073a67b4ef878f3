// Leaders over time at the end of the turn: seniority earned, death and retirement, promotion into vacant senior slots, and new leaders brought in from the faction's leader pool.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/local_strings.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/forces_constants.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr int32_t SeniorityPercent = 40;
constexpr int32_t SeniorityStepLimit = 5;
constexpr int32_t DeathDie = 10000;
constexpr int32_t TopLeaderRank = 3;
constexpr int32_t NavalRankKeyOffset = 10;
constexpr int32_t EntryBaseWeight = 100;
constexpr int32_t CareerRegionRefresh = 16;
constexpr int32_t CareerStackRefresh = 3;
constexpr uint8_t NoLossRecording = 6;
constexpr int32_t ScriptMessageImportance = 1;
constexpr size_t FullDateLength = 10;

// A bare year of service is completed in the loaded model: the first day of the year it begins, the last day of
// the year it ends.
void CompleteServiceDates(TModel& model) {
  if (model.DateIn.size() == 4 && model.DateIn != "NULL") model.DateIn += "/01/01";
  if (model.DateOut.size() == 4 && model.DateOut != "NULL") model.DateOut += "/12/31";
}

// A leader's identity: the last model of its model's technology line.
int32_t LeaderIdentity(const TModel* model) {
  if (!model || !Models) return -1;
  const TModel* last = Models->GetLastTechModel(const_cast<TModel*>(model));
  return last ? last->UID : model->UID;
}

// The leaders in service by kind (land, naval) and by rank (3, 2, any other), as leader identities.
class LeadersInService {
 public:
  static int32_t RankSlot(int32_t rank) { return rank == 3 ? 0 : rank == 2 ? 1 : 2; }
  std::vector<int32_t>& Of(bool naval, int32_t rank) { return lists_[naval ? 1 : 0][RankSlot(rank)]; }
  bool InService(bool naval, int32_t identity) const {
    for (const std::vector<int32_t>& list : lists_[naval ? 1 : 0])
      if (std::find(list.begin(), list.end(), identity) != list.end()) return true;
    return false;
  }
  void Move(bool naval, int32_t identity, int32_t fromRank, int32_t newIdentity, int32_t toRank) {
    std::vector<int32_t>& from = Of(naval, fromRank);
    const auto found = std::find(from.begin(), from.end(), identity);
    if (found != from.end()) from.erase(found);
    Of(naval, toRank).push_back(newIdentity);
  }

 private:
  std::array<std::array<std::vector<int32_t>, 3>, 2> lists_;
};

// The faction's leaders pool (rank key to slots) and its provisional leaders (unit definition UIDs) are the two
// lists its block keeps for this step.
int32_t LeaderSlots(const TFaction& faction, int32_t rankKey) {
  int32_t slots = 0;
  faction.MortalityList.TryGetValue(rankKey, slots, 0);
  return slots;
}

bool IsProvisionalLeader(const TFaction& faction, int32_t unitDefUID) {
  return faction.MortalityRegions.Contains(unitDefUID, false);
}

}  // namespace

// ---- Seniority ----

bool THost::CheckSeniority() {
  try {
    HostLog({"Starting CheckSeniority"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      for (TGroup* stack : faction->GroupsInPlace()) {
        stack->BuildSubUnitList();
        for (TSubUnit* leader : stack->SubUnits) {
          if (!leader->IsLeader() || leader->SeniorityPoints == 0) continue;
          // Points lower the seniority value, which makes the leader more senior; one turn moves it by five at most.
          // The factor is taken first: 3 points must give 1.2 with a rest of a full 20 %, where 3 x 40 / 100 in
          // binary falls just short of it and would lose one roll in a hundred.
          const double factor = SeniorityPercent / 100.0;
          const int32_t delta = std::clamp(-RandomRound(leader->SeniorityPoints * factor), -SeniorityStepLimit,
                                           SeniorityStepLimit);
          const int32_t before = leader->GetSeniority();
          if (delta != 0) leader->SeniorityMod += delta;
          const int32_t after = leader->GetSeniority();
          if (after != before) {
            const std::string name = leader->GetName();
            HostLog({"CheckSeniority", name, "seniority will change by", delta, "(negative is good)."}, false,
                    LogReporting);
            HostLog({"CheckSeniority", name, "seniority is now at", after}, false, LogReporting);
            if (faction->Events) {
              if (after <= before && leader->CanBePromoted())
                faction->Events->MakeLeaderSeniorityGainPromEvent(name, stack->StartSubSpace);
              else
                faction->Events->MakeLeaderSeniorityEvent(name, after, stack->StartSubSpace, after < before);
            }
          }
          leader->SeniorityPoints = 0;
        }
      }
    }
    HostLog({"Ending CheckSeniority"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckSeniority", "Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

// ---- Mortality, promotion and automated entry ----

namespace {

// Takes the first leader of the stack that leaves this turn out of service (hits 0, its death or retirement
// reported) and breaks its unit up; false when none leaves.
bool RetireOneLeader(THost& host, TFaction& faction, TGroup& stack, int32_t currentTurn) {
  stack.BuildSubUnitList();
  // Read in place: nothing before the leader that leaves changes the stack's elements, and the walk ends with it.
  for (TSubUnit* leader : stack.SubUnits) {
    if (!leader->IsLeader() || leader->Hits == 0) continue;
    TModel* model = leader->GetModel();
    if (!model) continue;
    CompleteServiceDates(*model);
    if (model->DateOut == "NULL") continue;
    const bool pastService = DateToTurn(model->DateOut) < currentTurn;
    const int32_t roll = Dice(DeathDie);
    const int32_t deathChance = leader->GetDeathChance();
    if (!pastService && deathChance < roll) continue;
    leader->SetHits(0);
    const std::string name = leader->GetName();
    const bool died = deathChance >= roll;
    host.HostLog({died ? "strDeathBySickness_" : "strDeathByRetreat_", name,
                  died ? "is dead. DeathChance was" : "has retired. DeathChance was", deathChance},
                 false, LogReporting);
    TUnit* unit = leader->GetUnit();
    const int32_t regionUID = unit ? leader->GetRegionUID() : stack.StartSubSpace;
    if (faction.Events)
      faction.Events->MakeScriptMessageEvent(Localize(died ? "strDeathBySickness" : "strDeathByRetreat"), "", "",
                                             ScriptMessageImportance, regionUID, -1, false, name, "", "", "");
    if (unit) {
      if (unit->CanBreakCombination()) {
        // Each break takes one entry off the combination; the bound keeps a break that changes nothing from
        // turning for ever.
        for (int32_t guard = unit->Count() + 1; guard > 0 && unit->CanBreakCombination() && unit->HasLeader();
             --guard)
          if (!unit->BreakCombination(false, true)) break;
      } else {
        unit->SliceToElements(false);
      }
    }
    if (host.Sim->RegionCmns) host.Sim->RegionCmns->Update(stack.StartSubSpace, CareerRegionRefresh);
    return true;
  }
  return false;
}

// The rank-2 leader of the kind able to rise with the lowest seniority value: stacks and units from the last to
// the first, the first found keeping a tie.
TSubUnit* FindPromotionCandidate(TFaction& faction, bool naval) {
  TSubUnit* best = nullptr;
  int32_t bestSeniority = 0;
  const std::vector<TGroup*> stacks = faction.Groups();
  for (auto it = stacks.rbegin(); it != stacks.rend(); ++it)
    for (int32_t u = (*it)->Count() - 1; u >= 0; --u) {
      TSubUnit* leader = (*it)->GetUnit(u)->GetLeader();
      if (!leader || leader->Hits == 0 || leader->GetLeaderRank() != 2) continue;
      const TModel* model = leader->GetModel();
      if (!model || (naval ? !model->NavalLeader : !model->LandLeader) || !leader->HasPromotionPath()) continue;
      const int32_t seniority = leader->GetSeniority();
      if (!best || seniority < bestSeniority) {
        best = leader;
        bestSeniority = seniority;
      }
    }
  return best;
}

}  // namespace

bool THost::CheckMortality() {
  try {
    if (!ldrDeathBySickness) {
      HostLog({"CheckMortality Disabled"}, false, LogReporting);
      return true;
    }
    HostLog({"Starting CheckMortality"}, false, LogReporting);
    TFactions& factions = *Sim->Factions;
    const int32_t currentTurn = Sim->CurrentTurn;
    for (int32_t f = 0; f < factions.Count(); ++f) {
      TFaction* faction = factions.GetFaction(f);
      if (!faction) continue;
      // Death and retirement: a stack is scanned again after each departure, at most once per unit it holds.
      for (TGroup* stack : faction->Groups())
        for (int32_t pass = 1; RetireOneLeader(*this, *faction, *stack, currentTurn) && pass <= stack->Count();
             ++pass) {
        }
      // Cleaning: the units left without a living element go, their models recorded as fielded; the leaders
      // still serving are filed by kind and rank.
      LeadersInService serving;
      const uint8_t lossCause = faction->LossCause;
      faction->LossCause = NoLossRecording;
      const std::vector<TGroup*> stacks = faction->Groups();
      for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
        TGroup* stack = *it;
        const int32_t regionUID = stack->StartSubSpace;
        bool removed = false;
        for (int32_t u = stack->Count() - 1; u >= 0; --u) {
          TUnit* unit = stack->GetUnit(u);
          const uint8_t damage = unit->RunCheckDamages(false);
          if (damage == 1 || damage == 2) {
            faction->RegisterKnownModel(*unit);
            stack->RemoveUnit(unit, false);
            removed = true;
            continue;
          }
          if (TSubUnit* leader = unit->GetLeader()) {
            const TModel* model = leader->GetModel();
            if (model) serving.Of(!model->LandLeader, leader->GetLeaderRank()).push_back(LeaderIdentity(model));
          }
        }
        if (stack->Count() == 0)
          faction->KillGroup(stack, false);
        else
          stack->Update(CareerStackRefresh);
        if (removed && Sim->RegionCmns) Sim->RegionCmns->Update(regionUID, CareerRegionRefresh);
      }
      faction->LossCause = lossCause;
      // Succession, land then naval, from the highest rank down.
      for (const bool naval : {false, true}) {
        for (int32_t rank = TopLeaderRank; rank >= 1; --rank) {
          const int32_t slots = LeaderSlots(*faction, rank + (naval ? NavalRankKeyOffset : 0));
          const auto inService = [&] { return static_cast<int32_t>(serving.Of(naval, rank).size()); };
          if (slots <= inService()) continue;
          int32_t coeff = 0;
          TRegion* capital = faction->FindCapitalRegion(coeff, true, false);
          if (!capital) continue;
          if (rank == TopLeaderRank) {
            for (int32_t n = slots - inService(); n > 0; --n) {
              TSubUnit* candidate = FindPromotionCandidate(*faction, naval);
              if (!candidate) break;
              const int32_t before = LeaderIdentity(candidate->GetModel());
              if (candidate->Promote() != 1) break;
              const std::string name = candidate->GetName();
              const int32_t regionUID = candidate->GetRegionUID();
              if (faction->Events) faction->Events->MakeLeaderPromotedEvent(name, candidate->GetTitle(), regionUID);
              HostLog({"AdvLeadersHandling", name, "has been promoted to fill the rank"}, false, LogReporting);
              serving.Move(naval, before, 2, LeaderIdentity(candidate->GetModel()), TopLeaderRank);
            }
          }
          // Automated entry: the definitions whose first model may serve the faction at this rank now, never one
          // the faction fielded before nor one in service.
          TRandomBag entrants;
          const int32_t defCount = UnitDefs ? UnitDefs->Count() : 0;
          for (int32_t uid = sysErroneousZero ? 1 : 0; uid < defCount; ++uid) {
            const TUnitDef* def = UnitDefs->Get(uid);
            if (!def || def->ModelTypes.Count() == 0 || !Models) continue;
            TModel* model = Models->Get(def->ModelTypes.Keys().Get(0));
            if (!model || model->LeaderRank != rank || (naval ? !model->NavalLeader : !model->LandLeader)) continue;
            if (!IsProvisionalLeader(*faction, def->UID) &&
                model->ProvLeaderTag.find(faction->GetFactionTag()) == std::string::npos)
              continue;
            CompleteServiceDates(*model);
            if (model->DateIn.size() < FullDateLength || model->DateOut.size() < FullDateLength) continue;
            if (DateToTurn(model->DateIn) > currentTurn || currentTurn > DateToTurn(model->DateOut)) continue;
            const int32_t identity = LeaderIdentity(model);
            if (faction->KnownLeaderModels.GetValue(identity) != 0 || serving.InService(naval, identity)) continue;
            entrants.Add(def->UID, false, std::max(1, EntryBaseWeight - model->Seniority));
          }
          while (entrants.Count() > 0 && slots > inService()) {
            const int32_t defUID = entrants.Pick(true, true);
            const TUnitDef* def = UnitDefs->Get(defUID);
            TModel* model = def ? Models->Get(def->ModelTypes.Keys().Get(0)) : nullptr;
            if (!model) continue;
            TGroup* stack = faction->CreateGroup(capital, -2, 1, false, 0, model->Kind,
                                                 std::string(GeneratedNameRequest));
            if (!stack) break;
            TUnit* unit = stack->CreateUnit(defUID, -2, 2, std::string(GeneratedNameRequest));
            if (!unit) {
              faction->KillGroup(stack, true);
              continue;
            }
            unit->CreateSubUnitsFromDef(-1, -1, -1, 0);
            if (TSubUnit* first = unit->GetSubUnit(0)) unit->SetNameIfDifferent(first->GetName());
            stack->Update(CareerStackRefresh);
            stack->SetName(unit->GetName());
            const int32_t regionUID = capital->UID;
            if (Sim->RegionCmns) Sim->RegionCmns->Update(regionUID, CareerRegionRefresh);
            serving.Of(naval, rank).push_back(LeaderIdentity(model));
            HostLog({"Automated Leader Entry", model->Name, "was deployed in", regionUID, capital->GetName(),
                     "[" + faction->GetFactionName() + "]"},
                    false, LogReporting);
            if (faction->Events)
              faction->Events->MakeScriptMessageEvent(Localize("strAutomatedLeaderEntry") + " " + model->Name, "",
                                                      "", ScriptMessageImportance, regionUID, -1, false,
                                                      unit->GetName(), "", "", "");
          }
        }
      }
    }
    PumpMessages();
    HostLog({"Ending CheckMortality"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    WriteLog({"THost.CheckMortality", " Exception caught:", e.what()}, LogError, ChannelMain);
    return false;
  }
}

}  // namespace tolk
