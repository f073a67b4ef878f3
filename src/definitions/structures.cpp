// Structure definitions: reading the structure files, building a definition, its attributes and the table's look-ups.
#include "definitions/structures.h"

#include <limits>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/text_fitting.h"
#include "definitions/definition_table.h"
#include "definitions/merchandise.h"
#include "settings/settings.h"

namespace tolk {

// Holds the structure table and fills it from the structure files of a folder. Each file is read
// key by key into a plain TStrucDefStruc record, the TStrucDef constructor turns that record into
// a consistent definition, and the inputs and outputs are then read straight into the finished
// definition. Positions and UIDs are meant to agree, so the look-ups scan or index the table by
// position. StrucDefs owns the table and all its definitions, and pointers handed out by the
// look-ups end with it.
std::unique_ptr<TStrucDefs> StrucDefs;

namespace {

constexpr int32_t StructuresNoInteger = std::numeric_limits<int32_t>::min();
constexpr const char* StructuresLoaderName = "TStrucDefs.LoadFromFile";
constexpr const char* NoBitmap = "NothingBitmap.bmp";

// What a number key becomes when its text is not a number. The typo is
// always logged; the value must never make the structure cheaper, freer or
// less demanding than the author meant.
enum class OnTypo {
  // Applied to an on/off key this reads as off, because the constructor turns such values on only
  // when they equal 1.
  Lowest,       // the lowest integer: for keys where it means "none" or is the strictest value
  Default,      // the value of a file without the key: for amounts where 0 or the default is neutral
  Prohibitive,  // the highest integer: costs and thresholds, which then can never be met
};

// Reads one structure file's keys through the parser's cache.
class StrucFileReader {
 public:
  // Keeps a reference and no copy, so the file name must outlive the reader. The loader meets this
  // by creating the reader inside the callback that receives the name.
  explicit StrucFileReader(const std::string& file) : file_(file) {}

  const std::string& File() const { return file_; }

  // The number keys are parsed where their values lie in the parser's cache.
  int32_t Int(std::string_view key, std::string_view def, OnTypo typo) const {
    // The default is put in first and stays when the file lacks the key, so a default goes through
    // the same parsing as a written value. With MaxLevel missing, the text "10" is parsed to 10.
    std::string_view text = def;
    TFileParser::ReadValueView(file_, key, false, text);
    return IntOf(key, text, def, typo);
  }
  // Reads the key only when the file has it; the target keeps its value otherwise.
  // One look-up tells both whether the key is there and its value.
  void PresentInt(std::string_view key, OnTypo typo, int32_t& target) const {
    std::string_view text;
    // The "0" would matter only for OnTypo::Default. The callers here pass Lowest or Prohibitive,
    // so a typo replaces the target with a limit value even if an earlier spelling of the key had
    // set it.
    if (TFileParser::ReadValueView(file_, key, false, text)) target = IntOf(key, text, "0", typo);
  }
  // A flag written as a text: on exactly for "1".
  bool Flag(std::string_view key, std::string_view def) const {
    // An absent key is on only if the default itself is "1". Defaults such as "0" and "-1" both
    // mean off.
    std::string_view text = def;
    TFileParser::ReadValueView(file_, key, false, text);
    return StrToFlag(text);
  }
  std::string Text(std::string_view key, std::string_view def) const {
    return TFileParser::ReadValue(file_, key, def, false);
  }

 private:
  // The number of the key's text; a typo is logged and read as the typo rule says.
  int32_t IntOf(std::string_view key, std::string_view text, std::string_view def, OnTypo typo) const {
    // Trimming comes first, so blanks around a number are no typo. For the text "abc", MinCP
    // (Prohibitive) becomes 2147483647, MaxCP (Lowest) becomes -2147483648 and Supply (Default)
    // becomes 0, each with one log line naming the file, the key and the text.
    int32_t value = StructuresNoInteger;
    // As StrToIntChecked reads it, without a trimmed copy of the text.
    if (TryParseInteger(TrimmedView(text), value)) return value;
    WriteLog({StructuresLoaderName, "StrucDef value is not a numeric in file", file_, key, text}, LogError);
    switch (typo) {
      case OnTypo::Lowest:
        return StructuresNoInteger;
      case OnTypo::Default:
        // Defaults are kept as text, so the fallback has to be parsed here as well. A new key with
        // OnTypo::Default therefore needs a default that is itself a number.
        StrToIntChecked(def, value, StructuresNoInteger);
        return value;
      case OnTypo::Prohibitive:
        break;
    }
    return std::numeric_limits<int32_t>::max();
  }

