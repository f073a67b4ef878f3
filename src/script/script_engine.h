// The event-script engine: the interpreter of the event-script language, with
// the selection its keywords act on, the record of an object being prepared for
// creation, the script variables, registers and bind lists, and the report.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"

namespace tolk {

class TArea;
class TEventState;
class TFaction;
class TGameSim;
class TGroup;
class TRegion;
class TRegionCmns;
class TSubUnit;
class TUnit;

// The pieces of a keyword line's value, cut at every ";" and "|", empty pieces
// dropped, each piece kept as written (blanks and case included).
using TScriptParams = std::vector<std::string>;

// A named list of values held as texts; the engine owns all of them.
struct TBindList {
  std::string Name;
  std::vector<std::string> Values;
};

// One engine holds one script's lines and runs them. The game keeps one main
// engine for its whole life; a region decision or a mastered research item
// makes a short-lived one that runs a single event.
class TScriptEngine {
 public:
  // A keyword handler: gets the line's pieces, returns the errors it reported.
  using THandler = int32_t (TScriptEngine::*)(const TScriptParams& params);

  explicit TScriptEngine(TGameSim* owner);
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine&) = delete;
  TScriptEngine& operator=(const TScriptEngine&) = delete;

  // ---- Keyword table and the services every handler uses ----
  // True when the trimmed word is a keyword of the language, in any case.
  static bool IsKeyword(std::string_view word);
  // Appends "Line <CurrentLine>:" and each value after one blank; a line
  // holding "=>" saves the whole report at once. A list written in the call
  // takes the first form: its texts are read where they stand, not copied
  // into a list of their own first.
  void ReportLine(std::initializer_list<std::string_view> values);
  void ReportLine(const std::vector<std::string>& values);
  // Appends one finished report line, saving it at once when it holds "=>".
  void AddReportLine(std::string line);
  // Saves the report at once when its last line holds "=>".
  void SaveReportIfMarked();
  // The first piece whose upper-cased trimmed text contains the upper-cased
  // name, trimmed; empty when none.
  static std::string FindParam(std::string_view name, const TScriptParams& params);
  // Words 2.. of the text into OptionWords[2..129]; every entry cleared first.
  void SplitOptionWords(std::string_view text);
  // The first faction whose definition's tag equals the trimmed text, any case.
  TFaction* FindFactionByTag(std::string_view text) const;
  // Integer, "Land" (0) or "Nav" (2) into kind; 1 with an error line when the
  // kind ends outside 0..2.
  int32_t ParseUnitKind(std::string_view text, int32_t& kind);
  void SetCurrentRegion(TRegion* region);
  void ResetPendingObject(bool clearSelection);
  void ClearPending();

  // ---- Loading, parsing and dispatching ----
  bool LoadScript(const std::string& fileName);
  bool LoadEventFromFile(const std::string& eventName, const std::string& fileName);
  void ReplaceTag(const std::string& tag, const std::string& value);
  // Loads, prepares and runs one event of a file for the selected faction.
  void TriggerEvent(const std::string& eventFile, const std::string& eventName, const std::string& reportBase,
                    const std::vector<std::string>& values, const std::vector<std::string>& tags);
  // Runs the loaded script; the number of errors.
  int32_t Parse(const std::string& reportPath);
  // Refreshes what the scripts run since the last parse may have changed.
  void FinalizeParsing();
  static bool AllowsAliases(std::string_view line);
  // Runs one keyword line; the handler's error count, 0 when none ran.
  int32_t ExecuteLine(std::string_view key, std::string_view value);
  // The same for a trimmed key that may be no keyword, with one look-up of
  // it: false, and nothing run, when it is none.
  bool ExecuteIfKeyword(std::string_view key, std::string_view value, int32_t& errors);

  // ---- Variables, registers and bind lists ----
  static int32_t IntVarIndex(std::string_view text);
  static bool IsIntVar(std::string_view text);
  int32_t GetIntVar(std::string_view text) const;
  void SetIntVar(std::string_view text, int32_t value);
  int32_t NewBindList(const std::string& name, const std::vector<std::string>& values);
  void ResolveBind(const std::string& name, std::vector<std::string>& values) const;
  int32_t BindFirstValue(const std::string& name) const;

  // ---- Event blocks ----
  void CheckEventOccurrences();
  void CheckForcedEvent();

  // ---- Region selection, for scripts and for the turn processor ----
  // Picks a region of the area (params: the area UID, then filter words) by
  // weighted chance for the selected faction; the pick becomes the current
  // region (nullptr when none). The number of errors reported.
  int32_t SelectRegInArea(const std::vector<std::string>& params, bool checkLoyalty, bool checkControl);

