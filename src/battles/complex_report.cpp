// The complex report of an air battle: its plane records and its "#CoRe#" text, written and read back.
#include "battles/complex_report.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/save_blocks.h"
#include "definitions/factions.h"
#include "factions/faction.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

constexpr std::string_view ReportSeparator = "#CoRe#";
constexpr std::string_view PlaneSeparator = "#SU#";
constexpr std::string_view LeaderSeparator = "#LDR#";
constexpr std::string_view EventSeparator = "#CBT#";
constexpr std::string_view EmptyText = "NULL";
constexpr std::string_view HashEscape = "%23";

// The pieces of text between the separators, the text before the first and
// after the last included.
std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

int32_t FieldInt(const std::vector<std::string_view>& fields, size_t index) {
  return index < fields.size() ? StrToIntSafe(fields[index], true, 0) : 0;
}

// Undoes the "#" escape and then the save-text escapes. Every "%" of an
// escaped text opens a three-character escape, so a "%23" met at a "%" is
// always an escaped "#" and the second pass sees every other escape whole.
std::string DecodeReportText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      if (text.substr(i, 3) == HashEscape)
        out += '#';
      else
        out.append(text.substr(i, 3));
      i += 2;
      continue;
    }
    out += text[i];
  }
  return DecodeSaveText(out);
}

// A name inside a list record: a "|" would shift every later field and a "#"
// could close the record or the whole slot early, so both are escaped; the
// word "NULL" is escaped too, so that it never reads back as an empty text.
std::string EncodeRecordField(std::string_view text) {
  std::string escaped = EncodeFieldText(text);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    if (c == '#')
      out.append(HashEscape);
    else
      out += c;
  }
  return out;
}

// A whole text slot: only a separator of the report inside it is escaped, so
// that the lists keep their "#SU#" form; an empty text is written "NULL". A
// slot ending in "#CoRe" would make a separator with the "#" of the one that
// closes it, so that "#" is escaped as well.
std::string EncodeSlot(std::string_view text) {
  if (text.empty()) return std::string(EmptyText);
  std::string out = EncodeLineText(text) + '#';
  for (size_t at = out.find(ReportSeparator); at != std::string::npos && at + 1 < out.size();
       at = out.find(ReportSeparator, at)) {
    out.replace(at, 1, HashEscape);
    at += HashEscape.size();
  }
  out.pop_back();
  return out;
}

std::string DecodeSlot(std::string_view text) {
  if (text == EmptyText) return {};
  return DecodeReportText(text);
}

// The records of a list text: what stands between its separators, the text
// before the first separator left out.
std::vector<std::string_view> ListRecords(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> records = SplitAt(text, separator);
  records.erase(records.begin());
  std::erase_if(records, [](std::string_view record) { return record.empty(); });
  return records;
}

}  // namespace

std::string ComplexReportPlaneRecord(const TCRSUInfo& info) {
  return std::to_string(info.ModelUID) + "|" + EncodeRecordField(info.Name) + "|" + std::to_string(info.ExpLevel) +
         "|" + std::to_string(info.Hits) + "|" + std::to_string(info.Cohesion) + "|" +
         std::to_string(info.LeaderRank) + "|" + std::to_string(info.FacDefIndex) + "|PH1|PH2";
}

std::string TComplexReport::ToText() const {
  std::string text(ReportSeparator);
  for (int32_t value : Ints) text += std::to_string(value) + "|";
  text += ReportSeparator;
  for (int32_t value : Ints2) text += std::to_string(value) + "|";
  text += ReportSeparator;
  for (const std::string& slot : Texts) text += EncodeSlot(slot) + std::string(ReportSeparator);
  for (const std::string& slot : Texts2) text += EncodeSlot(slot) + std::string(ReportSeparator);
  return text;
}

