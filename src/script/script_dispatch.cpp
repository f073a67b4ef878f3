// The dispatcher of script lines: the keyword table with the zone each keyword
// may run in, the cutting of a line's value into parameters, and the zone rules.
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/strings.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

using THandler = TScriptEngine::THandler;

// What a creation keyword tells the pending record before its handler runs.
enum CustomSetting : int8_t { CustomKept, CustomOff, CustomOn };

// One row of a zone table. The rows are filled by position, so the order of the fields is part of
// the tables' format. The look-up table keeps pointers to these rows instead of copies, so they
// must live as long as the program.
struct KeywordEntry {
  const char* Word;
  THandler Handler;
  // Rows that leave this out do not touch the engine's pending flag. CreateUnit turns it off and
  // CustomUnit turns it on, which RunLine does just before the handler is called.
  CustomSetting Custom = CustomKept;
};

// Keywords that run anywhere, inside or outside events; tried first.
const KeywordEntry AlwaysZoneKeywords[] = {
    {"ScenName", &TScriptEngine::ScenName},
    {"ScenDispName", &TScriptEngine::ScenDispName},
    {"StartEvent", &TScriptEngine::StartEvent},
    {"EndEvent", &TScriptEngine::EndEvent},
    {"SelectFaction", &TScriptEngine::SelectFaction},
    {"CountCtrlAreas", &TScriptEngine::CountCtrlAreas},
    {"CountVP", &TScriptEngine::CountVP},
    {"PickUnit", &TScriptEngine::PickUnit},
    {"MsgNeedRegion", &TScriptEngine::MsgNeedRegion},
    {"SubUnitCount", &TScriptEngine::SubUnitCount},
    {"RegActivate", &TScriptEngine::RegActivate},
    {"RegDeActivate", &TScriptEngine::RegDeActivate},
    {"RegInit", &TScriptEngine::RegInit},
    {"RegSum", &TScriptEngine::RegSum},
    {"RegRem", &TScriptEngine::RegRem},
    {"RegSumNum", &TScriptEngine::RegSumNum},
    {"RegEval", &TScriptEngine::RegEval},
    {"RegEvalNum", &TScriptEngine::RegEvalNum},
};

// Keywords that run in the Conditions block of an event that is not stopped.
const KeywordEntry ConditionsZoneKeywords[] = {
    {"FixedDate", &TScriptEngine::FixedDate},
    {"MinDate", &TScriptEngine::MinDate},
    {"MaxDate", &TScriptEngine::MaxDate},
    {"Probability", &TScriptEngine::Probability},
    {"CheckAILevel", &TScriptEngine::CheckAILevel},
    {"CheckIsPlayer", &TScriptEngine::CheckIsPlayer},
    {"TurnIndex", &TScriptEngine::TurnIndex},
    {"EvalEvent", &TScriptEngine::EvalEvent},
    {"CountUnits", &TScriptEngine::CountUnits},
    {"CountUnitDef", &TScriptEngine::CountUnitDef},
    {"EvalUnqUnit", &TScriptEngine::EvalUnqUnit},
    {"EvalRgnOwned", &TScriptEngine::EvalRgnOwned},
    {"NotEnemy", &TScriptEngine::NotEnemy},
    {"EvalRgnVP", &TScriptEngine::EvalRgnVP},
    {"EvalRgnObj", &TScriptEngine::EvalRgnObj},
    {"EvalRgnStruc", &TScriptEngine::EvalRgnStruc},
    {"EvalBesieged", &TScriptEngine::EvalBesieged},
    {"EvalBlockaded", &TScriptEngine::EvalBlockaded},
    {"EvalBlockade", &TScriptEngine::EvalBlockade},
    {"EvalMorale", &TScriptEngine::EvalMorale},
    {"EvalVP", &TScriptEngine::EvalVP},
    {"EvalConscript", &TScriptEngine::EvalConscript},
    {"EvalSubUnitCount", &TScriptEngine::EvalSubUnitCount},
    {"EvalMoney", &TScriptEngine::EvalMoney},
    {"EvalWSU", &TScriptEngine::EvalWSU},
    {"EvalForeignEntry", &TScriptEngine::EvalForeignEntry},
    {"EvalEngagementPts", &TScriptEngine::EvalEngagementPts},
    {"EvalBattles", &TScriptEngine::EvalBattles},
    {"EvalResource", &TScriptEngine::EvalResource},
    {"EvalLoyalty", &TScriptEngine::EvalLoyalty},
    {"EvalControl", &TScriptEngine::EvalControl},
    {"EvalTransportLvl", &TScriptEngine::EvalTransportLvl},
    {"EvalRgnWeather", &TScriptEngine::EvalRgnWeather},
    {"EvalMilitancy", &TScriptEngine::EvalMilitancy},
    {"EvalContentment", &TScriptEngine::EvalContentment},
    {"EvalEducation", &TScriptEngine::EvalEducation},
    {"EvalFactionSel", &TScriptEngine::EvalFactionSel},
    {"EvalGroupSel", &TScriptEngine::EvalGroupSel},
    {"EvalUnitSel", &TScriptEngine::EvalUnitSel},
    {"EvalSubUnitSel", &TScriptEngine::EvalSubUnitSel},
    {"EvalRegionSel", &TScriptEngine::EvalRegionSel},
    {"EvalHasCapital", &TScriptEngine::EvalHasCapital},
    {"EvalRgnOwnerKind", &TScriptEngine::EvalRgnOwnerKind},
    {"ActorEnabled", &TScriptEngine::ActorEnabled},
    {"ActorDisabled", &TScriptEngine::ActorDisabled},
    {"ActorUnderUse", &TScriptEngine::ActorUnderUse},
    {"CheckOption", &TScriptEngine::CheckOption},
    {"CanPayOption", &TScriptEngine::CanPayOption},
    {"EvalReplacement", &TScriptEngine::EvalReplacement},
    {"EvalTechKnown", &TScriptEngine::EvalTechKnown},
    {"IsObsoleteModelGen", &TScriptEngine::IsObsoleteModelGen},
    {"IsObsoleteStrucGen", &TScriptEngine::IsObsoleteStrucGen},
    {"FacModifierExists", &TScriptEngine::FacModifierExists},
    {"EvalFacAttribute", &TScriptEngine::EvalFacAttribute},
    {"EvalIsAtWarWith", &TScriptEngine::EvalIsAtWarWith},
    {"EvalIsAtPeaceWith", &TScriptEngine::EvalIsAtPeaceWith},
    {"EvalRuler", &TScriptEngine::EvalRuler},
    {"EvalColStatusArea", &TScriptEngine::EvalColStatusArea},
    {"EvalColStatus", &TScriptEngine::EvalColStatus},
    {"EvalSOI", &TScriptEngine::EvalSOI},
    {"EvalFacRelationships", &TScriptEngine::EvalFacRelationships},
    {"EvalColPen", &TScriptEngine::EvalColPen},
    {"EvalRgnDecisionDef", &TScriptEngine::EvalRgnDecisionDef},
    {"EvalRgnDecisionAct", &TScriptEngine::EvalRgnDecisionAct},
    {"IsRgnDecisionActValid", &TScriptEngine::IsRgnDecisionActValid},
    {"CheckPowerRatio", &TScriptEngine::CheckPowerRatio},
    {"EvalAreaPowerRatio", &TScriptEngine::EvalAreaPowerRatio},
    {"EvalStrucProduction", &TScriptEngine::EvalStrucProduction},
    {"EvalStrucCount", &TScriptEngine::EvalStrucCount},
    {"EvalInflation", &TScriptEngine::EvalInflation},
    {"EvalPrisoners", &TScriptEngine::EvalPrisoners},
    {"EvalNatThreats", &TScriptEngine::EvalNatThreats},
    {"SelectRegion", &TScriptEngine::SelectRegion},
    {"SelectRegInArea", static_cast<THandler>(&TScriptEngine::SelectRegInArea)},
    {"SelRegFromArea", static_cast<THandler>(&TScriptEngine::SelectRegInArea)},
    {"AddToRegList", &TScriptEngine::AddToRegList},
    {"AddToRegListFromAreas", &TScriptEngine::AddToRegListFromAreas},
    {"PickFromRegList", &TScriptEngine::PickFromRegList},
    {"SelectGroup", &TScriptEngine::SelectGroup},
    {"SelMostNumGroup", &TScriptEngine::SelMostNumGroup},
    {"SelectUnit", &TScriptEngine::SelectUnit},
    {"SelUnqUnit", &TScriptEngine::SelUnqUnit},
    {"SelectUnqUnit", &TScriptEngine::SelUnqUnit},
    {"SelUnqSubUnit", &TScriptEngine::SelUnqSubUnit},
    {"SelUnitsInArea", &TScriptEngine::SelUnitsInArea},
    {"SelectSubUnits", &TScriptEngine::SelectSubUnits},
    {"SelectSubUnit", &TScriptEngine::SelectSubUnits},
};

