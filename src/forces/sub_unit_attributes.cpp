// Sub-units: their model's attribute entries and the numbers they carry, and the home area outside which values change.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/strings.h"
#include "forces/detection_links.h"
#include "forces/models.h"
#include "forces/sub_unit.h"
#include "forces/unit.h"
#include "forces/unit_defs.h"
#include "map/areas.h"

namespace tolk {

namespace {

// The first blank-separated word of an entry and what follows it.
void SplitEntry(std::string_view entry, std::string& word, std::string& rest) {
  const std::string trimmed = Trim(entry);
  const size_t blank = trimmed.find(' ');
  word = trimmed.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : Trim(std::string_view(trimmed).substr(blank + 1));
}

// The first blank-separated word of each "|"-entry of a list, in order.
std::vector<std::string> FirstWords(std::string_view list) {
  std::vector<std::string> words;
  while (true) {
    const size_t bar = list.find('|');
    std::string word, rest;
    SplitEntry(list.substr(0, bar), word, rest);
    words.push_back(word);
    if (bar == std::string_view::npos) return words;
    list.remove_prefix(bar + 1);
  }
}

}  // namespace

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
  const std::string attributes = GetAttributes();
  if (attributes.empty()) return false;
  // A model with a single word of attributes matches a list that is exactly that word.
  const std::string trimmedList = Trim(tags);
  const std::string trimmedText = Trim(attributes);
  if (SameText(trimmedText.substr(0, trimmedText.find(' ')), trimmedList)) return true;
  const std::vector<std::string> own = FirstWords(attributes);
  const std::vector<std::string> wanted = FirstWords(tags);
  for (const std::string& word : own) {
    if (word.empty()) continue;
    for (const std::string& tag : wanted)
      if (!tag.empty() && SameText(word, tag)) return true;
  }
  return false;
}

int32_t TSubUnit::GetHomeArea() const { return HomeAreaOf(GetModel()); }

int32_t TSubUnit::HomeAreaOf(const TModel* model) const {
  int32_t area = model ? model->HomeArea : -1;
  if (area == -1) {
    if (const TUnit* unit = GetUnit())
      if (const TUnitDef* def = unit->GetUnitDef()) area = def->HomeArea;
  }
  return area;
}

bool TSubUnit::IsInHomeArea(int32_t regionUID) const { return IsInHomeAreaOf(GetModel(), regionUID); }

bool TSubUnit::IsInHomeAreaOf(const TModel* model, int32_t regionUID) const {
  const int32_t area = HomeAreaOf(model);
  return area != -1 && AreasRegionInList(area, regionUID);
}

bool TSubUnit::IsOutsideHomeArea(int32_t regionUID) const { return !AreasRegionInList(GetHomeArea(), regionUID); }

bool TSubUnit::IsOutsideHome() const { return IsOutsideHomeOf(GetModel(), GetFaction()); }

bool TSubUnit::IsOutsideHomeOf(const TModel* model, const TFaction* faction) const {
  const int32_t area = HomeAreaOf(model);
  if (area == -1) return false;
  // While a faction is read its sub-units' places are not settled yet.
  if (!faction || detection_links::FactionIsLoading(*faction)) return false;
  const TUnit* unit = GetUnit();
  if (!unit) return false;
  return !AreasRegionInList(area, unit->StartSubSpace);
}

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
