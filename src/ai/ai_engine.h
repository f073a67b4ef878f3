// The computer opponent: the engine that decides who plays each faction, runs the phases of every computer-played
// faction and writes its orders file, read by the turn processor like a player's.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"
#include "core/log.h"
#include "forces/forces_constants.h"

namespace tolk {

class TAgendaKindSet;
class TAIAgenda;
class TArea;
class TFaction;
class TGameSim;
class TGroup;
class THost;
class TRandomBag;
class TRegionListings;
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

// Whether the AI logs folder lies inside the Logs folder: the engine's dumps and agenda files are written only
// then, so that a game hosted without a Logs folder leaves nothing in the folder it was started from.
bool AILogsFolderUsable();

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
  // The guide's land and naval threat ratios (percent) of the faction against its enemies, with its allies' help
  // and the forces around its capital (ai_faction_state.cpp).
  void CalcGuideRatios(TFaction& faction);
  // Who plays the faction this turn: sets its AILevel.
  void DecideWhoPlays(TFaction& faction);
  // The faction's orders file of this turn, written as a player's client writes it.
  void WriteOrdersFile(TFaction& faction);
  // The faction's block of the turn's resources table, titled with its name and the suffix.
  void WriteResourcesBlock(TFaction& faction, const std::string& suffix, bool append);
  // The orders file of the faction in the game file's folder; empty without a game.
  std::string OrdersFilePath(const TFaction& faction) const;
  // The orders files this pass wrote, in the order written: a turn dropped after the pass removes them, or a
  // retried turn would find them and take those factions for human players.
  std::vector<std::string> WrittenOrdersFiles;
  // The text of the orders file being written: its room is kept from one faction to the next for the pass, so that
  // each file is written into the room the files before it took rather than into a block the heap must find anew
  // for each faction (a full-size game's pass then reaches a lower peak), and given back when the pass ends.
  std::string OrdersFileText;
  // Deletes the orders files this pass wrote and forgets them.
  void RemoveWrittenOrdersFiles();

  // ---- The frame every phase runs in (ai_phase_frame.cpp) ----
  // Writes "Entering <name> (<tag>)", starts profiler slot 5 and runs the body under a guard; then writes
  // "Ended <name>", the milliseconds and "ms". A caught exception makes the result false and is logged at error
  // level on the main channel: the method's full name ("TAIEngine.<name>"), "Exception caught:", PhaseContext
  // (which the body keeps naming the stack it handles) and the message; the closing line is then written only
  // with closeOnError.
  bool RunPhase(std::string_view name, std::string_view tag, bool closeOnError, const std::function<bool()>& body);
  // The same frame for a phase whose lines are worded otherwise: its own opening and closing texts, the method's
  // full name on the exception line, and the context written after the message instead of before it.
  struct TPhaseLines {
    std::string_view Method, Opening, Closing;
    bool CloseOnError = false;
    bool ContextAfterMessage = false;
  };
  bool RunPhase(const TPhaseLines& lines, const std::function<bool()>& body);
  // The frame of both; with shortMethod the lines' Method is the phase's name, "TAIEngine." put before it only on
  // the exception line.
  bool RunFramedPhase(const TPhaseLines& lines, bool shortMethod, const std::function<bool()>& body);
  // The text a phase keeps naming what it handles, read only on the line of an exception. A stack named in it keeps
  // the parts of its text, which are joined only when the text is read: most phases name every stack they weigh
  // and fail on none.
  class TPhaseContext {
   public:
    TPhaseContext& operator=(std::string text) {
      text_ = std::move(text);
      named_ = false;
      return *this;
    }
    TPhaseContext& operator=(std::string_view text) {
      text_.assign(text);
      named_ = false;
      return *this;
    }
    TPhaseContext& operator=(const char* text) { return *this = std::string_view(text); }
    void clear() {
      text_.clear();
      named_ = false;
    }
    // The text becomes prefix, the UID, a blank and the name, then, when infix is given, infix, the second UID, a
    // blank and the second name. The prefix and the infix are texts that outlive the phase (literals); the names
    // are copied, as the stacks may be renamed or freed before the text is read.
    void NameStacks(std::string_view prefix, int32_t uid, std::string_view name, std::string_view infix = {},
                    int32_t secondUID = 0, std::string_view secondName = {});
    std::string Text() const;
    friend bool operator==(const TPhaseContext& context, std::string_view text) { return context.Text() == text; }

   private:
    std::string text_;  // the text when no stack is named
    bool named_ = false;
    std::string_view prefix_, infix_;
    int32_t uid_ = 0, secondUID_ = 0;
    std::string name_, secondName_;
  };
  TPhaseContext PhaseContext;
  // PhaseContext becomes the prefix, the stack's UID, a blank and the name it shows: the text a phase keeps while it
  // handles the stack. The prefix is a text that outlives the phase (a literal).
  void NameStackInContext(const TGroup& stack, std::string_view prefix = {});
  // Set by a phase's body that ends where its rules write no closing line; the frame clears it before each body.
  bool PhaseEndsSilently = false;
  // What a body adds to its closing line, emptied when a phase starts: a note joined to "Ended <name>" (such as
  // ", not a production turn") and values written between it and the milliseconds (such as "Bought:" and a count).
  std::string PhaseClosingNote;
  std::vector<std::string> PhaseClosingValues;

  // ---- Theatre set-up (ai_theatres.cpp) ----
  bool InitAndDumpData(TFaction& faction);
  void CalcNavalTheater(TFaction& faction, TArea& theatre);
  bool CalcMaxRegionsAndDump(TFaction& faction, TArea& theatre);
  TRegion* FindMaxNeedRegion(TFaction& faction, TArea& theatre);
  TRegion* FindMaxValueRegion(TFaction& faction, TArea& theatre);
  TRegion* FindMaxPickRegion(TFaction& faction, TArea& theatre);
  TRegion* FindHQRegion(TFaction& faction, TArea& theatre, bool recurse);
  // The steps of InitAndDumpData: the faction's theatre at an index of its list (nullptr outside it); empty stacks
  // removed and stacks of a vanished headquarters detached; the stacks' per-turn AI state cleared; the regions a
  // land stack may enter; the theatre order; the data dump of the regions' AI values.
  TArea* TheatreAt(TFaction& faction, int32_t index) const;
  void CleanUpStacks(TFaction& faction);
  void PrepareStacks(TFaction& faction, int32_t turn);
  void MarkAllowedRegions(TFaction& faction);
  void OrderTheatres(TFaction& faction);
  void WriteDataDump(TFaction& faction, int32_t turn);

  // ---- Harbour regions and the blockade phase (ai_harbours.cpp) ----
  TRegion* FindBestHarborRegion(TFaction& faction, TArea& theatre);
  void GetHarborLevels(TFaction& faction, TRegion& region, int32_t& ownLevel, int32_t& enemyLevel);
  bool BlockadeHarbors(TFaction& faction, TArea& theatre);

