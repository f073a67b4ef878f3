// Script actions that add to a faction's pools and assets, to a region's supply stocks and to its external
// production, and to a faction's engagement points.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Adds signed script amounts to faction pools, region stocks and productions, merchandise assets
// and engagement points. The keywords check their line first and change nothing while an error
// stands. Single-pool keywords share ChangeFactionPool, which gets each pool's texts, floor and
// accessors as a record, while the region keywords collect their errors and read all amounts
// before the first change. Apart from merchandise, which the faction adds up itself, new values go
// through PoolSum. The reports read the value back after the change, so they show what was stored
// rather than what was asked for.
constexpr int32_t NoPoolFloor = std::numeric_limits<int32_t>::min();
// Fills the place of a piece that could not be read. Callers go by the allIntegers flag and do not
// test for this value.
constexpr int32_t PoolNotInteger = std::numeric_limits<int32_t>::min();

// One faction pool a single-amount keyword changes.
struct TPoolKeyword {
  const char* Name;     // in the messages and the report
  const char* Label;    // before the new value in the report
  const char* Syntax;   // after the count message
  int32_t Floor;        // NoPoolFloor: the pool may go below 0
  // Called before the change to get the old value and again after Set for the report.
  std::function<int32_t(TFaction&)> Get;
  std::function<void(TFaction&, int32_t)> Set;
};

// An amount piece: text that is no number would read as 0 and report a change that was never made, so it is an
// error line.
bool PoolAmount(TScriptEngine& engine, const std::string& keyword, const std::string& piece, int32_t& amount) {
  // Blanks around the number are allowed, and amount is used only when this returns true.
  if (TryParseInteger(Trim(piece), amount)) return true;
  engine.ReportLine({"=> " + keyword + " command, Amount is not a number:", piece});
  return false;
}

// The pool plus the amount, at least the floor; summed in 64 bits so that a pool near the integer range stops at
// its end instead of wrapping.
int32_t PoolSum(int32_t current, int32_t amount, int32_t floor) {
  // For example, 2147483000 plus 1000 gives 2147483647.
  const int64_t sum = std::clamp<int64_t>(static_cast<int64_t>(current) + amount, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max());
  // NoPoolFloor is the lower end of the range, so it changes nothing here. A pool that is already
  // below its floor is lifted to it, even by an amount of 0.
  return static_cast<int32_t>(std::max<int64_t>(sum, floor));
}

// Stops at the first error with 1 and leaves the pool untouched. The order of the checks matters,
// since params[0] and the selected faction are used without further tests below.
int32_t ChangeFactionPool(TScriptEngine& engine, const TScriptParams& params, const TPoolKeyword& pool) {
  const std::string name = pool.Name;
  if (params.size() != 1) {
    engine.ReportLine({"=> " + name + ", need to have exactly one parameter: " + pool.Syntax});
    return 1;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + name + " command, no faction selected"});
    return 1;
  }
  int32_t amount = 0;
  if (!PoolAmount(engine, name, params[0], amount)) return 1;
  TFaction& faction = *engine.SelFaction;
  pool.Set(faction, PoolSum(pool.Get(faction), amount, pool.Floor));
  engine.ReportLine({name, faction.GetFactionName(), pool.Label, IntToText(pool.Get(faction))});
  return 0;
}

// The integer pieces of a region line; PoolNotInteger for a piece that is no integer.
std::vector<int32_t> IntegerPieces(const TScriptParams& params, bool& allIntegers) {
  // Keeps one value for each piece, in the order of the line, so callers can index the result by
  // parameter position even when a piece is bad.
  std::vector<int32_t> values;
  allIntegers = true;
  for (const std::string& piece : params) {
    int32_t value = PoolNotInteger;
    // The piece is passed as written, without the Trim that PoolAmount applies.
    if (!StrToIntChecked(piece, value, PoolNotInteger)) allIntegers = false;
    values.push_back(value);
  }
  return values;
}

// Goes by the region definitions, not by the region's own data; without loaded definitions no
// region counts as land.
bool IsLandRecord(const TRegion& region) { return RegionDefs && RegionDefs->IsLandRegion(region.UID); }

// Gives an empty name when the table or the entry is missing, so a report can still be written.
std::string AssetName(const TMerchandises* merchandises, int32_t uid) {
  const TMerchandise* merchandise = merchandises ? merchandises->Get(uid) : nullptr;
  return merchandise ? merchandise->Name : std::string();
}

}  // namespace

// ---- Single pools ----

