// Ruler definitions: reading the ruler files, and the tag-word tests the politics and elections use.
#include "definitions/rulers.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/global_paths.h"
#include "core/log.h"
#include "core/strings.h"
#include "core/uids.h"
#include "definitions/definition_table.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace tolk {

namespace {

constexpr const char* RulersLoaderName = "TRulerDefList.LoadFromFile";
constexpr int32_t RulersNoInteger = std::numeric_limits<int32_t>::min();
constexpr int RulersLoadTimerSlot = 450;
// The lowest diplomacy mode under which a game has rulers.
constexpr int32_t RulersDiplomacyMode = 2;
// Seniority of a ruler whose file gives none: he never comes first in a
// succession, which takes the lowest seniority below 999.
constexpr int32_t NoSeniority = std::numeric_limits<int32_t>::max();

int CompareRulerUID(const TUIDObject& a, const TUIDObject& b) { return CompareUID(a, b); }

// Looks through the "|" entries of the list for the first one whose first
// blank-separated word is the word (ASCII case ignored), and hands that entry
// to found. False when no entry has the word; an empty word has none.
template <typename Found>
bool FindTagWord(std::string_view list, std::string_view word, Found found) {
  if (word.empty()) return false;
  for (std::string_view entry : WordFields(list, '|')) {
    if (SameText(GetField(entry, 1, ' ', true), word)) {
      found(entry);
      return true;
    }
  }
  return false;
}

// Reads the keys of one ruler file, keeping the number of the key being read
// for the exception line.
class RulerFileReader {
 public:
  RulerFileReader(const std::string& file, int32_t& step) : file_(file), step_(step) {}

  std::string Text(const char* key, int32_t step) {
    step_ = step;
    return TFileParser::ReadValue(file_, key, "", false);
  }

  // An integer the ruler must give: absent or not an integer, it is logged
  // with its own message and reads as onBad.
  // The number is parsed where the value lies in the parser's line.
  int32_t Required(const char* key, const char* message, int32_t step, int32_t onBad = RulersNoInteger) {
    step_ = step;
    std::string_view text;
    const bool found = TFileParser::ReadValueView(file_, key, false, text);
    int32_t value = RulersNoInteger;
    if (found && StrToIntChecked(text, value, RulersNoInteger)) return value;
    LogBadValue(message, key, found, text);
    return onBad;
  }

  // A political attribute: absent, it is none (-1); written but not an
  // integer, it is logged and matches no attribute value.
  int32_t Attribute(const char* key, const char* message, int32_t step) {
    step_ = step;
    std::string_view text;
    if (!TFileParser::ReadValueView(file_, key, false, text)) return -1;
    int32_t value = RulersNoInteger;
    if (StrToIntChecked(text, value, RulersNoInteger)) return value;
    LogBadValue(message, key, true, text);
    return RulersNoInteger;
  }

  // A percentage that is 0 when absent; a typo is logged and reads 0 too,
  // the chance of a ruler without the key.
  int32_t Chance(const char* key, int32_t step) {
    const std::string text = Text(key, step);
    if (Trim(text).empty()) return 0;
    int32_t value = 0;
    if (StrToIntChecked(text, value, RulersNoInteger)) return value;
    LogBadValue("Incorrect Value for database object (RemChanceEndDate) in file", key, true, text);
    return 0;
  }

  // A date is kept as written; one of another length than "yyyy/mm/dd" is logged.
  std::string Date(const char* key, const char* message, int32_t step) {
    std::string text = Text(key, step);
    if (text.size() == 10) return text;
    if (text.empty())
      WriteLog({RulersLoaderName, message, file_}, LogError);
    else
      WriteLog({RulersLoaderName, message, file_, text}, LogError);
    return text;
  }

  // The "|" list of modifier groups. Empty or blank entries add nothing, and
  // an entry that is not an integer is logged and left out rather than read
  // as the group of UID 0, which would bring a group the author never named.
  void Groups(const char* key, TIntList& list, int32_t step) {
    const std::string text = Text(key, step);
    for (std::string_view entry : WordFields(text, '|')) {
      if (Trim(entry).empty()) continue;
      const int32_t value = StrToIntSafe(entry, true, RulersNoInteger);
      if (value == RulersNoInteger) {
        WriteLog({RulersLoaderName, "Incorrect Value for database object (FacModAdd) in file", file_, key, entry},
                 LogError);
        continue;
      }
      list.Add(value);
    }
  }

