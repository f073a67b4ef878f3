// The economy module: loading the trade areas of TradeAreas.ini, the current prices and their save text, the trade volumes and the once-a-turn movement of the prices.
#include "factions/eco_module.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/percentages.h"
#include "core/random.h"
#include "core/strings.h"
#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "factions/game_links.h"
#include "factions/trade_entries.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// A raw pointer that owns nothing: setting a new module through SetGameEcoModule leaves the former
// one alive. The destructor of the module it points to sets it back to null, so GameEcoModule
// gives null between games and callers have to test for it.
TEcoModule* CurrentModule = nullptr;

// A plain decimal integer (an alias left unresolved, "$Name", is none).
bool DecimalField(std::string_view field, int32_t& value) {
  // The field is trimmed first, so spaces around the bars of a definition line do no harm. An
  // empty field is refused as well as an alias.
  const std::string_view text = TrimmedView(field);
  if (text.empty() || text.front() == '$') return false;
  return TryParseInteger(text, value);
}

// A UID without a definition is worth 0, so it adds nothing to a list's value unless the price
// table holds an entry for it.
int32_t BasePriceOf(int32_t uid) {
  const TMerchandise* def = GameMerchandise(uid);
  return def ? def->Price : 0;
}

}  // namespace

TEcoModule* GameEcoModule() { return CurrentModule; }
void SetGameEcoModule(TEcoModule* module) { CurrentModule = module; }

// ---- Trade areas ----

void TTradeAreaInfo::GetShippingFactions(std::vector<TFaction*>& list, bool clear) const {
  // Passing clear as false lets a caller gather the factions of several trade areas in one list.
  if (clear) list.clear();
  TGameSim* sim = GameSim();
  if (!sim || !sim->RegionCmns) return;
  std::vector<TFaction*> found;
  for (int32_t region : ConvoyBoxRegions) {
    sim->RegionCmns->GetCommerceFactionsList(region, found, true);
    // The search runs over the whole result list, so a faction with ships in two boxes, or already
    // listed before the call, appears once.
    for (TFaction* faction : found)
      if (std::find(list.begin(), list.end(), faction) == list.end()) list.push_back(faction);
  }
}

// Membership is read from the factions' own area lists and not from the regions they hold: a
// faction belongs when this area is among its metropolitan areas or its adjacent trade areas.
void TTradeAreaInfo::GetMemberFactions(std::vector<TFaction*>& list, bool clear) const {
  if (clear) list.clear();
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    // Factions of kind 3 take no part in trade here; GetAllSalesInArea leaves them out by the same
    // test.
    if (!faction || faction->GetFactionKind() == 3) continue;
    const bool member =
        std::find(faction->MetropolitanAreas.begin(), faction->MetropolitanAreas.end(), Area) !=
            faction->MetropolitanAreas.end() ||
        std::find(faction->AdjacentTradeAreas.begin(), faction->AdjacentTradeAreas.end(), Area) !=
            faction->AdjacentTradeAreas.end();
    if (member && std::find(list.begin(), list.end(), faction) == list.end()) list.push_back(faction);
  }
}

// The ships are counted through the faction's own region records, so a box it has no record of
// adds nothing. The sum runs in 64 bits and is bounded only at the end.
int32_t TTradeAreaInfo::GetCommerceShips(const TFaction& faction) const {
  if (!faction.Regions) return 0;
  int64_t total = 0;
  for (int32_t region : ConvoyBoxRegions)
    if (const TRegion* record = faction.Regions->Fetch(region, false)) total += record->GetCommerceShipsNb(false);
  return ClampToInt32(total);
}

