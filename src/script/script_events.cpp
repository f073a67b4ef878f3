// Event blocks of the scripts: StartEvent, Conditions, Actions and EndEvent, occurrence limits, forced events,
// the event message and the reset of the pending creation record.
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/file_parser.h"
#include "core/strings.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "script/event_states.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Runs script events one at a time: StartEvent opens one and stages its message, Conditions ties
// it to its occurrence record, Actions posts the message and lets the body run, and EndEvent
// counts the run and closes it. CurrentEvent holds the open event's title; an empty one means that
// no event is open. EventStatus carries the verdict between the commands: 0 after StartEvent and
// again once Actions is entered, 2 from Conditions on, 1 when the occurrence limit is used up.
// With 1, Actions leaves without posting and EndEvent does not count the run.
constexpr std::string_view NullPiece = "NULL";
constexpr int32_t StartEventFieldCount = 7;
// A state with this limit is never stopped by counting: it stays at the limit.
constexpr int32_t UnlimitedOccurs = 999;

// A text field of StartEvent: "NULL" (exactly, blanks included) is no text.
std::string EventTextField(const std::string& piece) { return piece == NullPiece ? std::string() : piece; }

// A number field of StartEvent: "NULL" (exactly) is -1; a piece that is not
// a number, " NULL" with its blank included, reads as 0.
int32_t EventNumberField(const std::string& piece) { return piece == NullPiece ? -1 : StrToIntSafe(piece, true, 0); }

// The piece with its "$" aliases replaced, as the parser replaces them in
// whole lines: the region and the sound may be written as aliases.
std::string WithAliases(std::string piece) {
  TFileParser::ReplaceAliases(piece, TFileParser::AliasMarker);
  return piece;
}

}  // namespace

// Checks everything before it changes any state, so a refused line leaves an event that is already
// open, with its limit and message, as it was. The result is the number of errors.
int32_t TScriptEngine::StartEvent(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != StartEventFieldCount) {
    ReportLine({"=> Start event command, erroneous number of params, found:", IntToText(params.size()),
                "need: 7. Format is StartEvent GUIDTitle|Occurs|DisplayType|FlavorText|ImageID|RegionFocus|SoundID. "
                "Use NULL for FlavorText, ImageID, RegionFocus, SoundID as null values"});
    ++errors;
  }
  if (!CurrentEvent.empty()) {
    ReportLine({"=> Start event command, there is already an event being parsed:", CurrentEvent, "continuing on it."});
    ++errors;
  }
  if (errors > 0) return errors;

  CurrentEvent = params[0];
  EventStatus = 0;
  // A limit that is no number becomes 0, which stops a new event at its first check, since 0
  // occurrences are not below 0.
  EventMaxOccurs = StrToIntSafe(params[1], true, 0);
  int32_t displayType = StrToIntSafe(params[2], true, 0);
  const std::string flavorText = EventTextField(params[3]);
  // The raw piece is tested, so type 2 drops to 1 only for an exact "NULL"; an empty piece keeps
  // type 2.
  if (params[3] == NullPiece && displayType == 2) displayType = 1;
  const std::string image = EventTextField(WithAliases(params[4]));
  const int32_t regionFocus = EventNumberField(WithAliases(params[5]));
  const int32_t soundID = EventNumberField(WithAliases(params[6]));

  SelRegions.Clear();
  SelSubUnits.clear();
  if (SelFaction && regionFocus != -1) {
    // An unknown region gets no record (the region list logs it), so the
    // event then works on no region rather than on a record of nothing.
    TRegion* region = SelFaction->Regions ? SelFaction->Regions->Fetch(regionFocus, true) : nullptr;
    SetCurrentRegion(region);
    if (region) SelRegions.Add(regionFocus);
  } else if (!TriggeredRun) {
    // Without a faction or a region focus, a triggered run keeps the region already set; other
    // runs start with none.
    SetCurrentRegion(nullptr);
  }

  if (displayType != 0) {
    MsgTitle = CurrentEvent;
    MsgFlavorText = flavorText;
    MsgImage = image;
    MsgDisplayType = displayType;
    MsgRegionFocus = regionFocus;
    MsgSoundID = soundID;
    // Decided here, not in Actions: selecting a faction later in the event does not narrow a
    // message meant for all.
    MsgToAllFactions = SelFaction == nullptr;
  } else {
    MsgTitle.clear();
    MsgFlavorText.clear();
    MsgImage.clear();
    MsgDisplayType = 0;
    MsgRegionFocus = -1;
    MsgSoundID = -1;
    MsgToAllFactions = false;
  }

  ReportLine({"Started processing event:", CurrentEvent});
  // Looked up for the log alone; a missing record is created later, by CheckEventOccurrences.
  const TEventState* state = Owner && Owner->EventStates ? Owner->EventStates->FindByName(CurrentEvent) : nullptr;
  if (!state) {
    ReportLine({"This event is not yet referenced, base number of allowed occurences", IntToText(EventMaxOccurs)});
  } else {
    ReportLine({"Event already referenced, current occurences", IntToText(state->Occurences),
                "Max allowed:", IntToText(state->MaxOccurs),
                state->Occurences >= state->MaxOccurs ? "  >>Sleeping<<" : "  <<Active>>"});
  }
  return 0;
}

