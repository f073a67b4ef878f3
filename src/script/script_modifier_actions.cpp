// Script conditions and actions on the selected faction's modifier groups, attributes, attribute overrides and war
// state.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/strings.h"
#include "definitions/faction_attributes.h"
#include "definitions/faction_modifiers.h"
#include "factions/attribute_values.h"
#include "factions/faction.h"
#include "game/game_sim.h"
#include "script/script_engine.h"

namespace tolk {

namespace {

// Tests and changes modifier groups, attributes, overrides and war state of the selected faction.
// A condition that does not hold sets EventStatus to 1, and nothing here sets it back, so several
// conditions in a row must all hold. The return value is separate from that: it counts faulty
// lines, not failed conditions. Paired keywords share one helper with a flag for the direction, so
// a change to the helper reaches both. The two name helpers serve the reports only and give an
// empty text when nothing is found.
std::string ModifierGroupName(const TGameSim* game, int32_t uid) {
  const TFactionMods* mods = game ? game->FactionMods.get() : nullptr;
  const TFactionMod* mod = mods && uid >= 0 && uid < mods->Count() ? mods->Get(uid) : nullptr;
  return mod ? mod->Name : std::string();
}

// The name hangs on type and value together, as the same number can mean something else for
// another attribute type.
std::string AttributeValueName(const TGameSim* game, int32_t type, int32_t value) {
  const TFacAttribDefs* defs = game ? game->FacAttribDefs.get() : nullptr;
  const TFacAttribDef* def = defs ? defs->FindByKind(type, value) : nullptr;
  return def ? def->Name : std::string();
}

// EvalIsAtWarWith and EvalIsAtPeaceWith: the same steps with the war or the peace test and texts.
int32_t EvalWarState(TScriptEngine& engine, const TScriptParams& params, bool war) {
  const std::string keyword = war ? "EvalIsAtWarWith" : "EvalIsAtPeaceWith";
  int32_t errors = 0;
  if (params.size() != 1) {
    engine.ReportLine({"=> " + keyword + " command, syntax is: " + keyword + " = <Faction_tag>"});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ": No faction selected"});
    ++errors;
  }
  // Both checks have run by now, so a line can report a wrong piece count and a missing faction
  // together. Below this point one piece and a faction are certain.
  if (errors > 0) return errors;
  TFaction& faction = *engine.SelFaction;
  const std::string& piece = params[0];
  // CMN stands for the world at large: the war test asks about a war with anyone, the peace test
  // about peace with everybody. It must be handled before the tag lookup, which it would otherwise
  // enter as a faction tag.
  if (piece == "CMN") {
    const bool holds = war ? faction.IsAtWar() : faction.IsAtPeace();
    if (!holds) engine.EventStatus = 1;
    engine.ReportLine({keyword + ":", faction.GetFactionName(),
                       war ? "is at war with someone?" : "is at peace with everybody?", "Result:",
                       holds ? "True" : "False"});
    return 0;
  }
  // Only a word that looks like a tag is looked up: longer than two characters, a capital letter first.
  TFaction* other = nullptr;
  if (piece.size() > 2 && piece[0] >= 'A' && piece[0] <= 'Z') other = engine.FindFactionByTag(piece);
  // A word that was never looked up, such as "FR" or "fra", ends in the same error as an unknown
  // tag. EventStatus is not changed then; only the error is counted.
  if (!other) {
    engine.ReportLine({"=> " + keyword + ": Faction does not exist", piece});
    return 1;
  }
  engine.ReportLine({keyword + ": Evaluating against", other->GetFactionName()});
  const bool holds = war ? faction.IsAtWarWith(other) : faction.IsAtPeaceWith(other);
  if (!holds) engine.EventStatus = 1;
  engine.ReportLine({keyword + ":", faction.GetFactionName(), war ? "is at war with" : "is at peace with",
                     other->GetFactionName(), "Result:", holds ? "True" : "False"});
  return 0;
}

// AddFacModifiers and RemFacModifiers.
int32_t ChangeModifierGroups(TScriptEngine& engine, const TScriptParams& params, bool add) {
  const std::string keyword = add ? "AddFacModifiers" : "RemFacModifiers";
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + " command, no faction selected"});
    return 1;
  }
  // Any number of pieces is taken, one group UID each, in the order written. A line without pieces
  // changes nothing and only reports the present count.
  for (const std::string& piece : params) {
    const int32_t uid = StrToIntSafe(piece, true, 0);
    if (add)
      engine.SelFaction->AddFacModGroup(uid, true);
    else
      engine.SelFaction->RemFacModGroup(uid, true);
  }
  // The count is read after the loop, so it shows the groups the faction holds once the whole line
  // is done.
  engine.ReportLine({keyword + ", list for Faction", engine.SelFaction->GetFactionName(),
                     IntToText(engine.SelFaction->GetFacModGroups().Count()), "modifier(s)"});
  return 0;
}