// A faction is linked in one of three ways, tried in turn: its own commerce ships in a box of this
// area, the area being among its metropolitan or adjacent ones, or another faction carrying its
// trade. The last needs a search through all factions, so it comes after the two direct tests.
bool TTradeAreaInfo::IsLinked(const TFaction& faction) const {
  if (GetCommerceShips(faction) > 0) return true;
  const auto listed = [this](const std::vector<TArea*>& areas) {
    return Area && std::find(areas.begin(), areas.end(), Area) != areas.end();
  };
  if (listed(faction.MetropolitanAreas) || listed(faction.AdjacentTradeAreas)) return true;
  // The third way starts from the faction's capital and ends at this area's regions; without
  // either, or without a module to look up the capital's trade area, there is no link.
  if (faction.CapitalRegionUID < 0 || !Module || !Area) return false;
  // Another faction whose capital lies in this area and whose commerce ships
  // serve the trade area of this faction's capital carries its trade here.
  const TTradeAreaInfo* home = Module->GetTradeAreaOfRegion(faction.CapitalRegionUID);
  if (!home) return false;
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    const TFaction* other = factions.GetFaction(i);
    // The UID is compared as well as the pointer, so a second object bearing the same UID is not
    // taken for another faction.
    if (!other || other == &faction || other->UID == faction.UID || other->CapitalRegionUID < 0) continue;
    if (!Area->Contains(other->CapitalRegionUID)) continue;
    if (home->GetCommerceShips(*other) > 0) return true;
  }
  return false;
}

// ---- The module ----

TEcoModule::TEcoModule(TGameSim* owner) : Owner(owner) {
  // With no folder set the module is still valid, merely without trade areas: prices work, and
  // look-ups of an area return null.
  if (!TradeAreasFolder.empty()) LoadTradeAreas(TradeAreasFolder + "\\TradeAreas.ini");
}

TEcoModule::TEcoModule(TGameSim* owner, const std::string& tradeAreasFile) : Owner(owner) {
  LoadTradeAreas(tradeAreasFile);
}

TEcoModule::~TEcoModule() {
  // Areas and region definitions hold raw pointers to the trade areas, so these must be withdrawn
  // while the trade areas still exist; they are destroyed with the members, after this body has
  // run.
  UnlinkTradeAreas();
  if (CurrentModule == this) CurrentModule = nullptr;
}

// Each line reads as an area followed by its convoy boxes, split by bars: "12|340|341 // note"
// makes a trade area of area 12 with boxes 340 and 341. A bad line is logged and skipped without
// stopping the load, and a missing file leaves the module without areas and logs nothing.
void TEcoModule::LoadTradeAreas(const std::string& file) {
  try {
    if (!platform::FileExists(platform::NativePath(file))) return;
    std::string bytes;
    platform::ReadWholeFile(platform::NativePath(file), bytes);
    const std::vector<std::string> lines = SplitTextLines(bytes);
    // A file holding only blank lines and remarks counts as empty too. Without this check the loop
    // below would skip every line and the load would end without a word.
    const bool empty = std::all_of(lines.begin(), lines.end(),
                                   [](const std::string& l) { return Trim(l.substr(0, l.find("//"))).empty(); });
    if (empty) {
      WriteLog({"TEcoModule.Create", "Trade areas definition file exists, but is empty."},
               sysIsPrototype ? LogReporting : LogError);
      return;
    }
    for (const std::string& raw : lines) {
      // The remark is cut off before aliases are replaced, so a "$" inside a remark is never
      // looked up.
      std::string line = Trim(raw.substr(0, raw.find("//")));
      if (line.empty()) continue;
      TFileParser::ReplaceAliases(line, "$");
      const std::vector<std::string_view> fields = ExactFields(line, '|');
      int32_t areaUID = -1;
      if (fields.empty() || !DecimalField(fields[0], areaUID)) {
        // A line naming no area has nothing to make a trade area of.
        WriteLog({"TEcoModule.Create", "Unable to find the UID for Trade Area of alias", line}, LogError);
        continue;
      }
      // This value serves the message alone. The loop below parses the same field again, and a bad
      // first box does not reject the area.
      int32_t firstBox = 0;
      if (fields.size() >= 2 && !DecimalField(fields[1], firstBox))
        WriteLog({"TEcoModule.Create", "Unable to find the UID of the MTB for Trade Area of alias", line}, LogError);
      // Without an area table the last index is -1, so every UID fails the range test and Areas is
      // never dereferenced while null.
      const int32_t lastArea = Areas ? Areas->Count() - 1 : -1;
      if (areaUID < 0 || areaUID > lastArea) {
        WriteLog({"TEcoModule.Create", "This trade area", areaUID,
                  "is not defined as an area, check that all Trade Areas are correctly defined.", line},
                 LogError);
        continue;
      }
      auto tradeArea = std::make_unique<TTradeAreaInfo>();
      tradeArea->Module = this;
      tradeArea->AreaUID = areaUID;
      tradeArea->Area = Areas->Get(areaUID);
      if (tradeArea->Area) tradeArea->Name = tradeArea->Area->Name;
      for (size_t f = 1; f < fields.size(); ++f) {
        int32_t region = -1;
        if (!DecimalField(fields[f], region)) region = 0;
        if (region == 0) WriteLog({"TEcoModule.Create", "Wrong alias for a MTB in string", line}, LogError);
        // A negative number is passed over without a message and adds no box.
        if (region < 0) continue;
        if (!RegionDefs || region >= RegionDefs->Count()) {
          // A box beyond the map would be reached through every look-up of it.
          WriteLog({"TEcoModule.Create", "This convoy box region is not on the map, ignored:", region, line},
                   LogError);
          continue;
        }
        tradeArea->ConvoyBoxRegions.Add(region);
      }
      // This list grows in step with the trade areas because LinkTradeAreas searches it for
      // neighbours; a UID missing here would never be found as adjacent.
      TradeAreaUIDs.Add(areaUID);
      Add(std::move(tradeArea));
    }
    // Linking waits until all lines are read, since an area's neighbours may stand further down
    // the file. The pointers it hands out stay valid as the vector grows, because each trade area
    // is held by its own unique_ptr.
    LinkTradeAreas();
  } catch (const std::exception& e) {
    WriteLog({"TEcoModule.Create", "Exception caught:", e.what()}, LogError);
  }
}