  // ---- Region values, threat map and force need (ai_region_values.cpp) ----
  bool PrepareLandTheater(TFaction& faction, TArea& theatre);
  bool CalcLandRegionValues(TArea& theatre, TFaction& faction, TRegion& region, double& selfValue,
                            double& ownerValue);
  // What valuing a region asks that is the same for every region of a theatre valued in one go (whether the turn
  // produces, which faction controls a region most), asked once for them all.
  struct TLandValuing;
  bool CalcLandRegionValues(TArea& theatre, TFaction& faction, TRegion& region, TLandValuing& valuing,
                            double& selfValue, double& ownerValue);
  bool CalcLandPickValues(TFaction& faction, TArea& theatre, bool logFlag);
  void CalcBaseThreat(TFaction& faction);
  void CalcThreatMap(TFaction& faction, const TDoubleList& theaterOrder);
  int32_t CalcEnemyPresence(TFaction& faction, TRegion& region);
  int32_t CalcForceNeed(TFaction& faction, TArea& theatre, int32_t discard, TRegion& region);
  int32_t CalcOverallThreat(TFaction& faction, TArea& theatre);
  int32_t CalcDiscard(TFaction& faction, TArea& theatre, int32_t percent);
  int32_t AvgEnemyOwnerValue(TFaction& faction, TArea& theatre);
  // Compiled-in shares of the region values.
  static constexpr int32_t NonWarShare = 33;          // share of a stack neither at war nor at peace
  static constexpr int32_t BaseThreatShare = 50;      // share of the enemy presence in the base threat
  static constexpr int32_t ThreatSpreadRounds = 4;
  static constexpr int32_t ThreatSpreadPercent = 40;  // kept of the threat at each spreading round
  static constexpr int32_t PickThreatShare = 30;      // share of the highest threat in the pick
  static constexpr double PickExponent = 1.30;
  static constexpr int32_t DiscardPercent = 15;
  static constexpr int32_t FriendlyRegionNeed = 60;
  static constexpr int32_t FortNeedPercent = 20;      // need bonus per enemy fort level
  static constexpr int32_t ThreatNeedPercent = 135;   // share of the threat the need covers at least

  // ---- Picking and path costs (ai_picking.cpp) ----
  TGroup* PickGroup(TFaction& faction, TGroup* reference, TRegion& target, int32_t radius, int32_t kind,
                    int32_t maxLock, const std::vector<int32_t>& agendaKinds, int32_t flags,
                    const TIntList* exclude);
  int32_t GetPathCost(TGroup& stack, TRegion& region, bool useShared, bool keepPath, bool refresh);
  // How far apart in time two moving stacks arrive, in percent; the largest integer when only one moves or a
  // cost is unknown.
  int32_t GroupTravelMismatch(TGroup& a, TGroup& b);
  // Empties the shared path records and their index. A record priced one faction's route with that faction's
  // closed regions and threat; the theatre set-up calls this at the start of every faction's pass so that no
  // record serves another faction.
  void ClearPathRecords();
  // The shared record of a stack's route between two regions, in either direction; nullptr when none fits.
  // reversed tells that the record runs from region to the stack's region.
  const TAIPathRecord* FindPathRecord(const TGroup& stack, int32_t regionUID, bool& reversed) const;
  // Appends a record and indexes it by its two regions.
  void AddPathRecord(std::unique_ptr<TAIPathRecord> record);
  // The records of each (origin, target) pair, by position in PathRecords, so that a lookup never walks the
  // whole turn's list.
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> PathRecordIndex;

  // ---- Agenda resolution and orders (ai_agenda_orders.cpp) ----
  // One stack of the theatre: trims its agendas, draws one and turns it into orders.
  void ResolveStackAgenda(TFaction& faction, TArea& theatre, TGroup& group);
  // The trimming rules that narrow the draw before it is made.
  void TrimAgendas(TFaction& faction, TGroup& group, const std::string& description);
  // Applies the chosen agenda and keeps it alone in the stack's list.
  void FinalizeGroupAgenda(TFaction& faction, TArea& theatre, TGroup& group, TAIAgenda& agenda);
  // Postures, in-structure state and special orders for the agenda.
  void ApplyAgendaOrders(TFaction& faction, TAIAgenda& agenda, TGroup& group);
  // Whether the stack stands outmatched by the detected enemies of its kind in its region.
  bool IsOutmatchedInRegion(TGroup& group);
  // Merges the independent stacks of one kind that stand together and go the same way.
  void AutoMerge(TFaction& faction);
  // The agenda CSV, and with FullDebug the per-kind dumps, in the AI log folder.
  void WriteAgendaFiles(TFaction& faction);
  // The working lists of ApplyAgenda, emptied at its end: the per-kind dump lines (kinds 0..36), the CSV rows
  // and the step text named by the exception line.
  std::vector<std::vector<std::string>> AgendaKindDumps;
  std::vector<std::string> AgendaCSV;
  std::string AgendaStep;
  // Services of the later phases that the resolution calls; each is written with its phase.
  bool PrepStratRedeployment(TFaction& faction, TArea& theatre);
  bool ReceiveArties(TFaction& faction, TArea& theatre);
  bool ReceiveSupplies(TFaction& faction, TArea& theatre);
  bool GatherUnits(TFaction& faction, TArea& theatre);
  bool ExecStratRedeployment(TFaction& faction, TArea& theatre);
  bool GatherGarrisons(TFaction& faction, TArea& theatre);
  bool ManageHQStacks(TFaction& faction, TArea& theatre);
  bool SynchHQStacks(TFaction& faction, TArea& theatre);
  bool DeclareNewHQStacks(TFaction& faction, TArea& theatre);
  bool PromoteLeaders(TFaction& faction);
  bool ChooseMarchModes(TGroup& group, int32_t destinationUID);
  bool HasNavalSuperiority(TFaction& faction, TRegion& region, int32_t percent);
  bool HasCalledFleetFor(TFaction& faction, TRegion& region);
  TRegion* GetLandingSeaRegion(TFaction& faction, TRegion& landing);
  int32_t GetSupplyLevel(TFaction& faction);
  int32_t GetRailRepairInterest(TFaction& faction, TRegion& region);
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

  // ---- Resource levels and national options (ai_national_options.cpp) ----
  // The national-options switch: compiled in, off, with no settings key. While it is off the drafting,
  // financial, economic and political option phases do nothing, and the pool builder does not ask for option 5103.
  static constexpr bool NationalOptionsShipped = false;
  bool NationalOptions = NationalOptionsShipped;
  // Resource levels 0..6 (they change nothing); GetSupplyLevel is declared with the resolution's services.
  int32_t GetConscriptsLevel(TFaction& faction);
  int32_t GetMoneyLevel(TFaction& faction);
  int32_t GetVictoryPointsLevel(TFaction& faction);
  int32_t GetMoraleLevel(TFaction& faction);
  // Orders one unit of a complex national option; false when it cannot be ordered.
  bool OrderOption(TFaction& faction, int32_t optionUID);
  // (end of section)

  // ---- Advanced economics, commerce and structures (ai_advanced_economics.cpp) ----
  // The spending allowances of the faction in its pass, merchandise UID -> amount, an entry only when positive:
  // rebuilt by InitializeAdvancedEconomics, spent by commerce and structures. The capital asset's civilian entry is
  // the purchase budget.
  TDoubleList MilSpend;
  TDoubleList CivSpend;
  // The military share of every merchandise's allowance, in percent.
  static constexpr int32_t ThreatenedShare = 30;  // the nation is threatened
  static constexpr int32_t WarShare = 15;         // at war, or at peace with national threats
  static constexpr int32_t ImperialismBase = 5;
  static constexpr int32_t ImperialismFactor = 5;
  static constexpr int32_t LowestMilitaryShare = 25;
  static constexpr int32_t HighestMilitaryShare = 75;
  int32_t CalcMilitaryShare(TFaction& faction);
  // The steps of HandleAdvancedCommerce: old trade entries dropped at random, purchases placed within the budget,
  // the sale percentages set from the availability levels.
  void DropTradeEntriesForDynamism(TFaction& faction);
  void PlacePurchases(TFaction& faction, const TDoubleList& needs);
  void SetSalePercentages(TFaction& faction);
  // (end of section)

