// A small trading world for the trade tests: the economy fixture's map with two trade areas, an economy module read from a TradeAreas.ini of the test, priced merchandises and three factions.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "economy_fixture.h"
#include "factions/eco_module.h"
#include "factions/trade_entries.h"
#include "support/test_services.h"

namespace tolk {
class TGameEvent;
}  // namespace tolk

namespace tolk::testing {

class TradeTest : public EconomyTest {
 protected:
  // Trade area 0 holds regions 0 and 1, trade area 1 regions 2 and 3;
  // region 4 is a sea region, the convoy box of trade area 1.
  static constexpr int32_t AreaWest = 0;
  static constexpr int32_t AreaEast = 1;
  static constexpr int32_t SeaBox = 4;

  TradeTest();
  ~TradeTest() override;

  // A new entry of the faction's list.
  static TEcoResourceInfos& AddEntry(TEcoResources& list, int32_t merchandise, int32_t quantity, int32_t areaUID,
                                     int32_t ownerUID, int32_t price = 10, bool markup = false);
  // The number of the faction's messages of that title.
  static int32_t CountMessages(const TFaction& faction, const std::string& title);
  // The message of that title; nullptr when none.
  static const TGameEvent* FindMessage(const TFaction& faction, const std::string& title);

  TempFolder Folder;
  std::unique_ptr<TEcoModule> Module;
  TFaction* Vol = nullptr;
  TFaction* Mar = nullptr;
};

}  // namespace tolk::testing