// Three things are set here: the pointer from each area to its trade area, the neighbours of each
// trade area, and the marks on the regions. The first two need no map, so they come before the
// test of RegionDefs.
void TEcoModule::LinkTradeAreas() {
  for (const auto& tradeArea : areas_) {
    // When two lines name the same area, the first keeps the pointer.
    if (tradeArea->Area && !tradeArea->Area->TradeAreaInfo) tradeArea->Area->TradeAreaInfo = tradeArea.get();
    tradeArea->AdjacentAreas.clear();
    if (Areas && tradeArea->Area)
      Areas->GetAdjacentAreas(*tradeArea->Area, TradeAreaUIDs, tradeArea->AdjacentAreas, -1);
  }
  if (!RegionDefs) return;
  // Wiped before being set, so a region outside every trade area does not keep a pointer from an
  // earlier link.
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid)
    if (TRegionDef* def = RegionDefs->Get(uid)) def->TradeAreaInfo = nullptr;
  // The first trade area in file order that holds a region is its trade area.
  for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
    if (!(*it)->Area) continue;
    for (int32_t region : *(*it)->Area)
      if (region >= 0 && region < RegionDefs->Count())
        if (TRegionDef* def = RegionDefs->Get(region)) def->TradeAreaInfo = it->get();
  }
  // Boxes are marked apart from the areas' own regions: a region has one TradeAreaInfo, but as a
  // box it may serve several trade areas, hence the list.
  for (const auto& tradeArea : areas_) {
    for (int32_t region : tradeArea->ConvoyBoxRegions) {
      TRegionDef* def = RegionDefs->Get(region);
      if (!def) continue;
      def->IsTradeHub = true;
      if (!RegionDefs->TradeHubRegions.Contains(region, false)) RegionDefs->TradeHubRegions.Add(region);
      // Nothing here looks for an earlier entry, so linking again without UnlinkTradeAreas first
      // would list the trade area twice.
      def->TradeAreas.push_back(tradeArea.get());
    }
  }
}

void TEcoModule::UnlinkTradeAreas() {
  // An area pointing to some other trade area is left as it is; only pointers to this module's own
  // are withdrawn.
  for (const auto& tradeArea : areas_)
    if (tradeArea->Area && tradeArea->Area->TradeAreaInfo == tradeArea.get()) tradeArea->Area->TradeAreaInfo = nullptr;
  // A module that loaded no areas set no marks, so it leaves the regions' marks alone.
  if (!RegionDefs || areas_.empty()) return;
  for (int32_t uid = 0; uid < RegionDefs->Count(); ++uid) {
    TRegionDef* def = RegionDefs->Get(uid);
    if (!def) continue;
    def->TradeAreaInfo = nullptr;
    def->TradeAreas.clear();
    def->IsTradeHub = false;
  }
  RegionDefs->TradeHubRegions.Clear();
}

