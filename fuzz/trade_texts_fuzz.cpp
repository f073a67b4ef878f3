// Fuzz target of the trade texts: arbitrary bytes read as a TradeAreas.ini and as a trade entry list, with a stable second round trip of the entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/log.h"
#include "factions/eco_module.h"
#include "factions/trade_entries.h"
#include "map/areas.h"
#include "map/region_defs.h"
#include "map/region_table.h"

#include "fuzz_support.h"

namespace {

using namespace tolk;
using fuzzing::Check;

constexpr int32_t RegionCount = 40;
// Thirteen areas of three regions cover regions 0 to 38, so region 39 lies in no area and
// exercises the lookup of a region without one.
constexpr int32_t AreaCount = 13;

// A map of plain regions in a row and areas of three regions each.
struct World {
  fuzzing::ScratchFolder scratch{"trade"};

  // Regions and areas are added in UID order from 0, because the checks below fetch them with Get
  // by that number.
  World() {
    RegionDefs = std::make_unique<TRegionDefs>();
    for (int32_t uid = 0; uid < RegionCount; ++uid) {
      auto def = std::make_unique<TRegionDef>();
      def->UID = uid;
      def->Name = "Region " + std::to_string(uid);
      // Neighbours are linked from both sides; the two ends of the row, 0 and 39, have one link
      // each.
      if (uid > 0) def->Links.AddLink(uid - 1);
      if (uid + 1 < RegionCount) def->Links.AddLink(uid + 1);
      RegionDefs->Add(std::move(def));
    }
    Areas = std::make_unique<TAreas>();
    for (int32_t uid = 0; uid < AreaCount; ++uid) {
      auto area = std::make_unique<TArea>();
      area->UID = uid;
      area->Name = "Area " + std::to_string(uid);
      area->Hierarchy = 0;
      // Area 4, for example, takes regions 12, 13 and 14.
      for (int32_t r = uid * 3; r < uid * 3 + 3 && r < RegionCount; ++r) area->Add(r);
      Areas->Add(std::move(area));
    }
  }
};

// Built on the first call and kept for the whole run, so every input works on the same global
// region and area tables.
World& TheWorld() {
  static World world;
  return world;
}

// The module marks the shared regions and areas while it lives, so the checks come in two rounds:
// inside the block against the live module, and after it, once the destructor has run. A mark left
// behind would carry over into the next input.
void CheckTradeAreas(std::string_view text) {
  World& world = TheWorld();
  world.scratch.Write("TradeAreas.ini", text);
  {
    TEcoModule module(nullptr, world.scratch.Game("TradeAreas.ini"));
    Check(module.TradeAreaUIDs.Count() == module.Count());
    for (int32_t i = 0; i < module.Count(); ++i) {
      const TTradeAreaInfo* tradeArea = module.Get(i);
      Check(tradeArea != nullptr && tradeArea->AreaUID >= 0 && tradeArea->AreaUID < AreaCount);
      Check(tradeArea->Area == Areas->Get(tradeArea->AreaUID));
      for (int32_t box : tradeArea->ConvoyBoxRegions) {
        Check(box >= 0 && box < RegionCount);
        Check(RegionDefs->Get(box)->IsTradeHub);
      }
    }
    for (int32_t region = 0; region < RegionCount; ++region) {
      const TTradeAreaInfo* tradeArea = module.GetTradeAreaOfRegion(region);
      // Finding no trade area is allowed, but one that is found must contain the region; for
      // region 39 only null can pass.
      Check(tradeArea == nullptr || tradeArea->Area->Contains(region));
    }
    Check(module.Get(module.Count()) == nullptr);
  }
  // Freed, the module leaves no reference behind in the map and the areas.
  for (int32_t region = 0; region < RegionCount; ++region) {
    const TRegionDef* def = RegionDefs->Get(region);
    Check(def->TradeAreaInfo == nullptr && def->TradeAreas.empty() && !def->IsTradeHub);
  }
  for (int32_t uid = 0; uid < AreaCount; ++uid) Check(Areas->Get(uid)->TradeAreaInfo == nullptr);
  Check(RegionDefs->TradeHubRegions.Count() == 0);
}

std::string ReadAndWrite(std::string_view text) {
  TEcoResources list;
  // The result is ignored, since arbitrary text may be refused; whatever entries the list then
  // holds are checked and written.
  list.UnSerialize(text);
  for (const auto& entry : list) {
    Check(!entry->Markup || entry->GetUnitPrice() >= 1);
    auto copy = TEcoResourceInfos::CreateCopy(*entry);
    Check(copy->Serialize() == entry->Serialize());
  }
  return list.Serialize();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::InstallQuietServices();
  TheWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzzing::StartInput();
  const auto [areasText, entriesText] = fuzzing::CutAt(input, "\n#ENTRIES#\n");
  CheckTradeAreas(areasText);

  // Whatever the input, the entries written from it read back to the same
  // list: write(read(write(read(x)))) == write(read(x)).
  const std::string first = ReadAndWrite(entriesText);
  // The first text is compared rather than the raw input, which need not be in the form the writer
  // gives.
  const std::string second = ReadAndWrite(first);
  if (first != second) {
    std::fprintf(stderr, "TEcoResources: second round trip differs\n  input:  [%s]\n  first:  [%s]\n  second: [%s]\n",
                 fuzzing::Shown(entriesText).c_str(), fuzzing::Shown(first).c_str(), fuzzing::Shown(second).c_str());
    // Aborting is what makes libFuzzer report the input as a failure.
    std::abort();
  }
  ResetLogger();
  return 0;
}
