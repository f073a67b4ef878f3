// The working state of one region's battle of the day, shared by the rounds, the draws of the range loop and the settling of the result.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "battles/battle_engine.h"
#include "core/random_bag.h"

namespace tolk {

class TFaction;
class TGameSim;
class TGroup;
class TRegionCmn;
class TRegionCmns;
class TSubUnit;
class TTerrainDef;
class TUnit;

// The objects of one call, created at its start and dropped at its end. The
// lists never own what they hold; every stack, unit and sub-unit that a step
// may remove is looked up again (through the force index) after that step.
struct TBattleDay {
  TBattleDay(TBattleEngine& engine, TGameSim& sim, TRegionCmns& commons, int32_t regionUID, int32_t day,
             std::vector<TFaction*>& factions)
      : Engine(engine), Sim(sim), Commons(commons), RegionUID(regionUID), Day(day), Factions(factions) {}

  TBattleEngine& Engine;
  TGameSim& Sim;
  TRegionCmns& Commons;
  const int32_t RegionUID;
  const int32_t Day;
  std::vector<TFaction*>& Factions;

  TRegionCmn* Region = nullptr;
  std::string RegionName;
  int32_t Weather = 0;
  bool LandRegion = true;
  bool OpenWater = false;

  // The progress number named by the error report.
  int32_t Step = 10;
  int32_t Round = 0;
  int32_t Range = 7;
  // The range stayed at 1 once in this round because the fleets did not close.
  bool RangeHeld = false;

  TTerrainDef* Terrain = nullptr;
  int32_t MaxRange = 0;
  int32_t RangeMod = 0;
  int32_t GarrisonStrength = 0;

  std::vector<TGroup*> Targeting;
  std::vector<TSubUnit*> SubUnits;
  std::vector<TSubUnit*> RoundList;
  std::vector<TSUBattleInfos> Infos;
  TRandomBag AttackerBag;
  TRandomBag TargetBag;
};

// A leader destroyed in an attack, noted before its unit's losses are counted.
struct TLeaderLoss {
  bool Hit = false;
  int32_t ModelUID = -1;
  int32_t VPValue = 0;
  int32_t POLValue = 0;
  int32_t Experience = 0;  // what the sub-unit that destroyed it gains
};

// One side of a duel, named by UIDs so that every step can find again what
// the earlier ones left standing.
struct TDuelSide {
  int32_t SubUnitUID = -1;
  int32_t UnitUID = -1;
  int32_t StackUID = -1;
  TFaction* Faction = nullptr;
  int32_t Posture = 0;
  TLeaderLoss Leader;
};

// ---- The rounds (battle_check.cpp) ----
// The region's stacks as UIDs, so that a walk that may remove one never
// reaches a freed stack.
std::vector<int32_t> RegionStackUIDs(const TBattleDay& d);
// The stack of that UID while it still stands in the battle's region.
TGroup* StackInBattle(const TBattleDay& d, int32_t uid);

// ---- The range loop (battle_check_draws.cpp) ----
// The unit of that UID while it stands in the battle's region, found through
// the index of the game's units rather than a walk over the region's stacks.
TUnit* UnitInBattle(const TBattleDay& d, int32_t uid);
// Plays the current round from its starting range down to range 0.
void RunRangeLoop(TBattleDay& d);
// Puts every round-list entry that may attack at the current range into the
// attacker bag, weighted by its initiative.
void FillAttackerBag(TBattleDay& d);
// The bag is empty: the battle moves to the next range. False when the fleets
// at sea did not close and the range stays at 1 for one more pass.
bool ChangeRange(TBattleDay& d);
// The losses of one side's unit after an attack: destroyed elements leave it,
// a destroyed unit leaves its stack (told, narrated, blanked out of the round
// list, moving control to the other side when that side attacks), and an
// emptied stack is removed. other is the opposing side.
void SettleUnitLosses(TBattleDay& d, TDuelSide& side, TDuelSide& other, bool withStructure);
// The leader of the loser's destroyed unit is lost: victory points move from
// the loser to the winner, the sub-unit that destroyed it gains its
// experience, both summaries count it, and it costs the loser battle morale.
void SettleLeaderLoss(TBattleDay& d, TFaction* loser, TFaction* winner, int32_t winnerSubUnitUID,
                      const TLeaderLoss& leader);
// The attacker bag's weight of an initiative: 2 to that power, at least 1.
double InitiativeTickets(int32_t initiative);

// ---- The result (battle_check_settle.cpp) ----
// Scores, winners, rewards, summaries and messages of a battle in which a defender was hit.
void SettleBattle(TBattleDay& d);
// The prisoners message's number: the prisoners over the men of one conscript
// point; 0 when the setting leaves no whole divisor.
int32_t PrisonerConscriptPoints(int32_t prisoners, int32_t menPerConscriptPct);

}  // namespace tolk
