// Script actions on the diplomatic situation of the selected faction: diplomatic items, peace, prisoners, region
// ownership, annexation, spheres of influence and the computer opponent's diplomatic biases.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/strings.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "factions/colonial_module.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "game/game_sim.h"
#include "map/areas.h"
#include "map/region.h"
#include "map/region_common.h"
#include "script/script_engine.h"
#include "settings/settings.h"

namespace tolk {

namespace {

// Every message posted from here, whether to one faction or to many, carries this category.
constexpr int32_t DiploMessageCategory = 7;
// AddDiploItem writes this state into its record before the list validates it, so a scripted item
// enters the list already in this state.
constexpr int32_t DiploItemInEffect = 6;

// The second argument is the fallback the caller wants for its own kind of value: 0 for amounts
// and area numbers, 100 for the percentages of AbsorbFaction, NeutralBias for the computer
// opponent's biases.
int32_t DiploNumber(const std::string& piece, int32_t def) { return StrToIntSafe(piece, true, def); }

// Turn messages are posted only once the game is played: a scenario being built tells nobody.
bool PostsMessages(const TGameSim* game) { return game && game->DataType != DataTypeScenario; }

// A null faction, or one without an event list, is passed over silently, so callers need not
// check. Because the values are laid down backwards, a call with first = target name and second =
// item name ends as two empty texts, then the item name, then the target name.
void TellFaction(TFaction* faction, const std::string& key, const std::string& first, const std::string& second,
                 const std::string& third = std::string()) {
  // The message's values fill its texts from the last slot back.
  if (!faction || !faction->Events) return;
  if (third.empty())
    faction->Events->AddTextEvent(key, -1, DiploMessageCategory, "", "", second, first);
  else
    faction->Events->AddTextEvent(key, -1, DiploMessageCategory, "", third, second, first);
}

// The target faction and the definition of AddDiploItem and RemDiploItem; 1 with the error line when either is
// wrong.
int32_t DiploItemParties(TScriptEngine& engine, const TScriptParams& params, const std::string& keyword,
                         TFaction*& target, TDiplomacyDef*& def) {
  // The parameters are read by position with no look at their number, so AddDiploItem and
  // RemDiploItem check the count before they call. After a return of 0 they use SelFaction, target
  // and def without further null checks; after a 1 they must stop at once.
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ": No Selected faction"});
    return 1;
  }
  target = engine.FindFactionByTag(params[0]);
  if (!target) {
    engine.ReportLine({"=> " + keyword + ": No target faction"});
    return 1;
  }
  int32_t uid = 0;
  // A text that is no number gets its own error line, apart from a number without a definition, so
  // the script's writer can tell a typing slip from a wrong UID.
  if (!TryParseInteger(params[1], uid)) {
    engine.ReportLine({"=> " + keyword + ": DIDefUID: Not a number:", params[1]});
    return 1;
  }
  TDiplomacyDefList& defs = GameDiplomacyDefs();
  // The UID is used as a position in the list, so it must be bounded first: with 40 definitions, 0
  // to 39 are looked up, while -1 and 40 give null and end in the error line below.
  def = uid >= 0 && uid < defs.Count() ? defs.Get(uid) : nullptr;
  if (!def) {
    engine.ReportLine({"=> " + keyword + ": DIDefUID: DI definition not found! UID:", params[1]});
    return 1;
  }
  return 0;
}

void AnnounceNewItem(TFaction& sender, TFaction& target, const TDiplomacyDef& def) {
  const std::string senderName = sender.GetFactionName();
  const std::string targetName = target.GetFactionName();
  // An item that is not unilateral reads as accepted: third parties get one text, and each of the
  // two factions gets its own with the other's name in it.
  if (!def.Unilateral) {
    TGameEvents::AddTextEventToOthers("strCMNDiploObjGenericAnswerYes", -1, DiploMessageCategory, sender.UID,
                                      target.UID, "", targetName, senderName, def.Name, false);
    TellFaction(&sender, "strOurDiploObjGenericAnswerYes", targetName, def.Name);
    TellFaction(&target, "strOtherDiploObjGenericAnswerYes", senderName, def.Name);
  } else if (def.HasAttrib("*War*")) {
    // A declaration of war goes out as one text to all factions, so the two parties get no
    // separate message here, unlike in the other two cases.
    TGameEvents::AddTextEventToAll("strCMNDOWInEffect", -1, DiploMessageCategory, "", "", targetName, senderName);
  } else {
    // The names stand in another order than in the accepted case above, because this key has its
    // own text; a change of key needs the order checked again.
    TGameEvents::AddTextEventToOthers("strCMNDiploObjUnilateralInEffect", -1, DiploMessageCategory, sender.UID,
                                      target.UID, "", senderName, def.Name, targetName, false);
    TellFaction(&sender, "strOurDiploObjUnilateralInEffect", targetName, def.Name);
    TellFaction(&target, "strOtherDiploObjUnilateralInEffect", senderName, def.Name);
  }
}

