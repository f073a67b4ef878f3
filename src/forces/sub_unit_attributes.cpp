// Sub-units: their model's attribute entries, the tests on them and the numbers they carry.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/strings.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

// The first blank-separated word of an entry and what follows it.
void SplitEntry(std::string_view entry, std::string& word, std::string& rest) {
  const std::string trimmed = Trim(entry);
  const size_t blank = trimmed.find(' ');
  word = trimmed.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : Trim(std::string_view(trimmed).substr(blank + 1));
}

}  // namespace

int32_t TSubUnit::GetAttributeValue(std::string_view tag) const {
  const TModel* model = GetModel();
  if (!model) return 0;
  std::string_view text = model->Attributes;
  while (true) {
    const size_t bar = text.find('|');
    std::string word, rest;
    SplitEntry(text.substr(0, bar), word, rest);
    if (!word.empty() && SameText(word, tag)) {
      if (rest.empty()) return 1;
      const size_t blank = rest.find(' ');
      return StrToIntSafe(std::string_view(rest).substr(0, blank), true, 0);
    }
    if (bar == std::string_view::npos) return 0;
    text.remove_prefix(bar + 1);
  }
}

namespace {

// Two attribute values added up; a sum beyond 32 bits stops at its ends.
int32_t SumOfValues(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

}  // namespace

// The training against each kind of weather: the plain tag and the weather
// resistance tag of the same kind add up.
int32_t TSubUnit::GetWinterized() const {
  return SumOfValues(GetAttributeValue("*Winterized*"), GetAttributeValue("*WeatherResist1*"));
}
int32_t TSubUnit::GetTropicalized() const {
  return SumOfValues(GetAttributeValue("*Tropicalized*"), GetAttributeValue("*WeatherResist2*"));
}
int32_t TSubUnit::GetDesertTrained() const {
  return SumOfValues(GetAttributeValue("*DesertTrained*"), GetAttributeValue("*WeatherResist3*"));
}

std::string TSubUnit::GetAttributes() const {
  const TModel* model = GetModel();
  return model ? model->Attributes : std::string();
}

bool TSubUnit::HasAttribute(std::string_view tag) const {
  const TModel* model = GetModel();
  return model && model->HasAttribute(tag);
}

bool TSubUnit::HasAnyAttribute(std::string_view tags) const {
  if (tags.empty()) return true;
  const TModel* model = GetModel();
  if (!model || model->Attributes.empty()) return false;
  std::string word, rest;
  SplitEntry(model->Attributes, word, rest);
  if (SameText(word, Trim(tags))) return true;
  std::string_view entries = model->Attributes;
  while (true) {
    const size_t bar = entries.find('|');
    std::string entryWord;
    SplitEntry(entries.substr(0, bar), entryWord, rest);
    if (!entryWord.empty()) {
      std::string_view list = tags;
      while (true) {
        const size_t listBar = list.find('|');
        std::string listWord;
        SplitEntry(list.substr(0, listBar), listWord, rest);
        if (!listWord.empty() && SameText(entryWord, listWord)) return true;
        if (listBar == std::string_view::npos) break;
        list.remove_prefix(listBar + 1);
      }
    }
    if (bar == std::string_view::npos) return false;
    entries.remove_prefix(bar + 1);
  }
}

}  // namespace tolk
