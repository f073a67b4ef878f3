// The research definitions: loading the res files with their reports, the attribute modifiers and the table look-ups.
#include "diplomacy/research_defs.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "definitions/definition_table.h"
#include "definitions/merchandise.h"
#include "diplomacy/research_links.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Marks text that could not be converted. It lies far from the ordinary defaults 0, -1 and 100, so
// a malformed value is not mistaken for one of them.
constexpr int32_t ResearchNoInteger = -2147483648;
constexpr const char* ResearchLoaderName = "TResearchDefs.LoadFromFile";
constexpr int ResearchLoadTimerSlot = 450;
// Length of a date written like "0000/00/00".
constexpr size_t ResearchDateLength = 10;
constexpr size_t ResearchShortestName = 3;

// One row per faction attribute. The row's position is the attribute's order, which OrderOf
// derives from the code in the res file.
struct ResearchAttributeNames {
  const char* Fat;
  const char* Trace;
  const char* Getter;
  // How many modifiers the attribute has, 3 or 4. It sets the field count expected by the reader
  // and the upper bound in GetMod.
  int32_t Values;
};

// The row order is part of the file format: code 10 selects row 0 and code 120 selects row 11.
// Moving a row would attach existing res files to another attribute.
constexpr ResearchAttributeNames ResearchAttributes[TResearchFacAttMod::AttributeCount] = {
    {"fatTech", "Tech", "TResearchFacAttMod.getModFatTech:", 4},
    {"fatTrade", "Trade", "TResearchFacAttMod.getModFatTrade:", 3},
    {"fatGovernment", "Government", "TResearchFacAttMod.getModFatGovernment:", 4},
    {"fatSocial", "Social", "TResearchFacAttMod.getModFatSocial:", 4},
    {"fatReligion", "Religion", "TResearchFacAttMod.getModFatReligion:", 4},
    {"fatEconomy", "Economy", "TResearchFacAttMod.getModFatEconomy:", 4},
    {"fatMilitary", "Military", "TResearchFacAttMod.getModFatMilitary:", 3},
    {"fatProjection", "Projection", "TResearchFacAttMod.getModFatProjection:", 4},
    {"fatEducation", "Education", "TResearchFacAttMod.getModFatEducation:", 3},
    {"fatNationIdent", "NationIdent", "TResearchFacAttMod.getModFatNationIdent:", 4},
    {"fatBureaucracy", "Bureaucracy", "TResearchFacAttMod.getModFatBureaucracy:", 4},
    {"fatOrganization", "Organization", "TResearchFacAttMod.getModFatOrganization:", 4},
};

// The keys of the seven faction modifiers, in reading order.
struct ResearchFacModKey {
  const char* Key;
  // A pointer to member, so that one loop in ReadResearch can fill all seven fields.
  TResearchFacMod TResearchDef::*Field;
};
constexpr ResearchFacModKey ResearchFacModKeys[] = {
    {"ModByFriendlyFaction", &TResearchDef::ModByFriendlyFaction},
    {"ModByCooperativeFaction", &TResearchDef::ModByCooperativeFaction},
    {"ModByFriendlyMonopol", &TResearchDef::ModByFriendlyMonopol},
    {"ModByHostileFactionOnly", &TResearchDef::ModByHostileFactionOnly},
    {"ModByHostileMonopol", &TResearchDef::ModByHostileMonopol},
    {"ModByNeutralMonopol", &TResearchDef::ModByNeutralMonopol},
    {"ModByNeutralFaction", &TResearchDef::ModByNeutralFaction},
};

// How a numbered series stores its lines.
enum class ResearchSeriesForm {
  KeyedByUID,     // "UID|x": key UID to modifier
  KeyedByValue,   // "Attribute|x": modifier to attribute text
  StructureLevel  // "Attrib|x|y|z"
};

// Describes one numbered series, so that ReadResearchSeries can handle them all with the same loop
// and differ only by form, messages and target list.
struct ResearchSeriesKey {
  // The key without its number. ReadResearchSeries also compares it to pick the target list, so a
  // new UID or value series needs a branch there too; without one its lines are parsed and then
  // dropped.
  const char* Key;
  ResearchSeriesForm Form;
  const char* NonNumeric;
  const char* BadCount;
  // The progress number ReadResearch sets before the series is read, for the exception line.
  int32_t Step;
};