TTradeAreaInfo* TEcoModule::Get(int32_t index) const {
  if (index < 0 || index >= Count()) {
    // The first trade area in place of a missing one would trade in an area
    // the caller never asked for, and there is none in a game without them.
    WriteLog({"TEcoModule.Get", "Index out of range (Index/MaxIndex):", index, Count() - 1}, LogError);
    return nullptr;
  }
  return areas_[static_cast<size_t>(index)].get();
}

// Takes ownership and gives the new index, or -1 for null. It does not link: an area added after
// loading gets no region pointers, though GetTradeAreaOfRegion still finds it by its scan.
int32_t TEcoModule::Add(std::unique_ptr<TTradeAreaInfo> tradeArea) {
  if (!tradeArea) return -1;
  tradeArea->Module = this;
  areas_.push_back(std::move(tradeArea));
  return Count() - 1;
}

// The pointer kept on the region answers at once, but is taken only if it belongs to this module.
// Otherwise the areas are scanned in file order, which gives the same first match and also serves
// when no map is loaded.
TTradeAreaInfo* TEcoModule::GetTradeAreaOfRegion(int32_t regionUID) const {
  if (RegionDefs && regionUID >= 0 && regionUID < RegionDefs->Count()) {
    const TRegionDef* def = RegionDefs->Get(regionUID);
    if (def && def->TradeAreaInfo && def->TradeAreaInfo->Module == this) return def->TradeAreaInfo;
  }
  for (const auto& tradeArea : areas_)
    if (tradeArea->Area && tradeArea->Area->Contains(regionUID)) return tradeArea.get();
  return nullptr;
}

// The first trade area with the UID wins, and a negative UID stands for none.
TTradeAreaInfo* TEcoModule::GetTradeAreaByUID(int32_t areaUID) const {
  if (areaUID < 0) return nullptr;
  for (const auto& tradeArea : areas_)
    if (tradeArea->AreaUID == areaUID) return tradeArea.get();
  return nullptr;
}

// ---- Prices ----

int32_t TEcoModule::GetMerchandisePrice(int32_t merchandise) const {
  // The table holds only prices that have been set; a merchandise without an entry trades at its
  // base price, so an empty table means nominal prices throughout.
  int32_t price = 0;
  if (PriceTable.TryGetValue(merchandise, price, 0)) return price;
  return BasePriceOf(merchandise);
}

// The floor of 1 is the same rule UnSerializePrices applies to loaded prices.
void TEcoModule::SetMerchandisePrice(int32_t merchandise, int32_t price) {
  PriceTable.SetValue(merchandise, std::max(1, price), false, false);
}

// Amounts are valued at current prices, not base ones: 3 units at 20 and 10 units at 5 make 110.
// An empty list is worth 0.
int32_t TEcoModule::GetListValue(const TDoubleList& list) const {
  int64_t total = 0;
  for (int32_t i = 0; i < list.Count(); ++i)
    total += static_cast<int64_t>(GetMerchandisePrice(list.Keys().Get(i))) * list.Values().Get(i);
  // A value past the 32-bit range stays at its bound.
  return ClampToInt32(total);
}

std::string TEcoModule::SerializePrices() const { return PriceTable.Serialize(); }

void TEcoModule::UnSerializePrices(std::string_view text) {
  PriceTable.UnSerialize(text, true);
  // A price below 1 would make every value of that merchandise vanish.
  for (int32_t i = PriceTable.Count() - 1; i >= 0; --i) {
    // The loop runs from the end because a deletion moves the later entries down; going forward
    // would skip the one after it. A dropped merchandise falls back to its base price.
    if (PriceTable.Values().Get(i) >= 1) continue;
    WriteLog({"TEcoModule.UnSerializePrices", "Price below 1 for merchandise", PriceTable.Keys().Get(i), "dropped"},
             LogError);
    PriceTable.Delete(i);
  }
}