// Keywords that run in the Actions block of an event that is not stopped.
const KeywordEntry ActionsZoneKeywords[] = {
    {"SelectRegion", &TScriptEngine::SelectRegion},
    {"SelectRegInArea", static_cast<THandler>(&TScriptEngine::SelectRegInArea)},
    {"SelRegFromArea", static_cast<THandler>(&TScriptEngine::SelectRegInArea)},
    {"PickFromRegList", &TScriptEngine::PickFromRegList},
    {"AddToRegList", &TScriptEngine::AddToRegList},
    {"AddToRegListFromAreas", &TScriptEngine::AddToRegListFromAreas},
    {"SelectGroup", &TScriptEngine::SelectGroup},
    {"SelMostNumGroup", &TScriptEngine::SelMostNumGroup},
    {"SelectUnit", &TScriptEngine::SelectUnit},
    {"SelUnqUnit", &TScriptEngine::SelUnqUnit},
    {"SelectUnqUnit", &TScriptEngine::SelUnqUnit},
    {"SelUnqSubUnit", &TScriptEngine::SelUnqSubUnit},
    {"SelUnitsInArea", &TScriptEngine::SelUnitsInArea},
    {"SelectSubUnit", &TScriptEngine::SelectSubUnit},
    {"SelectSubUnits", &TScriptEngine::SelectSubUnit},
    {"RemoveCuUnit", &TScriptEngine::RemoveCuUnit},
    {"RemoveCuSubUnit", &TScriptEngine::RemoveCuSubUnit},
    {"RemoveUnqUnit", &TScriptEngine::RemoveUnqUnit},
    {"RemUnqUnit", &TScriptEngine::RemoveUnqUnit},
    {"RemoveSubUnits", &TScriptEngine::RemoveSubUnits},
    {"GenMsg", &TScriptEngine::GenMsg},
    {"GenTextMsg", &TScriptEngine::GenTextMsg},
    {"GenMCEvent", &TScriptEngine::GenMCEvent},
    {"PopUpText", &TScriptEngine::PopUpText},
    {"PopUpAdvText", &TScriptEngine::PopUpAdvText},
    {"ChgEvtOccurs", &TScriptEngine::ChgEvtOccurs},
    {"SetEvtOccurs", &TScriptEngine::SetEvtOccurs},
    {"CreateFaction", &TScriptEngine::CreateFaction},
    {"CreateGroup", &TScriptEngine::CreateGroup},
    {"CreateUnit", &TScriptEngine::CreateUnit, CustomOff},
    {"CustomUnit", &TScriptEngine::CustomUnit, CustomOn},
    {"CreateSubUnit", &TScriptEngine::CreateSubUnit},
    {"CreateStruc", &TScriptEngine::CreateStruc},
    {"CreatePop", &TScriptEngine::CreatePop},
    {"SetName", &TScriptEngine::SetName},
    {"ShortName", &TScriptEngine::SetName},
    {"Text", &TScriptEngine::SetName},
    {"FlavorName", &TScriptEngine::FlavorName},
    {"SUFlavorName", &TScriptEngine::SUFlavorName},
    {"SetKind", &TScriptEngine::SetKind},
    {"SetCommit", &TScriptEngine::SetCommit},
    {"GMEParam", &TScriptEngine::GMEParam},
    {"SetType", &TScriptEngine::SetType},
    {"SetHealth", &TScriptEngine::SetHealth},
    {"SetCohesion", &TScriptEngine::SetCohesion},
    {"SetLevel", &TScriptEngine::SetLevel},
    {"LoyaltyEth", &TScriptEngine::LoyaltyEth},
    {"Posture", &TScriptEngine::Posture},
    {"UpgradeUnit", &TScriptEngine::UpgradeUnit},
    {"Alliance", &TScriptEngine::Alliance},
    {"Remplacement", &TScriptEngine::Remplacement},
    {"Replacement", &TScriptEngine::Remplacement},
    {"ChgAutoRaise", &TScriptEngine::ChgAutoRaise},
    {"AutoRaise", &TScriptEngine::ChgAutoRaise},
    {"SetAutoRaise", &TScriptEngine::SetAutoRaise},
    {"AutoRaiseOn", &TScriptEngine::AutoRaiseOn},
    {"NumCreate", &TScriptEngine::NumCreate},
    {"SetEntrench", &TScriptEngine::SetEntrench},
    {"Entranch", &TScriptEngine::SetEntrench},
    {"InCS", &TScriptEngine::InCS},
    {"FixType", &TScriptEngine::FixType},
    {"Apply", &TScriptEngine::Apply},
    {"SetPromFlag", &TScriptEngine::SetPromFlag},
    {"SetCapitals", &TScriptEngine::SetCapitals},
    {"SetCapital", &TScriptEngine::SetCapitals},
    {"ChangeForeignEntry", &TScriptEngine::ChangeForeignEntry},
    {"SetColStatusArea", &TScriptEngine::SetColStatusArea},
    {"ChangeStrucPool", &TScriptEngine::ChangeStrucPool},
    {"ChangeStrucType", &TScriptEngine::ChangeStrucType},
    {"ChangeStrucLevel", &TScriptEngine::ChangeStrucLevel},
    {"RemoveStructure", &TScriptEngine::RemoveStructure},
    {"SetStructureCustomNames", &TScriptEngine::SetStructureCustomNames},
    {"ChangeActorPool", &TScriptEngine::ChangeActorPool},
    {"SetActorPool", &TScriptEngine::ChangeActorPool},
    {"ChgFacRelationships", &TScriptEngine::ChgFacRelationships},
    {"SetFacRelationships", &TScriptEngine::SetFacRelationships},
    {"SetTrsAssetsInfos", &TScriptEngine::SetTrsAssetsInfos},
    {"SetRevoltersInfos", &TScriptEngine::SetRevoltersInfos},
    {"SetUprisingInfos", &TScriptEngine::SetUprisingInfos},
    {"SetScorchEarthInfos", &TScriptEngine::SetScorchEarthInfos},
    {"SetNavalPool", &TScriptEngine::SetNavalPool},
    {"SetBlockades", &TScriptEngine::SetBlockades},
    {"AddHarborNoBlock", &TScriptEngine::AddHarborNoBlock},
    {"AddHarborBlockaded", &TScriptEngine::AddHarborBlockaded},
    {"SetMoraleLevels", &TScriptEngine::SetMoraleLevels},
    {"ChgMoraleLevels", &TScriptEngine::ChgMoraleLevels},
    {"AI.SetPoolRatio", &TScriptEngine::AISetPoolRatio},
    {"SetAIPoolRatios", &TScriptEngine::AISetPoolRatio},
    {"SetUnitPoolInfos", &TScriptEngine::SetUnitPoolInfos},
    {"ChgUnitPoolInfos", &TScriptEngine::ChgUnitPoolInfos},
    {"AI.SetAggro", &TScriptEngine::AISetAggro},
    {"AI.ChgAggro", &TScriptEngine::AIChgAggro},
    {"AI.SetTheaPrev", &TScriptEngine::AISetTheaPrev},
    {"AI.ChgTheaPrev", &TScriptEngine::AIChgTheaPrev},
    {"AI.SetParams", &TScriptEngine::AISetParams},
    {"AI.SetDiploRelBias", &TScriptEngine::AISetDiploRelBias},
    {"AI.ChgDiploRelBias", &TScriptEngine::AIChgDiploRelBias},
    {"AI.SetDiploItemBias", &TScriptEngine::AISetDiploItemBias},
    {"AI.ChgLocalInterest", &TScriptEngine::AIChgLocalInterest},
    {"AI.SetLocalInterest", &TScriptEngine::AISetLocalInterest},
    {"AI.ChgAreaLocalInterest", &TScriptEngine::AIChgAreaLocalInterest},
    {"AI.SetAreaLocalInterest", &TScriptEngine::AISetAreaLocalInterest},
    {"AI.SetLandBuild", &TScriptEngine::AISetLandBuild},
    {"AI.SetNavBuild", &TScriptEngine::AISetNavBuild},
    {"SetFacMaxEntrench", &TScriptEngine::SetFacMaxEntrench},
    {"AddXpToGroup", &TScriptEngine::AddXpToGroup},
    {"AddXpToUnit", &TScriptEngine::AddXpToUnit},
    {"ChgGroupHealth", &TScriptEngine::ChgGroupHealth},
    {"ChgUnitHealth", &TScriptEngine::ChgUnitHealth},
    {"SetBuildFlag", &TScriptEngine::SetBuildFlag},
    {"ChgGroupCoh", &TScriptEngine::ChgGroupCoh},
    {"ChgUnitCoh", &TScriptEngine::ChgUnitCoh},
    {"AltercuSubUnit", &TScriptEngine::AltercuSubUnit},
    {"AltercuSubUnits", &TScriptEngine::AltercuSubUnit},
    {"SetLeaderActivity", &TScriptEngine::SetLeaderActivity},
    {"SetCombiUnits", &TScriptEngine::SetCombiUnits},
    {"SetFormedCmdMax", &TScriptEngine::SetFormedCmdMax},
    {"SetSupplyMod", &TScriptEngine::SetSupplyMod},
    {"CreateCrisis", &TScriptEngine::CreateCrisis},
    {"AddFacModifiers", &TScriptEngine::AddFacModifiers},
    {"RemFacModifiers", &TScriptEngine::RemFacModifiers},
    {"EnableDiploItem", &TScriptEngine::EnableDiploItem},
    {"MakeTechKnown", &TScriptEngine::MakeTechKnown},
    {"AddRulerToFac", &TScriptEngine::AddRulerToFac},
    {"ChangeLeadersPool", &TScriptEngine::ChangeLeadersPool},
    {"AddProvLeaders", &TScriptEngine::AddProvLeaders},
    {"RemProvLeaders", &TScriptEngine::RemProvLeaders},
    {"SetAllFacTaxes", &TScriptEngine::SetAllFacTaxes},
    {"SetTaxes", &TScriptEngine::SetTaxes},
    {"AddDynGraphic", &TScriptEngine::AddDynGraphic},
    {"RemDynGraphic", &TScriptEngine::RemDynGraphic},
    {"ChgFacDisplayTag", &TScriptEngine::ChgFacDisplayTag},
    {"ChgGameRules", &TScriptEngine::ChgGameRules},
    {"AddDiploItem", &TScriptEngine::AddDiploItem},
    {"RemDiploItem", &TScriptEngine::RemDiploItem},
    {"SettleWhitePeace", &TScriptEngine::SettleWhitePeace},
    {"ChgPrisoners", &TScriptEngine::ChgPrisoners},
    {"ChangeRgnOwner", &TScriptEngine::ChangeRgnOwner},
    {"AbsorbFaction", &TScriptEngine::AbsorbFaction},
    {"ChgSOIVals", &TScriptEngine::ChgSOIVals},
    {"SetSOIVals", &TScriptEngine::SetSOIVals},
    {"SetAdvRevolt", &TScriptEngine::SetAdvRevolt},
    {"SetAdvRevoltFP", &TScriptEngine::SetAdvRevoltFP},
    {"SetAdvRevoltLoc", &TScriptEngine::SetAdvRevoltLoc},
    {"ChgRgnDecisionFP", &TScriptEngine::ChgRgnDecisionFP},
    {"AddRgnDecisionAct", &TScriptEngine::AddRgnDecisionAct},
    {"RemRgnDecisionAct", &TScriptEngine::RemRgnDecisionAct},
    {"AddRgnDecisionExcl", &TScriptEngine::AddRgnDecisionExcl},
    {"RemRgnDecisionExcl", &TScriptEngine::RemRgnDecisionExcl},
    {"TriggerTribalRevolt", &TScriptEngine::TriggerTribalRevolt},
    {"SetFacDisplayNames", &TScriptEngine::SetFacDisplayNames},
    {"SetFacDisplayFrcNames", &TScriptEngine::SetFacDisplayFrcNames},
    {"SetFacDisplayColors", &TScriptEngine::SetFacDisplayColors},
    {"Mobilize", &TScriptEngine::Mobilize},
    {"Demobilize", &TScriptEngine::Demobilize},
    {"SetPillage", &TScriptEngine::SetPillage},
    {"SetNextElection", &TScriptEngine::SetNextElection},
    {"SetRulerItemActiveState", &TScriptEngine::SetRulerItemActiveState},
    {"SetFAOverride", &TScriptEngine::SetFAOverride},
    {"RemFAOverride", &TScriptEngine::RemFAOverride},
    {"ChangeFortBreach", &TScriptEngine::ChangeFortBreach},
    {"AddMapAlea", &TScriptEngine::AddMapAlea},
    {"RemMapAlea", &TScriptEngine::RemMapAlea},
    {"AI.AddLeaderAgent", &TScriptEngine::AIAddLeaderAgent},
    {"PayOption", &TScriptEngine::PayOption},
    {"SetLoyalty", &TScriptEngine::SetLoyalty},
    {"LoyaltyFac", &TScriptEngine::SetLoyalty},
    {"Insurgent", &TScriptEngine::SetLoyalty},
    {"SetControl", &TScriptEngine::SetControl},
    {"CivLevel", &TScriptEngine::CivLevel},
    {"RegionStyle", &TScriptEngine::RegionStyle},
    {"CityStyle", &TScriptEngine::RegionStyle},
    {"SetFacStyle", &TScriptEngine::SetFacStyle},
    {"Transport", &TScriptEngine::Transport},
    {"SetTransport", &TScriptEngine::Transport},
    {"VP", &TScriptEngine::VP},
    {"BlockState", &TScriptEngine::BlockState},
    {"ColonialPen", &TScriptEngine::ColonialPen},
    {"SetColonialPen", &TScriptEngine::ColonialPen},
    {"ChgColonialPen", &TScriptEngine::ChgColonialPen},
    {"Development", &TScriptEngine::Development},
    {"PlannedCityName", &TScriptEngine::PlannedCityName},
    {"ColStatus", &TScriptEngine::ColStatus},
    {"SetColStatus", &TScriptEngine::ColStatus},
    {"SetPopTotalRaw", &TScriptEngine::SetPopTotalRaw},
    {"PopMilitancyPerc", &TScriptEngine::PopMilitancyPerc},
    {"ChgPopMilitancy", &TScriptEngine::ChgPopMilitancy},
    {"ChgPopMilitancyEx", &TScriptEngine::ChgPopMilitancyEx},
    {"PopContentPerc", &TScriptEngine::PopContentPerc},
    {"ChgPopContent", &TScriptEngine::ChgPopContent},
    {"ChgPopContentmentEx", &TScriptEngine::ChgPopContentmentEx},
    {"ChgPopContentEx", &TScriptEngine::ChgPopContentmentEx},
    {"PopEducationPerc", &TScriptEngine::PopEducationPerc},
    {"ChgPopEducation", &TScriptEngine::ChgPopEducation},
    {"ChgPopEducationEx", &TScriptEngine::ChgPopEducationEx},
    {"ChgPopulation", &TScriptEngine::ChgPopulation},
    {"ConvertSocClass", &TScriptEngine::ConvertSocClass},
    {"SetAristosPercRaw", &TScriptEngine::SetAristosPercRaw},
    {"ChgPopAristos", &TScriptEngine::ChgPopAristos},
    {"SetUpperPercRaw", &TScriptEngine::SetUpperPercRaw},
    {"ChgPopUpper", &TScriptEngine::ChgPopUpper},
    {"SetMiddlePercRaw", &TScriptEngine::SetMiddlePercRaw},
    {"ChgPopMiddle", &TScriptEngine::ChgPopMiddle},
    {"SetWorkersPercRaw", &TScriptEngine::SetWorkersPercRaw},
    {"ChgPopWorkers", &TScriptEngine::ChgPopWorkers},
    {"SetPeasantsPercRaw", &TScriptEngine::SetPeasantsPercRaw},
    {"ChgPopPeasants", &TScriptEngine::ChgPopPeasants},
    {"SetServilesPercRaw", &TScriptEngine::SetServilesPercRaw},
    {"ChgPopServiles", &TScriptEngine::ChgPopServiles},
    {"ChgPopDataByEthnic", &TScriptEngine::ChgPopDataByEthnic},
    {"ChgPopDataByReligion", &TScriptEngine::ChgPopDataByReligion},
    {"ChgPopReligions", &TScriptEngine::ChgPopReligions},
    {"ChgPopEthnics", &TScriptEngine::ChgPopEthnics},
    {"ChgResSites", &TScriptEngine::ChgResSites},
    {"DiscoverResSites", &TScriptEngine::DiscoverResSites},
    {"SetUnknownRegions", &TScriptEngine::SetUnknownRegions},
    {"SetKnownRegions", &TScriptEngine::SetKnownRegions},
    {"SetRegionsAllKnown", &TScriptEngine::SetRegionsAllKnown},
    {"SetAllRegionsToDefaultOwner", &TScriptEngine::SetAllRegionsToDefaultOwner},
    {"SetLegitOwner", &TScriptEngine::SetLegitOwner},
    {"MapOffSets", &TScriptEngine::MapOffSets},
    {"MapBounds", &TScriptEngine::MapBounds},
    {"ScenTurns", &TScriptEngine::ScenTurns},
    {"ScenStart", &TScriptEngine::ScenStart},
    {"ScenEnd", &TScriptEngine::ScenEnd},
    {"ChgScenEnd", &TScriptEngine::ChgScenEnd},
    {"TurnsPerYear", &TScriptEngine::TurnsPerYear},
    {"ChgGroupFixing", &TScriptEngine::ChgGroupFixing},
    {"SetFixing", &TScriptEngine::SetFixing},
    {"ChangeFixing", &TScriptEngine::SetFixing},
    {"AddSubFacRgn", &TScriptEngine::AddSubFacRgn},
    {"RemSubFacRgn", &TScriptEngine::RemSubFacRgn},
    {"AddLoyFacCoeff", &TScriptEngine::AddLoyFacCoeff},
    {"ChangeLoyaltyFac", &TScriptEngine::ChangeLoyaltyFac},
    {"ChangeLoyalty", &TScriptEngine::ChangeLoyalty},
    {"MoveUnit", &TScriptEngine::MoveUnit},
    {"OnAttack", &TScriptEngine::OnAttack},
    {"SetWinLevel", &TScriptEngine::SetWinLevel},
    {"ChangeVPCount", &TScriptEngine::ChangeVPCount},
    {"ChgVPCount", &TScriptEngine::ChangeVPCount},
    {"RulSuddenDeath", &TScriptEngine::RulSuddenDeath},
    {"RulPettyWar", &TScriptEngine::RulPettyWar},
    {"SetFacPassive", &TScriptEngine::SetFacPassive},
    {"SetFacUnselect", &TScriptEngine::SetFacUnselect},
    {"IsTutorial", &TScriptEngine::IsTutorial},
    {"LoyaltyRule", &TScriptEngine::LoyaltyRule},
    {"Objectives", &TScriptEngine::Objectives},
    {"SetObjectives", &TScriptEngine::Objectives},
    {"ChgObjective", &TScriptEngine::ChgObjective},
    {"WinParams", &TScriptEngine::WinParams},
    {"WinParamsVP", &TScriptEngine::WinParamsVP},
    {"LoseParams", &TScriptEngine::LoseParams},
    {"LooseParams", &TScriptEngine::LoseParams},
    {"LoseParamsVP", &TScriptEngine::LoseParamsVP},
    {"LooseParamsVP", &TScriptEngine::LoseParamsVP},
    {"ScenVictoryCond", &TScriptEngine::ScenVictoryCond},
    {"ScenText", &TScriptEngine::ScenText},
    {"Side1", &TScriptEngine::Side1},
    {"Side2", &TScriptEngine::Side2},
    {"ScenBackGround1", &TScriptEngine::ScenBackGround1},
    {"ScenBackGround2", &TScriptEngine::ScenBackGround2},
    {"ScenDuration", &TScriptEngine::ScenDuration},
    {"ScenFavored", &TScriptEngine::ScenFavored},
    {"ChangeSupply", &TScriptEngine::ChangeSupply},
    {"ChangeAssetsProd", &TScriptEngine::ChangeAssetsProd},
    {"ChangeResStock", &TScriptEngine::ChangeResStock},
    {"ChangeRailPool", &TScriptEngine::ChangeRailPool},
    {"ChangeRiverPool", &TScriptEngine::ChangeRiverPool},
    {"ChangeConscriptPool", &TScriptEngine::ChangeConscriptPool},
    {"ChangeWSUPool", &TScriptEngine::ChangeWSUPool},
    {"ChangeMoneyPool", &TScriptEngine::ChangeMoneyPool},
    {"ChangeFacMorale", &TScriptEngine::ChangeFacMorale},
    {"ChgFacEngagementPts", &TScriptEngine::ChgFacEngagementPts},
    {"ChangePriceInc", &TScriptEngine::ChangePriceInc},
    {"ChangeIntrProd", &TScriptEngine::ChangeIntrProd},
    {"ChangeResDiscovery", &TScriptEngine::ChangeResDiscovery},
    {"ChangeSellTransaction", &TScriptEngine::ChangeSellTransaction},
    {"ChangeBuyTransaction", &TScriptEngine::ChangeBuyTransaction},
    {"ChangeUnitPool", &TScriptEngine::ChangeUnitPool},
    {"ChangeUnitType", &TScriptEngine::ChangeUnitType},
    {"ChangeUnitTypeByGen", &TScriptEngine::ChangeUnitTypeByGen},
    {"ObsoleteModelGen", &TScriptEngine::ObsoleteModelGen},
    {"ObsoleteStrucGen", &TScriptEngine::ObsoleteStrucGen},
    {"ChgOption", &TScriptEngine::ChgOption},
    {"ChangeOption", &TScriptEngine::ChgOption},
    {"AddGarrison", &TScriptEngine::AddGarrison},
    {"ClearGarrisons", &TScriptEngine::ClearGarrisons},
    {"ChgOneTurnMod", &TScriptEngine::ChgOneTurnMod},
    {"SetFactionAttribute", &TScriptEngine::SetFactionAttribute},
    {"SetTechDiscovery", &TScriptEngine::SetTechDiscovery},
    {"AddNationalRegions", &TScriptEngine::AddNationalRegions},
    {"RemNationalRegions", &TScriptEngine::RemNationalRegions},
    {"AddClaimedRegions", &TScriptEngine::AddClaimedRegions},
    {"RemClaimedRegions", &TScriptEngine::RemClaimedRegions},
    {"AddDeJureRegions", &TScriptEngine::AddDeJureRegions},
    {"SetDeJure", &TScriptEngine::AddDeJureRegions},
    {"RemDeJureRegions", &TScriptEngine::RemDeJureRegions},
    {"EvalStrucProduction", &TScriptEngine::EvalStrucProduction},
    {"EvalStrucCount", &TScriptEngine::EvalStrucCount},
};