constexpr ResearchSeriesKey ResearchSeriesKeys[] = {
    {"ModBySocialClass", ResearchSeriesForm::KeyedByUID, "ModBySocialClass: non-numerical parameter in file",
     "ModBySocialClass: Incorrect number of parameters (ModBySocialClass1 = SocialClassUID|x)", 280},
    {"ModByEthnic", ResearchSeriesForm::KeyedByUID, "ModByEthnic: non-numerical parameter in file",
     "ModByEthnic: Incorrect number of parameters (ModByEthnic1 = EthnicUID|x)", 290},
    {"ModByReligion", ResearchSeriesForm::KeyedByUID, "ModByReligion: non-numerical parameter in file",
     "ModByReligion: Incorrect number of parameters (ModByReligion1 = ReligionUID|x)", 300},
    {"ModByStrucLevel", ResearchSeriesForm::StructureLevel, "ModByStrucLevel: non-numerical parameter in file",
     "ModByStrucLevel: Incorrect number of parameters (ModByReligion1 = Attrib|x|y|z)", 310},
    {"ModByMaxStruc", ResearchSeriesForm::KeyedByValue,
     "ModByMaxStruc: non-numerical for x: ModByMaxStruc1 = StructureAttribute|x",
     "ModByMaxStruc: Incorrect number of parameters ModByMaxStruc1 = StructureAttribute|x)", 320},
    {"ModBySUFamilyNb", ResearchSeriesForm::KeyedByUID, "ModBySUFamilyNb: non-numerical parameter in file",
     "ModBySUFamilyNb: Incorrect number of parameters (ModBySUFamilyNb1 = SUFamilyNbUID|x)", 330},
    {"ModBySUAttrNb", ResearchSeriesForm::KeyedByValue,
     "ModBySUAttrNb: non-numerical parameter for x: ModBySUAttrNb1 = Attribute|x",
     "ModBySUAttrNb: Incorrect number of parameters ModBySUAttrNb1 = Attribute|x)", 340},
    {"ModBySUAttribCbt", ResearchSeriesForm::KeyedByValue,
     "ModBySUAttribCbt: non-numerical parameter for x: ModBySUAttribCbt1 = Attribute|x",
     "ModBySUAttribCbt: Incorrect number of parameters ModBySUAttribCbt1 = Attribute|x)", 350},
    {"ModBySUFamilyCbt", ResearchSeriesForm::KeyedByUID, "ModBySUFamilyCbt: non-numerical parameter in file",
     "ModBySUFamilyCbt: Incorrect number of parameters (ModBySUFamilyCbt1 = FamilyAlias|x)", 360},
};

// Reads the keys of one res file, keeping the number of the key group under
// way for the exception line.
class ResearchFileReader {
 public:
  // Both arguments are kept as references: the file name and the step counter must outlive the
  // reader.
  ResearchFileReader(const std::string& file, int32_t& step) : file_(file), step_(step) {}

  // Writes a line led by the loader's name, as an error under FullDebug and as an ordinary report
  // otherwise. It does not stop the load: the callers carry on with a substitute value or skip the
  // entry.
  void Report(std::initializer_list<LogValue> values) const {
    std::vector<LogValue> line{ResearchLoaderName};
    line.insert(line.end(), values.begin(), values.end());
    WriteLog(line, FullDebug ? LogError : LogReporting);
  }

