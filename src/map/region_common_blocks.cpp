// The shared state of a region: its {GlobalRegionData} block and the text form of its dynamic graphics.
#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <string>

#include "core/fields.h"
#include "core/log.h"
#include "core/save_blocks.h"
#include "map/map_constants.h"
#include "map/region_common.h"
#include "map/region_table.h"

namespace tolk {

namespace {

constexpr std::string_view BlockTag = "GlobalRegionData";
constexpr char EntrySeparator = '\xA7';  // "§"
constexpr int32_t SupplyFlowCount = 12;
constexpr int32_t DynGraphicFieldCount = 12;

// The supply-flow counters in their saved order (the order of the writer's list).
std::array<int32_t*, SupplyFlowCount> SupplyFlow(TRegionCmn& c) {
  return {&c.SupplyIn,  &c.SupplyOut,  &c.AmmoIn,  &c.AmmoOut,  &c.PowerIn,  &c.PowerOut,
          &c.SupplyIn2, &c.SupplyOut2, &c.AmmoIn2, &c.AmmoOut2, &c.PowerIn2, &c.PowerOut2};
}

// The population, the society, the shares, the resource sites, the
// legitimate owner and the planned city name are kept after the lines every
// block has: a game read back without them would lose its people, its
// religions and its resources at every load, that is at every turn. A block
// without them reads as before.
constexpr std::string_view PopTotalKey = "PopTotal";
constexpr std::string_view LegitOwnerKey = "LegitOwnerUID";
constexpr std::string_view PlannedCityKey = "PlannedCityName";

// The keys of a block's lines in the order Serialize writes them: a block
// read is matched to them line by line first (see TBlockKeys).
constexpr std::string_view CommonBlockKeyOrder[] = {
    "UID",         "Development", "Forage",      "Loyalty",    "VP",        "BlockState",    "TransportLvl",
    "SupplyStock", "AmmoStock",   "PowerStock",  "SupplyProd", "AmmoProd",  "PowerProd",     "MoneyProd",
    "WSUProd",     "ConsProd",    "CityStyle",   "SupplyFlow", "DynGraphics", PopTotalKey,   "Aristocrats",
    "UpperClass",  "MiddleClass", "Workers",     "Peasants",   "Serviles",  "Education",     "Militancy",
    "Contentment", "PopBehavior", "Religions",   "Ethnics",    "ResSites",  "ResDiscovered", LegitOwnerKey,
    PlannedCityKey};
static_assert(TBlockKeys::ExpectableKeys(CommonBlockKeyOrder));

// A key of the block with its place among the keys written, found when the
// program is built: the reader asks each key by its place (see TBlockKeys).
struct CommonKey {
  // Made from the key's name where a key is asked.
  consteval CommonKey(std::string_view key) : name(key), place(PlaceOf(key)) {}  // NOLINT
  template <size_t N>
  consteval CommonKey(const char (&key)[N]) : CommonKey(std::string_view(key, N - 1)) {}  // NOLINT
  std::string_view name;
  size_t place;