// Removes the item of the definition sent by one faction to the other, telling both once the game is played.
void RemoveSentItem(TGameSim* game, TFaction& sender, TFaction& receiver, const TDiplomacyDef& def) {
  TDiploObjectList& items = GameDiploObjects();
  // Only the direction from sender to receiver is searched, which is why RemDiploItem calls twice
  // with the two factions swapped. A direction without the item ends silently, since usually just
  // one of them holds it.
  TDiploObject* item = items.FetchDiploObjectUniDir(sender, receiver, def.UID);
  if (!item) return;
  // The item must not be read after this call. The messages below take their names from the
  // factions and the definition instead.
  items.RemoveItem(sender, item, false);
  if (!PostsMessages(game)) return;
  TellFaction(&sender, "strOurDiploObjPastTurnAborted", receiver.GetFactionName(), def.Name);
  TellFaction(&receiver, "strOtherDiploObjPastTurnAborted", sender.GetFactionName(), def.Name);
}

std::string AreaName(int32_t areaUID) {
  const TArea* area = TScriptEngine::FindArea(areaUID);
  return area ? area->Name : std::string();
}

// SetSOIVals and ChgSOIVals.
int32_t ChangeSpheres(TScriptEngine& engine, const TScriptParams& given, bool set) {
  const std::string keyword = set ? "SetSOIVals" : "ChgSOIVals";
  // A copy is taken because a leading faction tag is cut off below, while the caller's list is
  // const.
  TScriptParams params = given;
  TFaction* faction = engine.SelFaction;
  // The parity of the count tells the two forms apart, as the rest is area and value pairs. Five
  // parameters are a tag and two pairs; four are two pairs for the selected faction. The tag holds
  // for this line only and leaves SelFaction as it was.
  if (params.size() % 2 != 0) {
    faction = engine.FindFactionByTag(params[0]);
    if (!faction) {
      engine.ReportLine({"=> " + keyword + ": No faction found with tag ", params[0]});
      return 1;
    }
    params.erase(params.begin());
  }
  if (!faction) return 0;
  // Without a colonial module no area can pass the second test of badArea, so each one is refused
  // as not colonial.
  const TColonialModule* module = engine.Owner ? engine.Owner->ColonialModule.get() : nullptr;
  // An area must exist on the map and also be known to the colonial module; either failure is
  // reported here, and the caller only has to stop. The index refers to the list after the tag was
  // cut off, so it points at the area of a pair.
  const auto badArea = [&](size_t i) {
    const int32_t areaUID = DiploNumber(params[i], 0);
    if (!TScriptEngine::FindArea(areaUID)) {
      engine.ReportLine({"=> " + keyword + ": The Area UID is not valid."});
      return true;
    }
    if (!module || !module->GetAreaByUID(areaUID)) {
      engine.ReportLine(
          {"=> " + keyword + ": The Area alias is not colonial area, see the file ColonialAreas.ini", params[i]});
      return true;
    }
    return false;
  };
  // A new list is checked whole before the old one is emptied: a bad area further on would otherwise leave the
  // faction with only the spheres before it, and the region values not recomputed.
  if (set)
    for (size_t i = 0; i + 1 < params.size(); i += 2)
      if (badArea(i)) return 1;
  if (set) faction->SOIValues.Clear();
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    if (!set && badArea(i)) return 1;
    const int32_t areaUID = DiploNumber(params[i], 0);
    const int32_t value = DiploNumber(params[i + 1], 0);
    if (set) {
      // The list has just been emptied, and an area without an entry already counts as having the
      // default, so storing it would add nothing. Such a pair is not reported either.
      if (value == colSOIValDefault) continue;
      faction->SOIValues.SetValue(areaUID, value, true, false);
      engine.ReportLine({"SetSOIVals", faction->GetFactionName(), IntToText(areaUID), AreaName(areaUID), "SOI Val is",
                         IntToText(value)});
      continue;
    }
    int32_t current = 0;
    const bool had = faction->SOIValues.TryGetValue(areaUID, current, 0);
    // The sum is made in 64 bits so that two large values cannot wrap: 2000000000 plus 2000000000
    // stays 4000000000 and is capped at 2147483647 when stored. An area without an entry takes the
    // given value as it stands.
    const int64_t result = had ? static_cast<int64_t>(current) + value : value;
    // Only results above the default are kept by a change. No lower cap is needed, since a very
    // negative sum falls into the other branch and is never narrowed to 32 bits.
    if (result > colSOIValDefault) {
      faction->SOIValues.SetValue(areaUID, static_cast<int32_t>(std::min<int64_t>(result, INT32_MAX)), false, false);
      // The value is read back from the list, so the line shows what was stored after the cap, not
      // the uncapped sum.
      engine.ReportLine({"ChgSOIVals", faction->GetFactionName(), IntToText(areaUID), AreaName(areaUID),
                         "SOI Val is now", IntToText(faction->SOIValues.GetValue(areaUID))});
    } else {
      const int32_t index = faction->SOIValues.IndexOfKey(areaUID);
      // The area may never have had an entry, in which case there is nothing to delete and the
      // report still holds.
      if (index >= 0) faction->SOIValues.Delete(index);
      engine.ReportLine({"ChgSOIVals", faction->GetFactionName(), IntToText(areaUID), AreaName(areaUID),
                         "SOI Val is now at default value (unreferenced from list)"});
    }
  }
  // The region values depend on the sphere list, so they are worked out again once, after the last
  // pair, instead of after each change.
  faction->CalcSOIRegionValues();
  return 0;
}