  // ---- Keyword handlers ----
  // Each handler is named after its keyword without dots; synonyms share the
  // first one's. Grouped by family.
  // 0.12 family
  int32_t MsgNeedRegion(const TScriptParams& params);
  int32_t SubUnitCount(const TScriptParams& params);
  int32_t FacModifierExists(const TScriptParams& params);
  int32_t EvalFacAttribute(const TScriptParams& params);
  int32_t EvalIsAtWarWith(const TScriptParams& params);
  int32_t EvalIsAtPeaceWith(const TScriptParams& params);
  int32_t Apply(const TScriptParams& params);
  int32_t SetPromFlag(const TScriptParams& params);
  int32_t SetCapitals(const TScriptParams& params);
  int32_t ChangeForeignEntry(const TScriptParams& params);
  int32_t SetColStatusArea(const TScriptParams& params);
  int32_t ChangeStrucPool(const TScriptParams& params);
  int32_t ChangeStrucType(const TScriptParams& params);
  int32_t ChangeStrucLevel(const TScriptParams& params);
  int32_t RemoveStructure(const TScriptParams& params);
  int32_t SetStructureCustomNames(const TScriptParams& params);
  int32_t ChangeActorPool(const TScriptParams& params);
  int32_t ChgFacRelationships(const TScriptParams& params);
  int32_t SetFacRelationships(const TScriptParams& params);
  int32_t SetTrsAssetsInfos(const TScriptParams& params);
  int32_t SetRevoltersInfos(const TScriptParams& params);
  int32_t SetUprisingInfos(const TScriptParams& params);
  int32_t SetScorchEarthInfos(const TScriptParams& params);
  int32_t SetNavalPool(const TScriptParams& params);
  int32_t SetBlockades(const TScriptParams& params);
  int32_t AddHarborNoBlock(const TScriptParams& params);
  int32_t AddHarborBlockaded(const TScriptParams& params);
  int32_t SetMoraleLevels(const TScriptParams& params);
  int32_t ChgMoraleLevels(const TScriptParams& params);
  int32_t AISetPoolRatio(const TScriptParams& params);
  int32_t SetUnitPoolInfos(const TScriptParams& params);
  int32_t ChgUnitPoolInfos(const TScriptParams& params);
  int32_t AISetAggro(const TScriptParams& params);
  int32_t AIChgAggro(const TScriptParams& params);
  int32_t AISetTheaPrev(const TScriptParams& params);
  int32_t AIChgTheaPrev(const TScriptParams& params);
  int32_t AISetParams(const TScriptParams& params);
  int32_t AISetDiploRelBias(const TScriptParams& params);
  int32_t AIChgDiploRelBias(const TScriptParams& params);
  int32_t AISetDiploItemBias(const TScriptParams& params);
  int32_t AIChgLocalInterest(const TScriptParams& params);
  int32_t AISetLocalInterest(const TScriptParams& params);
  int32_t AIChgAreaLocalInterest(const TScriptParams& params);
  int32_t AISetAreaLocalInterest(const TScriptParams& params);
  int32_t AISetLandBuild(const TScriptParams& params);
  int32_t AISetNavBuild(const TScriptParams& params);
  int32_t SetFacMaxEntrench(const TScriptParams& params);
  int32_t AddXpToGroup(const TScriptParams& params);
  int32_t AddXpToUnit(const TScriptParams& params);
  int32_t ChgGroupHealth(const TScriptParams& params);
  int32_t ChgUnitHealth(const TScriptParams& params);
  int32_t SetBuildFlag(const TScriptParams& params);
  int32_t ChgGroupCoh(const TScriptParams& params);
  int32_t ChgUnitCoh(const TScriptParams& params);
  int32_t AltercuSubUnit(const TScriptParams& params);
  int32_t SetLeaderActivity(const TScriptParams& params);
  int32_t SetCombiUnits(const TScriptParams& params);
  int32_t SetFormedCmdMax(const TScriptParams& params);
  int32_t SetSupplyMod(const TScriptParams& params);
  int32_t CreateCrisis(const TScriptParams& params);
  int32_t AddFacModifiers(const TScriptParams& params);
  int32_t RemFacModifiers(const TScriptParams& params);
  int32_t EnableDiploItem(const TScriptParams& params);
  int32_t MakeTechKnown(const TScriptParams& params);
  int32_t AddRulerToFac(const TScriptParams& params);
  int32_t ChangeLeadersPool(const TScriptParams& params);
  int32_t AddProvLeaders(const TScriptParams& params);
  int32_t RemProvLeaders(const TScriptParams& params);
  int32_t SetAllFacTaxes(const TScriptParams& params);
  int32_t SetTaxes(const TScriptParams& params);
  int32_t AddDynGraphic(const TScriptParams& params);
  int32_t RemDynGraphic(const TScriptParams& params);
  int32_t ChgFacDisplayTag(const TScriptParams& params);
  int32_t ChgGameRules(const TScriptParams& params);
  int32_t AddDiploItem(const TScriptParams& params);
  int32_t RemDiploItem(const TScriptParams& params);
  int32_t SettleWhitePeace(const TScriptParams& params);
  int32_t ChgPrisoners(const TScriptParams& params);
  int32_t ChangeRgnOwner(const TScriptParams& params);
  int32_t AbsorbFaction(const TScriptParams& params);
  int32_t ChgSOIVals(const TScriptParams& params);
  int32_t SetSOIVals(const TScriptParams& params);
  int32_t SetAdvRevolt(const TScriptParams& params);
  int32_t SetAdvRevoltFP(const TScriptParams& params);
  int32_t SetAdvRevoltLoc(const TScriptParams& params);
  int32_t ChgRgnDecisionFP(const TScriptParams& params);
  int32_t AddRgnDecisionAct(const TScriptParams& params);
  int32_t RemRgnDecisionAct(const TScriptParams& params);
  int32_t AddRgnDecisionExcl(const TScriptParams& params);
  int32_t RemRgnDecisionExcl(const TScriptParams& params);
  int32_t TriggerTribalRevolt(const TScriptParams& params);
  int32_t SetFacDisplayNames(const TScriptParams& params);
  int32_t SetFacDisplayFrcNames(const TScriptParams& params);
  int32_t SetFacDisplayColors(const TScriptParams& params);
  int32_t Mobilize(const TScriptParams& params);
  int32_t Demobilize(const TScriptParams& params);
  int32_t SetPillage(const TScriptParams& params);
  int32_t SetNextElection(const TScriptParams& params);
  int32_t SetRulerItemActiveState(const TScriptParams& params);
  int32_t SetFAOverride(const TScriptParams& params);
  int32_t RemFAOverride(const TScriptParams& params);
  int32_t ChangeFortBreach(const TScriptParams& params);
  int32_t AddMapAlea(const TScriptParams& params);
  int32_t RemMapAlea(const TScriptParams& params);
  int32_t AIAddLeaderAgent(const TScriptParams& params);
  int32_t PayOption(const TScriptParams& params);
  // 11.105 family
  int32_t StartEvent(const TScriptParams& params);
  int32_t EndEvent(const TScriptParams& params);
  int32_t Conditions(const TScriptParams& params);
  int32_t Actions(const TScriptParams& params);
  // 11.106 family
  int32_t RegActivate(const TScriptParams& params);
  int32_t RegDeActivate(const TScriptParams& params);
  int32_t RegInit(const TScriptParams& params);
  int32_t RegSum(const TScriptParams& params);
  int32_t RegRem(const TScriptParams& params);
  int32_t RegSumNum(const TScriptParams& params);
  int32_t RegEval(const TScriptParams& params);
  int32_t RegEvalNum(const TScriptParams& params);
  // 11.120 family
  int32_t FixedDate(const TScriptParams& params);
  int32_t MinDate(const TScriptParams& params);
  int32_t MaxDate(const TScriptParams& params);
  int32_t Probability(const TScriptParams& params);
  int32_t CheckAILevel(const TScriptParams& params);
  int32_t CheckIsPlayer(const TScriptParams& params);
  int32_t TurnIndex(const TScriptParams& params);
  // 11.121 family
  int32_t CountCtrlAreas(const TScriptParams& params);
  int32_t CountVP(const TScriptParams& params);
  int32_t PickUnit(const TScriptParams& params);
  int32_t EvalEvent(const TScriptParams& params);
  int32_t CountUnits(const TScriptParams& params);
  int32_t CountUnitDef(const TScriptParams& params);
  int32_t EvalUnqUnit(const TScriptParams& params);
  // 11.122 family
  int32_t EvalRgnOwned(const TScriptParams& params);
  int32_t NotEnemy(const TScriptParams& params);
  int32_t EvalRgnVP(const TScriptParams& params);
  int32_t EvalRgnObj(const TScriptParams& params);
  int32_t EvalRgnStruc(const TScriptParams& params);
  int32_t EvalBesieged(const TScriptParams& params);
  int32_t EvalBlockaded(const TScriptParams& params);
  // 11.123 family
  int32_t EvalBlockade(const TScriptParams& params);
  int32_t EvalMorale(const TScriptParams& params);
  int32_t EvalVP(const TScriptParams& params);
  int32_t EvalConscript(const TScriptParams& params);
  int32_t EvalSubUnitCount(const TScriptParams& params);
  int32_t EvalMoney(const TScriptParams& params);
  int32_t EvalWSU(const TScriptParams& params);
  int32_t EvalForeignEntry(const TScriptParams& params);
  int32_t EvalEngagementPts(const TScriptParams& params);
  int32_t EvalBattles(const TScriptParams& params);
  int32_t EvalResource(const TScriptParams& params);
  // 11.124 family
  int32_t EvalLoyalty(const TScriptParams& params);
  int32_t EvalControl(const TScriptParams& params);
  int32_t EvalTransportLvl(const TScriptParams& params);
  int32_t EvalRgnWeather(const TScriptParams& params);
  int32_t EvalMilitancy(const TScriptParams& params);
  int32_t EvalContentment(const TScriptParams& params);
  int32_t EvalEducation(const TScriptParams& params);
  // 11.140 family
  int32_t EvalFactionSel(const TScriptParams& params);
  int32_t EvalGroupSel(const TScriptParams& params);
  int32_t EvalUnitSel(const TScriptParams& params);
  int32_t EvalSubUnitSel(const TScriptParams& params);
  int32_t EvalRegionSel(const TScriptParams& params);
  int32_t EvalHasCapital(const TScriptParams& params);
  int32_t EvalRgnOwnerKind(const TScriptParams& params);
  // 11.141 family
  int32_t ActorEnabled(const TScriptParams& params);
  int32_t ActorDisabled(const TScriptParams& params);
  int32_t ActorUnderUse(const TScriptParams& params);
  int32_t CheckOption(const TScriptParams& params);
  int32_t CanPayOption(const TScriptParams& params);
  int32_t EvalReplacement(const TScriptParams& params);
  int32_t EvalTechKnown(const TScriptParams& params);
  int32_t IsObsoleteModelGen(const TScriptParams& params);
  int32_t IsObsoleteStrucGen(const TScriptParams& params);
  int32_t ChgOption(const TScriptParams& params);
  // 11.142 family
  int32_t EvalRuler(const TScriptParams& params);
  int32_t EvalColStatusArea(const TScriptParams& params);
  int32_t EvalColStatus(const TScriptParams& params);
  int32_t EvalSOI(const TScriptParams& params);
  int32_t EvalFacRelationships(const TScriptParams& params);
  int32_t EvalColPen(const TScriptParams& params);
  int32_t EvalRgnDecisionDef(const TScriptParams& params);
  int32_t EvalRgnDecisionAct(const TScriptParams& params);
  int32_t IsRgnDecisionActValid(const TScriptParams& params);
  // 11.143 family
  int32_t CheckPowerRatio(const TScriptParams& params);
  int32_t EvalAreaPowerRatio(const TScriptParams& params);
  int32_t EvalStrucProduction(const TScriptParams& params);
  int32_t EvalStrucCount(const TScriptParams& params);
  int32_t EvalInflation(const TScriptParams& params);
  int32_t EvalPrisoners(const TScriptParams& params);
  int32_t EvalNatThreats(const TScriptParams& params);
  // 11.160 family
  int32_t SelectFaction(const TScriptParams& params);
  int32_t SelectRegion(const TScriptParams& params);
  int32_t SelectRegInArea(const TScriptParams& params);
  int32_t AddToRegList(const TScriptParams& params);
  int32_t AddToRegListFromAreas(const TScriptParams& params);
  int32_t PickFromRegList(const TScriptParams& params);
  // 11.161 family
  int32_t SelectGroup(const TScriptParams& params);
  int32_t SelMostNumGroup(const TScriptParams& params);
  int32_t SelectUnit(const TScriptParams& params);
  int32_t SelUnqUnit(const TScriptParams& params);
  int32_t SelUnqSubUnit(const TScriptParams& params);
  int32_t SelUnitsInArea(const TScriptParams& params);
  int32_t SelectSubUnits(const TScriptParams& params);
  int32_t SelectSubUnit(const TScriptParams& params);
  int32_t RemoveCuUnit(const TScriptParams& params);
  int32_t RemoveCuSubUnit(const TScriptParams& params);
  int32_t RemoveUnqUnit(const TScriptParams& params);
  int32_t RemoveSubUnits(const TScriptParams& params);
  // 12.101 family
  int32_t AddGarrison(const TScriptParams& params);
  int32_t ClearGarrisons(const TScriptParams& params);
  // 12.102 family
  int32_t ChgOneTurnMod(const TScriptParams& params);
  // 12.103 family
  int32_t SetUnknownRegions(const TScriptParams& params);
  int32_t SetKnownRegions(const TScriptParams& params);
  int32_t SetRegionsAllKnown(const TScriptParams& params);
  // 12.104 family
  int32_t SetAllRegionsToDefaultOwner(const TScriptParams& params);
  int32_t SetLegitOwner(const TScriptParams& params);
  // 12.105 family
  int32_t CreateGroup(const TScriptParams& params);
  int32_t SetName(const TScriptParams& params);
  int32_t FlavorName(const TScriptParams& params);
  int32_t SUFlavorName(const TScriptParams& params);
  int32_t SetKind(const TScriptParams& params);
  int32_t SetCommit(const TScriptParams& params);
  int32_t GMEParam(const TScriptParams& params);
  int32_t SetType(const TScriptParams& params);
  int32_t SetHealth(const TScriptParams& params);
  int32_t SetCohesion(const TScriptParams& params);
  int32_t SetLevel(const TScriptParams& params);
  int32_t LoyaltyEth(const TScriptParams& params);
  int32_t Posture(const TScriptParams& params);
  // 12.106 family
  int32_t SetLoyalty(const TScriptParams& params);
  int32_t SetControl(const TScriptParams& params);
  int32_t CivLevel(const TScriptParams& params);
  int32_t RegionStyle(const TScriptParams& params);
  int32_t SetFacStyle(const TScriptParams& params);
  int32_t Transport(const TScriptParams& params);
  int32_t VP(const TScriptParams& params);
  int32_t BlockState(const TScriptParams& params);
  int32_t ColonialPen(const TScriptParams& params);
  int32_t ChgColonialPen(const TScriptParams& params);
  int32_t Development(const TScriptParams& params);
  int32_t PlannedCityName(const TScriptParams& params);
  int32_t ColStatus(const TScriptParams& params);
  // 12.107 family
  int32_t ScenName(const TScriptParams& params);
  int32_t ScenDispName(const TScriptParams& params);
  int32_t MapOffSets(const TScriptParams& params);
  int32_t MapBounds(const TScriptParams& params);
  int32_t ScenTurns(const TScriptParams& params);
  int32_t ScenStart(const TScriptParams& params);
  int32_t ScenEnd(const TScriptParams& params);
  int32_t ChgScenEnd(const TScriptParams& params);
  int32_t TurnsPerYear(const TScriptParams& params);
  // 12.108 family
  int32_t GenMsg(const TScriptParams& params);
  int32_t GenTextMsg(const TScriptParams& params);
  int32_t GenMCEvent(const TScriptParams& params);
  int32_t PopUpText(const TScriptParams& params);
  int32_t PopUpAdvText(const TScriptParams& params);
  int32_t ChgEvtOccurs(const TScriptParams& params);
  int32_t SetEvtOccurs(const TScriptParams& params);
  // 12.120 family
  int32_t SetPopTotalRaw(const TScriptParams& params);
  int32_t PopMilitancyPerc(const TScriptParams& params);
  int32_t ChgPopMilitancy(const TScriptParams& params);
  int32_t ChgPopMilitancyEx(const TScriptParams& params);
  int32_t PopContentPerc(const TScriptParams& params);
  int32_t ChgPopContent(const TScriptParams& params);
  int32_t ChgPopContentmentEx(const TScriptParams& params);
  int32_t PopEducationPerc(const TScriptParams& params);
  int32_t ChgPopEducation(const TScriptParams& params);
  int32_t ChgPopEducationEx(const TScriptParams& params);
  int32_t ChgPopulation(const TScriptParams& params);
  // 12.121 family
  int32_t ConvertSocClass(const TScriptParams& params);
  int32_t SetAristosPercRaw(const TScriptParams& params);
  int32_t ChgPopAristos(const TScriptParams& params);
  int32_t SetUpperPercRaw(const TScriptParams& params);
  int32_t ChgPopUpper(const TScriptParams& params);
  int32_t SetMiddlePercRaw(const TScriptParams& params);
  int32_t ChgPopMiddle(const TScriptParams& params);
  int32_t SetWorkersPercRaw(const TScriptParams& params);
  int32_t ChgPopWorkers(const TScriptParams& params);
  int32_t SetPeasantsPercRaw(const TScriptParams& params);
  int32_t ChgPopPeasants(const TScriptParams& params);
  int32_t SetServilesPercRaw(const TScriptParams& params);
  int32_t ChgPopServiles(const TScriptParams& params);
  // 12.122 family
  int32_t ChgPopDataByEthnic(const TScriptParams& params);
  int32_t ChgPopDataByReligion(const TScriptParams& params);
  int32_t ChgPopReligions(const TScriptParams& params);
  int32_t ChgPopEthnics(const TScriptParams& params);
  // 12.123 family
  int32_t ChangeIntrProd(const TScriptParams& params);
  int32_t ChangeResDiscovery(const TScriptParams& params);
  int32_t ChangeSellTransaction(const TScriptParams& params);
  int32_t ChangeBuyTransaction(const TScriptParams& params);
  // 12.124 family
  int32_t SetFactionAttribute(const TScriptParams& params);
  int32_t SetTechDiscovery(const TScriptParams& params);
  int32_t AddNationalRegions(const TScriptParams& params);
  int32_t RemNationalRegions(const TScriptParams& params);
  int32_t AddClaimedRegions(const TScriptParams& params);
  int32_t RemClaimedRegions(const TScriptParams& params);
  int32_t AddDeJureRegions(const TScriptParams& params);
  int32_t RemDeJureRegions(const TScriptParams& params);
  // 12.125 family
  int32_t ChgResSites(const TScriptParams& params);
  int32_t DiscoverResSites(const TScriptParams& params);
  // 12.126 family
  int32_t UpgradeUnit(const TScriptParams& params);
  int32_t Alliance(const TScriptParams& params);
  int32_t Remplacement(const TScriptParams& params);
  int32_t ChgAutoRaise(const TScriptParams& params);
  int32_t SetAutoRaise(const TScriptParams& params);
  int32_t AutoRaiseOn(const TScriptParams& params);
  int32_t NumCreate(const TScriptParams& params);
  int32_t SetEntrench(const TScriptParams& params);
  int32_t InCS(const TScriptParams& params);
  int32_t FixType(const TScriptParams& params);
  // 12.127 family
  int32_t CreateFaction(const TScriptParams& params);
  // 12.140 family
  int32_t SetWinLevel(const TScriptParams& params);
  int32_t ChangeVPCount(const TScriptParams& params);
  int32_t RulSuddenDeath(const TScriptParams& params);
  int32_t RulPettyWar(const TScriptParams& params);
  int32_t SetFacPassive(const TScriptParams& params);
  int32_t SetFacUnselect(const TScriptParams& params);
  int32_t IsTutorial(const TScriptParams& params);
  int32_t LoyaltyRule(const TScriptParams& params);
  int32_t Objectives(const TScriptParams& params);
  int32_t ChgObjective(const TScriptParams& params);
  int32_t WinParams(const TScriptParams& params);
  int32_t WinParamsVP(const TScriptParams& params);
  int32_t LoseParams(const TScriptParams& params);
  int32_t LoseParamsVP(const TScriptParams& params);
  int32_t ScenVictoryCond(const TScriptParams& params);
  int32_t ScenText(const TScriptParams& params);
  int32_t Side1(const TScriptParams& params);
  int32_t Side2(const TScriptParams& params);
  int32_t ScenBackGround1(const TScriptParams& params);
  int32_t ScenBackGround2(const TScriptParams& params);
  int32_t ScenDuration(const TScriptParams& params);
  int32_t ScenFavored(const TScriptParams& params);
  // 12.150 family
  int32_t ChgGroupFixing(const TScriptParams& params);
  int32_t SetFixing(const TScriptParams& params);
  int32_t AddSubFacRgn(const TScriptParams& params);
  int32_t RemSubFacRgn(const TScriptParams& params);
  int32_t AddLoyFacCoeff(const TScriptParams& params);
  int32_t ChangeLoyaltyFac(const TScriptParams& params);
  int32_t ChangeLoyalty(const TScriptParams& params);
  // 12.151 family
  int32_t MoveUnit(const TScriptParams& params);
  int32_t OnAttack(const TScriptParams& params);
  // 12.152 family
  int32_t ChangeSupply(const TScriptParams& params);
  int32_t ChangeAssetsProd(const TScriptParams& params);
  int32_t ChangeResStock(const TScriptParams& params);
  int32_t ChangeRailPool(const TScriptParams& params);
  int32_t ChangeRiverPool(const TScriptParams& params);
  int32_t ChangeConscriptPool(const TScriptParams& params);
  int32_t ChangeWSUPool(const TScriptParams& params);
  int32_t ChangeMoneyPool(const TScriptParams& params);
  int32_t ChangeFacMorale(const TScriptParams& params);
  int32_t ChgFacEngagementPts(const TScriptParams& params);
  int32_t ChangePriceInc(const TScriptParams& params);
  // 12.153 family
  int32_t ChangeUnitPool(const TScriptParams& params);
  int32_t ChangeUnitType(const TScriptParams& params);
  int32_t ChangeUnitTypeByGen(const TScriptParams& params);
  int32_t ObsoleteModelGen(const TScriptParams& params);
  int32_t ObsoleteStrucGen(const TScriptParams& params);

