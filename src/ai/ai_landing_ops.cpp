// The computer opponent's landing-operation record: its lists of regions and its "&"-separated text form.
#include "ai/ai_landing_ops.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "factions/faction.h"
#include "map/region.h"
#include "map/region_table.h"

namespace tolk {

namespace {

// One list as the landing text writes it: every UID followed by "|", "NULL" for none; then "&".
std::string LandingListText(const TIntList& list) {
  std::string text;
  for (const int32_t uid : list) text += IntToText(uid) + "|";
  return (text.empty() ? std::string("NULL") : text) + "&";
}

// Appends the "|"-separated UIDs of a field that name a region of the map; the word "NULL", a text that is not a
// number and a UID outside the map are left out, so that no later look-up meets a region that does not exist.
void ReadLandingList(std::string_view field, TIntList& list) {
  const int32_t regionCount = RegionDefs ? RegionDefs->Count() : 0;
  for (const std::string_view entry : WordFields(field, '|')) {
    if (entry == "NULL") continue;
    int32_t uid = 0;
    if (!TryParseInteger(entry, uid) || uid < 0 || uid >= regionCount) continue;
    list.Add(uid);
  }
}

}  // namespace

TAILandingOps::TAILandingOps(TFaction* faction) : Faction(faction) {
  if (!faction) WriteLog({"TAILandingOps.Create", " Erroneous object creation"}, LogError);
}

TGameSim* TAILandingOps::GetGameSim() const { return Faction ? Faction->Sim : nullptr; }

void TAILandingOps::Clear() {
  Counter = 0;
  TargetRegions.Clear();
  AltTargetRegions.Clear();
  StoredRegions.Clear();
}

std::string TAILandingOps::Serialize() const {
  return IntToText(Counter) + "&" + LandingListText(TargetRegions) + LandingListText(AltTargetRegions) +
         LandingListText(StoredRegions);
}

void TAILandingOps::UnSerialize(std::string_view text) {
  Clear();
  if (FieldCount(text, '&') != 4) return;
  const std::vector<std::string_view> fields = ExactFields(text, '&');
  int32_t counter = 0;
  Counter = TryParseInteger(fields[0], counter) ? counter : 0;
  ReadLandingList(fields[1], TargetRegions);
  ReadLandingList(fields[2], AltTargetRegions);
  ReadLandingList(fields[3], StoredRegions);
}

std::vector<TRegion*> TAILandingOps::Records(const TIntList& list) const {
  std::vector<TRegion*> records;
  if (!Faction || !Faction->Regions) return records;
  for (const int32_t uid : list)
    if (TRegion* record = Faction->Regions->Fetch(uid, true)) records.push_back(record);
  return records;
}

}  // namespace tolk