  // The value and whether the key is present.
  bool Read(const char* key, std::string& value) const {
    // Presence is judged by the line number and not by the text, so an empty value need not be
    // taken for a missing key.
    int32_t line = -1;
    value = TFileParser::ReadValueWithLine(file_, key, "", false, line);
    return line >= 0;
  }
  std::string Text(const char* key, int32_t step) {
    // The step is set before the read, here and in the methods below, so that an exception during
    // the read is logged with this key's number.
    step_ = step;
    return TFileParser::ReadValue(file_, key, "", false);
  }
  // Absent: the default; present, the checked conversion (-2147483648 when
  // it is not an integer).
  int32_t Int(const char* key, int32_t def, int32_t step) {
    step_ = step;
    std::string text;
    if (!Read(key, text)) return def;
    // The default is used for an absent key alone. A present but malformed value becomes the
    // marker, so callers that need a sane range must clamp it, as ReadResearch does for
    // ModByEducation.
    int32_t value = ResearchNoInteger;
    StrToIntChecked(text, value, ResearchNoInteger);
    return value;
  }
  // Absent: the default; present but not 10 characters: reported and empty.
  std::string Date(const char* key, const char* message, const std::string& def, int32_t step) {
    step_ = step;
    std::string text;
    if (!Read(key, text)) return def;
    // Only the length is tested, not the digits or the separators.
    if (text.size() == ResearchDateLength) return text;
    Report({message, text, file_});
    return {};
  }
  // "|"-separated integers; a field that is not one is reported once for the
  // key and enters as -2147483648; every -1 is then left out.
  void IntList(const char* key, TIntList& list, int32_t step) {
    step_ = step;
    // Emptied first, so the list holds just what this file gives, and an absent key leaves it
    // empty.
    list.Clear();
    const std::string text = TFileParser::ReadValue(file_, key, "", false);
    bool reported = false;
    for (std::string_view field : WordFields(text, '|')) {
      const std::string trimmed = Trim(field);
      if (trimmed.empty()) continue;
      int32_t value = ResearchNoInteger;
      // The conversion must stay to the left of the && because it also fills value; with the
      // reported test first, later bad fields would skip it.
      if (!StrToIntChecked(trimmed, value, ResearchNoInteger) && !reported) {
        Report({std::string(key) + ": non-numerical parameter found (Alias correct?). File", file_});
        reported = true;
      }
      // Bad fields carry the marker and not -1, so they stay in the list: "3|x|-1|y" gives 3, the
      // marker, the marker again, and one report.
      if (value != -1) list.Add(value);
    }
  }
  // Blank fields are dropped as in IntList, but nothing is converted or reported, so "-1" would be
  // kept as text.
  void TextList(const char* key, std::vector<std::string>& list, int32_t step) {
    step_ = step;
    list.clear();
    const std::string text = TFileParser::ReadValue(file_, key, "", false);
    for (std::string_view field : WordFields(text, '|')) {
      std::string trimmed = Trim(field);
      if (!trimmed.empty()) list.push_back(std::move(trimmed));
    }
  }
  // Two integers; any other field count (an absent key included) is reported.
  void Pair(const char* key, TResearchFacMod& mod, int32_t step) {
    step_ = step;
    const std::string text = TFileParser::ReadValue(file_, key, "", false);
    // Checked before the fields are indexed below. On a wrong count the modifier keeps the values
    // it already had.
    if (FieldCount(text, '|') != 2) {
      Report({std::string("Incorrect number of parameters (") + key + ") in file", file_});
      return;
    }
    const std::vector<std::string_view> fields = ExactFields(text, '|');
    int32_t value = 0;
    // Each half falls back to 0 on its own and without a report: "10|x" gives Value 10 and Limit
    // 0.
    mod.Value = TryParseInteger(Trim(fields[0]), value) ? value : 0;
    mod.Limit = TryParseInteger(Trim(fields[1]), value) ? value : 0;
  }

  const std::string& File() const { return file_; }

 private:
  const std::string& file_;
  // The loader's own counter, not a copy: its exception handler reads the number last written
  // here.
  int32_t& step_;
};

