// The advanced revolts of the turn: revolts won and lost, new revolts by the regions' risks, reinforcements, and the
// rebel-held regions that rejoin a loyal neighbour.
#include "hosting/revolts_step.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/rounding.h"
#include "diplomacy/game_events.h"
#include "factions/advanced_revolts.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "game/game_sim.h"
#include "game/game_sim_links.h"
#include "hosting/host.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Runs the yearless core of the advanced revolts as four phases over shared game state.
// CheckAdvancedRevolts first lets the colonial bookkeeping work out the risks, then settles
// running revolts, starts new ones, reinforces them and lets rebel regions rejoin a neighbour. The
// phases meet in each faction's AdvRevolts record: settling lowers Underway, new revolts read it
// to tell a first rising from a follow-up, and reinforcement needs it up. Their order therefore
// decides what a faction can go through in one turn.
constexpr int32_t RevoltStepMessageCategory = 7;
constexpr int32_t RevoltRiskSides = 10000;
constexpr int32_t RebelsJoinMinContentment = 50;
constexpr int32_t RevoltStepRegionUpdate = 16;
constexpr const char* RebelsTag = "REB";

// Gives nullptr when the game has no factions or none with this tag, and both callers handle that:
// StartNewRevolts lets the revolter rise itself, RejoinRebelRegions does nothing.
TFaction* Rebels(const TGameSim& game) {
  return game.Factions ? game.Factions->GetFactionByFactionTag(RebelsTag, false) : nullptr;
}

// An unknown UID, such as the -1 centre of a revolt without a place, gives an empty name instead
// of a failure.
std::string RevoltRegionName(const TRegionCmns& commons, int32_t regionUID) {
  const TRegionCmn* common = commons.Get(regionUID);
  return common ? common->Name : std::string();
}

// Two wordings of each revolt message: the title ends with a drawn 1 or 2.
std::string WithWordingDigit(const char* title) { return std::string(title) + IntToText(Dice(2)); }

// Kills every stack, units and all, from the last to the first.
void KillStacks(TFaction& faction, const std::vector<TGroup*>& stacks) {
  for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) {
    TGroup* group = *it;
    faction.KillGroup(group, false);
  }
}

// Measures which share of the revolt's regions is held by the revolter's side and closes the
// revolt once that share reaches one of its two thresholds. Between them it changes nothing, and
// the revolt is measured again at the next call.
void SettleRevolt(THost& host, TRegionCmns& commons, TFaction& faction) {
  TAdvRevolts& revolt = *faction.AdvRevolts;
  const TRegion* capital = faction.GetCapitalRegion(false, false);
  TDoubleList regions;
  regions.AddFrom(revolt.RevoltLocations, false);
  // A revolt without regions of its own is measured around the capital, and
  // its messages name the capital: the place it was measured from.
  int32_t centre = regions.Count() > 0 ? regions.Keys().Get(0) : -1;
  // The fallback needs a capital; without one the list stays empty and the revolt is left as it
  // is, which also keeps the division below from a zero count.
  if (regions.Count() == 0 && capital) {
    faction.GetLoyalRegionsWithin(capital->UID, popAdvRevoltMaxDistanceHeur, regions);
    centre = capital->UID;
  }
  if (regions.Count() == 0) return;

  int32_t held = 0;
  std::vector<TFaction*> opponents;
  for (int32_t i = 0; i < regions.Count(); ++i) {
    TFaction* owner = commons.GetOwner(regions.Keys().Get(i));
    if (!owner) continue;
    // Ownerless regions add nothing here but still count in the divisor, so they pull the share
    // down.
    if (faction.IsAlliedWith(owner)) ++held;
    // Each other owner is listed once however many regions it holds, so that it gets a single
    // message.
    if (owner != &faction && std::find(opponents.begin(), opponents.end(), owner) == opponents.end())
      opponents.push_back(owner);
  }
  // With 3 of 4 regions held the share is 75, which wins at a WinPerc of 75 or less if the capital
  // is held too.
  const double share = held * 100.0 / regions.Count();
  const TFaction* capitalOwner = capital ? commons.GetOwner(capital->UID) : nullptr;
  // The share alone does not win: the capital must also belong to the revolter's side. A faction
  // without a capital can therefore only lose or go on.
  const bool won = capitalOwner && faction.IsAlliedWith(capitalOwner) && share >= revolt.WinPerc;
  // Winning is judged first, so a share that meets both thresholds counts as won.
  const bool lost = !won && share <= revolt.LosePerc;
  if (!won && !lost) return;
  const bool colonial = capital && commons.IsUncolonized(capital->UID);

  revolt.Underway = false;
  if (lost) {
    KillStacks(faction, faction.Groups());
  } else if (capitalOwner != &faction) {
    // Reached only when the revolt is won, which proves that capital is not null. The capital is
    // then in an ally's hands and passes to the revolter.
    commons.TransfertStruc(&faction, capital->UID, false, true, -1, host.CurrentDay, false);
  }
  const char* ownTitle = won ? (colonial ? "strColonialRevoltWinOwn" : "strNationalRevoltWinOwn")
                             : (colonial ? "strColonialRevoltLoseOwn" : "strNationalRevoltLoseOwn");
  const char* oppTitle = won ? (colonial ? "strColonialRevoltWinOpp" : "strNationalRevoltWinOpp")
                             : (colonial ? "strColonialRevoltLoseOpp" : "strNationalRevoltLoseOpp");
  const std::string centreName = RevoltRegionName(commons, centre);
  const std::string title = WithWordingDigit(ownTitle);
  if (faction.Events)
    faction.Events->AddTextEvent(title, centre, RevoltStepMessageCategory, centreName, "", "", "");
  for (TFaction* opponent : opponents) {
    // The wording is drawn anew for each opponent, so two of them may read different versions of
    // the same outcome.
    const std::string oppositeTitle = WithWordingDigit(oppTitle);
    if (opponent->Events)
      opponent->Events->AddTextEvent(oppositeTitle, centre, RevoltStepMessageCategory, faction.GetAdjectiveF(),
                                     centreName, opponent->GetAdjectiveF(), "");
  }
}

