// Script actions on a faction's game-actor pool: setting or deleting an option's entry, and paying an option's cost.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"
#include "core/fields.h"
#include "core/strings.h"
#include "core/text_builders.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "script/script_engine.h"

namespace tolk {

// The range line of a game-actor UID shared with the option conditions; 1 when the UID is outside the actors.
namespace script_game_conds {
int32_t ReportActorRange(TScriptEngine& engine, const std::string& keyword, int32_t uid);
}  // namespace script_game_conds

namespace {

constexpr int32_t LowestActorUID = 5000;
constexpr int32_t HighestActorUID = 9999;

bool IsGameActorUID(int32_t uid) { return uid >= LowestActorUID && uid <= HighestActorUID; }

// The script keys of the cost counters.
struct TCostKey {
  std::string_view Key;
  AssetCounter Counter;
};
constexpr TCostKey ActorCostKeys[] = {
    {"MONEY", acMoney},
    {"CAPITAL", acCapital},
    {"STEEL", acSteel},
    {"COAL", acCoal},
    {"GOOD", acGoods},
    {"GOODS", acGoods},
    {"MINERAL", acMinerals},
    {"RARE", acRare},
    {"OIL", acOil},
    {"INFLATION", acInflation},
    {"PRICEINC", acInflation},
    {"DIPLOMAT", acDiplomats},
    {"MORALE", acMorale},
    {"VP", acVictoryPoints},
    {"PRESTIGE", acVictoryPoints},
    {"VPTOTAL", acVictoryPoints},
    {"CONSCRIPT", acConscripts},
    {"WARSUPPLY", acWarSupply},
    {"WSU", acWarSupply},
    {"RAILPOOL", acRailPool},
    {"RIVERPOOL", acRiverPool},
    {"ENGAGEMENTPTS", acEngagementPts},
    {"EP", acEngagementPts},
    {"FOREIGNENTRY", acForeignEntry},
};

struct TIntKey {
  std::string_view Key;
  int32_t TActorPoolRec::*Field;
};
constexpr TIntKey ActorIntKeys[] = {
    {"MAXUSE", &TActorPoolRec::MaxUse},       {"MAXCHOICES", &TActorPoolRec::MaxChoices},
    {"RESETFREQ", &TActorPoolRec::ResetFreq}, {"PARAM1", &TActorPoolRec::Param1},
    {"PARAM2", &TActorPoolRec::Param2},       {"PARAM3", &TActorPoolRec::Param3},
};

struct TTextKey {
  std::string_view Key;
  std::string TActorPoolRec::*Field;
};
constexpr TTextKey ActorTextKeys[] = {
    {"IMAGEID", &TActorPoolRec::ImageID},         {"TITLE", &TActorPoolRec::Title},
    {"MSGSTRING", &TActorPoolRec::MsgString},     {"TOOLSTRING", &TActorPoolRec::ToolString},
    {"SUBTYPE", &TActorPoolRec::SubType},         {"SPARAM1", &TActorPoolRec::SParam1},
    {"SPARAM2", &TActorPoolRec::SParam2},         {"SPARAM3", &TActorPoolRec::SParam3},
    {"TEXTCHOICE1", &TActorPoolRec::TextChoice1}, {"TEXTCHOICE2", &TActorPoolRec::TextChoice2},
    {"TEXTCHOICE3", &TActorPoolRec::TextChoice3}, {"TEXTCHOICE4", &TActorPoolRec::TextChoice4},
    {"TOOLCHOICE1", &TActorPoolRec::ToolChoice1}, {"TOOLCHOICE2", &TActorPoolRec::ToolChoice2},
    {"TOOLCHOICE3", &TActorPoolRec::ToolChoice3}, {"TOOLCHOICE4", &TActorPoolRec::ToolChoice4},
};

// Stores one pair of a SetActorPool line; a key that names no field is passed over.
void StoreActorPair(TActorPoolRec& pool, const std::string& piece, const std::string& value) {
  const std::string key = UpperCase(Trim(piece));
  for (const TCostKey& entry : ActorCostKeys)
    if (entry.Key == key) {
      pool.Cost.At(entry.Counter) = StrToIntSafe(value, true, 0);
      return;
    }
  for (const TIntKey& entry : ActorIntKeys)
    if (entry.Key == key) {
      pool.*entry.Field = StrToIntSafe(value, true, 0);
      return;
    }
  for (const TTextKey& entry : ActorTextKeys)
    if (entry.Key == key) {
      pool.*entry.Field = value;
      return;
    }
}

// The faction's stock as a cost record, the inflation counter holding the price rise still to come.
TAssetsRec StockOf(TFaction& faction) {
  TAssetsRec stock;
  AssetsListToRec(faction.GetResources(), stock);
  stock.Inflation = faction.PendingInflation;
  return stock;
}

}  // namespace

int32_t TScriptEngine::ChangeActorPool(const TScriptParams& params) {
  if (params.size() % 2 == 0) {
    ReportLine(
        {"=> SetActorPool, Specify an ActorUID and then a paired data (eg: an asset identifier and a value). "
         "Valid identifiers are: MaxUse, MaxChoices, ResetFreq, Title, ImageID, MsgString, Money, Conscript, "
         "WarSupply, Morale, VP, TextChoice(1 to 4), ToolChoice(1 to 4), Param(1 to 3), SParam (1 to 3), "
         "SubType"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SetActorPool command, no faction selected"});
    return 1;
  }
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  if (!IsGameActorUID(uid)) {
    ReportLine({"=> SetActorPool command, Erroneous Actor UID", IntToText(uid)});
    return 1;
  }
  // The line sets the whole entry: a field it does not name takes its default again.
  TActorPoolRec pool;
  ClearActorPoolRec(pool);
  for (size_t i = 1; i + 1 < params.size(); i += 2) StoreActorPair(pool, params[i], params[i + 1]);
  SelFaction->SetActorPool(uid, pool);
  if (pool.MaxUse <= 0) {
    ReportLine({"SetActorPool", SelFaction->GetFactionName(), "Actor Type:", IntToText(uid), "SubType:", pool.SubType,
                "has been deleted"});
    return 0;
  }
  ReportLine({"SetActorPool", SelFaction->GetFactionName(), "New Actor settings for Actor Type", IntToText(uid),
              IntToText(uid), "SubType:", pool.SubType, "are", "MaxUse:", IntToText(pool.MaxUse),
              "MaxChoices:", IntToText(pool.MaxChoices), "ResetFreq:", IntToText(pool.ResetFreq), "ImageID",
              pool.ImageID, "Cost:", CostToText(pool.Cost, false)});
  return 0;
}

int32_t TScriptEngine::PayOption(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.empty() || params.size() > 3) {
    ReportLine({"=> PayOption, syntax is: PayOption = <GameActorUID> [;<SubType>] [;ForceSpend]"});
    ++errors;
    if (params.empty()) return errors;
  }
  if (!SelFaction) {
    ReportLine({"=> PayOption: No faction selected"});
    return errors + 1;
  }
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  const std::string subType = params.size() >= 2 ? params[1] : std::string("NULL");
  const bool forceSpend = !FindParam("FORCESPEND", params).empty();
  errors += script_game_conds::ReportActorRange(*this, "PayOption", uid);
  TActorPoolRec pool;
  ClearActorPoolRec(pool);
  if (IsGameActorUID(uid)) SelFaction->GetActorPoolRec(uid, subType, pool);
  if (IsZeroCost(pool.Cost)) {
    ReportLine({"[WARNING] PayOption: Actor Pool not found or is a zero cost actor, so suspicious."});
    return errors;
  }
  const TAssetsRec before = StockOf(*SelFaction);
  const char* verb = "was NOT paid by faction";
  bool forced = false;
  if (SelFaction->CanChangeAssets(pool.Cost, 0)) {
    SelFaction->PayAssets(pool.Cost, 0, false);
    verb = "was paid by faction";
  } else if (forceSpend) {
    SelFaction->PayAssets(pool.Cost, 0, true);
    verb = "was paid partially (ForceSpent ON) by faction";
    forced = true;
  }
  const TAssetsRec after = StockOf(*SelFaction);
  std::vector<std::string> line = {"PayOption :",
                                   pool.Title,
                                   verb,
                                   IntToText(SelFaction->UID),
                                   SelFaction->GetFactionName(),
                                   "Faction assets are:",
                                   CostToText(after, false),
                                   "Option costs are:",
                                   CostToText(pool.Cost, false)};
  if (forced) {
    // A stock never goes below nothing: a forced payment takes what there is, and the report must say how much
    // that was rather than let the option's price pass for the amount spent.
    TAssetsRec paid;
    for (int counter = 0; counter < AssetCounterCount; ++counter)
      paid.At(counter) = static_cast<int32_t>(
          std::clamp<int64_t>(counter == acInflation ? static_cast<int64_t>(after.At(counter)) - before.At(counter)
                                                     : static_cast<int64_t>(before.At(counter)) - after.At(counter),
                              INT32_MIN, INT32_MAX));
    line.insert(line.end(), {"Really paid:", CostToText(paid, false)});
  }
  ReportLine(line);
  return errors;
}

}  // namespace tolk