  const std::string& file_;
};

// ---- Identity, kind, placement and images ----

void ReadIdentityKeys(const StrucFileReader& in, TStrucDefStruc& rec) {
  // Read only when present, so that a file without Kind keeps the record's initial value. The
  // constructor takes -1 as the sign to work from the IsHarbor to IsVarious flags instead. A typo
  // gives the lowest integer, which is not -1, so such a structure ends up as a various one and
  // its flags are not consulted.
  in.PresentInt("Kind", OnTypo::Lowest, rec.Kind);
  in.PresentInt("SubKind", OnTypo::Lowest, rec.SubKind);
  rec.IsHarbor = in.Int("IsHarbor", "0", OnTypo::Lowest);
  rec.IsProdSite = in.Int("IsProdSite", "0", OnTypo::Lowest);
  rec.IsFort = in.Int("IsFort", "0", OnTypo::Lowest);
  rec.IsDepot = in.Int("IsDepot", "0", OnTypo::Lowest);
  rec.IsCity = in.Int("IsCity", "0", OnTypo::Lowest);
  rec.IsVarious = in.Int("IsVarious", "0", OnTypo::Lowest);
  // Two spellings of one key: the later one found wins.
  in.PresentInt("InCityScape", OnTypo::Lowest, rec.InCityScape);
  // With InCityScape=1 and IsCityScape=0 in one file the result is 0. A file with only one of the
  // spellings gets that one's value, since an absent key leaves the target alone.
  in.PresentInt("IsCityScape", OnTypo::Lowest, rec.InCityScape);
  rec.InCountrySide = in.Int("InCountrySide", "0", OnTypo::Lowest);
  rec.CanDuplicate = in.Int("CanDuplicate", "0", OnTypo::Lowest);
  in.PresentInt("IsExclusive", OnTypo::Lowest, rec.IsExclusive);

  // The layer does not go through Int because its fallback is neither a limit value nor a default
  // text: whatever cannot be read as a number becomes layer 1, with a log line.
  const std::string layer = in.Text("z", "");
  if (!StrToIntChecked(layer, rec.z, StructuresNoInteger)) {
    WriteLog({StructuresLoaderName, "StrucDef layer is not a numeric in file", in.File()}, LogError);
    rec.z = 1;
  }
  rec.Name = in.Text("Name", "");
  rec.Text = in.Text("Text", "");
  // The placeholder name doubles as a marker: the constructor logs a definition whose Bitmap still
  // equals it. Sprite and SpriteAlone may stay at the placeholder without a log line.
  rec.Bitmap = in.Text("Bitmap", NoBitmap);
  rec.Sprite = in.Text("Sprite", NoBitmap);
  rec.SpriteAlone = in.Text("SpriteAlone", NoBitmap);
  rec.AltPlateNameOffs = in.Flag("AltPlateNameOffs", "-1");
  rec.Family = in.Int("Family", "0", OnTypo::Lowest);
  rec.Attributes = in.Text("Attributes", "");
}

// ---- Build cost, elements, levels, population and supply ----

void ReadCostKeys(const StrucFileReader& in, TStrucDefStruc& rec) {
  // A cost that cannot be read can never be paid, rather than paying the builder.
  struct CostKey {
    const char* key;
    AssetCounter counter;
    const char* def;
  };
  // Pairs each file key with its cost counter and default, so a further cost key needs one more
  // row. The 15 for DayCost is the same number of days as in DefaultBuildCost, and the two should
  // change together.
  static constexpr CostKey costKeys[] = {
      {"StateFunds", acMoney, "0"}, {"CapitalFunds", acCapital, "0"}, {"Steel", acSteel, "0"},
      {"Coal", acCoal, "0"},        {"Goods", acGoods, "0"},          {"DayCost", acDays, "15"},
  };
  // Clearing has to come before the loop. Only the counters listed in costKeys are assigned, and
  // the others keep what the clearing leaves in them.
  ClearCost(rec.BuildCost);
  for (const CostKey& cost : costKeys) rec.BuildCost.At(cost.counter) = in.Int(cost.key, cost.def, OnTypo::Prohibitive);

  for (int i = 0; i < StructureElementCount; ++i) {
    const std::string index = std::to_string(i);
    // A negative subtype marks an unused slot: HasElements and GetElementTotal skip it. The 999
    // therefore counts only for a slot that names a subtype but gives no amount.
    rec.EltSubType[i] = -1;
    rec.EltAmount[i] = 999;
    // The newer spelling is read after the older one, so that it wins.
    in.PresentInt("ModelType" + index, OnTypo::Lowest, rec.EltSubType[i]);
    // With ModelType0=4 and EltSubType0=7 slot 0 gets 7. If the text of EltSubType0 is not a
    // number, the slot becomes unused even though ModelType0 was readable, because the later key
    // still overwrites the earlier one.
    in.PresentInt("EltSubType" + index, OnTypo::Lowest, rec.EltSubType[i]);
    in.PresentInt("UnitCost" + index, OnTypo::Prohibitive, rec.EltAmount[i]);
    in.PresentInt("EltAmount" + index, OnTypo::Prohibitive, rec.EltAmount[i]);
  }

  rec.MaxLevel = in.Int("MaxLevel", "10", OnTypo::Lowest);
  rec.BuildLevel = in.Int("BuildLevel", "1", OnTypo::Lowest);
  rec.UpgradeTo1 = in.Int("UpgradeTo1", "-1", OnTypo::Default);
  rec.UpgradeTo2 = in.Int("UpgradeTo2", "-1", OnTypo::Default);
  // Lower bounds take the highest integer on a typo and upper bounds the lowest, so an unreadable
  // bound closes its range. Swapping the two rules would open the range instead. Keep this pairing
  // when adding a Min or Max key.
  rec.MinCityLvl = in.Int("MinCityLvl", "0", OnTypo::Prohibitive);
  rec.MinCP = in.Int("MinCP", "0", OnTypo::Prohibitive);
  rec.MaxCP = in.Int("MaxCP", "101", OnTypo::Lowest);
  rec.MinDev = in.Int("MinDev", "0", OnTypo::Prohibitive);
  rec.MaxDev = in.Int("MaxDev", "100", OnTypo::Lowest);
  rec.ResourceNeed = in.Int("ResourceNeed", "-1", OnTypo::Prohibitive);
  rec.Generation = in.Text("Generation", "");
  rec.RplMinLevel = in.Int("RplMinLevel", "99", OnTypo::Prohibitive);

  // A need that cannot be read cannot be staffed, rather than costing nobody.
  rec.Serviles = in.Int("Serviles", "0", OnTypo::Prohibitive);
  rec.Peasants = in.Int("Peasants", "0", OnTypo::Prohibitive);
  rec.Workers = in.Int("Workers", "0", OnTypo::Prohibitive);
  rec.MiddleClass = in.Int("MiddleClass", "0", OnTypo::Prohibitive);
  rec.UpperClass = in.Int("UpperClass", "0", OnTypo::Prohibitive);
  rec.Aristocrats = in.Int("Aristocrats", "0", OnTypo::Prohibitive);
  // These percentages fall back to 50 on a typo, the same as in a file that leaves them out,
  // unlike the head counts above, where a typo gives the highest integer.
  rec.ReplServiles = in.Int("ReplServiles", "50", OnTypo::Default);
  rec.ReplPeasants = in.Int("ReplPeasants", "50", OnTypo::Default);
  rec.ReplWorkers = in.Int("ReplWorkers", "50", OnTypo::Default);
  rec.MinEffMiddleClass = in.Int("MinEffMiddleClass", "50", OnTypo::Default);
  rec.ReplUpperClass = in.Int("ReplUpperClass", "50", OnTypo::Default);
  rec.ReplAristocrats = in.Int("ReplAristocrats", "50", OnTypo::Default);

  rec.MinControl = in.Int("MinControl", "0", OnTypo::Prohibitive);
  rec.LoseControl = in.Int("LoseControl", "100", OnTypo::Default);
  rec.Supply = in.Int("Supply", "0", OnTypo::Default);
  rec.FillAmmo = in.Flag("FillAmmo", "0");
  rec.FillPower = in.Flag("FillPower", "0");
  rec.RecoverRate = in.Int("RecoverRate", "0", OnTypo::Default);
  rec.RecovUseLevel = in.Int("RecovUseLevel", "0", OnTypo::Lowest);
  rec.RecovKind = in.Int("RecovKind", "0", OnTypo::Lowest);
  rec.SupplyProd = in.Int("SupplyProd", "0", OnTypo::Default);
  rec.AmmoProd = in.Int("AmmoProd", "0", OnTypo::Default);
  rec.PowerProd = in.Int("PowerProd", "0", OnTypo::Default);
  rec.SupplyWant = in.Int("SupplyWant", "0", OnTypo::Default);
  rec.AmmoWant = in.Int("AmmoWant", "0", OnTypo::Default);
  rec.PowerWant = in.Int("PowerWant", "0", OnTypo::Default);
  // A level threshold that cannot be read becomes the highest integer, so no level gets past it,
  // while the amounts before it fall back to a neutral 0.
  rec.MinLevelSend = in.Int("MinLevelSend", "1", OnTypo::Prohibitive);
  rec.MinLevelWant = in.Int("MinLevelWant", "1", OnTypo::Prohibitive);
}

// ---- Colonial, capture, loss, requirement, terrain cost and weight keys ----

void ReadColonialKeys(const StrucFileReader& in, TStrucDefStruc& rec) {
  // The amounts of change in this group use the Default rule, so a typo has no effect beyond its
  // log line. Keys that act as a test or a price use a limit value instead, and a new key should
  // be sorted into one of these two sorts first.
  rec.ColonialStructure = in.Flag("ColonialStructure", "0");
  rec.ColonialCapitalOnly = in.Flag("ColonialCapitalOnly", "0");
  rec.AllowUnorganized = in.Flag("AllowUnorganized", "0");
  rec.ColCPChgTurn = in.Int("ColCPChgTurn", "0", OnTypo::Default);
  rec.ColCPChgCap = in.Int("ColCPChgCap", "100", OnTypo::Default);
  rec.ColRRChgTurn = in.Int("ColRRChgTurn", "0", OnTypo::Default);
  rec.ColRRChgTurnMin = in.Int("ColRRChgTurnMin", "0", OnTypo::Default);
  rec.ColRRChange = in.Int("ColRRChange", "0", OnTypo::Default);
  rec.OnBuildColCPChgSelf = in.Int("OnBuildColCPChgSelf", "0", OnTypo::Default);
  rec.OnBuildColCPChgOther = in.Int("OnBuildColCPChgOther", "0", OnTypo::Default);
  rec.OnBuildColCPChgSelfArea = in.Int("OnBuildColCPChgSelfArea", "0", OnTypo::Default);
  rec.OnBuildColCPChgOtherArea = in.Int("OnBuildColCPChgOtherArea", "0", OnTypo::Default);
  // 0 or less means "no test": a typo must not lift the test.
  rec.MinAvgCPColArea = in.Int("MinAvgCPColArea", "0", OnTypo::Prohibitive);
  rec.ColTradePost = in.Int("ColTradePost", "0", OnTypo::Default);
  rec.ExcludeColAreaStatusOther = in.Int("ExcludeColAreaStatusOther", "-1", OnTypo::Lowest);
  rec.ColonialProductionChange = in.Int("ColonialProductionChange", "0", OnTypo::Default);
  rec.ColonialProductionChangeArea = in.Int("ColonialProductionChangeArea", "0", OnTypo::Default);
  rec.OnBuildChangeColStatusTo = in.Int("OnBuildChangeColStatusTo", "-1", OnTypo::Default);

  rec.AllowEnemyPresence = in.Flag("AllowEnemyPresence", "0");
  rec.PillagerCanCapture = in.Flag("PillagerCanCapture", "0");
  rec.NoRazeLevel = in.Int("NoRazeLevel", "0", OnTypo::Default);
  rec.DestroyedNoFP = in.Flag("DestroyedNoFP", "0");
  // A loss that cannot be read must not turn into a gain for the loser.
  rec.CPLossOnStcLost = in.Int("CPLossOnStcLost", "0", OnTypo::Default);
  rec.VPGainOnStcBuilt = in.Int("VPGainOnStcBuilt", "0", OnTypo::Default);
  rec.VPLossOnStcLost = in.Int("VPLossOnStcLost", "0", OnTypo::Default);
  rec.Garrison = in.Int("Garrison", "0", OnTypo::Lowest);
  rec.OnGarrisonLossChanceLoseLvl = in.Int("OnGarrisonLossChanceLoseLvl", "0", OnTypo::Default);
  rec.ChanceLoseLvlModPerLevel = in.Int("ChanceLoseLvlModPerLevel", "0", OnTypo::Default);

  // These lists are stored as the raw text of the file. Only Attributes is split into words when
  // the definition is built.
  rec.RequireOtherAttribs = in.Text("RequireOtherAttribs", "");
  rec.ExcludeOtherAttribs = in.Text("ExcludeOtherAttribs", "");
  rec.OnBuildRemTheseAttribsSelf = in.Text("OnBuildRemTheseAttribsSelf", "");
  rec.OnBuildRemTheseAttribsOther = in.Text("OnBuildRemTheseAttribsOther", "");
  rec.OnBuildRemTheseAttribsSelfArea = in.Text("OnBuildRemTheseAttribsSelfArea", "");
  rec.OnBuildRemTheseAttribsOtherArea = in.Text("OnBuildRemTheseAttribsOtherArea", "");

  // Percentages added to the build cost: a typo makes building dearer, never free.
  rec.CostChangeCoastal = in.Int("CostChangeCoastal", "0", OnTypo::Prohibitive);
  rec.CostChangeInland = in.Int("CostChangeInland", "0", OnTypo::Prohibitive);
  rec.CostIncreaseTerrainPerc = in.Int("CostIncreaseTerrainPerc", "0", OnTypo::Prohibitive);

  // A typo leaves the three weights at 0 and AIBuildCoeff at 100, exactly as if the keys were not
  // written.
  rec.BuildWeightLand = in.Int("BuildWeightLand", "0", OnTypo::Default);
  rec.BuildWeightAir = in.Int("BuildWeightAir", "0", OnTypo::Default);
  rec.BuildWeightNaval = in.Int("BuildWeightNaval", "0", OnTypo::Default);
  rec.AIBuildCoeff = in.Int("AIBuildCoeff", "100", OnTypo::Default);
}

// ---- Inputs and outputs, read into the created definition ----

struct CounterKey {
  AssetCounter counter;
  const char* name;
};
// Each name is completed with "Inp_" or "Out_", so acGoods is read from "Inp_Mfg" and
// acVictoryPoints from "Inp_Prestige". The counter acGoods is separate from the numbered
// "Inp_Goods0" entries, which go into a merchandise list.
constexpr CounterKey counterKeys[] = {
    {acMoney, "Money"},         {acCapital, "Capital"},     {acSteel, "Steel"},
    {acCoal, "Coal"},           {acGoods, "Mfg"},           {acMinerals, "Minerals"},
    {acRare, "Rare"},           {acOil, "Oil"},             {acInflation, "Inflation"},
    {acDiplomats, "Diplomat"},  {acMorale, "Morale"},       {acVictoryPoints, "Prestige"},
    {acConscripts, "Conscript"}, {acOfficers, "Officer"},   {acWarSupply, "WarSupply"},
    {acEngagementPts, "EngagementPts"}, {acForeignEntry, "ForeignEntry"}, {acExtra1, "PHAsset1"},
    {acExtra2, "PHAsset2"},     {acExtra3, "PHAsset3"},     {acExtra4, "PHAsset4"},
};

// The numbered goods keys "Inp_Goods0", "Inp_Goods1" ... up to the first
// empty value; a wrong entry is logged and skipped.
void ReadGoodsList(const StrucFileReader& in, TStrucDef& def, const char* key, const char* side,
                   TDoubleList& list) {
  // Numbers must run on without a gap: with Goods0 and Goods2 but no Goods1, only Goods0 is read.
  // A rejected entry does not end the list, because the loop still moves on to the next number.
  for (int32_t n = 0;; ++n) {
    const std::string value = in.Text(key + std::to_string(n), "");
    if (value.empty()) return;
    int32_t uid = -1, amount = -1;
    // The entry "12|30" gives UID 12 and amount 30. The value -1 stands for unreadable, so a UID
    // written as -1 is rejected too.
    StrToIntChecked(GetField(value, 1, '|'), uid, -1);
    if (uid == -1) {
      WriteLog({StructuresLoaderName, def.UID, def.Name,
                std::string("a merchandise (") + side + ") has an improper UID, check the alias used."},
               LogError);
      continue;
    }
    StrToIntChecked(GetField(value, 2, '|'), amount, -1);
    // An unreadable amount arrives as -1 and is caught here together with negative ones. An amount
    // of 0 is accepted.
    if (amount < 0) {
      WriteLog({StructuresLoaderName, def.UID, def.Name,
                std::string("a merchandise (") + side + ") has an improper amount, check the value used."},
               LogError);
      continue;
    }
    list.Add(uid, amount);
  }
}

// Needs a definition that already has its UID and Name, because the log lines for wrong goods
// entries quote both.
void ReadInputsAndOutputs(const StrucFileReader& in, TStrucDef& def) {
  ClearCost(def.Inputs);
  ClearCost(def.Outputs);
  // An input that cannot be read can never be fed, rather than being fed for free.
  // The keys are the same for every file: they are put together once.
  const auto keysWith = [](const char* prefix) {
    // Keeps the order of counterKeys, since the loops below use one index for the key text and for
    // the counter it belongs to.
    std::array<std::string, std::size(counterKeys)> keys;
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = std::string(prefix) + counterKeys[i].name;
    return keys;
  };
  static const auto inputKeys = keysWith("Inp_");
  static const auto outputKeys = keysWith("Out_");
  for (size_t i = 0; i < std::size(counterKeys); ++i)
    def.Inputs.At(counterKeys[i].counter) = in.Int(inputKeys[i], "0", OnTypo::Prohibitive);
  // A typo in an output falls back to 0, so it yields nothing, whereas a typo in an input asks for
  // the highest integer. Both rules keep a typo from favouring the structure's owner.
  for (size_t i = 0; i < std::size(counterKeys); ++i)
    def.Outputs.At(counterKeys[i].counter) = in.Int(outputKeys[i], "0", OnTypo::Default);
  def.InputGoods.Clear();
  def.OutputGoods.Clear();
  ReadGoodsList(in, def, "Inp_Goods", "Input", def.InputGoods);
  ReadGoodsList(in, def, "Out_Goods", "Output", def.OutputGoods);
}

// ---- Attributes ----

std::vector<std::vector<std::string>> SplitAttributes(std::string_view attributes) {
  // Splits in two steps, first at "|" and then at blanks and tabs: "A 3 4|B" becomes the entries
  // {A, 3, 4} and {B}.
  std::vector<std::vector<std::string>> entries;
  std::vector<std::string> texts;
  SplitToList(attributes, texts, '|');
  for (const std::string& text : texts) {
    std::vector<std::string> words;
    SplitToListBySet(text, words, " \t");
    // Entries without a word are dropped here. The attribute look-ups rely on this when they take
    // the first word of an entry without checking that there is one.
    if (!words.empty()) entries.push_back(std::move(words));
  }
  return entries;
}

}  // namespace

// ---- The definition ----

TAssetsRec TStrucDefStruc::DefaultBuildCost() {
  TAssetsRec cost;
  cost.Days = 15;
  return cost;
}

// Makes the blank record that the loader's factory hands out. The read callback later replaces it
// as a whole, so these values remain only in an object that was never filled.
TStrucDef::TStrucDef() {
  UID = -1;
  Kind = -1;
  Name = "InvalidString";
}

// Turns the raw record into a definition whose fields agree with each other. The kind flags are
// settled first, then exclusiveness, which depends on them, then the plain copies, and last the
// final Kind and the attributes. The definition's Inputs, Outputs and goods lists are not part of
// the record and must be filled afterwards.
TStrucDef::TStrucDef(const TStrucDefStruc& rec) {
  if (rec.Kind == -1) {
    // Summed in 64 bits: six unreadable values must not wrap into a plausible 1.
    const int64_t kinds = int64_t{rec.IsHarbor} + rec.IsProdSite + rec.IsFort + rec.IsDepot + rec.IsCity +
                          rec.IsVarious;
    // A wrong count is logged but the definition is still built. With IsHarbor and IsFort both 1
    // the sum is 2, both flags stay on, the fort flag makes it exclusive, and Kind ends as
    // skHarbor because that is tested first.
    if (kinds != 1)
      WriteLog({"TStrucDef.Create", "StrucDef kind definition is erroneous for: (UID/Name):", rec.UID, rec.Name},
               LogError);
  }
  UID = rec.UID;
  Name = rec.Name;
  Kind = rec.Kind;
  SubKind = rec.SubKind;
  bool* const subKindFlags[] = {&IsSubKind1, &IsSubKind2, &IsSubKind3, &IsSubKind4,
                                &IsSubKind5, &IsSubKind6, &IsSubKind7};
  // SubKind 3 turns on IsSubKind3 alone. Values outside 1 to 7, including the lowest integer from
  // a typo, turn on none, and the range test also keeps the array index valid.
  if (SubKind >= 1 && SubKind <= 7) *subKindFlags[SubKind - 1] = true;

  // Only the exact value 1 counts as on, so a 2 or an unreadable value is off.
  InCityScape = rec.InCityScape == 1;
  InCountrySide = rec.InCountrySide == 1;
  IsExclusive = rec.IsExclusive == 1;
  CanDuplicate = rec.CanDuplicate == 1;

  switch (rec.Kind) {
    case skHarbor: IsHarbor = true; break;
    case skFort: IsFort = true; break;
    case skCity: IsCity = true; break;
    case skDepot: IsDepot = true; break;
    case skProdSite: IsProdSite = true; break;
    case -1:
      IsHarbor = rec.IsHarbor == 1;
      IsProdSite = rec.IsProdSite == 1;
      IsFort = rec.IsFort == 1;
      IsDepot = rec.IsDepot == 1;
      IsCity = rec.IsCity == 1;
      IsVarious = rec.IsVarious == 1;
      break;
    // Any kind number without its own case is treated as various, and Kind is rewritten to
    // skVarious further down.
    default: IsVarious = true; break;
  }
  // One fort, depot or city per region, and an exclusive structure is never duplicated.
  if (IsFort || IsDepot || IsCity) IsExclusive = true;
  // Must follow the line above, which may have just made the structure exclusive. A city file with
  // CanDuplicate=1 thus still ends with CanDuplicate off.
  if (IsExclusive) CanDuplicate = false;

  Layer = rec.z;
  Text = rec.Text;
  Bitmap = rec.Bitmap;
  Sprite = rec.Sprite;
  SpriteAlone = rec.SpriteAlone;
  BuildCost = rec.BuildCost;
  EltSubType = rec.EltSubType;
  EltAmount = rec.EltAmount;
  MinControl = rec.MinControl;
  LoseControl = rec.LoseControl;
  Supply = rec.Supply;
  RecoverRate = rec.RecoverRate;
  RecovUseLevel = rec.RecovUseLevel == 1;
  RecovKind = rec.RecovKind;
  FillAmmo = rec.FillAmmo;
  FillPower = rec.FillPower;
  RplMinLevel = rec.RplMinLevel;
  NoRazeLevel = rec.NoRazeLevel;
  // A pillaging force can take any structure that is not exclusive.
  PillagerCanCapture = rec.PillagerCanCapture || !IsExclusive;
  MaxLevel = rec.MaxLevel;
  Generation = rec.Generation;
  BuildLevel = rec.BuildLevel;
  MinCityLvl = rec.MinCityLvl;
  MinCP = rec.MinCP;
  MaxCP = rec.MaxCP;
  MinDev = rec.MinDev;
  MaxDev = rec.MaxDev;
  Attributes = rec.Attributes;
  ResourceNeed = rec.ResourceNeed;
  Serviles = rec.Serviles;
  Peasants = rec.Peasants;
  Workers = rec.Workers;
  MiddleClass = rec.MiddleClass;
  UpperClass = rec.UpperClass;
  Aristocrats = rec.Aristocrats;
  ReplServiles = rec.ReplServiles;
  ReplPeasants = rec.ReplPeasants;
  ReplWorkers = rec.ReplWorkers;
  MinEffMiddleClass = rec.MinEffMiddleClass;
  ReplUpperClass = rec.ReplUpperClass;
  ReplAristocrats = rec.ReplAristocrats;
  Family = rec.Family;
  UpgradeTo1 = rec.UpgradeTo1;
  UpgradeTo2 = rec.UpgradeTo2;
  AllowEnemyPresence = rec.AllowEnemyPresence;
  BuildWeightLand = rec.BuildWeightLand;
  BuildWeightAir = rec.BuildWeightAir;
  BuildWeightNaval = rec.BuildWeightNaval;
  AIBuildCoeff = rec.AIBuildCoeff;
  ColonialStructure = rec.ColonialStructure;
  ColonialCapitalOnly = rec.ColonialCapitalOnly;
  ColCPChgTurn = rec.ColCPChgTurn;
  ColCPChgCap = rec.ColCPChgCap;
  ColRRChgTurn = rec.ColRRChgTurn;
  ColRRChgTurnMin = rec.ColRRChgTurnMin;
  ColRRChange = rec.ColRRChange;
  OnBuildColCPChgSelf = rec.OnBuildColCPChgSelf;
  OnBuildColCPChgOther = rec.OnBuildColCPChgOther;
  OnBuildColCPChgSelfArea = rec.OnBuildColCPChgSelfArea;
  OnBuildColCPChgOtherArea = rec.OnBuildColCPChgOtherArea;
  AllowUnorganized = rec.AllowUnorganized;
  MinAvgCPColArea = rec.MinAvgCPColArea;
  ColTradePost = rec.ColTradePost;
  ExcludeColAreaStatusOther = rec.ExcludeColAreaStatusOther;
  ColonialProductionChange = rec.ColonialProductionChange;
  ColonialProductionChangeArea = rec.ColonialProductionChangeArea;
  CPLossOnStcLost = rec.CPLossOnStcLost;
  Garrison = rec.Garrison;
  OnGarrisonLossChanceLoseLvl = rec.OnGarrisonLossChanceLoseLvl;
  ChanceLoseLvlModPerLevel = rec.ChanceLoseLvlModPerLevel;
  DestroyedNoFP = rec.DestroyedNoFP;
  RequireOtherAttribs = rec.RequireOtherAttribs;
  ExcludeOtherAttribs = rec.ExcludeOtherAttribs;
  OnBuildRemTheseAttribsSelf = rec.OnBuildRemTheseAttribsSelf;
  OnBuildRemTheseAttribsOther = rec.OnBuildRemTheseAttribsOther;
  OnBuildRemTheseAttribsSelfArea = rec.OnBuildRemTheseAttribsSelfArea;
  OnBuildRemTheseAttribsOtherArea = rec.OnBuildRemTheseAttribsOtherArea;
  VPGainOnStcBuilt = rec.VPGainOnStcBuilt;
  VPLossOnStcLost = rec.VPLossOnStcLost;
  OnBuildChangeColStatusTo = rec.OnBuildChangeColStatusTo;
  CostChangeCoastal = rec.CostChangeCoastal;
  CostChangeInland = rec.CostChangeInland;
  CostIncreaseTerrainPerc = rec.CostIncreaseTerrainPerc;
  SupplyProd = rec.SupplyProd;
  AmmoProd = rec.AmmoProd;
  PowerProd = rec.PowerProd;
  SupplyWant = rec.SupplyWant;
  AmmoWant = rec.AmmoWant;
  PowerWant = rec.PowerWant;
  MinLevelSend = rec.MinLevelSend;
  MinLevelWant = rec.MinLevelWant;
  AltPlateNameOffs = rec.AltPlateNameOffs;

  // With several kinds set, the first of this order wins.
  if (IsHarbor)
    Kind = skHarbor;
  else if (IsFort)
    Kind = skFort;
  else if (IsCity)
    Kind = skCity;
  else if (IsDepot)
    Kind = skDepot;
  else if (IsProdSite)
    Kind = skProdSite;
  else
    Kind = skVarious;

  // Attributes has to be copied before this split, and the split must come before
  // ReadChangeOutputs, which searches the entries. The entries are made once, so a later change to
  // the Attributes text would not reach the look-ups.
  attributeEntries_ = SplitAttributes(Attributes);
  ReadChangeOutputs();

  if (Name.empty())
    WriteLog({"TStrucDef.Create", "StrucDef definition is not complete, (UID/Name):", UID, Name}, LogError);
  if (Bitmap == NoBitmap)
    WriteLog({"TStrucDef.Create", "StrucDef definition is not complete, (UID/Bitmap):", UID, Bitmap}, LogError);
}

// Collects the tags "*ChangeOutput1*" to "*ChangeOutput6*" from the attributes. The entry
// "*ChangeOutput2* 5 30 3" adds the pair 5 and 30 to ChangeOutputs and 3 to ChangeOutputLevels; a
// parameter that is not written counts as 0.
void TStrucDef::ReadChangeOutputs() {
  for (int i = 1; i <= 6; ++i) {
    const std::string tag = "*ChangeOutput" + std::to_string(i) + "*";
    // An absent number is skipped without a filler, so a position in the lists is not the number
    // in the tag.
    if (!HasAttribute(tag)) continue;
    ChangeOutputs.Add(GetAttributeInt(tag, 1), GetAttributeInt(tag, 2));
    ChangeOutputLevels.Add(GetAttributeInt(tag, 3));
  }
}

bool TStrucDef::HasAttribute(std::string_view tag) const {
  for (const auto& words : attributeEntries_)
    if (SameText(words.front(), tag)) return true;
  return false;
}

// Takes the first entry with the tag and ignores later ones. For {A, 3, 4} parameter 1 is "3", 2
// is "4" and 3 is empty. Parameter 0 gives the tag itself, but only when the entry has at least
// one parameter.
std::string TStrucDef::GetAttributeText(std::string_view tag, int32_t n) const {
  for (const auto& words : attributeEntries_) {
    if (!SameText(words.front(), tag)) continue;
    // Word n + 1 of the entry; a tag without parameters has none to give.
    if (words.size() < 2 || n < 0 || static_cast<size_t>(n) >= words.size()) return {};
    return words[static_cast<size_t>(n)];
  }
  return {};
}

// Gives 0 for a missing tag, a missing parameter and a text that is not a number. A caller that
// must tell these from a written 0 needs HasAttribute or GetAttributeText.
int32_t TStrucDef::GetAttributeInt(std::string_view tag, int32_t n) const {
  int32_t value = 0;
  return TryParseInteger(GetAttributeText(tag, n), value) ? value : 0;
}

// Fitting is done once and the result kept, so the font and width of the first call decide the
// text that every later call returns.
std::string TStrucDef::GetFittedName(std::string_view font, int32_t width) const {
  if (!fittedNameSet_) {
    fittedName_ = FitTextWidth(Name, font, width);
    fittedNameSet_ = true;
  }
  return fittedName_;
}

bool TStrucDef::HasElements() const {
  for (int32_t subType : EltSubType)
    if (subType >= 0) return true;
  return false;
}

int32_t TStrucDef::GetElementTotal() const {
  // Added up in 64 bits so that the sum is exact before it is limited. Slots with amounts 2 and
  // 999 give 1001, while 2147483647 and 5 give 2147483647.
  int64_t total = 0;
  for (int i = 0; i < StructureElementCount; ++i)
    if (EltSubType[i] >= 0) total += EltAmount[i];
  // Three amounts near the 32-bit limit stop at it instead of wrapping.
  if (total > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (total < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(total);
}

// Cities, harbours and forts count as active whatever they produce. Of the rest, a depot does not,
// and others do only when they have no output at all, neither in the counters nor in the goods
// list.
bool TStrucDef::IsAlwaysActive() const {
  if (IsCity || IsHarbor || IsFort) return true;
  return !IsDepot && IsZeroCost(Outputs) && OutputGoods.Count() == 0;
}

// Empties the caller's list first, so one list can be reused for many structures. The counters are
// added before the merchandise entries.
void TStrucDef::GetInputs(TDoubleList& list) const {
  list.Clear();
  AssetsRecToList(Inputs, list, false);
  for (int32_t i = 0; i < InputGoods.Count(); ++i) list.Add(InputGoods.Keys().Get(i), InputGoods.Values().Get(i));
}

void TStrucDef::GetOutputs(TDoubleList& list) const {
  list.Clear();
  AssetsRecToList(Outputs, list, false);
  for (int32_t i = 0; i < OutputGoods.Count(); ++i)
    list.Add(OutputGoods.Keys().Get(i), OutputGoods.Values().Get(i));
}

// ---- The table ----

TStrucDefs::TStrucDefs() : TStrucDefs(StructuresFolder) {}

TStrucDefs::TStrucDefs(const std::string& folder) { LoadFromFile(folder); }

// Sets up the parser, lets LoadDefinitionFolder walk the folder and call back for each record,
// then runs the start-up checks. The two scope objects are locals, so they stay in force for every
// file read here.
void TStrucDefs::LoadFromFile(const std::string& folder) {
  // The last entry of an attribute list takes blank-separated parameters,
  // each of which may be an alias: alias names end at a blank while loading.
  AliasNameBlanksScope blankEnding(false);
  ParserFlagsScope aliasesOnLoad(true, false);
  DefinitionTableSpec spec;
  spec.LoaderName = StructuresLoaderName;
  spec.Extension = "str";
  spec.BadUid = BadUidStyle::Skip;
  spec.BadUidMessage = "StrucDef UID is not a numeric in file";
  spec.LoadedPhrase = " StrucDef loaded, out of ";
  spec.FilesPhrase = " StrucDef files.";
  spec.Numbering = NumberingCheck::Structure;
  spec.NumberingMessage =
      "StrucDef definitions have some discrepancies, make sure that 1 - the structures UID are numbered in "
      "sequence, 2 - Start from zero\n\rItem";
  LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TStrucDef>(); },
      [](TUIDObject& record, const std::string& file) {
        const StrucFileReader in(file);
        TStrucDefStruc rec;
        // The UID must be carried over from the record the loader passes in, because the
        // assignment below replaces the whole object and would otherwise lose it.
        rec.UID = record.UID;
        ReadIdentityKeys(in, rec);
        ReadCostKeys(in, rec);
        ReadColonialKeys(in, rec);
        TStrucDef& def = static_cast<TStrucDef&>(record);
        def = TStrucDef(rec);
        // Has to come after the assignment, which would overwrite inputs and outputs read earlier.
        ReadInputsAndOutputs(in, def);
      });
  // The numbering check has logged a gap already; the start-up checks
  // would only add lines about a table that cannot be trusted.
  for (int32_t i = 0; i < Count(); ++i)
    if (TUIDObjectList::Get(i)->UID != i) return;
  // The results of these three calls are dropped on purpose: they are made for the log lines they
  // write when a fort, depot or city definition is lacking.
  GetSpecOpStruc(SpecOrderBuildFort);
  GetSpecOpStruc(SpecOrderBuildDepot);
  GetCity();
}

// The cast holds because the factory in LoadFromFile creates only TStrucDef records. The scans
// below use this with indexes under Count, and outside callers have Get, which reports an index
// out of range.
TStrucDef* TStrucDefs::At(int32_t index) const { return static_cast<TStrucDef*>(TUIDObjectList::Get(index)); }

TStrucDef* TStrucDefs::Get(int32_t index) const {
  return GetDefinitionAs<TStrucDef>(*this, index, "TStrucDefs.Get", "StrucDefs Index out of range (Index/MaxIndex):");
}

// Scans the whole table even after a hit, as the log line needs the full count. With two cities it
// returns the first one; with none it returns null. The count is complained about only when
// rulSocialMode is 1 or more.
TStrucDef* TStrucDefs::GetCity() const {
  TStrucDef* city = nullptr;
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TStrucDef* def = At(i);
    if (!def->IsCity) continue;
    if (!city) city = def;
    ++count;
  }
  if (rulSocialMode >= 1 && count != 1)
    WriteLog({"TStrucDefs.GetCity", "There must be one and only one structure defined as a city. Nb found:", count},
             LogError);
  return city;
}