  // ---- Advanced diplomacy (ai_diplomacy.cpp) ----
  // The faction's diplomat under the item-based diplomacy: answers the requests it received, offers a losing peace
  // and sends new items, all in its own diplomatic lists, which its orders file carries to the turn processor.
  // Does nothing below rulDiplomacyMode 2. HandleAdvancedDiplomacy is declared with the national-policy phases.
  // Yes, No or no answer to each waiting request, in list order.
  void AnswerDiploRequests(TFaction& faction);
  // The value of answering Yes to the request before the bias; false when it is left unanswered (a peace with no
  // war, or a war without a losing side).
  bool DiploRequestValue(TFaction& faction, const class TDiploObject& request, int32_t& value);
  // The peace part of DiploRequestValue, from the war item between the two.
  bool PeaceRequestValue(TFaction& faction, TFaction& sender, const class TDiploObject& request, int32_t& value);
  // A faction losing one of its wars may offer its winner regions, colonies, freed nations and reparations.
  void OfferLosingPeace(TFaction& faction);
  // Up to four new items toward neighbours or, for a faction projecting its power, any faction.
  void SendNewDiploItems(TFaction& faction);
  // The chance in percent of sending the item to the target (draws the bias rounding).
  int32_t DiploProposalValue(TFaction& faction, TFaction& target, const class TDiplomacyDef& def);
  // The guide's bias toward other for a main attribute: the item bias, or the relation bias when the item bias is
  // neutral (fromRelation then tells so).
  static int32_t DiploBiasToward(const TFaction& faction, const TFaction& other, std::string_view mainAttrib,
                                 bool& fromRelation);
  // A faction's land power with a quarter of its diplomatic supporters' and half of its military allies'.
  static int64_t LandStrengthWithFriends(const TFaction& faction);
  // (end of section)

  // ---- Regional decisions and political options (ai_regional_decisions.cpp) ----
  // The steps of HandlePoliticalOptions, in its order; each orders at most one option.
  void ConsiderCapitalMove(TFaction& faction);
  void ConsiderForeignEntry(TFaction& faction);
  void ConsiderPrisonerExchange(TFaction& faction);
  void ConsiderMinorityPolicy(TFaction& faction);
  void ConsiderMinorityRecruitment(TFaction& faction);
  // How far the foreign entry the faction acts on (its own, or a counterer's strongest enemy's) lies below its
  // upper bound; rollOn tells whether an option may move it. The lowest integer when there is none to act on.
  int32_t ForeignEntryMargin(TFaction& faction, bool& rollOn);
  // Twice this many decisions may wait in the faction's queue.
  int32_t RegionsDecisionsQuota(TFaction& faction);
  // The region's tickets in the bag of regions that decisions are drawn for (0..256).
  int32_t RegionDecisionTickets(TFaction& faction, int32_t regionUID);
  // (end of section)

  // ---- Replacements, new units and leader promotion (ai_unit_builds.cpp) ----
  // The phases themselves (BuildReplacements, BuildNewUnits, BuildNewUnitsByPools, PromoteLeaders) are declared
  // with the phase list below and with the resolution's services.
  // Whether the unit builders buy as a threatened nation: on the start turn, or while a capital candidate not
  // besieged stands at a LocalRatio of at most 1.5.
  bool IsThreatenedForBuilds(TFaction& faction);
  // How many replacements of the pool entry the faction keeps at hand, from the entry's maximum count.
  int32_t ReplacementTarget(int32_t maxCount, int32_t family) const;
  // Whether the pool builder may buy a unit of the family at the money, supply and conscripts levels.
  static bool PoolFamilyAllowed(int32_t family, int32_t money, int32_t supply, int32_t conscripts);
  // Replacement targets, percent of a pool entry's maximum: on the start turn, on later turns, and of line
  // infantry and militia on later turns (the turn after the start takes the mean of the first two).
  static constexpr int32_t StartReplacementTarget = 4;
  static constexpr int32_t LaterReplacementTarget = 10;
  static constexpr int32_t LineReplacementTarget = 15;
  // Purchases after which a heavy family needs money and supply levels of 2 (simple economy).
  static constexpr int32_t HeavyReplacementPurchases = 12;
  // Units the regional builder buys: VP income plus this, scaled by the war state, at least the least number.
  static constexpr int32_t BaseUnitsPerTurn = 2;
  static constexpr int32_t TotalWarUnitsPercent = 300, LimitedWarUnitsPercent = 50, WarUnitsPercent = 150,
                           PeaceUnitsPercent = 25;
  static constexpr int32_t LeastUnitsBought = 5;
  // Weights, percent: naval units costing steel or war supply by the supply level; heavy families and militia
  // with plenty; militia and line infantry of a threatened nation.
  static constexpr int32_t NavalSupplyWeight = 200;
  static constexpr int32_t PoolPlentyWeight = 200;
  static constexpr int32_t ThreatenedMilitiaWeight = 800, ThreatenedLineWeight = 500;
  // LocalRatio, percent, at or below which a capital candidate counts as threatened.
  static constexpr int32_t ThreatenedCapitalRatio = 150;
  // Pool builder attempts: so many per area with owned cities, plus a base.
  static constexpr int32_t PoolAttemptsPerArea = 5, PoolAttemptsBase = 10;
  // Pool builder family weights, percent, by the units on the map against those expected: none, at most 0.2,
  // at most 0.5, at least 2.5, at least 1.5.
  static constexpr int32_t PoolNoneOnMapWeight = 1000, PoolFewOnMapWeight = 500, PoolHalfOnMapWeight = 250,
                           PoolFarTooManyWeight = 40, PoolTooManyWeight = 75;
  // Pool builder definition weights, percent: area with a capital candidate (weak or threatened, otherwise),
  // another area of middling strength, no area.
  static constexpr int32_t PoolCapitalAreaUrgentWeight = 1000, PoolCapitalAreaWeight = 300, PoolAreaWeight = 300,
                           PoolNoAreaWeight = 30;
  // An area's LandRatio, percent, at or below which it is weak and at or above which it is strong.
  static constexpr int32_t PoolWeakAreaRatio = 50, PoolStrongAreaRatio = 250;
  // Rating points a leader may stand above his next model's and still be put forward.
  static constexpr int32_t PromotionRatingMargin = 3;
  // (end of section)

  // ---- Tribal behaviour (ai_tribal.cpp) ----
  // One stack of a tribe out of the game: its posture, an assault of breached defences, or a raid on a loyal
  // neighbouring region.
  void TribalStackBehavior(TFaction& faction, TGroup& stack);
  // (end of section)