// Words of the event zone, which the dispatcher handles by name.
constexpr std::string_view ResetSelUnitWord = "RESETSELUNIT";
// The spelling in capitals has no effect on scripts, since look-up disregards case: "Conditions"
// finds it too. It is obeyed whenever an event is open, whatever the event's status.
constexpr std::string_view ConditionsWord = "CONDITIONS";
// Unlike the word that opens the conditions, this one is obeyed only while the event's status is
// not 1.
constexpr std::string_view ActionsWord = "ACTIONS";

// Words a script may write that do nothing: accepted, so that they are not
// reported as unknown, and never dispatched.
constexpr const char* IgnoredKeywords[] = {"GenName",         "ObjectUID",      "DescEvent",    "ChgDevelopment",
                                           "EvalDIAttribute", "AddDIToAllFac", "EvalDiploItem"};

// The event words the dispatcher handles by name.
enum EventWord : int8_t { NoEventWord, ResetSelUnitEventWord, ConditionsEventWord, ActionsEventWord };

// What one word does in each zone. Ignored words and the event words have a
// record too, so that every word of the language is found.
struct KeywordRoles {
  // A null pointer in any of these three means the word has no handler in that zone. One set here
  // wins over the other two, since RunLine tries it before it looks at the event at all.
  const KeywordEntry* Always = nullptr;
  // Kept apart from the Actions pointer because one word may lead to different handlers:
  // SelectSubUnits runs SelectSubUnits among the conditions, but SelectSubUnit among the actions.
  const KeywordEntry* Conditions = nullptr;
  const KeywordEntry* Actions = nullptr;
  // Set for the three words that have no row in the zone tables and that RunLine compares by this
  // value instead of by text.
  EventWord Word = NoEventWord;
};