  // ---- Run state ----
  TGameSim* Owner = nullptr;  // not owned
  // Set around TriggerEvent by the creator of a short-lived engine.
  bool TriggeredRun = false;
  bool Parsing = false;
  std::vector<std::string> ScriptLines;
  std::vector<std::string> Report;
  int32_t CurrentLine = 0;  // 0-based index of the line being executed
  int32_t ScriptTurn = 0;

  // ---- Event state ----
  std::string CurrentEvent;  // the open event's title; empty outside events
  bool InConditions = false;
  bool InActions = false;
  uint8_t EventStatus = 0;  // 0 neutral, 2 conditions held so far, 1 stopped
  int32_t EventMaxOccurs = 1;
  TEventState* EventState = nullptr;  // owned by the game's event states

  // ---- Event message ----
  std::string MsgTitle;
  std::string MsgFlavorText;
  std::string MsgImage;
  int32_t MsgDisplayType = 0;
  int32_t MsgRegionFocus = -1;
  int32_t MsgSoundID = -1;
  bool MsgToAllFactions = false;
  bool MsgNeedsRegion = false;

  // ---- Selection (none of these is owned but the two lists) ----
  TFaction* SelFaction = nullptr;
  bool CommonSelected = false;
  TRegion* SelRegion = nullptr;  // the selected faction's record of a region
  TIntList SelRegions;
  TGroup* SelGroup = nullptr;
  TUnit* SelUnit = nullptr;
  TSubUnit* SelSubUnit = nullptr;
  std::vector<TSubUnit*> SelSubUnits;
  TGroup* LastGHQGroup = nullptr;

