// The small trading world of the trade tests.
#include "trade_world.h"

#include <memory>

#include "definitions/merchandise.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk::testing {

TradeTest::TradeTest() {
  rulEconomyMode = 2;
  rulCommerceMode = 2;
  auto sea = std::make_unique<TRegionDef>();
  // The 4 in the TradeAreas.ini text below refers to this region, so the two must change together.
  sea->UID = SeaBox;
  sea->Name = "Sea";
  RegionDefs->Add(std::move(sea));
  Areas = std::make_unique<TAreas>();
  for (int32_t uid : {AreaWest, AreaEast}) {
    auto area = std::make_unique<TArea>();
    area->UID = uid;
    area->Name = uid == AreaWest ? "West" : "East";
    area->Hierarchy = 0;
    // Each area takes two consecutive regions: uid 0 gets 0 and 1, uid 1 gets 2 and 3.
    area->Add(uid * 2);
    area->Add(uid * 2 + 1);
    Areas->Add(std::move(area));
  }
  // The same value as AddEntry's default price, so an entry added without a price matches its
  // merchandise.
  for (int32_t merchandise : {Steel, Coal, Grain}) Merchandises.Get(merchandise)->Price = 10;
  // Written before the module is built, because its constructor is given this path.
  Folder.Write("TradeAreas.ini", "0\r\n1|4\r\n");
  Module = std::make_unique<TEcoModule>(nullptr, Folder.Root + "TradeAreas.ini");
  // Only a raw pointer is handed over; Module keeps ownership.
  SetGameEcoModule(Module.get());
  Vol = AddFaction(1);
  Mar = AddFaction(2);
}

TradeTest::~TradeTest() {
  // Cleared before the module is destroyed, so the global never points at a dead object.
  SetGameEcoModule(nullptr);
  Module.reset();
  ResetAreasAndTheaters();
}

TEcoResourceInfos& TradeTest::AddEntry(TEcoResources& list, int32_t merchandise, int32_t quantity, int32_t areaUID,
                                       int32_t ownerUID, int32_t price, bool markup) {
  auto entry = std::make_unique<TEcoResourceInfos>();
  entry->Merchandise = merchandise;
  entry->Quantity = quantity;
  entry->AreaUID = areaUID;
  entry->OwnerUID = ownerUID;
  entry->Price = price;
  entry->Markup = markup;
  // The entry has been moved into the list, so the reference comes from looking it up again by the
  // index Add returned.
  return *list.Get(list.Add(std::move(entry)));
}

int32_t TradeTest::CountMessages(const TFaction& faction, const std::string& title) {
  int32_t count = 0;
  for (int32_t i = 0; i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->Title == title) ++count;
  return count;
}

const TGameEvent* TradeTest::FindMessage(const TFaction& faction, const std::string& title) {
  // With several equal titles the lowest index wins.
  for (int32_t i = 0; i < faction.Events->Count(); ++i)
    if (faction.Events->GetEvent(i)->Title == title) return faction.Events->GetEvent(i);
  return nullptr;
}

}  // namespace tolk::testing
