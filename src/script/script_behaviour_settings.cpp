// Script actions that set how the turn rules and the computer opponent treat a faction: its transport asset,
// revolter, uprising and scorched-earth settings, its naval pool, blockade and harbour values per region, its morale
// levels, its unit force pool with the pool ratios, and its maximum entrenchment.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/keyed_lists.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/models.h"
#include "forces/unit_defs.h"
#include "game/game_sim.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Class that the first model of a supply network unit must have; see IsSupplyUnitDef.
constexpr int32_t SupplyModelClass = 5;
// Handed to the faction when the script leaves out the naval transport asset.
constexpr int32_t NoNavalAsset = -1;
// Ratio stored when SetUnitPoolInfos or ChgUnitPoolInfos is given none. It is not a "leave as is":
// the previous ratio is overwritten.
constexpr int32_t DefaultPoolRatio = 100;

int32_t BehaviourNumber(const std::string& piece) { return StrToIntSafe(piece, true, 0); }
std::string BehaviourText(int32_t value) { return std::to_string(value); }

// Valid UIDs run from 0 to one below the table's count. While the table is not loaded none is
// valid, so a true result also means that UnitDefs may be used.
bool IsUnitDefUID(int32_t uid) { return UnitDefs && uid >= 0 && uid < UnitDefs->Count(); }

// Gives an empty text for a UID out of range or an empty slot, so that reports can call it without
// a check.
std::string UnitDefName(int32_t uid) {
  const TUnitDef* def = IsUnitDefUID(uid) ? UnitDefs->Get(uid) : nullptr;
  return def ? def->Name : std::string();
}

// The supply network unit is the one the advanced supply rules move: its first model must be a supply model.
bool IsSupplyUnitDef(int32_t uid) {
  // Only the first model counts. An unknown UID, an empty slot and a definition without models all
  // answer false.
  const TUnitDef* def = IsUnitDefUID(uid) ? UnitDefs->Get(uid) : nullptr;
  const TModel* first = def ? def->GetFirstModel() : nullptr;
  return first && first->ModelClass == SupplyModelClass;
}

std::string BehaviourRegionName(int32_t uid) {
  const TRegionDef* def = RegionDefs && uid >= 0 && uid < RegionDefs->Count() ? RegionDefs->Get(uid) : nullptr;
  return def ? def->Name : std::string();
}

// One of the four per-region lists and its words.
struct RegionListAction {
  const char* name;       // as the refusals name the action
  const char* valueWord;  // the last word of the pairs message
  const char* valueWords; // the words before the value in the report
};

}  // namespace

// ---- Settings texts ----