  // ---- Pending creation record ----
  std::string PendingKind;  // "{Group}", "{Unit}", "{SubUnit}", "{Structure}", "{Pop}" or empty
  std::string PendingName = "_genName";
  std::string PendingFlavorName;
  std::string PendingSubUnitNames;
  std::string PendingGMEParams;
  bool PendingCustom = false;
  int32_t PendingUnitKind = 0;
  int32_t PendingType = -1;
  int32_t PendingCount = -1;
  int32_t PendingHealth = 100;
  int32_t PendingCohesion = 100;
  int32_t PendingLevel = 1;
  int32_t PendingEthLoyalty = 100;
  int32_t PendingEntrench = 0;
  bool PendingInCS = false;
  int32_t PendingFixType = 0;
  int32_t PendingPosture = 0;
  int32_t PendingCommit = 0;
  std::vector<std::string> PendingBinds;

  // ---- Numbers and names ----
  std::array<int32_t, 100> IntVars{};
  std::array<int32_t, 1000> Registers{};
  int32_t ActiveRegister = 0;
  std::vector<std::unique_ptr<TBindList>> BindLists;
  std::array<std::string, 130> OptionWords;  // entries 2..129 are used
  bool LegitOwnersDirty = false;
  // ---- Victory rules and scenario texts: shared checks ----
  int32_t CheckFactionSetter(const std::string& noFactionText, bool countOk, const std::string& countText);
  int32_t SetGameText(const TScriptParams& params, std::string TGameSim::*field, const std::string& reportName,
                      const std::string& errorText);
  int32_t SetGameSide(const TScriptParams& params, std::string TGameSim::*field, const std::string& reportName,
                      const std::string& errorText);



