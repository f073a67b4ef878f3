// The script actions that post turn messages to factions (the event's own message, text messages, pop-ups and
// multiple-choice events) and that read or change how often an event may still happen.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/local_strings.h"
#include "core/strings.h"
#include "diplomacy/game_events.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/region.h"
#include "script/event_states.h"
#include "script/script_engine.h"

namespace tolk {

// Named rather than anonymous: the folder's files are compiled together.
namespace script_messages {

// Posts script messages into factions' event lists and adjusts the counters that limit how often
// an event may happen. GenMsg sends the message held in the engine's Msg fields, while the other
// posting actions take theirs from the pieces of the line. GenMsg and GenTextMsg can go to one
// faction or to all; for those two the selected region supplies the focus and the name put into
// the title. The counter actions find an event's state by name and change it in place.
constexpr const char* CommonFactionTag = "CMN";
// GenTextMsg turns this word into sound -1; the comparison is made after trimming and minds upper
// and lower case.
constexpr const char* NoSound = "NULL";
constexpr int32_t NoRegion = -1;

std::string SelectedRegionName(const TRegion* region) { return region ? region->GetName() : std::string(); }

// The factions of the game in list order; empty without a game.
std::vector<TFaction*> GameFactions(const TGameSim* game) {
  // Factions without an event list are left out, so a broadcast holds only those that can receive
  // a message.
  std::vector<TFaction*> factions;
  if (!game || !game->Factions) return factions;
  for (int32_t f = 0; f < game->Factions->Count(); ++f)
    if (TFaction* faction = game->Factions->GetFaction(f); faction && faction->Events) factions.push_back(faction);
  return factions;
}

// A script message (kind 27) appended to the faction's list.
void PostScriptMessage(TFaction& faction, const std::string& title, const std::string& text,
                       const std::string& image, int32_t displayType, int32_t regionUID, int32_t sound) {
  // Broadcast targets were already filtered for this; the test matters for a single selected
  // faction, which may have no event list.
  if (!faction.Events) return;
  faction.Events->MakeScriptMessageEvent(title, text, image, displayType, regionUID, sound, false, "", "", "", "");
}

// An amount added in 64 bits and kept inside the 32-bit range, so that a
// large change stops at the limit instead of wrapping to the other sign.
int32_t AddClamped(int32_t value, int32_t amount) {
  // With 2147483647 and an amount of 1 the sum is 2147483648, which is stored as 2147483647.
  const int64_t sum = static_cast<int64_t>(value) + amount;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace script_messages

int32_t TScriptEngine::GenMsg(const TScriptParams& /*params*/) {
  using namespace script_messages;
  // A broadcast needs no selected faction. Past this test, SelFaction can be null only when
  // MsgToAllFactions is set, and the single-faction branch below relies on that.
  if (!SelFaction && !MsgToAllFactions) {
    ReportLine({"[WARNING] GenMsg: No Selected Faction and not a broadcast, exiting."});
    return 0;
  }
  MsgRegionFocus = SelRegion ? SelRegion->UID : NoRegion;
  // This exit and the one above leave MsgDisplayType untouched, so the prepared message is still
  // waiting and a later GenMsg can send it once a region is selected.
  if (MsgNeedsRegion && MsgRegionFocus == NoRegion) {
    ReportLine({"[WARNING] Message generation ignored, no focus region and flag MsgNeedRegion set to ON."});
    return 0;
  }
  // Display type 0 means that no message is prepared or that it has already gone out; the action
  // then does nothing and says nothing.
  if (MsgDisplayType != 0) {
    // Only the posted title gets the region's name filled in; the report lines further down show
    // MsgTitle as it was set.
    const std::string title = FormatLocal(MsgTitle, {SelectedRegionName(SelRegion)});
    if (MsgToAllFactions) {
      for (TFaction* faction : GameFactions(Owner))
        PostScriptMessage(*faction, title, MsgFlavorText, MsgImage, MsgDisplayType, MsgRegionFocus, MsgSoundID);
    } else {
      PostScriptMessage(*SelFaction, title, MsgFlavorText, MsgImage, MsgDisplayType, MsgRegionFocus, MsgSoundID);
      if (MsgRegionFocus == NoRegion)
        ReportLine({"Flavor Message Generated:", MsgTitle, "no focus region"});
      else
        ReportLine({"Flavor Message Generated:", MsgTitle, "Region", IntToText(MsgRegionFocus),
                    SelectedRegionName(SelRegion)});
    }
  }
  // The prepared message goes out at most once per event.
  MsgDisplayType = 0;
  return 0;
}

int32_t TScriptEngine::GenTextMsg(const TScriptParams& params) {
  using namespace script_messages;
  // Having no selected faction makes this a broadcast, where GenMsg would stop with a warning. The
  // tag CMN counts as everybody too. Past this line a false broadcast proves that SelFaction is
  // not null.
  const bool broadcast = !SelFaction || SameText(SelFaction->GetFactionTag(), CommonFactionTag);
  if (broadcast) ReportLine({"GenTextMsg: This is a broadcast."});
  if (params.size() != 5) {
    ReportLine({"=> GenTextMsg need 5 params: Title, DisplayType, FlavorText, ImageID, SoundID"});
    return 1;
  }
  const std::string& titleKey = params[0];
  const int32_t sound = Trim(params[4]) == NoSound ? -1 : StrToIntSafe(params[4], true, -1);
  // The title piece is looked up as a text key first and the region's name is filled in
  // afterwards, so a localized title can have a place for the name. Flavor text and image are
  // handed on as written.
  const std::string title = FormatLocal(Localize(Trim(titleKey)), {SelectedRegionName(SelRegion)});
  const int32_t displayType = StrToIntSafe(params[1], true, 0);
  const int32_t focus = SelRegion ? SelRegion->UID : NoRegion;
  if (broadcast) {
    for (TFaction* faction : GameFactions(Owner))
      PostScriptMessage(*faction, title, params[2], params[3], displayType, focus, sound);
    ReportLine({"GenTextMsg Message Broadcasted:", titleKey});
  } else {
    PostScriptMessage(*SelFaction, title, params[2], params[3], displayType, focus, sound);
    ReportLine({"GenTextMsg Message Generated:", titleKey});
  }
  return 0;
}

int32_t TScriptEngine::GenMCEvent(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> GenMCEvent need 2 params: Title, EventID"});
    return 1;
  }
  // The text says warning, yet a missing faction returns 1 here and in both pop-up actions, so it
  // does count as a script error.
  if (!SelFaction || !SelFaction->Events) {
    ReportLine({"[Warning] GenMCEvent: No Selected Faction"});
    return 1;
  }
  SelFaction->Events->MakeMultiChoiceEvent(params[0], params[1]);
  return 0;
}

int32_t TScriptEngine::PopUpText(const TScriptParams& params) {
  if (!SelFaction || !SelFaction->Events) {
    ReportLine({"[Warning] PopUpText: No Selected Faction"});
    return 1;
  }
  // All six pieces must be present although the third is not used, because the later ones are
  // found by position.
  if (params.size() != 6) {
    ReportLine({"=> PopUpText need 6 params: Title, DisplayType, Verbosity, FlavorText, ImageID, SoundID"});
    return 1;
  }
  // The verbosity piece is read by nothing.
  SelFaction->Events->MakeTutorEvent(params[0], params[1], 0, params[3], params[4], StrToIntSafe(params[5], true, -1),
                                     true);
  ReportLine({"PopUpText Message Generated:", params[0]});
  return 0;
}

int32_t TScriptEngine::PopUpAdvText(const TScriptParams& params) {
  if (!SelFaction || !SelFaction->Events) {
    ReportLine({"[Warning] PopUpAdvText: No Selected Faction"});
    return 1;
  }
  if (params.size() != 6) {
    ReportLine({"=> PopUpAdvText need 6 params: Title, DisplayType, Verbosity, FlavorText, ImageID, SoundID"});
    return 1;
  }
  // The same pieces go in the same places as in PopUpText, with the verbosity piece again replaced
  // by 0; only the kind of event made differs. A change to the line's layout has to be made in
  // both actions.
  SelFaction->Events->MakeAdvTutorEvent(params[0], params[1], 0, params[3], params[4],
                                        StrToIntSafe(params[5], true, -1), true);
  ReportLine({"PopUpAdvText Message Generated:", params[0]});
  return 0;
}

int32_t TScriptEngine::ChgEvtOccurs(const TScriptParams& params) {
  using namespace script_messages;
  if (params.size() != 3) {
    ReportLine({"=> Change Event Occurs command, erroneous number of params", IntToText(params.size()),
                "you need 3: ChgEvtOccurs <Name>;MaxOccurs/CuOccurs;<ChangeAmount>"});
    return 1;
  }
  const std::string name = Trim(params[0]);
  // An event without a state yet is only a warning, and no state is created for it.
  TEventState* state = Owner && Owner->EventStates ? Owner->EventStates->FindByName(name) : nullptr;
  if (!state) {
    ReportLine({"[Warning] Event", name, "not yet referenced"});
    return 0;
  }
  const int32_t amount = StrToIntSafe(params[2], true, 0);
  // The reference picks which counter the next line writes to. Case and outer blanks do not
  // matter, and any word other than CuOccurs selects MaxOccurs.
  int32_t& counter = UpperCase(Trim(params[1])) == "CUOCCURS" ? state->Occurences : state->MaxOccurs;
  // The amount is relative and may be negative: a MaxOccurs of 3 changed by -2 becomes 1.
  counter = AddClamped(counter, amount);
  ReportLine({"Change Event Occurs command:", name, "Max Occurences:", IntToText(state->MaxOccurs),
              "Current Occurences:", IntToText(state->Occurences)});
  return 0;
}

int32_t TScriptEngine::SetEvtOccurs(const TScriptParams& params) {
  if (params.size() != 3) {
    ReportLine({"=> Set Event Occurs command, erroneous number of params", IntToText(params.size()),
                "you need 3: SetEvtOccurs <Name>;MaxOccurs/CuOccurs;<SetAmount>"});
    return 1;
  }
  const std::string name = Trim(params[0]);
  TEventState* state = Owner && Owner->EventStates ? Owner->EventStates->FindByName(name) : nullptr;
  if (!state) {
    ReportLine({"[Warning] Event", name, "not yet referenced"});
    return 0;
  }
  int32_t& counter = UpperCase(Trim(params[1])) == "CUOCCURS" ? state->Occurences : state->MaxOccurs;
  // The value replaces the old one instead of being added, so CuOccurs with 0 starts the count
  // afresh. The counter is chosen by the same rule as in ChgEvtOccurs.
  counter = StrToIntSafe(params[2], true, 0);
  ReportLine({"Set Event Occurs command:", name, "Max Occurences:", IntToText(state->MaxOccurs),
              "Current Occurences:", IntToText(state->Occurences)});
  return 0;
}

}  // namespace tolk