void ReadResearchAttributeSeries(ResearchFileReader& in, TResearchDef& def) {
  for (int32_t n = 1;; ++n) {
    std::string text;
    if (!in.Read(("ModByFacAttribute" + IntToText(n)).c_str(), text)) return;
    const std::vector<std::string_view> fields = ExactFields(text, '|');
    int32_t code = 0;
    // A line without a usable code is passed over without a report, as is an unknown code just
    // below.
    if (fields.empty() || !TryParseInteger(Trim(fields[0]), code)) continue;
    const int32_t order = TResearchFacAttMod::OrderOf(code);
    if (order < 0) continue;
    const int32_t values = TResearchFacAttMod::ValueCount(order);
    // The code itself takes one field. Code 70 has order 6, Military, with 3 values, so
    // "70|5|0|-5" with its 4 fields is accepted.
    if (FieldCount(text, '|') != values + 1) {
      in.Report({std::string("Incorrect number of parameters for ModByFacAttribute (") +
                     TResearchFacAttMod::FatName(order) + ") in file",
                 in.File()});
      continue;
    }
    for (int32_t k = 0; k < values; ++k) {
      int32_t mod = 0;
      if (!TryParseInteger(Trim(fields[static_cast<size_t>(k) + 1]), mod)) {
        in.Report({"ModByFacAttribute contains non-numerical parameter in file", in.File()});
        // Only this slot is left as it was; the line's other modifiers are still stored.
        continue;
      }
      // A later line with the same code overwrites the slots set by an earlier one.
      def.ModByFacAttribute.SetMod(order, k, mod);
    }
  }
}

// Reads one numbered series into the list that belongs to its key. As with the attribute series,
// numbering starts at 1 and a gap ends it, while a malformed line is reported and skipped.
void ReadResearchSeries(ResearchFileReader& in, TResearchDef& def, const ResearchSeriesKey& series) {
  for (int32_t n = 1;; ++n) {
    std::string text;
    if (!in.Read((std::string(series.Key) + IntToText(n)).c_str(), text)) return;
    const std::vector<std::string_view> fields = ExactFields(text, '|');
    const size_t wanted = series.Form == ResearchSeriesForm::StructureLevel ? 4 : 2;
    // This test must come before the switch, since the lambda below indexes the fields without
    // checking their number.
    if (static_cast<size_t>(FieldCount(text, '|')) != wanted) {
      in.Report({series.BadCount, in.File()});
      continue;
    }
    const auto number = [&fields](size_t i, int32_t& value) { return TryParseInteger(Trim(fields[i]), value); };
    int32_t a = 0, b = 0, c = 0;
    switch (series.Form) {
      case ResearchSeriesForm::KeyedByUID: {
        if (!number(0, a) || !number(1, b)) {
          in.Report({series.NonNumeric, in.File()});
          // Leaves the switch only; the loop then goes on with the next number.
          break;
        }
        // Stays null when no key matches, and the pair is then dropped.
        TDoubleList* list = nullptr;
        const std::string_view key = series.Key;
        if (key == "ModBySocialClass") list = &def.ModBySocialClass;
        if (key == "ModByEthnic") list = &def.ModByEthnic;
        if (key == "ModByReligion") list = &def.ModByReligion;
        if (key == "ModBySUFamilyNb") list = &def.ModBySUFamilyNb;
        if (key == "ModBySUFamilyCbt") list = &def.ModBySUFamilyCbt;
        // "ModByReligion1 = 4|15" enters as key 4 with value 15.
        if (list) list->Add(a, b);
        break;
      }
      case ResearchSeriesForm::KeyedByValue: {
        // Field 0 is attribute text here, so only field 1 has to be a number.
        if (!number(1, b)) {
          in.Report({series.NonNumeric, in.File()});
          break;
        }
        TMixedDoubleList* list = nullptr;
        const std::string_view key = series.Key;
        if (key == "ModByMaxStruc") list = &def.ModByMaxStruc;
        if (key == "ModBySUAttrNb") list = &def.ModBySUAttrNb;
        if (key == "ModBySUAttribCbt") list = &def.ModBySUAttribCbt;
        // The order is turned round from the file: "Attribute|15" enters with 15 as key and the
        // text as value. Code that walks these lists must look for the attribute among the values.
        if (list) list->Add(b, Trim(fields[0]));
        break;
      }
      case ResearchSeriesForm::StructureLevel:
        // All three numbers must convert before anything is added, so no half-read level entry
        // gets into the list.
        if (!number(1, a) || !number(2, b) || !number(3, c)) {
          in.Report({series.NonNumeric, in.File()});
          break;
        }
        def.ModByStrucLevel.Add(Trim(fields[0]), a, b, c);
        break;
    }
  }
}