  // ---- Faction and region selection family: the checks every region and area keyword shares ----
  // The game's shared region state (the owner's, else the running game's); nullptr without a game.
  TRegionCmns* RegionCommons() const;
  // True when the UID names a region of the map.
  static bool IsKnownRegion(int32_t regionUID);
  // The area of that UID; nullptr when the table has none (nothing is logged).
  static TArea* FindArea(int32_t areaUID);
  // True when the UID names a region of the map; otherwise reports "=> <keyword>, Unknown Region, UID:" and
  // the UID. A keyword that gets false counts one error and never fetches a record for that UID.
  bool CheckRegionUID(const std::string& keyword, int32_t regionUID);
  // The area of that UID; otherwise reports "=> <keyword>, Unknown Area, UID:" and the UID, and gives nullptr,
  // which the keyword treats as an empty area after counting one error.
  TArea* CheckAreaUID(const std::string& keyword, int32_t areaUID);


  // ---- Parser family: the creation keywords' own handlers, and the report on disk ----
  int32_t CreateUnit(const TScriptParams& params);
  int32_t CustomUnit(const TScriptParams& params);
  int32_t CreateSubUnit(const TScriptParams& params);
  int32_t CreateStruc(const TScriptParams& params);
  int32_t CreatePop(const TScriptParams& params);
  // A line's value as its handler gets it: trimmed, cut at every ";" and
  // "|", empty pieces dropped, the others kept as written.
  static TScriptParams SplitParams(std::string_view value);
  // The same cut into params, whose texts are assigned in place; the texts
  // beyond the pieces are moved to spare, and the texts taken on come from
  // it first, so that cutting line after line reuses their room.
  static void SplitParamsInto(std::string_view value, TScriptParams& params, std::vector<std::string>& spare);
  // The parameter lists of the lines being run, one per nesting level (a
  // handler may run lines of its own), kept from line to line: each list is
  // held by pointer, so that a list a handler holds stays where it is when a
  // deeper one is added, and an engine that runs no line makes none.
  std::vector<std::unique_ptr<TScriptParams>> LineParams;
  std::vector<std::string> SpareParams;
  size_t LineParamsDepth = 0;
  // The file the report was last saved to by ReportLine, and how many of its
  // first lines are already there: later "=>" lines append only what is new.
  std::string ReportFileOnDisk;
  size_t ReportLinesOnDisk = 0;


