// Sub-units: the numbers their model's attribute entries carry.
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

}  // namespace tolk