// SetFAOverride and RemFAOverride.
int32_t SwitchAttributeOverride(TScriptEngine& engine, const TScriptParams& params, bool on) {
  const std::string keyword = on ? "SetFAOverride" : "RemFAOverride";
  if (params.empty()) {
    engine.ReportLine(
        {"=> " + keyword + ": Wrong number of parameters. Syntax: " + keyword + " = <FAOID>"});
    return 1;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ": No faction selected"});
    return 1;
  }
  int32_t uid = 0;
  // The checked conversion can tell text that is no number from a genuine 0, so a misspelt alias
  // is reported instead of being switched as override 0.
  if (!StrToIntChecked(params[0], uid, INT32_MIN)) {
    engine.ReportLine({"=> " + keyword + ": FAOID is no integer (check alias). FAOID entered:", params[0]});
    return 1;
  }
  if (on)
    engine.SelFaction->SetFAOverride(uid);
  else
    engine.SelFaction->RemFAOverride(uid);
  return 0;
}

}  // namespace

int32_t TScriptEngine::FacModifierExists(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() != 1 && params.size() != 2) {
    ReportLine({"=> FacModifierExists command, syntax is: FacModifierExists = ModUID [;NOT]"});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> FacModifierExists: No faction selected"});
    ++errors;
  }
  // Without pieces there is no UID to read; the errors counted so far are returned before
  // params[0] is touched.
  if (params.empty()) return errors;
  const int32_t uid = StrToIntSafe(params[0], true, 0);
  // 0 is no valid group UID here, so an alias that did not turn into a number is caught by this
  // test.
  if (uid == 0) {
    ReportLine({"=> FacModifierExists: Param0 is not a known Faction Modifier (check if the alias is valid):",
                params[0]});
    ++errors;
  }
  if (errors > 0) return errors;
  // NOT counts only as written: upper case, without a blank before it.
  const bool negated = params.size() == 2 && params[1] == "NOT";
  const bool active = SelFaction->GetFacModGroups().IndexOf(uid) >= 0;
  // The condition fails when both flags agree: the group is active and NOT is given, or it is not
  // active and NOT is absent.
  if (active == negated) EventStatus = 1;
  ReportLine({"FacModifierExists:", "Checking", IntToText(uid), ModifierGroupName(Owner, uid), negated ? "NOT" : "",
              "existing for faction", SelFaction->GetFactionName(), ": result is ", ConditionVerdict()});
  return 0;
}

int32_t TScriptEngine::EvalFacAttribute(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() < 2) {
    ReportLine({"=> EvalFacAttribute command, syntax is: EvalFacAttribute = FacAttribType ;AttribVal1 [;AttribVal2] "
                "[;AttribVal3..] [;NOT]"});
    ++errors;
  }
  // This returns at once because the faction is used further down without another test. A short
  // line, by contrast, is counted above and then still evaluated if it has at least one piece.
  if (!SelFaction) {
    ReportLine({"=> EvalFacAttribute: No faction selected"});
    return errors + 1;
  }
  if (params.empty()) return errors;
  // NOT is accepted here in any case, whereas FacModifierExists wants it in upper case.
  const bool negated = UpperCase(params.back()) == "NOT";
  const int32_t type = StrToIntSafe(params[0], true, 0);
  // The closing NOT is kept out of the value list, or it would be converted and compared as one
  // more value.
  const size_t valueEnd = negated ? params.size() - 1 : params.size();
  // A faction without attribute values is treated as having 0, so a listed 0 matches it.
  const int32_t current = SelFaction->Attributes ? SelFaction->Attributes->GetAttribute(type) : 0;
  std::string valueNames;
  bool found = false;
  // Piece 0 is the type, so values start at 1. The loop runs on after a match because the report
  // lists the names of all values.
  for (size_t i = 1; i < valueEnd; ++i) {
    const int32_t value = StrToIntSafe(params[i], true, 0);
    valueNames += AttributeValueName(Owner, type, value) + " ";
    if (!found && value == current) found = true;
  }
  // With a current value of 3 and the pieces "12;3;5;NOT", valueEnd is 3, so 3 and 5 are compared.
  // The 3 matches, found equals negated and the condition fails. Without NOT the same line would
  // hold.
  if (found == negated) EventStatus = 1;
  ReportLine({"EvalFacAttribute:", "Checking", IntToText(type),
              negated ? "not being any of these values:" : "being on of these values: ", valueNames, "for faction",
              SelFaction->GetFactionName(), ": result is ", ConditionVerdict(), "current value being ",
              AttributeValueName(Owner, type, current)});
  return errors;
}

int32_t TScriptEngine::EvalIsAtWarWith(const TScriptParams& params) { return EvalWarState(*this, params, true); }

int32_t TScriptEngine::EvalIsAtPeaceWith(const TScriptParams& params) { return EvalWarState(*this, params, false); }

int32_t TScriptEngine::AddFacModifiers(const TScriptParams& params) { return ChangeModifierGroups(*this, params, true); }

int32_t TScriptEngine::RemFacModifiers(const TScriptParams& params) {
  return ChangeModifierGroups(*this, params, false);
}

// Only the first piece of the line is used as the override's UID, here and in RemFAOverride;
// further pieces are ignored.
int32_t TScriptEngine::SetFAOverride(const TScriptParams& params) { return SwitchAttributeOverride(*this, params, true); }

int32_t TScriptEngine::RemFAOverride(const TScriptParams& params) {
  return SwitchAttributeOverride(*this, params, false);
}

}  // namespace tolk
