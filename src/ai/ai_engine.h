// The computer opponent: the engine that decides who plays each faction, runs the phases of every computer-played
// faction and writes its orders file, read by the turn processor like a player's.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "forces/forces_constants.h"

namespace tolk {

class TArea;
class TFaction;
class TGameSim;
class TGroup;
class THost;
class TRandomBag;
class TRegion;
struct TAIOperationCall;
struct TAIPathRecord;
class TAgendaKindSet;
class TAIAgendas;

// ImpassableCost (forces/forces_constants.h), 3000 days, is the path cost that marks a region as out of reach;
// every comparison of travel costs treats it and above as unreachable. It is the forces' own constant, so that a
// file holding both the engine and the stacks sees one definition.

// Writes one line of values on the AI log (channel 3).
void AILog(std::initializer_list<LogValue> values, int level = LogReporting);
void AILog(std::span<const LogValue> values, int level = LogReporting);

// Whether an action keyed by the name runs for the faction this turn: (faction UID + current turn + S) mod period
// = 0, S the sum over the name's characters of (1-based position x character code).
bool PeriodicGate(const TFaction& faction, int32_t period, const std::string& name);

class TAIEngine {
 public:
  explicit TAIEngine(THost* host);
  ~TAIEngine();
  TAIEngine(const TAIEngine&) = delete;
  TAIEngine& operator=(const TAIEngine&) = delete;

  // ---- Frame and turn driver (ai_engine.cpp) ----
  bool Execute();
  bool Process(int32_t factionUID);
  void AdvanceProgress(int32_t step, int32_t cap);
  void SetProgress(int32_t value);

  // ---- The frame every phase runs in (ai_phase_frame.cpp) ----
  // Writes "Entering <name> (<tag>)", starts profiler slot 5 and runs the body under a guard; then writes
  // "Ended <name>", the milliseconds and "ms". A caught exception makes the result false and is logged at error
  // level on the main channel: the method's full name ("TAIEngine.<name>"), "Exception caught:", PhaseContext
  // (which the body keeps naming the stack it handles) and the message; the closing line is then written only
  // with closeOnError.
  bool RunPhase(std::string_view name, std::string_view tag, bool closeOnError, const std::function<bool()>& body);
  std::string PhaseContext;

  // ---- Theatre set-up (ai_theatres.cpp) ----
  bool InitAndDumpData(TFaction& faction);
  void CalcNavalTheater(TFaction& faction, TArea& theatre);
  bool CalcMaxRegionsAndDump(TFaction& faction, TArea& theatre);
  TRegion* FindMaxNeedRegion(TFaction& faction, TArea& theatre);
  TRegion* FindMaxValueRegion(TFaction& faction, TArea& theatre);
  TRegion* FindMaxPickRegion(TFaction& faction, TArea& theatre);
  TRegion* FindHQRegion(TFaction& faction, TArea& theatre, bool recurse);

  // ---- Harbour regions and the blockade phase (ai_harbours.cpp) ----
  TRegion* FindBestHarborRegion(TFaction& faction, TArea& theatre);
  void GetHarborLevels(TFaction& faction, TRegion& region, int32_t& ownLevel, int32_t& enemyLevel);
  bool BlockadeHarbors(TFaction& faction, TArea& theatre);

  // ---- Region values, threat map and force need (ai_region_values.cpp) ----
  bool PrepareLandTheater(TFaction& faction, TArea& theatre);
  bool CalcLandRegionValues(TArea& theatre, TFaction& faction, TRegion& region, double& selfValue,
                            double& ownerValue);
  bool CalcLandPickValues(TFaction& faction, TArea& theatre, bool logFlag);
  void CalcBaseThreat(TFaction& faction);
  void CalcThreatMap(TFaction& faction, const TDoubleList& theaterOrder);
  int32_t CalcEnemyPresence(TFaction& faction, TRegion& region);
  int32_t CalcForceNeed(TFaction& faction, TArea& theatre, int32_t discard, TRegion& region);
  int32_t CalcOverallThreat(TFaction& faction, TArea& theatre);
  int32_t CalcDiscard(TFaction& faction, TArea& theatre, int32_t percent);
  int32_t AvgEnemyOwnerValue(TFaction& faction, TArea& theatre);

  // ---- Picking and path costs (ai_picking.cpp) ----
  TGroup* PickGroup(TFaction& faction, TGroup* reference, TRegion& target, int32_t radius, int32_t kind,
                    int32_t maxLock, const std::vector<int32_t>& agendaKinds, int32_t flags,
                    const TIntList* exclude);
  int32_t GetPathCost(TGroup& stack, TRegion& region, bool useShared, bool keepPath, bool refresh);