  // Unit and count conditions: a region UID given by a script or a unit that
  // names no region of the map is one error line and creates no record.
  // The error line for the keyword; 1, the error it counts.
  int32_t ReportUnknownRegion(const std::string& keyword, const std::string& uidText);
  // The selected faction's record of the region (made when missing) becomes
  // the current region; the errors reported.
  int32_t SelectRegionRecord(int32_t regionUID);

  // ---- Scenario set-up, region setters, garrisons and map knowledge family ----
  // A number a script wrote for a setter: "+5" reads as 5, other text as StrToIntSafe reads it (0 when it is none).
  static int32_t SetterNumber(std::string_view piece);
  // The game file a ScenName value names: one file under the scenarios folder, or under the saves or scenarios
  // folder for a name starting with "\Saves\" or "\Scens\"; empty when the name would lead anywhere else.
  static std::string ScenarioFilePath(std::string_view name);

  // ---- Region and faction value conditions: the comparison and the outcome they share ----
  // Compares the amount with the value by the operator piece ("<", "<=", ">", ">=", "=" as written, "DICE" in
  // any case: holds when the amount reaches a roll of the value's die) and stops the event when it does not hold.
  // False for an operator that is none of these: the event is then left as it was.
  bool CompareAmount(const std::string& op, int32_t amount, int32_t value);
  // "True" while the conditions still hold, else "False": the last value of every condition's report line.
  const char* ConditionVerdict() const;
  // A region UID piece of the region state conditions: an integer other than -1 naming a region of the map.
  // Otherwise one error line ("=> <keyword>: Param0 is not a known region ..." or the shared unknown-region
  // line) and false.
  bool RegionParam(const std::string& keyword, const TScriptParams& params, int32_t& regionUID);
  // The besieged or blockaded test of the current region (the city owner's with ALL).
  int32_t EvalRegionHoldState(const TScriptParams& params, const std::string& keyword, const std::string& syntax,
                              const std::string& checking, bool (*state)(const TRegion&));