  // The file names the key; the ruler is kept whatever the fault.
  void MissingKey(const char* message) { WriteLog({RulersLoaderName, message, file_}, LogError); }

 private:
  // A bad value is a data fault the table survives, so it is an error, and
  // the line names the key and the text so that the author finds the typo.
  void LogBadValue(const char* message, const char* key, bool found, std::string_view text) {
    if (!found)
      WriteLog({RulersLoaderName, message, file_, key}, LogError);
    else
      WriteLog({RulersLoaderName, message, file_, key, text}, LogError);
  }

  const std::string& file_;
  int32_t& step_;
};

void ReadRuler(TRulerDef& def, const std::string& file, int32_t& step) {
  RulerFileReader in(file, step);
  step = 15;
  if (TFileParser::KeyExists(file, "FactionTag"))
    def.FactionTag = in.Text("FactionTag", 15);
  else
    in.MissingKey("Incorrect Value for database object (FactionTag) in file");
  def.Name = in.Text("Name", 20);
  def.ShortName = in.Text("ShortName", 30);
  def.Government = in.Text("Government", 31);
  def.PoliticalParty = in.Text("PoliticalParty", 32);
  def.Title = in.Text("Title", 35);
  def.Text = in.Text("Text", 40);
  def.ImageSmall = in.Text("ImageSmall", 50);
  def.ImageMedium = in.Text("ImageMedium", 50);
  def.ImageLarge = in.Text("ImageLarge", 50);
  def.SetImperialism(in.Required("Imperialism", "Incorrect Value for database object (Imperialism) in file", 60));
  def.SetDiplomacy(in.Required("Diplomacy", "Incorrect Value for database object (Diplomacy) in file", 70));
  def.SetAdministration(
      in.Required("Administration", "Incorrect Value for database object (Administration) in file", 80));
  def.Attributes = in.Text("Attributes", 90);
  def.ElectionAttributes = in.Text("ElectionAttributes", 95);
  def.StartDate =
      in.Date("StartDate", "Incorrect entry for database object (StartDate): Length <> 10 (yyyy/mm/dd)", 100);
  def.EndDate = in.Date("EndDate", "Incorrect entry for database object (EndDate): Length <> 10 (yyyy/mm/dd)", 110);
  def.SetRemChanceEndDate(in.Chance("RemChanceEndDate", 120));
  def.AbsEndDate =
      in.Date("AbsEndDate", "Incorrect entry for database object (AbsEndDate): Length <> 10 (yyyy/mm/dd)", 130);
  def.Seniority =
      in.Required("Seniority", "Incorrect Value for database object (Seniority) in file", 140, NoSeniority);
  // Absent, these match no position and make no ruler available.
  def.Position = in.Required("Position", "Incorrect Value for database object (Position) in file", 150);
  def.IsActive = in.Required("IsActive", "Incorrect Value for database object (IsActive) in file", 160);
  def.FactionSwitch = in.Text("FactionSwitch", 170);
  def.FactionOrganization =
      in.Attribute("FactionOrganization", "Incorrect Value for database object (Organization) in file", 180);
  def.TechnologicalApproach =
      in.Attribute("TechnologicalApproach", "Incorrect Value for database object (Tech) in file", 190);
  def.TradeAttitude = in.Attribute("TradeAttitude", "Incorrect Value for database object (Trade) in file", 200);
  def.GovernmentType =
      in.Attribute("GovernmentType", "Incorrect Value for database object (Government) in file", 210);
  def.SocialOverture = in.Attribute("SocialOverture", "Incorrect Value for database object (Social) in file", 220);
  def.ReligiousAttitude =
      in.Attribute("ReligiousAttitude", "Incorrect Value for database object (Religion) in file", 230);
  def.EconomicModel = in.Attribute("EconomicModel", "Incorrect Value for database object (Economy) in file", 240);
  def.MilitarySystem =
      in.Attribute("MilitarySystem", "Incorrect Value for database object (Military) in file", 250);
  def.PowerProjection =
      in.Attribute("PowerProjection", "Incorrect Value for database object (Projection) in file", 260);
  def.EducationLevel =
      in.Attribute("EducationLevel", "Incorrect Value for database object (Education) in file", 270);
  def.Nationalidentity =
      in.Attribute("Nationalidentity", "Incorrect Value for database object (NationIdent) in file", 280);
  def.Bureaucracy = in.Attribute("Bureaucracy", "Incorrect Value for database object (Bureaucracy) in file", 290);
  in.Groups("FacModAdd", def.FacModAdd, 300);
}

}  // namespace