  // ---- Main attack-defence step (ai_attack_defence.cpp) ----
  // Operation types of CheckRegionForOperation.
  static constexpr int32_t OperationAttack = 1;
  static constexpr int32_t OperationDefence = 2;
  // The stack that received the operation agenda for the region, or nullptr.
  TGroup* CheckRegionForOperation(TFaction& faction, TArea& theatre, TRegion& region);
  // The best stack of scanRegion for an operation on target; bestFitness is 0 when none reached the threshold.
  // Every stack whose fitness was computed is appended to candidates (stack UID, fitness).
  TGroup* BestCandidateInRegion(TFaction& faction, TArea& theatre, TRegion& scanRegion, TRegion& target,
                                int32_t type, int32_t threshold, int32_t& bestFitness, TDoubleList& candidates);
  // 0 = unfit; extraPower is added to the stack's own power.
  int32_t GetOperationFitness(TFaction& faction, TArea& theatre, TRegion& region, int32_t type, TGroup& stack,
                              int32_t extraPower);
  // Work on the state of the CheckRegionForOperation call in progress.
  void ProposeOperation(TGroup& main, TGroup* auxiliary);
  bool IsAuxiliaryFit(TGroup& main, TGroup& candidate);
  void AddAuxiliaryAgenda(TGroup& main, TGroup& auxiliary, int32_t value);
  // fitness -1: computed from the distance.
  void AddMergeAgenda(TGroup& stack, TGroup& target, int32_t kind, int32_t baseValue, int32_t lock, int32_t fitness);
  void AddRegionAgenda(TGroup& stack, int32_t regionUID, int32_t kind, int32_t baseValue, int32_t lock,
                       int32_t fitness);
  // measure 0 power, 1 total weight, 2 free capacity, 3 commerce capacity; stackKind -1 any.
  int32_t GetCommittedForce(TFaction& faction, int32_t regionUID, const TAgendaKindSet& kinds, int32_t measure,
                            int32_t stackKind, bool inRegion, bool elsewhere);
  static bool HasStaticUnit(const TGroup& stack);
  // The faction's unlocked stacks of the kind standing in the theatre's regions: their number, and one line each
  // ("UID name (Pow.power)") appended to lines.
  static int32_t CountIdleStacks(const TFaction& faction, const TArea& theatre, int32_t kind);
  static void ListIdleStacks(const TFaction& faction, const TArea& theatre, std::vector<std::string>& lines,
                             int32_t kind);
  // The state of the CheckRegionForOperation call in progress, held by that call; nullptr between calls.
  TAIOperationCall* OperationCall = nullptr;
  // The stack's one-line description on the AI log: "UID name, region name, Pow:power, Count: n(l leaders/L combat
  // /S support)".
  static std::string DescribeForAI(const TGroup& stack);
  // The stack's agendas, made empty when it has none yet.
  static TAIAgendas& AgendasOf(TGroup& stack);
  // The highest lock of the stack's agendas; 0 without agendas.
  static int32_t MaxLockOf(const TGroup& stack);
  // An own region and a region without owner count as at peace.
  static bool IsAtPeaceWithOwner(const TFaction& faction, const TFaction* owner);

  // ---- Fixed groups and capital defence (ai_fixed_groups.cpp) ----
  // Gives the stack a garrison agenda of the lock in the region (nullptr: its start region) and books its power
  // against the region's values; the theatre is not read.
  void AddGarrisonAgenda(TFaction& faction, TArea* theatre, int32_t lock, TRegion* region, TGroup& stack);

