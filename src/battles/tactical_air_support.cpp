// Tactical air support: the planes in reach of a battle's factions fight for the air over the region, and the planes left bomb the enemy's elements.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "battles/air_module.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "definitions/terrains.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/group.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "map/structure.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Most tickets a faction draws with when the leaders are picked, and an element when a target is picked.
constexpr int32_t LeaderTicketCap = 4096;
constexpr int32_t TargetTicketCap = 256;

// The check comes before any writing, but the caller has already built its list of values, names
// and strings included, so each call costs that much even with the log turned off.
void SupportLog(std::initializer_list<LogValue> values) {
  if (!Verbosity_Air) return;
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), LogReporting, ChannelHost, false, false);
}

// The tickets of a target: its weight as a target by its hits left.
double TargetTickets(const TSubUnit& element) {
  const TModel* model = element.GetModel();
  // An element without a model weighs as if its signature were 100, so its tickets equal its hits.
  const int32_t signature = model ? model->CbtSignature : 100;
  // A signature of 250 with 10 hits left gives 25 tickets, and 40 with 1 hit gives 0.4, rounded to
  // 0. The cap keeps one huge element from drawing nearly every bomb.
  return std::min<double>(TargetTicketCap, std::nearbyint(signature * static_cast<double>(element.Hits) / 100.0));
}

// What a side achieved over the region.
struct TSupportTally {
  int32_t Sorties = 0, Hits = 0, Disruptions = 0;
};

// The terrain that shelters the target and its factor: the fort's ground
// (by its level, 1 when breached) or the city's for a stack inside the city,
// else the region's own terrain.
const TTerrainDef* TargetTerrain(const TGroup& stack, int32_t regionUID, int32_t& factor) {
  // Set before the first return, so that the caller gets a usable factor on every path; only the
  // fort changes it.
  factor = 1;
  const TTerrainDef* terrain = RegionDefs ? RegionDefs->GetTerrainDef(regionUID) : nullptr;
  if (stack.InStructure <= 0 || !TerrainDefs) return terrain;
  const TFaction* faction = stack.GetFaction();
  // The fort and the city come from the region record of the stack's own faction. InStructure only
  // tells that the stack is inside something; a finished fort in the record is taken before a
  // city.
  const TRegion* record = faction && faction->Regions ? faction->Regions->Fetch(regionUID, false) : nullptr;
  if (!record) return terrain;
  if (const TStructure* fort = record->GetFort(); fort && !fort->IsUnderConstruction() && TerrainDefs->FortTerrain) {
    factor = fort->IsBreached() ? 1 : fort->Level;
    return TerrainDefs->FortTerrain;
  }
  if (const TStructure* city = record->GetCity(); city && !city->IsUnderConstruction() && TerrainDefs->CityTerrain)
    return TerrainDefs->CityTerrain;
  return terrain;
}

// Reports one tally to one faction. A side that flew no sortie is not mentioned at all, and a
// single hit or disruption is enough for the success text. The failure text gets empty strings in
// place of both counts.
void PostSupportMessage(TFaction& faction, int32_t regionUID, const std::string& regionName,
                        const TSupportTally& tally, const char* successKey, const char* failureKey) {
  if (tally.Sorties <= 0 || !faction.Events) return;
  if (tally.Hits > 0 || tally.Disruptions > 0)
    faction.Events->AddTextEvent(successKey, regionUID, 1, regionName, std::to_string(tally.Sorties),
                                 std::to_string(tally.Hits), std::to_string(tally.Disruptions));
  else
    faction.Events->AddTextEvent(failureKey, regionUID, 1, regionName, std::to_string(tally.Sorties), "", "");
}

}  // namespace