  // ---- Garrisons and holding positions (ai_garrisons.cpp) ----
  // Compiled-in constants of the garrison and holding phases.
  static constexpr int32_t LoyalThreshold = 51;        // loyalty percent from which a region counts as loyal
  static constexpr int32_t GarrisonThreatBase = 25;    // threatened: AIThreat above this / the theatre's LandRatio
  static constexpr int32_t GarrisonMinAIValue = 2;     // below it a loyal, unthreatened region needs no garrison
  static constexpr int32_t GarrisonMinFitness = 25;    // fitness floor of the garrisons of steps 1 and 2
  static constexpr int32_t DetachArtyRatio = 300;      // percent of LandRatio below which a detachment takes a gun
  static constexpr int32_t DetachSupplyRatio = 400;    // the same for a supply unit
  static constexpr int32_t DetachSupportShare = 4;     // a split keeps one gun and one supply unit per 4 combat units
  static constexpr int32_t DamagedCondition = 50;      // condition percent of the first detachment walk
  static constexpr int32_t DistantPickRadius = 6;      // regions searched around a distant garrison's region
  static constexpr int32_t KeepPosMaxRatio = 200;      // LocalRatio percent above which a stack is not needed
  static constexpr int32_t KeepPosMinRatio = 40;       // LocalRatio percent below which an open position is left
  static constexpr int32_t KeepPosEntrenchBonus = 15;  // defence percent per entrenchment level
  static constexpr int32_t KeepPosFortBonus = 50;      // defence percent per fort level
  static constexpr int32_t KeepPosValueBonus = 30;     // defence percent per point of the region's AI value
  static constexpr int32_t KeepPosNeighbourBonus = 20;  // defence percent per point of a neighbour's AI value
  static constexpr int32_t KeepPosNeighbourShare = 33;  // percent of a neighbour's enemy power counted as pressure
  static constexpr int32_t AIBaseValue = 100;
  // The three walks of GarrisonObjectives: small stacks garrison their region, larger stacks leave a detachment,
  // over-commanded stacks leave their weakened units behind. The first two keep what they ask of each stack of the
  // faction's list, by its place, in one list (see ai_garrisons.cpp).
  struct TGarrisonFit;
  // regionValues: each region's AI value for the faction once worked out, the lowest 64-bit value until then.
  void GarrisonSmallStacks(TFaction& faction, TArea& theatre, std::vector<TGarrisonFit>& kept,
                           std::vector<int64_t>& regionValues);
  void DetachGarrisons(TFaction& faction, TArea& theatre, std::vector<TGarrisonFit>& kept,
                       std::vector<int64_t>& regionValues);
  void GarrisonWeakenedUnits(TFaction& faction, TArea& theatre);
  // Whether the region's threat is above GarrisonThreatBase / the theatre's LandRatio.
  static bool IsGarrisonThreatened(const TArea& theatre, const TRegion& region);
  // Gives the stack a garrison agenda for the region (BaseValue min(500, AISelfVal), this turn) and, with book,
  // books its power against the region's need.
  TAIAgenda* AddObjectiveGarrison(TGroup& stack, TRegion& region, int32_t fitness, int32_t lock, int32_t posture,
                                  bool book);
  // The enemy land pressure of KeepPosition in the region, each entrenched enemy stack scaled by its protection.
  int32_t KeepPositionPressure(TFaction& faction, TRegion& region);
  // (end of section)

  // ---- Local opportunities, superior groups and damaged units (ai_local_ops.cpp) ----
  // Compiled-in constants of the three phases and of the march modes.
  static constexpr double LocalAttackMinRatio = 1.5;
  static constexpr int32_t LocalDefendMaxRatio = 250;  // percent of LandRatio
  static constexpr int32_t LocalSearchRadius = 3;
  static constexpr int32_t LocalMaxCmdCost = 3;
  static constexpr int32_t SuperiorMinRatio = 50;  // percent of LandRatio
  static constexpr int32_t SuperiorIterations = 6;
  static constexpr int32_t SuperiorMasterRadius = 6;
  static constexpr int32_t SuperiorRecruitRadius = 4;
  static constexpr int32_t SuperiorMinCondition = 40;
  static constexpr int32_t SuperiorValueWeight = 50;
  static constexpr int32_t SuperiorPowerWeight = 140;
  static constexpr int32_t SuperiorEntrenchWeight = 20;
  static constexpr int32_t SuperiorMaxOverkill = 450;
  static constexpr int32_t SuperiorMinFitness = 25;
  static constexpr int32_t SuperiorValueFactor = 200;
  static constexpr int32_t SlaveBaseValue = 1000;
  static constexpr int32_t ForcedMarchBonus = -10;
  static constexpr int32_t DamagedSlope = 5;
  static constexpr int32_t DamagedBase = 30;
  static constexpr int32_t DamagedMax = 75;
  static constexpr int32_t RecoverRadius1 = 3, RecoverRadius2 = 5, RecoverRadius3 = 7;
  static constexpr int32_t RecoverSafeRatio = 300;  // percent of LocalRatio
  // The health at or below which a unit is damaged, for the theatre's land ratio: 30 at a ratio of 1, five points
  // more or less per unit of ratio, rounded half to even.
  static int32_t DamageThreshold(double landRatio);
  // The local attack agenda of the stack toward the region.
  void ProposeLocalAttack(TFaction& faction, TArea& theatre, TGroup& stack, TRegion& target);
  // (end of section)

  // ---- Splits and supports (ai_splits.cpp) ----
  // The support units a stack needs: type 4 artillery, 5 supply; any other type is logged and needs none.
  int32_t GetNeededSupport(const TGroup& stack, int32_t supportType);
  // The reserve agenda of a detached support stack: artillery, else supply, else none (logged).
  void AddReserveAgenda(TGroup& stack);
  static constexpr int32_t SupportFreeUnits = 2;      // units a stack holds before it needs any support unit
  static constexpr int32_t SupportUnitsPerStep = 4;   // further units per additional support unit
  static constexpr int32_t ReserveTries = 2;          // artillery, and supply, detachments per stack and call
  static constexpr int32_t ReserveWholeMaxCombat = 3;
  static constexpr int32_t ReserveWholeMaxSupport = 2;
  static constexpr int32_t ReserveMaxCmdCost = 3;     // command cost limit of a regular escort
  static constexpr int32_t EscortRatio = 250;         // percent of LocalRatio at or below which a reserve is escorted
  static constexpr int32_t RegularEscortRatio = 150;  // percent of LocalRatio above which a regular unit escorts
  static constexpr int32_t ReceiveRounds = 6;
  static constexpr int32_t ReceiveRadiusAdd = 1;
  static constexpr int32_t ArtyAttackFortWeight = 300;
  static constexpr int32_t ArtyHoldWeight = 200;
  static constexpr int32_t ArtyBaseWeight = 100;
  static constexpr int32_t ArtyInterceptWeight = 75;
  static constexpr int32_t ArtyEntrenched = 3;
  static constexpr int32_t DrySupplyPercent = 20;
  static constexpr int32_t DryResupplyRadius = 10;
  static constexpr int32_t LowSupplyDays1 = 75, LowSupplyDays2 = 150;  // hundredths of a day
  static constexpr int32_t SupplyNeedBonus0a = 500, SupplyNeedBonus0b = 150;
  static constexpr int32_t SupplyNeedBonus1a = 350, SupplyNeedBonus1b = 100;
  static constexpr int32_t SupplyNeedNoCarrier = 100;
  // (end of section)

  // ---- Strategic redeployment (ai_redeployment.cpp) ----
  // Whether the stack may be redeployed at once into the region, by the mode of rulStratRedeploy.
  bool CanStratRedeploy(TGroup& stack, int32_t regionUID);
  // Moves the stack at once into the region (mode 1 also marks its units and counts it against its leader's rank).
  void StratRedeployToRegion(TGroup& stack, int32_t regionUID);
  // Marks, counts and moves the stack into the target's region, then merges it into the target.
  void StratRedeployIntoGroup(TGroup& stack, TGroup& target);
  // The redeployment candidates are kept by unit UID in PhaseList1, looked up when used.
  TIntList& RedeployCandidates() { return PhaseList1; }
  static constexpr int32_t SRMaxCandidates = 3;
  static constexpr double SRSafeRatio = 1.5;
  static constexpr double SRLeaderSurplus = 1.5;
  static constexpr int32_t SRWeightLeader1 = 100, SRWeightLeader2 = 50, SRWeightLeader3 = 25;
  static constexpr int32_t SRWeightColonial = 250;
  static constexpr int32_t SRWeightStandard = 100;
  static constexpr int32_t SRMinSupplyStock = 250;
  static constexpr int32_t SRMinAmmoStock = 150;
  static constexpr double SRCalmBase = 6.0;
  static constexpr int32_t SRCalmPowerStep = 75;
  static constexpr double SRRichRatio = 5.0;
  // (end of section)

