// The economy module: the trade areas of TradeAreas.ini with their convoy boxes and volumes, the current merchandise prices and the price coefficients that move them once a turn.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/int_lists.h"
#include "core/keyed_lists.h"

namespace tolk {

class TArea;
class TEcoModule;
class TEcoResources;
class TFaction;
class TGameSim;

// One trade area: an area of the area table and the sea regions (convoy
// boxes) whose commerce ships serve it.
class TTradeAreaInfo {
 public:
  TEcoModule* Module = nullptr;  // not owned
  std::string Name;
  int32_t AreaUID = -1;
  TArea* Area = nullptr;  // in the program-wide area table; not owned
  TIntList ConvoyBoxRegions;
  // The areas of the other trade areas of the same hierarchy that hold a
  // region linked to one of this area's regions; not owned.
  std::vector<TArea*> AdjacentAreas;
  TDoubleList Sold;    // merchandise UID to the total of every sale entry in the area
  TDoubleList Wanted;  // merchandise UID to the total of every purchase entry in the area

  // The factions with commerce ships in the convoy boxes, each once.
  void GetShippingFactions(std::vector<TFaction*>& list, bool clear) const;
  // The factions (kind other than 3) for which the area is metropolitan or adjacent.
  void GetMemberFactions(std::vector<TFaction*>& list, bool clear) const;
  // The faction's commerce ships in the convoy boxes.
  int32_t GetCommerceShips(const TFaction& faction) const;
  // Whether the faction can trade in the area.
  bool IsLinked(const TFaction& faction) const;
};

class TEcoModule {
 public:
  // The module of the game root, with the trade areas of TradeAreasFolder's
  // TradeAreas.ini (none when the file is missing).
  explicit TEcoModule(TGameSim* owner);
  // The module with the trade areas of that file.
  TEcoModule(TGameSim* owner, const std::string& tradeAreasFile);
  // Frees the trade areas and takes their references out of the areas and
  // region definitions.
  ~TEcoModule();
  TEcoModule(const TEcoModule&) = delete;
  TEcoModule& operator=(const TEcoModule&) = delete;

  int32_t Count() const { return static_cast<int32_t>(areas_.size()); }
  // The trade area at index; nullptr, with an error line, outside the list.
  TTradeAreaInfo* Get(int32_t index) const;
  // Appends; returns the index.
  int32_t Add(std::unique_ptr<TTradeAreaInfo> tradeArea);
  // The trade area whose area holds the region; nullptr when none.
  TTradeAreaInfo* GetTradeAreaOfRegion(int32_t regionUID) const;
  // The trade area of that area UID; nullptr when none.
  TTradeAreaInfo* GetTradeAreaByUID(int32_t areaUID) const;

  // The current price: PriceTable's, else the definition's Price.
  int32_t GetMerchandisePrice(int32_t merchandise) const;
  // Stores max(1, price).
  void SetMerchandisePrice(int32_t merchandise, int32_t price);
  // The sum of price times amount over the list.
  int32_t GetListValue(const TDoubleList& list) const;
  // PriceTable in the keyed-list text form ("NULL" when empty).
  std::string SerializePrices() const;
  void UnSerializePrices(std::string_view text);

  // Every trade area's Sold and Wanted rebuilt from the factions' entries
  // (with rulEconomyMode 2 or more).
  void RebuildTradeVolumes();
  // Every merchandise's coefficient to 100.
  void ResetPricesCoeffs();
  // Moves the coefficients from the purchase and sale entries of one trade area.
  void AlterNewPricesCoeffs(const TEcoResources& purchases, const TEcoResources& sales);
  // Moves the current prices by the coefficients, within their bounds.
  void ApplyNewPrices();
  // Tells every faction of the merchandise's new price.
  void NotifyPriceChange(int32_t merchandise, int32_t newPrice, bool up);
  // The merchandises that convert into this one (MaxConversionPerc above 0).
  void GetMerchandisesConvertingTo(int32_t merchandise, TIntList& list) const;
  // Every other faction's (kind other than 3) sale entries of the area.
  void GetAllSalesInArea(TEcoResources& list, int32_t areaUID, bool clear, int32_t excludedFactionUID,
                         bool withIntrinsic, bool capped) const;
  // The header, then one line per merchandise: its name, ";" and its amount.
  void WriteResourcesFile(const std::string& header, const TDoubleList& list, bool append, bool nonZeroOnly,
                          const std::string& file) const;

  TGameSim* Owner = nullptr;  // not owned
  TIntList TradeAreaUIDs;     // in file order
  TDoubleList PriceTable;     // merchandise UID to current price
  TDoubleList PriceCoeffs;    // merchandise UID to coefficient in percent, for the running turn

 private:
  void LoadTradeAreas(const std::string& file);
  void LinkTradeAreas();
  void UnlinkTradeAreas();

  std::vector<std::unique_ptr<TTradeAreaInfo>> areas_;
};

// One line of a faction's trade availability of a merchandise.
struct TTradeAvail {
  int32_t Merchandise = -1;
  int32_t AreaUID = -1;
  bool Linked = false;
  int32_t Offered = 0;      // the area's Sold of the merchandise
  int32_t Wanted = 0;       // the area's Wanted of the merchandise
  int32_t OwnPurchase = 0;  // the faction's purchase there when linked, at most Offered
};

// The game's economy module; nullptr without a game. A test may put its own
// in place (nullptr takes it away).
TEcoModule* GameEcoModule();
void SetGameEcoModule(TEcoModule* module);

// The availability level 0..6 of an amount against what is expected; 6 when
// nothing is expected.
int32_t LevelFromRatio(int32_t amount, int32_t expected);

}  // namespace tolk
