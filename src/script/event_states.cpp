// Event states and their {EventState} block.
#include "script/event_states.h"

#include <algorithm>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"

namespace tolk {

namespace {

constexpr std::string_view StartTag = "{EventState}";
constexpr std::string_view EndTag = "{/EventState}";

// The value of a "Key=Value" line when its key is key (any case), else empty.
std::string KeyValue(std::string_view line, std::string_view key) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos || !SameText(Trim(std::string_view(line).substr(0, eq)), key)) return {};
  return Trim(std::string_view(line).substr(eq + 1));
}

int32_t KeyInt(std::string_view line, std::string_view key) {
  int32_t value = 0;
  const std::string text = KeyValue(line, key);
  return !text.empty() && TryParseInteger(text, value) ? value : 0;
}

}  // namespace

bool TEventState::Serialize(TextLines& lines) const {
  TBlockWriter writer(lines);
  return Serialize(writer);
}

bool TEventState::Serialize(TBlockWriter& writer) const {
  writer.Raw(StartTag);
  // The name is escaped so that a name holding a brace or a line break
  // cannot end the block or the file early. The key lines are "Key=Value",
  // with no blank, made in their place.
  writer.Key("Name", EncodeLineText(Name), false);
  writer.Key("Occurences", Occurences, false);
  writer.Key("MaxOccurs", MaxOccurs, false);
  writer.Raw(EndTag);
  return true;
}

bool TEventState::UnSerialize(const BlockLines& lines) {
  if (lines.size() <= 1) {
    WriteLog({"TEventState.UnSerialize", "Too few entries", static_cast<int64_t>(lines.size())}, LogWarning);
    return false;
  }
  if (Trim(lines.front()) != StartTag) {
    WriteLog({"TEventState.UnSerialize", "Wrong start tag, found:", lines.front(), "expected:", StartTag},
             LogWarning);
    return false;
  }
  if (Trim(lines.back()) != EndTag) {
    WriteLog({"TEventState.UnSerialize", "Wrong end tag, found:", lines.back(), "expected:", EndTag}, LogWarning);
    return false;
  }
  // A short block leaves the values it lacks at their start values; the end
  // line is never read as a value.
  const size_t last = lines.size() - 1;
  const std::string name = last > 1 ? KeyValue(lines[1], "Name") : std::string();
  Name = name.empty() ? std::string() : DecodeSaveText(name);
  Occurences = last > 2 ? KeyInt(lines[2], "Occurences") : 0;
  MaxOccurs = last > 3 ? KeyInt(lines[3], "MaxOccurs") : 0;
  return true;
}

void TEventStates::Clear() {
  byName_.clear();
  items_.clear();
}

size_t TEventStates::CaselessNameHash::operator()(std::string_view name) const { return CaselessHash(name); }

bool TEventStates::CaselessNameEqual::operator()(std::string_view a, std::string_view b) const {
  return a == b || SameText(a, b);
}

void TEventStates::Add(std::unique_ptr<TEventState> state) {
  if (!state) return;
  // A second state of a name stays in the list (and in the file) but the
  // first one keeps answering for the name.
  byName_.try_emplace(std::string(TrimmedView(state->Name)), state.get());
  items_.push_back(std::move(state));
}

TEventState* TEventStates::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

TEventState* TEventStates::FindByName(std::string_view name) const {
  const auto found = byName_.find(TrimmedView(name));
  return found == byName_.end() ? nullptr : found->second;
}

}  // namespace tolk