  // ---- Creation blocks family: the block a creation keyword opens and the routines Apply runs ----
  // Opens a block of the kind ("{Group}", "{Unit}", "{SubUnit}", "{Structure}", "{Pop}"); always 0.
  int32_t CreateObject(const std::string& kind, const TScriptParams& params);
  // Each builds its kind from the pending record and the selection; the errors counted.
  int32_t ApplyCreateGroup();
  int32_t ApplyCreateUnit();
  int32_t ApplyCreateSubUnit();
  int32_t ApplyCreateStruc();
  // The sub-commands a unit block ends with (general headquarters, headquarters, recombination); the errors.
  int32_t ApplyGHQGroup();
  int32_t ApplyHQGroup();
  // stopped: the recombination was refused as a whole.
  int32_t ApplyRecombination(bool& stopped);
  // The UID the object being built takes: the one the open block's bind name reserved, else the first queued
  // bind name's, else a new game UID; never one a live stack or unit already holds.
  int32_t TakePendingUID();
  // The bind name the open block made itself; empty when it made none.
  std::string PendingOwnBind;

  // ---- Region picks lent to the turn's rules (raising, ordered units, investments) ----
  // SelectRegInArea for the faction, with the engine's selected faction and current region put back as they were:
  // a pick made for a rule must not leave its faction selected for the next script run, where an event that
  // selects none would then speak to that faction only, nor change a running script's faction or region. The
  // list of the regions it weighed stays as the pick left it (every event starts with an empty one). The picked
  // region, nullptr when none.
  TRegion* PickRegionInArea(TFaction& faction, int32_t areaUID, const std::string& filter, bool checkLoyalty,
                            bool checkControl);
};

// The comparison of a condition: the amount against the value by the operator
// piece as written ("=", "<", "<=", ">", ">=", and "DICE" in any case when
// allowed, which holds when the amount is at least a roll of the value).
// tested is false, and the result true, when the piece names no operator.
bool ScriptOperatorHolds(const std::string& op, int32_t amount, int32_t value, bool allowDice, bool& tested);
// "True" when the conditions held so far (status 2), else "False".
const char* ScriptVerdict(uint8_t eventStatus);

// The events the console forced for the next end of turn, by name in upper
// case; the turn processor empties the list once their turn's events ran.
extern std::vector<std::string> ForcedEvents;

}  // namespace tolk