// ---- Trade volumes ----

void TEcoModule::RebuildTradeVolumes() {
  // In the lower economy modes the volumes are left as they stand, not emptied.
  if (rulEconomyMode < 2) return;
  for (const auto& tradeArea : areas_) {
    // The entries below are added to what the lists hold, so without clearing, a second call would
    // count every entry twice.
    tradeArea->Sold.Clear();
    tradeArea->Wanted.Clear();
  }
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    const TFaction* faction = factions.GetFaction(i);
    if (!faction) continue;
    // Entries naming an area that is no trade area of this module are passed over.
    for (const auto& entry : *faction->PurchaseEntries)
      if (TTradeAreaInfo* tradeArea = GetTradeAreaByUID(entry->AreaUID))
        tradeArea->Wanted.SetValue(entry->Merchandise, entry->Quantity, true, true);
    for (const auto& entry : *faction->SaleEntries)
      if (TTradeAreaInfo* tradeArea = GetTradeAreaByUID(entry->AreaUID))
        tradeArea->Sold.SetValue(entry->Merchandise, entry->Quantity, true, true);
  }
}

// ---- Price movement ----

void TEcoModule::ResetPricesCoeffs() {
  // A coefficient is a percentage, 100 leaving the price as it is. AlterNewPricesCoeffs builds on
  // the value left by its previous call, so a new round of price movement has to begin with this
  // reset.
  PriceCoeffs.Clear();
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises) return;
  for (int32_t i = 0; i < merchandises->Count(); ++i) PriceCoeffs.Add(i, 100);
}

namespace {

// The change of a coefficient for wanted against offered (offered above 0).
int32_t CoeffChange(double ratio, int32_t offered) {
  // The change never exceeds the quantity offered, so tiny offers barely move a price: at a ratio
  // of 0.95 with 4 offered the result is 4, not 10. Rises start at 0.50, so demand need not reach
  // supply for a price to climb.
  if (ratio >= 0.90) return std::min(10, offered);
  if (ratio >= 0.80) return std::min(6, offered);
  if (ratio >= 0.70) return std::min(3, offered);
  if (ratio >= 0.50) return std::min(2, offered);
  // The same limit applies downwards: at a ratio of 0.05 with 3 offered the change is -3, not -10.
  if (ratio >= 0.30) return std::max(-2, -offered);
  if (ratio >= 0.20) return std::max(-3, -offered);
  if (ratio >= 0.10) return std::max(-6, -offered);
  if (ratio >= 0.0) return std::max(-10, -offered);
  return 0;
}

}  // namespace