// "Asset Amount|Asset Amount": the money and capital amounts; other assets
// add nothing.
void ReadResearchBoostCost(ResearchFileReader& in, TResearchDef& def) {
  // Read directly through the parser, which leaves the step alone; the caller has already set it
  // to 380.
  const std::string text = TFileParser::ReadValue(in.File(), "BoostCost", "", false);
  for (std::string_view pair : WordFields(text, '|')) {
    // Asset and amount are parted by a space, so an amount written with a space inside makes three
    // words and the pair is reported and skipped.
    const std::vector<std::string_view> words = WordFields(pair, ' ');
    if (words.size() != 2) {
      in.Report({"BoostCost: Incorrect number of parameters, must be paired: Asset Value ", std::string(pair),
                 in.File()});
      continue;
    }
    int32_t asset = -1;
    if (!TryParseInteger(Trim(words[0]), asset) || asset < 0) continue;
    const int32_t amount = StrToIntSafe(words[1], true, 0);
    // Assigned and not summed: if an asset is listed twice, the last amount stands.
    if (asset == MoneyAssetUID) def.BoostCost.Money = amount;
    if (asset == CapitalAssetUID) def.BoostCost.Capital = amount;
  }
}

// Fills one definition from one res file. Bad values are reported and replaced, so a faulty key
// does not keep the rest from being read. Where a key is read without one of the reader's
// step-setting methods, step must be set by hand just before it.
void ReadResearch(TResearchDef& def, const std::string& file, int32_t& step) {
  ResearchFileReader in(file, step);
  step = 20;
  int32_t kind = ResearchNoInteger;
  // Kind has no default: the text of a missing key goes through the same conversion as a malformed
  // one.
  if (!StrToIntChecked(TFileParser::ReadValue(file, "Kind", "", false), kind, ResearchNoInteger))
    in.Report({"Incorrect Value for database object (Kind) in file", file});
  def.Kind = kind;
  def.Name = in.Text("Name", 30);
  if (def.Name.size() <= ResearchShortestName)
    in.Report({"Incorrect entry for database object (Name): Length < 3", file});
  def.ShortName = in.Text("ShortName", 40);
  def.Text = in.Text("Text", 50);
  def.IconImage = in.Text("IconImage", 60);
  def.ImageRI = in.Text("ImageRI", 60);
  def.ImageLarge = in.Text("ImageLarge", 60);
  def.Category = in.Int("Category", 0, 65);
  // An absent date leaves that side open, from "0000/00/00" to "9999/00/00". A date of the wrong
  // length becomes empty text instead, not this default.
  def.MinDate = in.Date("MinDate", "MinDate: Wrong date length (expected 10)", "0000/00/00", 70);
  def.MaxDate = in.Date("MaxDate", "MaxDate: Wrong date length (expected 10)", "9999/00/00", 80);
  in.IntList("FactionKindMustBe", def.FactionKindMustBe, 90);
  in.IntList("FactionKindMustNotBe", def.FactionKindMustNotBe, 100);
  in.TextList("FactionTagMustBe", def.FactionTagMustBe, 110);
  in.TextList("FactionTagMustNotBe", def.FactionTagMustNotBe, 120);
  in.IntList("RIMustMaster", def.RIMustMaster, 130);
  in.IntList("RIMustNotMaster", def.RIMustNotMaster, 135);
  in.IntList("RIMustNotKnow", def.RIMustNotKnow, 140);
  def.BasePerc = in.Int("BasePerc", 0, 150);
  // The marker for malformed text is negative, so such a value reads as false.
  def.Progressive = in.Int("Progressive", 0, 160) > 0;
  def.MinPerc = in.Int("MinPerc", 0, 170);
  // The upper limit defaults to 100, unlike its neighbours, so that leaving the key out does not
  // cap the percentage at 0.
  def.MaxPerc = in.Int("MaxPerc", 100, 180);
  def.BaseProg = in.Int("BaseProg", 0, 190);
  def.MinProg = in.Int("MinProg", 0, 200);
  int32_t facModStep = 210;
  for (const ResearchFacModKey& key : ResearchFacModKeys) {
    in.Pair(key.Key, def.*key.Field, facModStep);
    // The seven keys get 210, 220, 230, 240 and then 250 three times. The cap keeps them below
    // 260, the number of the attribute series.
    facModStep = std::min(facModStep + 10, 250);
  }
  step = 260;
  ReadResearchAttributeSeries(in, def);
  // The clamp turns negative values into 0, and with them the marker for malformed text.
  def.ModByEducation = std::max(0, in.Int("ModByEducation", 0, 270));
  for (const ResearchSeriesKey& series : ResearchSeriesKeys) {
    // Set here because ReadResearchSeries does not touch the step itself.
    step = series.Step;
    ReadResearchSeries(in, def, series);
  }
  def.AutoGiveDate = in.Date("AutoGiveDate", "AutoGiveDate: Wrong date length (expected 10)", "9999/01/01", 365);
  def.BoostBonus = in.Int("BoostBonus", 0, 370);
  step = 380;
  ReadResearchBoostCost(in, def);
  def.Triggers = in.Text("Triggers", 390);
  def.TemplateFile = in.Text("TemplateFile", 400);
  in.IntList("FacModAdd", def.FacModAdd, 410);
  in.IntList("FacModRem", def.FacModRem, 420);
}

}  // namespace