  // ---- Fleet composition (ai_fleet_composition.cpp) ----
  // ManageFleetsComposition is declared with the faction-wide phases and HasNavalSuperiority with the resolution's
  // services. The faction's theatres that are not land areas and hold a water region next to the region, then the
  // one holding the region itself, each once, in that order.
  void GetAdjacentSeaTheaters(TFaction& faction, TRegion& region, std::vector<TArea*>& list);
  // The stages of ManageFleetsComposition, each for one of the faction's region records.
  void RegroupFleetsInRegion(TFaction& faction, TRegion& region);
  void CancelLinkedMovesAtSea(TRegion& region);
  void SplitTransportsFromCombatFleets(TFaction& faction, TRegion& region);
  void SplitDamagedShips(TFaction& faction, TRegion& region);
  void SplitSurplusTransports(TFaction& faction, TRegion& region);
  void SplitOversizedCombatFleets(TFaction& faction, TRegion& region);
  // Whether no strongest enemy fleet seen in the sea theatres is more powerful than the fleet; a fleet short of
  // command always passes.
  bool FleetFacesNoStrongerEnemy(TFaction& faction, TGroup& fleet, const std::vector<TArea*>& seaTheatres);
  // Moves the unit into the fleet made from source, creating it in source's region on first need; false when the
  // unit could not move (a fleet created for it is freed again, so that no empty stack is left).
  bool MoveIntoNewFleet(TFaction& faction, TGroup& source, TGroup*& created, class TUnit& unit);
  // The unit count (command-cost weighted) from which a fleet is too big to merge or is split in two.
  static int32_t FleetSizeLimit();
  static constexpr int32_t FleetMinCondition = 33;       // percent; a unit at or below it is damaged
  static constexpr int32_t FleetSizeFloor = 12;
  static constexpr double TransportSplitCoreRatio = 1.0;  // NavCoreRatio from which transports are split off
  static constexpr double DamagedSplitCoreRatio = 2.0;    // NavCoreRatio from which damaged ships split at sea
  static constexpr int32_t FleetEscortLimit = 2;          // light warships escorting a transport fleet
  static constexpr int32_t CombatSplitSuperiority = 120;  // percent of naval superiority to split a combat fleet
  // The naval superiority of the faction's regions this turn: own and enemy naval power by region UID, kept for
  // the faction and turn they were summed for and compared with each caller's percentage.
  std::map<int32_t, std::pair<int64_t, int64_t>> NavalSuperiorityPowers;
  int32_t NavalSuperiorityFactionUID = -1;
  int32_t NavalSuperiorityTurn = -1;
  void ForgetNavalSuperiority();
  // (end of section)

  // ---- Landing regions, embarkation and amphibious operations (ai_amphibious.cpp) ----
  // Where a land force carried by the carrier should go ashore; source is the land stack carried (nullptr: the
  // carrier itself). nullptr when no theatre offers a region.
  TRegion* PickLandingRegion(TFaction& faction, TGroup& carrier, bool evacuation, TGroup* source);
  // Lands the troops of a mixed stack at sea in a neighbouring land region worth it; true when a landing was
  // prepared (the land stack split off carries an agLanding agenda).
  bool PrepareForDisembark(TFaction& faction, TGroup& stack, TArea& theatre);
  // Puts the land stack, whole or in part, aboard the fleet; true when units went aboard. The land stack may be
  // freed (emptied into the fleet): callers look it up again by its UID.
  bool EmbarkLandStack(TGroup& landStack, TGroup& fleet);
  // The best landing target for a staging harbour, from the guide's target lists; nullptr when none scores.
  TRegion* PickLandingTarget(TFaction& faction, TRegion& harbour);
  // The theatre's staging harbour, its landing target and the sea before the target, for the staging and the
  // launching phases; false when one is missing (a missing sea is logged under the phase's tag).
  bool StagingPlaces(TFaction& faction, TArea& theatre, const char* tag, TRegion*& harbour, TRegion*& target,
                     TRegion*& sea);
  // The landing score CalcPlannedLandingRegions gives a target region, kept in the region record's AIWork4.
  static int32_t LandingScore(const TRegion& region);
  // The same-theatre test of a simple landing: whether the stack stays home, its region's LocalRatio per point of
  // AISelfVal being no higher than the target's. A region without value (AISelfVal 0 or below) counts as an
  // infinite quotient instead of a division by zero: a worthless target never draws a landing, and a worthless
  // home is always left for a valued target.
  static bool StaysForSameTheatreLanding(const TRegion& home, const TRegion& target);
  static constexpr int32_t LandingStrongPercent = 50;
  static constexpr int32_t LandingStagingPercent = 200;
  static constexpr int32_t LandingLateTurns = 4;
  static constexpr int32_t LandingPickTries = 3;
  static constexpr int32_t LandingMinCoreLand = 3;  // a normal landing needs more core land regions than this
  static constexpr int32_t LandingAggressiveCriteria = 2736;
  static constexpr int32_t LandingNormalCriteria = 9056;
  static constexpr int32_t LandingShare = 35, LandingObjectiveShare = 60, LandingObjectiveTurns = 2;
  static constexpr int32_t LandingMinPick = 5;
  static constexpr int32_t LandingLock = 200;
  static constexpr int32_t LandingFitnessBonus = 50;
  static constexpr int32_t AmphibTargetsPercent = 300;
  static constexpr double AmphibStagingRatio = 1.2;
  static constexpr int32_t AmphibSuperiority = 120;
  static constexpr int32_t AmphibMinScore = 3;
  static constexpr int32_t AmphibCommittedPercent = 10;
  static constexpr int32_t AmphibDistancePercent = 5;
  static constexpr int32_t AmphibNeedDivisor = 200;
  static constexpr int32_t AmphibGatherSteps = 8;
  static constexpr int32_t AmphibPrepValuePercent = 150;
  static constexpr int32_t AmphibPrepTurns = 8;
  static constexpr int32_t AmphibEnoughSupply = 8, AmphibHeavyLimit = 4, AmphibElementPercent = 10;
  static constexpr int32_t AmphibMaxDraws = 6;
  static constexpr int32_t AmphibAllowedPercent = 200;
  static constexpr int32_t AmphibLaunchTransportPercent = 80;
  static constexpr int32_t AmphibOperationValuePercent = 200;
  static constexpr int32_t AmphibOperationTurns = 4;
  // (end of section)