int32_t TScriptEngine::Conditions(const TScriptParams& /*params*/) {
  int32_t errors = 0;
  if (CurrentEvent.empty()) {
    ReportLine({"=> Conditions command, no event was being parsed."});
    ++errors;
  }
  if (InActions) {
    ReportLine({"=> Conditions command, the Actions block is already being parsed."});
    ++errors;
  }
  if (errors > 0) return errors;
  InConditions = true;
  // Set before the check, which may replace it with 1; the other way round, a used-up event would
  // run again.
  EventStatus = 2;
  CheckEventOccurrences();
  return 0;
}

// Finds the event's record or adds one with the limit from StartEvent. An existing record keeps
// its stored limit, even if the script now gives another. Without an event list no limit is
// applied.
void TScriptEngine::CheckEventOccurrences() {
  TEventStates* states = Owner ? Owner->EventStates.get() : nullptr;
  if (!states) return;
  EventState = states->FindByName(CurrentEvent);
  if (!EventState) {
    auto state = std::make_unique<TEventState>();
    state->Name = CurrentEvent;
    state->Occurences = 0;
    state->MaxOccurs = EventMaxOccurs;
    // The pointer is taken before the move, which leaves the local one empty.
    EventState = state.get();
    states->Add(std::move(state));
  }
  // With a limit of 1, the first run passes (0 < 1), EndEvent raises the count to 1, and the
  // second run is stopped.
  if (EventState->Occurences < EventState->MaxOccurs) return;
  EventStatus = 1;
  ReportLine({"Too many occurences for event", CurrentEvent, "further processing aborted."});
}

// Lets a listed event run although its limit is used up. It has an effect only after
// CheckEventOccurrences has set status 1 and before Actions tests it.
void TScriptEngine::CheckForcedEvent() {
  if (EventStatus != 1) return;
  for (const std::string& forced : ForcedEvents) {
    if (!SameText(forced, CurrentEvent)) continue;
    EventStatus = 2;
    ReportLine({"Switched Forced Event To True:", CurrentEvent});
    return;
  }
}

int32_t TScriptEngine::Actions(const TScriptParams& /*params*/) {
  if (CurrentEvent.empty()) {
    ReportLine({"=> Actions command, no event was being parsed."});
    return 1;
  }
  // An event without a Conditions block has no record yet, so its limit is checked here.
  if (!EventState) CheckEventOccurrences();
  // Runs before the status test, so a stopped event clears the pending object too. The selection
  // is kept, because the actions work on what the conditions selected.
  ResetPendingObject(false);
  if (EventStatus == 1) return 0;
  InConditions = false;
  InActions = true;
  EventStatus = 0;

  if (MsgDisplayType != 0 && MsgRegionFocus != -1) {
    auto post = [this](TFaction* faction) {
      if (!faction || !faction->Events) return;
      faction->Events->MakeScriptMessageEvent(MsgTitle, MsgFlavorText, MsgImage, MsgDisplayType, MsgRegionFocus,
                                              MsgSoundID, false, "", "", "", "");
    };
    if (MsgToAllFactions) {
      TFactions* factions = Owner ? Owner->Factions : nullptr;
      for (int32_t i = 0; factions && i < factions->Count(); ++i) post(factions->GetFaction(i));
    } else if (SelFaction) {
      // Goes to the faction selected now, which may differ from the one selected at StartEvent.
      post(SelFaction);
    }
  }
  ReportLine({"Entering triggered actions for event", CurrentEvent});
  return 0;
}

int32_t TScriptEngine::EndEvent(const TScriptParams& params) {
  if (!params.empty()) ReportLine({"=> Notice: End event command, you don't need to name the ended event."});
  if (CurrentEvent.empty()) {
    ReportLine({"=> End event command, no event was being parsed."});
    return 1;
  }
  // A forced event has status 2 or 0 here and is counted as well, so its count can pass its limit.
  if ((EventStatus == 0 || EventStatus == 2) && EventState) {
    const bool capped = EventState->MaxOccurs == UnlimitedOccurs && EventState->Occurences >= UnlimitedOccurs;
    if (!capped) ++EventState->Occurences;
  }
  ReportLine({"Finished processing event:", CurrentEvent});
  ReportLine({"------------------------------"});
  CurrentEvent.clear();
  // Actions checks the limit only when this is null; a leftover record would make the next event
  // without Conditions use the wrong one.
  EventState = nullptr;
  InConditions = false;
  InActions = false;
  EventStatus = 0;
  EventMaxOccurs = 1;
  return 0;
}

// Puts the pending creation record back to its defaults, and with clearSelection also drops the
// selected region, group, units and region list. PendingBinds is left alone.
void TScriptEngine::ResetPendingObject(bool clearSelection) {
  PendingKind.clear();
  PendingCustom = false;
  if (clearSelection) {
    SetCurrentRegion(nullptr);
    SelGroup = nullptr;
    SelUnit = nullptr;
    SelSubUnit = nullptr;
    LastGHQGroup = nullptr;
    SelRegions.Clear();
    SelSubUnits.clear();
  }
  PendingName = "_genName";
  PendingFlavorName.clear();
  PendingSubUnitNames.clear();
  PendingUnitKind = 0;
  PendingType = -1;
  PendingCount = -1;
  PendingHealth = 100;
  PendingCohesion = 100;
  PendingLevel = 1;
  PendingEthLoyalty = 100;
  PendingEntrench = 0;
  PendingInCS = false;
  PendingFixType = 0;
  PendingPosture = 0;
}

// The full reset: unlike the one in Actions, it also drops the selection and the binds.
void TScriptEngine::ClearPending() {
  ResetPendingObject(true);
  PendingBinds.clear();
}

}  // namespace tolk