// ---- TResearchFacAttMod ----

int32_t TResearchFacAttMod::OrderOf(int32_t code) {
  // Only the multiples of ten from 10 to 120 are codes: 10 gives 0, 70 gives 6 and 120 gives 11,
  // while 0, 75 and 130 give -1. Callers must test for -1 before using the result as an order.
  if (code < 10 || code > 120 || code % 10 != 0) return -1;
  return code / 10 - 1;
}

// An order out of range has 0 values, so a loop bounded by this count does nothing.
int32_t TResearchFacAttMod::ValueCount(int32_t order) {
  return order >= 0 && order < AttributeCount ? ResearchAttributes[order].Values : 0;
}

// An order out of range gives an empty string and not null, so the result can be joined to a
// message as it is.
const char* TResearchFacAttMod::FatName(int32_t order) {
  return order >= 0 && order < AttributeCount ? ResearchAttributes[order].Fat : "";
}

const char* TResearchFacAttMod::TraceName(int32_t order) {
  return order >= 0 && order < AttributeCount ? ResearchAttributes[order].Trace : "";
}

// Answers 0 for whatever cannot be looked up. A bad order or a value of -1 passes silently;
// another value out of range is logged when FullDebug is on.
int32_t TResearchFacAttMod::GetMod(int32_t order, int32_t value) const {
  if (order < 0 || order >= AttributeCount || value == -1) return 0;
  // The bound is the attribute's own count: value 3 is valid for Tech, but out of range for Trade,
  // which has three modifiers.
  if (value < 0 || value >= ResearchAttributes[order].Values) {
    if (FullDebug) WriteLog({ResearchAttributes[order].Getter, "Index out of bounds,", value}, LogError, ChannelHost);
    return 0;
  }
  return mods_[static_cast<size_t>(order)][static_cast<size_t>(value)];
}

void TResearchFacAttMod::SetMod(int32_t order, int32_t index, int32_t value) {
  // Checks against the four slots and not the attribute's own count. A fourth value set on a
  // three-value attribute would be stored, yet GetMod would not return it; the loader avoids this
  // by stopping at ValueCount.
  if (order < 0 || order >= AttributeCount || index < 0 || index >= 4) return;
  mods_[static_cast<size_t>(order)][static_cast<size_t>(index)] = value;
}

// ---- TResearchDef ----

TResearchDef::TResearchDef() {
  // Placeholders that mark a definition not yet filled from a file.
  UID = -1;
  Kind = -1;
  Name = "InvalidString";
}

// Returns a copy, so changing the result does not alter the definition.
TIntList TResearchDef::GetPrerequisites() const { return RIMustMaster; }

TIntList TResearchDef::GetDependants() const {
  // The reverse links are not stored in the definition. They are searched for in the game's table
  // on each call, and without a table the list is empty.
  const TResearchDefs* table = GameResearchDefs();
  return table ? table->GetDependants(UID) : TIntList();
}