void TComplexReport::FromText(std::string_view text) {
  Ints.fill(0);
  Ints2.fill(0);
  for (std::string& slot : Texts) slot.clear();
  for (std::string& slot : Texts2) slot.clear();
  const std::vector<std::string_view> sections = SplitAt(text, ReportSeparator);
  // sections[0] is what stands before the opening separator.
  auto section = [&](size_t index) { return index < sections.size() ? sections[index] : std::string_view(); };
  const std::vector<std::string_view> ints = SplitAt(section(1), "|");
  for (size_t i = 0; i < Ints.size(); ++i) Ints[i] = FieldInt(ints, i);
  const std::vector<std::string_view> ints2 = SplitAt(section(2), "|");
  for (size_t i = 0; i < Ints2.size(); ++i) Ints2[i] = FieldInt(ints2, i);
  for (size_t i = 0; i < Texts.size(); ++i) Texts[i] = DecodeSlot(section(3 + i));
  for (size_t i = 0; i < Texts2.size(); ++i) Texts2[i] = DecodeSlot(section(3 + Texts.size() + i));
  ParseLists();
}

void TComplexReport::ParseLists() {
  LeadersA.clear();
  LeadersB.clear();
  for (auto& list : Planes) list.clear();
  CombatEvents.Clear();
  for (int32_t list = 0; list < PlaneListCount; ++list)
    for (std::string_view record : ListRecords(Texts[FirstPlaneSlot + list], PlaneSeparator)) {
      const std::vector<std::string_view> fields = SplitAt(record, "|");
      TCRSUInfo info;
      info.ModelUID = FieldInt(fields, 0);
      info.Name = fields.size() > 1 ? DecodeReportText(fields[1]) : std::string();
      info.ExpLevel = FieldInt(fields, 2);
      info.Hits = FieldInt(fields, 3);
      info.Cohesion = FieldInt(fields, 4);
      info.LeaderRank = FieldInt(fields, 5);
      info.FacDefIndex = FieldInt(fields, 6);
      Planes[static_cast<size_t>(list)].push_back(std::move(info));
    }
  for (int32_t slot : {LeadersASlot, LeadersBSlot})
    for (std::string_view record : ListRecords(Texts[slot], LeaderSeparator)) {
      const std::vector<std::string_view> fields = SplitAt(record, "|");
      TCRLdrInfo info;
      info.Value = FieldInt(fields, 0);
      info.Text1 = fields.size() > 1 ? DecodeReportText(fields[1]) : std::string();
      info.Text2 = fields.size() > 2 ? DecodeReportText(fields[2]) : std::string();
      for (size_t i = 0; i < info.Values.size(); ++i) info.Values[i] = FieldInt(fields, 3 + i);
      (slot == LeadersASlot ? LeadersA : LeadersB).push_back(std::move(info));
    }
  for (std::string_view record : ListRecords(Texts[CombatEventsSlot], EventSeparator)) {
    if (record.find(EmptyText) != std::string_view::npos) continue;
    const size_t bar = record.find('|');
    const std::string_view code = record.substr(0, bar);
    const std::string_view rest = bar == std::string_view::npos ? std::string_view() : record.substr(bar + 1);
    CombatEvents.Add(StrToIntSafe(code, true, 0), std::string(rest));
  }
}

void TComplexReport::AddPlane(TSubUnit& plane, int32_t slot) {
  TCRSUInfo info;
  if (const TModel* model = plane.GetModel()) info.ModelUID = model->UID;
  info.Name = plane.GetName();
  info.ExpLevel = plane.GetExpLevel();
  info.Hits = plane.Hits;
  info.Cohesion = plane.GetCohesion();
  info.LeaderRank = plane.GetLeaderRank();
  const TFaction* faction = plane.GetFaction();
  const TFactionDef* def = faction ? faction->GetFactionDef() : nullptr;
  info.FacDefIndex = def ? def->UID : -1;
  std::string& text = Texts[static_cast<size_t>(slot)];
  if (text.empty()) text = PlaneSeparator;
  text += ComplexReportPlaneRecord(info);
  text += PlaneSeparator;
}

void TComplexReport::AddStartPlane(TSubUnit& plane, bool ownSide) { AddPlane(plane, ownSide ? 2 : 3); }
void TComplexReport::AddAfterCombatPlane(TSubUnit& plane, bool ownSide) { AddPlane(plane, ownSide ? 4 : 5); }
void TComplexReport::AddFlyOnPlane(TSubUnit& plane, bool ownSide) { AddPlane(plane, ownSide ? 6 : 7); }

}  // namespace tolk
