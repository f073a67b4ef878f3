// The turn processor (THost): it turns a loaded game and every faction's orders file into the next turn.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/log.h"

namespace tolk {

class TFaction;
class TFactions;
class TSubUnit;
class TGroup;
class TBattleEngine;
class TAIEngine;
class TGameSim;
namespace platform {
class FileLock;
}
class TOrderIntake;
class TUnit;

// Turns one processing advances.
constexpr int32_t NumTurnsInRow = 1;
// Above 0 the supply steps of the start of the turn and every daily step are
// skipped; above 1 the event scripts of the end of the turn too.
extern int32_t SpeedHostingLevel;

// The weight an interceptor gives a target fleet: 100 times the smaller of
// its power over the target's and the target's over its own, each side's
// units counted in; at least 1.
int32_t InterceptStrengthRatio(const TGroup& interceptor, const TGroup& target);
// The level an air reconnaissance reaches: 0 when the roll is above the
// planes' reconnaissance points, 2 when the roll plus the second threshold is
// still at most the points, else 1.
int32_t AirReconOutcome(int32_t roll, int64_t points);

// The turn processor. One lives with the root object; per turn StartProcess,
// then MakeStep until Processing is false. A failing step aborts the turn:
// the game is dropped and no file of the next turn is written.
class THost {
 public:
  explicit THost(TGameSim* owner);
  ~THost();
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  // ---- The turn ----
  // Loads the host file and runs the start-of-turn phase; false when aborted.
  bool StartProcess();
  bool LoadHostFile();
  bool PreHostProcess();
  // One day; on the last day also the end-of-turn phase.
  bool MakeStep();
  bool PostHostProcess();
  // Stops the processing and drops the game.
  void AbortProcess(const std::string& label);
  // Adds to OMBRegions, each once, the regions of every faction's naval
  // pools, then those of its blockade-runner zones.
  void GatherOMBRegions();
  // Locks the game folder for the turn and finishes an end of turn
  // interrupted there; the label of what failed (another host holds the
  // folder, or the end of turn cannot be finished), empty when held.
  std::string HoldGameFolder();

  // ---- Services ----
  void HostLog(std::initializer_list<LogValue> values, bool forceFlush, int level);
  // HostLog of a line whose values the caller has joined, a blank between
  // two, into one text that is written without a copy.
  void HostLogText(std::string_view line, bool forceFlush, int level);
  // One redraw unless the last one is more recent than the interval (-1:
  // always); true when it drew. Without a window nothing is drawn.
  bool RefreshDisplay(int32_t interval);
  void PumpMessages();
  void SetBusyLevel(int32_t value);
  // True while the computer opponent shows or plays a faction.
  bool AIPlanning() const;
  void TraceData(std::string_view label, int32_t number);
  // Whether one of the turns this processing covers is a multiple of the frequency.
  bool FrequencyIsRight(int32_t frequency);
  // Whether a yearly population check of this frequency runs this turn: never
  // at a frequency of 0 nor (unless inTutorials) in a tutorial, else on the
  // turns whose place in their year is a multiple of it.
  bool PopulationCheckIsDue(int32_t frequency, bool inTutorials) const;
  // One faction's unit upkeep times scale, with its penalty when the stock falls short.
  void PayUnitUpkeep(TFaction& faction, int32_t scale);
  // One faction's power bill: fuel, then capital, money and victory points for what is missing.
  void PayPowerUsage(TFaction& faction, int32_t power);
  // Training, experience, upgrades and re-identification of one stack that is not moving.
  void TrainStack(TFaction& faction, TGroup& stack);
  // Promotes the leaders the faction put forward, angering those passed over; a leader ready for promotion who
  // is more senior than his model gives one point of it back.
  void PromoteLeaders(TFaction& faction);
  // The most senior leader of the promoted one's nation, rank and kind who is not himself put forward takes
  // offence when he is senior by more than the margin: the faction pays in victory points and morale.
  void PassOverLeaders(TFaction& faction, const std::vector<int32_t>& listed, TSubUnit& promoted, int32_t regionUID);