  // ---- Fleet operations (ai_fleet_ops.cpp) ----
  // AssignFleetsOperations is declared with the phases, the naval-superiority test with the resolution's services
  // (its body with the fleet composition). The five mission chances of the faction's naval boxes: each gives 0..100 and the box with the best
  // score, or 0 and nullptr when no box scores above 0.
  int32_t CalcTransportNeedChance(TFaction& faction, TRegion*& box);
  int32_t CalcEscortNeedChance(TFaction& faction, TRegion*& box);
  int32_t CalcBlockaderNeedChance(TFaction& faction, TRegion*& box);
  int32_t CalcBlockadeRunChance(TFaction& faction, TRegion*& box);
  int32_t CalcConvoyHuntChance(TFaction& faction, TRegion*& box);
  // Adds the mission agenda to the stack (this turn to two turns on) and logs it.
  TAIAgenda* GiveFleetMission(TGroup& stack, int32_t kind, TRegion& region, int32_t lock, int32_t fitness);
  // A harbour for the fleet to refit, repair or dock in; nullptr when none fits.
  TRegion* FindFleetHarbor(TFaction& faction, TGroup& stack, bool checkCurrent, bool dockingMode);
  // The fleet's naval-superiority mission, when its chance holds; always false.
  bool AssignNavalSuperiority(TFaction& faction, TArea& theatre, TGroup& stack);
  // The fleet's docking, calling or amphibious-preparation agenda in a harbour; always false.
  bool DockFleet(TFaction& faction, TArea& theatre, TGroup& stack);
  // Compiled-in constants of the fleet missions.
  static constexpr int32_t FleetTransportNeedPerWeight = 60, FleetTransportNeedShare = 50;
  static constexpr int32_t FleetEscortNeedPercent = 80, FleetEscortNeedShare = 50;
  static constexpr int32_t FleetBlockaderNeedPerWeight = 250, FleetBlockaderNeedDivisor = 500;
  static constexpr double FleetBlockaderNeedExponent = 0.65;
  static constexpr int32_t FleetBlockadeRunPerWeight = 300;
  static constexpr int32_t FleetConvoyHuntFactor = 10;
  static constexpr int32_t FleetCommittedShare = 33;
  static constexpr int32_t FleetMaxChance = 100;
  static constexpr int32_t FleetRefitCohesion = 75;
  static constexpr double FleetSuppliedDays = 2.0;
  static constexpr int32_t FleetRepairCondition = 33;
  static constexpr int32_t FleetBlockadeEscortMinCombat = 3;
  static constexpr int32_t FleetRaiderBonus = 25;
  static constexpr int32_t FleetUnitTries = 12;
  static constexpr int32_t FleetPrepAmphibiousExtraTurns = 8;
  static constexpr int32_t FleetMinFitness = 10;
  static constexpr int32_t FleetUntouchableLock = 1000;
  // (end of section)

  // ---- Evacuation, simple landings and calling a fleet (ai_evacuation.cpp) ----
  // CallFleet, EvacuateForce, CheckSimpleLanding and HasCalledFleetFor are declared with the phases and the
  // resolution's services. Whether the land stack calls a fleet to its harbour this turn (the tests of CallFleet).
  bool WantsFleetCalled(TFaction& faction, TGroup& stack);
  // Whether the stack enters the random bag of EvacuateForce: a land stack free to act in a core region of the
  // theatre, outmatched there, with a docked fleet and a transport fleet free for it.
  bool IsEvacuationCandidate(TFaction& faction, TArea& theatre, TGroup& stack);
  // Whether the stack enters the random bag of CheckSimpleLanding: a land stack free to act in a core region of
  // the theatre, holding it, with a docked fleet, a transport fleet and naval superiority, outside the staging
  // harbour of a theatre that stages.
  bool IsSimpleLandingCandidate(TFaction& faction, TArea& theatre, TGroup& stack);
  // Whether the fleet is free to carry an evacuation (its agendas locked at SeaMoveMaxFleetLock at most) or a
  // landing (also when a transport mission is what locks it higher).
  static bool FleetMayCarry(const TGroup* fleet, bool landing);
  // The chance in percent that the threatened land stack is taken out of its region by sea.
  int32_t EvacuationChance(const TArea& theatre, TGroup& stack, const TRegion& region);
  // The chance in percent that the stack sets out on a simple landing: the mean of the theatre's land core ratio
  // and the region's LocalRatio, times SimpleLandingChanceFactor, rounded.
  static int32_t SimpleLandingChance(const TArea& theatre, const TRegion& region);
  // The weight of a land stack in the random bag of the evacuation and landing phases.
  static int32_t SeaMoveBagWeight(const TGroup& stack);
  // The last steps of an evacuation or a landing (log lines tagged with the tag): the stack is embarked on the
  // fleet and, when anything went aboard, the fleet is sent to the target with a transport mission. The stack may
  // be freed by the embarkation: callers look it up again by its UID.
  void CarryStackBySea(std::string_view tag, TGroup& stack, TGroup& fleet, TRegion& target);
  static constexpr int32_t CallFleetMinCondition = 75;
  static constexpr int32_t SeaMoveSuperiorityPercent = 120;
  static constexpr int32_t SeaMoveBagWeightCap = 255;
  static constexpr int32_t SeaMoveMaxFleetLock = 50;
  static constexpr int32_t EvacNoSuppliesChance = 50;     // supplies of type 0 or 1 below one day
  static constexpr int32_t EvacNoSupplySourceChance = 25;  // no supply unit and no depot
  static constexpr int32_t EvacWornChance = 60, EvacWornStrength = 25;
  static constexpr int32_t EvacDamagedChance = 30, EvacDamagedStrength = 50;
  static constexpr int32_t EvacOutmatchedChance = 50;  // region and theatre both below parity
  static constexpr int32_t SimpleLandingChanceFactor = 25;
  static constexpr int32_t SeaMoveMissionFitness = 100, SeaMoveMissionLock = 100;
  // (end of section)

  // ---- Concentration, land resupply and gathering (ai_resupply.cpp) ----
  // CheckForLandResupply, Concentrate and GatherUnits are declared with the phase list and the resolution's
  // services. Compiled-in constants of the three phases.
  static constexpr int32_t ConcMaxLocalRatio = 300;    // percent; stacks in regions at or above it stay
  static constexpr int32_t ConcMaxTheaterRatio = 400;  // percent; no concentration in a theatre at or above it
  static constexpr int32_t ConcWeakCondition = 30;     // percent; a stack this worn may join committed stacks
  static constexpr int32_t ConcHQReachShare = 25;      // percent of the mean LocalRatio x days per turn
  static constexpr int32_t ConcSearchRadius = 6;       // regions (+3 with AIExtendTime)
  static constexpr int32_t ConcPowerShare = 30;        // percent of the concentrating stack's power
  static constexpr int32_t ConcDistanceFitness = 10;   // fitness points lost per region of distance
  static constexpr int32_t GatherSeekRadius = 3;       // regions (+2 with AIExtendTime) around the gathering region
  static constexpr int32_t GatherShortDistance = 5;
  static constexpr int32_t GatherGroupTries = 3;
  static constexpr int32_t GatherNearRadius = 3;
  static constexpr int32_t GatherLongCount = 9;        // long-distance decisions per call (+3 with AIExtendTime)
  static constexpr int32_t GatherLongAutonomy = 150;   // percent of the days of supply left
  static constexpr int32_t WaitLoadBaseValue = 50;
  static constexpr int32_t WaitLoadTurns = 3;
  static constexpr int32_t GatherBaseValue = 10;
  // The target stack of the concentrating stack, searched around its region: the first candidate of the search
  // that is strong enough and not over-commanded; nullptr when the search runs out of candidates.
  TGroup* FindConcentrationTarget(TFaction& faction, TGroup& stack, TRegion& region, int32_t maxLock);
  // Whether a candidate of that search may take the concentrating stack in.
  bool AcceptsConcentration(TFaction& faction, const TGroup& stack, const TGroup& candidate) const;
  // The steps of GatherUnits: the idle stacks of the theatre listed, those standing together merged, and the goal
  // of each drawn stack decided.
  void ListIdleStacksToGather(TFaction& faction, TArea& theatre, int32_t gatheringRegion, std::vector<TGroup*>& idle);
  void MergeIdleStacks(std::vector<TGroup*>& idle);
  void DecideGathering(TFaction& faction, TGroup& stack, TRegion& gathering, TIntList& exclusion,
                       int32_t& longDecisions);
  // (end of section)

