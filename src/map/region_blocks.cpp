// A faction's record of a region: its {Region} block and the record read from one.
#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "map/map_constants.h"
#include "map/region.h"
#include "map/region_table.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr std::string_view RegionTag = "Region";
constexpr std::string_view StrucListTag = "StrucList";

// The values the block keeps beyond its first lines. A game read back
// without them would restart every faction's colonial standing, its
// entrenchment and its air reconnaissance history at each load, that is at
// every turn. Older blocks without them read as before.
constexpr std::string_view ColonialPenKey = "ColonialPen";
constexpr std::string_view ColStatusKey = "ColStatus";
constexpr std::string_view EntrenchPtsKey = "EntrenchPts";
constexpr std::string_view EntrenchPtsStructKey = "EntrenchPtsStruct";
constexpr std::string_view AirRecoTurnKey = "AirRecoTurn";

}  // namespace

std::unique_ptr<TRegion> TRegion::Create(const BlockLines& lines, TListRegions* owner) {
  auto region = std::make_unique<TRegion>(0, owner);
  // A block that cannot be read gives no record, rather than a record that
  // would take the place of region 0's.
  if (!region->UnSerialize(lines)) return nullptr;
  region->Name = region->GetName();
  return region;
}

bool TRegion::Serialize(TextLines& list) const {
  TBlockWriter w(list);
  return Serialize(w);
}

bool TRegion::Serialize(TBlockWriter& w) const {
  w.Open(RegionTag);
  // The number lines are made together and added to the text at once.
  std::array<TBlockWriter::KeyNumber, 11> values;
  size_t count = 0;
  values[count++] = {"UID", UID};
  values[count++] = {"Control", Control};
  values[count++] = {"AirRecoMod", AirRecoMod};
  values[count++] = {"WasBesieged", WasBesieged};
  values[count++] = {"AIValue", AISelfVal};
  if (!rulSimpleLoyalty) values[count++] = {"Loyalty", GetLoyalty()};
  values[count++] = {ColonialPenKey, ColonialPen};
  values[count++] = {ColStatusKey, ColStatus};
  values[count++] = {EntrenchPtsKey, EntrenchPts};
  values[count++] = {EntrenchPtsStructKey, EntrenchPtsStruct};
  values[count++] = {AirRecoTurnKey, AirRecoTurn};
  w.Keys(std::span<const TBlockWriter::KeyNumber>(values.data(), count), true);
  TBlockWriter nested = w.Inner();
  Structures.Serialize(nested);
  w.Close(RegionTag);
  return true;
}

bool TRegion::UnSerialize(const BlockLines& lines) {
  const TBlockOwner owner{"TRegion.UnSerialize", "Region (UID):", UID, "", false};
  if (!CheckBlockFrame(lines, RegionTag, owner)) return false;
  // Each value is found by its key, so that a block written under the other
  // loyalty rule (with or without its loyalty line) puts every value in its
  // own field.
  const TBlockKeys keys(lines);
  int32_t uid = -1;
  const bool uidRead = keys.Int("UID", uid);
  if (!uidRead || uid < 0 || (RegionDefs && uid >= RegionDefs->Count())) {
    // Read as region 0, such a block would replace that region's record.
    const std::string_view* text = keys.Find("UID");
    WriteLog({"TRegion.UnSerialize", "Region (UID):", UID, "Erroneous region UID, found:", text ? *text : "NULL"},
             LogError);
    return false;
  }
  UID = uid;
  // The first values read 0 when their line is missing, as a block that
  // lacks them was written with nothing there.
  int32_t value = 0;
  keys.Int("Control", value);
  SetControl(value);
  value = 0;
  keys.Int("AirRecoMod", value);
  SetAirRecoMod(value);
  value = 0;
  keys.Int("WasBesieged", value);
  WasBesieged = value;
  value = 0;
  keys.Int("AIValue", value);
  AISelfVal = value;
  if (keys.Int("Loyalty", value)) SetLoyalty(value);
  if (keys.Int(ColonialPenKey, value)) ColonialPen = Clamp(value, 0, ColonialPenFull);
  if (keys.Int(ColStatusKey, value)) ColStatus = Clamp(value, ColStatusMin, ColStatusMax);
  if (keys.Int(EntrenchPtsKey, value)) EntrenchPts = std::max(value, 0);
  if (keys.Int(EntrenchPtsStructKey, value)) EntrenchPtsStruct = std::max(value, 0);
  if (keys.Int(AirRecoTurnKey, value)) AirRecoTurn = value;

  Structures.Clear();
  Structures.RegionUID = UID;
  const std::vector<BlockLines> lists = NestedBlocks(lines, StrucListTag);
  if (!lists.empty()) {
    Structures.UnSerialize(lists.front());
    // The structures stand in this record's region, whatever region number
    // their list carried.
    if (Structures.RegionUID != UID) {
      WriteLog({"TRegion.UnSerialize", "Region (UID):", UID, "Structure list of another region, found:",
                Structures.RegionUID},
               LogWarning);
      Structures.RegionUID = UID;
    }
  }
  return true;
}

}  // namespace tolk
