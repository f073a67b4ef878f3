// Air battles: planes on a mission against the planes that counter them, in duels over a few rounds, with a complex report and a message for every faction involved.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "battles/air_module.h"
#include "battles/complex_report.h"
#include "core/log.h"
#include "core/random.h"
#include "core/random_bag.h"
#include "core/rounding.h"
#include "definitions/factions.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "game/game_sim.h"
#include "hosting/weather.h"
#include "map/region_common.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The categories of an air battle: each side draws from four bags.
constexpr int32_t AirBattleBags = 4;
// The band of the initiative in the air: the base band.
constexpr int32_t AirInitiativeBand = 0;

// Keys of the entries put into the game's CombatEvents. Events from the duels carry texts joined
// by |, while the three outcomes of the whole battle carry NULL. CountersShotDown and
// MissionAborted can stand together: the last counter plane may fall while every surviving mission
// plane has lost a duel.
enum AirBattleCode : int32_t {
  abcInitiativeFumble = 50,
  abcInitiativeTop = 51,
  abcCombatFumble = 52,
  abcCombatTop = 53,
  abcShotDown = 54,
  abcDamaged = 55,
  abcBecameAce = 56,
  abcAceShotDown = 57,
  abcMissionAborted = 58,
  abcMissionShotDown = 59,
  abcCountersShotDown = 60,
  abcOverwhelmed = 61,
};

using TPlaneBags = std::array<TRandomPntBag<TSubUnit>, AirBattleBags>;

// The span points into the caller's braced list, which lives only until the calling statement
// ends.
void AirLog(std::initializer_list<LogValue> values) {
  WriteLog(std::span<const LogValue>(values.begin(), values.size()), LogReporting, ChannelHost, false, false);
}

std::string FacName(const TSubUnit& plane) {
  const TFaction* faction = plane.GetFaction();
  return faction ? faction->GetFactionName() : std::string();
}

// A plane without a faction or definition gives -1, so the fields of PlaneText keep their places:
// "-1||name" for a plane without a faction.
std::string FacDef(const TSubUnit& plane) {
  const TFaction* faction = plane.GetFaction();
  const TFactionDef* def = faction ? faction->GetFactionDef() : nullptr;
  return std::to_string(def ? def->UID : -1);
}

// The code's text of one plane: its faction definition, faction name and name.
std::string PlaneText(TSubUnit& plane) { return FacDef(plane) + "|" + FacName(plane) + "|" + plane.GetName(); }

// last is an exclusive bound on the bag index: 3 leaves the fourth bag out, AirBattleBags counts
// them all.
int32_t Tickets(const TPlaneBags& bags, int32_t last) {
  int32_t count = 0;
  for (int32_t i = 0; i < last; ++i) count += bags[static_cast<size_t>(i)].Count();
  return count;
}

// A random plane of the first bag in order that holds one, taken out.
template <typename Order>
TSubUnit* PickFirst(TPlaneBags& bags, const Order& order) {
  // The order also limits the search: bags it does not name are never drawn from, even when they
  // are the only ones holding planes.
  for (int32_t bag : order)
    if (bags[static_cast<size_t>(bag)].Count() > 0) return bags[static_cast<size_t>(bag)].Pick(true, true);
  return nullptr;
}

bool Holds(const std::vector<TSubUnit*>& list, const TSubUnit* plane) {
  return std::find(list.begin(), list.end(), plane) != list.end();
}

// Removes the first entry only and keeps the order of the rest; false when the plane is not in the
// list.
bool TakeOut(std::vector<TSubUnit*>& list, const TSubUnit* plane) {
  const auto found = std::find(list.begin(), list.end(), plane);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

// Asks a about b only. A missing faction is nobody's enemy, so the reports file a plane without
// one on the friendly side.
bool IsEnemy(const TFaction* a, const TFaction* b) { return a && b && a->IsEnemyOf(b); }

// Sums in 64 bits, so that a large gain stops at INT32_MAX instead of overflowing: 2147483600 +
// 100 becomes 2147483647.
void AddExperience(TSubUnit& plane, int32_t gain) {
  const int64_t points = static_cast<int64_t>(plane.Experience) + gain;
  plane.SetExperience(static_cast<int32_t>(std::clamp<int64_t>(points, 0, INT32_MAX)));
}

}  // namespace