  // ---- Depots and rail repair (ai_depots.cpp) ----
  // How much a depot in the region would help the faction, 0..100: 0 below DepotSiteMinRatio; else, with simple
  // supply, the supply shortfall of the stacks around it, and with advanced supply the richer stocks and the depots
  // of the structured regions around it.
  int32_t GetDepotSiteScore(TFaction& faction, int32_t regionUID);
  // The two walks of BuildAssets: builders that stand in a structured region with a good score build there, then
  // the builders left over are sent to regions drawn by their score. canPay holds the UIDs of the stacks that can
  // pay a depot; surplus is the theatre's surplus of supply units; ordered the regions given a depot order.
  void BuildDepotsOnTheSpot(TFaction& faction, TArea& theatre, int32_t surplus, TIntList& canPay, TIntList& ordered);
  void BuildDepotsAtDistance(TFaction& faction, TArea& theatre, int32_t surplus, TIntList& canPay,
                             TIntList& ordered);
  // The worker a builder or a repairing stack gives: the stack itself when it is as small as the work, else a
  // detachment of one militia line unit (and, for a depot, one supply unit); nullptr when none splits off.
  static TGroup* DepotWorker(TGroup& stack, bool whole, bool withSupply);
  // The two walks of RepairRailNetwork over the bag of damaged regions: units standing in them repair in place,
  // then stacks around the regions left are sent to them. repairs is what the faction can still pay.
  void RepairRailInPlace(TFaction& faction, TRandomBag& bag, int32_t& repairs);
  void RepairRailFromDistance(TFaction& faction, TArea& theatre, TRandomBag& bag, int32_t& repairs);
  static constexpr int32_t DepotSurplusCmdPerSupply = 15;  // command points per supply unit below which supplies abound
  static constexpr int32_t DepotSurplusCmdDivisor = 5;
  static constexpr double DepotSiteMinRatio = 1.25;
  static constexpr int32_t DepotSimpleSupplySteps = 2;
  static constexpr int32_t DepotAdvancedSupplySteps = 5;
  static constexpr int32_t DepotRichStockPercent = 150;
  static constexpr int32_t DepotNeighbourBonus = 10;
  static constexpr int32_t DepotOrderLookupSteps = 3;
  static constexpr int32_t DepotInnerRing = 4, DepotOuterRing = 8;
  static constexpr int32_t DepotDistantModifier = -20;
  static constexpr int32_t DepotBaseValue = 500;
  static constexpr int32_t DepotOnTheSpotLock = 100, DepotDistantLock = 50;
  static constexpr int32_t DepotPosture = 2;
  static constexpr int32_t RailDestroyed1 = 131, RailDestroyed2 = 132;
  static constexpr int32_t RailRepairCost = 30;  // rail pool, steel or war supplies per repair
  static constexpr double RailRepairMinRatio = 0.5;
  static constexpr double RailInterestMinRatio = 1.0;
  static constexpr int32_t RailInterestMinLoyalty = 40;
  static constexpr int32_t RailInterestSteps = 3;   // 4 with AIExtendTime
  static constexpr int32_t RailDistantSteps = 6;    // 8 with AIExtendTime
  static constexpr int32_t RailInPlaceBaseValue = 100, RailDistantBaseValue = 500;
  static constexpr int32_t RailRepairLock = 50;
  static constexpr int32_t RailRepairMaxStackLock = 100;
  static constexpr int32_t RailRepairPosture = 1;
  // (end of section)

  // ---- Sieges (ai_sieges.cpp) ----
  // Compiled-in constants of the two siege phases (CheckBesiegedGroups and CheckBesieging are declared with the
  // phase list below).
  static constexpr int32_t BreakOutRatio = 125;       // percent of AIThreat: a stack breaks out alone; relief enough
  static constexpr int32_t ReliefMaxRatio = 350;      // percent of AIThreat: a besieged stack with one relief stack
  static constexpr int32_t ReliefRadiusMin = 1, ReliefRadiusMax = 3, ReliefRadiusSteps = 4;
  static constexpr int32_t ReliefJoinDivisor = 5;     // a relief-force stack has at least AIThreat / 5 power
  static constexpr int32_t ReliefMinSupplyDays = 2;   // least days of supply left counted for a relief stack
  static constexpr int32_t ReliefPickCriteria = 6;    // travel to the target, weighted by combat units
  static constexpr int32_t ReliefPickMaxLock = 100;
  static constexpr int32_t ReliefPassOverLock = 50;   // picks locked above this are passed over
  static constexpr int32_t AssaultBase = 100, AssaultOppShare = 75, AssaultFortShare = 75;
  static constexpr int32_t AssaultMaxRatio = 250;     // percent of the assault need one stack may hold
  static constexpr int32_t SiegeMaxBaseValue = 500;   // cap of the siege agendas' base value (AISelfVal)
  // The assault agenda of the stack on the region under examination (an attack locked at 200); with the attack
  // order and an activated stack it also asks for the offensive posture and the assault order. The region's pick
  // value falls to 0 so that the main attack step does not pick it again.
  void GiveAssaultAgenda(TRegion& region, TGroup& stack, bool withAttackOrder);
  // (end of section)

  // ---- AI agents (ai_agents.cpp) ----
  // CheckAgents and ProcessAgents are declared with the phase list below.
  // Brings stacks near the agent's leader into its stack, or calls them to it; lines go to log. False after an
  // exception.
  bool AttractToLeaderAgent(class TAIAgent& agent, std::vector<std::string>& log);
  // The faction's agents census of this turn in the AI logs folder: tag, turn and "_Agents.txt", the tag made one
  // safe file-name component; empty when the folder is not usable.
  std::string AgentsCensusFile(const TFaction& faction) const;
  // The active agents of the faction in its pass, lowest priority first, filled by CheckAgents; they belong to the
  // faction's guide, which nothing frees between the two agent phases.
  std::vector<class TAIAgent*> ActiveAgents;
  static constexpr int32_t AgentAttractRadius = 6;
  static constexpr int32_t AgentAttractMaxLock = 50;
  static constexpr int32_t AgentMergeValue = 500;
  static constexpr int32_t AgentAttackValue = 1000;
  static constexpr int32_t AgentAgendaLock = 100;
  static constexpr int32_t AgentBusyLock = 100;     // a stack whose agenda lock is above this serves no agent
  static constexpr int32_t AgentStaticMoveRatio = 10;
  // (end of section)

  // ---- GHQ and HQ stacks (ai_headquarters.cpp) ----
  // Gives or takes units, calls reinforcements and merges for one corps of the army; true when the corps is left
  // for the split that follows.
  bool HQBalanceCorps(TFaction& faction, TGroup& corps, TGroup& army);
  // Splits a corps still short of command into a new corps of the same army.
  void HQSplitCorps(TGroup& corps, TGroup& army);
  // (end of section)

  // ---- Combining units (ai_combining.cpp) ----
  // Whether candidate may join the combined unit: no excluded element, at most 2 light elements together when the
  // combined unit holds a line element, and at most 3 cavalry elements unless every element is light. The second
  // variant (privileged) also excludes super-heavy, heavy artillery and armoured-train elements.
  static bool CombiCandidateFits(const class TUnit& combined, const TUnit& candidate, bool privilegedVariant);
  // A combined unit holding fewer than half the most elements (16.5 of 33).
  static bool IsSmallCombination(const TUnit& unit);
  // Offers candidate to the combined unit; on a merge logs it under tag and answers true.
  bool OfferToCombination(TUnit& combined, TUnit* candidate, bool privilegedVariant, const char* tag);
  // Moves unit into stack into, or the whole stack when unit is its last one.
  static void TransferCombinedUnit(TUnit& unit, TGroup& into);
  // (end of section)