  // ---- Fields ----
  bool FromHostFile = false;
  std::unique_ptr<TFactions> HostFactions;
  std::unique_ptr<TBattleEngine> BattleEngine;
  // The computer opponent, made with the battle engine; it plays its factions at the start of every turn.
  std::unique_ptr<TAIEngine> AIEngine;
  std::vector<TUnit*> NewUnits;  // not owned
  // The order intake of the turn in hand: made once the orders files are
  // read, dropped with the host-side factions before the next turn's files
  // are written. The units between CheckGroups and CheckUnits are held in it.
  std::unique_ptr<TOrderIntake> Intake;
  int32_t AnomalyLogLevel = 0;
  int32_t BusyLevel = 0;
  int64_t LastRefreshTick = 0;
  TIntList OMBRegions;
  int32_t AirReconDay = 0;
  bool Processing = false;
  int32_t CurrentDay = 0;
  int32_t ViewFactionUID = -1;
  TGameSim* Sim = nullptr;
  bool FullView = false;
  int32_t AIFactionCount = 0;
  // The UIDs of the factions the computer opponent played this turn, as it decided before the host file was read
  // again: only their orders files bring the faction guide's text into the game.
  std::vector<int32_t> AIPlayedFactions;
  // Set when the last turn was aborted; cleared when a turn starts. The
  // window-less host reports it as its exit status.
  bool Aborted = false;
  // What the last turn was aborted in (the label of AbortProcess); empty when it was not.
  std::string AbortLabel;
  // The game folder's lock, held from the start of a turn of a host or turn
  // file until its files are written or it is aborted: two hosts on one
  // folder would each end the turn on the other's files.
  std::unique_ptr<platform::FileLock> FolderLock;

  // ---- The steps of the start of the turn (order intake first) ----
  bool CheckStructures();
  bool CheckRegions();
  bool CheckGroups();
  bool CheckUnits();
  bool UpdatesBeforeGameLogic();
  bool CheckDiplomacy();
  bool GiveCasusBelli();
  bool CheckTrainingAndUpgrades();
  bool CheckLeaderPromotion();
  bool CheckSpecOrders();
  bool CheckActivation();
  bool CheckSiege();
  bool CheckCityDynamic();
  bool CheckPopulationDynamic();
  bool CheckPopMilitantism();
  bool CheckPopContentment();
  bool CheckPopContentmentEffects();
  bool CheckPopEducation();
  bool CheckPopEthnicsAndReligions();
  bool CheckDevelopmentLevel();
  bool CheckResourcesDiscovery();
  bool CheckRegionalDecisions();
  bool CheckAdvancedRevolts();
  bool CheckTribalReinforcements();
  bool CheckExternalAssetsGeneration();
  bool CheckIntrinsicProduction();
  bool CheckMapAleas();
  bool RenewSimpleSupply();
  bool CheckSupplyProduction();
  bool MakeSupplyDistribution(int32_t turn);
  bool CheckSupplyDecay();
  bool CheckAdvResupplyUnits();
  bool CheckGameActorsTransaction();
  bool CheckUnitsSupply();
  bool CheckHarshnessDamage();
  bool SimpleRecoverHits();
  bool AdvancedRecoverHits();
  bool ApplyHardenedAttrition();
  bool CheckReplacements();
  bool CheckPermAutoGarrisons();
  bool GetUnitsFromAllies();
  bool GrantGHQStackBonus();
  bool PayPoliticalCost();
  bool CheckOMBIncome();
  bool CheckStructureProductions();
  bool CheckResourcesTransactions();
  bool CalcUpkeepCosts();
  bool CheckNational_Colonial_Markets();
  bool CheckTransportFees();
  bool CheckOthersTaxes();
  bool CheckEngagementPtsGain();
  bool CheckColonialChanges();

  // ---- The daily steps ----
  bool RebuildPathfindersNodes();
  bool BuildStructures();
  bool CheckTimeUsingSpecOrders();
  bool MoveGroups();
  bool CheckTempAutoGarrisons();
  bool CheckBombardment();
  bool CheckBattle();
  // Fleets under the interception order jump on enemy fleets nearby, and come home.
  bool CheckAutoIntercept();
  bool RestoreAutoIntercept();
  bool CheckOMBWarfare();
  bool CheckControl();
  bool ChangeStrucOwner();
  bool CheckPillagers();
  bool CheckFleets();
  bool UpdateDailyCohesion();
  bool CheckSpecOrdersByStep();
  bool CheckAirRecons();

