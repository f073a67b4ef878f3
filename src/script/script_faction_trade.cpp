// Script actions on a faction's trade and economy coefficients: its sales and purchases in a trade area, and per
// merchandise its intrinsic production coefficient and its discovery percentage.
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "factions/faction.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// The advanced economy rule, under which a faction has its own coefficients per merchandise.
constexpr int32_t AdvancedEconomyMode = 2;

int32_t MerchandiseCount() {
  const TMerchandises* table = GameMerchandises();
  return table ? table->Count() : 0;
}

std::string MerchandiseName(int32_t uid) {
  const TMerchandise* merchandise = GameMerchandise(uid);
  return merchandise ? merchandise->Name : std::string();
}

// A piece that reads as a whole number, the way StrToIntSafe accepts it; false leaves value alone.
bool ReadWholeNumber(const std::string& piece, int32_t& value) {
  const std::string trimmed = Trim(piece);
  if (trimmed.empty()) return false;
  for (char c : trimmed)
    if ((c < '0' || c > '9') && c != '-') return false;
  return TryParseInteger(trimmed, value);
}

// The texts that tell the sale keyword from the purchase keyword.
struct TTradeKeyword {
  const char* Key;
  const char* DoneWords;  // an entry remains
  const char* GoneWords;  // no entry remains
  bool Sale;
};

constexpr TTradeKeyword SaleKeyword{"ChangeSellTransaction", "is sold by", "is not sold anymore by", true};
constexpr TTradeKeyword PurchaseKeyword{"ChangeBuyTransaction", "is bought by", "is not bought anymore by", false};

int32_t ChangeTransaction(TScriptEngine& engine, const TScriptParams& params, const TTradeKeyword& keyword) {
  const std::string key = keyword.Key;
  int32_t errors = 0;
  if (params.size() != 4) {
    engine.ReportLine({"=> " + key + " command, erroneous number of params (need 4), Syntax is: " + key +
                           " = <AreaUID>; <ResourceUID>; <Amount>; <Price_Or-1>",
                       IntToText(static_cast<int64_t>(params.size()))});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + key + " command, no faction selected"});
    ++errors;
  }
  if (params.size() != 4) return errors;

  const int32_t areaUID = StrToIntSafe(params[0], true, -1);
  const int32_t merchandise = StrToIntSafe(params[1], true, -1);
  const int32_t price = StrToIntSafe(params[3], true, -1);
  if (areaUID < 0 || !Areas || areaUID >= Areas->Count()) {
    engine.ReportLine({"=> " + key + " command", "Area alias is not an integer (erroneous alias) or is not a valid area."});
    ++errors;
  }
  if (merchandise < 0 || merchandise >= MerchandiseCount()) {
    engine.ReportLine(
        {"=> " + key + " command", "Resource alias is not an integer (erroneous alias) or is not a valid resource."});
    ++errors;
  }
  // A mistyped amount (an alias that did not resolve) would otherwise read as a huge negative change and quietly
  // wipe out the faction's whole entry.
  int32_t amount = 0;
  if (!ReadWholeNumber(params[2], amount)) {
    engine.ReportLine({"=> " + key + " command", "Amount is not an integer, nothing changed:", Trim(params[2])});
    ++errors;
  }
  if (errors > 0) return errors;

  TFaction& faction = *engine.SelFaction;
  const TEcoResourceInfos* entry = nullptr;
  if (keyword.Sale) {
    faction.ChangeResourceSold(areaUID, merchandise, false, price, amount);
    entry = faction.FindSale(merchandise, areaUID);
  } else {
    faction.ChangeResourceBought(areaUID, merchandise, true, price, amount);
    entry = faction.FindPurchase(merchandise, areaUID);
  }
  const TArea* area = Areas->Get(areaUID);
  const std::string areaName = area ? area->Name : std::string();
  if (entry)
    engine.ReportLine({key, "This resource:", MerchandiseName(merchandise), keyword.DoneWords, faction.GetFactionName(),
                       "in", IntToText(areaUID), areaName, "with this amount:", IntToText(entry->Quantity),
                       "and Price:", IntToText(entry->GetUnitPrice())});
  else
    engine.ReportLine({key, "This resource:", MerchandiseName(merchandise), keyword.GoneWords, faction.GetFactionName(),
                       "in", IntToText(areaUID), areaName});
  return 0;
}