// Runs in phases: gather planes, draw two leaders, sort the planes into sides, fight for the air,
// collect targets, bomb, report. It returns true once the bombing phase has been gone through,
// even if no plane dropped a bomb. False does not mean that nothing changed: the air battle may
// have been fought before the targets turn out to be missing.
bool TAirModule::PerformTacSupport(int32_t regionUID, int32_t currentTurn, const std::vector<TFaction*>& factions,
                                   int32_t day) {
  bool result = false;
  // Tells the exception log how far the work got: hundreds for the phases, then 1000 or 2000 plus
  // the plane's index while bombing, so 2003 is the fourth plane of side 2.
  int32_t step = 0;
  // Declared outside the try block because the region update after the catch needs it too.
  TGameSim* sim = Owner;
  try {
    if (!sim) return false;
    const TRegionCmn* common = sim->RegionCmns ? sim->RegionCmns->Get(regionUID) : nullptr;
    const std::string regionName = common ? common->Name : std::string();
    const TWeather* weatherTable = GameWeather();
    const int32_t weather = weatherTable ? weatherTable->GetWeather(regionUID) : 0;
    // Without region definitions the region counts as land, and so does one that the present
    // weather closes to ships.
    const bool overLand =
        !RegionDefs || RegionDefs->IsLandRegion(regionUID) || RegionDefs->IsClosedToShips(regionUID, weather);
    const int32_t missionType = overLand ? amtLandBombing : amtNavalBombing;
    SupportLog({overLand ? "Land Bombing mission in" : "Naval Bombing mission in", regionUID, regionName});

    // The two sides; the faction lists gathered for them are dropped before
    // the air battle, which may shoot down any plane they hold.
    std::vector<TSubUnit*> side1, side2;
    TFaction* leader1 = nullptr;
    TFaction* leader2 = nullptr;
    {
      step = 100;
      // Runs parallel to the factions, with three lists by category for each. A skipped faction
      // keeps empty lists, which is how the later loops pass over null entries.
      std::vector<std::array<std::vector<TSubUnit*>, 3>> planes(factions.size());
      int32_t total = 0;
      for (size_t f = 0; f < factions.size(); ++f) {
        TFaction* faction = factions[f];
        if (!faction || !faction->Regions) continue;
        TRegion* record = faction->Regions->Fetch(regionUID, true);
        auto& lists = planes[f];
        GetAirUnitsInRange(lists[0], lists[1], lists[2], true, airMaxSeekRangeAbs, record, faction, missionType);
        GetAirUnitsInRange(lists[0], lists[1], lists[2], false, airMaxSeekRangeAbs, record, faction, amtAirCombat);
        const int32_t count = static_cast<int32_t>(lists[0].size() + lists[1].size() + lists[2].size());
        if (count > 0) SupportLog({faction->GetFactionName(), "at most", count, "will be engaged"});
        total += count;
      }
      // Past this point at least one faction has a plane, so the bag below is not empty and the
      // first leader can be used without a null check.
      if (total == 0) {
        if (sim->RegionCmns) sim->RegionCmns->Update(regionUID, 16);
        return false;
      }

      step = 200;
      TRandomPntBag<TFaction> bag;
      for (size_t f = 0; f < factions.size(); ++f) {
        const auto& lists = planes[f];
        const size_t count = lists[0].size() + lists[1].size() + lists[2].size();
        // A faction with 30 planes is three times as likely to be drawn as one with 10.
        if (count > 0) bag.Add(factions[f], true, static_cast<double>(std::min<size_t>(count, LeaderTicketCap)));
      }
      leader1 = bag.Pick(true, true);
      TFaction* drawn = nullptr;
      // Draws on until an enemy of the first leader turns up, dropping the others. The loop ends
      // only because Pick(true, true) takes what it draws out of the bag.
      while (bag.Count() > 0) {
        drawn = bag.Pick(true, true);
        if (leader1->IsEnemyOf(drawn)) break;
      }
      // The last faction drawn may be no enemy, so it is tested again. Without a second leader
      // side 2 stays empty and the support is one-sided.
      leader2 = drawn && leader1->IsEnemyOf(drawn) ? drawn : nullptr;
      SupportLog({leader1->GetFactionName(), "will be first side leader"});
      if (leader2) SupportLog({leader2->GetFactionName(), "will be second side leader"});

      step = 300;
      // Category is the outer loop so that the first two categories of all factions are placed
      // before the sizes of the sides are compared for the third.
      for (size_t category = 0; category < 3; ++category)
        for (size_t f = 0; f < factions.size(); ++f) {
          TFaction* faction = factions[f];
          const std::vector<TSubUnit*>& list = planes[f][category];
          if (!faction || list.empty()) continue;
          const bool withFirst = faction->IsAlliedWith(leader1);
          const bool withSecond = leader2 && faction->IsAlliedWith(leader2);
          std::vector<TSubUnit*>* side = nullptr;
          std::vector<TSubUnit*>* other = nullptr;
          // A leader goes to its own side whatever its alliances. Another faction joins only if it
          // is allied with exactly one leader; allied with both or with neither, it stays out.
          if (faction == leader1 || (faction != leader2 && withFirst && !withSecond))
            side = &side1, other = &side2;
          else if (leader2 && (faction == leader2 || (withSecond && !withFirst)))
            side = &side2, other = &side1;
          if (!side) continue;
          // The third category only reinforces the smaller side, and a list joins whole: at 4
          // planes against 5, a list of 6 makes it 10, after which the other side may take
          // reinforcements in turn.
          if (category == 2 && side->size() >= other->size()) continue;
          side->insert(side->end(), list.begin(), list.end());
        }
    }

    step = 400;
    // Side 2 is filled only when there is a second leader, so leader2 is not null in here. The
    // bombing below walks both lists as the battle leaves them, so no lost plane may remain in
    // them.
    if (!side1.empty() && !side2.empty()) {
      SupportLog({"Air Combat between", leader1->GetFactionName(), "and", leader2->GetFactionName()});
      MakeAirBattle(regionUID, currentTurn, AirBattleTacSupport, side1, side2, day);
      SupportLog({"Air Combat finished", leader1->GetFactionName(), "has", static_cast<int32_t>(side1.size()),
                  "remaining planes", leader2->GetFactionName(), "has", static_cast<int32_t>(side2.size()), "left."});
    }

    step = 500;
    std::vector<TGroup*> targets;
    if (common && common->Groups) {
      for (int32_t g = 0; g < common->Groups->Count(); ++g)
        if (TGroup* stack = common->Groups->Get(g); stack && stack->TargetFactionUID != -1) targets.push_back(stack);
      // Spotted enemies are a fallback: a single stack with a target faction is enough to keep
      // them out. The stacks of the first pass need not be seen by either leader.
      if (targets.empty())
        for (int32_t g = 0; g < common->Groups->Count(); ++g) {
          TGroup* stack = common->Groups->Get(g);
          if (!stack) continue;
          const bool firstSees = leader1->IsEnemyOfUID(stack->FactionUID) && stack->IsSeenBy(leader1, -1);
          const bool secondSees =
              leader2 && leader2->IsEnemyOfUID(stack->FactionUID) && stack->IsSeenBy(leader2, -1);
          if (firstSees || secondSees) targets.push_back(stack);
        }
    }
    // Also reached when the region has no common record, since no stack can be collected then.
    if (targets.empty()) {
      SupportLog({"Air support aborted, no involved, no spotted target."});
      if (sim->RegionCmns) sim->RegionCmns->Update(regionUID, 16);
      return false;
    }

    step = 600;
    std::array<TRandomPntBag<TSubUnit>, 2> bags;
    for (TGroup* stack : targets) {
      stack->BuildSubUnitList();
      // Bag 0 holds what side 1 bombs and bag 1 what side 2 bombs. A stack hostile to both leaders
      // goes into bag 0 only, and one hostile to neither is left out.
      const int32_t bagIndex = leader1->IsEnemyOfUID(stack->FactionUID)               ? 0
                               : leader2 && leader2->IsEnemyOfUID(stack->FactionUID) ? 1
                                                                                      : -1;
      if (bagIndex < 0) continue;
      for (TSubUnit* element : stack->SubUnits) {
        if (!element) continue;
        // Planes flying in this support are no targets. This also keeps side 1's bombs from
        // removing a plane that side 2's list still points to.
        if (std::find(side1.begin(), side1.end(), element) != side1.end() ||
            std::find(side2.begin(), side2.end(), element) != side2.end())
          continue;
        bags[static_cast<size_t>(bagIndex)].Add(element, false, TargetTickets(*element));
      }
    }
    // The stacks' lists are not read again: bombing may destroy elements and
    // with their last one a whole stack.
    targets.clear();
    SupportLog({"Number of Targets for side 1", bags[0].Count(), "for side 2", bags[1].Count()});

    std::array<TSupportTally, 2> tallies;
    const std::array<std::vector<TSubUnit*>*, 2> sides{&side1, &side2};
    // Sides, bags and tallies share the index. Side 1 finishes its bombing before side 2 starts,
    // and a side stops early once its bag is empty.
    for (size_t s = 0; s < 2; ++s) {
      TRandomPntBag<TSubUnit>& bag = bags[s];
      TSupportTally& tally = tallies[s];
      const std::vector<TSubUnit*>& planes = *sides[s];
      for (size_t p = 0; p < planes.size() && bag.Count() > 0; ++p) {
        step = 1000 * static_cast<int32_t>(s + 1) + static_cast<int32_t>(p);
        TSubUnit& plane = *planes[p];
        const int32_t bombing = plane.AirBombing();
        // A plane that cannot bomb neither counts as a sortie nor spends cohesion.
        if (bombing == 0) continue;
        ++tally.Sorties;
        // The spending is added, so it has to be negative to cost cohesion.
        plane.SetCohesion(std::max(0, plane.GetCohesion() + airTacBmbCohSpending));
        // The target leaves the bag while it is bombed and goes back afterwards with tickets for
        // the hits it has left. A destroyed one stays out, so no later plane draws it.
        TSubUnit& target = *bag.Pick(true, true);
        SupportLog({"Bombing plane:", plane.UID, plane.GetName(), "target:", target.UID, target.GetName()});
        TGroup* stack = target.GetGroup();
        int32_t factor = 1;
        const TTerrainDef* terrain = stack ? TargetTerrain(*stack, regionUID, factor) : nullptr;
        const TModel* model = target.GetModel();
        const int32_t terrainProt =
            terrain ? terrain->GetDEFProt(weather, model ? model->ModelClass : 0, factor) : 0;
        const int32_t protection = target.Protection();
        // A sum below 1, negative ones included, counts as 100, so poor ground never makes bombs
        // stronger than no protection at all.
        const int32_t protCoeff = terrainProt + protection < 1
                                      ? 100
                                      : CompoundPercent(100 - airTacBmbProtCoeff, terrainProt + protection);
        const int32_t trench = stack ? stack->Entrenchment : 0;
        const int32_t trenchCoeff = trench < 1 ? 100 : CompoundPercent(100 - airTacBmbTrenchCoeff, trench);
        // One roll decides both the hits and the disruptions, so a low roll favours the plane in
        // both.
        const int32_t roll = Dice(100);
        SupportLog({"Terrain used", terrain ? terrain->Name : std::string(), "TerrainProt", terrainProt,
                    "Target Prot", protection});
        SupportLog({"Trench Level", trench, "Prot Coeff", protCoeff, "Trench Coeff", trenchCoeff,
                    "(Lower is better for Target)"});
        // Both coefficients are percentages: 80 and 50 give 0.4, so 40% of the bombing's effect
        // gets through.
        const double shelter = protCoeff / 100.0 * trenchCoeff / 100.0;

        int32_t chance = RandomRound(bombing * static_cast<double>(airTacBmbHitCoeff) * shelter);
        if (chance < roll)
          SupportLog({"Failed to hit", "Chance", chance, "%, DiceRoll", roll, "Health remains at", target.Hits});
        // A chance above 100 can hit several times. With 240 against a roll of 35, the tests at
        // 240, 140 and 40 succeed and the one at -60 ends it: 3 hits. A roll of 50 gives 2.
        for (; chance >= roll; chance -= 100) {
          target.SetHits(std::max(0, target.Hits - 1));
          ++tally.Hits;
          SupportLog({"Perform a hit!", "Chance", chance, "%, DiceRoll", roll, "Health now at", target.Hits});
        }

        // Computed afresh, as the loop above has run the chance down below the roll.
        chance = RandomRound(bombing * static_cast<double>(airTacBmbCohCoeff) * shelter);
        if (chance < roll)
          SupportLog({"Failed to disrupt", "Chance", chance, "%, DiceRoll", roll, "Cohesion remains at",
                      target.GetCohesion()});
        for (; chance >= roll; chance -= 100) {
          target.SetCohesion(std::max(0, target.GetCohesion() - 1));
          ++tally.Disruptions;
          SupportLog({"Disrupt target succeed!", "Chance", chance, "%, DiceRoll", roll, "Cohesion now at",
                      target.GetCohesion()});
        }

        // Checked only after both effects, because the removal may destroy the element: nothing
        // may touch the target after it.
        if (target.Hits == 0) {
          SupportLog({"Target destroyed:", target.UID, target.GetName()});
          if (TFaction* owner = target.GetFaction()) owner->RemoveSubUnit(&target);
        } else {
          bag.Add(&target, false, TargetTickets(target));
        }
      }
    }
    // Set before the messages go out, so an exception while posting them still reports the bombing
    // as done.
    result = true;

    for (TFaction* faction : factions) {
      if (!faction) continue;
      // 2 stands for neither side. The side is found by enmity and not by planes sent, so a
      // faction that sent none can still get the reports. An enemy of both leaders is counted with
      // side 2.
      size_t own = 2;
      if (faction->IsEnemyOf(leader1))
        own = 1;
      else if (leader2 && faction->IsEnemyOf(leader2))
        own = 0;
      if (own == 2) continue;
      PostSupportMessage(*faction, regionUID, regionName, tallies[own], "strTacS_MessageOwnSuccess",
                         "strTacS_MessageOwnFailure");
      // The same faction also hears what the opposing side achieved, from the other tally.
      PostSupportMessage(*faction, regionUID, regionName, tallies[1 - own], "strTacS_MessageOppSuccess",
                         "strTacS_MessageOppFailure");
    }
  } catch (const std::exception& e) {
    WriteLog({"THost.PerformTacSupport", "Exception caught:", "RgnUID", regionUID, "ExportStep:", step, e.what()},
             LogError);
  }
  // Reached after an exception as well, since planes and targets may already have been changed by
  // then.
  if (sim && sim->RegionCmns) sim->RegionCmns->Update(regionUID, 16);
  return result;
}

}  // namespace tolk