bool OwnsAdjacentLand(const TRegionCmns& commons, const TIntList& adjacent, const TFaction* faction) {
  for (int32_t region : adjacent)
    if (commons.GetOwner(region) == faction) return true;
  return false;
}

}  // namespace

std::vector<TRegionRevoltRisk> CurrentRevoltRisks(int32_t regionCount) {
  // A negative count is raised to 0 before the cast, since as a size_t it would ask for a huge
  // vector.
  std::vector<TRegionRevoltRisk> risks(static_cast<size_t>(std::max(0, regionCount)));
  const TColonialModule* module = GameColonialModule();
  // Without the module each entry keeps its default of no revolter and no risk, and
  // StartNewRevolts passes over it.
  if (!module) return risks;
  for (int32_t region = 0; region < regionCount; ++region)
    risks[static_cast<size_t>(region)] = {module->GetRevoltFaction(region), module->GetRevoltRisk(region)};
  return risks;
}

void SettleRunningRevolts(THost& host) {
  if (!host.Sim || !host.Sim->Factions || !host.Sim->RegionCmns) return;
  TFactions& factions = *host.Sim->Factions;
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    // AdvRevolts is used without a null check here and in the later phases, so each faction must
    // own a record.
    if (faction && faction->AdvRevolts->Underway) SettleRevolt(host, *host.Sim->RegionCmns, *faction);
  }
}

void StartNewRevolts(THost& host, const std::vector<TRegionRevoltRisk>& risks) {
  if (!host.Sim || !host.Sim->RegionCmns) return;
  TRegionCmns& commons = *host.Sim->RegionCmns;
  TFaction* rebels = Rebels(*host.Sim);
  // Stops at the shorter of the two, so a risk list of another length than the region table is
  // never read past its end.
  const int32_t count = std::min(commons.Count(), static_cast<int32_t>(risks.size()));
  for (int32_t region = 0; region < count; ++region) {
    TFaction* revolter = risks[static_cast<size_t>(region)].Revolter;
    int32_t risk = risks[static_cast<size_t>(region)].Risk;
    if (!revolter || risk <= 0) continue;
    TAdvRevolts& record = *revolter->AdvRevolts;
    // Taken once per region before any trigger, so the risk, the log text and the kind of revolt
    // all rest on the same state. An earlier region's revolt may have changed it for this one.
    const bool running = record.Underway;
    // A faction already in revolt has its risk scaled: 400 at a coefficient of 50 becomes 200, a
    // chance of 2 percent.
    if (running) risk = RoundToInt32(static_cast<double>(risk) * popAdvRevoltCoeffActive / 100.0);
    // The die gives 1 to 10000 and the revolt breaks out when it does not exceed the risk, so a
    // risk of 250 means 2.5 percent.
    if (risk < Dice(RevoltRiskSides)) continue;
    TFaction* owner = commons.GetOwner(region);
    const std::string name = RevoltRegionName(commons, region);
    if (revolter == owner) {
      // People who rise against their own masters can only join the rebels.
      if (!rebels) continue;
      rebels->TriggerAdvRevolt(record, region, AdvRevoltRecruitment);
      host.HostLog({"A tertiary revolt occurs in", region, name, "from", revolter->UID, revolter->GetFactionName()},
                   false, LogReporting);
      continue;
    }
    // The rebels, when the game has them, stand in for a revolter that is not at war with the
    // owner. The record passed on is still the revolter's own.
    TFaction* rising = rebels && !revolter->IsAtWarWith(owner) ? rebels : revolter;
    host.HostLog({running ? "A secondary revolt occurs in" : "A primary revolt occurs in", region, name, "from",
                  rising->UID, rising->GetFactionName()},
                 false, LogReporting);
    rising->TriggerAdvRevolt(record, region, running ? AdvRevoltSecondary : AdvRevoltPrimary);
  }
}