// The words of the language and what each does, found without regard to
// ASCII case, as the upper-cased words were: a line's word is looked up as it
// stands, with no upper-cased copy made. Open addressing over a fixed power
// of two of slots, each the index of a word's record, kept at most half full;
// the keys are views of the tables' own words, which live as long as the
// program.
class KeywordTable {
 public:
  // Room for the given number of words, each added without a move.
  explicit KeywordTable(size_t words) {
    // The array has no initial values of its own, and 0 would be a valid record index, so every
    // slot must be marked empty before the first probe.
    slots_.fill(EmptySlot);
    // With room for all words set aside, adding one never moves the records, and a reference
    // returned by Add stays good while others are added, up to that number.
    entries_.reserve(words);
  }

  // The record of the word, added empty when the word is new.
  KeywordRoles& Add(std::string_view word) {
    // The hash must come out equal for words that differ only in case, or the same word would land
    // in two records and one of its zones would be lost to look-up.
    const uint32_t hash = CaselessHash(word);
    // Since the slot count is a power of two, the mask keeps the low ten bits as the starting
    // slot: a hash of 0x1234ABCD starts at 0x3CD, which is slot 973.
    size_t at = hash & (SlotCount - 1);
    // A taken slot sends the search to the next one, and the mask wraps it from 1023 back to 0.
    // The loop ends because at least half the slots stay empty.
    for (; slots_[at] != EmptySlot; at = (at + 1) & (SlotCount - 1)) {
      Entry& entry = entries_[slots_[at]];
      // Comparing the stored hash first spares the letter-by-letter comparison for nearly all the
      // other words met on the way. A word already present gets its old record back, which is how
      // one word collects its roles from several zones.
      if (entry.Hash == hash && SameText(entry.Word, word)) return entry.Roles;
    }
    // The size before the record is appended is the index the record will get, so this line has to
    // come before the push. The narrowing loses nothing, as the count stays far below 65535.
    slots_[at] = static_cast<uint16_t>(entries_.size());
    entries_.push_back({word, hash, {}});
    return entries_.back().Roles;
  }