  // ---- Phases of later steps; each answers with its marker until written (ai_phases_pending.cpp) ----
  // National policy.
  bool HandleFinancialsOptions(TFaction& faction);
  bool HandleDraftingOptions(TFaction& faction);
  bool HandlePoliticalOptions(TFaction& faction);
  bool BuildReplacements(TFaction& faction);
  bool HandleAdvancedFinances(TFaction& faction);
  bool HandleAdvancedCommerce(TFaction& faction);
  bool HandleAdvancedDiplomacy(TFaction& faction);
  bool HandleAdvancedStructures(TFaction& faction);
  bool HandleRegionsDecisions(TFaction& faction);
  bool HandleEconomicalOptions(TFaction& faction);
  bool BuildNewUnits(TFaction& faction);
  bool BuildNewUnitsByPools(TFaction& faction);
  bool InitializeAdvancedEconomics(TFaction& faction);
  bool CalcTribalBehavior(TFaction& faction);
  // Faction-wide operations.
  bool ManageFleetsComposition(TFaction& faction);
  bool CallFleet(TFaction& faction);
  bool LockFixedGroups(TFaction& faction);
  bool SplitStaticUnits(TFaction& faction);
  bool CalcPlannedLandingRegions(TFaction& faction);
  bool EnableStagingRegions(TFaction& faction);
  bool CheckAgents(TFaction& faction);
  bool ProcessAgents(TFaction& faction);
  // The 25 steps of a land theatre.
  bool PoolToGHQStack(TFaction& faction, TArea& theatre);
  bool ManageGHQ(TFaction& faction, TArea& theatre, bool firstTheater);
  bool CombineUnitsHQ(TFaction& faction, TArea& theatre);
  bool PrivilegedCombine(TFaction& faction, TArea& theatre);
  bool DefendCapitalRegion(TFaction& faction, TArea& theatre);
  bool ReconAndRaids(TFaction& faction, TArea& theatre);
  bool SplitGroups(TFaction& faction, TArea& theatre);
  bool CheckBesiegedGroups(TFaction& faction, TArea& theatre);
  bool DetachDamagedUnits(TFaction& faction, TArea& theatre);
  bool GarrisonObjectives(TFaction& faction, TArea& theatre);
  bool RepairRailNetwork(TFaction& faction, TArea& theatre);
  bool CheckBesieging(TFaction& faction, TArea& theatre);
  bool EvacuateForce(TFaction& faction, TArea& theatre);
  bool CheckSimpleLanding(TFaction& faction, TArea& theatre);
  bool CheckLeaders(TFaction& faction, TArea& theatre);
  bool MakeSuperiorGroup(TFaction& faction, TArea& theatre);
  bool AmpibiousStaging(TFaction& faction, TArea& theatre);
  bool AmphibiousLaunching(TFaction& faction, TArea& theatre);
  bool AssignFleetsOperations(TFaction& faction, TArea& theatre);
  bool BuildAssets(TFaction& faction, TArea& theatre);
  bool SplitSupports(TFaction& faction, TArea& theatre);
  bool CheckForLandResupply(TFaction& faction, TArea& theatre);
  bool KeepPosition(TFaction& faction, TArea& theatre);
  bool Concentrate(TFaction& faction, TArea& theatre);
  bool CheckLocalOpportunities(TFaction& faction, TArea& theatre);
  bool DistantGarrison(TFaction& faction, TArea& theatre);
  // The closing phases.
  bool MainAttackDefence(TFaction& faction);
  bool ApplyAgenda(TFaction& faction);

  // ---- State, in the order the engine keeps it ----
  bool InProcess = false;
  int32_t PathRegion = -1;
  bool PhaseFlag = false;
  std::vector<bool> RegionAllowed;     // per region definition
  std::vector<bool> RegionAllowedAll;  // per region definition
  THost* Host = nullptr;               // not owned
  TGameSim* GameSim = nullptr;         // not owned
  TDoubleList TheaterOrder;            // theatre index -> ordered value x 100, highest first
  TIntList StagingList;
  std::vector<std::unique_ptr<TAIPathRecord>> PathRecords;
  int32_t LogLevel = 0;
  int32_t AllOwnPowLand = 0, AllOppPowLand = 0, AllOwnPowNav = 0, AllOppPowNav = 0;
  int32_t Progress = 0;
  std::array<int32_t, 3> RedeployCounters{};  // leader rank 1, rank 2, all others
  TIntList RailRepairRegions;
  bool AtPeace = false;
  bool FullPeace = false;
  bool Dormant = false;
  TDoubleList EcoFigures1, EcoFigures2;
  TIntList PhaseList1, PhaseList2;
  TIntList WorkList;  // Process's working list (the main attack-defence step)
  std::unique_ptr<TRandomBag> Bag;  // Process's random bag, while Process runs
};

// One shared path-cost record of the turn.
struct TAIPathRecord {
  int32_t StackUID = -1;
  int32_t RegionUID = -1;
  int32_t Cost = ImpassableCost;
};

// Shrinks value by percent for each whole turn of travel and proportionally for the rest; nothing for 0 days
// or fewer.
void DecayByTravel(int32_t days, int32_t percent, double& value);

}  // namespace tolk