void TEcoModule::AlterNewPricesCoeffs(const TEcoResources& purchases, const TEcoResources& sales) {
  if (purchases.Count() == 0 && sales.Count() == 0) return;
  // The volumes of an area are the totals of its entries, as the trade
  // volumes and the matching count them: the first entry alone would let one
  // small offer decide the price of a merchandise offered by many.
  TDoubleList wanted, offered;
  // Both lists are expected to hold entries of a single area. The UID kept is that of the last
  // entry read, and it is used only to name the area in the log.
  int32_t areaUID = -1;
  for (const auto& entry : purchases) {
    wanted.SetValue(entry->Merchandise, ClampToInt32(static_cast<int64_t>(wanted.GetValue(entry->Merchandise)) +
                                                     entry->Quantity),
                    false, false);
    areaUID = entry->AreaUID;
  }
  for (const auto& entry : sales) {
    offered.SetValue(entry->Merchandise, ClampToInt32(static_cast<int64_t>(offered.GetValue(entry->Merchandise)) +
                                                      entry->Quantity),
                     false, false);
    areaUID = entry->AreaUID;
  }
  const TTradeAreaInfo* tradeArea = GetTradeAreaByUID(areaUID);
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises) return;
  for (int32_t i = 0; i < merchandises->Count(); ++i) {
    const TMerchandise* def = merchandises->Get(i);
    if (!def) continue;
    // The index serves as the key in the volumes, coefficients and prices, so a definition
    // standing at another index would have its figures mixed with those of a different
    // merchandise.
    if (def->UID != i) {
      WriteLog({"TEcoModule.AlterNewPricesCoeffs", def->Name, "has not its expected UID"}, LogError);
      continue;
    }
    const int32_t o = offered.GetValue(i);
    // Goods nobody offers keep their coefficient however much they are wanted; this also keeps the
    // ratio below from dividing by zero.
    if (o == 0) continue;
    const int32_t w = std::max(1, wanted.GetValue(i));
    int32_t coeff = 100;
    PriceCoeffs.TryGetValue(i, coeff, 100);
    if (std::abs(coeff) == 25) continue;
    // The cast keeps the fraction: 60 wanted against 80 offered gives 0.75 and a change of 3,
    // where whole-number division would give 0.
    int32_t m = CoeffChange(static_cast<double>(w) / o, o);
    // Goods above their base price rise more slowly and fall faster.
    const double f = static_cast<double>(std::max(1, GetMerchandisePrice(i))) / std::max(1, def->Price);
    // With a base price of 40 and a current price of 60, f is 1.5: a change of 6 becomes 4, and
    // one of -6 becomes -9. Below the base price it works the other way, so prices are drawn back
    // towards their base.
    if (m > 0) m = RandomRound(m / f);
    else if (m < 0) m = RandomRound(m * f);
    // The bounds hold across all areas of a round, not per call: 120 raised by 10 stops at 125. A
    // round can thus ask for at most a quarter more, or for a quarter of the price.
    coeff = std::min(125, std::max(25, coeff + m));
    PriceCoeffs.SetValue(i, coeff, false, false);
    if (Verbosity_Econ && tradeArea && m != 0)
      WriteLog({"Alter prices coeff, Area", tradeArea->AreaUID, tradeArea->Name, "Merchandise:", def->Name,
                "New Coeff to apply:", coeff},
               LogReporting, ChannelHost);
  }
}

// Run once after the coefficients of a round are complete. They are read but not reset here, so a
// second call would move the prices again.
void TEcoModule::ApplyNewPrices() {
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises) return;
  for (int32_t i = 0; i < merchandises->Count(); ++i) {
    const TMerchandise* def = merchandises->Get(i);
    if (!def) continue;
    int32_t coeff = 100;
    PriceCoeffs.TryGetValue(i, coeff, 100);
    const int32_t price = GetMerchandisePrice(i);
    const int32_t base = def->Price;
    if (coeff != 100) {
      // The price stays between 55 percent of its base, rounded up, and twice its base: a base of
      // 50 gives 28 to 100. For a base of 0 both bounds become 1, which keeps the lower one from
      // passing the upper, as the clamp requires.
      const int64_t low = std::max<int64_t>(1, (static_cast<int64_t>(base) * 55 + 99) / 100);
      const int64_t high = std::max<int64_t>(low, static_cast<int64_t>(base) * 2);
      // The product is formed as a double, so a high price cannot overflow: a coefficient of 110
      // on a price of 50 gives 55.
      const int32_t moved = RandomRound(static_cast<double>(coeff) * price / 100.0);
      const int32_t next = static_cast<int32_t>(std::clamp<int64_t>(moved, low, high));
      // The clamp may leave the price where it was, as when it already stands at its upper bound;
      // then no event is sent.
      if (next != price) NotifyPriceChange(i, next, next > price);
      SetMerchandisePrice(i, next);
    } else if (price != base) {
      // A price that nothing moved this round creeps back by 1, and only on a throw of 10 or less.
      // With a base of 40 and a price of 43, three such throws are needed to return.
      if (Dice(100) > 10) continue;
      const int32_t next = price > base ? price - 1 : price + 1;
      NotifyPriceChange(i, next, next > price);
      SetMerchandisePrice(i, next);
    }
  }
}

void TEcoModule::NotifyPriceChange(int32_t merchandise, int32_t newPrice, bool up) {
  const TMerchandise* def = GameMerchandise(merchandise);
  const std::string name = def ? def->Name : std::string();
  // Reaching the base price is announced as such whichever way the price came, so this is tested
  // before the direction. An unknown merchandise has no base to compare with and is reported as up
  // or down with an empty name.
  const char* key = def && newPrice == def->Price ? "strMerchPriceNominal" : up ? "strMerchPriceUp" : "strMerchPriceDown";
  TGameEvents::AddTextEventToAll(key, -1, 6, IntToText(newPrice), name, "", "");
}