void TAirModule::MakeAirBattle(int32_t regionUID, int32_t currentTurn, int32_t kind,
                               std::vector<TSubUnit*>& missionPlanes, std::vector<TSubUnit*>& counterPlanes,
                               int32_t day) {
  // Returns before CombatEvents is cleared, so the events of an earlier battle stay when there is
  // nothing to fight.
  if (missionPlanes.empty() || counterPlanes.empty() || !Owner) return;
  int32_t step = 0;
  try {
    // The step marks how far the battle came; only the exception log at the end reads it.
    step = 10;
    TGameSim& sim = *Owner;
    sim.CombatEvents.Clear();
    std::array<int32_t, 2> hitsLost{0, 0};  // by side: mission, intercept
    const TRegionCmn* common = sim.RegionCmns ? sim.RegionCmns->Get(regionUID) : nullptr;
    const std::string regionName = common ? common->Name : std::string();
    std::vector<TFaction*> involved;
    // Collects each faction once, in the order met, and gives it its side on that first meeting.
    // The mission list goes first, so a faction with planes in both lists counts as mission side.
    // The order also breaks ties between leaders and indexes the reports.
    auto involve = [&](const std::vector<TSubUnit*>& planes, uint8_t side, const char* label) {
      for (TSubUnit* plane : planes) {
        TFaction* faction = plane ? plane->GetFaction() : nullptr;
        if (!faction || std::find(involved.begin(), involved.end(), faction) != involved.end()) continue;
        involved.push_back(faction);
        AirLog({label, faction->GetFactionName(), "is involved"});
        SetAirSide(faction, side);
      }
    };
    involve(missionPlanes, AirSideMission, "Mission Side");
    involve(counterPlanes, AirSideIntercept, "Intercept Side");
    if (Verbosity_Air)
      AirLog({"Air combat in region", regionUID, regionName, static_cast<int32_t>(involved.size()),
              "factions involved."});

    // The leaders: the faction with the most planes, and its enemy with the most.
    std::vector<int32_t> planeCounts(involved.size(), 0);
    // A null plane counts for nobody: involved never holds a null faction, so the search for it
    // fails.
    for (const std::vector<TSubUnit*>* list : {&missionPlanes, &counterPlanes})
      for (TSubUnit* plane : *list) {
        const auto found = std::find(involved.begin(), involved.end(), plane ? plane->GetFaction() : nullptr);
        if (found != involved.end()) ++planeCounts[static_cast<size_t>(found - involved.begin())];
      }
    TFaction* leader1 = nullptr;
    TFaction* leader2 = nullptr;
    int32_t best1 = -1, best2 = -1;
    // The strict comparison keeps the first of equal factions. With counts 4, 6, 6 the second
    // faction leads, and the opposing leader is then sought only among that faction's enemies.
    for (size_t i = 0; i < involved.size(); ++i)
      if (planeCounts[i] > best1) best1 = planeCounts[i], leader1 = involved[i];
    for (size_t i = 0; i < involved.size(); ++i)
      if (IsEnemy(leader1, involved[i]) && planeCounts[i] > best2) best2 = planeCounts[i], leader2 = involved[i];
    // Without two hostile factions the battle ends here; the sides set above remain.
    if (!leader1 || !leader2) {
      WriteLog({"TAirModule.MakeAirBattle", "Erroneous logic, only one side found for battle in ", regionUID},
               LogError);
      return;
    }
    if (Verbosity_Air) AirLog({"Side1", leader1->GetFactionName(), "Side2", leader2->GetFactionName()});

    // One report per involved faction.
    const TWeather* weather = GameWeather();
    // Runs parallel to involved: reports[r] belongs to involved[r]. Each faction needs its own,
    // since the friend or foe flag of each plane depends on who reads it.
    std::vector<std::unique_ptr<TComplexReport>> reports;
    for (TFaction* faction : involved) {
      auto report = std::make_unique<TComplexReport>();
      report->Ints[0] = regionUID;
      report->Ints[1] = currentTurn;
      report->Ints[2] = weather ? weather->GetWeather(regionUID) : 0;
      report->Ints[3] = 0;
      // Taken before the first round, because planes shot down leave the lists and could not be
      // listed later.
      for (const std::vector<TSubUnit*>* list : {&missionPlanes, &counterPlanes})
        for (TSubUnit* plane : *list)
          if (plane) report->AddStartPlane(*plane, !IsEnemy(plane->GetFaction(), faction));
      reports.push_back(std::move(report));
    }

    // The rounds.
    step = 20;
    // With a die of 3 and a base of 2 the battle lasts 3 to 5 rounds, unless one list empties
    // sooner.
    const int32_t rounds = Dice(airRndCbtNbDiceAdd) + airBaseRndCbtNb;
    int32_t fought = 0;
    // Survivors that lost a duel. They stay in the lists and keep fighting through the remaining
    // rounds; they are taken out only after the last one.
    std::vector<TSubUnit*> aborting;
    bool overwhelmedTold = false;
    std::array<std::vector<TSubUnit*>*, 2> lists{&missionPlanes, &counterPlanes};
    for (int32_t round = 1; round <= rounds && !missionPlanes.empty() && !counterPlanes.empty(); ++round) {
      fought = round;
      if (Verbosity_Air)
        AirLog({"Round", round, static_cast<int32_t>(missionPlanes.size()), "mission planes vs.",
                static_cast<int32_t>(counterPlanes.size()), "counter planes."});
      step = 30;
      // Filled anew each round from the lists, so every survivor is available again, including
      // those left idle in the round before.
      std::array<TPlaneBags, 2> bags;
      for (size_t side = 0; side < 2; ++side)
        for (TSubUnit* plane : *lists[side]) {
          if (!plane) continue;
          // Grade 1 goes to bag 0 and grade 4 to bag 3; the clamp keeps grades outside 1..4 within
          // the array.
          const int32_t category = std::clamp(plane->GetAirMissionGrade(amtAirCombat, 1), 1, AirBattleBags);
          bags[side][static_cast<size_t>(category - 1)].Add(plane);
        }
      // With equal sizes the counter planes are taken as the fewer side.
      const size_t fewer = missionPlanes.size() < counterPlanes.size() ? 0 : 1;
      const size_t more = 1 - fewer;

      step = 40;
      // Planes of the larger side that find no opponent. Its fourth bag is left out, as those
      // planes fight only when the better bags run dry. With 5, 3, 2 and 4 planes in its bags
      // against 6 tickets, the excess is 10 - 6 = 4. A negative result means no idle planes, and
      // the fourth bag fills the gap.
      const int32_t excess = Tickets(bags[more], 3) - Tickets(bags[fewer], AirBattleBags);
      step = 50;
      double excessWorth = 0;
      for (int32_t i = 0; i < excess; ++i) {
        // Idles the third category first, then the second, then the first, so the best planes are
        // kept for the duels. In the example of 5, 3, 2 and 4 planes, both of the third bag and
        // two of the second stay out.
        TSubUnit* idle = PickFirst(bags[more], std::array{2, 1, 0});
        if (!idle) {
          WriteLog({"TAirModule.MakeAirBattle", "Erroneous logic while picking excess airplanes"}, LogError);
          break;
        }
        excessWorth += idle->AirCombat() * static_cast<double>(airCbtXsWorthPerc) / 100.0;
      }
      if (excess > 0) {
        // At least one plane of the more side is left to fight: the more side
        // has at least as many planes as the fewer side has tickets.
        const int64_t flying = static_cast<int64_t>(lists[more]->size()) - excess;
        // Shares the idle planes' worth among those not idle. Four idle planes worth 2 each, in a
        // side of 14, give 8 / 10 = 0.8 per duel.
        excessWorth = flying > 0 ? excessWorth / static_cast<double>(flying) : 0.0;
      }
      if (Verbosity_Air)
        AirLog({"Excess plane(s):", excess, "Excess in counters?", more == 1, "ExcessWorth:", excessWorth});

      step = 60;
      // One duel per plane of the fewer side. Both sides draw from their best bag first, and the
      // picked planes leave the bags, so none is drawn twice from its side in a round.
      while (Tickets(bags[fewer], AirBattleBags) > 0) {
        TSubUnit* a = PickFirst(bags[fewer], std::array{0, 1, 2, 3});
        TSubUnit* b = PickFirst(bags[more], std::array{0, 1, 2, 3});
        if (!a || !b) {
          WriteLog({"TAirModule.MakeAirBattle", "Erroneous logic while picking airplanes"}, LogError);
          break;
        }
        // Told once per battle, and only with more than 4 idle planes. The tickets are counted
        // after this duel's pick: with an excess of 6 against 7 planes, the first duel leaves 6
        // and tells nothing, the second leaves 5 and triggers it.
        if (!overwhelmedTold && Tickets(bags[fewer], AirBattleBags) < excess && excess > 4) {
          overwhelmedTold = true;
          sim.CombatEvents.Add(abcOverwhelmed, FacDef(*b) + "|" + FacName(*b));
        }
        if (Verbosity_Air)
          AirLog({"Duel between:", FacName(*a), a->UID, a->GetName(), "vs.", FacName(*b), b->UID, b->GetName()});

        step = 100;
        std::array<TSubUnit*, 2> duel{a, b};
        std::array<int32_t, 2> initiative{}, value{};
        for (size_t p = 0; p < 2; ++p) {
          const int32_t base = duel[p]->Initiative(AirInitiativeBand);
          // Half of the base is certain and the other half is rolled: a base of 10 gives a
          // five-sided die and an initiative of 6 to 10.
          const int32_t roll = Dice(RandomRound(base / 2.0));
          initiative[p] = RandomRound(base / 2.0 + roll);
          if (roll == 1) sim.CombatEvents.Add(abcInitiativeFumble, PlaneText(*duel[p]));
          if (roll == RoundHalfEven(initiative[p] / 2.0)) sim.CombatEvents.Add(abcInitiativeTop, PlaneText(*duel[p]));
        }

        step = 120;
        for (size_t p = 0; p < 2; ++p) {
          const int32_t combat = duel[p]->AirCombat();
          // Only a strictly higher initiative earns the bonus; on a tie both planes fight with
          // their plain value. Both initiatives must therefore be rolled before this loop.
          value[p] = initiative[p] > initiative[1 - p]
                         ? RandomRound(combat * static_cast<double>(airCbtModHighInit + 100) / 100.0)
                         : combat;
        }
        if (Verbosity_Air)
          AirLog({"Init and AirCbt:", FacName(*a), initiative[0], value[0], FacName(*b), initiative[1], value[1]});

        step = 140;
        // Index 1 is always the plane of the larger side, so only that side gains. Added after the
        // initiative bonus, which thus does not scale it.
        if (excessWorth > 0) value[1] += RandomRound(excessWorth);

        step = 160;
        for (size_t p = 0; p < 2; ++p) {
          TSubUnit& plane = *duel[p];
          const int32_t ace = plane.GetAceBonus();
          // The ace bonus is taken off the die and added back to the roll, which raises the floor
          // but not the ceiling. A value of 30 with an ace bonus of 10 rolls 20 sides: a 2 gives
          // 12, a 20 gives 30. A 1 gives 1 plus a share of the bonus, so 6 at a coefficient of 50.
          const int32_t sides = value[p] - ace;
          const int32_t roll = Dice(sides);
          const bool fumble = roll == 1;
          value[p] = fumble ? 1 + RandomRound(ace * static_cast<double>(airCombatAceFumbleCoeff) / 100.0) : roll + ace;
          if (fumble) sim.CombatEvents.Add(abcCombatFumble, PlaneText(plane));
          // A top roll is the die's highest face; a one-sided die only fumbles.
          if (!fumble && roll == sides) sim.CombatEvents.Add(abcCombatTop, PlaneText(plane));
          if (Verbosity_Air) {
            const std::string aceText = ace > 0 ? (fumble ? "Ace Fumbles!" : "Ace presents!") : "";
            if (ace > 0 && fumble)
              AirLog({FacName(plane), aceText, "Final AirCbt:", value[p], "Dice Roll:", roll, "Hit&Coh:", plane.Hits,
                      plane.GetCohesion(), "Full Ace bonus was:", ace, "only", airCombatAceFumbleCoeff,
                      "% of it used."});
            else if (ace > 0)
              AirLog({FacName(plane), aceText, "Final AirCbt:", value[p], "Dice Roll:", roll, "Hit&Coh:", plane.Hits,
                      plane.GetCohesion(), "Ace bonus", ace});
            else
              AirLog({FacName(plane), aceText, "Final AirCbt:", value[p], "Dice Roll:", roll, "Hit&Coh:", plane.Hits,
                      plane.GetCohesion()});
          }
        }

        const int32_t diff = std::abs(value[0] - value[1]);
        // A draw costs nobody anything: no hits, no cohesion, no abort and no experience.
        if (diff > 0) {
          TSubUnit& loser = value[0] < value[1] ? *a : *b;
          TSubUnit& winner = value[0] < value[1] ? *b : *a;
          const int32_t lost = RandomRound(diff * static_cast<double>(airCombatHealthPerHitH) / 100.0);
          // Booked on the side of the loser's faction, not by the list the plane came from. The
          // whole loss counts, even when the plane had fewer hits left.
          hitsLost[GetAirSide(loser.GetFaction()) == AirSideIntercept ? 1 : 0] += lost;
          loser.SetHits(std::max(0, loser.Hits - lost));
          const int32_t cohesionLost = RandomRound(diff * static_cast<double>(airCombatCohesionPerHitH) / 100.0);
          loser.SetCohesion(std::max(0, loser.GetCohesion() - cohesionLost));
          // Applies to both planes, so the loser's cohesion changes twice; the floor of 0 holds
          // after each step.
          for (TSubUnit* plane : duel) plane->SetCohesion(std::max(0, plane->GetCohesion() + airCombatCohesionDogfight));
          if (!Holds(aborting, &loser)) aborting.push_back(&loser);
          // Must be read before the experience is added, as the check for a new ace below compares
          // the state before and after the gain.
          const bool wasAce = winner.GetAceBonus() > 0;
          int32_t code = abcDamaged;
          if (loser.Hits > 0) {
            AddExperience(winner, RandomRound(diff * static_cast<double>(expXpGainCoeff) / 100.0));
          } else {
            // A kill is rewarded by the power of the model shot down, not by the margin of the
            // duel; without a model the gain is 0.
            const TModel* model = loser.GetModel();
            const double power = model ? model->GetPowerValue() : 0.0;
            AddExperience(winner, RandomRound(power * expXpGainCoeff / 100.0));
            code = loser.GetAceBonus() > 0 ? abcAceShotDown : abcShotDown;
          }
          sim.CombatEvents.Add(code, PlaneText(winner) + "|" + FacName(loser) + "|" + loser.GetName());
          if (!wasAce && winner.GetAceBonus() > 0) sim.CombatEvents.Add(abcBecameAce, PlaneText(winner));
        }
        if (Verbosity_Air)
          for (TSubUnit* plane : {b, a})
            AirLog({FacName(*plane), "Remaining Hits & Coh:", plane->Hits, plane->GetCohesion(),
                    plane->Hits == 0 ? "Shot down!" : " "});

        // A plane shot down leaves the game: nothing may reach it afterwards,
        // neither the lists, the aborting planes nor the bags of the round (a
        // caller may have put one plane in both lists).
        const size_t downSide = a->Hits == 0 ? fewer : b->Hits == 0 ? more : 2;
        if (downSide < 2) {
          TSubUnit* down = downSide == fewer ? a : b;
          if (!TakeOut(*lists[downSide], down))
            WriteLog({"THost.MakeAirBattle",
                      downSide == 0 ? "Erroneous logic in Remove step1" : "Erroneous logic in Remove step2", "SU",
                      down->UID, down->GetName()},
                     LogError, ChannelHost);
          TakeOut(*lists[1 - downSide], down);
          TakeOut(aborting, down);
          for (TPlaneBags& sideBags : bags)
            for (auto& bag : sideBags) bag.Remove(down, true);
          // Comes last, since the log above still reads the plane's UID and name.
          if (TFaction* owner = down->GetFaction()) owner->RemoveSubUnit(down);
        }
      }
      AirLog({"Combat Round ", fought, "done"});
    }

    AirLog({"Storing complex report"});
    // The aborting planes are still in the lists here, so each report shows them after combat but
    // not among those that fly on.
    for (size_t r = 0; r < reports.size(); ++r)
      for (const std::vector<TSubUnit*>* list : {&missionPlanes, &counterPlanes})
        for (size_t i = 0; i < list->size(); ++i) {
          TSubUnit* plane = (*list)[i];
          if (!plane) {
            WriteLog({"THost.MakeAirBattle", "Erroneous logic in SCR step", "Faction", involved[r]->UID, "SU Index",
                      static_cast<int32_t>(i)},
                     LogError, ChannelHost);
            continue;
          }
          reports[r]->AddAfterCombatPlane(*plane, !IsEnemy(plane->GetFaction(), involved[r]));
        }

    AirLog({"Aborting Planes"});
    // Checked before the aborting planes are taken out, so an empty list here means losses, not
    // withdrawals.
    if (missionPlanes.empty())
      sim.CombatEvents.Add(abcMissionShotDown, "NULL");
    else if (counterPlanes.empty())
      sim.CombatEvents.Add(abcCountersShotDown, "NULL");
    for (TSubUnit* plane : aborting) {
      TakeOut(missionPlanes, plane);
      TakeOut(counterPlanes, plane);
    }
    // The mission list can now be empty because its survivors all abort. The key check keeps a
    // mission that was shot down from being told as aborted too.
    if (!sim.CombatEvents.KeyExists(abcMissionShotDown) && missionPlanes.empty())
      sim.CombatEvents.Add(abcMissionAborted, "NULL");

    step = 200;
    for (size_t r = 0; r < reports.size(); ++r) {
      TFaction* faction = involved[r];
      TComplexReport& report = *reports[r];
      for (const std::vector<TSubUnit*>* list : {&missionPlanes, &counterPlanes})
        for (TSubUnit* plane : *list)
          if (plane) report.AddFlyOnPlane(*plane, !IsEnemy(plane->GetFaction(), faction));
      report.Ints2[0] = fought;
      // The first leader hostile to this faction is named as its opponent. A faction hostile to
      // neither gets no event.
      TFaction* opponent = IsEnemy(faction, leader1) ? leader1 : IsEnemy(faction, leader2) ? leader2 : nullptr;
      if (!opponent || !faction->Events) continue;
      const bool counter = GetAirSide(faction) == AirSideIntercept;
      // Turns the tally round to the reader's view: for an intercepting faction, own is the entry
      // of the intercept side.
      const int32_t own = hitsLost[counter ? 1 : 0];
      const int32_t other = hitsLost[counter ? 0 : 1];
      faction->Events->MakeAirMissionEvent(regionUID, opponent->UID, day, report.ToText(), kind, counter, own, other);
    }
    step = 300;
    reports.clear();
    step = 310;
    if (sim.RegionCmns) sim.RegionCmns->Update(regionUID, 16);
  } catch (const std::exception& e) {
    WriteLog({"THost.MakeAirBattle", "Exception caught:", "RgnUID", regionUID, "ExportStep:", step, e.what()},
             LogError);
  }
}

}  // namespace tolk