void ReinforceRunningRevolts(THost& host) {
  if (!host.Sim || !host.Sim->Factions) return;
  TFactions& factions = *host.Sim->Factions;
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    if (!faction) continue;
    TAdvRevolts& revolt = *faction->AdvRevolts;
    if (!revolt.Underway || revolt.RegenCount >= revolt.MaxRegen) continue;
    // A setting of 30 lets draws of 1 to 30 through, so 30 percent of the eligible revolts are
    // reinforced.
    if (Dice(100) > popAdvRevoltReinforcePerc) continue;
    // The last step is cut to what is left: with 1000 of 1200 used and an amount of 500, only 200
    // is added, so RegenCount does not pass MaxRegen.
    const int32_t step = std::min(revolt.RegenAmount, revolt.MaxRegen - revolt.RegenCount);
    revolt.RegenCount += step;
    revolt.HitPool = ClampToInt32(int64_t{revolt.HitPool} + step);
    // No region is named here, so -1 goes in place of a UID.
    faction->TriggerAdvRevolt(revolt, -1, AdvRevoltReinforcement);
  }
}

void RejoinRebelRegions(THost& host) {
  if (!host.Sim || !host.Sim->RegionCmns || !RegionDefs) return;
  TFaction* rebels = Rebels(*host.Sim);
  if (!rebels) return;
  TRegionCmns& commons = *host.Sim->RegionCmns;
  for (int32_t region = 0; region < commons.Count(); ++region) {
    TRegionCmn* common = commons.Get(region);
    if (!common || commons.GetOwner(region) != rebels || commons.IsUncolonized(region)) continue;
    if (common->Contentment < RebelsJoinMinContentment) continue;
    if (Dice(100) > popRebelsJoinChance) continue;
    TIntList adjacent;
    RegionDefs->GetAdjLandRegionsList(region, adjacent, true);
    // The rebels themselves are no side to rejoin: a region handed to them
    // would lose their own control and stacks there.
    TFaction* top = commons.GetMaxLoyaltyFaction(region, -1);
    TFaction* second = commons.GetSecondLoyaltyFaction(region, -1);
    TFaction* joiner = nullptr;
    // The most loyal faction has first claim; the second is tried only if the first is missing, is
    // the rebels or owns no adjacent land.
    if (top && top != rebels && OwnsAdjacentLand(commons, adjacent, top))
      joiner = top;
    else if (second && second != rebels && OwnsAdjacentLand(commons, adjacent, second))
      joiner = second;
    if (!joiner) continue;

    TRegion* rebel = rebels->Regions->Fetch(region, true);
    TRegion* joined = joiner->Regions->Fetch(region, true);
    // The rebels' control is added before it is set to 0, as the reverse order would lose it;
    // loyalty below follows the same pattern. The sum is made in 64 bits and then clamped.
    joined->SetControl(ClampToInt32(int64_t{joined->Control} + rebel->Control));
    rebel->SetControl(0);
    joined->SetLoyalty(ClampToInt32(int64_t{joined->Loyalty} + rebel->Loyalty));
    rebel->SetLoyalty(0);
    // The stacks are copied to a vector of their own, so the loop does not walk the region's group
    // list while groups are being killed.
    KillStacks(*rebels, std::vector<TGroup*>(rebel->Groups.begin(), rebel->Groups.end()));
    commons.TransfertStruc(joiner, region, false, false, rebels->UID, 0, true);
    commons.Update(region, RevoltStepRegionUpdate);
    TGameEvents::AddTextEventToAll("strRebelsJoin", region, RevoltStepMessageCategory, common->Name,
                                   joiner->GetAdjectiveF(), "", "");
  }
}

bool THost::CheckAdvancedRevolts() {
  std::string trace = "Init";
  try {
    HostLog({"Starting CheckAdvancedRevolts"}, false, LogReporting);
    if (Sim && Sim->RegionCmns) {
      trace = "Risks";
      ColonialTribalRevoltBookkeeping();
      trace = "Running revolts";
      SettleRunningRevolts(*this);
      trace = "New revolts";
      // The risks are read only now, after the bookkeeping that sets them and after finished
      // revolts have lowered Underway.
      StartNewRevolts(*this, CurrentRevoltRisks(Sim->RegionCmns->Count()));
      trace = "Reinforcements";
      ReinforceRunningRevolts(*this);
      trace = "Rebels rejoining";
      RejoinRebelRegions(*this);
    }
    PumpMessages();
    HostLog({"Ending CheckAdvancedRevolts"}, false, LogReporting);
    return true;
  } catch (const std::exception& e) {
    // The trace names the phase that threw. Later phases are skipped, but what earlier ones
    // changed stays in place.
    WriteLog({"THost.CheckAdvancedRevolts", "Exception caught:", e.what(), trace}, LogError);
    return false;
  }
}

}  // namespace tolk