int32_t TScriptEngine::ChangeRailPool(const TScriptParams& params) {
  // The floor of 0 means that a script can take more than there is: a pool of 10 changed by -15
  // ends at 0.
  return ChangeFactionPool(*this, params,
                           {"ChangeRailPool", "New rail pool is", "Amount of RailPool points given (or substracted)", 0,
                            [](TFaction& f) { return f.GetRailPool(); },
                            [](TFaction& f, int32_t v) { f.SetRailPool(v); }});
}

int32_t TScriptEngine::ChangeRiverPool(const TScriptParams& params) {
  return ChangeFactionPool(*this, params,
                           {"ChangeRiverPool", "New river pool is", "Amount of Riverpool points given (or substracted)",
                            0, [](TFaction& f) { return f.GetRiverPool(); },
                            [](TFaction& f, int32_t v) { f.SetRiverPool(v); }});
}

int32_t TScriptEngine::ChangeMoneyPool(const TScriptParams& params) {
  // Money has no floor, so a script can push a faction into debt: 100 changed by -250 gives -150.
  return ChangeFactionPool(
      *this, params,
      {"ChangeMoneyPool", "New money reserve is",
       "Amount of Money points given (or substracted) to the current faction", NoPoolFloor,
       [](TFaction& f) { return f.GetMoney(); }, [](TFaction& f, int32_t v) { f.SetMoney(v); }});
}

int32_t TScriptEngine::ChangeWSUPool(const TScriptParams& params) {
  return ChangeFactionPool(*this, params,
                           {"ChangeWSUPool", "New WSU pool is",
                            "Amount of WSU points given (or substracted) to the current faction", 0,
                            [](TFaction& f) { return f.GetWSU(); }, [](TFaction& f, int32_t v) { f.SetWSU(v); }});
}

int32_t TScriptEngine::ChangeConscriptPool(const TScriptParams& params) {
  return ChangeFactionPool(
      *this, params,
      {"ChangeConscriptPool", "New Conscripts pool is",
       "Amount of Conscripts points given (or substracted) to the current faction", 0,
       [](TFaction& f) { return f.GetConscripts(); }, [](TFaction& f, int32_t v) { f.SetConscripts(v); }});
}

int32_t TScriptEngine::ChangePriceInc(const TScriptParams& params) {
  // The index may be negative, but not below -90: -80 changed by -20 would be -100 and is kept at
  // -90.
  return ChangeFactionPool(
      *this, params,
      {"ChangePriceInc", "New Price Increase index is",
       "Amount of Price Increase points given (or substracted) to the current faction", -90,
       [](TFaction& f) { return f.GetInflation(); }, [](TFaction& f, int32_t v) { f.SetInflation(v); }});
}

int32_t TScriptEngine::ChangeFacMorale(const TScriptParams& params) {
  // The log lines say "ChangeMorale", not the method's name, so search for that word when reading
  // a report.
  return ChangeFactionPool(
      *this, params,
      {"ChangeMorale", "New National Morale is",
       "Amount of National Morale points given (or substracted) to the current faction", 0,
       [](TFaction& f) { return f.GetMorale(); }, [](TFaction& f, int32_t v) { f.SetMorale(v); }});
}

// ---- Region stocks and external production ----

