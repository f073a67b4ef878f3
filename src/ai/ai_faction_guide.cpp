// The computer opponent's guide of one faction: defaults, the script-set biases and its "#Aifg#" text form.
#include "ai/ai_faction_guide.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "factions/faction.h"

namespace tolk {

namespace {

// Holds one faction's tuning for the computer opponent and turns it into marked text and back. A
// constructed guide starts from the default table; setters and direct field writes then change it,
// and diplomatic biases are lists searched by faction tag, with a missing entry read as neutral.
// Serialize writes nine sections in a fixed order and UnSerialize picks them out by number, so
// both must change together. SavedText builds a second, untouched guide and compares the two texts
// to tell whether there is anything to keep.
constexpr std::string_view GuideMark = "#Aifg#";

struct GuideParam {
  const char* Name;
  int32_t Default;
};

// Rows are matched to the Param enumerators by position alone, so both must keep the same order. A
// missing row would still compile, leaving a null Name at the end that FindParam would then read.
constexpr std::array<GuideParam, TAIFactionGuide::ParamCount> GuideParams{{
    {"aiLRV_RegionBaseVal", 1},      {"aiLRV_OwnStrucVal", 10},         {"aiLRV_OppStrucVal", 6},
    {"aiLRV_MaxLevel", 10},          {"aiLRV_FortValCoef", 300},        {"aiLRV_HarborValCoef", 100},
    {"aiLRV_DepotValCoef", 300},     {"aiLRV_OwnPopVal", 5},            {"aiLRV_OppPopVal", 3},
    {"aiLRV_TrackVal", 6},           {"aiLRV_RoadVal", 11},             {"aiLRV_MRoadVal", 16},
    {"aiLRV_RailVal", 16},           {"aiLRV_DestRailVal", 11},         {"aiLRV_VPValue", 75},
    {"aiLRV_ValSupply", 2},          {"aiLRV_Conscript", 4},            {"aiLRV_Money", 5},
    {"aiLRV_WSU", 8},                {"aiLRV_ObjValue", 150},           {"aiLRV_VPTurnBonusStart", 10},
    {"aiLRV_VPEndBonus", 25},        {"aiLRV_ControlVal", 2},           {"aiLRV_HighControl", 5},
    {"aiLRV_FullControl", 5},        {"aiLRV_AdjBonusVal", 2},          {"aiLRV_OppControlPerc", 125},
    {"aiLRV_NoAdjPerc", 66},         {"aiLRV_PrevalMaxReducPerc", 50},  {"aiCLR_LocalDistance", 3},
    {"aiCLR_StdDistance", 5},        {"aiCLR_AutonomyStd", 150},        {"aiCLR_AutonomyHarsh", 100},
    {"aiCLR_AutonomyVHarsh", 250},   {"aiCLR_AutonomyNoGrowth", 75},    {"aiCLR_AutonomyNoSupply", 100},
    {"aiCLR_AutonomyNoCloseGoal", 75}, {"aiCLR_BigCity", 7},            {"aiCLR_BigGroup", 8},
    {"aiCLR_SupplyPerc", 90},        {"aiCLR_LoyMCPerc", 60},           {"aiCLR_WinterQuarters", 1},
}};

// The saved order of the tuning integers: the five road and rail weights come after the prevalence reduction.
std::array<int32_t, TAIFactionGuide::ParamCount> SavedParamOrder() {
  // The four ranges must cover every Param exactly once, 9 + 15 + 5 + 13 = 42 entries. For
  // example, aiLRV_VPValue is field 14 but is saved at place 9 counting from 0, and
  // aiLRV_TrackVal, field 9, at place 24. Reordering the enum or the loops changes the meaning of
  // texts already saved.
  std::array<int32_t, TAIFactionGuide::ParamCount> order{};
  int32_t n = 0;
  for (int32_t i = TAIFactionGuide::aiLRV_RegionBaseVal; i <= TAIFactionGuide::aiLRV_OppPopVal; ++i) order[n++] = i;
  for (int32_t i = TAIFactionGuide::aiLRV_VPValue; i <= TAIFactionGuide::aiLRV_PrevalMaxReducPerc; ++i)
    order[n++] = i;
  for (int32_t i = TAIFactionGuide::aiLRV_TrackVal; i <= TAIFactionGuide::aiLRV_DestRailVal; ++i) order[n++] = i;
  for (int32_t i = TAIFactionGuide::aiCLR_LocalDistance; i < TAIFactionGuide::ParamCount; ++i) order[n++] = i;
  return order;
}

// An empty list is written as a word that SectionGiven recognises, so on reading it counts the
// same as a section that is absent.
std::string OrNull(std::string text) { return text.empty() ? std::string("NULL") : text; }

bool SectionGiven(const std::string& section) {
  const std::string_view trimmed = TrimmedView(section);
  return !trimmed.empty() && trimmed != "NULL";
}

// The index of the first entry whose key's first word is the tag (exact) and second word the item (any case).
int32_t FindItemBias(const TMixedDoubleList& list, const std::string& tag, std::string_view item) {
  // The item is upper-cased once here and each key's second word inside the loop; the tag is
  // compared as it stands.
  const std::string wanted = UpperCase(item);
  for (int32_t i = 0; i < list.Count(); ++i) {
    const std::string& key = list.Values()[static_cast<size_t>(i)];
    if (GetField(key, 1, ' ') == tag && UpperCase(GetField(key, 2, ' ')) == wanted) return i;
  }
  return -1;
}

}  // namespace

TAIFactionGuide::TAIFactionGuide(TFaction* faction) : Faction(faction), LandingOps(faction), Agents(faction) {
  if (!faction) WriteLog({"TAIFactionGuide.Create", " Erroneous object creation"}, LogError);
  // Params is zeroed by its member initialiser, so the real defaults arrive only through this
  // loop, with or without an owner.
  for (int32_t i = 0; i < ParamCount; ++i) Params[static_cast<size_t>(i)] = GuideParams[static_cast<size_t>(i)].Default;
}

TGameSim* TAIFactionGuide::GetGameSim() const { return Faction ? Faction->Sim : nullptr; }

int32_t TAIFactionGuide::FindParam(std::string_view name) {
  const std::string wanted = UpperCase(name);
  for (int32_t i = 0; i < ParamCount; ++i)
    if (UpperCase(GuideParams[static_cast<size_t>(i)].Name) == wanted) return i;
  return -1;
}

const char* TAIFactionGuide::ParamName(int32_t index) {
  return index >= 0 && index < ParamCount ? GuideParams[static_cast<size_t>(index)].Name : "";
}

int32_t TAIFactionGuide::ParamDefault(int32_t index) {
  // No default in the table is below 1, so a result of 0 can only mean an index out of range.
  return index >= 0 && index < ParamCount ? GuideParams[static_cast<size_t>(index)].Default : 0;
}

// ---- Diplomatic biases ----

void TAIFactionGuide::SetDiploRelBias(const TFaction& other, int32_t value) {
  const int32_t index = DiploRelBias.IndexOfValue(other.GetFactionTag(), true);
  // The old entry goes before the new one is added, which keeps one entry per tag. The bias sits
  // on the key side of the list and the tag on the value side, hence the search by value.
  if (index >= 0) DiploRelBias.Delete(index);
  DiploRelBias.Add(value, other.GetFactionTag());
}

void TAIFactionGuide::ChgDiploRelBias(const TFaction& other, int32_t delta) {
  const int32_t index = DiploRelBias.IndexOfValue(other.GetFactionTag(), true);
  // A faction without an entry is at the neutral bias, as GetDiploRelBias reads it: starting a change from 0 would
  // turn a small nudge into a deep dislike.
  const int64_t current = index >= 0 ? DiploRelBias.Keys().Get(index) : NeutralBias;
  // The sum is taken in 64 bits so that a large delta cannot overflow before the clamp. With no
  // entry, a delta of -30 stores 70; from 20 the same delta stores 0. Even a delta of 0 creates an
  // entry, holding 100.
  const int64_t sum = std::clamp<int64_t>(current + delta, 0, INT32_MAX);
  SetDiploRelBias(other, static_cast<int32_t>(sum));
}

int32_t TAIFactionGuide::GetDiploRelBias(const TFaction& other) const {
  const int32_t index = DiploRelBias.IndexOfValue(other.GetFactionTag(), true);
  return index >= 0 ? DiploRelBias.Keys().Get(index) : NeutralBias;
}

void TAIFactionGuide::SetDiploItemBias(const TFaction& other, const std::string& item, int32_t value) {
  const std::string tag = other.GetFactionTag();
  const int32_t index = FindItemBias(DiploItemBias, tag, item);
  if (index >= 0) DiploItemBias.Delete(index);
  // The item keeps the caller's letter case in the stored key. It must be a single word, because
  // FindItemBias compares only the key's second word and would not find a longer item again.
  DiploItemBias.Add(value, tag + " " + item);
}

int32_t TAIFactionGuide::GetDiploItemBias(const TFaction& other, std::string_view item) const {
  const int32_t index = FindItemBias(DiploItemBias, other.GetFactionTag(), item);
  return index >= 0 ? DiploItemBias.Keys().Get(index) : NeutralBias;
}

// ---- Text form ----

std::string TAIFactionGuide::Serialize() {
  std::string text(GuideMark);
  text += LandingOps.Serialize();
  text += GuideMark;
  text += OrNull(Aggro.Serialize());
  text += GuideMark;
  text += OrNull(LocalInterest.Serialize());
  text += GuideMark;
  text += IntToText(LandBuild) + "|" + IntToText(NavBuild);
  text += GuideMark;
  text += OrNull(TheaPrev.Serialize());
  text += GuideMark;
  text += "|";
  // With the defaults this section begins "|1|10|6|10|300|100|300|5|3|75|": the 75 of
  // aiLRV_VPValue follows aiLRV_OppPopVal directly, as the saved order demands.
  for (int32_t index : SavedParamOrder()) AppendNumberThen(text, Params[static_cast<size_t>(index)], '|');
  text += GuideMark;
  text += OrNull(DiploRelBias.Serialize(false));
  text += GuideMark;
  text += OrNull(DiploItemBias.Serialize(false));
  text += GuideMark;
  text += OrNull(Agents.Serialize());
  // The closing mark bounds the last section, since sections are read as the text between two
  // marks.
  text += GuideMark;
  return text;
}

std::string TAIFactionGuide::SavedText() {
  std::string text = Serialize();
  // The fresh guide gets the same owner, so without one its constructor logs the error again. The
  // force figures and ratios are not part of the text and so never make a guide count as changed.
  return text == TAIFactionGuide(Faction).Serialize() ? std::string() : text;
}

void TAIFactionGuide::UnSerialize(std::string_view text) {
  const auto section = [text](int n) { return GetBetween(text, GuideMark, n); };
  LandingOps.UnSerialize(section(1));
  Aggro.UnSerialize(section(2), false);
  LocalInterest.UnSerialize(section(3), false);
  // From here on a section that is blank or "NULL" is skipped, so reading into a guide that
  // already holds entries does not clear them. A text "60|40" gives LandBuild 60 and NavBuild 40.
  if (const std::string builds = section(4); SectionGiven(builds)) {
    LandBuild = GetIntField(builds, 1, '|', true, 0);
    NavBuild = GetIntField(builds, 2, '|', true, 0);
  }
  if (const std::string prev = section(5); SectionGiven(prev)) TheaPrev.UnSerialize(prev, false);
  if (const std::string tuning = section(6); SectionGiven(tuning)) {
    int n = 1;
    // The numbers are taken in sequence and scattered to their fields through the same order that
    // Serialize uses.
    for (int32_t index : SavedParamOrder()) Params[static_cast<size_t>(index)] = GetIntField(tuning, n++, '|', true, 0);
  }
  if (const std::string rel = section(7); SectionGiven(rel)) DiploRelBias.UnSerialize(rel, false);
  if (const std::string items = section(8); SectionGiven(items)) DiploItemBias.UnSerialize(items, false);
  if (const std::string agents = section(9); SectionGiven(agents)) Agents.UnSerialize(agents);
}

}  // namespace tolk