 private:
  static consteval size_t PlaceOf(std::string_view key) {
    for (size_t i = 0; i < std::size(CommonBlockKeyOrder); ++i)
      if (CommonBlockKeyOrder[i] == key) return i;
    throw "a key the block is not written with";
  }
};

struct PopulationLine {
  CommonKey key;
  int32_t TRegionCmn::*field;
  int32_t low, high;
};
constexpr PopulationLine PopulationLines[] = {
    {"Aristocrats", &TRegionCmn::Aristocrats, 0, INT32_MAX},
    {"UpperClass", &TRegionCmn::UpperClass, 0, INT32_MAX},
    {"MiddleClass", &TRegionCmn::MiddleClass, 0, INT32_MAX},
    {"Workers", &TRegionCmn::Workers, 0, INT32_MAX},
    {"Peasants", &TRegionCmn::Peasants, 0, INT32_MAX},
    {"Serviles", &TRegionCmn::Serviles, 0, INT32_MAX},
    {"Education", &TRegionCmn::Education, 0, 100},
    {"Militancy", &TRegionCmn::Militancy, 0, 100},
    {"Contentment", &TRegionCmn::Contentment, 0, 100},
    {"PopBehavior", &TRegionCmn::PopBehavior, -2, 7},
};

struct SharesLine {
  CommonKey key;
  TDoubleList TRegionCmn::*list;
};
constexpr SharesLine SharesLines[] = {
    {"Religions", &TRegionCmn::Religions},
    {"Ethnics", &TRegionCmn::Ethnics},
    {"ResSites", &TRegionCmn::ResSites},
    {"ResDiscovered", &TRegionCmn::ResDiscovered},
};


}  // namespace

bool TRegionCmn::Serialize(TextLines& list) const {
  TBlockWriter w(list);
  return Serialize(w);
}

bool TRegionCmn::Serialize(TBlockWriter& w) const {
  w.Open(BlockTag);
  // The runs of number lines are made together and added to the text at once.
  const TBlockWriter::KeyNumber values[] = {
      {"UID", UID},           {"Development", Development}, {"Forage", Forage},         {"Loyalty", Loyalty},
      {"VP", VP},             {"BlockState", BlockState},   {"TransportLvl", TransportLvl}, {"SupplyStock", SupplyStock},
      {"AmmoStock", AmmoStock}, {"PowerStock", PowerStock}, {"SupplyProd", SupplyProd}, {"AmmoProd", AmmoProd},
      {"PowerProd", PowerProd}, {"MoneyProd", MoneyProd},   {"WSUProd", WSUProd},       {"ConsProd", ConsProd},
      {"CityStyle", CityStyle}};
  w.Keys(values, false);
  std::string flow;
  for (const int32_t counter : {SupplyIn, SupplyOut, AmmoIn, AmmoOut, PowerIn, PowerOut, SupplyIn2, SupplyOut2,
                                AmmoIn2, AmmoOut2, PowerIn2, PowerOut2}) {
    if (!flow.empty()) flow += '|';
    flow += std::to_string(counter);
  }
  w.Key("SupplyFlow", flow, false);
  w.Key("DynGraphics", GetDynGraphicsText(), false);
  std::array<TBlockWriter::KeyNumber, std::size(PopulationLines) + 1> population;
  population[0] = {PopTotalKey, PopTotal};
  for (size_t i = 0; i < std::size(PopulationLines); ++i)
    population[i + 1] = {PopulationLines[i].key.name, this->*PopulationLines[i].field};
  w.Keys(population, false);
  for (const SharesLine& line : SharesLines) w.Key(line.key.name, (this->*line.list).Serialize(), false);
  w.Key(LegitOwnerKey, LegitOwnerUID, false);
  w.Key(PlannedCityKey, TextSlotLine(PlannedCityName), false);
  w.Close(BlockTag);
  return true;
}

bool TRegionCmn::UnSerialize(const BlockLines& lines) { return UnSerialize(lines, TBlockKeys(lines, CommonBlockKeyOrder)); }

bool TRegionCmn::UnSerialize(const BlockLines& lines, const TBlockKeys& keys) {
  const TBlockOwner owner{"TRegionCmn.UnSerialize", "Region (UID):", UID, "", false};
  if (!CheckBlockFrame(lines, BlockTag, owner)) return false;
  // Each key is asked by its place among the keys written, where a block
  // written as they are has it (see TBlockKeys).
  const auto find = [&keys](CommonKey key) { return keys.Find(key.place, key.name); };
  const auto readInt = [&keys](CommonKey key, int32_t& value) { return keys.Int(key.place, key.name, value); };
  // A record keeps its region's number: read into another region's record,
  // the block would break the table's rule that record i is region i.
  int32_t uid = -1;
  if (!readInt("UID", uid) || uid != UID) {
    const std::string_view* text = find("UID");
    WriteLog({"TRegionCmn.UnSerialize", "Region (UID):", UID, "Block of another region, found:",
              text ? *text : "NULL"},
             LogError);
    return false;
  }
  // The lines every block has read 0 when missing, as a block that lacks
  // them was written with nothing there.
  auto read = [&readInt](CommonKey key) {
    int32_t value = 0;
    readInt(key, value);
    return value;
  };
  SetDevelopment(read("Development"));
  Forage = read("Forage");
  Loyalty = read("Loyalty");
  VP = read("VP");
  BlockState = read("BlockState");
  TransportLvl = read("TransportLvl");
  SetSupplyStock(read("SupplyStock"));
  SetAmmoStock(read("AmmoStock"));
  SetPowerStock(read("PowerStock"));
  SupplyProd = read("SupplyProd");
  AmmoProd = read("AmmoProd");
  PowerProd = read("PowerProd");
  SetMoneyProd(read("MoneyProd"));
  SetWSUProd(read("WSUProd"));
  SetConsProd(read("ConsProd"));
  CityStyle = read("CityStyle");
  if (const std::string_view* flow = find("SupplyFlow")) {
    // Every region's block has the line: its fields are put in a fixed list, not a list made for each.
    std::array<std::string_view, SupplyFlowCount> fields;
    if (ExactFieldsInto(*flow, '|', fields) == SupplyFlowCount) {
      const auto counters = SupplyFlow(*this);
      for (size_t i = 0; i < counters.size(); ++i) {
        int32_t value = 0;
        *counters[i] = TryParseUsualInteger(fields[i], value) ? value : 0;
      }
    }
  }
  if (const std::string_view* graphics = find("DynGraphics")) SetDynGraphicsText(*graphics);

  int32_t value = 0;
  if (readInt(PopTotalKey, value)) PopTotal = std::max(value, 0);
  for (const PopulationLine& line : PopulationLines)
    if (readInt(line.key, value)) this->*line.field = Clamp(value, line.low, line.high);
  for (const SharesLine& line : SharesLines)
    if (const std::string_view* text = find(line.key)) (this->*line.list).UnSerialize(*text, true);
  if (readInt(LegitOwnerKey, value)) LegitOwnerUID = value;
  const CommonKey plannedCity = PlannedCityKey;
  keys.Text(plannedCity.place, plannedCity.name, PlannedCityName);

  if (const TRegionDef* def = GetDef(); def && def->Kind == 1) BlockState = BlockClosedForGood;
  return true;
}

// Every entry in list order, each followed by "§", so that a save and a read
// give back the entries in the order they were added.
std::string TRegionCmn::GetDynGraphicsText() const {
  if (DynGraphics.empty()) return std::string(BlockNullText);
  std::string text;
  for (const std::string& entry : DynGraphics) {
    text += entry;
    text += EntrySeparator;
  }
  return text;
}

namespace {

// The texts of an entry (its two image names and its tooltip) are kept
// escaped as fields, whatever file they came from: a blank or a control
// character at the start of the saved text would otherwise be lost to the
// trimming of the line, and the entry would change at every save.
std::string CanonicalDynGraphic(std::string_view piece) {
  // Every piece between separators, the one after a closing separator too,
  // so that the entry keeps its separators as they were.
  std::string entry;
  size_t index = 0;
  size_t start = 0;
  while (true) {
    const size_t bar = piece.find('|', start);
    const std::string_view field = piece.substr(start, bar == std::string_view::npos ? piece.npos : bar - start);
    const bool isText = index == 0 || index == 1 || index == 5;
    entry += isText ? EncodeFieldText(DecodeSaveText(field)) : std::string(field);
    if (bar == std::string_view::npos) break;
    entry += '|';
    start = bar + 1;
    ++index;
  }
  return entry;
}

}  // namespace

void TRegionCmn::SetDynGraphicsText(std::string_view text) {
  DynGraphics.clear();
  if (text != BlockNullText) {
    for (const std::string_view piece : ExactFields(text, EntrySeparator))
      if (FieldCount(piece, '|') == DynGraphicFieldCount) DynGraphics.push_back(CanonicalDynGraphic(piece));
  }
  // Rebuilt also for "NULL", so that no graphic of the old entries is left drawn.
  BuildDynGraphics();
}

namespace {

// The region UID of a block's key lines; -1, logged, when it is missing,
// not a number or not one of the count regions of the table.
int32_t RegionUIDOfKeys(const TBlockKeys& keys, int32_t count) {
  constexpr CommonKey UIDKey = "UID";
  int32_t uid = -1;
  if (keys.Int(UIDKey.place, UIDKey.name, uid) && uid >= 0 && uid < count) return uid;
  const std::string_view* text = keys.Find(UIDKey.place, UIDKey.name);
  WriteLog({"TRegionCmns.GetUIDFromSerializedRegion", "Erroneous data for a Region common, UID:",
            text ? *text : "NULL"},
           LogError);
  return -1;
}

}  // namespace

int32_t TRegionCmns::GetUIDFromSerializedRegion(const BlockLines& lines) const {
  return RegionUIDOfKeys(TBlockKeys(lines, CommonBlockKeyOrder), Count());
}

bool TRegionCmns::ReadSerializedRegion(const BlockLines& lines) {
  // The key lines are found once, for the UID and for the record's read.
  const TBlockKeys keys(lines, CommonBlockKeyOrder);
  const int32_t uid = RegionUIDOfKeys(keys, Count());
  // Read into region 0 instead, the block would overwrite that region's state.
  if (uid < 0) return false;
  TRegionCmn* common = Get(uid);
  return common && common->UnSerialize(lines, keys);
}

}  // namespace tolk
