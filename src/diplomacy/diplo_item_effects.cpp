// What a diplomatic item does when it comes into force: points and relations, the items it adds and removes, a peace and its terms, the evacuation of occupied regions, and the consequences of a declaration of war.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/int_lists.h"
#include "core/log.h"
#include "core/random.h"
#include "core/strings.h"
#include "diplomacy/diplo_objects.h"
#include "diplomacy/diplomacy_defs.h"
#include "diplomacy/diplomacy_links.h"
#include "diplomacy/game_diplomacy.h"
#include "diplomacy/game_events.h"
#include "diplomacy/peace_links.h"
#include "factions/faction.h"
#include "factions/factions.h"
#include "forces/group.h"
#include "map/areas.h"
#include "map/faction_links.h"
#include "map/region.h"
#include "map/region_common.h"
#include "map/region_rule_links.h"
#include "map/region_table.h"

namespace tolk {

namespace {

constexpr const char* EffectsSource = "TDiploObject.ApplyGameEffects";
constexpr int32_t EffectsCategory = 7;
constexpr int32_t TribeKind = 3;
// Upper limit put on the sender's relation by a declaration of war; a relation already at or below
// it is left alone.
constexpr int32_t DeclaredWarRelation = -25;
constexpr int32_t SupportBackfire = -25;
constexpr int32_t LiberatorBonus = 50;
// Lowest relation left between the two sides of a peace when one of them is a tribe.
constexpr int32_t TribePeaceRelation = 1;
constexpr int32_t EvacuatedLandKind = 0;
constexpr int32_t EvacuatedNavalKind = 2;

// Saturates instead of wrapping. The sum has to be formed in 64 bits before the call: 2147483647 +
// 5 comes back as 2147483647, while a 32-bit addition would already have overflowed.
int32_t EffectsClamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A faction without an event list is passed over silently. Callers here pass -1 as the region when
// the message is not tied to one.
void TellOfEffect(TFaction& faction, const char* key, int32_t regionUID, const std::string& p1, const std::string& p2,
          const std::string& p3, const std::string& p4) {
  if (faction.Events) faction.Events->AddTextEvent(key, regionUID, EffectsCategory, p1, p2, p3, p4);
}

// Falls back to a placeholder text when the region table is absent or has no entry for the UID, so
// messages can always be built.
std::string RegionName(int32_t regionUID) {
  const TRegionDef* def = RegionDefs ? RegionDefs->Get(regionUID) : nullptr;
  return def ? def->Name : std::string("InvalidString");
}

// One "Ask"/"Give" pair of terms whose worth is settled against the war score.
struct PairedTerm {
  // The markers serve twice: they are looked up in the option's sub-proposals and the item's
  // terms, and they delimit the term's numbers in the terms text, which ZeroTermSection relies on.
  const char* Ask;
  const char* Give;
  const char* AskError;
  const char* GiveError;
};

// The address of this object is its identity. TermWorth and SettleTerm compare against it to
// choose reparations over demobilization, so it must be passed by reference; a copy would be
// handled as demobilization.
constexpr PairedTerm ReparationsTerm{"*AskReparations*", "*GiveReparations*",
                                     "Peace proposal, erroneous logic in Peace Treaty - Reparations / Ask",
                                     "Peace proposal, erroneous logic in Peace Treaty - Reparations / Give"};
constexpr PairedTerm DemobilizationTerm{"*AskToDemobilize*", "*SelfDemobilize*",
                                        "Peace proposal, erroneous logic in Peace Treaty - Demobilize / Ask",
                                        "Peace proposal, erroneous logic in Peace Treaty - Demobilize / Self"};

// How one paired term settles: which form applies, the two numbers it keeps
// (0 when the war score could not pay for it) and whether it was dropped.
struct TermSettlement {
  // Stays false when the terms hold neither form. A dropped term is still present, with both
  // numbers at 0.
  bool Present = false;
  bool Ask = false;
  // Set only for an Ask form, since a Give form is never weighed against what the score can
  // afford.
  bool Dropped = false;
  int32_t First = 0;
  int32_t Second = 0;
};

// The settlement of a peace's paired terms, worked out before any of it is
// applied: the war item, the sides and the war score left after each term.
struct PeaceSettlement {
  TDiploObject* War = nullptr;
  TFaction* Winner = nullptr;
  TFaction* Trailer = nullptr;
  // Running balance seen from the sender: positive when the sender is ahead, negative when behind.
  // Settled terms and ceded entries move it toward zero, and what is left at the end becomes a
  // change of relation.
  int64_t WarScore = 0;
  TermSettlement Reparations;
  TermSettlement Demobilization;
};

// The payer is the faction that bears the term, and the cost is worked out from that faction's own
// position.
int32_t TermWorth(const PairedTerm& term, TFaction& payer, int32_t first, int32_t second) {
  return &term == &ReparationsTerm ? payer.GetReparationsCost(first, second) : payer.GetDemobilizationCost(first, second);
}

// Works out one paired term; false (logged) when its side does not match the
// war score.
bool SettleTerm(const PairedTerm& term, const TDiplomacyDef& def, const TDiploObject& item, TFaction& sender,
                TFaction& receiver, PeaceSettlement& peace, TermSettlement& out) {
  // Both numbers are read before it is known whether the term is there; they reach the result only
  // inside one of the two branches below.
  const auto [first, second] = &term == &ReparationsTerm ? item.GetReparations() : item.GetDemobilization();
  if (def.HasSubProposal(term.Ask) && item.HasTerm(term.Ask)) {
    // Only a sender who is ahead may ask. A score of 0 makes the receiver the winner, so an Ask
    // fails there, but a score brought down to 0 by an earlier term still passes because the
    // winner is not chosen again.
    if (peace.Winner != &sender || peace.Trailer != &receiver || peace.WarScore < 0) {
      WriteLog({EffectsSource, term.AskError, sender.GetFactionName(), receiver.GetFactionName()}, LogError);
      return false;
    }
    out = {true, true, false, first, second};
    const int32_t cost = TermWorth(term, *peace.Trailer, first, second);
    // A term that costs too much is dropped without refusing the peace. With a score of 40,
    // reparations of 25 leave 15; a demobilization of 20 is then dropped and the 15 stays for the
    // terms that follow.
    if (peace.WarScore < cost) {
      out.Dropped = true;
      out.First = 0;
      out.Second = 0;
    } else {
      peace.WarScore -= cost;
    }
  } else if (def.HasSubProposal(term.Give) && item.HasTerm(term.Give)) {
    // Only a sender who is behind may give. The running score is tested, not the first one: if
    // given reparations bring -30 up to 0, a demobilization Give after them fails the whole
    // settlement.
    if (peace.Trailer != &sender || peace.Winner != &receiver || peace.WarScore >= 0) {
      WriteLog({EffectsSource, term.GiveError, sender.GetFactionName(), receiver.GetFactionName()}, LogError);
      return false;
    }
    out = {true, false, false, first, second};
    // Giving lifts the negative score toward zero and may carry it past: -30 with a term worth 40
    // ends at +10.
    peace.WarScore += TermWorth(term, sender, first, second);
  }
  return true;
}

// The war between the two and the settlement of the paired terms of the peace
// option; false, logged, when there is no war or a term is on the wrong side.
// With reportWar, the war found is logged before the terms are settled.
bool SettlePeace(const TDiplomacyDef& def, const TDiploObject& item, TFaction& sender, TFaction& receiver,
                 PeaceSettlement& peace, bool reportWar) {
  // The caller settles twice into the same object, so results of the first pass must not leak into
  // the second.
  peace = PeaceSettlement{};
  peace.War = sender.GetWarObject(&receiver);
  if (!peace.War) {
    WriteLog({EffectsSource, "Peace proposal, without a War found between", sender.GetFactionName(),
              receiver.GetFactionName()},
             LogError);
    return false;
  }
  if (reportWar)
    WriteLog({EffectsSource, "Peace proposal, with War found between", sender.GetFactionName(),
              receiver.GetFactionName(), "WS", item.WarScore});
  // The score comes from the item, not from the war object, which is needed here only as proof
  // that the two are at war.
  peace.WarScore = item.WarScore;
  // A score of exactly 0 counts as the receiver being ahead, and under the checks in SettleTerm
  // neither an Ask nor a Give is then accepted.
  peace.Winner = item.WarScore > 0 ? &sender : &receiver;
  peace.Trailer = item.WarScore > 0 ? &receiver : &sender;
  // Reparations go first and demobilization is settled on what they leave. A failure in the first
  // skips the second.
  return SettleTerm(ReparationsTerm, def, item, sender, receiver, peace, peace.Reparations) &&
         SettleTerm(DemobilizationTerm, def, item, sender, receiver, peace, peace.Demobilization);
}

// The option that AddByAttribs would create first, as the table and the list stand; nullptr for none.
const TDiplomacyDef* NextAddedOption(const TDiplomacyDef& def, TFaction& sender, TFaction& receiver,
                                     TDiploObjectList& list) {
  // The selection must stay in step with the adding loop in ApplyGameEffects: that function uses
  // the answer to check a peace before the loop creates it, and a different choice here would
  // check the wrong option.
  if (def.AddByAttribs.empty()) return nullptr;
  const TDiplomacyDefList& defs = GameDiplomacyDefs();
  std::vector<TDiploObject*> found;
  for (int32_t option = 0; option < defs.Count(); ++option) {
    const TDiplomacyDef* candidate = defs.Get(option);
    if (!candidate || !candidate->HasAnyAttrib(def.AddByAttribs)) continue;
    // The search uses the attributes of the adding option, not the candidate's name, so an item of
    // another option can also rule the candidate out. A reciprocal candidate looks in both
    // directions, others only from sender to receiver.
    const bool exists =
        candidate->Reciprocal
            ? list.FetchDiploObjectsWithAttribBiDir(sender, receiver, true, found, def.AddByAttribs) > 0
            : list.FetchDiploObjectsWithAttribUniDir(sender, receiver, true, found, def.AddByAttribs) > 0;
    if (!exists) return candidate;
  }
  return nullptr;
}

// Rewrites the numbers of a term the war score could not pay for, so that the
// payments made later from the terms do not charge a dropped term.
void ZeroTermSection(std::string& terms, std::string_view marker) {
  // Positions found in the upper-cased copy are applied to the original text, so this depends on
  // UpperCase keeping the length unchanged.
  const std::string upper = UpperCase(terms);
  const std::string mark = UpperCase(marker);
  const size_t first = upper.find(mark);
  if (first == std::string::npos) return;
  const size_t start = first + mark.size();
  const size_t second = upper.find(mark, start);
  // A term sits between two copies of its marker: "*AskReparations*300&5*AskReparations*" becomes
  // "*AskReparations*0&0*AskReparations*". Without a closing marker, everything to the end of the
  // text is replaced.
  const size_t end = second == std::string::npos ? terms.size() : second;
  terms.replace(start, end - start, "0&0");
}

// Sends one message to each side, each naming the other. The second number goes out ahead of the
// first, an order the message texts depend on.
void SendTermMessages(const TermSettlement& term, const char* toAsker, const char* toAsked, TFaction& sender,
                      TFaction& receiver) {
  const std::string first = IntToText(term.First);
  const std::string second = IntToText(term.Second);
  // The asker is the sender of an Ask form and the receiver of a Give form.
  TFaction& asker = term.Ask ? sender : receiver;
  // In a Give form the roles turn round: the sender bears the term and the receiver benefits, so
  // the same pair of message keys serves both forms.
  TFaction& asked = term.Ask ? receiver : sender;
  const TFaction& askerOther = term.Ask ? receiver : sender;
  const TFaction& askedOther = term.Ask ? sender : receiver;
  TellOfEffect(asker, toAsker, -1, "", second, first, askerOther.GetFactionName());
  TellOfEffect(asked, toAsked, -1, "", second, first, askedOther.GetFactionName());
}

// The war-score bookkeeping of one ceded entry of worth value: true when it
// stays in the settlement.
bool PayForEntry(int64_t value, bool senderWins, int64_t& warScore) {
  // When the sender is not the winner an entry is never refused; its worth is added to the
  // negative score, so -30 with an entry of 20 becomes -10.
  if (!senderWins) {
    warScore += value;
    return true;
  }
  // A refused entry costs nothing, so a cheaper one may still fit: from 30, an entry of 20 leaves
  // 10, one of 15 is refused, and one of 10 still passes.
  if (warScore < value) return false;
  warScore -= value;
  return true;
}

void CedeRegions(TDiploObject& item, TFaction& sender, TFaction& receiver, bool receiverOwnsAny,
                 PeaceSettlement& peace) {
  TIntList regions;
  item.GetClaims(regions);
  const bool ask = item.HasTerm("*AskClaim*");
  TFaction& gainer = ask ? sender : receiver;
  TFaction& ceder = ask ? receiver : sender;
  const bool senderWins = peace.Winner == &sender;
  // Walking backwards keeps the remaining indexes valid while entries are deleted. It also means
  // the last claims are paid first: with a score of 50 and claims worth 40 and 30, the 30 is kept
  // and the 40 is struck out.
  for (int32_t i = regions.Count() - 1; i >= 0; --i) {
    // The worth is measured for the side that is behind, whichever side cedes. All claims are
    // valued here before the first transfer below, so one cession cannot change the price of
    // another.
    const int32_t value = peace.Trailer->GetRegionCessionValue(regions.Get(i), receiverOwnsAny, false);
    if (!PayForEntry(value, senderWins, peace.WarScore)) regions.Delete(i);
  }
  TRegionCmns* commons = map_links::GameRegionCommons();
  for (int32_t regionUID : regions) {
    const TRegionCmn* common = commons ? commons->Get(regionUID) : nullptr;
    // A region whose legitimate owner is not the ceding side is logged and left where it is; the
    // other regions still change hands.
    if (!common || common->LegitOwner != &ceder) {
      WriteLog({EffectsSource, "Legit owner is not the subjected - Head of Alliance case?"}, LogError);
      continue;
    }
    TGameEvents::AddTextEventToAll("strDiploRegionChangesOwner", regionUID, EffectsCategory, "",
                                   gainer.GetFactionName(), ceder.GetFactionName(), RegionName(regionUID));
    commons->TransferRegionData(&gainer, &ceder, true, true, regionUID);
  }
}

void CedeColonies(TDiploObject& item, TFaction& sender, TFaction& receiver, PeaceSettlement& peace) {
  TIntList areas;
  item.GetColonies(areas);
  const bool ask = item.HasTerm("*AskColony*");
  TFaction& gainer = ask ? sender : receiver;
  TFaction& ceder = ask ? receiver : sender;
  const bool senderWins = peace.Winner == &sender;
  for (int32_t i = areas.Count() - 1; i >= 0; --i) {
    const int32_t areaUID = areas.Get(i);
    // Ownership is checked before payment, so a colony the ceding side does not dominate takes
    // nothing from the score.
    if (!peace_links::ColonialAreaExists(areaUID) || peace_links::ColonialAreaDominant(areaUID) != &ceder) {
      WriteLog({EffectsSource, "Colonial owner is not the subjected - Head of Alliance case?"}, LogError);
      continue;
    }
    const TArea* area = Areas ? Areas->Get(areaUID) : nullptr;
    // An area without a table entry is worth 0, and its name in the message falls back to the
    // placeholder text.
    const int32_t value = area ? peace.Trailer->GetRegionsWorth(*area) : 0;
    if (!PayForEntry(value, senderWins, peace.WarScore)) continue;
    peace_links::TransferColonialStanding(areaUID, gainer, ceder);
    TGameEvents::AddTextEventToAll("strColonyChangesOwner", peace_links::ColonialAreaCapital(areaUID),
                                   EffectsCategory, "", gainer.GetFactionName(), ceder.GetFactionName(),
                                   area ? area->Name : std::string("InvalidString"));
  }
}

void FreeNations(TDiploObject& item, TFaction& sender, TFaction& receiver, bool receiverOwnsAny,
                 PeaceSettlement& peace, TDiploObjectList& list) {
  TIntList nations;
  item.GetFreeNations(nations);
  const bool ask = item.HasTerm("*AskFreeNation*");
  TFaction& gainer = ask ? sender : receiver;
  TFaction& ceder = ask ? receiver : sender;
  const bool senderWins = peace.Winner == &sender;
  TRegionCmns* commons = map_links::GameRegionCommons();
  // Nations are taken in list order, unlike claims and colonies, so the first ones listed have
  // first call on the remaining score.
  for (int32_t nationUID : nations) {
    TFaction* nation = GameFactions().GetFactionByUID(nationUID, false);
    // A nation that no longer exists, or has no capital to be freed in, is
    // reported and passed over: there is nothing to hand back.
    if (!nation || nation->CapitalRegions.Count() == 0) {
      WriteLog({EffectsSource, "The nation to free was not found or has no capital, UID", nationUID}, LogError);
      continue;
    }
    // The first capital stands for the whole nation: it sets the price and is the region named in
    // the messages.
    const int32_t capital = nation->CapitalRegions.Keys().Get(0);
    const int32_t value = peace.Trailer->GetRegionCessionValue(capital, receiverOwnsAny, false);
    if (!PayForEntry(value, senderWins, peace.WarScore)) continue;
    // Freeing a tribe moves no region data. It only resets the colonial status on the ceding
    // side's record of the capital, if there is one.
    if (nation->GetFactionKind() == TribeKind) {
      if (ceder.Regions)
        if (TRegion* record = ceder.Regions->Fetch(capital, true)) record->SetColStatus(0);
      TGameEvents::AddTextEventToAll("strVassalLiberated", capital, EffectsCategory, "", gainer.GetFactionName(),
                                     ceder.GetFactionName(), nation->GetFactionName());
    } else {
      if (!ceder.GetLegitRegions().Contains(capital, false)) {
        WriteLog({EffectsSource, "Nation owner is not the subjected - Head of Alliance case?"}, LogError);
        continue;
      }
      TGameEvents::AddTextEventToAll("strNationLiberated", capital, EffectsCategory, "", gainer.GetFactionName(),
                                     ceder.GetFactionName(), nation->GetFactionName());
      if (commons) {
        commons->TransferRegionData(nation, &ceder, true, true, capital);
        TIntList adjacent;
        if (RegionDefs) RegionDefs->GetAdjLandRegionsList(capital, adjacent, false);
        const TIntList national = nation->GetNationalRegions();
        // Beyond the capital, only land neighbours that are among the nation's national regions go
        // with it; national regions further away are not touched.
        for (int32_t regionUID : adjacent)
          if (national.Contains(regionUID, false)) commons->TransferRegionData(nation, &ceder, true, true, regionUID);
      }
    }
    std::vector<TDiploObject*> wars;
    // The freed nation's wars with its former holder end with the liberation, for tribes and other
    // nations alike. Skipped nations never get this far and keep theirs.
    list.FetchDiploObjectsWithAttribBiDir(ceder, *nation, true, wars, "*War*");
    for (size_t i = wars.size(); i-- > 0;) list.Remove(wars[i]);
    gainer.AlterRelationship(nation, LiberatorBonus, true);
  }
}

void RemoveByAttribs(TDiploObject& item, const TDiplomacyDef& def, TFaction& sender, TFaction& receiver,
                     TDiploObjectList& list) {
  std::vector<TDiploObject*> found;
  list.FetchDiploObjectsWithAttribBiDir(sender, receiver, true, found, def.RemByAttribs);
  for (size_t i = found.size(); i-- > 0;) {
    TDiploObject* other = found[i];
    // The item in force can itself carry one of the attributes to be removed, and it must not
    // remove itself while its effects are still running.
    if (other == &item) continue;
    const TDiplomacyDef* otherDef = other->GetDef();
    // Names are gathered before the removal at the end of the loop, because the other item should
    // not be read after it has been handed to RemoveItem.
    const std::string optionName = otherDef ? otherDef->Name : other->Name;
    const TFaction* otherSender = other->GetSender(true);
    const TFaction* otherReceiver = other->GetReceiver(true);
    WriteLog({EffectsSource, "Removing", optionName, "between", otherSender ? otherSender->GetFactionName() : "",
              otherReceiver ? otherReceiver->GetFactionName() : ""},
             LogReporting, ChannelHost);
    TellOfEffect(sender, "strDiploObjIEDeprecated", -1, "", "", optionName, receiver.GetFactionName());
    TellOfEffect(receiver, "strDiploObjIEDeprecated", -1, "", "", optionName, sender.GetFactionName());
    list.RemoveItem(sender, other, true);
  }
}

void GiveAutoCB(TFaction& ally, TFaction& sender, TFaction& receiver) {
  // No new ground for war is given to an ally that already has one against the sender or is
  // already fighting it. The message goes out only if the grant succeeds.
  if (ally.HasCBAgainst(&sender) || ally.IsAtWarWith(&sender)) return;
  if (ally.GiveCBAgainst(&sender, "*AutoCBPen*"))
    TellOfEffect(ally, "strGetAutoCBBehalfAlly", -1, "", "", sender.GetFactionName(), receiver.GetFactionName());
}

void WarEffects(TDiploObject& item, TFaction& sender, TFaction& receiver) {
  // Replaces whatever terms the item held with the UIDs of attacker and target, so sender 12 and
  // receiver 7 give "12&7".
  item.Terms = IntToText(sender.UID) + "&" + IntToText(receiver.UID);
  if (sender.GetRelationship(&receiver, true) > DeclaredWarRelation)
    sender.AlterRelationship(&receiver, DeclaredWarRelation, false);
  const TFactions& factions = GameFactions();
  for (int32_t i = 0; i < factions.Count(); ++i) {
    TFaction* ally = factions.GetFaction(i);
    if (!ally || ally == &sender || ally == &receiver || ally->GetFactionKind() == TribeKind) continue;
    // Diplomatic support takes precedence: an ally with both kinds of treaty goes through this
    // branch alone and gets its ground for war once.
    if (ally->HasTreatyAttribWith(&receiver, "*DipSupport*", false, 1)) {
      GiveAutoCB(*ally, sender, receiver);
      ally->AlterRelationship(&sender, SupportBackfire, true);
      // One hundredth of the sender's points, rounded toward zero, is taken from the receiver for
      // each supporting ally. With 1250 points and two such allies, the receiver loses 12 twice.
      const int32_t lost = diplomacy_links::FactionVictoryPoints(sender) / 100;
      diplomacy_links::SetFactionVictoryPoints(
          receiver, EffectsClamp32(static_cast<int64_t>(diplomacy_links::FactionVictoryPoints(receiver)) - lost));
      TellOfEffect(*ally, "strSupportBackfireOur", -1, IntToText(lost), sender.GetFactionName(), receiver.GetFactionName(),
           sender.GetFactionName());
      TellOfEffect(sender, "strSupportBackfireThem", -1, "", IntToText(lost), receiver.GetFactionName(),
           ally->GetFactionName());
    } else if (ally->HasTreatyAttribWith(&receiver, "*Military*", true, 2)) {
      GiveAutoCB(*ally, sender, receiver);
    }
  }
}

}  // namespace

// Runs in a fixed order: check a peace, change points and relation, add items, apply the peace,
// remove items, apply war effects. An added item goes through this same method, so its effects are
// complete before this item goes on.
void TDiploObject::ApplyGameEffects(TDiploObjectList& list) {
  if (!list.UseLookup()) {
    WriteLog({EffectsSource, "Apply Game Effects should only be used by the GameSim List"}, LogError);
    return;
  }
  // Names the stage reached, so the log entry written in the catch block shows where an exception
  // came from.
  std::string step = "Init";
  try {
    TDiplomacyDef* def = GetDef();
    TFaction* sender = GetSender();
    TFaction* receiver = GetReceiver();
    if (!def || !sender || !receiver) return;

    // A peace that cannot be settled (no war between the two, or terms on the
    // wrong side of the war score) is refused before anything of it applies:
    // half-applied, it would end the war through the peace item it adds while
    // its terms were never settled.
    const TDiplomacyDef* peaceDef = def->HasAttrib("*PeaceIE*") ? def : nullptr;
    // An option that is not a peace itself may add one that inherits these terms, so the first
    // option it would add is checked in its place.
    if (!peaceDef) {
      const TDiplomacyDef* added = NextAddedOption(*def, *sender, *receiver, list);
      if (added && added->HasAttrib("*PeaceIE*")) peaceDef = added;
    }
    PeaceSettlement peace;
    // Nothing has been changed yet at this point, so a refusal leaves points, relations and items
    // as they were. The war is not logged here because the peace branch reports it later.
    if (peaceDef && !SettlePeace(*peaceDef, *this, *sender, *receiver, peace, false)) return;

    // Victory points and the first change of relation.
    for (TFaction* side : {sender, receiver}) {
      // Both sides receive the same change of points, whichever of them proposed.
      const int64_t points = static_cast<int64_t>(diplomacy_links::FactionVictoryPoints(*side)) + def->PrestigeChgSuccess;
      diplomacy_links::SetFactionVictoryPoints(*side, EffectsClamp32(points));
    }
    // The change is held in hundredths: 250 is passed to RandomRound as 2.5. With 0 the relation
    // is not touched at all.
    if (def->RelChangeInitial != 0)
      sender->AlterRelationship(receiver, RandomRound(def->RelChangeInitial / 100.0), true);

    // Added items: the first option not yet in force between the two; the
    // item it makes carries the terms and the war score from here on.
    bool created = false;
    if (!def->AddByAttribs.empty()) {
      const TDiplomacyDefList& defs = GameDiplomacyDefs();
      std::vector<TDiploObject*> found;
      for (int32_t option = 0; option < defs.Count(); ++option) {
        const TDiplomacyDef* candidate = defs.Get(option);
        if (!candidate || !candidate->HasAnyAttrib(def->AddByAttribs)) continue;
        step = "AddByAttribs " + candidate->Name;
        // Tested afresh on each pass, because the items added by earlier passes change the list.
        const bool exists =
            candidate->Reciprocal
                ? list.FetchDiploObjectsWithAttribBiDir(*sender, *receiver, true, found, def->AddByAttribs) > 0
                : list.FetchDiploObjectsWithAttribUniDir(*sender, *receiver, true, found, def->AddByAttribs) > 0;
        if (exists) continue;
        TDiploObjectStruc record;
        // The record is reset first, so fields not set below hold their reset values.
        TDiploObject::ResetRecord(record);
        record.SenderUID = sender->UID;
        record.ReceiverUID = receiver->UID;
        record.StartTurn = diplomacy_links::CurrentTurn();
        // A duration so long that the end turn would pass the largest turn ends there.
        record.EndTurn = EffectsClamp32(static_cast<int64_t>(record.StartTurn) + candidate->DIDuration);
        record.DefIndex = option;
        record.State = DiploInEffect;
        TDiploObject* added = list.AddNew(record);
        WriteLog({EffectsSource, "Adding", added->Name, "between", sender->GetFactionName(), receiver->GetFactionName()},
                 LogReporting, ChannelHost);
        // Terms and war score must be in place before the nested call, which settles the peace
        // from them.
        added->Terms = Terms;
        added->WarScore = WarScore;
        added->ApplyGameEffects(list);
        // Emptied after the hand-over so that this item cannot apply the same terms again. Should
        // a later option also be added, it starts with empty terms and a score of 0.
        Terms.clear();
        WarScore = 0;
        created = true;
      }
    }

    // Read once before the evacuation and the cessions, so all regions and nations of this peace
    // are valued on the same footing.
    const bool receiverOwnsAny = receiver->OwnsAnyRegion();
    const bool isPeace = def->HasAttrib("*PeaceIE*");
    if (isPeace) {
      step = "Peace effects " + def->Name;
      // Each side leaves the other's land before anything is ceded, so the evacuation goes by
      // legitimate ownership as it stood before this item's own cessions.
      TDiplomacy::Evacuate(*sender, *receiver);
      TDiplomacy::Evacuate(*receiver, *sender);
      if ((sender->GetFactionKind() == TribeKind || receiver->GetFactionKind() == TribeKind) &&
          sender->GetRelationship(receiver, true) < TribePeaceRelation)
        sender->AlterRelationship(receiver, TribePeaceRelation, false);
      // The terms are settled again on what the item holds now: adding an
      // item above hands the terms on and leaves none here.
      if (!SettlePeace(*def, *this, *sender, *receiver, peace, true)) return;

      step = "Reparations " + def->Name;
      if (peace.Reparations.Present) {
        // Only an Ask form can be dropped, which is why the Ask marker is enough to find the
        // section.
        if (peace.Reparations.Dropped) ZeroTermSection(Terms, ReparationsTerm.Ask);
        if (peace.Reparations.First > 0)
          SendTermMessages(peace.Reparations, "strDiploReceiveReparations", "strDiploGiveReparations", *sender,
                           *receiver);
      }
      step = "Demobilize " + def->Name;
      if (peace.Demobilization.Present) {
        if (peace.Demobilization.Dropped) ZeroTermSection(Terms, DemobilizationTerm.Ask);
        if (peace.Demobilization.First > 0 || peace.Demobilization.Second > 0)
          SendTermMessages(peace.Demobilization, "strDiploAskDemobilize", "strDiploSelfDemobilize", *sender,
                           *receiver);
      }
      // Regions, colonies and nations draw on one score in this order. From 100, regions worth 70
      // leave 30, a colony of 40 is refused, and a nation of 25 leaves 5.
      if ((def->HasSubProposal("*AskClaim*") && HasTerm("*AskClaim*")) ||
          (def->HasSubProposal("*GiveClaim*") && HasTerm("*GiveClaim*")))
        CedeRegions(*this, *sender, *receiver, receiverOwnsAny, peace);
      if ((def->HasSubProposal("*AskColony*") && HasTerm("*AskColony*")) ||
          (def->HasSubProposal("*GiveColony*") && HasTerm("*GiveColony*")))
        CedeColonies(*this, *sender, *receiver, peace);
      if ((def->HasSubProposal("*AskFreeNation*") && HasTerm("*AskFreeNation*")) ||
          (def->HasSubProposal("*GiveFreeNation*") && HasTerm("*GiveFreeNation*")))
        FreeNations(*this, *sender, *receiver, receiverOwnsAny, peace, list);
      // The unspent score improves relations whichever side was ahead: 15 or -15 left over both
      // add 15.
      sender->AlterRelationship(receiver, EffectsClamp32(std::abs(peace.WarScore)), true);
    }

    // Comes after the peace branch, which has to find the war before an option that removes wars
    // takes it away.
    if (!def->RemByAttribs.empty()) {
      step = "RemByAttribs " + def->Name;
      RemoveByAttribs(*this, *def, *sender, *receiver, list);
    }
    if (def->HasAttrib("*DOW*")) {
      step = "War effects " + def->Name;
      WarEffects(*this, *sender, *receiver);
    }
    // Also clears what WarEffects has just written to this item; the items added above keep their
    // own terms.
    if (created) Terms.clear();
  } catch (const std::exception& error) {
    WriteLog({EffectsSource, "Exception caught:", error.what(), "DebugStep:", step}, LogError);
  }
}

// ---- Evacuation ----

void TDiplomacy::Evacuate(TFaction& faction, TFaction& other) {
  TRegionCmns* commons = map_links::GameRegionCommons();
  if (!commons || !faction.Regions) return;
  // The records are kept by ascending region UID.
  for (int32_t i = 0; i < faction.Regions->Count(); ++i) {
    TRegion* record = faction.Regions->Get(i);
    if (!record) continue;
    const int32_t regionUID = record->UID;
    const TRegionCmn* common = commons->Get(regionUID);
    if (!common || common->LegitOwner != &other) continue;
    if (record->Control > 0 && other.Regions) {
      TRegion* otherRecord = other.Regions->Fetch(regionUID, true);
      // Control is moved, not reset: 40 held by the occupier on top of the owner's 60 gives the
      // owner 100 and leaves the occupier 0.
      otherRecord->SetControl(otherRecord->Control + record->Control);
      record->SetControl(0);
    }
    if (record->Structures.Count() > 0)
      commons->TransfertStruc(&other, regionUID, false, true, faction.UID, region_rule_links::HostCurrentDay(), false);
    // Control and structures are handed over even where no troops stand; only the moving of groups
    // is skipped.
    if (record->Groups.empty()) continue;
    bool hasLand = false;
    bool hasNaval = false;
    for (const TGroup* group : record->Groups) {
      hasLand = hasLand || group->GetKind() == EvacuatedLandKind;
      hasNaval = hasNaval || group->GetKind() == EvacuatedNavalKind;
    }
    const TIntList& legit = faction.GetLegitRegions();
    // Each destination is looked up once per region, and only for a kind that is present. All
    // groups of one kind therefore go to the same place.
    TRegion* navalDestination = hasNaval ? record->GetNearestSafeRegion(EvacuatedNavalKind, legit) : nullptr;
    TRegion* landDestination = hasLand ? record->GetNearestSafeRegion(EvacuatedLandKind, legit) : nullptr;
    // A copy is walked because moving a group out alters the record's own list.
    const std::vector<TGroup*> stacks = record->Groups;
    for (size_t j = stacks.size(); j-- > 0;) {
      TGroup* group = stacks[j];
      const int32_t kind = group->GetKind();
      TRegion* destination = kind == EvacuatedLandKind ? landDestination : kind == EvacuatedNavalKind ? navalDestination : nullptr;
      // Groups with nowhere to go, or of a kind that is neither land nor naval, stay in the record
      // and are dealt with below.
      if (!destination || destination == record) continue;
      destination->MoveGroupInto(group, true);
      if (!faction.Events) continue;
      if (kind == EvacuatedLandKind)
        faction.Events->MakeArmyDisplacedEvent(StackLabel(*group), destination->UID);
      else
        faction.Events->MakeFleetDisplacedEvent(StackLabel(*group), destination->UID);
    }
    // Whatever could not be moved is destroyed. The list is copied again since killing groups may
    // alter it, and the event is made first, while the group can still supply its label.
    const std::vector<TGroup*> left = record->Groups;
    for (TGroup* group : left) {
      if (faction.Events) faction.Events->MakeFleetDestroyedEvent(StackLabel(*group), regionUID);
      faction.KillGroup(group, false);
    }
  }
}

}  // namespace tolk