  const KeywordRoles* Find(std::string_view word) const {
    const uint32_t hash = CaselessHash(word);
    // The walk must match the one in Add step for step: same start, same stride, same wrap. The
    // first empty slot proves the word absent, which holds only because words are never removed;
    // clearing a slot would cut off those placed behind it.
    for (size_t at = hash & (SlotCount - 1); slots_[at] != EmptySlot; at = (at + 1) & (SlotCount - 1)) {
      const Entry& entry = entries_[slots_[at]];
      // A script mostly writes a word as the table does: the bytes are
      // compared first, and only a word written in another case letter by
      // letter.
      if (entry.Hash == hash && (entry.Word == word || SameText(entry.Word, word))) return &entry.Roles;
    }
    // Null means the word is not in the language at all. An ignored word does have a record, with
    // nothing set in it.
    return nullptr;
  }

  // It must stay a power of two, as the mask in Add and Find relies on that. It is public because
  // the check on the number of listed words stands outside the class.
  static constexpr size_t SlotCount = 1024;

 private:
  // No record can ever have this index, since the table is held to at most 512 words.
  static constexpr uint16_t EmptySlot = 0xFFFF;
  struct Entry {
    // A view only, so the text behind it must outlive the table. Words from the zone tables and
    // the constants do; a word cut from a script line would not.
    std::string_view Word;
    // Stored so that a probe can reject most records by one integer comparison, without touching
    // their text.
    uint32_t Hash;
    KeywordRoles Roles;
  };
  // Records stand in the order they were added, and the slots refer to them by index, so the
  // vector must not be sorted or have records taken out.
  std::vector<Entry> entries_;
  std::array<uint16_t, SlotCount> slots_;
};