// AI.SetDiploRelBias and AI.ChgDiploRelBias.
int32_t ChangeRelationBias(TScriptEngine& engine, const TScriptParams& params, bool set) {
  const std::string keyword = set ? "AI.SetDiploRelBias" : "AI.ChgDiploRelBias";
  // Both checks run before the return, so a line that is too short with no faction selected
  // reports both faults at once and counts 2.
  int32_t errors = 0;
  if (params.size() < 2) {
    engine.ReportLine({"=> Syntax is " + keyword + " = FacTag;Value <FacTag;Value> .."});
    ++errors;
  }
  if (!engine.SelFaction) {
    engine.ReportLine({"=> " + keyword + ", No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  TFaction& faction = *engine.SelFaction;
  TFactions* factions = engine.Owner ? engine.Owner->Factions : nullptr;
  // The bound lets only whole pairs through: of three parameters the first two are used and the
  // last one is dropped.
  for (size_t i = 0; i + 1 < params.size(); i += 2) {
    // An unknown tag costs its own pair only: it gives a warning, is not counted as an error, and
    // the pairs after it are still applied.
    TFaction* other = factions ? factions->GetFactionByFactionTag(params[i], false) : nullptr;
    if (!other) {
      engine.ReportLine({"[WARNING] " + keyword + ",", "No target faction selected:", params[i], "not understood."});
      continue;
    }
    const int32_t value = DiploNumber(params[i + 1], TAIFactionGuide::NeutralBias);
    if (set) {
      faction.AIGuide.SetDiploRelBias(*other, value);
      engine.ReportLine({keyword, faction.GetFactionName(), "bias in relationships toward", other->GetFactionName(),
                         "is", params[i + 1]});
    } else {
      // A change is relative, so the report below asks the guide for the resulting bias; the
      // absolute form above just repeats the text the script gave.
      faction.AIGuide.ChgDiploRelBias(*other, value);
      engine.ReportLine({keyword, faction.GetFactionName(), "bias in relationships toward", other->GetFactionName(),
                         "changed by", params[i + 1], "end value being",
                         IntToText(faction.AIGuide.GetDiploRelBias(*other))});
    }
  }
  return 0;
}

}  // namespace

// The parties are resolved first, then a record is filled, validated, added and announced, in that
// order. A wrong parameter count or a wrong party returns 1. A record the list refuses, or an
// exception, is written down but returns 0, so it does not count as a script error.
int32_t TScriptEngine::AddDiploItem(const TScriptParams& params) {
  try {
    if (params.size() < 2 || params.size() > 4) {
      ReportLine({"=> AddDiploItem: Wrong numbers of parameters. Syntax: AddDiploItem = TargetFac; DIDefUID [; "
                  "StartDate] [;Warscore]"});
      return 1;
    }
    TFaction* target = nullptr;
    TDiplomacyDef* def = nullptr;
    if (DiploItemParties(*this, params, "AddDiploItem", target, def) != 0) return 1;
    const int32_t currentTurn = Owner ? Owner->CurrentTurn : 0;
    int32_t startTurn = currentTurn;
    // A third parameter is taken as a date only when it has exactly 10 characters; any other text
    // means the current turn. Since the splitter drops empty pieces, a war score without a date
    // still needs some text in third place: in "AAA;5;now;30" the item starts this turn and 30 is
    // the fourth parameter.
    if (params.size() >= 3 && params[2].size() == 10) {
      startTurn = DateToTurn(params[2]);
    } else {
      ReportLine({"AddDiploItem: Using current turn."});
    }
    TDiploObjectStruc record;
    // The reset has to come before the assignments, so that it cannot undo them.
    TDiploObject::ResetRecord(record);
    record.SenderUID = SelFaction->UID;
    record.ReceiverUID = target->UID;
    record.StartTurn = startTurn;
    // Start turn 10 with a duration of 24 ends on turn 34. The 64-bit sum and the cap keep a very
    // long duration from wrapping to a turn before the start.
    record.EndTurn = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(startTurn) + def->DIDuration, INT32_MAX));
    record.DefIndex = def->UID;
    record.State = DiploItemInEffect;
    TDiploObjectList& items = GameDiploObjects();
    // The list judges the whole record before anything is added or announced, so a refused item
    // leaves no trace but the report with its code.
    const int32_t code = items.ValidateRecord(record);
    if (code != 0) {
      ReportLine({"AddDiploItem: Can't add this Diplo Object", IntToText(def->UID), def->Name, "error code",
                  IntToText(code)});
      return 0;
    }
    TDiploObject* item = items.AddNew(record);
    if (PostsMessages(Owner)) AnnounceNewItem(*SelFaction, *target, *def);
    ReportLine({"AddDiploItem: This Diplo Object", IntToText(def->UID), def->Name, "has been added"});
    // The score belongs to the created item, not to the record, so it can be set only after AddNew
    // has returned one. For a definition without the war attribute the fourth parameter is
    // ignored.
    if (item && def->HasAttrib("*War*") && params.size() == 4) item->WarScore = DiploNumber(params[3], 0);
    return 0;
  } catch (const std::exception& error) {
    WriteLog({"TScriptEngine.AddDiploItem", "Exception caught:", error.what()}, LogError);
    return 0;
  }
}