// The texts and the faction operations of the two coefficient keywords.
struct TCoefficientKeyword {
  const char* Key;
  const char* Syntax;
  const char* ChangedWords;
  void (TFaction::*Change)(int32_t, int32_t);
  int32_t (TFaction::*Read)(int32_t) const;
};

const TCoefficientKeyword IntrProdKeyword{
    "ChangeIntrProd", "ChangeIntrProd = ResAlias; Coeff<;FAC1><;FAC2> ..", " coefficient changed to ",
    &TFaction::ChangeIntrinsicProdCoeff, &TFaction::GetIntrinsicProdCoeff};
const TCoefficientKeyword DiscoveryKeyword{
    "ChangeResDiscovery", "ChangeResDiscovery = ResAlias; Perc<;FAC1><;FAC2> ..", " % changed to ",
    &TFaction::ChangeResDiscoveryPerc, &TFaction::GetResDiscoveryPerc};

int32_t ChangeCoefficient(TScriptEngine& engine, const TScriptParams& params, const TCoefficientKeyword& keyword) {
  const std::string key = keyword.Key;
  int32_t errors = 0;
  if (rulEconomyMode < AdvancedEconomyMode) {
    engine.ReportLine({"=> " + key + " command, Rule Advanced Economy is not active. Command ignored."});
    ++errors;
  }
  if (!engine.SelFaction && params.size() <= 2) {
    engine.ReportLine({"=> " + key + " command, no faction selected."});
    ++errors;
  }
  if (params.size() < 2) {
    engine.ReportLine({"=> " + key + " command, erroneous number of params, Syntax is: " + keyword.Syntax});
    return errors + 1;
  }
  const int32_t merchandise = StrToIntSafe(params[0], true, -1);
  const int32_t value = StrToIntSafe(params[1], true, 0);
  if (merchandise < 0 || merchandise >= MerchandiseCount()) {
    engine.ReportLine({"=> " + key + " command, invalid resource UID, found:", Trim(params[0])});
    ++errors;
  }
  if (errors > 0) return errors;

  const std::string name = MerchandiseName(merchandise);
  if (params.size() == 2) {
    TFaction& faction = *engine.SelFaction;
    (faction.*keyword.Change)(merchandise, value);
    engine.ReportLine({key + " command (Single Faction), Resource", name, keyword.ChangedWords,
                       IntToText((faction.*keyword.Read)(merchandise))});
    return 0;
  }
  // Factions named by tag: the selection plays no part, and a tag that names no faction is only a warning.
  for (size_t i = 2; i < params.size(); ++i) {
    TFaction* faction = engine.FindFactionByTag(params[i]);
    if (!faction) {
      engine.ReportLine({"=> [Warning] " + key + " command, Faction not found", params[i]});
      continue;
    }
    (faction->*keyword.Change)(merchandise, value);
    engine.ReportLine({key + " command", faction->GetFactionName(), "Resource", name, keyword.ChangedWords,
                       IntToText((faction->*keyword.Read)(merchandise))});
  }
  return 0;
}

}  // namespace

int32_t TScriptEngine::ChangeSellTransaction(const TScriptParams& params) {
  return ChangeTransaction(*this, params, SaleKeyword);
}

int32_t TScriptEngine::ChangeBuyTransaction(const TScriptParams& params) {
  return ChangeTransaction(*this, params, PurchaseKeyword);
}

int32_t TScriptEngine::ChangeIntrProd(const TScriptParams& params) {
  return ChangeCoefficient(*this, params, IntrProdKeyword);
}

int32_t TScriptEngine::ChangeResDiscovery(const TScriptParams& params) {
  return ChangeCoefficient(*this, params, DiscoveryKeyword);
}

}  // namespace tolk