// ---- TResearchDefs ----

TResearchDefs::TResearchDefs(TGameSim* owner, const std::string& folder) {
  // With researches switched off the table stays empty, and neither the owner nor the caption is
  // set here.
  if (!rulResearches) return;
  Owner = owner;
  LoadFromFile(folder);
  Caption = "Research Definitions";
}

// Describes the res format to the shared folder loader and hands it two callbacks: one creates an
// empty definition, the other fills it through ReadResearch. Its result is passed on unchanged.
int32_t TResearchDefs::LoadFromFile(const std::string& folder) {
  // Shared by reference between the filling callback and the exception handler, which is how the
  // handler knows the last key group begun. Both hold a reference to this local, so they must not
  // be kept beyond this call.
  int32_t step = 0;
  DefinitionTableSpec spec;
  spec.LoaderName = ResearchLoaderName;
  spec.Extension = "res";
  spec.BadUid = BadUidStyle::Keep;
  spec.BadUidMessage = "Incorrect Value for database object (UID) in file";
  spec.LoadedPhrase = " Research loaded from ";
  spec.FilesPhrase = " Research files, in";
  spec.TimerSlot = ResearchLoadTimerSlot;
  spec.Numbering = NumberingCheck::StandardNoColon;
  spec.NumberingMessage =
      "Research definitions structure has some discrepancies, make sure that 1 - the UID are numbered in sequence, "
      "2 - Start from zero";
  // The logged step leads back to ReadResearch: 150, for example, means the failure came after the
  // read of BasePerc had begun and before MinPerc.
  spec.OnException = [&step](const std::exception& error, const std::string& file) {
    WriteLog({ResearchLoaderName, "Exception caught:", error.what(), "DebugStep:", file, step}, LogCritical);
  };
  return LoadDefinitionFolder(
      *this, folder, spec, [] { return std::make_unique<TResearchDef>(); },
      [&step](TUIDObject& record, const std::string& file) {
        // Replaces the number left over from the file before.
        step = 10;
        // The cast holds because the creating callback above makes nothing but TResearchDef
        // records.
        ReadResearch(static_cast<TResearchDef&>(record), file, step);
      });
}

TResearchDef* TResearchDefs::Get(int32_t index) const {
  return GetDefinitionAs<TResearchDef>(*this, index, "TResearchDefs.Get",
                                       "Research Index out of range (Index/MaxIndex):");
}

// The UID serves directly as the index. This works only while the UIDs run in sequence from zero,
// which is what the numbering check at load is for; a gap would return another definition or none.
TResearchDef* TResearchDefs::GetByUID(int32_t uid) const { return Get(uid); }

TResearchDef* TResearchDefs::Last() const {
  // Null for an empty table. The base look-up is enough here, as the index is known to be in
  // range.
  return Count() > 0 ? static_cast<TResearchDef*>(TUIDObjectList::Get(Count() - 1)) : nullptr;
}

// The table takes over ownership; the caller's pointer is empty afterwards.
int32_t TResearchDefs::Add(std::unique_ptr<TResearchDef> def) { return TUIDObjectList::Add(std::move(def)); }

// Finds the definitions that name this UID among their prerequisites by scanning the whole table,
// so the cost grows with the table and its prerequisite lists. Callers that need it often should
// keep the result.
TIntList TResearchDefs::GetDependants(int32_t uid) const {
  TIntList dependants;
  for (const auto& item : *this) {
    const auto& def = static_cast<const TResearchDef&>(*item);
    // There is no stop at the first match: a definition that lists the UID twice is returned
    // twice.
    for (int32_t i = 0; i < def.RIMustMaster.Count(); ++i)
      if (def.RIMustMaster.Get(i) == uid) dependants.Add(def.UID);
  }
  return dependants;
}

// Asks research_links anew on each call and keeps no pointer here. Callers must allow for null, as
// TResearchDef::GetDependants does.
TResearchDefs* GameResearchDefs() { return research_links::GameResearchDefs(); }

}  // namespace tolk