int32_t TScriptEngine::ChangeSupply(const TScriptParams& params) {
  // Errors are counted rather than returned at once, so one run shows the script's author
  // everything wrong with the line.
  int32_t errors = 0;
  const bool countOk = params.size() == 3;
  if (!countOk) {
    ReportLine({"=> Change Supply command, erroneous number of params, Syntax is: ChangeSupply = GenSupply; Ammo; "
                "Power"});
    ++errors;
  }
  if (rulSupply != 2) {
    ReportLine({"=> Change Supply command, not in advanced supply."});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> Change Supply command, no region selected"});
    ++errors;
  }
  // Starts as true so that a line with the wrong count, whose pieces are not read, does not also
  // get the integer error.
  bool integers = true;
  const std::vector<int32_t> amounts = countOk ? IntegerPieces(params, integers) : std::vector<int32_t>();
  if (!integers) {
    ReportLine({"=> Change Supply command", "One or more amount is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  // A region that is not land is no script error: the line is logged as ignored and 0 is returned.
  if (!IsLandRecord(*SelRegion)) {
    ReportLine({"Change Supply Command ignored:", SelRegion->GetName(), "is a non land region"});
    return 0;
  }
  TRegionCmn* common = SelRegion->GetCommon();
  if (!common) return 0;
  // The order is that of the parameters and of the stock kinds 0 to 2; the loop uses one index for
  // all three.
  static const char* const labels[3] = {"SupplyStock in ", "AmmoStock in ", "PowerStock in "};
  for (int32_t kind = 0; kind < 3; ++kind) {
    const int32_t amount = amounts[static_cast<size_t>(kind)];
    // An amount of 0 leaves that stock alone and writes no report, so "0; 50; 0" touches only the
    // ammunition.
    if (amount == 0) continue;
    // PoolSum sets no floor here, so any lower limit is up to SetStockOfKind.
    common->SetStockOfKind(kind, PoolSum(common->StockOfKind(kind), amount, NoPoolFloor));
    ReportLine({labels[kind], SelRegion->GetName(), "set to", IntToText(common->StockOfKind(kind))});
  }
  return 0;
}

int32_t TScriptEngine::ChangeAssetsProd(const TScriptParams& params) {
  int32_t errors = 0;
  const bool countOk = params.size() == 6;
  if (!countOk) {
    ReportLine({"=> Change Assets Production command, erroneous number of params, Syntax is: ChangeAssetsProd = "
                "Supply; Ammo; Power; Money; WSU; Conscript"});
    ++errors;
  }
  if (!SelRegion) {
    ReportLine({"=> Change Assets Production command, no region selected"});
    ++errors;
  }
  bool integers = true;
  // The pieces are read only when there are six; any other count has already raised an error, so
  // the loop below can index all six amounts.
  const std::vector<int32_t> amounts = countOk ? IntegerPieces(params, integers) : std::vector<int32_t>();
  if (!integers) {
    ReportLine({"=> Change Assets Production command", "One or more amount is not an integer"});
    ++errors;
  }
  if (errors > 0) return errors;
  TRegionCmns* commons = RegionCommons();
  TRegionCmn* common = SelRegion->GetCommon();
  // The order counts: commons is tested before HasStructures is called on it. A region that fails
  // any part is logged and skipped without an error.
  if (!IsLandRecord(*SelRegion) || !commons || !commons->HasStructures(SelRegion->UID) || !common) {
    ReportLine({"Change Assets Production Command ignored:", SelRegion->GetName(),
                "has no structure or is a water region"});
    return 0;
  }
  // The supply, ammunition and power productions are plain numbers; the money, war supply and conscript
  // productions stop at 0 in their setters.
  struct TProduction {
    const char* Label;
    // Get and Set hide whether a production is a plain field or has a setter, so one loop can
    // serve all six.
    std::function<int32_t()> Get;
    std::function<void(int32_t)> Set;
  };
  // The rows must stay in the order of the parameters, because row i takes amounts[i].
  const TProduction productions[6] = {
      {"(External) Supply Generation in ", [common] { return common->SupplyProd; },
       [common](int32_t v) { common->SupplyProd = v; }},
      {"(External) Ammo Production in ", [common] { return common->AmmoProd; },
       [common](int32_t v) { common->AmmoProd = v; }},
      {"(External) Power Points in ", [common] { return common->PowerProd; },
       [common](int32_t v) { common->PowerProd = v; }},
      {"(External) Money Generation in ", [common] { return common->MoneyProd; },
       [common](int32_t v) { common->SetMoneyProd(v); }},
      {"(External) War Supply Production in ", [common] { return common->WSUProd; },
       [common](int32_t v) { common->SetWSUProd(v); }},
      {"(External) Conscripts Points in ", [common] { return common->ConsProd; },
       [common](int32_t v) { common->SetConsProd(v); }},
  };
  for (size_t i = 0; i < 6; ++i) {
    if (amounts[i] == 0) continue;
    productions[i].Set(PoolSum(productions[i].Get(), amounts[i], NoPoolFloor));
    // Read again through Get, since a setter may have stored something other than the sum it was
    // given.
    ReportLine({productions[i].Label, SelRegion->GetName(), "changed to", IntToText(productions[i].Get())});
  }
  return 0;
}

// ---- Assets by merchandise ----

int32_t TScriptEngine::ChangeResStock(const TScriptParams& params) {
  // The number of pieces chooses the target: two change the selected faction, three change the
  // factions of one kind, and four or more change the factions named by tag.
  if (params.size() < 2) {
    ReportLine({"=> ChangeResStock command, erroneous number of params, Syntax is: ChangeResStock = ResAlias; "
                "Amount<;FAC1><;FAC2> .."});
    return 1;
  }
  const TMerchandises* merchandises = Owner ? Owner->Merchandises.get() : nullptr;
  // The fallback is -1, not 0, so an alias that did not resolve is refused instead of changing
  // merchandise 0.
  const int32_t asset = StrToIntSafe(params[0], true, -1);
  if (!merchandises || asset < 0 || asset >= merchandises->Count()) {
    ReportLine({"=> ChangeResStock command, invalid resource UID, found:", IntToText(asset)});
    return 1;
  }
  int32_t amount = 0;
  if (!PoolAmount(*this, "ChangeResStock", params[1], amount)) return 1;
  const std::string assetName = AssetName(merchandises, asset);
  // Shared by the forms that can reach several factions; its report names the faction, which the
  // single-faction report does not.
  auto change = [&](TFaction& faction) {
    faction.ChangeResource(asset, amount);
    ReportLine({"ChangeResStock command", faction.GetFactionName(), "Resource", assetName, "changed to",
                IntToText(faction.GetResource(asset))});
  };
  if (params.size() == 2) {
    // With no faction selected there is nobody to change: saying so beats a report of a change never made.
    if (!SelFaction) {
      ReportLine({"=> ChangeResStock command, no faction selected"});
      return 1;
    }
    SelFaction->ChangeResource(asset, amount);
    ReportLine({"ChangeResStock command (Single Faction), Resource", assetName, "changed to",
                IntToText(SelFaction->GetResource(asset))});
    return 0;
  }
  if (params.size() == 3) {
    // With exactly three pieces the last is read as a kind number, so one tag on its own is
    // refused here; tags need at least two in the line.
    const int32_t kind = StrToIntSafe(params[2], true, -1);
    if (kind == -1) {
      ReportLine({"=> ChangeResStock command, Erroneous faction kind", params[2]});
      return 1;
    }
    TFactions* factions = Owner ? Owner->Factions : nullptr;
    if (!factions) return 0;
    for (int32_t i = 0; i < factions->Count(); ++i)
      if (TFaction* faction = factions->GetFaction(i); faction && faction->GetFactionKind() == kind) change(*faction);
    return 0;
  }
  // An unknown tag gives a warning and the loop goes on, so the factions found are still changed
  // and the result stays 0. A tag written twice gets the amount twice.
  for (size_t i = 2; i < params.size(); ++i) {
    if (TFaction* faction = FindFactionByTag(params[i]))
      change(*faction);
    else
      ReportLine({"=> [Warning] ChangeResStock command, Faction not found", params[i]});
  }
  return 0;
}

// ---- Engagement points ----

int32_t TScriptEngine::ChgFacEngagementPts(const TScriptParams& params) {
  // Takes either a plain amount or an integer variable with a percentage of it to add. The first
  // checks are collected and reported together; an amount that is no number is found only after
  // them.
  int32_t errors = 0;
  if (rulEngagementPts == 0) {
    ReportLine({"=> ChgFacEngagementPts command, game rule not activated, command ignored"});
    ++errors;
  }
  const bool countOk = params.size() == 1 || params.size() == 2;
  if (!countOk) {
    ReportLine({"=> ChgFacEngagementPts: Wrong number of Parameters. Syntax: ChgFacEngagementPts = Value or "
                "ChgFacEngagementPts = esvIntVar; Modifier in per cent"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgFacEngagementPts command, no faction selected"});
    ++errors;
  }
  // Only the form with two pieces takes a variable; a single piece must be a number.
  if (params.size() == 2 && !IsIntVar(params[0])) {
    ReportLine({"=> ChgFacEngagementPts: Parameter not recognized as an exposed var", params[0]});
    ++errors;
  }
  if (errors > 0) return errors;
  int32_t change = 0;
  if (params.size() == 1) {
    if (!PoolAmount(*this, "ChgFacEngagementPts", params[0], change)) return 1;
  } else {
    // A percentage that is no number reads as 0 and gives a change of 0.
    const double percent = StrToIntSafe(params[1], true, 0);
    // Worked out in floating point to keep the fraction for RandomRound: a variable of 7 at 50 per
    // cent gives 3.5, which becomes 3 or 4.
    change = RandomRound(static_cast<double>(GetIntVar(params[0])) * percent / 100.0);
  }
  // The points stop at 0: 3 points changed by -5 leave 0.
  SelFaction->SetEngagementPts(PoolSum(SelFaction->GetEngagementPts(), change, 0));
  ReportLine({"ChgFacEngagementPts", SelFaction->GetFactionName(), "New Nb. of Engagement Points are",
              IntToText(SelFaction->GetEngagementPts())});
  return 0;
}

}  // namespace tolk