  // ---- The steps of the end of the turn ----
  bool CheckStratRedeployments();
  bool UpdateEntrenchments();
  bool CheckUnFixation();
  bool CheckAutoDismiss();
  bool CheckAutoRaise();
  bool DoUnitsSpawningFromAbi();
  bool CalcGroupsActivations();
  bool CheckSeniority();
  bool CheckMortality();
  bool CleanupTempGarrisons();
  bool CalcWeatherPatterns();
  bool CheckEvents();
  // The event script the turn runs: the Events folder's script named after the
  // game file, else after the game; empty when neither exists.
  std::string ChooseEventScript() const;
  bool CheckResearch();
  bool MakeDiplomatsGain();
  bool ResetGenericOptionsTransaction();
  bool CheckConscriptsOfficersVariation();
  bool CheckPowerConsumption();
  bool CheckMerchandisesConversion();
  bool CheckMerchandisesWastage();
  bool CheckForInternalCrisis();
  bool CheckPoliticalSystem();
  bool CheckVictory();
  bool NormalizeRegionalData();
  bool CheckLoyaltyEffects();
  bool UpdateVariousGameObjects();

 private:
  // Reads every faction's orders file into HostFactions.
  void ReadOrdersFiles();
  // The intake of the turn in hand, made over the host-side factions when
  // a step runs without one.
  TOrderIntake& OrderIntake();
  // Runs one named step through the test hook; false when it failed.
  bool RunStep(std::string_view label, const std::function<bool()>& step);
  // The turn's files at its end; false when they could not all be written.
  bool WriteNextTurnFiles();
  // The chores between the steps of a turn.
  // Empties every faction's turn messages and the region marks of the turn.
  void ClearLastTurnsMarks();
  // Every game faction ends the start-of-turn phase of its units.
  void EndUnitsStartOfTurn();
  // Forgets which regions were in the fog, so that the next day asks again.
  void ClearFogCaches();
  // Every game faction drops its caches of the turn that ended.
  void ClearFactionsTurnCaches();
  // Adds sign times each faction's amount of every merchandise to its
  // history of the turn before (data UID 500 + the merchandise's index):
  // -1 before the events, +1 after them, so that the history keeps what the
  // events changed. Factions of kind 3 keep none.
  void RecordMerchandiseHistory(int32_t sign);
};

// True when one of the turns currentTurn .. currentTurn + turnsInRow - 1 is a
// multiple of the frequency; turnsInRow must be 1, 2 or 4 (else logged, false).
bool TurnFrequencyIsRight(int32_t frequency, int32_t currentTurn, int32_t turnsInRow);
// A frequency in turns scaled to the turns one processing covers: at least 1.
int32_t ScaledFrequency(int32_t frequency);

// ---- Supply production and distribution ----
// A known distance in days of the supply distribution once transport
// availability has changed since it was found: it doubles when rail, found
// in use, is no longer available, then grows by half when river transport,
// found in use, is no longer available too. 3000 (no path) stays.
int32_t SupplyDistanceAfterTransportLoss(int32_t days, bool foundWithRail, bool foundWithRiver, bool railNow,
                                         bool riverNow);

// The day of the turn's air reconnaissance: from the second day to the day
// before the last, never the first nor the last.
int32_t DrawAirReconDay();

// For every faction (with skipKind3, not those of kind 3): the amount of the
// asset, kept in the faction's history for the current turn under the data UID.
void RecordFactionHistory(int32_t historyDataUID, int32_t assetIndex, bool skipKind3);

// The turn processor of the root object; nullptr without one.
THost* GameHost();

// A test hook run before every step of a turn with the step's label; it may
// throw or answer false to make the step fail. nullptr removes it.
using THostStepHook = std::function<bool(std::string_view label)>;
void SetHostStepHook(const THostStepHook* hook);

}  // namespace tolk