// A word listed twice in one zone runs the handler of its first entry.
template <size_t N>
void AddZone(KeywordTable& table, const KeywordEntry (&entries)[N], const KeywordEntry* KeywordRoles::*zone) {
  // The zone argument is a pointer to a member and picks which of the three pointers in the record
  // is filled, so the same loop serves all the tables.
  for (const KeywordEntry& entry : entries) {
    // The reference is to the pointer inside the record itself, so the assignment below writes
    // into the table.
    const KeywordEntry*& slot = table.Add(entry.Word).*zone;
    // Taking the address is sound because the array is passed by reference: the pointer leads to
    // the static row, not to a copy that ends with the loop.
    if (!slot) slot = &entry;
  }
}

// Every listed word, counted as often as it is listed: the table holds at
// most this many words.
constexpr size_t ListedWords = std::size(AlwaysZoneKeywords) + std::size(ConditionsZoneKeywords) +
                               std::size(ActionsZoneKeywords) + std::size(IgnoredKeywords) + 3;
// With 1024 slots the build stops once more than 512 words are listed, repeats included. The
// remedy is to double the slot count to 2048. Without the limit the probes would grow long, and a
// full table would make the search for a missing word endless.
static_assert(ListedWords * 2 <= KeywordTable::SlotCount, "the keyword table must stay at most half full");