// ---- Lists ----

void TEcoModule::GetMerchandisesConvertingTo(int32_t merchandise, TIntList& list) const {
  list.Clear();
  const TMerchandises* merchandises = GameMerchandises();
  if (!merchandises) return;
  for (int32_t i = 0; i < merchandises->Count(); ++i) {
    const TMerchandise* def = merchandises->Get(i);
    // Only direct conversions count: if A converts to B and B to C, asking for C lists B but not
    // A. A conversion share of 0 means the merchandise cannot be converted.
    if (def && def->MaxConversionPerc > 0 && def->ConvertToMerc == merchandise) list.Add(def->UID);
  }
}

void TEcoModule::GetAllSalesInArea(TEcoResources& list, int32_t areaUID, bool clear, int32_t excludedFactionUID,
                                   bool withIntrinsic, bool capped) const {
  // With clear false the sales are added to what the list holds, so those of several areas can be
  // gathered in turn.
  if (clear) list.Clear();
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* faction = factions.GetFaction(i);
    if (!faction || faction->GetFactionKind() == 3 || faction->UID == excludedFactionUID) continue;
    faction->GetSalesInArea(list, areaUID, withIntrinsic, false, capped);
  }
}

void TEcoModule::WriteResourcesFile(const std::string& header, const TDoubleList& list, bool append, bool nonZeroOnly,
                                    const std::string& file) const {
  try {
    // The block is put together in full before the file is touched. The header is written even
    // when every amount is left out as zero.
    std::string block = header + "\r\n";
    if (const TMerchandises* merchandises = GameMerchandises()) {
      for (int32_t i = 0; i < merchandises->Count(); ++i) {
        const TMerchandise* def = merchandises->Get(i);
        if (!def) continue;
        const int32_t amount = list.GetValue(def->UID);
        if (nonZeroOnly && amount == 0) continue;
        block += def->Name + ";" + IntToText(amount) + "\r\n";
      }
    }
    // The table is a log written a block at a time (twice a turn for every
    // faction): a block is appended to what the file holds rather than the
    // whole file written anew through a temporary file each time. Only the
    // file's last byte tells whether its last line was ended, so the table,
    // which grows all turn, is not read back for every block.
    const platform::LineAppend appended =
        append ? platform::AppendOnNewLine(file, block) : platform::LineAppend::Missing;
    // With append false the result is Missing, which also passes over the branch below, so the
    // file is written anew.
    if (appended == platform::LineAppend::Appended) return;
    const std::string path = platform::NativePath(file);
    if (appended == platform::LineAppend::Refused && platform::FileExists(path)) {
      // Something there that cannot be opened for both reading and writing:
      // appended to when it can be read, written anew when it cannot.
      std::string held;
      if (platform::ReadWholeFile(path, held)) {
        // A line break is put in front when the last line was left open, so the header does not
        // run on from it; an empty file needs none.
        platform::AppendToFile(path, !held.empty() && held.back() != '\n' ? "\r\n" + block : block);
        return;
      }
    }
    platform::WriteFileReplacing(path, block);
  } catch (const std::exception& e) {
    // A table that cannot be written is reported in the log and the caller goes on; a standard
    // exception does not leave this method.
    WriteLog({"TEcoModule.WriteResourcesFile", "Exception caught:", e.what()}, LogError);
  }
}

// ---- Levels ----

int32_t LevelFromRatio(int32_t amount, int32_t expected) {
  // With nothing expected any amount is plenty, even 0, and the division below is avoided.
  if (expected <= 0) return 6;
  const double x = static_cast<double>(amount) / expected;
  // The upper bound of each level belongs to it: against 100 expected, 150 gives level 3 and 151
  // gives level 4. Zero and negative amounts give 0.
  if (x <= 0) return 0;
  if (x <= 0.3) return 1;
  if (x <= 0.8) return 2;
  if (x <= 1.5) return 3;
  if (x <= 2.25) return 4;
  if (x <= 3.5) return 5;
  return 6;
}

}  // namespace tolk
