// The twelve attribute values of a faction and their saved text.
#include "factions/attribute_values.h"

#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"

namespace tolk {

namespace {

constexpr int32_t SavedFieldCount = TFactionAtt::AttributeCount + 1;

// The index of a code 10, 20, ... 120; -1 for any other value.
int32_t IndexOfCode(int32_t code) {
  if (code < 10 || code > TFactionAtt::FactionKindCode || code % 10 != 0) return -1;
  return code / 10 - 1;
}

}  // namespace

TFactionAtt::TFactionAtt(TFaction* faction) : Faction(faction) { values_.fill(-1); }

int32_t TFactionAtt::GetAttribute(int32_t code) const {
  const int32_t index = IndexOfCode(code);
  return index < 0 ? -1 : values_[static_cast<size_t>(index)];
}

void TFactionAtt::SetAttribute10(int32_t value) { values_[0] = value; }
void TFactionAtt::SetAttribute20(int32_t value) { values_[1] = value; }
void TFactionAtt::SetAttribute30(int32_t value) { values_[2] = value; }
void TFactionAtt::SetAttribute40(int32_t value) { values_[3] = value; }
void TFactionAtt::SetAttribute50(int32_t value) { values_[4] = value; }
void TFactionAtt::SetAttribute60(int32_t value) { values_[5] = value; }
void TFactionAtt::SetAttribute70(int32_t value) { values_[6] = value; }
void TFactionAtt::SetAttribute80(int32_t value) { values_[7] = value; }
void TFactionAtt::SetAttribute90(int32_t value) { values_[8] = value; }
void TFactionAtt::SetAttribute100(int32_t value) { values_[9] = value; }
void TFactionAtt::SetAttribute110(int32_t value) { values_[10] = value; }

void TFactionAtt::SetFactionKind(int32_t value) {
  if (values_[11] != value) values_[11] = value;
}

std::string TFactionAtt::Serialize() const {
  std::string text;
  for (int32_t value : values_) text += IntToText(value) + "|";
  return text + "PH1";
}

bool TFactionAtt::UnSerialize(std::string_view text) {
  if (text.empty()) return true;
  const std::vector<std::string_view> fields = ExactFields(text, '|');
  if (static_cast<int32_t>(fields.size()) != SavedFieldCount) {
    // The values stay as they were and the faction reads on: one bad text
    // is reported, it does not end the program.
    WriteLog({"TFactionAtt.UnSerialize", "String items do not match the required number."}, LogError);
    return false;
  }
  for (size_t i = 0; i < values_.size(); ++i) {
    int32_t value = 0;
    if (!TryParseInteger(TrimmedView(fields[i]), value)) value = 0;
    values_[i] = value;
  }
  return true;
}

}  // namespace tolk