// One look-up, built on first use, tells every zone's handler of a word:
// a line costs one hash look-up whatever the size of the language.
const KeywordTable& Keywords() {
  // The table is built by the first call and never changed afterwards. The language makes sure
  // that the lambda runs once, even if several threads arrive together.
  static const KeywordTable table = [] {
    KeywordTable words(ListedWords);
    AddZone(words, AlwaysZoneKeywords, &KeywordRoles::Always);
    AddZone(words, ConditionsZoneKeywords, &KeywordRoles::Conditions);
    AddZone(words, ActionsZoneKeywords, &KeywordRoles::Actions);
    // Add hands back the record of the word, new or old, and only its Word field is set, so any
    // zone pointers it might have would be kept.
    words.Add(ResetSelUnitWord).Word = ResetSelUnitEventWord;
    words.Add(ConditionsWord).Word = ConditionsEventWord;
    words.Add(ActionsWord).Word = ActionsEventWord;
    // The result is left unused on purpose: the empty record is enough to make the word known, and
    // with no role set RunLine finds no handler for it.
    for (const char* word : IgnoredKeywords) words.Add(word);
    // Moving or copying the table out does no harm, as its records point only into the static word
    // tables and its slots hold indices, not addresses.
    return words;
  }();
  return table;
}

const KeywordRoles* FindKeyword(std::string_view word) { return Keywords().Find(word); }

// The engine's parameter list of the next nesting level, taken for as long
// as one handler runs, whatever ends it.
class LineParamsInUse {
 public:
  // Construction takes a list and raises the depth. The object must therefore be a named local
  // that lives until the handler has returned; a temporary would give the list back before the
  // handler had read it.
  explicit LineParamsInUse(TScriptEngine& engine) : engine_(engine), params_(Take(engine)) {}
  // The destructor also runs when a handler throws, so the depth cannot stay raised. The list
  // itself is kept with its texts, and the next line at this level overwrites them.
  ~LineParamsInUse() { --engine_.LineParamsDepth; }
  // A copy would lower the depth a second time for a single list taken, and two levels would then
  // share one list.
  LineParamsInUse(const LineParamsInUse&) = delete;
  LineParamsInUse& operator=(const LineParamsInUse&) = delete;

  TScriptParams& Params() const { return params_; }

 private:
  static TScriptParams& Take(TScriptEngine& engine) {
    // A handler may itself run a script line, and that line must not overwrite the parameters its
    // caller is still reading. The first line takes list 0 and sets the depth to 1; a line run
    // inside it takes list 1 and sets it to 2. The lists are held by pointer, so growing the
    // vector leaves the outer handler's reference valid.
    if (engine.LineParamsDepth == engine.LineParams.size())
      engine.LineParams.push_back(std::make_unique<TScriptParams>());
    // The depth is raised only after the list exists, so a failed allocation above leaves it
    // unchanged.
    return *engine.LineParams[engine.LineParamsDepth++];
  }

  TScriptEngine& engine_;
  TScriptParams& params_;
};