// Returns the first fort or depot that has at least one element slot in use; one without elements
// is passed over. An order other than these two is logged like a failed search and gives null, so
// callers must check the result.
TStrucDef* TStrucDefs::GetSpecOpStruc(int32_t order) const {
  if (order == SpecOrderBuildFort || order == SpecOrderBuildDepot) {
    for (int32_t i = 0; i < Count(); ++i) {
      TStrucDef* def = At(i);
      const bool rightKind = order == SpecOrderBuildFort ? def->IsFort : def->IsDepot;
      if (rightKind && def->HasElements()) return def;
    }
  }
  WriteLog({"TStrucDefs.GetSpecOpStruc", "Spec Order", order, "has no related structure"}, LogError);
  return nullptr;
}

// Accepts a depot without elements and logs nothing when there is none, unlike the look-up for the
// depot building order.
TStrucDef* TStrucDefs::GetFirstDepot() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (At(i)->IsDepot) return At(i);
  return nullptr;
}

// When several definitions carry the tag, the one earliest in the table is returned, and null when
// none does.
TStrucDef* TStrucDefs::GetByAttribute(std::string_view tag) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (At(i)->HasAttribute(tag)) return At(i);
  return nullptr;
}

void CreateStrucDefs() {
  // Releases the old table before the new one is built, so the two are never in memory together.
  // StrucDefs is null during loading, so code that runs then must not use it, and pointers into
  // the old table are no longer valid.
  StrucDefs.reset();
  StrucDefs = std::make_unique<TStrucDefs>();
}

void ResetStrucDefs() { StrucDefs.reset(); }

}  // namespace tolk