int32_t TScriptEngine::SetTrsAssetsInfos(const TScriptParams& params) {
  // Nothing is stored until every asset given has passed its test, so a refusal leaves the faction
  // as it was. The fourth parameter is optional and anything after it is not read.
  if (params.size() < 3) {
    ReportLine({"=> SetTRSAssetsInfos, need to have exactly 3 parameters: Alias of UnitDef of the Locomotive Asset, "
                "Riverine Asset, Supply Net Unit (adv supply only), Naval Transport asset"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetTRSAssetsInfos command, no faction selected"});
    return 1;
  }
  // Definition 0 is accepted for the rail and river assets, while the supply and naval ones below
  // refuse it.
  const int32_t rail = BehaviourNumber(params[0]);
  if (!IsUnitDefUID(rail)) {
    ReportLine({"=> SetTRSAssetsInfos command, the Rail Asset UnitDef UID given is either negative or above the units "
                "definitions UID. ",
                BehaviourText(rail)});
    return 1;
  }
  const int32_t river = BehaviourNumber(params[1]);
  if (!IsUnitDefUID(river)) {
    ReportLine({"=> SetTRSAssetsInfos command, the River Asset UnitDef UID given is either negative or above the "
                "units definitions UID. ",
                BehaviourText(river)});
    return 1;
  }
  const int32_t supply = BehaviourNumber(params[2]);
  if (supply <= 0 || !IsUnitDefUID(supply)) {
    ReportLine({"=> SetTRSAssetsInfos command, the Supply Asset UnitDef UID given is either equals to zero "
                "(suspicious), negative or above the units definitions UID. ",
                BehaviourText(supply)});
    return 1;
  }
  // A supply unit of another kind would be stored and then moved as supply by the turn rules: refused here.
  if (!IsSupplyUnitDef(supply)) {
    ReportLine({"=> SetTRSAssetsInfos command, the Supply Asset UnitDef UID given is not of the supply subtype. ",
                BehaviourText(supply)});
    return 1;
  }
  // Only a naval asset that was given is tested; the -1 used for a missing one would fail the same
  // test.
  int32_t naval = NoNavalAsset;
  if (params.size() >= 4) {
    naval = BehaviourNumber(params[3]);
    if (naval <= 0 || !IsUnitDefUID(naval)) {
      ReportLine({"=> SetTRSAssetsInfos command, the Naval Asset UnitDef UID given is either equals to zero "
                  "(suspicious), negative or above the units definitions UID. ",
                  BehaviourText(naval)});
      return 1;
    }
  }
  SelFaction->SetTransportAssetsUnitDef(rail, river, supply, naval);
  ReportLine({"SetTRSAssetsInfos", SelFaction->GetFactionName(), "New UIDs for Rail, River, Supply assets are:",
              BehaviourText(rail), BehaviourText(river), BehaviourText(supply)});
  return 0;
}

// Only the unit is checked against the definitions. The three chances are passed on as read,
// whatever their range.
int32_t TScriptEngine::SetRevoltersInfos(const TScriptParams& params) {
  if (params.size() != 4) {
    ReportLine({"=> SetRevoltersInfos, Syntax is SetRevolterInfos = "
                "RevolterUID|CityRaiseChance|DismissChance|ConvertChance"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetRevoltersInfos command, no faction selected"});
    return 1;
  }
  const int32_t revolter = BehaviourNumber(params[0]);
  if (!IsUnitDefUID(revolter)) {
    ReportLine({"=> SetRevoltersInfos command, the UnitDef UID given is either negative or above the units "
                "definitions UID. ",
                BehaviourText(revolter)});
    return 1;
  }
  SelFaction->SetRevoltersInfos(revolter, BehaviourNumber(params[1]), BehaviourNumber(params[2]),
                                BehaviourNumber(params[3]));
  ReportLine({"SetRevoltersInfos", SelFaction->GetFactionName(), "Revolter Unit (UID/Name) is", BehaviourText(revolter),
              UnitDefName(revolter)});
  return 0;
}

int32_t TScriptEngine::SetUprisingInfos(const TScriptParams& params) {
  if (params.size() != 5) {
    ReportLine({"=> SetUprisingInfos, Syntax is SetUprisingInfos = "
                "UnitUID_City;UnitUID_Wild;UnitUID_Other;FactionTag;PopPerUnit"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetUprisingInfos command, no faction selected"});
    return 1;
  }
  const int32_t city = BehaviourNumber(params[0]);
  const int32_t wild = BehaviourNumber(params[1]);
  const int32_t other = BehaviourNumber(params[2]);
  // All three units must exist. The refusal prints the three numbers together and does not say
  // which one failed.
  if (!IsUnitDefUID(city) || !IsUnitDefUID(wild) || !IsUnitDefUID(other)) {
    ReportLine({"=> SetUprisingInfos command, One of the UnitDef UID given is either negative or above the units "
                "definitions UID. ",
                BehaviourText(city), BehaviourText(wild), BehaviourText(other)});
    return 1;
  }
  // The receiving faction is given by its tag, not by a number as the units are. An unknown tag
  // ends up as UID -1.
  const TFactionDef* receiver = FactionDefs ? FactionDefs->GetFactionByTag(params[3]) : nullptr;
  const int32_t receiverUID = receiver ? receiver->UID : -1;
  // The order of the two tests matters: when FactionDefs is null the UID is -1, so the first test
  // decides and the table is not touched. Passing here also proves that receiver is set, which the
  // report below needs for its name.
  if (receiverUID < 0 || receiverUID >= FactionDefs->Count()) {
    ReportLine({"=> SetUprisingInfos command, FactionDef UID given is either negative or above the Factions "
                "definitions UID. ",
                BehaviourText(receiverUID)});
    return 1;
  }
  const int32_t popPerUnit = BehaviourNumber(params[4]);
  // The order differs from the script's: the population per unit and the receiver come before the
  // third unit.
  SelFaction->SetUprisingInfos(city, wild, popPerUnit, receiverUID, other);
  ReportLine({"SetUprisingInfos", SelFaction->GetFactionName(), "Uprising Units (UID/Name) are", BehaviourText(city),
              UnitDefName(city), BehaviourText(wild), UnitDefName(wild), BehaviourText(other), UnitDefName(other),
              "Receiving Faction", BehaviourText(receiverUID), receiver->Name, "Pop needed per unit",
              BehaviourText(popPerUnit)});
  return 0;
}

int32_t TScriptEngine::SetScorchEarthInfos(const TScriptParams& params) {
  // Either one word or all nine. The single word is not compared with NULL, so any word there
  // clears the settings.
  if (params.size() != 1 && params.size() != 9) {
    ReportLine({"=> SetScorchEarthInfos, Syntax is either SetScorchEarthInfos = "
                "SupplyLossPercent|PillageChance|DepotBurnChance|FortBurnChance|VillageBurnChance|PlaceHolder1|"
                "PlaceHolder2|PlaceHolder3|PlaceHolder4 OR SetScorchEarthInfos = NULL"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetScorchEarthInfos command, no faction selected"});
    return 1;
  }
  // The one-word form clears the settings; its report shows the five zeros stored.
  std::vector<std::string> shown(5, "0");
  // Only the first five words are used. The four placeholders have to be present for the count but
  // are not read.
  if (params.size() == 9) shown.assign(params.begin(), params.begin() + 5);
  // The numbers are taken from the same texts the report prints, so the report shows the words as
  // the script wrote them.
  SelFaction->SetScorchEarthInfos(BehaviourNumber(shown[0]), BehaviourNumber(shown[1]), BehaviourNumber(shown[2]),
                                  BehaviourNumber(shown[3]), BehaviourNumber(shown[4]));
  ReportLine({"SetScorchEarthInfos", SelFaction->GetFactionName(), "SupplyLossPercent:", shown[0],
              "PillageChance:", shown[1], "DepotBurnChance:", shown[2], "FortBurnChance:", shown[3],
              "VillageBurnChance:", shown[4]});
  return 0;
}

// ---- Per-region lists ----

namespace {

// Sets each (region, value) pair of the list in order; a value of 0 leaves the region without an entry.
int32_t SetRegionValues(TScriptEngine& engine, const TScriptParams& params, TDoubleList TFaction::*member,
                        const RegionListAction& action) {
  // One routine serves four lists, with the pointer to member choosing which list of the faction
  // is written. A missing faction is only a warning here and returns 0, unlike in the other
  // actions of this group. An empty list of pairs passes and does nothing.
  const std::string name = action.name;
  if (!engine.SelFaction) {
    engine.ReportLine({"[Warning] " + name + ": No faction selected"});
    return 0;
  }
  if (params.size() % 2 != 0) {
    engine.ReportLine({"=> " + name + ": Need to give pairs of Region UID & " + action.valueWord + "."});
    return 1;
  }
  TDoubleList& list = engine.SelFaction->*member;
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    const int32_t regionUID = BehaviourNumber(params[i]);
    const int32_t value = BehaviourNumber(params[i + 1]);
    // A bad region ends the action at once, but the pairs before it have been written and stay.
    if (!RegionDefs || regionUID < 0 || regionUID >= RegionDefs->Count()) {
      engine.ReportLine({"=> " + name + ": The Region UID is not valid."});
      return 1;
    }
    // The old entry is removed before the new one is added, so a region has its value replaced,
    // never summed. The pairs 12|5|12|8 leave 8 for region 12, and 12|5|12|0 leave it without an
    // entry. Negative values are stored.
    const int32_t index = list.IndexOfKey(regionUID);
    if (index >= 0) list.Delete(index);
    if (value != 0) list.Add(regionUID, value);
    engine.ReportLine({name + ":", engine.SelFaction->GetFactionName(), BehaviourRegionName(regionUID),
                       action.valueWords, BehaviourText(value)});
  }
  return 0;
}

}  // namespace

int32_t TScriptEngine::SetNavalPool(const TScriptParams& params) {
  return SetRegionValues(*this, params, &TFaction::ConvoyBoxes, {"SetNavalPools", "value", "Naval Pools set to:"});
}

int32_t TScriptEngine::SetBlockades(const TScriptParams& params) {
  return SetRegionValues(*this, params, &TFaction::BlockadeZones, {"SetBlockades", "value", "Naval Pools set to:"});
}

// Shares SetRegionValues with the pool actions, so despite its name it replaces the region's
// modifier, and a modifier of 0 removes it.
int32_t TScriptEngine::AddHarborNoBlock(const TScriptParams& params) {
  return SetRegionValues(*this, params, &TFaction::HarboursNoBlock,
                         {"AddHarborNoBlock", "modifier", "Blockade modifier set to:"});
}

int32_t TScriptEngine::AddHarborBlockaded(const TScriptParams& params) {
  return SetRegionValues(*this, params, &TFaction::HarboursBlockaded,
                         {"AddHarborBlockaded", "modifier", "Blockade modifier set to:"});
}

// ---- Morale levels ----

namespace {

// Sets both levels, or adds to both. The two are handled separately and not compared, so a lose
// level above the win level is stored as given.
int32_t SetMorale(TScriptEngine& engine, const TScriptParams& params, bool add) {
  const std::string name = add ? "Change Morale Levels" : "Set Morale Levels";
  if (params.size() != 2) {
    engine.ReportLine({"=> " + name + " , Syntax is " + (add ? "ChgMoraleLevels" : "SetMoraleLevels") +
                       " = Lose_Level;Win_Level"});
    return 1;
  }
  TFaction* faction = engine.SelFaction;
  if (!faction) {
    engine.ReportLine({"=> " + name + ": No faction selected"});
    return 1;
  }
  const int32_t lose = BehaviourNumber(params[0]);
  const int32_t win = BehaviourNumber(params[1]);
  // The levels have no bounds; a sum beyond the integer range stays at its end.
  auto combine = [add](int32_t current, int32_t value) {
    // The sum is formed in 64 bits, since adding two 32-bit numbers directly could overflow. A
    // level of 2147483640 changed by 10 becomes 2147483647.
    const int64_t result = add ? static_cast<int64_t>(current) + value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
  };
  faction->MoraleLoseLevel = combine(faction->MoraleLoseLevel, lose);
  faction->MoraleWinLevel = combine(faction->MoraleWinLevel, win);
  engine.ReportLine({name + ":", faction->GetFactionName(), "Lose = ", BehaviourText(faction->MoraleLoseLevel),
                     "Win = ", BehaviourText(faction->MoraleWinLevel)});
  return 0;
}

}  // namespace

int32_t TScriptEngine::SetMoraleLevels(const TScriptParams& params) { return SetMorale(*this, params, false); }
int32_t TScriptEngine::ChgMoraleLevels(const TScriptParams& params) { return SetMorale(*this, params, true); }

// ---- Unit force pool and pool ratios ----

namespace {

// Writes two things for one unit definition: its force pool, set or changed, and its ratio in
// UnitPoolFigures, which is replaced in both modes. Checks come first, so a refusal changes
// neither.
int32_t SetUnitPool(TScriptEngine& engine, const TScriptParams& params, bool add) {
  const std::string keyword = add ? "ChgUnitPoolInfos" : "SetUnitPoolInfos";
  if (params.size() < 2) {
    engine.ReportLine({add ? "=> ChgUnitPoolInfos, need to have 2 or 3 parameters: Alias of UnitDef, variation of "
                             "Force Pool[, AI Pool Ratios]"
                           : "=> SetUnitPoolInfos, need to have exactly 3 parameters: Alias of UnitDef, variation of "
                             "Force Pool [, AI Pool Ratios]"});
    return 1;
  }
  TFaction* faction = engine.SelFaction;
  if (!faction) {
    engine.ReportLine({"=> " + keyword + " command, no faction selected"});
    return 1;
  }
  // Falls back to -1 and not to 0 as BehaviourNumber does, because 0 is a valid definition: an
  // unreadable alias must fail the test below, not alter unit 0.
  const int32_t unitDef = StrToIntSafe(params[0], true, -1);
  const int32_t amount = BehaviourNumber(params[1]);
  // The ratio is read only when there are exactly three parameters; otherwise it is 100.
  const int32_t ratio = params.size() == 3 ? BehaviourNumber(params[2]) : DefaultPoolRatio;
  if (!IsUnitDefUID(unitDef)) {
    engine.ReportLine({"=> " + keyword +
                           " command, the UnitDef UID given is either negative or above the units definitions UID. ",
                       BehaviourText(unitDef)});
    return 1;
  }
  if (add)
    faction->ChangeForcePool(unitDef, amount);
  else
    faction->SetForcePool(unitDef, amount);
  // Removing first avoids a second entry for the same unit. A ratio below 1 adds nothing back, so
  // "ChgUnitPoolInfos" with a third parameter of 0 changes the pool and leaves the unit without a
  // ratio.
  const int32_t index = faction->UnitPoolFigures.IndexOfKey(unitDef);
  if (index >= 0) faction->UnitPoolFigures.Delete(index);
  if (ratio >= 1) faction->UnitPoolFigures.Add(unitDef, ratio);
  // The pool is read back from the faction, so after a change the report shows the resulting limit
  // and not the variation.
  engine.ReportLine({keyword, faction->GetFactionName(), "New Force Pool for unit (UID/Name) is", BehaviourText(unitDef),
                     UnitDefName(unitDef), BehaviourText(faction->GetUnitPoolLimit(unitDef, false)),
                     "New Pool Ratio is", BehaviourText(ratio), "%"});
  return 0;
}

}  // namespace

int32_t TScriptEngine::SetUnitPoolInfos(const TScriptParams& params) { return SetUnitPool(*this, params, false); }
int32_t TScriptEngine::ChgUnitPoolInfos(const TScriptParams& params) { return SetUnitPool(*this, params, true); }

// ---- Maximum entrenchment ----

int32_t TScriptEngine::SetFacMaxEntrench(const TScriptParams& params) {
  // Works on the selected faction or, when none is selected, on all of them. A missing selection
  // is therefore no error here, and a script that means one faction must select it first.
  if (params.size() != 1) {
    ReportLine({"=> Set Faction Max Entrench Level: Syntax is SetFacMaxEntrench = Value"});
    return 1;
  }
  const int32_t value = BehaviourNumber(params[0]);
  if (SelFaction) {
    SelFaction->BaseMaxEntrench = value;
    // Reports what GetMaxEntrench answers, not the base value just written.
    ReportLine({"SetFacMaxEntrench:", SelFaction->GetFactionName(), "Max Level of entrenchments is:",
                BehaviourText(SelFaction->GetMaxEntrench())});
    return 0;
  }
  // Without a game or a faction table the loop does not run; the report is still written and the
  // result is 0.
  TFactions* factions = Owner ? Owner->Factions : nullptr;
  for (int32_t f = 0; factions && f < factions->Count(); ++f)
    if (TFaction* faction = factions->GetFaction(f)) faction->BaseMaxEntrench = value;
  ReportLine({"SetFacMaxEntrench:", "All factions Max Level of entrenchments is:", params[0]});
  return 0;
}

}  // namespace tolk