int32_t TScriptEngine::RemDiploItem(const TScriptParams& params) {
  try {
    if (params.size() != 2) {
      ReportLine({"=> RemDiploItem: Wrong numbers of parameters. Syntax: RemDiploItem = TargetFac; DIDefUID"});
      return 1;
    }
    TFaction* target = nullptr;
    TDiplomacyDef* def = nullptr;
    if (DiploItemParties(*this, params, "RemDiploItem", target, def) != 0) return 1;
    // Either faction may have sent the item, so both directions are tried; finding it in neither
    // is not an error.
    RemoveSentItem(Owner, *SelFaction, *target, *def);
    RemoveSentItem(Owner, *target, *SelFaction, *def);
    return 0;
  } catch (const std::exception& error) {
    WriteLog({"TScriptEngine.RemDiploItem", "Exception caught:", error.what()}, LogError);
    return 0;
  }
}

int32_t TScriptEngine::SettleWhitePeace(const TScriptParams& params) {
  if (params.size() != 1) {
    ReportLine({"=> SettleWhitePeace: Wrong numbers of parameters . Syntax: SettleWhitePeace = <TargetFac_or_ALL>"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> SettleWhitePeace: No Selected faction"});
    return 1;
  }
  // The word is taken in any letter case. Every faction of the game is then tried in turn, and
  // only the successes are reported, since with most of them there may be no war to end.
  if (UpperCase(params[0]) == "ALL") {
    TFactions* factions = Owner ? Owner->Factions : nullptr;
    for (int32_t i = 0; factions && i < factions->Count(); ++i) {
      TFaction* other = factions->GetFaction(i);
      if (other && SelFaction->SettleWhitePeace(other))
        ReportLine({"SettleWhitePeace: Peace settled with", other->GetFactionName()});
    }
    return 0;
  }
  TFaction* target = FindFactionByTag(params[0]);
  if (!target) {
    ReportLine({"=> SettleWhitePeace: No target faction"});
    return 1;
  }
  // A refusal is told here, unlike in the loop above, because the script named this faction; it
  // still returns 0.
  if (SelFaction->SettleWhitePeace(target))
    ReportLine({"SettleWhitePeace: Peace settled with", target->GetFactionName()});
  else
    ReportLine({"SettleWhitePeace: Peace could not be settled with", target->GetFactionName(),
                "a formal War must exist."});
  return 0;
}

int32_t TScriptEngine::ChgPrisoners(const TScriptParams& params) {
  if (params.size() != 2) {
    ReportLine({"=> ChgPrisoners, need to have exactly two parameters: ChgPrisoners = FactionTag (or XXX for all) and "
                "Amount of Prisoners points given (or substracted) to the current faction"});
    return 1;
  }
  if (!SelFaction) {
    ReportLine({"=> ChgPrisoners command, no faction selected"});
    return 1;
  }
  // The tag is handed on as text, so an unknown one is not caught here. A negative amount
  // subtracts, and the total reported below is read after the change.
  SelFaction->ChangePrisoners(params[0], DiploNumber(params[1], 0));
  ReportLine({"ChangePrisoners", SelFaction->GetFactionName(), "New prisoners total is",
              IntToText(SelFaction->GetPrisonersTotal())});
  return 0;
}

int32_t TScriptEngine::ChangeRgnOwner(const TScriptParams& params) {
  if (!SelFaction) {
    ReportLine({"=> ChangeRgnOwner command, no faction selected"});
    return 1;
  }
  if (!SelRegion) {
    ReportLine({"=> ChangeRgnOwner: No region selected"});
    return 1;
  }
  TRegionCmns* commons = RegionCommons();
  const int32_t regionUID = SelRegion->UID;
  int32_t errors = 0;
  bool notFort = false;
  for (const std::string& piece : params) {
    // The flag is matched in this exact spelling and works only on the pieces after it: in
    // "NotFort;AAA" it governs the transfer from AAA, in "AAA;NotFort" that transfer has already
    // run.
    if (piece == "NotFort") {
      notFort = true;
      continue;
    }
    TFaction* from = nullptr;
    if (UpperCase(piece) == "ALL") {
      // ALL stands for whoever owns the region at this moment, not for each faction in turn.
      from = commons ? commons->GetOwner(regionUID) : nullptr;
    } else {
      from = FindFactionByTag(piece);
      if (!from) {
        ReportLine({"=> ChangeRgnOwner: No faction found with tag ", piece});
        // An unknown tag is counted, but the loop goes on, so the remaining factions still hand
        // over the region.
        ++errors;
        continue;
      }
    }
    if (!from || !commons) continue;
    // Structures stay behind only when both conditions hold: the flag was given and the region has
    // a fort. With the flag but no fort they move along as usual.
    const bool withStructures = !(notFort && commons->GetFort(regionUID));
    commons->TransferRegionData(SelFaction, from, withStructures, true, regionUID);
    if (withStructures && commons->HasStructures(regionUID))
      ReportLine({"ChangeRgnOwner: Structures were present and could have been transfered (depending of faction "
                  "owner)"});
    else
      ReportLine({"ChangeRgnOwner: No Structure transfert done.", piece});
  }
  return errors;
}

int32_t TScriptEngine::AbsorbFaction(const TScriptParams& params) {
  int32_t errors = 0;
  if (!SelFaction) {
    ReportLine({"=> AbsorbFaction command, no beneficiary faction selected"});
    ++errors;
  }
  TFactions* factions = Owner ? Owner->Factions : nullptr;
  TFaction* subjected = nullptr;
  // With no parameters the look-up is skipped, and the count check below supplies the error. So
  // whenever errors is still 0, subjected is not null.
  if (!params.empty()) {
    subjected = factions ? factions->GetFactionByFactionTag(params[0], false) : nullptr;
    if (!subjected) {
      ReportLine({"=> AbsorbFaction command, no Subjected faction selected"});
      ++errors;
    }
  }
  if (params.size() < 8) {
    ReportLine({"=> AbsorbFaction, need to have at least 8 parameters: AbsorbFaction = <SubjectedFacTag>; "
                "<PercMatAssets>; <PercImmatAssets>; <PercLoy>; <PercMC>; <PercColPen>; <PercLand>; <PercNav> "
                "[:<AreaUID>]"});
    ++errors;
  }
  if (errors > 0) return errors;
  TAbsorbParams absorb;
  absorb.PercMatAssets = DiploNumber(params[1], 100);
  absorb.PercImmatAssets = DiploNumber(params[2], 100);
  absorb.PercLoy = DiploNumber(params[3], 100);
  absorb.PercMC = DiploNumber(params[4], 100);
  absorb.PercColPen = DiploNumber(params[5], 100);
  absorb.PercLand = DiploNumber(params[6], 100);
  absorb.PercNav = DiploNumber(params[7], 100);
  // The ninth parameter is optional, and -1 marks that no area was given.
  absorb.AreaUID = params.size() > 8 ? DiploNumber(params[8], -1) : -1;
  if (TRegionCmns* commons = RegionCommons()) commons->AbsorbFaction(SelFaction, subjected, absorb);
  ReportLine({"AbsorbFaction", subjected->GetFactionName(), "has been absorbed by", SelFaction->GetFactionName(),
              "using these values:", "PercMatAssets, PercImmatAssets, PercLoy, PercMC, PercColPen, PercLand, PercNav, "
              "AreaUID",
              IntToText(absorb.PercMatAssets), IntToText(absorb.PercImmatAssets), IntToText(absorb.PercLoy),
              IntToText(absorb.PercMC), IntToText(absorb.PercColPen), IntToText(absorb.PercLand),
              IntToText(absorb.PercNav), IntToText(absorb.AreaUID)});
  return 0;
}

int32_t TScriptEngine::SetSOIVals(const TScriptParams& params) { return ChangeSpheres(*this, params, true); }

int32_t TScriptEngine::ChgSOIVals(const TScriptParams& params) { return ChangeSpheres(*this, params, false); }

int32_t TScriptEngine::AISetDiploRelBias(const TScriptParams& params) {
  return ChangeRelationBias(*this, params, true);
}

int32_t TScriptEngine::AIChgDiploRelBias(const TScriptParams& params) {
  return ChangeRelationBias(*this, params, false);
}

int32_t TScriptEngine::AISetDiploItemBias(const TScriptParams& params) {
  int32_t errors = 0;
  if (params.size() < 3) {
    ReportLine({"=> Syntax is AI.SetDiploItemBias = FacTag;TreatyAttrib;Value <TreatyAttrib;Value> .."});
    ++errors;
  }
  if (!SelFaction) {
    ReportLine({"=> AI.SetDiploItemBias, No faction selected"});
    ++errors;
  }
  if (errors > 0) return errors;
  TFactions* factions = Owner ? Owner->Factions : nullptr;
  TFaction* other = factions ? factions->GetFactionByFactionTag(params[0], false) : nullptr;
  // The whole line depends on this one faction, so an unknown tag ends it with a warning, where
  // the relation bias form loses just one pair.
  if (!other) {
    ReportLine({"[WARNING] AI.SetDiploItemBias,", "No target faction selected:", params[0], "not understood."});
    return 0;
  }
  // The pairs begin after the tag: in "AAA;*War*;50" the attribute is at 1 and its value at 2.
  for (size_t i = 1; i + 1 < params.size(); i += 2) {
    std::string valueText = params[i + 1];
    // A value may be written between asterisks like an attribute, so one is taken off each end:
    // "*50*" becomes "50". The second test for emptiness matters for a lone "*", which is already
    // empty by then. The attribute itself keeps its asterisks.
    if (!valueText.empty() && valueText.front() == '*') valueText.erase(0, 1);
    if (!valueText.empty() && valueText.back() == '*') valueText.pop_back();
    SelFaction->AIGuide.SetDiploItemBias(*other, params[i], DiploNumber(valueText, TAIFactionGuide::NeutralBias));
    ReportLine({"AI.SetDiploItemBias", SelFaction->GetFactionName(), "bias for Diplo Item Attribute", params[i],
                "toward", other->GetFactionName(), "is", valueText});
  }
  return 0;
}

int32_t TScriptEngine::EnableDiploItem(const TScriptParams& /*params*/) { return 0; }

}  // namespace tolk