// Runs a line of the word with these roles where the engine stands in the
// script; the handler's error count, 0 when none ran.
int32_t RunLine(TScriptEngine& engine, const KeywordRoles& roles, std::string_view value) {
  // The value is cut only when a handler runs; the block keywords take no
  // parameters.
  auto run = [&](const KeywordEntry& entry) {
    // This comes before the call because the handler is meant to find the flag already set. For
    // all other words the flag keeps whatever the last creation keyword left in it.
    if (entry.Custom != CustomKept) engine.PendingCustom = entry.Custom == CustomOn;
    const LineParamsInUse inUse(engine);
    // The value is copied into the list here, so the handler no longer depends on the line the
    // view came from. The stock of spare texts is shared by all nesting levels.
    TScriptEngine::SplitParamsInto(value, inUse.Params(), engine.SpareParams);
    return (engine.*entry.Handler)(inUse.Params());
  };
  // Tried before any test of the event, so these words run outside events and also inside one that
  // is stopped.
  if (roles.Always) return run(*roles.Always);
  // From here on an open event is needed. Outside one, the remaining words do nothing and count no
  // error, which is also what an unknown word gets.
  if (engine.CurrentEvent.empty()) return 0;
  // Clearing the selected unit depends neither on the block nor on the event's status, so it
  // stands before both tests.
  if (roles.Word == ResetSelUnitEventWord) {
    engine.SelUnit = nullptr;
    return 0;
  }
  // Handled before the status is looked at, so the conditions block can be entered whatever the
  // status is. The text after the word is dropped.
  if (roles.Word == ConditionsEventWord) return engine.Conditions(TScriptParams{});
  int32_t conditionErrors = 0;
  // In the conditions block the forced-event check follows every line that gets this far, even one
  // whose word has no handler there. It must come after the handler, so that it sees the state the
  // handler left.
  if (engine.InConditions && engine.EventStatus != 1) {
    if (roles.Conditions) conditionErrors = run(*roles.Conditions);
    engine.CheckForcedEvent();
  }
  // The status is read afresh instead of being remembered from above, since a condition handler or
  // the forced-event check may have changed it in between.
  if (engine.EventStatus != 1 && roles.Word == ActionsEventWord) return engine.Actions(TScriptParams{});
  // Actions ask for more than conditions do: the status must be exactly 0, not merely different
  // from 1. With a status of 2 a condition would still run, but an action would not.
  if (engine.InActions && engine.EventStatus == 0 && roles.Actions) return run(*roles.Actions);
  // Reached when no action ran. It hands back what the condition handler counted, or 0 when the
  // word had no part in the present block.
  return conditionErrors;
}

}  // namespace

// Blanks inside and around a piece are kept: handlers give them meaning (a
// "NULL" with a blank before it is no "NULL").
TScriptParams TScriptEngine::SplitParams(std::string_view value) {
  // The list and the stock of spare texts are both new on each call, so nothing is reused. It
  // suits an occasional caller; RunLine goes to SplitParamsInto with the engine's own lists
  // instead.
  TScriptParams params;
  std::vector<std::string> spare;
  SplitParamsInto(value, params, spare);
  return params;
}

// The list may come in holding the texts of an earlier line and leaves holding exactly the new
// pieces. Its old strings are overwritten in place or moved to the stock instead of being freed,
// so lines of a usual length soon need no allocation. The value must not be a view into one of the
// strings in params or spare, as these are overwritten while it is still being read.
void TScriptEngine::SplitParamsInto(std::string_view value, TScriptParams& params, std::vector<std::string>& spare) {
  // Only the two ends of the whole value are trimmed. In "AAA; 12" the second piece keeps its
  // leading blank.
  value = TrimmedView(value);
  size_t count = 0;
  size_t start = 0;
  // The index runs one past the last character, so that the end of the text closes the last piece
  // just as a separator would.
  for (size_t i = 0; i <= value.size(); ++i) {
    // Both signs cut, and they may be mixed: "AAA; 12|X" is cut at 3, 7 and the end at 9, giving
    // "AAA", " 12" and "X".
    if (i < value.size() && value[i] != ';' && value[i] != '|') continue;
    // Empty pieces are dropped, so "A;;B" gives two parameters and B is the second. Handlers that
    // read by position cannot be given an empty place; the later values simply move up. An empty
    // value gives no parameters at all.
    if (i > start) {
      const std::string_view piece = value.substr(start, i - start);
      // A text kept from a line before is emptied and the piece appended:
      // it keeps its room, and the copy needs none of the checks of a
      // general assignment.
      if (count < params.size()) {
        params[count].clear();
        params[count].append(piece);
      } else if (!spare.empty()) {
        // The list is too short for this piece, so a string put aside by a longer line is moved
        // in, bringing its room with it. It still holds its old text, which has to be cleared
        // before the new one is appended.
        params.push_back(std::move(spare.back()));
        spare.pop_back();
        params.back().clear();
        params.back().append(piece);
      } else {
        // Only here is a new string made, when neither the list nor the stock has one left.
        params.emplace_back(piece);
      }
      // The count covers the pieces kept, not the separators passed, so it is also the place the
      // next piece goes to.
      ++count;
    }
    // Moved on even when the piece was empty, or the next piece would begin with the separator
    // itself.
    start = i + 1;
  }
  // Texts left over from a longer line must go, since handlers judge a line by the size of the
  // list. After five pieces and then two, three strings move to the stock; a following line of
  // four takes two of them back and leaves one there.
  while (params.size() > count) {
    spare.push_back(std::move(params.back()));
    params.pop_back();
  }
}

// Blanks around the word are taken off here, but not in ExecuteLine or ExecuteIfKeyword, so a word
// accepted with blanks must be trimmed before it is run. Event words and ignored words also count
// as keywords, although no handler stands behind them in the tables.
bool TScriptEngine::IsKeyword(std::string_view word) { return FindKeyword(TrimmedView(word)) != nullptr; }

int32_t TScriptEngine::ExecuteLine(std::string_view key, std::string_view value) {
  // The key is looked up as given: a key with blanks around it is no keyword.
  static const KeywordRoles None;
  const KeywordRoles* found = FindKeyword(key);
  // An unknown key is not turned away: it runs with an empty record, so no handler is called, yet
  // inside a conditions block the forced-event check still takes place. The return value therefore
  // does not tell an unknown key from a line that went well; ExecuteIfKeyword does.
  return RunLine(*this, found ? *found : None, value);
}

// True says that the key belongs to the language, not that a handler ran: a word outside its zone
// also gives true, with 0 errors.
bool TScriptEngine::ExecuteIfKeyword(std::string_view key, std::string_view value, int32_t& errors) {
  const KeywordRoles* found = FindKeyword(key);
  // On this path errors is left as the caller had it, so it should be read only after a return of
  // true.
  if (!found) return false;
  // The record found above is passed on, so testing the word and running it together cost a single
  // look-up.
  errors = RunLine(*this, *found, value);
  return true;
}

}  // namespace tolk