  // ---- Leaders (ai_leaders.cpp) ----
  // Switches on rail and river move when the leader stack may use them and appends it to the free-leader list.
  void RegisterFreeLeader(TGroup& leaderStack);
  // How well the leader stack would fit the stack; higher is better.
  int32_t GetLeaderAffinity(TGroup& leaderStack, TGroup& stack);
  // What the fit asks of the leader stack itself, the same for every stack it is weighed against: the nation tags of
  // its units and the nations of its leaders.
  struct TLeaderTags {
    std::string UnitTags, LeaderNations;
  };
  static TLeaderTags LeaderTagsOf(const TGroup& leaderStack);
  // Of a stack whose units' nation tags are given: whether one of them is a nation of the leader stack's leaders (as
  // the leader stack's TGroup::MatchesUnitTags answers), and whether they hold every tag of the leader stack's units,
  // which hold some (as the stack's TGroup::HasUnitTags answers of the leader stack).
  struct TLeaderTagsFit {
    bool MatchesLeaders = false, HoldsUnitTags = false;
  };
  static TLeaderTagsFit LeaderTagsFit(const TLeaderTags& leaderTags, std::string_view stackTags);
  // The same fit with the leader stack's tags worked out before.
  int32_t GetLeaderAffinity(TGroup& leaderStack, TGroup& stack, const TLeaderTags& leaderTags);
  // Whether an inactive leader would take an activated stack that runs well without him.
  bool IsLeaderUnwelcome(TGroup& leaderStack, TGroup* stack);
  // Joins the leader stack to the chosen stack (at once, by redeployment or by a merge agenda) and frees its entry.
  void AssignLeader(TGroup& leaderStack, TGroup& stack, const std::string& stepText);
  // The leader stacks still looking for a command during one call of CheckLeaders, by stack UID.
  std::vector<int32_t> FreeLeaders;
  // Command points that leaders ordered to join a stack this turn will bring, by stack UID; kept for the faction
  // and turn of LeaderPendingKey and started afresh when either changes.
  std::map<int32_t, int32_t> LeaderPendingCommand;
  std::pair<int32_t, int32_t> LeaderPendingKey{-1, -1};
  int32_t PendingCommandOf(const TGroup& stack) const;
  static constexpr int32_t LeaderSplitTries3 = 1, LeaderSplitTries2 = 1, LeaderSplitTries1 = 4;
  static constexpr int32_t LeaderFindRadius1 = 4, LeaderFindRadius2 = 8, LeaderFindRadius3 = 12;
  static constexpr int32_t LeaderTakeoverNeed = 4;
  static constexpr int32_t PanTheaterMinLandRegions = 3;
  static constexpr int32_t PanTheaterMinLeaders = 4;
  static constexpr int32_t PanTheaterMaxLeaders = 2;
  static constexpr int32_t MergeBaseValue = 500;  // also the base value of a land resupply agenda
  // SlaveBaseValue (1000), the base value of a leader's gather agenda, is the engine's shared constant above.
  static constexpr int32_t UnwelcomeShare = 50;
  static constexpr int32_t AffinityRank2 = -20, AffinityRank3 = -40;
  static constexpr int32_t AffinityCmdWeight = 8;
  static constexpr int32_t AffinitySpareWeight = -12;
  static constexpr int32_t AffinityPendingShare = 200;
  static constexpr int32_t AffinitySameRegion = 30;
  static constexpr int32_t AffinityDistance = -12;
  static constexpr int32_t TagMatchFactor = 4;
  static constexpr int32_t AffinityNoLeaderBonus = 300;
  static constexpr int32_t GHQLeaderRank = 3;
  // (end of section)

  // ---- Reconnaissance and raids (ai_recon.cpp) ----
  // (end of section)

  // ---- The phases of the pass, in the driver's order; each is written in the file of its section above ----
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
  // The regions around each region that the theatres' set-up weighs for its local ratios, kept for the turn: emptied
  // when a pass over the factions starts.
  std::unique_ptr<TRegionListings> LocalRatioListings;
};

// One shared path-cost record of a faction's pass: a stack's route from its region to another, reusable by the
// faction's stacks of the same kind, no greater power and the same orders 20 and 21.
struct TAIPathRecord {
  int32_t OriginUID = -1;  // the stack's region
  int32_t TargetUID = -1;
  int32_t StackKind = 0;
  int32_t StackPower = 0;
  int32_t Cost = ImpassableCost;  // days
  int32_t StackUID = -1;
  int32_t HasOrder21 = 0;
  int32_t HasOrder20 = 0;
  std::string PathText;  // the stack's path in the "|" list form
  int32_t FactionUID = -1;  // the faction whose pass priced the route
};

// A stack's route and destination as they stood, kept while a path-cost query may change them.
struct TKeptRoute {
  explicit TKeptRoute(const TGroup& stack);
  // Puts the route and, when it changed, the destination and its map position back on the stack.
  void Restore(TGroup& stack) const;
  TIntList Path;
  int32_t EndGameSpace = -1, EndSubSpace = -1, EndX = 0, EndY = 0;
};

// Unit classes the phases look for when they choose units to garrison or to send.
constexpr int32_t UnitClassRegular = 0;
constexpr int32_t UnitClassMilitia = 2;

// ---- Value decay by travel time (ai_region_values.cpp) ----
// Shrinks value by percent for each whole turn of travel and proportionally for the rest; nothing for 0 days
// or fewer.
void DecayByTravel(int32_t days, int32_t percent, double& value);

// ---- Picking regions (ai_picking.cpp) ----
// Region criteria of PickRegion.
constexpr int32_t rpcAddAllLand = 0x0001;
constexpr int32_t rpcAddAllWater = 0x0002;
constexpr int32_t rpcSupply = 0x0004;
constexpr int32_t rpcOwnHarbor = 0x0008;
constexpr int32_t rpcOppHarbor = 0x0010;
constexpr int32_t rpcTravel = 0x0020;
constexpr int32_t rpcThreat = 0x0040;
constexpr int32_t rpcLowThreat = 0x0080;
constexpr int32_t rpcNeed = 0x0100;
constexpr int32_t rpcSelfVal = 0x0200;
constexpr int32_t rpcOwnerVal = 0x0400;
constexpr int32_t rpcAdjWater = 0x0800;
constexpr int32_t rpcOwnPower = 0x1000;
constexpr int32_t rpcAnyOwnHarbor = 0x2000;
constexpr int32_t rpcAlliedStruc = 0x4000;
constexpr int32_t rpcEnemyStruc = 0x8000;
// Stack criteria of TAIEngine.PickGroup.
constexpr int32_t pgcTravelFromGroup = 0x0001;
constexpr int32_t pgcTravelToTarget = 0x0002;
constexpr int32_t pgcCombatUnits = 0x0004;
constexpr int32_t pgcClassUnits = 0x0008;
constexpr int32_t pgcPower = 0x0010;
constexpr int32_t pgcPowerVsThreat = 0x0020;
constexpr int32_t pgcThreat = 0x0040;
constexpr int32_t pgcAny = 0x0080;
constexpr int32_t pgcSqrtPower = 0x0100;
constexpr int32_t pgcActivated = 0x0200;
constexpr int32_t pgcCommand = 0x0400;
constexpr int32_t pgcCombine = 0x0800;
constexpr int32_t pgcSupplyUnits = 0x1000;
constexpr int32_t pgcHQPower = 0x2000;
constexpr int32_t pgcNoIndependent = 0x4000;
constexpr int32_t pgcIndependentOnly = 0x8000;

// The best region of the candidates (region UIDs) by the criteria flags; nullptr when none is worth anything.
// stack serves rpcTravel and rpcAdjWater; exclude (may be nullptr) lists regions left out.
TRegion* PickRegion(TAIEngine& engine, TFaction& faction, const TIntList& candidates, TGroup* stack, int32_t flags,
                    const TIntList* exclude);
// PickRegion over the regions within radius link steps of the centre region.
TRegion* PickRegionAround(TAIEngine& engine, TFaction& faction, int32_t centreUID, int32_t radius, TGroup* stack,
                          int32_t flags, const TIntList* exclude);

}  // namespace tolk