// ---- TRulerDef ----

void TRulerDef::SetImperialism(int32_t value) { Imperialism = std::max(std::min(value, 9), 1); }
void TRulerDef::SetDiplomacy(int32_t value) { Diplomacy = std::max(std::min(value, 9), 1); }
void TRulerDef::SetAdministration(int32_t value) { Administration = std::max(std::min(value, 9), 1); }
void TRulerDef::SetRemChanceEndDate(int32_t value) { RemChanceEndDate = std::max(std::min(value, 100), 0); }

bool TRulerDef::HasAttribute(std::string_view word) const {
  return FindTagWord(Attributes, word, [](std::string_view) {});
}

bool TRulerDef::HasElectionAttribute(std::string_view word) const {
  return FindTagWord(ElectionAttributes, word, [](std::string_view) {});
}

int32_t TRulerDef::ElectionAttributeValue(std::string_view word) const {
  int32_t value = 0;
  FindTagWord(ElectionAttributes, word, [&value](std::string_view entry) {
    // A word written alone counts once.
    value = GetField(entry, 2, ' ', true).empty() ? 1 : std::max(GetIntField(entry, 2, ' ', true, 0), 0);
  });
  return value;
}

// ---- TRulerDefList ----

TRulerDefList::TRulerDefList(TGameSim* owner) {
  // Decided once: a later change of the mode neither fills nor empties the table.
  if (rulDiplomacyMode < RulersDiplomacyMode) return;
  Owner = owner;
  LoadFromFile(RulersFolder);
  Caption = "Ruler Definitions";
}

void TRulerDefList::LoadFromFile(const std::string& folder) {
  StartTimer(RulersLoadTimerSlot);
  const std::vector<std::string> files = platform::ListFilesRecursive(folder, "*.rul");
  // Claimed UIDs, so that the duplicate test costs no scan of the table per file.
  std::unordered_set<int32_t> claimed;
  for (const auto& item : *this) claimed.insert(item->UID);
  int32_t loaded = 0;
  const std::string* current = nullptr;
  int32_t step = 0;
  try {
    for (const std::string& file : files) {
      current = &file;
      step = 10;
      int32_t uid = RulersNoInteger;
      if (!StrToIntChecked(TFileParser::ReadValue(file, "UID", "", false), uid, RulersNoInteger))
        WriteLog({RulersLoaderName, "Incorrect Value for database object (UID) in file", file},
                 FullDebug ? LogError : LogReporting);
      if (claimed.count(uid) != 0 && IsRedundant(uid)) continue;
      auto def = std::make_unique<TRulerDef>();
      def->UID = uid;
      TRulerDef& added = *def;
      Add(std::move(def));
      claimed.insert(uid);
      ReadRuler(added, file, step);
      ++loaded;
    }
  } catch (const std::exception& e) {
    // The rulers read so far stay; the count, the sort and the check still follow.
    WriteLog({RulersLoaderName, "Exception caught:", e.what(), "DebugStep:", current ? *current : std::string(), step},
             LogCritical);
  }
  const double elapsedMs = static_cast<double>(StopTimer(RulersLoadTimerSlot, "", false)) / 1000.0;
  WriteLog({"TRulerDefList.LoadFromFile ", loaded, " Rulers loaded from ", static_cast<int64_t>(files.size()),
            " Ruler Definition files in", elapsedMs, "ms"});
  Sort(CompareRulerUID);
  for (int32_t i = 0; i < Count(); ++i) {
    if (TUIDObjectList::Get(i)->UID == i) continue;
    // A table with a hole cannot serve lookups by position.
    WriteLog({RulersLoaderName, "Index", i,
              "Ruler definitions structure has some discrepancies, make sure that 1 - the UID are numbered in "
              "sequence, 2 - Start from zero"},
             LogCritical);
    break;
  }
}

TRulerDef* TRulerDefList::Get(int32_t index) const {
  return GetDefinitionAs<TRulerDef>(*this, index, "TRulerDefList.Get", "Index out of range (Index/MaxIndex):");
}

bool TRulerDefList::Exists(int32_t uid) const {
  // The table is sorted by UID once loaded.
  return FastFind(uid) >= 0;
}

}  // namespace tolk
