// The message kinds that report a battle, an air mission, a script's or tutorial's text, victory, reinforcements and losses.
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/shared_records.h"
#include "core/strings.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_events.h"

namespace tolk {

namespace {

constexpr int32_t ReportImportance = 2;
// The message carries its own title key and texts.
constexpr int32_t TitledSubType = 1;
// Reinforcements in more regions than these bring their sounds.
constexpr int32_t FewReinforcedRegions = 5;
constexpr int32_t ManyReinforcedRegions = 14;
// A victory or defeat text: title, importance, body, picture and sound.
constexpr int32_t OutcomeSpecFields = 5;

// The loss kinds of a loss record.
constexpr uint8_t WeatherLoss = 0, BombardmentLoss = 1, RetreatLoss = 2, SiegeLoss = 3, SupplyLoss = 4,
                  ForcedMarchLoss = 5;

}  // namespace

// ---- Battles and air missions ----

void TGameEvents::PostBattleOutcome(int32_t eventType, int32_t regionUID, int32_t otherFactionUID, int32_t turn,
                                    int32_t value1, const std::string& summaryText, int32_t points,
                                    const char* soundAlias) {
  TGameEventStruc r = NewRecord(eventType);
  r.RegionUID = regionUID;
  r.OtherFactionUID = otherFactionUID;
  r.Turn = turn;
  r.Value1 = value1;
  r.Importance = ReportImportance;
  if (points != NoBattlePoints) {
    r.Value2 = points;
    if (points > 1) r.SoundIndex = diplomacy_links::SoundIndex(soundAlias);
  }
  Post(r)->Attachment = summaryText;
}

void TGameEvents::MakeBattleWonEvent(int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                                     const std::string& summaryText, int32_t points) {
  PostBattleOutcome(23, regionUID, otherFactionUID, turn, value1, summaryText, points, "$sndVictory");
}

void TGameEvents::MakeBattleLostEvent(int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                                      const std::string& summaryText, int32_t points) {
  PostBattleOutcome(24, regionUID, otherFactionUID, turn, value1, summaryText, points, "$sndDefeat");
}

void TGameEvents::MakeBattleDrawEvent(int32_t regionUID, int32_t otherFactionUID, int32_t turn, int32_t value1,
                                      const std::string& summaryText) {
  TGameEventStruc r = NewRecord(25);
  r.RegionUID = regionUID;
  r.OtherFactionUID = otherFactionUID;
  r.Turn = turn;
  r.Value1 = value1;
  r.Importance = ReportImportance;
  Post(r)->Attachment = summaryText;
}

void TGameEvents::MakeAirMissionEvent(int32_t regionUID, int32_t otherFactionUID, int32_t value1,
                                      const std::string& reportText, int32_t mission, bool counter, int32_t value2,
                                      int32_t value3) {
  const int32_t base = mission == 0 ? 200 : mission == 1 ? 202 : 218;
  TGameEventStruc r = NewRecord(base + (counter ? 1 : 0));
  r.RegionUID = regionUID;
  r.OtherFactionUID = otherFactionUID;
  r.Value1 = value1;
  r.Value2 = value2;
  r.Value3 = value3;
  r.Importance = ReportImportance;
  Post(r)->Attachment = reportText;
}

// ---- Messages that carry their own title ----

TGameEvent* TGameEvents::MakeScriptMessageEvent(const std::string& title, const std::string& text,
                                                const std::string& name1, int32_t importance, int32_t regionUID,
                                                int32_t soundIndex, bool first, const std::string& param1,
                                                const std::string& param2, const std::string& param3,
                                                const std::string& param4) {
  TGameEventStruc r = NewRecord(27);
  r.SubType = TitledSubType;
  r.Title = title;
  r.Text = text;
  r.Name1 = name1;
  r.Importance = importance;
  r.RegionUID = regionUID;
  r.SoundIndex = soundIndex;
  r.Param1 = param1;
  r.Param2 = param2;
  r.Param3 = param3;
  r.Param4 = param4;
  TGameEvent* posted = Post(r, first);
  posted->Attachment = title;
  return posted;
}

namespace {

// Posts a victory or defeat text of exactly five fields
// as a script message put first, then gives it its kind; anything else posts
// nothing. The fields are read exactly, so an empty one does not shift the
// later ones into its place.
void PostOutcomeEvent(TGameEvents& events, const std::string& outcome, int32_t kind) {
  if (outcome.empty() || FieldCount(outcome, '|') != OutcomeSpecFields) return;
  TGameEvent* posted = events.MakeScriptMessageEvent(
      GetField(outcome, 1, '|', false), GetField(outcome, 3, '|', false), GetField(outcome, 4, '|', false),
      GetIntField(outcome, 2, '|', false, 1), -1, GetIntField(outcome, 5, '|', false, -1), true, "", "", "", "");
  posted->EventType = kind;
}

}  // namespace

void TGameEvents::MakeVictoryEvent(const std::string& outcome) { PostOutcomeEvent(*this, outcome, 65); }

void TGameEvents::MakeDefeatEvent(const std::string& outcome) { PostOutcomeEvent(*this, outcome, 66); }

TGameEvent* TGameEvents::MakeMultiChoiceEvent(const std::string& title, const std::string& name1) {
  TGameEventStruc r = NewRecord(184);
  r.SubType = TitledSubType;
  r.Title = title;
  r.Name1 = name1;
  r.RegionUID = -1;
  r.Importance = ReportImportance;
  r.SoundIndex = -1;
  TGameEvent* posted = Post(r, true);
  posted->Attachment = title;
  return posted;
}

namespace {

TGameEventStruc TutorRecord(TGameEventStruc r, const std::string& title, const std::string& name3,
                            const std::string& text, const std::string& name1, int32_t soundIndex) {
  r.SubType = TitledSubType;
  r.Title = title;
  r.Name3 = name3;
  r.Text = text;
  r.Name1 = name1;
  r.SoundIndex = soundIndex;
  r.Importance = ReportImportance;
  return r;
}

}  // namespace

TGameEvent* TGameEvents::MakeTutorEvent(const std::string& title, const std::string& name3, int32_t /*ignored*/,
                                        const std::string& text, const std::string& name1, int32_t soundIndex,
                                        bool first) {
  return Post(TutorRecord(NewRecord(67), title, name3, text, name1, soundIndex), first);
}

TGameEvent* TGameEvents::MakeAdvTutorEvent(const std::string& title, const std::string& name3, int32_t /*ignored*/,
                                           const std::string& text, const std::string& name1, int32_t soundIndex,
                                           bool first) {
  return Post(TutorRecord(NewRecord(125), title, name3, text, name1, soundIndex), first);
}

// ---- Lists turned into messages ----

void TGameEvents::MakeRenforcementEvent(const TIntList& regions, const std::vector<std::string>& entries) {
  TGameEventStruc r = NewRecord(28);
  r.SubType = TitledSubType;
  r.Importance = ReportImportance;
  r.RegionUID = regions.Count() == 1 ? regions.Get(0) : -1;
  if (regions.Count() > ManyReinforcedRegions)
    r.SoundIndex = diplomacy_links::SoundIndex("$sndReinforce2");
  else if (regions.Count() > FewReinforcedRegions)
    r.SoundIndex = diplomacy_links::SoundIndex("$sndReinforce1");
  else
    r.SoundIndex = -1;
  TGameEvent* posted = Post(r);
  if (static_cast<size_t>(regions.Count()) != entries.size()) {
    WriteLog({"TGameEvents.MakeRenforcementEvent", "Count differs"}, LogError);
    return;
  }
  for (int32_t i = 0; i < regions.Count(); ++i)
    posted->Param1 += IntToText(regions.Get(i)) + "|" + entries[static_cast<size_t>(i)] + "\xA4";
}

void TGameEvents::MakeLossEvent(int32_t eventType, int32_t regionUID, const std::string& name1,
                                const std::string& name2, int32_t value1) {
  TGameEventStruc r = NewRecord(eventType);
  r.RegionUID = regionUID;
  r.Name1 = name1;
  r.Name2 = name2;
  r.Value1 = value1;
  r.OtherFactionUID = -1;
  Post(r);
}

void TGameEvents::MakeLossEvents(const TLoss& loss) {
  // The kinds a loss of each cause is told by: light losses (one message
  // giving their count), lost ships and lost land units (one message each).
  struct LossKinds {
    int32_t light, naval, land;
  };
  const auto light = [&](int32_t kind) {
    MakeLossEvent(kind, loss.RegionUID, IntToText(loss.LostMinorCount), loss.GroupName, loss.Day);
  };
  const auto each = [&](int32_t kind, const std::vector<std::string>& names) {
    for (const std::string& name : names) MakeLossEvent(kind, loss.RegionUID, name, loss.GroupName, loss.Day);
  };
  // Most causes tell light losses first, then ships, then land units.
  const auto lightFirst = [&](const LossKinds& kinds) {
    if (loss.LostMinorCount > 0)
      light(kinds.light);
    else if (!loss.NavalNames.empty())
      each(kinds.naval, loss.NavalNames);
    else if (!loss.LandNames.empty())
      each(kinds.land, loss.LandNames);
  };
  switch (loss.Kind) {
    case BombardmentLoss:
      // Ships under fire are told first.
      if (!loss.NavalNames.empty())
        each(151, loss.NavalNames);
      else if (loss.LostMinorCount > 0)
        light(152);
      else if (!loss.LandNames.empty())
        each(150, loss.LandNames);
      break;
    case SupplyLoss:
      lightFirst({149, 148, 147});
      break;
    case WeatherLoss:
      lightFirst({155, 154, 153});
      break;
    case RetreatLoss:
      lightFirst({158, 157, 156});
      break;
    case SiegeLoss:
      lightFirst({163, 162, 161});
      break;
    case ForcedMarchLoss:
      // Ships do not march: light losses, else one message per land unit.
      if (loss.LostMinorCount > 0)
        light(160);
      else if (!loss.LandNames.empty())
        each(159, loss.LandNames);
      break;
    default:
      break;
  }
}

}  // namespace tolk
