// A faction's battle summary: its tallies and figures, the reset values, and the "¤"-separated text the battle report and the replay read back.
#include "diplomacy/battle_summary.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/fields.h"
#include "core/log.h"
#include "core/rounding.h"
#include "definitions/abilities.h"
#include "forces/models.h"
#include "forces/sub_unit.h"

namespace tolk {

namespace {

constexpr char SummarySeparator = '\xA4';
constexpr char EmptyTallyText[] = " | |";
constexpr char NoLeaderText[] = "NoLeader";
constexpr const char* TallyOrdinals[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
// The ability kinds of a leader that the battle report lists.
constexpr int32_t ReportedAbilityKinds[] = {0, 9, 10, 11};

// The members of the figures at text positions 7 .. 82.
using FigureMember = int32_t TBattleSummary::*;
constexpr FigureMember SummaryFigures[] = {
    &TBattleSummary::OwnSuppliedPerc,    &TBattleSummary::OwnAmmoPerc,         &TBattleSummary::OwnInCSPerc,
    &TBattleSummary::OwnBattleValue1,    &TBattleSummary::OwnOrder7Perc,       &TBattleSummary::OwnEntrenchment,
    &TBattleSummary::OwnCommanderModel,  &TBattleSummary::OwnRetreats,         &TBattleSummary::OppRetreats,
    &TBattleSummary::OwnMaxRange,        &TBattleSummary::OppMaxRange,         &TBattleSummary::OwnUnits,
    &TBattleSummary::OppUnits,           &TBattleSummary::OwnUnitsPenalised,   &TBattleSummary::OppUnitsPenalised,
    &TBattleSummary::OwnQualityFailures, &TBattleSummary::OppQualityFailures,  &TBattleSummary::OwnCaptured,
    &TBattleSummary::OppCaptured,        &TBattleSummary::OwnLandingUnits,     &TBattleSummary::OppLandingUnits,
    &TBattleSummary::OwnBattleValue3Units, &TBattleSummary::OppBattleValue3Units, &TBattleSummary::OwnLanding8Units,
    &TBattleSummary::OppLanding8Units,   &TBattleSummary::OwnRollAverage,      &TBattleSummary::OppRollAverage,
    &TBattleSummary::OwnRetreatsFailed,  &TBattleSummary::OppRetreatsFailed,   &TBattleSummary::OwnPosture,
    &TBattleSummary::OppPosture,         &TBattleSummary::OwnPower,            &TBattleSummary::OppPower,
    &TBattleSummary::OwnHitsSuffered1,   &TBattleSummary::OwnHitsInflicted1,   &TBattleSummary::OwnHitsSuffered2,
    &TBattleSummary::OwnHitsInflicted2,  &TBattleSummary::OppSuppliedPerc,     &TBattleSummary::OppAmmoPerc,
    &TBattleSummary::OppInCSPerc,        &TBattleSummary::OppBattleValue1,     &TBattleSummary::OppOrder7Perc,
    &TBattleSummary::OppEntrenchment,    &TBattleSummary::OppCommanderModel,   &TBattleSummary::Weather,
    &TBattleSummary::OwnBattleValue2,    &TBattleSummary::OppBattleValue2,     &TBattleSummary::OwnLossValue1,
    &TBattleSummary::OppLossValue1,      &TBattleSummary::OwnLossValue2,       &TBattleSummary::OppLossValue2,
    &TBattleSummary::OwnDisrupted,       &TBattleSummary::OppDisrupted,        &TBattleSummary::BattleFigure60,
    &TBattleSummary::BattleFigure61,     &TBattleSummary::OwnPoints,           &TBattleSummary::OppPoints,
    &TBattleSummary::OwnMen,             &TBattleSummary::OwnHorses,           &TBattleSummary::OwnGuns,
    &TBattleSummary::OwnLossTotal1,      &TBattleSummary::OwnLossTotal2,       &TBattleSummary::OwnLossTotal3,
    &TBattleSummary::OppMen,             &TBattleSummary::OppHorses,           &TBattleSummary::OppGuns,
    &TBattleSummary::OppLossTotal1,      &TBattleSummary::OppLossTotal2,       &TBattleSummary::OppLossTotal3,
    &TBattleSummary::Result,             &TBattleSummary::RegionUID,           &TBattleSummary::OwnFactionDef,
    &TBattleSummary::OppFactionDef,      &TBattleSummary::Turn,                &TBattleSummary::EndFigure81,
    &TBattleSummary::EndFigure82,
};
static_assert(std::size(SummaryFigures) == TBattleSummary::LastFigure - TBattleSummary::FirstFigure + 1);

constexpr int32_t OwnRollPosition = 32, OppRollPosition = 33;

// The reset texts of the place-holder fields, "PH1" to "PH10": kept here so
// that a reset copies them instead of making each number's text again.
constexpr std::string_view PlaceHolderResetTexts[] = {"PH1", "PH2", "PH3", "PH4", "PH5",
                                                      "PH6", "PH7", "PH8", "PH9", "PH10"};
static_assert(std::size(PlaceHolderResetTexts) == TBattleSummary::PlaceHolderCount);

// An empty tally is written as the mark " | |", which reads back as the one
// pair (model 0, count 0); that pair alone is written as the mark again, so
// that a summary read from a text writes that text back.
std::string TallyText(const TBattleTally& tally) {
  if (tally.Models.Count() == 0) return EmptyTallyText;
  if (tally.Models.Count() == 1 && tally.Models.Get(0) == 0 && tally.Counts.Get(0) == 0) return EmptyTallyText;
  std::string text;
  for (int32_t i = 0; i < tally.Models.Count(); ++i) {
    text += IntToText(tally.Models.Get(i));
    text += '|';
    text += IntToText(tally.Counts.Get(i));
    text += '|';
  }
  return text;
}

int32_t IntegerOrZero(std::string_view text) {
  int32_t value = 0;
  return TryParseInteger(text, value) ? value : 0;
}

// The model of the UID when the model table holds it, without a log line:
// a tally key read from a text may name anything.
const TModel* KnownModel(int32_t modelUID) {
  if (!Models || modelUID < 0 || modelUID >= Models->Count()) return nullptr;
  return Models->Get(modelUID);
}

// A tally key names a model when it is not negative and, with a model table
// loaded, lies inside it.
bool NamesModel(int32_t modelUID) {
  if (modelUID < 0) return false;
  return !Models || modelUID < Models->Count();
}

bool IsLeaderModel(int32_t modelUID) {
  const TModel* model = KnownModel(modelUID);
  return model && model->IsLeader();
}

// Moves the model UID of every leader pair of the tally, walking from its last
// pair to its first, into leaders.
void MoveLeaders(TBattleTally& tally, TIntList& leaders) {
  for (int32_t i = tally.Models.Count() - 1; i >= 0; --i) {
    const int32_t model = tally.Models.Get(i);
    if (!IsLeaderModel(model)) continue;
    leaders.Add(model);
    tally.Models.Delete(i);
    tally.Counts.Delete(i);
  }
}

void CollectLeaderAbilities(const TIntList& leaders, TIntList& abilities) {
  for (int32_t i = 0; i < leaders.Count(); ++i) {
    const TModel* model = KnownModel(leaders.Get(i));
    if (!model) continue;
    for (const auto& ability : model->Abilities) {
      if (!ability || !ability->Def) continue;
      for (const int32_t kind : ReportedAbilityKinds)
        if (ability->Def->Kind == kind) {
          abilities.Add(ability->Def->UID);
          break;
        }
    }
  }
}

}  // namespace

// ---- Tallies ----

void TBattleTally::Count(int32_t modelUID) {
  const int32_t index = Models.IndexOf(modelUID);
  if (index < 0) {
    Models.Add(modelUID);
    Counts.Add(1);
    return;
  }
  Counts.Put(index, Counts.Get(index) + 1);
}

int32_t TBattleTally::CountOf(int32_t modelUID) const {
  const int32_t index = Models.IndexOf(modelUID);
  return index < 0 ? 0 : Counts.Get(index);
}

// ---- The summary ----

TBattleSummary::TBattleSummary() {
  if (BattleLogEnabled) BattleLog = std::make_unique<TBattleLog>();
  Reset();
}

TBattleSummary::~TBattleSummary() = default;

void TBattleSummary::Reset() {
  for (TBattleTally* tally :
       {&OwnAtStart, &OppAtStart, &OppLostAtRange, &OppLostInContact, &OwnLostAtRange, &OwnLostInContact})
    tally->Clear();
  for (TIntList* list :
       {&OwnLeaders, &OppLeaders, &OwnLeadersLost, &OppLeadersLost, &OwnLeaderAbilities, &OppLeaderAbilities})
    list->Clear();
  // Unfolded over the constant table, so that each figure is one store.
  [this]<size_t... I>(std::index_sequence<I...>) {
    ((this->*SummaryFigures[I] = 0), ...);
  }(std::make_index_sequence<std::size(SummaryFigures)>());
  OwnCommanderModel = -1;
  OppCommanderModel = -1;
  OwnPosture = 2;
  OppPosture = 2;
  Weather = -1;
  RegionUID = -1;
  OwnFactionDef = -1;
  OppFactionDef = -1;
  OwnLeadersText.clear();
  OppLeadersText.clear();
  // Only a text read back leaves another place-holder: one that holds its
  // reset text already is left as it is.
  for (size_t i = 0; i < PlaceHolders.size(); ++i)
    if (PlaceHolders[i] != PlaceHolderResetTexts[i]) PlaceHolders[i].assign(PlaceHolderResetTexts[i]);
  SpareFigures.fill(0);
  RetreatNoticePosted = -1;
  OwnCommander = nullptr;
  OppCommander = nullptr;
  OwnRollCount = 0;
  OppRollCount = 0;
  if (BattleLog) BattleLog->Clear();
}

void TBattleSummary::AddOwnAtStart(const TSubUnit& subUnit) { OwnAtStart.Count(subUnit.ModelUID); }
void TBattleSummary::AddOppAtStart(const TSubUnit& subUnit) { OppAtStart.Count(subUnit.ModelUID); }

void TBattleSummary::AddOppLoss(int32_t modelUID, bool atRange) {
  (atRange ? OppLostAtRange : OppLostInContact).Count(modelUID);
}

void TBattleSummary::AddOwnLoss(int32_t modelUID, bool atRange) {
  (atRange ? OwnLostAtRange : OwnLostInContact).Count(modelUID);
}

int32_t& TBattleSummary::Figure(int32_t position) {
  return this->*SummaryFigures[static_cast<size_t>(position - FirstFigure)];
}

int32_t TBattleSummary::Figure(int32_t position) const {
  return this->*SummaryFigures[static_cast<size_t>(position - FirstFigure)];
}

void TBattleSummary::Serialize(std::string& text) {
  TBattleTally* tallies[] = {&OwnAtStart,     &OppAtStart,     &OppLostAtRange,
                             &OppLostInContact, &OwnLostAtRange, &OwnLostInContact};
  std::vector<std::string> fields;
  fields.reserve(FieldCountInText);
  for (TBattleTally* tally : tallies) {
    tally->Models.SortPaired(tally->Counts, true, false);
    fields.push_back(TallyText(*tally));
  }
  for (int32_t position = FirstFigure; position <= LastFigure; ++position) {
    int64_t value = Figure(position);
    // The roll sums are written as their averages; the sums stay as they are.
    if (position == OwnRollPosition) value = RoundHalfEven(static_cast<double>(value) / std::max(1, OwnRollCount));
    if (position == OppRollPosition) value = RoundHalfEven(static_cast<double>(value) / std::max(1, OppRollCount));
    fields.push_back(IntToText(value));
  }
  fields.push_back(OwnLeadersText.empty() ? std::string(NoLeaderText) : OwnLeadersText);
  fields.push_back(OppLeadersText.empty() ? std::string(NoLeaderText) : OppLeadersText);
  fields.push_back(BattleLog ? BattleLog->Serialize() : std::string("BL"));
  for (const std::string& placeHolder : PlaceHolders) fields.push_back(placeHolder);
  text.clear();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += SummarySeparator;
    text += fields[i];
  }
}

bool TBattleSummary::UnSerialize(std::string_view text) {
  try {
    Reset();
    const std::vector<std::string_view> fields = WordFields(text, SummarySeparator);
    const auto field = [&fields](int32_t position) -> std::string_view {
      return position >= 1 && static_cast<size_t>(position) <= fields.size() ? fields[static_cast<size_t>(position - 1)]
                                                                              : std::string_view();
    };
    TBattleTally* tallies[] = {&OwnAtStart,     &OppAtStart,     &OppLostAtRange,
                               &OppLostInContact, &OwnLostAtRange, &OwnLostInContact};
    bool damaged = false;
    for (int32_t t = 0; t < 6 && !damaged; ++t) {
      const std::vector<std::string_view> parts = WordFields(field(t + 1), '|');
      if (parts.size() % 2 != 0) {
        WriteLog({"TBattleSummary.UnSerialize",
                  std::string(TallyOrdinals[t]) + " double-list don't have even number of words"},
                 LogError);
        damaged = true;
        break;
      }
      for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const int32_t model = IntegerOrZero(parts[i]);
        if (!NamesModel(model)) continue;
        tallies[t]->Models.Add(model);
        tallies[t]->Counts.Add(IntegerOrZero(parts[i + 1]));
      }
    }
    if (!damaged) {
      // A field the text does not hold keeps its reset value.
      const auto held = [&fields](int32_t position) { return static_cast<size_t>(position) <= fields.size(); };
      for (int32_t position = FirstFigure; position <= LastFigure && held(position); ++position)
        Figure(position) = IntegerOrZero(field(position));
      OwnLeadersText = std::string(field(83));
      OppLeadersText = std::string(field(84));
      if (OwnLeadersText == NoLeaderText) OwnLeadersText.clear();
      if (OppLeadersText == NoLeaderText) OppLeadersText.clear();
      if (BattleLog) BattleLog->UnSerialize(field(85));
      for (int32_t i = 0; i < PlaceHolderCount && held(86 + i); ++i)
        PlaceHolders[static_cast<size_t>(i)] = std::string(field(86 + i));
    }

    // What was read takes the form of a whole summary, even when the text
    // stopped early: the same text read twice gives the same summary. The
    // tallies take the writer's order first, so that the first count tested
    // below is the one a written text starts with.
    for (TBattleTally* tally : tallies) tally->Models.SortPaired(tally->Counts, true, false);
    const auto dropEmptyLosses = [this] {
      for (TBattleTally* tally : {&OppLostAtRange, &OppLostInContact, &OwnLostAtRange, &OwnLostInContact})
        if (tally->Counts.Count() > 0 && tally->Counts.Get(0) == 0) tally->Clear();
    };
    dropEmptyLosses();

    MoveLeaders(OwnAtStart, OwnLeaders);
    MoveLeaders(OwnLostAtRange, OwnLeadersLost);
    MoveLeaders(OwnLostInContact, OwnLeadersLost);
    CollectLeaderAbilities(OwnLeaders, OwnLeaderAbilities);
    MoveLeaders(OppAtStart, OppLeaders);
    MoveLeaders(OppLostAtRange, OppLeadersLost);
    MoveLeaders(OppLostInContact, OppLeadersLost);
    CollectLeaderAbilities(OppLeaders, OppLeaderAbilities);
    // A loss tally that starts with a count of 0 once its leaders are out
    // would be dropped when its text is read again.
    dropEmptyLosses();

    if (damaged) return false;
    // A text cut short leaves the figures after the cut at their reset
    // values: that is no whole summary.
    if (fields.size() < static_cast<size_t>(FieldCountInText)) {
      WriteLog({"TBattleSummary.UnSerialize", "The text holds", static_cast<int64_t>(fields.size()),
                "fields instead of", FieldCountInText},
               LogError);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    WriteLog({"TBattleSummary.UnSerialize", "Exception caught, the data format is erroneous:    ", std::string(text),
              e.what()},
             LogError);
    return false;
  }
}

}  // namespace tolk
